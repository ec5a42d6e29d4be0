// The source window (class "Source"): a module's source file with line numbers, the PC arrow
// on the line of the followed address, breakpoint rows shown inverted, a caret and a
// selection on one line, wildcard search, and the commands that set breakpoints on lines,
// run to a line, move the PC to a line and switch to the line's disassembly. The source
// window activated last is the current one: it follows the PC and switches run control to
// source-line stepping.
// Deliberately left out: the file and line reading (source_file.h) and the breakpoint
// table and stepping (run control).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "shell/text_window.h"
#include "views/source_file.h"

namespace views {

// The window's private block: the text-window head first (its top is the top line, lines
// count from 1), then its own fields.
struct SourceWindowState {
  shell::TextWindowState head;
  uint32_t module = 0;
  std::FILE* file = nullptr;
  LineIndex index;
  uint32_t lastTop = 0;
  uint32_t pcLine = 0;
  uint16_t offset = 0;          // the first column of the row text shown
  uint32_t selectionLine = 0;
  uint16_t selectionStart = 0;  // columns of the row text; equal: no selection
  uint16_t selectionEnd = 0;
  uint8_t mouse = 0;            // 0 idle, 1 dragging, 2 extending with Shift
  uint8_t togglePending = 0;
  uint16_t toggleRow = 0;
  uint32_t searchLine = 1;
  uint16_t searchColumn = 0;
  uint8_t cFlag = 0;
  char fileName[132] = {};
};

struct SourceWindowsState {
  platform::HWND current = 0;  // the current source window
  bool follow = false;         // the next paint moves the caret to the PC line
  std::string pattern;         // the last search text
  bool rereadPaths = true;     // the next show reads the source paths again
  unsigned pathsGeneration = 0;
};
SourceWindowsState& SourceWindows();
void ResetSourceWindows();

platform::LRESULT SOURCEWNDPROC(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam);

// The cursor line (top line + caret row).
uint32_t SourceCursorLine(const SourceWindowState& st);
// The marks of a row for the console: ">" on the PC line, "B" on a breakpoint line.
std::string SourceRowMarks(platform::HWND window, uint32_t line);
// The copy for the clipboard.
std::string SourceWindowText(platform::HWND window);

// The paint (source_paint.cpp), with the state locked.
void PaintSourceWindow(platform::HWND window, SourceWindowState& st);
// The line's own address when it has code (exact); false otherwise.
bool SourceLineAddress(const SourceWindowState& st, uint32_t line, uint32_t* address);
// A line's row text, or "" beyond the file.
std::string SourceLineRow(SourceWindowState& st, uint32_t line);

// The search: forward or backward from the window's search position; false after the box
// that says why.
bool SourceSearch(platform::HWND window, SourceWindowState& st, bool forward);
int OpenSourceSearchDialog(platform::HWND window);
platform::BOOL SRCSEARCHDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam);

SourceWindowState* LockSourceWindow(platform::HWND window);
void UnlockSourceWindow(platform::HWND window);

}  // namespace views
