// The edit-field helpers the setup, hardware and register dialogs share: a field's text, and putting
// the focus on a field with its text selected so that a wrong value can be typed over.
// Left out: reading numbers from the text (each dialog has its own rules and messages).
#pragma once
#include <string>

#include "platform/wintypes.h"

namespace shell {

// The field's text, cut to size - 1 characters.
std::string FieldText(platform::HWND dialog, int id, int size = 128);
// Focuses the edit field and selects all of its text.
void SelectField(platform::HWND dialog, int id);

}  // namespace shell
