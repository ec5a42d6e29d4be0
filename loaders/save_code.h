// "Save code as..": the "SaveFile" dialog for the range, the file dialog in its save form,
// and the S-record writer (S2 data records of 16 bytes, an S8 end record).
// Deliberately left out: other output formats (the dialog refuses them).
#pragma once
#include <cstdint>

#include "platform/wintypes.h"

namespace loaders {

void SaveCode(platform::HWND window);
// Writes program memory start..end (inclusive; an odd length gains one byte) to the file.
// Returns the bytes saved, or -1 when the save ended without its report.
long WriteSRecordFile(platform::HWND window, const char* fileName, uint32_t start, uint32_t end);
// The save without dialogs (the console's "save"): checks the range, stores it and writes.
// -1 when the range is refused (the message has been shown).
long SaveRange(platform::HWND window, uint32_t start, uint32_t end, const char* fileName);

platform::BOOL SAVEFILEDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam);

}  // namespace loaders
