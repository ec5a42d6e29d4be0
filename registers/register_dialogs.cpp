// The peripheral register dialogs: "RegGroups" lists the modules of the loaded register
// definitions, "RegList" a module's registers with their current values, "EditReg" one
// register (decimal, hexadecimal and binary value, a new value to write) and the bit
// dialogs "Edit8Bits", "Edit16Bits" and "Edit32Bits" (one check box a bit, most significant
// first); and the frame commands 503 (load the definitions) and 536 (open the modules).
//
// Left out: the definitions themselves and the register writes with their messages
// (register_defs.cpp), and the CPU register window (register_window.cpp).
#include "registers/register_dialogs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "registers/register_defs.h"
#include "shell/dialog_fields.h"
#include "shell/frame.h"
#include "shell/frame_commands.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "target/port_link.h"

namespace registers {

using namespace platform;

namespace {

// Takes the user from modules to registers to one register to its bits through nested modal
// dialogs, each opened by the one before. They share g_params: the module dialog sets group before
// "RegList" opens, the list sets reg before "EditReg", and the bit dialog collects its check boxes
// in pending. List boxes hold text only, so a selected position is turned back into an element by
// walking the same chain that filled the list. Values are read from the target again at each fill,
// and stars stand in where no value can be read. Typed values and bit patterns both reach the
// target through writePeripheral.
struct DialogParams {
  ElementHandle group = 0;
  ElementHandle reg = 0;
  uint32_t pending = 0;  // the bit dialog's value
};

DialogParams g_params;

// Follows n links from first, so position 0 gives first itself and a position past the end gives
// 0. The result matches the selected line only while the list box keeps the order in which the
// chain filled it.
ElementHandle NthElement(ElementHandle first, LRESULT n) {
  ElementHandle h = first;
  for (LRESULT i = 0; h && i < n; ++i) h = nextElement(h);
  return h;
}

// One star for each hexadecimal digit: a width of 16 gives 16 / 4 = 4 stars.
std::string Stars(int width) { return std::string(static_cast<size_t>(width / 4), '*'); }

// Runs again after "EditReg" closes, so the old lines must go first or each register would be
// listed twice. The reset also loses the selection, which the caller has to set again.
void FillRegList(HWND dialog) {
  SendDlgItemMessage(dialog, kRegList, LB_RESETCONTENT, 0, 0);
  for (ElementHandle r = firstRegister(g_params.group); r; r = nextElement(r)) {
    const std::string line = RegListLine(r);
    SendDlgItemMessage(dialog, kRegList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
}

void ShowRegister(HWND dialog) {
  const ElementHandle r = g_params.reg;
  char text[128];
  std::snprintf(text, sizeof text, "%3X: %s", registerOffset(r), registerName(r).c_str());
  SetDlgItemText(dialog, kEditRegLabel, text);
  uint32_t value = 0;
  // The BDM test comes first, so no read is attempted while it fails. A failed test and a failed
  // read both end in the starred fields.
  if (target::TargetInBdm() && readPeripheral(r, &value)) {
    const uint32_t mask = registerMask(r);
    std::snprintf(text, sizeof text, "%lu (hex: %lX bin: %s)", static_cast<unsigned long>(value & mask),
                  static_cast<unsigned long>(value & mask), binaryText(value & mask, mask).c_str());
    SetDlgItemText(dialog, kEditRegValue, text);
    // The new-value field starts with the current value in the plain hexadecimal form that
    // WriteRegisterText parses.
    std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(value & mask));
    SetDlgItemText(dialog, kEditRegNew, text);
  } else {
    SetDlgItemText(dialog, kEditRegValue, "********************");
    // Stars are not a hexadecimal number, so WriteRegisterText refuses them if the field is
    // submitted unchanged.
    SetDlgItemText(dialog, kEditRegNew, "****");
  }
}

void ShowBitChecks(HWND dialog) {
  const int width = BitDialogWidth(registerMask(g_params.reg));
  // Box 0 is the most significant bit: with width 8, box 0 shows bit 7 and box 7 shows bit 0.
  for (int n = 0; n < width; ++n) CheckDlgButton(dialog, kBitBox + n, g_params.pending >> (width - 1 - n) & 1);
}

void FillBitDialog(HWND dialog) {
  const int width = BitDialogWidth(registerMask(g_params.reg));
  SetWindowText(dialog, registerDescription(g_params.reg).c_str());
  uint32_t value = 0;
  // After a failed read the dialog starts with every box clear.
  if (!readPeripheral(g_params.reg, &value)) value = 0;
  g_params.pending = value & registerMask(g_params.reg);
  ElementHandle bit = firstBit(g_params.reg);
  // The first bit record names bit 0, the next bit 1, and so on.
  std::string labels[32];
  // Labels are built from bit 0 upwards because the bit records come in that order. When the
  // records run out, the remaining bits keep the bare "Bit n" label.
  for (int b = 0; b < width; ++b) {
    char text[96];
    std::snprintf(text, sizeof text, "Bit %2d", b);
    labels[b] = text;
    if (bit) {
      std::snprintf(text, sizeof text, ": %-10s  %s", bitName(bit).c_str(), bitDescription(bit).c_str());
      labels[b] += text;
      bit = nextElement(bit);
    }
  }
  // Turns the order round for the boxes: with width 16, box 0 gets labels[15].
  for (int n = 0; n < width; ++n) SetDlgItemText(dialog, kBitBox + n, labels[width - 1 - n].c_str());
  ShowBitChecks(dialog);
}

bool Command503(HWND, WPARAM, LPARAM) {
  loadRegisterDefinitions(1);
  return true;
}

bool Command536(HWND frame, WPARAM, LPARAM) {
  // Without definitions the module list would be empty, so a message takes the place of the
  // dialog.
  if (!registerDefinitionsLoaded()) {
    shell::StringMessage(8000, 8009);
    return true;
  }
  RegisterGroupsDialog(frame);
  return true;
}

}  // namespace

// The template, the number of boxes and the box-to-bit mapping all depend on this one result and
// must agree. A partial mask such as 0x7F also gets 16 boxes.
int BitDialogWidth(uint32_t mask) {
  if (mask == 0x000000FF) return 8;
  if (mask == 0xFFFFFFFF) return 32;
  return 16;
}

const char* BitDialogTemplate(uint32_t mask) {
  switch (BitDialogWidth(mask)) {
    case 8: return "Edit8Bits";
    case 32: return "Edit32Bits";
    default: return "Edit16Bits";
  }
}

int WriteRegisterText(ElementHandle reg, const std::string& typed) {
  unsigned long value = 0;
  char extra = 0;
  const uint32_t mask = registerMask(reg);
  // The %c catches anything after the number: "1F" converts one item and passes, "1Fg" converts
  // two and fails, and so does "1F" with a trailing blank. The upper bound matters where unsigned
  // long has 64 bits.
  const bool parsed = std::sscanf(typed.c_str(), "%lx%c", &value, &extra) == 1 && value <= 0xFFFFFFFFul;
  // The comparison with the mask applies only when the mask has no bits above bit 15: mask 0xFF
  // refuses 0x100. It compares sizes, not single bits, so mask 0xF0 lets 0x0F through.
  if (!parsed || (!(mask >> 16) && value > mask)) {
    shell::StringMessage(8004, 8103, typed.c_str());
    return 0;
  }
  // The return value of 1 means that the text was accepted, not that the write succeeded.
  // EDITREGDLGPROC then reads the register again to show what it holds.
  writePeripheral(reg, static_cast<uint32_t>(value));
  return 1;
}

std::string RegListLine(ElementHandle reg) {
  const uint32_t mask = registerMask(reg);
  const int width = registerWidth(mask);
  std::string value = Stars(width);
  uint32_t v = 0;
  if (target::TargetInBdm() && readPeripheral(reg, &v)) {
    char format[16];
    // Builds the format from the width: 16 gives "%04lX", so 0x1F is shown as 001F, as wide as the
    // stars it replaces.
    std::snprintf(format, sizeof format, "%%0%dlX", width / 4);
    char text[16];
    std::snprintf(text, sizeof text, format, static_cast<unsigned long>(v & mask));
    value = text;
  }
  char line[200];
  // The tabs match the stops set in SPECIALREGISTERDLGPROC, and the description is cut at 50
  // characters.
  std::snprintf(line, sizeof line, "Offset %3X:\t%-8s\t%s\t%-.50s", registerOffset(reg), registerName(reg).c_str(),
                value.c_str(), registerDescription(reg).c_str());
  return line;
}

BOOL REGISTERGROUPDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      for (ElementHandle g = firstGroup(); g; g = nextElement(g)) {
        const std::string name = groupName(g);
        SendDlgItemMessage(dialog, kGroupList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
      }
      SendDlgItemMessage(dialog, kGroupList, LB_SETCURSEL, 0, 0);
      return TRUE;
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case kGroupList:
          if (CommandCode(wParam) != LBN_DBLCLK) return TRUE;
          // A double click does the same as OK; other notifications of the list are ignored.
          [[fallthrough]];
        case IDOK: {
          const LRESULT sel = SendDlgItemMessage(dialog, kGroupList, LB_GETCURSEL, 0, 0);
          // LB_GETCURSEL gives a negative result when nothing is selected, as in an empty list.
          if (sel >= 0) {
            g_params.group = NthElement(firstGroup(), sel);
            DialogBoxParam(shell::Frame().instance, "RegList", dialog, SPECIALREGISTERDLGPROC, 0);
          }
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case 998: shell::ShowHelp(dialog, 1045); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

BOOL SPECIALREGISTERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      char caption[96];
      std::snprintf(caption, sizeof caption, "Module: %s", groupName(g_params.group).c_str());
      SetWindowText(dialog, caption);
      int stops[4] = {32, 72, 120, 152};
      SendDlgItemMessage(dialog, kRegList, LB_SETTABSTOPS, 4, reinterpret_cast<LPARAM>(stops));
      SendDlgItemMessage(dialog, kRegList, LB_SETHORIZONTALEXTENT, 740, 0);
      FillRegList(dialog);
      SendDlgItemMessage(dialog, kRegList, LB_SETCURSEL, 0, 0);
      return TRUE;
    }
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case kRegList:
          if (CommandCode(wParam) != LBN_DBLCLK) return TRUE;
          [[fallthrough]];
        case kRegSelect: {
          const LRESULT sel = SendDlgItemMessage(dialog, kRegList, LB_GETCURSEL, 0, 0);
          if (sel < 0) return TRUE;
          // Checked before opening, so "EditReg" is not entered for a target that cannot be read.
          if (!target::TargetInBdm()) {
            shell::StringMessage(8003, 8101);
            return TRUE;
          }
          // The group is kept across the nested dialogs and put back, so the refill below lists
          // the same module whatever they did to g_params.
          const ElementHandle group = g_params.group;
          g_params.reg = NthElement(firstRegister(group), sel);
          DialogBoxParam(shell::Frame().instance, "EditReg", dialog, EDITREGDLGPROC, static_cast<LPARAM>(g_params.reg));
          g_params.group = group;
          // The register may have been written, so all lines are read again and the old position
          // is selected again.
          FillRegList(dialog);
          SendDlgItemMessage(dialog, kRegList, LB_SETCURSEL, static_cast<WPARAM>(sel), 0);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case 998: shell::ShowHelp(dialog, 1058); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

BOOL EDITREGDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // A zero lParam keeps the register already in g_params.
      if (lParam) g_params.reg = static_cast<ElementHandle>(lParam);
      SetWindowText(dialog, registerDescription(g_params.reg).c_str());
      ShowRegister(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case kEditRegWrite:
          // Refused text stays in the field for correction; accepted text is replaced by the value
          // read back.
          if (WriteRegisterText(g_params.reg, shell::FieldText(dialog, kEditRegNew))) ShowRegister(dialog);
          return TRUE;
        case kEditRegBits: {
          const ElementHandle reg = g_params.reg;
          DialogBoxParam(shell::Frame().instance, BitDialogTemplate(registerMask(reg)), dialog, EDITBITSDLGPROC,
                         static_cast<LPARAM>(reg));
          g_params.reg = reg;
          // The bit dialog may have written the register, so the value shown is read again.
          ShowRegister(dialog);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case 998: shell::ShowHelp(dialog, 1016); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

BOOL EDITBITSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (lParam) g_params.reg = static_cast<ElementHandle>(lParam);
      FillBitDialog(dialog);
      return TRUE;
    case WM_COMMAND: {
      const int id = static_cast<int>(CommandId(wParam));
      const int width = BitDialogWidth(registerMask(g_params.reg));
      if (id >= kBitBox && id < kBitBox + width) {
        // The reverse of the box numbering: with width 8, id 1220 gives 1 << 7 and id 1227 gives 1
        // << 0. A click changes only pending; the target is untouched until kBitsWrite.
        const uint32_t bit = 1u << (width - 1 - (id - kBitBox));
        if (IsDlgButtonChecked(dialog, id)) g_params.pending |= bit;
        else g_params.pending &= ~bit;
        return TRUE;
      }
      switch (id) {
        case kBitsWrite:
          writePeripheral(g_params.reg, g_params.pending);
          ShowBitChecks(dialog);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case 998: shell::ShowHelp(dialog, 1060); return TRUE;
        default: return FALSE;
      }
    }
    default: return FALSE;
  }
}

int RegisterGroupsDialog(HWND owner) {
  return DialogBoxParam(shell::Frame().instance, "RegGroups", owner, REGISTERGROUPDLGPROC, 0);
}

uint32_t PendingBits() { return g_params.pending; }

void InstallRegisterCommands() {
  InstallRegisterDefinitions();
  shell::SetFrameCommand(503, Command503);
  shell::SetFrameCommand(536, Command536);
}

}  // namespace registers
