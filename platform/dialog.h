// Dialogs from named templates: modal (DialogBoxParam, which runs its own message loop and
// disables the owner meanwhile) and modeless (CreateDialogParam, whose keys the caller's loop
// hands to IsDialogMessage). Template sizes are dialog units: 4 per character cell across and
// 8 per cell down, so a dialog keeps its layout whatever font the back end reports.
//
// Keys inside a dialog: Tab / Shift+Tab move through WS_TABSTOP controls, arrows move within a
// group of radio buttons, Enter presses the default button (DM_GETDEFID, else IDOK), Escape
// sends IDCANCEL. A control that asks for keys through WM_GETDLGCODE gets them instead.
//
// Deliberately left out: dialog templates in memory (DialogBoxIndirect), dialog fonts other
// than the display font, keyboard mnemonics (Alt+underlined letter).
#pragma once
#include "platform/messages.h"
#include "platform/wintypes.h"

namespace platform {

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDHELP = 9;

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_LOCALEDIT = 0x20;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100;

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// Modal: returns the EndDialog result, or -1 when the template or the window is missing.
// Without EndDialog it returns IDCANCEL when its loop gets WM_QUIT (which it posts again for
// the loop outside) or when no input can come any more (headless: the script ran out); that
// last end posts no quit.
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
// Ends a modal dialog after the current message, also when called while its loop waits (it
// posts WM_NULL to wake the loop). A modeless one is only hidden; the caller destroys it.
BOOL EndDialog(HWND dialog, int result);
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// TRUE when msg was meant for the dialog (or one of its controls) and has been handled.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
void MapDialogRect(HWND dialog, RECT* rect);
LONG GetDialogBaseUnits();  // MAKELONG(cell width, cell height)

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);

// True when hwnd is a dialog window (modal or modeless) made by this module.
bool IsDialogWindow(HWND hwnd);
// The modal dialogs now running, innermost last (for back ends and the console).
int ModalDialogDepth();
HWND ModalDialogAt(int index);

}  // namespace platform
