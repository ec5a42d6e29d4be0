// The clipboard with delayed rendering. Data are global memory handles (platform/globalmem.h)
// that the clipboard owns once set. SetClipboardData with a null handle announces a format;
// GetClipboardData of it then sends WM_RENDERFORMAT to the owner, who calls SetClipboardData
// with the data. When the owner is destroyed it first gets WM_RENDERALLFORMATS. EmptyClipboard
// makes the opener the owner and sends WM_DESTROYCLIPBOARD to the previous owner.
//
// A back end mirrors the clipboard for other programs: it is told when the contents change
// and fetches text through ClipboardTextForExport, which renders on demand.
//
// Deliberately left out: formats other than text in the exchange with other programs,
// clipboard viewers.
#pragma once
#include <string>

#include "platform/wintypes.h"

namespace platform {

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_OEMTEXT = 7;

BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);  // data: an HGLOBAL, or 0 to render later
HANDLE GetClipboardData(UINT format);               // the clipboard must be open
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();

// For back ends and tests: the CF_TEXT contents (rendered when delayed), without opening.
bool ClipboardTextForExport(std::string* text);
// Text from another program becomes the clipboard's contents (no owner).
void ImportClipboardText(const std::string& text);

}  // namespace platform
