// Small services of the layer that a back end carries out: WinHelp and cursors (loading by
// standard id or resource name, the current cursor, its position).
//
// Deliberately left out: cursor pictures (a back end maps names to its own shapes).
#include <map>

#include "platform/cursor.h"
#include "platform/help.h"
#include "platform/resources.h"
#include "platform/window_store.h"

namespace platform {
using namespace detail;

namespace {
// names and byName are inverse maps that Intern fills together; icons share them with cursors.
// Handles start at 0x100, which leaves 0 free to mean no cursor.
struct CursorState {
  std::map<HCURSOR, std::string> names;
  std::map<std::string, HCURSOR> byName;
  HCURSOR current = 0;
  HCURSOR next = 0x100;
  int showCount = 0;
  POINT pos;
};

CursorState& Cursors() {
  static CursorState c;
  return c;
}

std::string StandardName(WORD id) {
  switch (id) {
    case IDC_ARROW_ID: return "arrow";
    case IDC_IBEAM_ID: return "ibeam";
    case IDC_WAIT_ID: return "wait";
    case IDC_CROSS_ID: return "cross";
    case IDC_UPARROW_ID: return "uparrow";
    case IDC_SIZEALL_ID: return "sizeall";
    case IDC_NO_ID: return "no";
    case IDC_HELP_ID: return "help";
    default: return "#" + std::to_string(id);
  }
}

// One name gives one handle for as long as the state lives, so repeated loads do not grow the maps
// and SetCursor can compare handles.
HCURSOR Intern(const std::string& name) {
  CursorState& c = Cursors();
  auto it = c.byName.find(name);
  if (it != c.byName.end()) return it->second;
  HCURSOR h = c.next++;
  c.byName[name] = h;
  c.names[h] = name;
  return h;
}
}  // namespace

namespace detail {
// Numbering starts again at 0x100, so a handle kept from before the reset may stand for another
// name afterwards.
void ResetServices() { Cursors() = CursorState{}; }
}  // namespace detail

HCURSOR LoadCursor(HINSTANCE, LPCSTR name) {
  if (!name) return 0;
  // A numbered resource is a small integer in the pointer, so this test must come before the name
  // is read as a string.
  if (IS_INTRESOURCE(name)) {
    WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    return Intern(StandardName(id));
  }
  const auto& cursors = Resources().cursors;
  auto it = cursors.find(ResourceKey(name));
  // The prefix marks names found in the resources, so that CursorName can look up their value
  // later. The lookup goes through ResourceKey, but the handle belongs to the spelling passed in:
  // "Hand" and "HAND" get two handles.
  return Intern(it != cursors.end() ? "resource:" + std::string(name) : std::string(name));
}

HICON LoadIcon(HINSTANCE, LPCSTR name) {
  if (!name) return 0;
  // The "icon:" prefix keeps icons apart from cursors in the shared maps: icon 5 is stored as
  // "icon:#5".
  if (IS_INTRESOURCE(name)) return Intern("icon:#" + std::to_string(reinterpret_cast<uintptr_t>(name)));
  return Intern("icon:" + std::string(name));
}

HCURSOR SetCursor(HCURSOR cursor) {
  CursorState& c = Cursors();
  HCURSOR old = c.current;
  if (old != cursor) {
    c.current = cursor;
    CurrentBackend().CursorChanged(cursor);
  }
  return old;
}

HCURSOR GetCursor() { return Cursors().current; }
// Returns the new count. It starts at 0, so a first call with FALSE gives -1.
int ShowCursor(BOOL show) { return Cursors().showCount += show ? 1 : -1; }
BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  *pt = Cursors().pos;
  return TRUE;
}
BOOL SetCursorPos(int x, int y) {
  Cursors().pos = POINT{x, y};
  return TRUE;
}
// Loads of the same name share a handle, so destroying it must leave it valid for the other
// holders.
BOOL DestroyCursor(HCURSOR) { return TRUE; }
BOOL DestroyIcon(HICON) { return TRUE; }

std::string CursorName(HCURSOR cursor) {
  const auto& n = Cursors().names;
  auto it = n.find(cursor);
  if (it == n.end()) return {};
  const std::string& s = it->second;
  // Searching backwards from position 0 tests for a prefix, and 9 is the length of "resource:". If
  // the resource is no longer in the set, its bare name is returned.
  if (s.rfind("resource:", 0) == 0) {
    std::string name = s.substr(9);
    auto r = Resources().cursors.find(ResourceKey(name.c_str()));
    return r != Resources().cursors.end() ? r->second : name;
  }
  return s;
}

// "icon:#5" gives "#5"; a cursor's handle gives the cursor's name unchanged.
std::string IconName(HICON icon) {
  std::string s = CursorName(icon);
  return s.rfind("icon:", 0) == 0 ? s.substr(5) : s;
}

BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, uintptr_t data) {
  return CurrentBackend().ShowHelp(hwnd, helpFile ? helpFile : "", command, data) ? TRUE : FALSE;
}

}  // namespace platform
