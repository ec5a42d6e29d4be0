// Reading window layout records back: the record parser, the expressions a record carries,
// the start-up restore of the child windows and the frame placement rules.
//
// The expressions are read to the end of the record rather than with the old scan set
// (",=0-9 A-z"), which stopped at characters such as "+", "." or "#" and so cut an address
// expression like "main+4" short; a record written with only those characters reads the
// same either way.
// Deliberately left out: writing records (window_layout.cpp).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/win.h"
#include "shell/child_windows.h"
#include "shell/frame.h"
#include "shell/settings.h"
#include "shell/window_classes.h"
#include "shell/window_layout.h"

namespace shell {

using namespace platform;

namespace {
const char kSection[] = "WindowLayout";

int StateFromName(const std::string& name) {
  static const struct {
    const char* name;
    int state;
  } kStates[] = {{"Hidden", 0}, {"Normal", 2}, {"Icon", 3}, {"Zoomed", 4}};
  for (const auto& s : kStates) {
    if (strcasecmp(s.name, name.c_str()) == 0) return s.state;
  }
  return 2;
}

bool SameKey(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string ClassPart(const std::string& key) {
  size_t colon = key.find(':');
  return colon == std::string::npos ? key : key.substr(0, colon);
}

}  // namespace

int ParseLayoutRecord(const char* text, RECT* rect, int* state, std::string* expressions) {
  if (text == nullptr) return 0;
  long numbers[4] = {0, 0, 0, 0};
  const char* p = text;
  for (int i = 0; i < 4; ++i) {
    while (*p == ' ') ++p;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE) return 0;
    numbers[i] = v;
    p = end;
    if (i < 3) {
      if (*p != ',') return 0;
      ++p;
    }
  }
  std::string stateName;
  std::string rest;
  if (*p == ',') {
    ++p;
    const char* comma = std::strchr(p, ',');
    if (comma) {
      stateName.assign(p, comma);
      rest = comma + 1;
    } else {
      stateName = p;
    }
  }
  if (rect) *rect = RECT{static_cast<LONG>(numbers[0]), static_cast<LONG>(numbers[1]),
                         static_cast<LONG>(numbers[2]), static_cast<LONG>(numbers[3])};
  if (state) *state = StateFromName(stateName);
  if (expressions) *expressions = rest;
  return 1;
}

int ReadWindowLayout(const char* key, RECT* rect, int* state, std::string* expressions) {
  if (key == nullptr) return 0;
  std::string record = ReadSettingText(kSection, key, "");
  return ParseLayoutRecord(record.c_str(), rect, state, expressions);
}

void ApplyLayoutExpressions(HWND window, const char* text, bool onlyUnset) {
  if (window == 0 || text == nullptr) return;
  std::string all = text;
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find_first_of(",;", at);
    if (end == std::string::npos) end = all.size();
    std::string pair = all.substr(at, end - at);
    at = end + 1;
    size_t eq = pair.find('=');
    if (eq == std::string::npos) continue;
    std::string name = pair.substr(0, eq);
    std::string value = pair.substr(eq + 1);
    for (int which = 0; which < 4; ++which) {
      if (strcasecmp(name.c_str(), ExpressionName(which)) != 0) continue;
      if (onlyUnset && GetWindowExpression(window, which, nullptr, 0)) break;
      SendMessage(window, WM_COMMAND, static_cast<WPARAM>(664 + which), reinterpret_cast<LPARAM>(value.c_str()));
      break;
    }
  }
}

void RestoreWindowLayout(int skipShadowRam) {
  struct Pending {
    std::string key;
    RECT rect;
    int state;
    std::string expressions;
  };
  std::vector<Pending> first, last;
  int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  for (const std::string& key : SectionKeys(kSection, ActiveSettingsFile())) {
    if (skipShadowRam && strncasecmp(key.c_str(), "ShadowRam", 9) == 0) continue;
    if (FindClassIndex(ClassPart(key).c_str()) < 1) continue;  // "MdiFrame" and strangers
    Pending p{key, RECT{}, 2, std::string()};
    if (!ReadWindowLayout(key.c_str(), &p.rect, &p.state, &p.expressions)) continue;
    if (p.rect.left < 0) p.rect.left = 0;
    if (p.rect.top < 0) p.rect.top = 0;
    if (screenWidth > 0 && p.rect.right > screenWidth) p.rect.right = screenWidth;
    if (screenHeight > 0 && p.rect.bottom > screenHeight) p.rect.bottom = screenHeight;
    (p.state == 4 ? last : first).push_back(p);
  }
  first.insert(first.end(), last.begin(), last.end());
  // A window comes back under the key its number gives now ("Data:2" becomes "Data" when
  // the first data window was closed by hand); its old record would otherwise bring it back
  // twice at the next start.
  std::vector<std::string> oldKeys;
  for (const Pending& p : first) {
    HWND w = CreateChildWindow(p.key.c_str(), p.state, &p.rect, reinterpret_cast<LPARAM>(p.expressions.c_str()));
    if (w == 0) continue;
    ApplyLayoutExpressions(w, p.expressions.c_str(), true);
    if (ChildData* d = FindChildData(w)) {
      if (!SameKey(LayoutKey(d->classIndex, d->number), p.key)) oldKeys.push_back(p.key);
    }
  }
  if (oldKeys.empty() || Frame().mdiClient == 0) return;
  std::vector<std::string> openKeys;
  for (HWND w = GetWindow(Frame().mdiClient, GW_CHILD); w != 0; w = GetWindow(w, GW_HWNDNEXT)) {
    if (ChildData* d = FindChildData(w)) openKeys.push_back(LayoutKey(d->classIndex, d->number));
  }
  for (const std::string& key : oldKeys) {
    bool open = false;
    for (const std::string& now : openKeys) open = open || SameKey(now, key);
    if (!open) WriteSetting(kSection, key.c_str(), nullptr);
  }
}

int ReadFramePlacement(RECT* out) {
  RECT r{};
  int state = 2;
  if (out == nullptr || !ReadWindowLayout("MdiFrame", &r, &state, nullptr)) return 0;
  LONG x = r.left, y = r.top, width = r.right, height = r.bottom;
  if (y < 0 || y > 399 || x < -30 || x > 600) return 0;
  RECT current = Frame().placement;
  if (Frame().frame) GetWindowRect(Frame().frame, &current);
  LONG w = current.right - current.left;
  LONG h = current.bottom - current.top;
  if (x + width >= 30) w = width;
  if (y + height >= 30) h = height;
  *out = RECT{x, y, x + w, y + h};
  return 1;
}

}  // namespace shell
