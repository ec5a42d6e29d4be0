// What the program, memory and source windows share for working on target memory: address
// fields (`ShowAddressExpression`), the range, pattern and hexadecimal fields of the memory
// dialogs, the fill, search and move-block dialogs with their algorithms, the search record
// behind search next and previous, and the module and function selection dialogs.
// Deliberately left out: the address-expression evaluator itself (expr/, `EvalAddress`) and
// the windows that start these commands.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/wintypes.h"

namespace views {

// Fields of the "SearchMem" and "MoveBlock" templates.
inline constexpr int kRangeStart = 1110;
inline constexpr int kRangeEnd = 1111;
inline constexpr int kRangeEndRadio = 1112;
inline constexpr int kRangeLengthRadio = 1113;
inline constexpr int kPatternField = 1115;  // the pattern (fill, search) or the destination (move)
inline constexpr int kModuleCombo = 1241;
inline constexpr int kFunctionList = 1243;
inline constexpr int kModuleFunctions = 1252;

inline constexpr int kFillPatternMax = 80;
inline constexpr int kSearchPatternMax = 120;

// Evaluates text (`EvalAddress`); with address null, sends command 656 with the result to the
// window, else stores it. 1 when the text gives an address.
int ShowAddressExpression(platform::HWND window, const char* text, uint32_t* address);

// The start and end (or length) fields of a dialog. 0 after an error box (the start field
// fails without one), with the focus on the field at fault.
int ReadRange(platform::HWND dialog, int startField, uint32_t* start, uint32_t* end);
// The pattern bytes of a field (an instruction first, then hexadecimal bytes and words); the
// count, 0 after an error box.
int ReadPattern(platform::HWND dialog, int field, uint8_t* buffer, int maxBytes);
// A value of 1, 2 or 4 bytes typed in hexadecimal; 0 after the error box.
int ReadHexField(platform::HWND dialog, int field, int bytes, uint32_t* value);
// The range fields as a dialog opens: the start at the window's caret, the length given
// (hexadecimal) and the length button checked.
void InitRangeFields(platform::HWND dialog, platform::HWND window, uint32_t length);
// The pattern field's history into list, freeing what list held; addCurrent 1 adds the
// field's text to it.
void StorePatternHistory(platform::HWND dialog, platform::HGLOBAL& list, int addCurrent);

// The search record, kept from one search to the next for search next and previous.
struct SearchRecord {
  uint32_t current = 0;
  uint32_t start = 0;
  uint32_t end = 0;
  std::vector<uint8_t> pattern;
  bool hit = false;       // the last search found the pattern, at lastHit
  uint32_t lastHit = 0;
};
struct MemoryCommandsState {
  bool haveRecord = false;
  SearchRecord record;
  platform::HGLOBAL fillHistory = 0;
  platform::HGLOBAL searchHistory = 0;
  bool busy = false;  // a fill, search or move is running
  // The direction of the search the dialog's OK starts: forward, as the dialog always does,
  // unless the console asks for a backward search from the end of the range.
  int nextSearchForward = 1;
  // The fill, search or move dialog opened last has ended (and with OK): lets a caller that
  // drives the dialog tell whether OK closed it.
  bool dialogEnded = false;
  bool dialogOk = false;
};
MemoryCommandsState& MemoryCommands();
// Ends a fill, search or move dialog and notes how.
void EndMemoryDialog(platform::HWND dialog, int result);
void ResetMemoryCommands();

// Searches data memory from the record's current address; on a hit sends the window command
// 664 with the address, else shows "Pattern not found". 1 when found.
int MemorySearch(platform::HWND window, SearchRecord& record, int forward);
// Commands 518/769 (forward) and 519/765 (backward) from the caret address; without a record
// it only beeps.
int SearchAgain(platform::HWND window, unsigned command, uint32_t caretAddress);

// The fill, search and move dialogs started from a window (1 when their OK completed).
int OpenFillDialog(platform::HWND window);
int OpenSearchDialog(platform::HWND window);
int OpenMoveDialog(platform::HWND window);
platform::BOOL FILLDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                           platform::LPARAM lParam);
platform::BOOL SEARCHDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                             platform::LPARAM lParam);
platform::BOOL MOVEBLOCKDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam);

// Function and module selection for a window (it receives 662 with a function handle or 661
// with a module handle). module 0: every module's functions.
int OpenFunctionDialog(platform::HWND window, uint32_t module);
int OpenModuleDialog(platform::HWND window);
platform::BOOL FUNCTIONSELECTDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                     platform::LPARAM lParam);
platform::BOOL MODULESELECTDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                   platform::LPARAM lParam);

}  // namespace views
