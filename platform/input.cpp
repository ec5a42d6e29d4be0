// Keyboard and mouse input into the queue, the key state, the US layout that turns keys into
// characters, and the key names scripts use ("Ctrl+F2", "Enter", "\"text\"").
//
// Deliberately left out: key repeat timing, Caps Lock and Num Lock effects on characters.
#include <array>
#include <cctype>
#include <cstring>

#include "platform/input.h"
#include "platform/mdi.h"
#include "platform/window_store.h"

namespace platform {
using namespace detail;

namespace {
// The two tables drift apart while messages wait: InputKey changes async at once, and
// UpdateKeyStateFromMessage changes sync from key messages. In both, bit 0x80 of a key's byte
// means down and bit 0x01 is its toggle.
struct KeyState {
  std::array<uint8_t, 256> sync{};   // as of the message last taken from the queue
  std::array<uint8_t, 256> async{};  // as of the input last fed in
};

// One instance serves every caller for the life of the program, so key state carries over between
// inputs until ResetKeyState replaces both tables.
KeyState& Keys() {
  static KeyState k;
  return k;
}

// Indexed by digit: position 2 holds '@', the character of Shift+2. KeyForCharacter searches the
// same string backwards, so the order must stay 0 to 9.
const char kShiftDigits[] = ")!@#$%^&*(";

struct OemKey {
  UINT vk;
  char plain;
  char shifted;
};
const OemKey kOem[] = {{VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'},
                       {VK_OEM_MINUS, '-', '_'},  {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                       {VK_OEM_3, '`', '~'},      {VK_OEM_4, '[', '{'},    {VK_OEM_5, '\\', '|'},
                       {VK_OEM_6, ']', '}'},      {VK_OEM_7, '\'', '"'}};

// The toggle flips only when the key goes from up to down, so a repeated down leaves it alone.
// From 0x00, a press gives 0x81, the release 0x01, the next press 0x80 and its release 0x00.
void SetKey(std::array<uint8_t, 256>& state, UINT vk, bool down) {
  uint8_t& s = state[vk & 0xFF];
  if (down) {
    if (!(s & 0x80)) s ^= 0x01;
    s |= 0x80;
  } else {
    s &= static_cast<uint8_t>(~0x80);
  }
}

// Focus wins over the active window. Each stored handle is looked up first, so one whose window is
// gone is passed over; 0 means neither can take the key.
HWND KeyTarget() {
  WindowStore& s = Store();
  if (s.focus && Find(s.focus)) return s.focus;
  if (s.active && Find(s.active)) return s.active;
  return 0;
}

struct NamedKey {
  const char* name;
  UINT vk;
};
// Names are in capitals because ParseKeyChord compares them with upper-cased input. Where several
// share a key, KeyChordName shows the first, so moving ENTER below RETURN would change its output.
const NamedKey kNames[] = {
    {"ENTER", VK_RETURN},   {"RETURN", VK_RETURN}, {"TAB", VK_TAB},        {"ESC", VK_ESCAPE},
    {"ESCAPE", VK_ESCAPE},  {"UP", VK_UP},         {"DOWN", VK_DOWN},      {"LEFT", VK_LEFT},
    {"RIGHT", VK_RIGHT},    {"PGUP", VK_PRIOR},    {"PAGEUP", VK_PRIOR},   {"PRIOR", VK_PRIOR},
    {"PGDN", VK_NEXT},      {"PAGEDOWN", VK_NEXT}, {"NEXT", VK_NEXT},      {"HOME", VK_HOME},
    {"END", VK_END},        {"INS", VK_INSERT},    {"INSERT", VK_INSERT},  {"DEL", VK_DELETE},
    {"DELETE", VK_DELETE},  {"BACKSPACE", VK_BACK}, {"BKSP", VK_BACK},     {"BS", VK_BACK},
    {"SPACE", VK_SPACE},    {"NUMMINUS", VK_SUBTRACT}, {"NUMPLUS", VK_ADD}, {"MINUS", VK_OEM_MINUS},
    {"PLUS", VK_OEM_PLUS},  {"COMMA", VK_OEM_COMMA}, {"PERIOD", VK_OEM_PERIOD}, {"PAUSE", VK_PAUSE},
};

// The cast to unsigned char matters: toupper is undefined for negative values, which a plain char
// above 0x7F can have.
std::string UpperText(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

namespace detail {
void ResetKeyState() { Keys() = KeyState{}; }

void UpdateKeyStateFromMessage(const MSG& msg) {
  UINT vk = static_cast<UINT>(msg.wParam) & 0xFF;
  if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) SetKey(Keys().sync, vk, true);
  if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) SetKey(Keys().sync, vk, false);
}
}  // namespace detail

// Bit 0x80 moves up to bit 15, which makes the short negative while the key is down; the toggle
// stays in bit 0.
short GetKeyState(int vk) {
  uint8_t s = Keys().sync[static_cast<size_t>(vk & 0xFF)];
  return static_cast<short>(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

// Reads the table that InputKey and InputMouse write directly, so it can be ahead of GetKeyState
// while messages are queued. The toggle bit is not reported.
short GetAsyncKeyState(int vk) {
  uint8_t s = Keys().async[static_cast<size_t>(vk & 0xFF)];
  return static_cast<short>((s & 0x80) ? 0x8000 : 0);
}

char KeyCharacter(UINT vk, bool shift, bool ctrl) {
  // Ctrl is settled first and ignores Shift: Ctrl+C gives 'C' - 'A' + 1 = 3, and Ctrl+[ gives 27,
  // the same as Escape. Keys not listed here, digits included, give 0.
  if (ctrl) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>(vk - 'A' + 1);
    if (vk == VK_RETURN) return 10;
    if (vk == VK_BACK) return 0x7F;
    if (vk == VK_OEM_4) return 27;
    if (vk == VK_OEM_5) return 28;
    if (vk == VK_OEM_6) return 29;
    if (vk == VK_ESCAPE) return 27;
    return 0;
  }
  if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9') return shift ? kShiftDigits[vk - '0'] : static_cast<char>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<char>('0' + (vk - VK_NUMPAD0));
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_TAB: return 9;
    case VK_BACK: return 8;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    default: break;
  }
  for (const OemKey& k : kOem) {
    if (k.vk == vk) return shift ? k.shifted : k.plain;
  }
  return 0;
}

// The reverse of KeyCharacter without Ctrl. *shift is always written, but *vk only on success.
// Keypad keys are never chosen: '*' becomes Shift+8 and '+' becomes Shift with VK_OEM_PLUS.
bool KeyForCharacter(char ch, UINT* vk, bool* shift) {
  *shift = false;
  unsigned char c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') {
    *vk = c - 'a' + 'A';
    return true;
  }
  if (c >= 'A' && c <= 'Z') {
    *vk = c;
    *shift = true;
    return true;
  }
  if (c >= '0' && c <= '9') {
    *vk = c;
    return true;
  }
  // strchr also matches the terminating zero, so the test of ch keeps a zero character from
  // passing as a shifted digit. For '@' the offset is 2, giving key '2' with Shift.
  if (const char* p = std::strchr(kShiftDigits, ch); p && ch) {
    *vk = static_cast<UINT>('0' + (p - kShiftDigits));
    *shift = true;
    return true;
  }
  switch (c) {
    case ' ': *vk = VK_SPACE; return true;
    case '\n':
    case '\r': *vk = VK_RETURN; return true;
    case '\t': *vk = VK_TAB; return true;
    case 8: *vk = VK_BACK; return true;
    case 27: *vk = VK_ESCAPE; return true;
    default: break;
  }
  for (const OemKey& k : kOem) {
    if (k.plain == ch) {
      *vk = k.vk;
      return true;
    }
    if (k.shifted == ch) {
      *vk = k.vk;
      *shift = true;
      return true;
    }
  }
  return false;
}

void InputKey(UINT vk, bool down, char ch, int repeat) {
  KeyState& k = Keys();
  // The state must change before the modifiers are read, so that pressing Alt or Ctrl already
  // counts for its own message.
  SetKey(k.async, vk, down);
  bool alt = (k.async[VK_MENU] & 0x80) != 0;
  bool ctrl = (k.async[VK_CONTROL] & 0x80) != 0;
  // Ctrl+Alt combinations stay ordinary keys. VK_MENU is named because on its release the Alt bit
  // is already clear, yet the message must still be WM_SYSKEYUP.
  bool sys = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU;
  UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // Repeat count in bits 0-15, character in 16-23, Alt in 29, and bits 30 and 31 both set on
  // release. 'a' pressed once gives 0x00610001. Going through unsigned char keeps a character
  // above 0x7F from sign-extending into the upper bits.
  LPARAM lp = static_cast<LPARAM>(static_cast<uint32_t>(repeat & 0xFFFF) |
                                  static_cast<uint32_t>(static_cast<unsigned char>(ch)) << 16 |
                                  (alt ? 1u << 29 : 0u) | (down ? 0u : (3u << 30)));
  HWND target = KeyTarget();
  PostMessage(target, msg, vk, lp);
}

// Modifiers are released in the reverse order of pressing, so the key's own down and up both fall
// while they are held. No character is passed, which leaves TranslateMessage to derive it.
void InputKeyPress(UINT vk, bool ctrl, bool alt, bool shift) {
  if (ctrl) InputKey(VK_CONTROL, true);
  if (alt) InputKey(VK_MENU, true);
  if (shift) InputKey(VK_SHIFT, true);
  InputKey(vk, true);
  InputKey(vk, false);
  if (shift) InputKey(VK_SHIFT, false);
  if (alt) InputKey(VK_MENU, false);
  if (ctrl) InputKey(VK_CONTROL, false);
}

void InputText(const std::string& text) {
  for (char ch : text) {
    UINT vk = 0;
    bool shift = false;
    // A newline is typed as Enter, so the message must carry 13, the character Enter gives without
    // Ctrl.
    char c = ch == '\n' ? '\r' : ch;
    if (!KeyForCharacter(c, &vk, &shift)) {
      // A character with no key on this layout travels as key 0, with the character itself in
      // lParam.
      InputKey(0, true, c);
      InputKey(0, false);
      continue;
    }
    if (shift) InputKey(VK_SHIFT, true);
    InputKey(vk, true, c);
    InputKey(vk, false);
    if (shift) InputKey(VK_SHIFT, false);
  }
}

// Input for a window that no longer exists is dropped before any state changes. Activation is
// carried out at once, while the mouse message is only posted, so the windows are already active
// when it is handled.
void InputMouse(HWND hwnd, UINT message, int x, int y, UINT keys) {
  WindowStore& s = Store();
  if (!Find(hwnd)) return;
  HWND target = hwnd;
  if (s.capture && s.capture != hwnd && Find(s.capture)) {
    // The two windows have different origins, so the point goes through screen coordinates to
    // become relative to the capture window.
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    ScreenToClient(s.capture, &p);
    target = s.capture;
    x = p.x;
    y = p.y;
  }
  if (message == WM_LBUTTONDOWN) SetKey(Keys().async, VK_LBUTTON, true);
  if (message == WM_LBUTTONUP) SetKey(Keys().async, VK_LBUTTON, false);
  if (message == WM_RBUTTONDOWN) SetKey(Keys().async, VK_RBUTTON, true);
  if (message == WM_RBUTTONUP) SetKey(Keys().async, VK_RBUTTON, false);
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
    // A click activates the MDI child and the top-level window it lands in.
    for (HWND h = target; Find(h); h = GetParent(h)) {
      Window* w = Find(h);
      if (w->exStyle & WS_EX_MDICHILD) {
        HWND client = w->parent;
        // An MDI child that is already active is not activated again. The climb ends at the first
        // MDI child, or at a window without WS_CHILD.
        if (SendMessage(client, WM_MDIGETACTIVE, 0, 0) != static_cast<LRESULT>(h)) {
          SendMessage(client, WM_MDIACTIVATE, h, 0);
        }
        break;
      }
      if (!(w->style & WS_CHILD)) break;
    }
    HWND top = TopLevelOf(target);
    if (top && top != s.active) SetActiveWindow(top);
  }
  // Each coordinate is cut to 16 bits, so with a capture x = -5 travels as 0xFFFB and the receiver
  // must read it as signed.
  PostMessage(target, message, keys, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

// Peels modifiers off the front, then resolves what is left as a single character, a function key
// or a name. *chord is written only on success, and a null chord just checks the name.
bool ParseKeyChord(const std::string& name, KeyChord* chord) {
  KeyChord c;
  std::string rest = name;
  for (;;) {
    size_t plus = rest.find('+');
    // A plus sign at the very end is the key, not a separator: "Ctrl++" takes off Ctrl and leaves
    // "+", which becomes VK_OEM_PLUS with Shift.
    if (plus == std::string::npos || plus + 1 >= rest.size()) break;
    std::string mod = UpperText(rest.substr(0, plus));
    if (mod == "CTRL" || mod == "CONTROL" || mod == "^") {
      c.ctrl = true;
    } else if (mod == "ALT") {
      c.alt = true;
    } else if (mod == "SHIFT") {
      c.shift = true;
    } else {
      return false;
    }
    rest = rest.substr(plus + 1);
  }
  std::string key = UpperText(rest);
  if (key.empty()) return false;
  if (key.size() == 1) {
    unsigned char k = static_cast<unsigned char>(key[0]);
    if (std::isalnum(k)) {
      // The text was upper-cased, so "a" and "A" both mean the plain letter key; Shift has to be
      // spelled out. In quoted text, by contrast, 'A' brings its own Shift.
      c.vk = k;
    } else {
      UINT vk = 0;
      bool shift = false;
      if (!KeyForCharacter(static_cast<char>(k), &vk, &shift)) return false;
      c.vk = vk;
      // The Shift a character needs is added to any given: "?" alone yields VK_OEM_2 with Shift.
      c.shift = c.shift || shift;
    }
  } else if (key[0] == 'F' && key.size() <= 3 && std::isdigit(static_cast<unsigned char>(key[1]))) {
    int n = std::atoi(key.c_str() + 1);
    if (n < 1 || n > 12) return false;
    c.vk = VK_F1 + static_cast<UINT>(n - 1);
  } else {
    bool found = false;
    for (const NamedKey& nk : kNames) {
      if (key == nk.name) {
        c.vk = nk.vk;
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  if (chord) *chord = c;
  return true;
}

// Modifiers come out in a fixed order whatever order they were parsed in. A key with no name here
// is shown by number, so VK_OEM_1 gives "#186".
std::string KeyChordName(const KeyChord& chord) {
  std::string s;
  if (chord.ctrl) s += "Ctrl+";
  if (chord.alt) s += "Alt+";
  if (chord.shift) s += "Shift+";
  if (chord.vk >= VK_F1 && chord.vk <= VK_F12) return s + "F" + std::to_string(chord.vk - VK_F1 + 1);
  if ((chord.vk >= 'A' && chord.vk <= 'Z') || (chord.vk >= '0' && chord.vk <= '9')) {
    return s + static_cast<char>(chord.vk);
  }
  for (const NamedKey& nk : kNames) {
    if (nk.vk == chord.vk) {
      std::string n = nk.name;
      // Only the first letter stays a capital, giving "Enter" or "Pgup"; ParseKeyChord ignores
      // case, so these read back.
      for (size_t i = 1; i < n.size(); ++i) n[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(n[i])));
      return s + n;
    }
  }
  return s + "#" + std::to_string(chord.vk);
}

// Works in two passes: the whole script is parsed into steps before any input is sent, so a bad
// key or an unclosed quote near the end leaves the queue and key state untouched.
bool InputKeyScript(const std::string& keys, std::string* error) {
  size_t i = 0;
  // text selects which member counts: value for quoted text, chord for a named key.
  struct Step {
    bool text;
    std::string value;
    KeyChord chord;
  };
  std::vector<Step> steps;
  while (i < keys.size()) {
    char ch = keys[i];
    // Commas separate like blanks, so the comma key itself must be written as COMMA or inside
    // quotes.
    if (std::isspace(static_cast<unsigned char>(ch)) || ch == ',') {
      ++i;
      continue;
    }
    if (ch == '"') {
      std::string t;
      ++i;
      bool closed = false;
      while (i < keys.size()) {
        char c = keys[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < keys.size()) {
          char e = keys[i++];
          // Besides n, t and r, an escaped character stands for itself, which is how a quote or a
          // backslash gets into the text.
          c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        }
        t += c;
      }
      if (!closed) {
        if (error) *error = "unterminated text in keys: " + keys;
        return false;
      }
      steps.push_back(Step{true, t, {}});
      continue;
    }
    size_t j = i;
    while (j < keys.size() && !std::isspace(static_cast<unsigned char>(keys[j])) && keys[j] != ',') ++j;
    if (j == i) ++j;
    std::string name = keys.substr(i, j - i);
    i = j;
    KeyChord c;
    if (!ParseKeyChord(name, &c)) {
      if (error) *error = "unknown key: " + name;
      return false;
    }
    steps.push_back(Step{false, {}, c});
  }
  for (const Step& s : steps) {
    if (s.text) {
      InputText(s.value);
    } else {
      InputKeyPress(s.chord.vk, s.chord.ctrl, s.chord.alt, s.chord.shift);
    }
  }
  return true;
}

}  // namespace platform
