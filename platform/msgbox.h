// Message boxes and beeps. MessageBox hands the box to the back end, which shows it (Qt) or
// logs it and answers from the script (headless); the answer is the ID* of the button.
//
// Deliberately left out: MB_HELP and MessageBoxIndirect.
#pragma once
#include <functional>
#include <string>

#include "platform/wintypes.h"

namespace platform {

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = 0x0010;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_DEFMASK = 0x0F00;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_NOFOCUS = 0x8000;

// The box's buttons in order (IDOK, IDCANCEL, ...) and its default answer.
int MessageBoxButtons(UINT type, int* ids);  // ids has room for 3; returns the count
int MessageBoxDefault(UINT type);

// Disables the owner's top-level window while the box is up (as a modal box does).
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// type: 0xFFFFFFFF the speaker, else an MB_ICON* sound. The back end decides what it sounds like.
BOOL MessageBeep(UINT type);

// Told of every box as it comes up, on any back end, before it is answered (the console
// counts error boxes to fail a batch command, and prints boxes the GUI shows). One observer;
// an empty function removes it.
using MessageBoxObserver = std::function<void(const std::string& caption, const std::string& text, UINT type)>;
void SetMessageBoxObserver(MessageBoxObserver observer);
// Answers for the next boxes, taken in order before the back end is asked: the box is then
// not shown at all. For scripts on a back end with no answer queue of its own (the headless
// back end keeps its own, with its log).
void QueueScriptedAnswer(int id);
bool ScriptedAnswerPending();
// Drops the observer and the queued answers (ResetWindowLayer calls it).
void ResetMessageBoxes();

}  // namespace platform
