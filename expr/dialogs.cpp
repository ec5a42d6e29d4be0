// The expression dialogs. Each is modal; the texts of its combo box live in the combo box
// while it is open and in the history list otherwise. Errors are shown with the evaluator's
// message and the dialog stays open with the text selected, so a typing error loses nothing.
// Left out: the wiring into other subsystems (dialogs_wiring.cpp).
#include "expr/dialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "cpu16/asm.h"
#include "expr/display.h"
#include "expr/eval_internal.h"
#include "expr/expr.h"
#include "expr/history.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/globalmem.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/child_windows.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "shell/view_helpers.h"
#include "symbols/types.h"
#include "target/target_control.h"
#include "target/target_memory.h"
#include "views/program_window.h"

namespace expr {

using namespace platform;

namespace {

// Posted by the Assemble dialog to itself: type the first character now.
constexpr UINT kMsgTypeFirst = WM_USER + 40;

// What a dialog procedure must remember between messages. `address` points at the caller's request
// and is written through on OK, so the request must outlive the dialog; `assemble` is a copy.
struct DialogState {
  AddressRequest* address = nullptr;
  AssembleRequest assemble;
  HWND target = 0;  // New address: the window that gets command 664
};

// Keyed by dialog handle, because one Inspect dialog can open another and both are then alive.
// Looking up a handle with [] after its entry was erased creates a fresh default entry, so read
// what is needed before closing.
std::map<HWND, DialogState>& Dialogs() {
  static std::map<HWND, DialogState> dialogs;
  return dialogs;
}

// `size` is the largest number of characters returned; the buffer has one more for the terminator.
std::string FieldText(HWND dialog, int id, int size) {
  std::vector<char> buffer(static_cast<size_t>(size) + 1, 0);
  GetDlgItemText(dialog, id, buffer.data(), size + 1);
  return buffer.data();
}

void SelectField(HWND dialog, int id) {
  SetFocus(GetDlgItem(dialog, id));
  // The low word is the start and the high word the end of the selection; 0 to 0xFFFF covers the
  // whole text, so typing replaces it.
  SendDlgItemMessage(dialog, id, CB_SETEDITSEL, 0, static_cast<LPARAM>(MAKELONG(0, 0xFFFF)));
}

std::string ErrorMessage() {
  char buffer[128];
  return GetExprErrorText(buffer);
}

// The current expression of the active child window (command 663), or "".
std::string ActiveExpression() {
  HWND child = shell::GetActiveChild();
  if (!child) return "";
  char buffer[128] = "";
  // The child writes its expression through lParam into this buffer, so it must not write more
  // than 128 bytes. A zero reply means it has none, and the last byte is then forced to 0 in case
  // the text came unterminated.
  if (!SendMessage(child, WM_COMMAND, 663, reinterpret_cast<LPARAM>(buffer))) return "";
  buffer[127] = 0;
  return buffer;
}

// Writes the combo box texts back to the history slot, so it must run while the dialog still
// exists. The slot is normally 0 after TakeHistory, but a nested Inspect dialog may have stored
// its own list there meanwhile; that one is freed before the handle is overwritten.
void StoreHistory(HWND dialog, int combo, int kind, int addCurrent) {
  HGLOBAL& list = HistoryList(kind);
  if (list) GlobalFree(list);
  list = SaveHistory(dialog, combo, addCurrent);
}

// Hands the stored list to the combo box and clears the slot, so that StoreHistory does not free
// the same handle again. A dialog of the same kind opened meanwhile starts with an empty slot.
void TakeHistory(HWND dialog, int combo, int kind, int showFirst) {
  HGLOBAL& list = HistoryList(kind);
  LoadHistory(dialog, combo, list, showFirst);
  list = 0;
}

// Handles what the dialogs share: editing, Cancel and Help. A true result means the message is
// used up; the dialog procedures call this before they look at IDOK.
bool CommonCommand(HWND dialog, WPARAM wParam, int combo, int kind, int helpTopic) {
  UINT id = CommandId(wParam);
  if (id == static_cast<UINT>(combo) && CommandCode(wParam) == CBN_EDITCHANGE) {
    SendDlgItemMessage(dialog, combo, CB_SHOWDROPDOWN, FALSE, 0);
    return true;
  }
  if (id == IDCANCEL) {
    // Cancel keeps the existing history but leaves out the text now in the field (last argument
    // 0), whereas CloseWithHistory passes 1 to add it.
    StoreHistory(dialog, combo, kind, 0);
    Dialogs().erase(dialog);
    EndDialog(dialog, 0);
    return true;
  }
  if (id == static_cast<UINT>(kHelpButton)) {
    shell::ShowHelp(dialog, helpTopic);
    return true;
  }
  return false;
}

// The way out after success. The entry in Dialogs() is gone afterwards, so callers must have
// finished with their state; `result` is what DialogBoxParam returns to the Open functions.
void CloseWithHistory(HWND dialog, int combo, int kind, int result) {
  StoreHistory(dialog, combo, kind, 1);
  Dialogs().erase(dialog);
  EndDialog(dialog, result);
}

// The member or element expression for list line `line` of the Inspect list; "" when
// nothing is to be opened.
std::string MemberExpression(const std::string& current, int line) {
  std::string base = current.substr(0, 64);
  // Evaluated with no output window, just to learn the type; the result is fetched through
  // GetCheckedResult below.
  EvalExpression(0, base.c_str(), kModeCheck, nullptr);
  if (ExprFailed()) return "";
  Item checked;
  checked.op = GetCheckedResult();
  uint32_t type = checked.op.type;
  bool arrow = false;
  // A class 4 type is replaced by the type it points to, and its members are then reached with
  // "->". If no target type is found, cls becomes -1 and nothing is opened.
  if (TypeClassOf(type) == 4) {
    type = TargetTypeOf(checked);
    arrow = true;
  }
  int cls = type ? TypeClassOf(type) : -1;
  char text[300];
  if (cls == 8 || cls == 9) {
    uint32_t m = symbols::GetTypeMember(ResolveType(type));
    for (int i = 0; m && i < line - 1; ++i) m = symbols::GetTypeMember(m);
    if (!m) return "";
    char name[72] = "";
    symbols::GetTypeName(m, name, 64);
    // The 3 counts the "(", ")" and "." of the longer form, so the result is at most 127
    // characters, as much as the Inspect dialog takes over. A 64 character base with a 60
    // character name just fits; 61 is refused.
    if (base.size() + std::strlen(name) + 3 >= 128) {
      shell::ErrorBox("The variable name is too long.");
      return "";
    }
    // The parentheses keep a base such as "*p" whole: "(*p).x" differs from "*p.x", where the
    // member is taken first.
    std::snprintf(text, sizeof text, arrow ? "%s->%s" : "(%s).%s", base.c_str(), name);
    return text;
  }
  if (!arrow && (cls == 3 || cls == 10)) {
    std::snprintf(text, sizeof text, "(%s)[%d]", base.c_str(), line - 1);
    return text;
  }
  return "";
}

// Lines wider than the list scroll sideways: the list's horizontal extent covers the widest
// line (a tab counted as the widest step it can make, the one tab stop of 64 dialog units).
void FitListExtent(HWND list) {
  // The low word of the dialog base units is the average character width in pixels. Four
  // horizontal dialog units make one such width, so the tab stop of 64 units equals the 16 columns
  // used below.
  const int cell = LOWORD(static_cast<DWORD>(GetDialogBaseUnits()));
  const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  size_t widest = 0;
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length < 0) continue;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    size_t columns = 0;
    // "ab\tc" counts 2 + 16 + 1 = 19 columns; with the spare column added below and a cell of 8
    // pixels the extent is 160.
    for (size_t k = 0; k < static_cast<size_t>(length); ++k) columns += text[k] == '\t' ? 16 : 1;
    widest = std::max(widest, columns);
  }
  SendMessage(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>((widest + 1) * static_cast<size_t>(cell)), 0);
}

void InspectInto(HWND dialog, const std::string& text) {
  // The evaluator fills the list box itself, so the extent can be measured only after this call.
  EvalExpression(GetDlgItem(dialog, kExprValue), text.c_str(), kModeInspect, nullptr);
  FitListExtent(GetDlgItem(dialog, kExprValue));
  if (ExprFailed()) shell::ErrorBox("%s", ErrorMessage().c_str());
}

// Runs for OK and for a double click on a list line. A selected line below the first opens a
// nested Inspect dialog for that member; once it closes, or if there was nothing to open, this
// dialog evaluates its own expression again.
void InspectOk(HWND dialog) {
  LRESULT selected = SendDlgItemMessage(dialog, kExprValue, LB_GETCURSEL, 0, 0);
  if (selected > 0) {
    std::string member = MemberExpression(FieldText(dialog, kExprCombo, 128), static_cast<int>(selected));
    if (!member.empty()) OpenInspect(dialog, member);
  }
  std::string text = FieldText(dialog, kExprCombo, 128);
  if (text.size() >= 127) {
    shell::ErrorBox("Expression exceeds %d characters", 127);
  } else {
    EvalExpression(GetDlgItem(dialog, kExprValue), text.c_str(), kModeInspect, nullptr);
    FitListExtent(GetDlgItem(dialog, kExprValue));
    if (ExprFailed()) shell::ErrorBox("%s", ErrorMessage().c_str());
    else AddToHistory(dialog, kExprCombo, text.c_str());
  }
  // Refilling the list can lose the selection, so it is put back and a further OK acts on the same
  // line.
  if (selected >= 0) SendDlgItemMessage(dialog, kExprValue, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  else SetFocus(GetDlgItem(dialog, kExprCombo));
}

// The data block is cast without a check, so `window` must be a program window. `ok` turns false
// for a null window, a missing block or a failed lock; the returned 0 then means nothing.
uint8_t ProgramSpace(HWND window, bool* ok) {
  HLOCAL block = window ? shell::GetChildDataBlock(window) : 0;
  auto* st = block ? static_cast<views::ProgramWindowState*>(LocalLock(block)) : nullptr;
  if (!st) {
    *ok = false;
    return 0;
  }
  uint8_t space = st->space;
  LocalUnlock(block);
  *ok = true;
  return space;
}

void AssembleOk(HWND dialog, const AssembleRequest& request) {
  std::string text = FieldText(dialog, kAssembleCombo, 80);
  std::string hex;
  // Assemble delivers the code as hex text, which is turned into bytes below. On failure nothing
  // has been written, and the dialog stays open with the text selected.
  if (!cpu16::Assemble(request.address, text, hex)) {
    shell::ErrorBox("Invalid instruction. Please, retry.");
    SelectField(dialog, kAssembleCombo);
    return;
  }
  std::vector<uint8_t> bytes = cpu16::AsmHexToBytes(hex);
  bool ok = false;
  uint8_t space = ProgramSpace(request.window, &ok);
  if (!ok) return;
  // When the write fails or is given up, the dialog stays open and the instruction text is kept;
  // closing and storing the history happen only after a full write.
  if (!WriteAssembledBytes(dialog, space, request.address, bytes.data(), static_cast<uint16_t>(bytes.size()))) return;
  CloseWithHistory(dialog, kAssembleCombo, kHistoryAssemble, 1);
}

// Types the pending first character into the combo box, replacing the text shown; the
// caret then stands after it, so the next key the user types follows it.
void TypeFirstCharacter(HWND dialog, char first) {
  HWND combo = GetDlgItem(dialog, kAssembleCombo);
  SendMessage(combo, CB_SETEDITSEL, 0, static_cast<LPARAM>(MAKELONG(0, 0xFFFF)));
  unsigned char ch = static_cast<unsigned char>(first);
  // Virtual key codes of letters equal their capitals, so 'a' goes down as 0x41 while WM_CHAR
  // carries the 'a' itself. The unsigned char keeps codes above 127 from reaching toupper as
  // negative values.
  WPARAM key = static_cast<WPARAM>(std::toupper(ch));
  SendMessage(combo, WM_KEYDOWN, key, 1);
  SendMessage(combo, WM_CHAR, ch, 1);
  // The bits of a real key release: repeat count 1, with bit 30 (key was down) and bit 31 (key
  // goes up) set.
  SendMessage(combo, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
  SendMessage(combo, CB_SETEDITSEL, 0, static_cast<LPARAM>(MAKELONG(1, 1)));
}

}  // namespace

BOOL INSPECTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Also drops the state when the window goes away without Cancel or OK; erasing an entry that is
  // already gone does nothing.
  if (message == WM_DESTROY) Dialogs().erase(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      Dialogs()[dialog] = DialogState{};
      const InspectRequest* request = reinterpret_cast<const InspectRequest*>(lParam);
      std::string text = request ? request->text.substr(0, 127) : "";
      bool showFirst = false;
      // A text passed by the caller is evaluated at once. Otherwise the active window's expression
      // is just put in the field and waits for OK, and without that either, the history supplies
      // the first text.
      if (!text.empty()) {
        SetDlgItemText(dialog, kExprCombo, text.c_str());
        InspectInto(dialog, text);
      } else {
        text = ActiveExpression();
        if (!text.empty()) SetDlgItemText(dialog, kExprCombo, text.c_str());
        else showFirst = true;
      }
      TakeHistory(dialog, kExprCombo, kHistoryInspect, showFirst);
      return TRUE;
    }
    case WM_COMMAND:
      if (CommonCommand(dialog, wParam, kExprCombo, kHistoryInspect, 1026)) return TRUE;
      if (CommandId(wParam) == IDOK ||
          (CommandId(wParam) == static_cast<UINT>(kExprValue) && CommandCode(wParam) == LBN_DBLCLK)) {
        InspectOk(dialog);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

BOOL EVALUATEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_DESTROY) Dialogs().erase(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      Dialogs()[dialog] = DialogState{};
      // Loaded before the active expression is set and added, so that the addition goes into the
      // filled list.
      TakeHistory(dialog, kExprCombo, kHistoryEvaluate, 0);
      std::string text = ActiveExpression();
      if (!text.empty()) {
        SetDlgItemText(dialog, kExprCombo, text.c_str());
        EvalExpression(GetDlgItem(dialog, kExprValue), text.c_str(), kModeEvaluate, nullptr);
        // A failure while opening brings up no message box; the expression simply stays out of the
        // history.
        if (!ExprFailed()) AddToHistory(dialog, kExprCombo, text.c_str());
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (CommonCommand(dialog, wParam, kExprCombo, kHistoryEvaluate, 1018)) return TRUE;
      if (CommandId(wParam) == IDOK) {
        std::string text = FieldText(dialog, kExprCombo, 128);
        EvalExpression(GetDlgItem(dialog, kExprValue), text.c_str(), kModeEvaluate, nullptr);
        if (!ExprFailed()) {
          AddToHistory(dialog, kExprCombo, text.c_str());
          shell::BroadcastCommand(657, 0);
        } else {
          shell::ErrorBox("%s", ErrorMessage().c_str());
          // Replaces the previous result, which could otherwise be read as the value of the failed
          // expression.
          SetDlgItemText(dialog, kExprValue, "not available");
        }
        SelectField(dialog, kExprCombo);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

BOOL NEWADDRESSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) Dialogs().erase(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      DialogState& st = Dialogs()[dialog];
      st.target = static_cast<HWND>(lParam);
      // Fixed when the dialog opens, so command 664 later goes to this window.
      if (!st.target) st.target = shell::GetActiveChild();
      std::string text = ActiveExpression();
      if (!text.empty()) SetDlgItemText(dialog, kNewAddressCombo, text.c_str());
      TakeHistory(dialog, kNewAddressCombo, kHistoryNewAddress, text.empty());
      shell::SetHelpLine(st.target, 7005);
      CheckDlgButton(dialog, kCCheck, GetCPreference());
      return TRUE;
    }
    case WM_COMMAND:
      if (CommonCommand(dialog, wParam, kNewAddressCombo, kHistoryNewAddress, 1002)) return TRUE;
      if (CommandId(wParam) == IDOK) {
        std::string text = FieldText(dialog, kNewAddressCombo, 99);
        // Set before command 664 is sent, so a receiver that goes through EvalAddress already sees
        // the new choice. It stays in force even if the address is refused; Cancel leaves the old
        // one.
        SetCPreference(IsDlgButtonChecked(dialog, kCCheck) ? 1 : 0);
        HWND target = Dialogs()[dialog].target;
        // The target window judges the text: a zero reply means it was not accepted, and the
        // dialog stays open for a correction.
        if (!target || !SendMessage(target, WM_COMMAND, 664, reinterpret_cast<LPARAM>(text.c_str()))) {
          std::string shown;
          // Doubles "&" for display, since a single one can be taken as an underline prefix: "a&b"
          // becomes "a&&b". The text sent to the target is not changed.
          for (char c : text) shown += c == '&' ? std::string("&&") : std::string(1, c);
          shell::MessageBoxCaption("Invalid expression", "%s", shown.c_str());
          SelectField(dialog, kNewAddressCombo);
          return TRUE;
        }
        CloseWithHistory(dialog, kNewAddressCombo, kHistoryNewAddress, 1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

BOOL ADDRESSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) Dialogs().erase(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      Dialogs()[dialog].address = reinterpret_cast<AddressRequest*>(lParam);
      shell::SetHelpLine(shell::GetActiveChild(), 7005);
      TakeHistory(dialog, kAddressCombo, kHistoryAddress, 1);
      CheckDlgButton(dialog, kCCheck, GetCPreference());
      return TRUE;
    }
    case WM_COMMAND:
      if (CommonCommand(dialog, wParam, kAddressCombo, kHistoryAddress, 1002)) return TRUE;
      if (CommandId(wParam) == IDOK) {
        std::string text = FieldText(dialog, kAddressCombo, 80);
        // Must come before EvalAddress, which reads the preference to decide whether the C or the
        // assembler form is tried first.
        SetCPreference(IsDlgButtonChecked(dialog, kCCheck) ? 1 : 0);
        uint32_t address = 0;
        if (!EvalAddress(text.c_str(), &address)) {
          shell::ErrorBox("Invalid address expression, please retry");
          SelectField(dialog, kAddressCombo);
          return TRUE;
        }
        if (AddressRequest* request = Dialogs()[dialog].address) {
          // The text goes to the caller as a global block that the request owns; a block from an
          // earlier use is freed first. If the allocation fails, `text` is 0 while the address is
          // still delivered, so callers must be ready for that.
          if (request->keepText) {
            if (request->text) GlobalFree(request->text);
            request->text = GlobalAlloc(GHND, static_cast<DWORD>(text.size() + 1));
            if (char* p = request->text ? static_cast<char*>(GlobalLock(request->text)) : nullptr) {
              std::memcpy(p, text.c_str(), text.size() + 1);
              GlobalUnlock(request->text);
            }
          }
          request->address = address;
        }
        CloseWithHistory(dialog, kAddressCombo, kHistoryAddress, 1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

BOOL ASSEMBLEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) Dialogs().erase(dialog);
  switch (message) {
    case kMsgTypeFirst: {
      DialogState& st = Dialogs()[dialog];
      if (st.assemble.first) {
        const char first = st.assemble.first;
        // Cleared before typing, because several focus notices may have posted this message more
        // than once and the character must be typed a single time.
        st.assemble.first = 0;
        TypeFirstCharacter(dialog, first);
      }
      return TRUE;
    }
    case WM_INITDIALOG: {
      DialogState& st = Dialogs()[dialog];
      // Copied, so later messages do not depend on the caller's pointer.
      if (lParam) st.assemble = *reinterpret_cast<const AssembleRequest*>(lParam);
      TakeHistory(dialog, kAssembleCombo, kHistoryAssemble, 1);
      return TRUE;
    }
    case WM_COMMAND: {
      // The dialog selects the whole field after it gave it the focus, which would select
      // a character typed now; so it is typed once the focus has settled.
      if (CommandId(wParam) == static_cast<UINT>(kAssembleCombo) && CommandCode(wParam) == CBN_SETFOCUS) {
        if (Dialogs()[dialog].assemble.first) PostMessage(dialog, kMsgTypeFirst, 0, 0);
        return TRUE;
      }
      if (CommonCommand(dialog, wParam, kAssembleCombo, kHistoryAssemble, 1006)) return TRUE;
      if (CommandId(wParam) == IDOK) {
        // A copy, because closing erases the map entry and a reference into it would dangle.
        AssembleRequest request = Dialogs()[dialog].assemble;
        AssembleOk(dialog, request);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// The request may live on the stack because DialogBoxParam returns only after the dialog has
// closed. Inspect has no closing path but Cancel, so an ordinary close returns 0.
int OpenInspect(HWND owner, const std::string& text) {
  InspectRequest request{text};
  return DialogBoxParam(shell::Frame().instance, "Inspect", owner, INSPECTDLGPROC, reinterpret_cast<LPARAM>(&request));
}

int OpenEvaluate(HWND owner) { return DialogBoxParam(shell::Frame().instance, "Evaluate", owner, EVALUATEDLGPROC, 0); }

// Comparing with 1 makes Cancel (0) and a dialog that could not be created both count as "no
// address taken".
int OpenNewAddress(HWND window) {
  return DialogBoxParam(shell::Frame().instance, "NewAddress", shell::Frame().frame, NEWADDRESSDLGPROC,
                        static_cast<LPARAM>(window)) == 1;
}

int OpenAddress(HWND owner, AddressRequest* request) {
  return DialogBoxParam(shell::Frame().instance, "Address", owner, ADDRESSDLGPROC, reinterpret_cast<LPARAM>(request)) ==
         1;
}

// Writes at most four times: once, then up to three retries, each after the user agreed to restore
// the chip selects. A short count is treated as failure, though part of the bytes may already be
// in the target.
int WriteAssembledBytes(HWND owner, uint8_t space, uint32_t address, const uint8_t* bytes, uint16_t count) {
  bool written = target::WriteTargetBlock(space, address, bytes, count) == count;
  for (int retry = 0; !written && retry < 3 && target::AskRestoreChipSelects(owner); ++retry)
    written = target::WriteTargetBlock(space, address, bytes, count) == count;
  if (!written) return 0;
  // Sent only after a complete write, so the child windows are not told of a change that failed.
  shell::BroadcastCommand(651, 0);
  return 1;
}

// `first` is a character to be typed into the field once it has the focus; 0 leaves the text from
// the history in place. Returns true only when the instruction was written.
int OpenAssemble(HWND window, uint32_t address, char first) {
  AssembleRequest request{window, address, first};
  return DialogBoxParam(shell::Frame().instance, "Assemble", shell::Frame().frame, ASSEMBLEDLGPROC,
                        reinterpret_cast<LPARAM>(&request)) == 1;
}

}  // namespace expr
