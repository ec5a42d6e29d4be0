// Accelerator tables and their translation: a key press (with the modifiers' state at the
// time the message was taken from the queue) that matches an entry becomes WM_COMMAND with
// notification 1, after WM_INITMENU has let the window update its menu; an entry whose menu
// item is grayed or disabled is swallowed without a command, as in Windows.
//
// Deliberately left out: flashing the menu bar (FNOINVERT has no effect).
#include <map>

#include "platform/accel.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/resources.h"
#include "platform/window_store.h"

namespace platform {
using namespace detail;

namespace {
struct AccelState {
  std::map<HACCEL, std::vector<ACCEL>> tables;
  HACCEL next = 0x100;
};

AccelState& Accels() {
  static AccelState s;
  return s;
}
}  // namespace

namespace detail {
void ResetAccels() { Accels() = AccelState{}; }
}  // namespace detail

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return 0;
  AccelState& s = Accels();
  HACCEL h = s.next++;
  s.tables[h].assign(entries, entries + count);
  return h;
}

HACCEL LoadAccelerators(HINSTANCE, LPCSTR name) {
  const AccelTemplate* t = FindAccelTemplate(name);
  if (!t) return 0;
  std::vector<ACCEL> v;
  for (const auto& e : t->entries) v.push_back(ACCEL{e.first, e.second.first, e.second.second});
  AccelState& s = Accels();
  HACCEL h = s.next++;
  s.tables[h] = v;
  return h;
}

BOOL DestroyAcceleratorTable(HACCEL table) { return Accels().tables.erase(table) ? TRUE : FALSE; }

std::vector<ACCEL> ReadAccelerators(HACCEL table) {
  auto it = Accels().tables.find(table);
  return it == Accels().tables.end() ? std::vector<ACCEL>{} : it->second;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
  if (!msg || !Find(hwnd)) return 0;
  auto it = Accels().tables.find(table);
  if (it == Accels().tables.end()) return 0;
  bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  bool charMsg = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!keyDown && !charMsg) return 0;
  bool ctrl = GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
  bool alt = GetKeyState(static_cast<int>(VK_MENU)) < 0;
  bool shift = GetKeyState(static_cast<int>(VK_SHIFT)) < 0;
  for (const ACCEL& a : it->second) {
    bool virt = (a.fVirt & FVIRTKEY) != 0;
    if (virt != keyDown) continue;
    if (virt) {
      if (a.key != static_cast<WORD>(msg->wParam)) continue;
      if (((a.fVirt & FCONTROL) != 0) != ctrl || ((a.fVirt & FALT) != 0) != alt ||
          ((a.fVirt & FSHIFT) != 0) != shift) {
        continue;
      }
    } else {
      if (a.key != static_cast<WORD>(msg->wParam)) continue;
      if (((a.fVirt & FALT) != 0) != (msg->message == WM_SYSCHAR)) continue;
    }
    HMENU bar = GetMenu(hwnd);
    if (bar) SendMessage(hwnd, WM_INITMENU, bar, 0);
    bar = GetMenu(hwnd);
    if (bar) {
      UINT state = GetMenuState(bar, a.cmd, MF_BYCOMMAND);
      if (state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED))) return 1;
    }
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}

}  // namespace platform
