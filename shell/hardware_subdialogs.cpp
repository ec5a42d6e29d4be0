// The dialogs below "HdwConfig": the pod configuration ("PodConfig") with its bit editor
// ("PodBits"), and the list of further register presets ("OtherPresets") with its edit
// dialog ("PresetEdit"). Each works on a copy and changes the configuration only on OK;
// Cancel leaves it as it was at opening.
//
// Left out: the main dialog (hardware_dialog.cpp) and what the presets do after a reset
// (target/hardware_config.cpp).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "expr/expr.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "registers/chip_table.h"
#include "shell/dialog_fields.h"
#include "shell/frame.h"
#include "shell/hardware_dialog.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "target/hardware_config.h"
#include "target/target_memory.h"

namespace shell {

using namespace platform;

namespace {

constexpr int kHelpButton = 998;

// State shared by PodConfig and PodBits. PodConfig writes typed values straight into the
// configuration's podUser, so openMode and openUser hold what Cancel has to put back. Both dialogs
// use this one instance, so only one of each can be open at a time.
struct PodDialogState {
  uint8_t openMode = 3;
  uint32_t openUser[4] = {};
  // The mode whose value is on screen; it reaches the configuration on OK.
  uint8_t mode = 3;
  uint32_t bitsValue = 0;  // PodBits: the value being edited
};

// The list is the working copy of the OtherPresets dialog, empty while that dialog is closed. The
// edit member carries one preset into PresetEdit and, after OK, back out.
struct PresetDialogState {
  std::vector<target::Preset> list;
  target::Preset edit;
};

PodDialogState g_pod;
PresetDialogState g_presets;

// The digits argument is a minimum width: 0x1F gives "001F" with 4 and "1F" with 1, and longer
// values are not cut.
void SetHex(HWND dialog, int id, uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*lX", digits, static_cast<unsigned long>(value));
  SetDlgItemText(dialog, id, text);
}

// ---- pod configuration ----

void ShowPodValue(HWND dialog) { SetHex(dialog, kPodValue, target::PodValueOfMode(g_pod.mode) & 0xFFFF, 4); }

// The typed value becomes the user value of the shown mode; false (and a message) when it
// is no 2-byte hexadecimal value.
bool TakePodValue(HWND dialog) {
  uint32_t v = 0;
  // Only values up to FFFF pass, so the merge below cannot touch the upper half.
  if (!ReadHexFieldValue(dialog, kPodValue, 2, &v)) {
    ErrorBox("Invalid hex value");
    SelectField(dialog, kPodValue);
    return false;
  }
  uint32_t& user = target::HardwareConfig().podUser[g_pod.mode];
  // The typed text replaces the low 16 bits and the upper half is kept: 0x12345678 with "ABCD"
  // typed becomes 0x1234ABCD.
  user = (user & ~0xFFFFu) | v;
  return true;
}

// Text for one bit at value 1 or 0. Bits 0 to 11 come from the tables; bit 14 has a meaning for
// chips 3 and 4 only, and whatever is left is "reserved".
const char* BitLabel(int bit, int one) {
  static const char* const kOne[12] = {"/CSBOOT 16-bit",      "8 bit expanded mode", "/CS0 /CS3 FC1 /CS5",
                                       "/CS6",                "CS[7:6]",             "CS[8:6]",
                                       "CS[9:6]",             "CS[10:6]",            "bus controls",
                                       "MODCLK /IRQ[7:1]",    "/BGACK /BG",          "Slave mode disabled"};
  static const char* const kZero[12] = {"/CSBOOT 8-bit", "16 bit expanded mode", "/BR FC0 FC1 FC2", "ADDR19",
                                        "ADDR[20:19]",   "ADDR[21:19]",          "ADDR[22:19]",     "ADDR[23:19]",
                                        "port E",        "port F",               "/CSE /CSM",       "Slave mode enabled"};
  if (bit < 12) return one ? kOne[bit] : kZero[bit];
  if (bit == 14 && registers::currentChip() == 3) return one ? "ROM Enable" : "ROM Disable";
  if (bit == 14 && registers::currentChip() == 4) return one ? "48k EEPROM not disable" : "48k EEPROM disable";
  return "reserved";
}

// Redraws the 16 radio pairs and the hex field from bitsValue, so it has to follow every change of
// a bit.
void ShowBits(HWND dialog) {
  const uint32_t mask = target::HardwareConfig().podMask[g_pod.mode];
  for (int bit = 0; bit < 16; ++bit) {
    const int one = kPodBitOne + 2 * bit;
    // Bit 3, for example, uses control 240 for one and 241 for zero.
    CheckRadioButton(dialog, one, one + 1, g_pod.bitsValue >> bit & 1 ? one : one + 1);
    // A bit set in the mode's mask is fixed: both of its radios are disabled, though they still
    // show its value.
    const BOOL free = mask >> bit & 1 ? FALSE : TRUE;
    EnableWindow(GetDlgItem(dialog, one), free);
    EnableWindow(GetDlgItem(dialog, one + 1), free);
  }
  SetHex(dialog, kPodValue, g_pod.bitsValue & 0xFFFF, 4);
}

// ---- presets ----

bool PlainHex(const std::string& s) {
  // Digits only: a sign, a "0x" prefix, a blank or an empty text is refused here, before strtoul
  // could accept it.
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Sizes are in bytes; whatever is not 1 or 2 gets the 32-bit mask.
uint32_t FullMask(int size) { return size == 1 ? 0xFFu : size == 2 ? 0xFFFFu : 0xFFFFFFFFu; }

// Returns the size in bytes; with neither the 16-bit nor the 32-bit radio checked it is 1.
int SizeOfRadios(HWND dialog) {
  if (IsDlgButtonChecked(dialog, kPresetSize8 + 1)) return 2;
  if (IsDlgButtonChecked(dialog, kPresetSize8 + 2)) return 4;
  return 1;
}

uint8_t ChosenSpace(HWND dialog) {
  LRESULT index = SendDlgItemMessage(dialog, kPresetSpace, CB_GETCURSEL, 0, 0);
  // Without a selection the data space is used.
  if (index < 0) return target::kSpaceData;
  return static_cast<uint8_t>(SendDlgItemMessage(dialog, kPresetSpace, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// Rebuilds the whole list box in the order of the working list, because Selected's result is used
// directly as an index into that list. A negative select leaves no line selected.
void FillPresetList(HWND dialog, int select) {
  SendDlgItemMessage(dialog, kPresetList, LB_RESETCONTENT, 0, 0);
  for (size_t i = 0; i < g_presets.list.size(); ++i) {
    const std::string line = PresetListLine(static_cast<int>(i));
    SendDlgItemMessage(dialog, kPresetList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  if (select >= 0) SendDlgItemMessage(dialog, kPresetList, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

// Lends the preset to PresetEdit through g_presets.edit. After Cancel, or if the dialog cannot be
// created, *p is untouched, so a caller may pass an element of the working list directly.
bool EditPreset(HWND owner, target::Preset* p) {
  g_presets.edit = *p;
  if (DialogBoxParam(Frame().instance, "PresetEdit", owner, PRESETEDITDLGPROC, 0) != IDOK) return false;
  *p = g_presets.edit;
  return true;
}

// Negative when no line is selected; callers must test this before using it as an index.
int Selected(HWND dialog) {
  return static_cast<int>(SendDlgItemMessage(dialog, kPresetList, LB_GETCURSEL, 0, 0));
}

// Checks the fields on a local copy and stores it in g_presets.edit only when they have all
// passed, so after an error the dialog goes on with the old preset. Each error puts the focus on
// its field.
bool PresetEditOk(HWND dialog) {
  target::Preset p = g_presets.edit;
  p.expression = FieldText(dialog, kPresetAddress, 256);
  uint32_t address = 0;
  if (!expr::EvalAddress(p.expression.c_str(), &address)) {
    ErrorBox("Invalid address");
    SelectField(dialog, kPresetAddress);
    return false;
  }
  // Both forms are kept: the expression as typed, for showing and editing, and the address it
  // evaluates to now.
  p.address = address;
  p.size = static_cast<uint8_t>(SizeOfRadios(dialog));
  p.space = ChosenSpace(dialog);
  uint32_t value = 0;
  uint32_t mask = 0;
  // The size must be taken from the radios first, as it limits what the value and mask fields
  // accept: with size 1, "100" is refused.
  if (!ReadHexFieldValue(dialog, kPresetValue, p.size, &value)) {
    ErrorBox("Invalid hex value");
    SelectField(dialog, kPresetValue);
    return false;
  }
  if (!ReadHexFieldValue(dialog, kPresetMask, p.size, &mask)) {
    ErrorBox("Invalid hex value");
    SelectField(dialog, kPresetMask);
    return false;
  }
  if (value > mask) {
    ErrorBox("Value %lX is bigger than mask %lX", static_cast<unsigned long>(value), static_cast<unsigned long>(mask));
    SelectField(dialog, kPresetValue);
    return false;
  }
  p.value = value;
  p.mask = mask;
  const std::string comment = FieldText(dialog, kPresetComment, 256);
  // A non-empty comment is stored with a leading semicolon, added only if missing: "init" becomes
  // ";init", while ";init" stays as it is.
  p.comment = comment.empty() ? "" : (comment[0] == ';' ? comment : ";" + comment);
  g_presets.edit = p;
  return true;
}

// Reads with the address, size and space now in the dialog, whether or not they were confirmed,
// and puts the result in the value field. The preset itself changes on OK.
void ReadHardware(HWND dialog) {
  uint32_t address = 0;
  const int size = SizeOfRadios(dialog);
  const uint8_t space = ChosenSpace(dialog);
  bool ok = expr::EvalAddress(FieldText(dialog, kPresetAddress, 256).c_str(), &address) != 0;
  uint32_t value = 0;
  if (ok && size == 1) {
    uint8_t b = 0;
    ok = target::ReadTargetByte(space, address, &b);
    value = b;
  } else if (ok && size == 2) {
    uint16_t w = 0;
    ok = target::ReadTargetWord(space, address, &w);
    value = w;
  } else if (ok) {
    ok = target::ReadTargetLong(space, address, &value);
  }
  if (ok) SetHex(dialog, kPresetValue, value, 1);
  else SetDlgItemText(dialog, kPresetValue, " ");
}

}  // namespace

int ReadHexFieldValue(HWND dialog, int id, int bytes, uint32_t* value) {
  // Accepts surrounding blanks and one leading "$", so " $1F " gives 0x1F. On failure *value is
  // left unchanged.
  std::string text = FieldText(dialog, id, 256);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  // A lone "$" is not stripped and then fails the digit check.
  if (text.size() > 1 && text[0] == '$') text.erase(0, 1);
  // Eight digits at most, so strtoul cannot overflow 32 bits; this also refuses longer texts made
  // up of leading zeros.
  if (!PlainHex(text) || text.size() > 8) return 0;
  const unsigned long v = std::strtoul(text.c_str(), nullptr, 16);
  // For 2 bytes the limit is 0xFFFF. Four bytes skip the test, because a shift by 32 is undefined
  // where unsigned long has 32 bits.
  if (bytes < 4 && v > (1ul << (8 * bytes)) - 1) return 0;
  *value = static_cast<uint32_t>(v);
  return 1;
}

// ---- PodConfig ----

BOOL PODCONFIGDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  target::HardwareConfigState& c = target::HardwareConfig();
  switch (message) {
    case WM_INITDIALOG:
      g_pod.openMode = g_pod.mode = c.podMode;
      // All four modes are saved, since the user can edit several of them before choosing Cancel.
      for (int m = 0; m < 4; ++m) g_pod.openUser[m] = c.podUser[m];
      CheckRadioButton(dialog, kPodMode0, kPodMode0 + 3, kPodMode0 + g_pod.mode);
      ShowPodValue(dialog);
      return TRUE;
    case WM_COMMAND: {
      const int id = static_cast<int>(CommandId(wParam));
      if (id >= kPodMode0 && id <= kPodMode0 + 3) {
        const uint8_t mode = static_cast<uint8_t>(id - kPodMode0);
        if (mode == g_pod.mode) return TRUE;
        // The typed value belongs to the mode being left, so it must be taken before g_pod.mode
        // changes. If it is invalid, the radio goes back to the old mode and the text stays for
        // correction.
        if (!TakePodValue(dialog)) {
          CheckRadioButton(dialog, kPodMode0, kPodMode0 + 3, kPodMode0 + g_pod.mode);
          return TRUE;
        }
        g_pod.mode = mode;
        CheckRadioButton(dialog, kPodMode0, kPodMode0 + 3, id);
        ShowPodValue(dialog);
        return TRUE;
      }
      switch (id) {
        case kPodBitsButton:
          // Takes the typed value first, so PodBits starts from what the field shows.
          if (!TakePodValue(dialog)) return TRUE;
          g_pod.bitsValue = target::PodValueOfMode(g_pod.mode);
          if (DialogBoxParam(Frame().instance, "PodBits", dialog, PODBITSDLGPROC, 0) == IDOK) {
            // PodBits edits bitsValue only; its low 16 bits are merged into the user value on OK,
            // so Cancel there needs no undo.
            uint32_t& user = c.podUser[g_pod.mode];
            user = (user & ~0xFFFFu) | (g_pod.bitsValue & 0xFFFF);
          }
          ShowPodValue(dialog);
          return TRUE;
        case IDOK:
          if (!TakePodValue(dialog)) return TRUE;
          c.podMode = g_pod.mode;
          // Nothing is saved when the mode and the value of that mode are the same as at opening;
          // the values of the other modes are not compared.
          if (c.podMode != g_pod.openMode || c.podUser[c.podMode] != g_pod.openUser[c.podMode])
            target::SavePodConfig();
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          // The edits went into the configuration directly, so they are undone from the values
          // saved at opening.
          c.podMode = g_pod.openMode;
          for (int m = 0; m < 4; ++m) c.podUser[m] = g_pod.openUser[m];
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case kHelpButton: ShowHelp(dialog, 1076); return TRUE;
        default: return FALSE;
      }
    }
    default: return FALSE;
  }
}

// A dialog that could not be created returns 0, like Cancel.
int PodConfigDialog(HWND owner) {
  return DialogBoxParam(Frame().instance, "PodConfig", owner, PODCONFIGDLGPROC, 0) == IDOK ? 1 : 0;
}

// ---- PodBits ----

BOOL PODBITSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      char caption[64];
      std::snprintf(caption, sizeof caption, "Pod configuration: %s mode", target::PodModeName(g_pod.mode));
      SetWindowText(dialog, caption);
      // The labels depend on the chip, not on the bit values, so setting them once is enough;
      // ShowBits handles the checks.
      for (int bit = 0; bit < 16; ++bit) {
        SetDlgItemText(dialog, kPodBitOne + 2 * bit, BitLabel(bit, 1));
        SetDlgItemText(dialog, kPodBitOne + 2 * bit + 1, BitLabel(bit, 0));
      }
      ShowBits(dialog);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(CommandId(wParam));
      if (id >= kPodBitOne && id < kPodBitOne + 32) {
        // Even offsets from the first control mean one and odd offsets mean zero: 240 sets bit 3
        // and 241 clears it.
        const int bit = (id - kPodBitOne) / 2;
        if ((id - kPodBitOne) % 2 == 0) g_pod.bitsValue |= 1u << bit;
        else g_pod.bitsValue &= ~(1u << bit);
        // The hex field is rewritten as well, so a number typed there but not yet confirmed is
        // replaced.
        ShowBits(dialog);
        return TRUE;
      }
      switch (id) {
        case IDOK: {
          uint32_t v = 0;
          // The result is taken from the hex field. Clicks on the radios keep that field up to
          // date, so both ways of editing end here.
          if (!ReadHexFieldValue(dialog, kPodValue, 2, &v)) {
            ErrorBox("Invalid hex value");
            SelectField(dialog, kPodValue);
            return TRUE;
          }
          g_pod.bitsValue = (g_pod.bitsValue & ~0xFFFFu) | v;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case kHelpButton: ShowHelp(dialog, 1077); return TRUE;
        default: return FALSE;
      }
    }
    default: return FALSE;
  }
}

// ---- OtherPresets ----

std::string PresetListLine(int index) {
  // The working list serves the open dialog. While it is closed that list is empty, so the index
  // applies to the configuration's presets. An index outside the chosen list gives an empty line.
  const std::vector<target::Preset>& list =
      index < static_cast<int>(g_presets.list.size()) ? g_presets.list : target::HardwareConfig().presets;
  if (index < 0 || index >= static_cast<int>(list.size())) return "";
  const target::Preset& p = list[static_cast<size_t>(index)];
  char address[24] = "";
  // A plain hex expression already shows its address, so the evaluated one is added in brackets
  // only for something like "BASE+4".
  if (!PlainHex(p.expression)) std::snprintf(address, sizeof address, " (%lX)", static_cast<unsigned long>(p.address));
  const char* space = nullptr;
  if (!target::GetSpaceName(p.space, &space) || !space) space = "?????";
  char line[400];
  // The five tabs match the stops set in OTHERPRESETSDLGPROC, so a new column needs a new stop
  // there. The expression is cut to 32 characters, and a long comment is cut at the end of the
  // buffer.
  std::snprintf(line, sizeof line, "%.32s%s\t%8lX\t%8lX\t%d byte%s \t%s \t%s", p.expression.c_str(), address,
                static_cast<unsigned long>(p.value), static_cast<unsigned long>(p.mask), p.size, p.size > 1 ? "s" : "",
                space, p.comment.c_str());
  return line;
}

BOOL OTHERPRESETSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      // Insert, edit and delete work on this copy; the configuration is replaced on OK only.
      g_presets.list = target::HardwareConfig().presets;
      int stops[5] = {100, 140, 180, 220, 260};
      SendDlgItemMessage(dialog, kPresetList, LB_SETTABSTOPS, 5, reinterpret_cast<LPARAM>(stops));
      FillPresetList(dialog, g_presets.list.empty() ? -1 : 0);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(CommandId(wParam));
      const int sel = Selected(dialog);
      switch (id) {
        case kPresetInsert: {
          target::Preset p;
          p.expression = "0";
          // The new preset enters the list after its edit dialog was confirmed, so Cancel leaves
          // no empty entry behind.
          if (!EditPreset(dialog, &p)) return TRUE;
          const size_t at = sel >= 0 ? static_cast<size_t>(sel) + 1 : g_presets.list.size();
          g_presets.list.insert(g_presets.list.begin() + static_cast<long>(at), p);
          FillPresetList(dialog, static_cast<int>(at));
          return TRUE;
        }
        case kPresetList:
          // Other notifications of the list box, such as a selection change, are ignored; a double
          // click acts like the edit button.
          if (CommandCode(wParam) != LBN_DBLCLK) return TRUE;
          [[fallthrough]];
        case kPresetEditItem:
          if (sel >= 0 && EditPreset(dialog, &g_presets.list[static_cast<size_t>(sel)])) FillPresetList(dialog, sel);
          return TRUE;
        case kPresetDelete:
          if (sel >= 0) {
            g_presets.list.erase(g_presets.list.begin() + sel);
            FillPresetList(dialog, sel < static_cast<int>(g_presets.list.size()) ? sel : sel - 1);
          }
          return TRUE;
        case IDOK:
          target::HardwareConfig().presets = g_presets.list;
          target::SavePresets();
          // Clearing the copy on both ways out lets PresetListLine go back to the configuration's
          // presets.
          g_presets.list.clear();
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          g_presets.list.clear();
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case kHelpButton: ShowHelp(dialog, 1075); return TRUE;
        default: return FALSE;
      }
    }
    default: return FALSE;
  }
}

int PresetsDialog(HWND owner) {
  return DialogBoxParam(Frame().instance, "OtherPresets", owner, OTHERPRESETSDLGPROC, 0) == IDOK ? 1 : 0;
}

// ---- PresetEdit ----

BOOL PRESETEDITDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // A reference to the shared edit copy: it fills the fields here, and PresetEditOk replaces it on
  // OK.
  target::Preset& p = g_presets.edit;
  switch (message) {
    case WM_INITDIALOG: {
      SetDlgItemText(dialog, kPresetAddress, p.expression.c_str());
      uint8_t code = 0;
      const char* name = nullptr;
      for (int ok = target::GetDefaultSpace(&code, &name); ok; ok = target::NextSpace(&code, &name)) {
        LRESULT index = SendDlgItemMessage(dialog, kPresetSpace, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SendDlgItemMessage(dialog, kPresetSpace, CB_SETITEMDATA, static_cast<WPARAM>(index), code);
        // The first entry is selected as a fallback, so the box is not left without a selection if
        // the preset's space is not in the list; a later match moves the selection.
        if (code == p.space || index == 0)
          SendDlgItemMessage(dialog, kPresetSpace, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      }
      CheckRadioButton(dialog, kPresetSize8, kPresetSize8 + 2, kPresetSize8 + (p.size == 4 ? 2 : p.size == 2 ? 1 : 0));
      SetHex(dialog, kPresetValue, p.value, 1);
      SetHex(dialog, kPresetMask, p.mask, 1);
      SetDlgItemText(dialog, kPresetComment, p.comment.c_str());
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(CommandId(wParam));
      if (id >= kPresetSize8 && id <= kPresetSize8 + 2) {
        CheckRadioButton(dialog, kPresetSize8, kPresetSize8 + 2, id);
        // A new size resets the mask to all ones, so 16 bit gives FFFF and replaces a mask typed
        // before. The radio has to be checked first, as SizeOfRadios reads it.
        SetHex(dialog, kPresetMask, FullMask(SizeOfRadios(dialog)), 1);
        return TRUE;
      }
      switch (id) {
        case kPresetRead: ReadHardware(dialog); return TRUE;
        case IDOK:
          // The dialog stays open until all fields pass; by then the result is in g_presets.edit,
          // where EditPreset picks it up.
          if (PresetEditOk(dialog)) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case kHelpButton: ShowHelp(dialog, 1074); return TRUE;
        default: return FALSE;
      }
    }
    default: return FALSE;
  }
}

}  // namespace shell
