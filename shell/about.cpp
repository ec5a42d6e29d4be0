// The About box and the free memory and resources figures. On Linux the three resource
// percentages are the free share of the machine's memory, of this process's file
// descriptors and of the global-memory handles, the closest things to the old heaps.
#include "shell/about.h"

#include <dirent.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/win.h"
#include "platform/globalmem.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/string_table.h"
#include "target/board_kind.h"

namespace shell {

using namespace platform;

// Formats and gathers the free memory and resource figures and runs the About dialog.
// FreeResources turns raw counts into three percentages through Percent; ShowFreeMemory formats
// them and writes them into whichever dialog it is given. ABOUT calls it once during
// WM_INITDIALOG, so the box shows a snapshot that does not change while it is open.
std::string FreeMemoryText(unsigned long long freeBytes, bool bdmOnly) {
  char text[48];
  double kb = static_cast<double>(freeBytes) / 1024.0;
  // The switch needs more than 1024 kb: 1048576 bytes still print as "1024.000 kb", while 1572864
  // bytes are 1536 kb and print as 1.500 Mb.
  if (kb > 1024.0) {
    std::snprintf(text, sizeof text, "%8.3f Mb", kb / 1024.0);
  } else {
    std::snprintf(text, sizeof text, "%8.3f kb", kb);
  }
  std::string s = text;
  if (bdmOnly) s += ".";
  return s;
}

std::string FreeResourcesText(int system, int gdi, int user) {
  char text[48];
  std::snprintf(text, sizeof text, " %d%%, %d%%, %d%%", system, gdi, user);
  return text;
}

namespace {

int Percent(unsigned long long part, unsigned long long whole) {
  if (whole == 0) return 0;
  // Clamping keeps the result within 0 to 100 when the two figures come from different sources;
  // the division truncates, so 1 of 3 gives 33.
  if (part > whole) part = whole;
  return static_cast<int>(part * 100 / whole);
}

unsigned long long MemTotalBytes() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  unsigned long long value = 0;
  std::string unit;
  while (in >> key >> value >> unit) {
    // The file states sizes in units of 1024 bytes. If it cannot be read the function returns 0,
    // which Percent reports as 0 percent.
    if (key == "MemTotal:") return value * 1024;
  }
  return 0;
}

unsigned long long OpenDescriptors() {
  unsigned long long n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  // The descriptor that opendir itself holds is still counted, as it is open during the scan.
  return n > 2 ? n - 2 : n;  // "." and ".."
}

}  // namespace

void FreeResources(int* system, int* gdi, int* user) {
  *system = Percent(FreeGlobalMemoryBytes(), MemTotalBytes());
  rlimit lim{};
  unsigned long long limit = getrlimit(RLIMIT_NOFILE, &lim) == 0 ? lim.rlim_cur : 1024;
  unsigned long long open = OpenDescriptors();
  *gdi = Percent(limit > open ? limit - open : 0, limit);
  const MemHeap& heap = GlobalMem().global;
  // Slots in use are all slots less the freed ones and one more: 11 slots with 4 free give 6. The
  // comparison comes first because the unsigned subtraction would wrap below zero.
  unsigned long long used = heap.blocks.size() > heap.freeHandles.size() + 1
                                ? heap.blocks.size() - heap.freeHandles.size() - 1
                                : 0;
  *user = Percent(0xFFFF - used, 0xFFFF);
}

void ShowFreeMemory(HWND dialog, int memoryField, int resourcesField) {
  bool bdmOnly = target::kBoardKind == target::kBoardBdmOnly;
  SetDlgItemText(dialog, memoryField, FreeMemoryText(FreeGlobalMemoryBytes(), bdmOnly).c_str());
  if (resourcesField) {
    int s = 0, g = 0, u = 0;
    FreeResources(&s, &g, &u);
    SetDlgItemText(dialog, resourcesField, FreeResourcesText(s, g, u).c_str());
  }
}

BOOL ABOUT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG: {
      bool bdmOnly = target::kBoardKind == target::kBoardBdmOnly;
      SetWindowText(dialog, LoadStringText(bdmOnly ? 7018 : 7012, 128).c_str());
      ShowFreeMemory(dialog, kAboutMemoryField, kAboutResourcesField);
      // A protected-mode, paged system: the old "enhanced" mode is the honest answer.
      SetDlgItemText(dialog, kAboutModeField, "ENHANCED protected");
      SetDlgItemText(dialog, kAboutDateField, "Nov 02 1993");
      return TRUE;
    }
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case IDOK:
        case IDCANCEL:
          // Cancel ends with IDOK as well; ShowAboutDialog ignores the result.
          EndDialog(dialog, IDOK);
          return TRUE;
        case 998:
          ShowHelp(dialog, 1000);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

void ShowAboutDialog(HWND frame) { DialogBoxParam(Frame().instance, "About", frame, ABOUT, 0); }

}  // namespace shell
