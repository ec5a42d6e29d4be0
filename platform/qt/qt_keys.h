// Translation of Qt key events into the virtual-key codes and characters the windowing
// layer's keyboard messages carry. Only the keys the program's accelerators, dialogs and
// views react to are mapped: function keys, the cursor block, editing keys, letters,
// digits, the numeric keypad and the punctuation keys of a US layout. Dead keys, input
// methods and keys without a virtual-key code are left out (they translate to 0).
#pragma once
#include <cstdint>
#include <string>

class QKeyEvent;

namespace platform::qt {

struct KeyTranslation {
  unsigned vk = 0;          // virtual-key code, 0 when the key has none
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool extended = false;    // cursor block and keypad keys that Windows flags as extended
  std::string chars;        // the characters the key produces (WM_CHAR), Latin-1 bytes
};

// qtKey is a Qt::Key value; modifiers a Qt::KeyboardModifiers mask; text what Qt delivers
// as the event's text (UTF-16 converted to Latin-1 by the caller).
unsigned VirtualKeyFromQtKey(int qtKey, bool keypad);
KeyTranslation TranslateKey(int qtKey, unsigned modifiers, const std::u16string& text);
KeyTranslation TranslateKeyEvent(const QKeyEvent& event);

// The reverse direction, used to build events from a key description (console key
// commands, tests): the Qt key for a virtual-key code, or 0.
int QtKeyFromVirtualKey(unsigned vk);

}  // namespace platform::qt
