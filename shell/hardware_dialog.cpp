// The "HdwConfig" dialog: it shows the hardware configuration with the chip-select registers
// as the chip holds them, and applies what the user changed (saving each changed setting)
// on OK, on "Reset" and on "Set chip select regs". A dialog error keeps the dialog open with
// the focus on the field at fault. The board choice (simulated board or the ISA board's
// ports) is a check box of this dialog too; when direct port access is refused the user is
// told why and the simulated board stays.
//
// Left out: the sub-dialogs (hardware_subdialogs.cpp) and the settings themselves (target/).
#include "shell/hardware_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/portbus.h"
#include "platform/window.h"
#include "registers/chip_table.h"
#include "run/run_control.h"
#include "shell/dialog_fields.h"
#include "shell/frame.h"
#include "shell/frame_commands.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "shell/port_access.h"
#include "shell/settings.h"
#include "sim/board/board.h"
#include "target/board_kind.h"
#include "target/hardware_config.h"
#include "target/port_link.h"
#include "target/target_control.h"

namespace shell {

using namespace platform;

namespace {

constexpr int kHelpButton = 998;
constexpr int kHelpTopic = 1030;

// The rows as they were before the dialog read the chip: Cancel puts them back, so the
// user's values are not replaced by what the chip happened to hold.
target::ChipSelectRow g_rowsAtOpening[target::kChipSelectRows];

// Chips with this flag have a pod configuration: it enables the PodConfig button and rules out the
// 8-bit and 16-bit chip-select choices.
bool PodChip() { return registers::chipFlagPodConfig(registers::currentChip()) != 0; }
bool MemoryChoicesOff() { return PodChip() || target::kBoardKind == target::kBoardBdmOnly; }

// The chip-select mode the radios show, or the configuration's when none is checked.
uint8_t RadioMode(HWND dialog) {
  // The radio ids follow the mode numbers, so a checked 178 returns mode 2.
  for (int m = 0; m < 4; ++m)
    if (IsDlgButtonChecked(dialog, kHwCsUser + m)) return static_cast<uint8_t>(m);
  return target::HardwareConfig().chipSelectMode;
}

// Overwrites the configuration's rows with the chip's registers, one 16-bit word every two bytes
// from the first offset. A row whose read fails keeps its former value and known flag. The callers
// then use FillRows to show the result.
void ReadChipRegisters() {
  target::HardwareConfigState& c = target::HardwareConfig();
  for (int i = 0; i < target::kChipSelectRows; ++i) {
    uint16_t word = 0;
    if (target::ReadModuleWord(static_cast<uint16_t>(target::kFirstChipSelectOffset + 2 * i), &word)) {
      c.rows[i].value = word;
      c.rows[i].known = true;
    }
  }
}

// Rebuilds the list from the chip table; a code of 0 ends the walk. The chip code is stored as
// item data, so ProcessorChanged can get it back without parsing the name or relying on the
// position in the list.
void FillProcessors(HWND dialog) {
  SendDlgItemMessage(dialog, kHwProcessor, LB_RESETCONTENT, 0, 0);
  for (uint8_t code = registers::firstChipOfFamily(registers::kFamilyCpu16); code;
       code = registers::nextChipOfFamily(code)) {
    LRESULT index = SendDlgItemMessage(dialog, kHwProcessor, LB_ADDSTRING, 0,
                                       reinterpret_cast<LPARAM>(registers::chipNameOf(code)));
    SendDlgItemMessage(dialog, kHwProcessor, LB_SETITEMDATA, static_cast<WPARAM>(index), code);
    if (code == registers::currentChip())
      SendDlgItemMessage(dialog, kHwProcessor, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void FillMemorySize(HWND dialog) {
  uint16_t k = 0;
  char text[64] = "";
  // When the size cannot be read the text stays empty, which clears the field. Otherwise 512 shows
  // as "512 Kb" and 1536 as "1.5 Mb".
  if (target::GetMemorySize(&k)) {
    if (k >= 1024) std::snprintf(text, sizeof text, "Emulator memory: %g Mb", k / 1024.0);
    else std::snprintf(text, sizeof text, "Emulator memory: %g Kb", static_cast<double>(k));
  }
  SetDlgItemText(dialog, kHwMemory, text);
}

// Row checks are shown in user mode only; in the other modes they are cleared on screen while the
// rows' used flags stay as they are in the configuration. A value that was neither read nor
// entered shows as "****".
void FillRows(HWND dialog, uint8_t mode) {
  const target::HardwareConfigState& c = target::HardwareConfig();
  for (int i = 0; i < target::kChipSelectRows; ++i) {
    CheckDlgButton(dialog, kHwRowCheck + i, mode == target::kCsUser && c.rows[i].used ? 1 : 0);
    char text[8] = "****";
    if (c.rows[i].known) std::snprintf(text, sizeof text, "%04X", c.rows[i].value);
    SetDlgItemText(dialog, kHwRowValue + i, text);
  }
}

// A memory mode that the chip or board rules out is shown as "ignore". This changes the radios
// alone; the configuration follows when ApplyDialog reads them.
void SetModeRadios(HWND dialog, uint8_t mode) {
  if (MemoryChoicesOff() && (mode == target::kCs8Bit || mode == target::kCs16Bit)) mode = target::kCsIgnore;
  CheckRadioButton(dialog, kHwCsUser, kHwCsUser + 3, kHwCsUser + mode);
}

// Adapts the controls to the current chip and board, so it has to run again whenever the chip may
// have changed.
void EnableChipControls(HWND dialog) {
  const bool off = MemoryChoicesOff();
  EnableWindow(GetDlgItem(dialog, kHwCsUser + 2), off ? FALSE : TRUE);
  EnableWindow(GetDlgItem(dialog, kHwCsUser + 3), off ? FALSE : TRUE);
  EnableWindow(GetDlgItem(dialog, kHwPodEdit), PodChip() ? TRUE : FALSE);
  // Going through SetModeRadios again moves the check away from a radio that has just been
  // disabled; a mode that is still allowed keeps its check.
  if (off) SetModeRadios(dialog, RadioMode(dialog));
}

// Loads the controls from the configuration. EnableChipControls comes last because it reads the
// mode back from the radios, which must be set by then.
void Fill(HWND dialog) {
  const target::HardwareConfigState& c = target::HardwareConfig();
  FillProcessors(dialog);
  char port[16];
  std::snprintf(port, sizeof port, "%3X", c.emulatorPort);
  SetDlgItemText(dialog, kHwPort, port);
  // The box shows the port access in use, not the stored setting, and ApplyBoardChoice compares
  // against the same source.
  CheckDlgButton(dialog, kHwIsaBoard, CurrentPortBackend() == PortBackend::Hardware ? 1 : 0);
  CheckDlgButton(dialog, kHwBgnd, c.bgndEnabled ? 1 : 0);
  CheckRadioButton(dialog, kHwDirect, kHwBerg, c.podDirect ? kHwDirect : kHwBerg);
  SetModeRadios(dialog, c.chipSelectMode);
  FillMemorySize(dialog);
  CheckDlgButton(dialog, kHwPresetsEnabled, c.presetsEnabled ? 1 : 0);
  FillRows(dialog, c.chipSelectMode);
  EnableChipControls(dialog);
}

// Direct ports or the simulated board, as the check box asks; refused access keeps the
// simulated board and unchecks the box (SelectPortAccess has said why).
void ApplyBoardChoice(HWND dialog) {
  const bool wantDirect = IsDlgButtonChecked(dialog, kHwIsaBoard) != 0;
  const bool isDirect = CurrentPortBackend() == PortBackend::Hardware;
  if (wantDirect == isDirect) return;
  // The wish is stored before SelectPortAccess runs, since that call takes no argument. On refusal
  // the setting is put back, so the next start does not ask for direct ports again.
  WriteIniSetting("Hardware", "Port Access", wantDirect ? "Direct" : "Simulated");
  if (!SelectPortAccess()) {
    WriteIniSetting("Hardware", "Port Access", "Simulated");
    CheckDlgButton(dialog, kHwIsaBoard, 0);
  }
}

// 0 invalid, 1 valid, 2 valid with a new port.
int ApplyDialog(HWND dialog) {
  // Works in two phases: the port and the checked rows are parsed first, and a bad field returns 0
  // with nothing stored. After that, settings are written where they differ from the
  // configuration, and the result tells the caller whether the port moved, which calls for a reset
  // at the new address.
  target::HardwareConfigState& c = target::HardwareConfig();
  unsigned long port = 0;
  char extra = 0;
  // The extra %c catches trailing characters: "300" converts one item and passes, "30G" converts
  // two and is refused, and an empty field converts none. The limit of 0x1000 keeps the port to
  // three hex digits.
  if (std::sscanf(FieldText(dialog, kHwPort).c_str(), "%lx%c", &port, &extra) != 1 || port >= 0x1000) {
    ErrorBox("The 'port' must be 3 HEX digits.");
    SelectField(dialog, kHwPort);
    return 0;
  }
  const uint8_t mode = RadioMode(dialog);
  // Rows first, so that an invalid value changes nothing.
  uint16_t values[target::kChipSelectRows] = {};
  bool checked[target::kChipSelectRows] = {};
  if (mode == target::kCsUser) {
    for (int i = 0; i < target::kChipSelectRows; ++i) {
      checked[i] = IsDlgButtonChecked(dialog, kHwRowCheck + i) != 0;
      // Unchecked rows are not parsed, so whatever their fields show, "****" included, cannot
      // block OK.
      if (!checked[i]) continue;
      unsigned long v = 0;
      if (std::sscanf(FieldText(dialog, kHwRowValue + i).c_str(), "%lx%c", &v, &extra) != 1 || v > 0xFFFF) {
        ErrorBox("%s: Invalid value, please enter a hex value.", target::ChipSelectRowName(i));
        SelectField(dialog, kHwRowValue + i);
        return 0;
      }
      values[i] = static_cast<uint16_t>(v);
    }
  }
  int result = 1;
  if (port != c.emulatorPort) {
    char text[16];
    std::snprintf(text, sizeof text, "%lX", port);
    WriteSetting("Hardware", "Emulator Port", text);
    c.emulatorPort = static_cast<uint16_t>(port);
    target::SetPortBase(c.emulatorPort);
    // The simulated board is attached at a port address, so it has to be detached and attached
    // again to answer at the new one.
    if (CurrentPortBackend() == PortBackend::Simulated) {
      sim::DetachSimulatedBoard();
      sim::AttachSimulatedBoard(c.emulatorPort);
    }
    result = 2;
  }
  ApplyBoardChoice(dialog);
  const bool direct = IsDlgButtonChecked(dialog, kHwDirect) != 0;
  if (direct != c.podDirect) {
    c.podDirect = direct;
    target::SetBergConnection(direct ? 0 : 1);
    WriteSetting("Hardware", "POD Connection", direct ? "direct" : "via BERG connector");
  }
  const bool bgnd = IsDlgButtonChecked(dialog, kHwBgnd) != 0;
  if (bgnd != c.bgndEnabled) {
    target::EnableBgnd();
    target::SetHdwCfg(2, bgnd ? 1 : 0);
  }
  bool force = false;
  // Compared with the mode last written, so an unchanged mode is not written again. Switching to
  // user mode sets force, which saves all rows below even if no value was edited.
  if (mode != c.savedChipSelectMode) {
    force = mode == target::kCsUser;
    WriteSetting("Hardware", "Chip Select", target::ChipSelectModeName(mode));
    c.savedChipSelectMode = mode;
  }
  c.chipSelectMode = mode;
  const bool presets = IsDlgButtonChecked(dialog, kHwPresetsEnabled) != 0;
  c.presetsEnabled = presets;
  target::SavePresetsEnabled();
  if (mode == target::kCsUser) {
    for (int i = 0; i < target::kChipSelectRows; ++i) {
      target::ChipSelectRow& r = c.rows[i];
      char text[8];
      if (checked[i]) {
        std::snprintf(text, sizeof text, "%04X", values[i]);
        // Puts the accepted value back in four digits, so a typed "4" reads "0004".
        SetDlgItemText(dialog, kHwRowValue + i, text);
      }
      // A row counts as changed when its check differs, or when it is checked and its value was
      // unknown or different. A known 0404 typed again as "404" is no change. An unchecked row
      // loses its used flag but keeps its value.
      const bool changed = r.used != checked[i] || (checked[i] && (!r.known || r.value != values[i]));
      r.used = checked[i];
      if (checked[i]) {
        r.value = values[i];
        r.known = true;
      }
      if (changed || force) target::SaveChipSelectRow(i);
    }
  }
  return result;
}

// The new chip takes effect and is saved at the moment of selection, not on OK; Cancel puts back
// the chip-select rows but not the processor. The simulated board and the enabled controls are
// brought in line right away.
void ProcessorChanged(HWND dialog) {
  LRESULT index = SendDlgItemMessage(dialog, kHwProcessor, LB_GETCURSEL, 0, 0);
  // The list box returns a negative index when nothing is selected.
  if (index < 0) return;
  const uint8_t code =
      static_cast<uint8_t>(SendDlgItemMessage(dialog, kHwProcessor, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  registers::setChip(code);
  WriteSetting("Hardware", "Processor", registers::chipNameOf(code));
  ApplyChipToSimulatedBoard();
  EnableChipControls(dialog);
}

void Command(HWND dialog, WPARAM wParam) {
  const int id = static_cast<int>(CommandId(wParam));
  target::HardwareConfigState& c = target::HardwareConfig();
  // Row checks count in user mode only, so clicking one switches the radios to that mode;
  // otherwise ApplyDialog would skip the rows.
  if (id >= kHwRowCheck && id < kHwRowCheck + target::kChipSelectRows) {
    CheckRadioButton(dialog, kHwCsUser, kHwCsUser + 3, kHwCsUser);
    return;
  }
  switch (id) {
    case kHwProcessor:
      if (CommandCode(wParam) == LBN_SELCHANGE) ProcessorChanged(dialog);
      return;
    case kHwRestore:
      if (RadioMode(dialog) != target::kCsUser) {
        MessageBoxCaption("Attention", "Restore only if you selected\n\"user defined\" chip selects!");
        return;
      }
      // Reloads the rows in the configuration and then shows them, which drops values typed or
      // read from the chip since.
      target::LoadChipSelectRows();
      FillRows(dialog, target::kCsUser);
      return;
    case kHwReadRegs:
      // The rows are read only when the target is ready; otherwise the fields stay as they are.
      if (run::EnsureReady()) {
        const uint8_t mode = RadioMode(dialog);
        ReadChipRegisters();
        FillRows(dialog, mode);
      }
      return;
    case kHwReset: {
      const int applied = ApplyDialog(dialog);
      if (!applied) {
        ErrorBox("Operation ignored.");
        return;
      }
      const bool portChanged = applied == 2;
      // After a port change the loopback test must match the kind of board this program was built
      // for: 1 for the BDM-only board, 0 for the others. On a mismatch the chip is not reset and
      // the dialog stays open.
      if (portChanged && target::LoopbackTest() != (target::kBoardKind == target::kBoardBdmOnly ? 1 : 0)) {
        ErrorBox("Hardware / software version conflict");
        return;
      }
      run::ResetChip(0, portChanged ? 1 : 0);
      // Rebuilding the list after a port change makes its selection agree with the current chip
      // again. The rows are read after the reset, so they show what the chip holds then, not what
      // was typed.
      if (portChanged) FillProcessors(dialog);
      ReadChipRegisters();
      FillRows(dialog, RadioMode(dialog));
      EnableChipControls(dialog);
      return;
    }
    case kHwSetRegs:
      // The order matters: when the target is not ready, ApplyDialog is not called at all and no
      // setting changes. Both 1 and 2 count as success here. The registers are read back after
      // being set, so the fields show what the chip took.
      if (run::EnsureReady() && ApplyDialog(dialog)) {
        target::RestoreChipSelects(1);
        ReadChipRegisters();
        FillRows(dialog, RadioMode(dialog));
      } else {
        ErrorBox("Reset not executed.");
      }
      return;
    case kHwPresetEdit: PresetsDialog(dialog); return;
    case kHwPodEdit: PodConfigDialog(dialog); return;
    case IDOK: {
      const int applied = ApplyDialog(dialog);
      if (!applied) return;
      // With a new port the emulator must answer a reset there before the dialog may close;
      // otherwise the focus returns to the port field. With an unchanged port no reset happens
      // here, because HardwareDialog sees to it after the dialog has closed.
      if (applied == 2 && !run::ResetChip(0, 1)) {
        ErrorBox("Could not reset emulator\nat address %X", c.emulatorPort);
        SelectField(dialog, kHwPort);
        return;
      }
      EndDialog(dialog, IDOK);
      return;
    }
    case IDCANCEL:
      for (int i = 0; i < target::kChipSelectRows; ++i) c.rows[i] = g_rowsAtOpening[i];
      EndDialog(dialog, IDCANCEL);
      return;
    case kHelpButton: ShowHelp(dialog, kHelpTopic); return;
    default: return;
  }
}

bool HardwareCommand(HWND frame, WPARAM, LPARAM) {
  // The close is posted rather than sent, so this handler returns before the frame handles it.
  if (!HardwareDialog(frame)) PostMessage(frame, WM_CLOSE, 0, 0);
  return true;
}

bool SetupCommand(HWND frame, WPARAM, LPARAM) {
  SetupDialog(frame);
  return true;
}

}  // namespace

BOOL HDWCONFIGDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // The rows must be copied before ReadChipRegisters overwrites them, or Cancel would restore
      // the chip's values.
      for (int i = 0; i < target::kChipSelectRows; ++i) g_rowsAtOpening[i] = target::HardwareConfig().rows[i];
      if (run::EnsureReady()) ReadChipRegisters();
      Fill(dialog);
      return TRUE;
    case WM_COMMAND: Command(dialog, wParam); return TRUE;
    default: return FALSE;
  }
}

// Returns 1 after OK and Cancel. A result of -1 means the dialog could not be created and returns
// 0 without a message of its own; another unexpected result is reported first. HardwareCommand
// closes the frame on 0.
int HardwareDialog(HWND frame) {
  const int result = DialogBoxParam(Frame().instance, "HdwConfig", frame, HDWCONFIGDLGPROC, 0);
  if (result == IDOK) {
    // "Reset and Break" is one of the commands the frame ignores while background mode is
    // disabled, so with the box unchecked the chip is reset into running here instead.
    if (target::BgndEnabled()) PostMessage(frame, WM_COMMAND, 559, 0);
    else run::ResetChip(1, 0);
    return 1;
  }
  if (result == IDCANCEL) return 1;
  if (result != -1) InternalErrorBox("HardwareDialog(%d)", result);
  return 0;
}

// The table is indexed by chip code, so code 3 selects HC16Y1. Entry 0 is a filler, because codes
// outside 1 to 6 return before the lookup and leave the simulated chip unchanged.
void ApplyChipToSimulatedBoard() {
  if (CurrentPortBackend() != PortBackend::Simulated) return;
  static const sim::ChipKind kKinds[] = {sim::ChipKind::HC16Z1,  sim::ChipKind::HC16Z1, sim::ChipKind::HC16Z2,
                                         sim::ChipKind::HC16Y1,  sim::ChipKind::HC916Y1, sim::ChipKind::HC16X1,
                                         sim::ChipKind::HC916X1};
  const uint8_t code = registers::currentChip();
  if (code < 1 || code > 6) return;
  sim::SetSimulatedChip(kKinds[code]);
}

// Must run after ResetFrameCommands if both are used, since that call puts the built-in table
// back.
void InstallHardwareCommands() {
  SetFrameCommand(590, HardwareCommand);
  SetFrameCommand(591, SetupCommand);
}

}  // namespace shell
