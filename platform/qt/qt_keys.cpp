// Qt key -> virtual-key translation. The table is the one place that knows both sides;
// letters and digits map arithmetically because both code sets keep them contiguous.
// Characters come from the event's text when Qt supplies one, otherwise they are derived
// the way the keyboard driver of the original system derives them (Ctrl+letter gives the
// control code, Enter gives CR), so synthesised events behave like real ones.
// Deliberately left out: non-US layouts (their characters still arrive through the event's text).
#include "platform/qt/qt_keys.h"

#include <QKeyEvent>

#include <array>
#include <utility>

namespace platform::qt {
namespace {

struct KeyPair {
  int qt;
  unsigned vk;
  bool extended;
};

// Virtual-key codes are the layer's documented numeric values.
constexpr std::array<KeyPair, 44> kKeys{{
    {Qt::Key_Backspace, 0x08, false}, {Qt::Key_Tab, 0x09, false},     {Qt::Key_Backtab, 0x09, false},
    {Qt::Key_Return, 0x0D, false},    {Qt::Key_Enter, 0x0D, true},    {Qt::Key_Shift, 0x10, false},
    {Qt::Key_Control, 0x11, false},   {Qt::Key_Alt, 0x12, false},     {Qt::Key_Pause, 0x13, false},
    {Qt::Key_CapsLock, 0x14, false},  {Qt::Key_Escape, 0x1B, false},  {Qt::Key_Space, 0x20, false},
    {Qt::Key_PageUp, 0x21, true},     {Qt::Key_PageDown, 0x22, true}, {Qt::Key_End, 0x23, true},
    {Qt::Key_Home, 0x24, true},       {Qt::Key_Left, 0x25, true},     {Qt::Key_Up, 0x26, true},
    {Qt::Key_Right, 0x27, true},      {Qt::Key_Down, 0x28, true},     {Qt::Key_Print, 0x2C, false},
    {Qt::Key_Insert, 0x2D, true},     {Qt::Key_Delete, 0x2E, true},   {Qt::Key_Help, 0x2F, false},
    {Qt::Key_NumLock, 0x90, false},   {Qt::Key_ScrollLock, 0x91, false},
    {Qt::Key_Semicolon, 0xBA, false}, {Qt::Key_Colon, 0xBA, false},   {Qt::Key_Equal, 0xBB, false},
    {Qt::Key_Plus, 0xBB, false},      {Qt::Key_Comma, 0xBC, false},   {Qt::Key_Less, 0xBC, false},
    {Qt::Key_Minus, 0xBD, false},     {Qt::Key_Underscore, 0xBD, false}, {Qt::Key_Period, 0xBE, false},
    {Qt::Key_Greater, 0xBE, false},   {Qt::Key_Slash, 0xBF, false},   {Qt::Key_Question, 0xBF, false},
    {Qt::Key_QuoteLeft, 0xC0, false}, {Qt::Key_BracketLeft, 0xDB, false}, {Qt::Key_Backslash, 0xDC, false},
    {Qt::Key_BracketRight, 0xDD, false}, {Qt::Key_Apostrophe, 0xDE, false}, {Qt::Key_QuoteDbl, 0xDE, false},
}};

// Keypad keys by what they carry when NumLock is on.
unsigned KeypadVirtualKey(int qtKey) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x60 + static_cast<unsigned>(qtKey - Qt::Key_0);
  switch (qtKey) {
    case Qt::Key_Asterisk: return 0x6A;
    case Qt::Key_Plus: return 0x6B;
    case Qt::Key_Minus: return 0x6D;
    case Qt::Key_Period: return 0x6E;
    case Qt::Key_Slash: return 0x6F;
    default: return 0;
  }
}

}  // namespace

unsigned VirtualKeyFromQtKey(int qtKey, bool keypad) {
  if (keypad) {
    if (unsigned vk = KeypadVirtualKey(qtKey)) return vk;
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + static_cast<unsigned>(qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + static_cast<unsigned>(qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + static_cast<unsigned>(qtKey - Qt::Key_F1);
  // Shifted digits arrive as their symbol; the key underneath is the digit (US layout).
  static constexpr std::pair<int, char> kShiftedDigits[] = {
      {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'},        {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
      {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'}, {Qt::Key_Asterisk, '8'},
      {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'}};
  for (auto [k, d] : kShiftedDigits) {
    if (k == qtKey) return static_cast<unsigned>(d);
  }
  if (qtKey == Qt::Key_AsciiTilde) return 0xC0;
  if (qtKey == Qt::Key_BraceLeft) return 0xDB;
  if (qtKey == Qt::Key_Bar) return 0xDC;
  if (qtKey == Qt::Key_BraceRight) return 0xDD;
  for (const KeyPair& k : kKeys) {
    if (k.qt == qtKey) return k.vk;
  }
  return 0;
}

int QtKeyFromVirtualKey(unsigned vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + static_cast<int>(vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + static_cast<int>(vk - '0');
  if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + static_cast<int>(vk - 0x70);
  if (vk >= 0x60 && vk <= 0x69) return Qt::Key_0 + static_cast<int>(vk - 0x60);
  for (const KeyPair& k : kKeys) {
    if (k.vk == vk) return k.qt;  // the first entry for a code is its plain key
  }
  return 0;
}

KeyTranslation TranslateKey(int qtKey, unsigned modifiers, const std::u16string& text) {
  KeyTranslation t;
  const bool keypad = (modifiers & Qt::KeypadModifier) != 0;
  t.vk = VirtualKeyFromQtKey(qtKey, keypad);
  t.shift = (modifiers & Qt::ShiftModifier) != 0;
  t.ctrl = (modifiers & Qt::ControlModifier) != 0;
  t.alt = (modifiers & Qt::AltModifier) != 0;
  for (const KeyPair& k : kKeys) {
    if (k.qt == qtKey) t.extended = k.extended;
  }
  if (keypad) t.extended = t.extended || qtKey == Qt::Key_Slash;

  for (char16_t c : text) {
    if (c < 0x100) t.chars.push_back(static_cast<char>(c));
  }
  if (t.chars.empty()) {
    // Synthesised events and some platforms give no text for these; derive it.
    if (t.ctrl && !t.alt && t.vk >= 'A' && t.vk <= 'Z') {
      t.chars.push_back(static_cast<char>(t.vk - 'A' + 1));
    } else if (!t.ctrl && !t.alt) {
      switch (t.vk) {
        case 0x08: t.chars = "\b"; break;
        case 0x09: t.chars = "\t"; break;
        case 0x0D: t.chars = "\r"; break;
        case 0x1B: t.chars = "\x1b"; break;
        default: break;
      }
    }
  }
  if (t.chars == "\n") t.chars = "\r";  // Enter always gives CR, as the program expects
  return t;
}

KeyTranslation TranslateKeyEvent(const QKeyEvent& event) {
  const QString text = event.text();
  std::u16string u(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
  return TranslateKey(event.key(), static_cast<unsigned>(event.modifiers().toInt()), u);
}

}  // namespace platform::qt
