// The frame's own tiling: the row arithmetic first (pure, so it can be checked on its
// own), then the walk over the MDI client's children that applies it.
#include "shell/tiling.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/win.h"

namespace shell {

using namespace platform;

// Lays out the MDI children as rows of tiles. TileChildWindows restores a maximized child, finds
// the height left above the icons, sorts the other windows by TileRank and moves each to the
// rectangle of the same index from TileRects. The rectangles run left to right and top to bottom,
// so a low rank lands at the upper left.
std::vector<RECT> TileRects(int n, int width, int usableHeight, int captionHeight) {
  std::vector<RECT> out;
  if (n <= 0) return out;
  // A row should be at least four captions high: 600 pixels with a caption of 20 allow 7 rows.
  int perRow = captionHeight > 0 ? usableHeight / (4 * captionHeight) : 1;
  int rows = std::min(n, std::max(1, perRow));
  int rowHeight = usableHeight / rows;
  int base = n / rows;
  int extra = n % rows;
  for (int k = 0; k < rows; ++k) {
    // Surplus windows go to the lowest rows: 7 windows in 3 rows give 2, 2 and 3. As rows never
    // exceeds n, count is at least 1 and the division below is valid.
    int count = base + (rows - k - 1 < extra ? 1 : 0);
    // Rounding down leaves a strip at the right: 1000 pixels for 3 windows give 333 each and 1
    // unused.
    int w = width / count;
    for (int i = 0; i < count; ++i) {
      RECT r;
      r.left = i * w;
      r.top = k * rowHeight;
      r.right = r.left + w;
      r.bottom = r.top + rowHeight;
      out.push_back(r);
    }
  }
  return out;
}

int TileRank(const char* className) {
  if (className == nullptr) return 3;
  if (strcasecmp(className, "Program") == 0) return 0;
  if (strcasecmp(className, "Trace") == 0) return 1;
  if (strcasecmp(className, "Source") == 0) return 2;
  if (strcasecmp(className, "Registers") == 0) return 4;
  return 3;
}

void TileChildWindows(HWND mdiClient) {
  if (mdiClient == 0) return;
  BOOL maximized = FALSE;
  HWND active = static_cast<HWND>(SendMessage(mdiClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized)));
  if (active && maximized) SendMessage(mdiClient, WM_MDIRESTORE, active, 0);
  // Icons are arranged before they are measured, because their final position decides the usable
  // height.
  SendMessage(mdiClient, WM_MDIICONARRANGE, 0, 0);
  RECT client{};
  GetClientRect(mdiClient, &client);
  int usable = client.bottom - client.top;
  bool icons = false;
  int lowestRowTop = 0;
  std::vector<std::pair<int, HWND>> windows;
  for (HWND w = GetWindow(mdiClient, GW_CHILD); w != 0; w = GetWindow(w, GW_HWNDNEXT)) {
    // Owned windows are not document windows; classic MDI gives each icon a title window of this
    // kind.
    if (GetWindow(w, GW_OWNER) != 0) continue;
    if (IsIconic(w)) {
      RECT r{};
      GetWindowRect(w, &r);
      POINT p{r.left, r.top};
      ScreenToClient(mdiClient, &p);
      // The largest y wins, so with icon rows at 500 and 540 the tiles reach down to 540.
      if (!icons || p.y > lowestRowTop) lowestRowTop = p.y;
      icons = true;
      continue;
    }
    char name[32] = "";
    GetClassName(w, name, sizeof name);
    windows.emplace_back(TileRank(name), w);
  }
  if (icons) usable = std::max(0, lowestRowTop - client.top);
  // The stable sort keeps windows of equal rank in z-order, topmost first.
  std::stable_sort(windows.begin(), windows.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<RECT> rects =
      TileRects(static_cast<int>(windows.size()), client.right - client.left, usable, GetSystemMetrics(SM_CYCAPTION));
  for (size_t i = 0; i < windows.size() && i < rects.size(); ++i) {
    const RECT& r = rects[i];
    MoveWindow(windows[i].second, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
}

}  // namespace shell
