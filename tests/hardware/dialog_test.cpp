// The hardware configuration and setup dialogs driven through the headless back end: the
// port check, the background-mode box, the chip-dependent controls, register rows, the pod
// configuration and bit dialogs, the presets and the setup's order of checks. What the
// dialogs save must be what the next start reads.
#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/hardware_dialog.h"
#include "tests/hardware/hardware_fixture.h"

namespace hwtest {
namespace {

using namespace platform;

// The buffer starts out empty, so a control that yields no text reads as "". Text beyond 299
// characters is cut off.
std::string Item(HWND d, int id) {
  char text[300] = "";
  GetDlgItemText(d, id, text, sizeof text);
  return text;
}

// Sends the command a button sends when clicked and returns once the dialog has handled it. It
// does not tick the box itself, so tests that need a changed check box also call CheckDlgButton.
void Click(HWND d, int id) { SendMessage(d, WM_COMMAND, static_cast<WPARAM>(id), 0); }

class DialogTest : public HardwareTest {
 protected:
  // The base class attaches the board and resets the settings first, because the start needs both.
  // No keys are written before it, so these tests begin with the defaults.
  void SetUp() override {
    HardwareTest::SetUp();
    Start();
  }
  // The dialog call returns only when the dialog closes, so the action is queued beforehand and
  // has to end with a click that closes it, OK or Cancel. The result is that of the dialog.
  int OpenHardware(const std::function<void(HWND)>& action) {
    int result = 0;
    WithDialog([&] { result = shell::HardwareDialog(Frame()); }, action);
    return result;
  }
  int OpenSetup(const std::function<void(HWND)>& action) {
    int result = 0;
    WithDialog([&] { result = shell::SetupDialog(Frame()); }, action);
    return result;
  }
};

TEST_F(DialogTest, PortBelow1000IsAcceptedAndAbove3DigitsRefused) {
  std::vector<std::string> boxes;
  bool stillOpen = false;
  OpenHardware([&](HWND d) {
    // The check is on the value, not on the number of characters typed: 1000 is refused, while
    // 0FFF has four characters but is below 0x1000. It is saved without the leading zero.
    SetDlgItemText(d, shell::kHwPort, "1000");
    Click(d, IDOK);
    // A refused OK must leave the dialog open. This can only be seen from inside the action, so it
    // is stored for the checks that follow.
    stillOpen = IsWindow(d) && ModalDialogDepth() == 1;
    boxes = Boxes();
    SetDlgItemText(d, shell::kHwPort, "0FFF");
    Click(d, IDOK);
  });
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[Error] The 'port' must be 3 HEX digits.");
  EXPECT_EQ(Ini("Hardware", "Emulator Port"), "FFF");
  EXPECT_EQ(target::GetPortBase(), 0xFFF);
  // The simulated board moved with the port, so the reset after the change found it.
  EXPECT_TRUE(target::TargetInBdm());
}

TEST_F(DialogTest, BackgroundModeOffIsSavedAndTheChipThenRuns) {
  OpenHardware([&](HWND d) {
    EXPECT_EQ(IsDlgButtonChecked(d, shell::kHwBgnd), 1u);
    CheckDlgButton(d, shell::kHwBgnd, 0);
    Click(d, IDOK);
  });
  // OK only posts the command, so the chip has not been reset until the queue is emptied; checks
  // on its state have to come after this.
  DispatchPendingMessages();  // the posted "Reset and Break"
  EXPECT_EQ(Ini("Hardware", "Enable BGND"), "No");
  EXPECT_FALSE(target::BgndEnabled());
  EXPECT_FALSE(target::TargetInBdm());
  EXPECT_TRUE(sim::BoardCpuRunning(*board));
  // Turned on again, the next reset halts in background mode.
  OpenHardware([&](HWND d) {
    CheckDlgButton(d, shell::kHwBgnd, 1);
    Click(d, IDOK);
  });
  DispatchPendingMessages();
  EXPECT_EQ(Ini("Hardware", "Enable BGND"), "Yes");
  EXPECT_TRUE(target::TargetInBdm());
}

TEST_F(DialogTest, PodConfigChipsDisableTheMemoryChoices) {
  const struct {
    const char* name;
    bool pod;
  } cases[] = {{"68HC16Y1", true}, {"68HC916Y1", true}, {"68HC16Z1", false}};
  for (const auto& c : cases) {
    OpenHardware([&](HWND d) {
      // Starting at -1 searches the list from its first entry, and a name that is not there gives
      // a negative index.
      LRESULT index = SendDlgItemMessage(d, shell::kHwProcessor, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(c.name));
      ASSERT_GE(index, 0);
      SendDlgItemMessage(d, shell::kHwProcessor, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
      // Setting the selection by message does not notify the dialog, so the change is announced by
      // hand; without it the controls would not follow the chip.
      SendMessage(d, WM_COMMAND, MAKELONG(shell::kHwProcessor, LBN_SELCHANGE), 0);
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, shell::kHwCsUser + 2)), c.pod ? FALSE : TRUE) << c.name;
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, shell::kHwCsUser + 3)), c.pod ? FALSE : TRUE) << c.name;
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, shell::kHwPodEdit)), c.pod ? TRUE : FALSE) << c.name;
      if (c.pod) {
        EXPECT_EQ(IsDlgButtonChecked(d, shell::kHwCsUser + 1), 1u);  // 16-bit became "do not preset"
      }
      Click(d, IDCANCEL);
    });
    // The dialog was cancelled, yet the processor is saved: this choice does not wait for OK.
    EXPECT_EQ(Ini("Hardware", "Processor"), c.name);
  }
}

TEST_F(DialogTest, UserRowsAreCheckedAndSurviveARestart) {
  std::vector<std::string> boxes;
  OpenHardware([&](HWND d) {
    EXPECT_EQ(Item(d, shell::kHwRowValue + 0), "3FFF");  // read from the chip at opening
    Click(d, shell::kHwRowCheck + 4);                   // a row's box selects the User mode
    CheckDlgButton(d, shell::kHwRowCheck + 4, 1);
    EXPECT_EQ(IsDlgButtonChecked(d, shell::kHwCsUser), 1u);
    // G is not a hexadecimal digit, so OK is refused with a message that names the row, CSBAR0 for
    // row 4.
    SetDlgItemText(d, shell::kHwRowValue + 4, "12G");
    Click(d, IDOK);
    boxes = Boxes();
    // A short value is accepted and is saved padded to four digits, as "0007".
    SetDlgItemText(d, shell::kHwRowValue + 4, "7");
    Click(d, IDOK);
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[Error] CSBAR0: Invalid value, please enter a hex value.");
  EXPECT_EQ(Ini("Hardware", "Chip Select"), "User");
  EXPECT_EQ(Ini("Hardware", "CSBAR0"), "0007");
  EXPECT_EQ(Ini("Hardware", "CSOR0"), "");
  // Memory is cleared before loading, so the values checked below can only come from the INI file.
  target::ResetHardwareConfig();
  target::LoadHardwareConfig();
  EXPECT_EQ(target::HardwareConfig().chipSelectMode, target::kCsUser);
  EXPECT_TRUE(target::HardwareConfig().rows[4].used);
  EXPECT_EQ(target::HardwareConfig().rows[4].value, 7);
}

TEST_F(DialogTest, RestoreOnlyInUserMode) {
  OpenHardware([&](HWND d) {
    // The mode is not User here, so Restore just shows its message and the dialog stays open until
    // Cancel.
    Click(d, shell::kHwRestore);
    Click(d, IDCANCEL);
  });
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[Attention] Restore only if you selected\n\"user defined\" chip selects!");
}

TEST_F(DialogTest, PodConfigurationModesBitsAndSaving) {
  // Chip 3 is the 68HC16Y1, one of the chips that have a pod configuration.
  registers::Chips().currentChip = 3;
  std::string caption;
  std::string bit14;
  // Both flags start as the opposite of what is expected, so the test fails if the inner action
  // never runs.
  bool bit0Free = true;
  bool bit12Free = false;
  WithDialog([&] { shell::PodConfigDialog(Frame()); },
             [&](HWND d) {
               EXPECT_EQ(Item(d, shell::kPodValue), "FFFF");  // Transparent
               SetDlgItemText(d, shell::kPodValue, "1234");
               Click(d, shell::kPodMode0 + 2);  // the typed value stays with Transparent
               EXPECT_EQ(target::HardwareConfig().podUser[3] & 0xFFFF, 0x1234u);
               // The bit dialog is modal as well, so its action is queued before the button that
               // opens it is clicked; that click returns only after the inner dialog has closed.
               platform::headless::QueueIdleAction([&] {
                 HWND bits = ModalDialogAt(ModalDialogDepth() - 1);
                 char text[80] = "";
                 GetWindowText(bits, text, sizeof text);
                 caption = text;
                 // Each bit has two controls, "one" at twice the bit number and "zero" right after
                 // it, so offset 28 belongs to bit 14 and 24 + 1 sets bit 12 to 0.
                 bit14 = Item(bits, shell::kPodBitOne + 28);
                 bit0Free = IsWindowEnabled(GetDlgItem(bits, shell::kPodBitOne + 2)) != 0;  // bit 1: forced
                 bit12Free = IsWindowEnabled(GetDlgItem(bits, shell::kPodBitOne + 24)) != 0;  // free
                 Click(bits, shell::kPodBitOne + 24 + 1);  // bit 12 to 0
                 Click(bits, IDOK);
               });
               Click(d, shell::kPodBitsButton);
               Click(d, IDOK);
             });
  EXPECT_EQ(caption, "Pod configuration: Fully Expanded mode");
  EXPECT_EQ(bit14, "ROM Enable");
  EXPECT_FALSE(bit0Free);
  EXPECT_TRUE(bit12Free);
  EXPECT_EQ(target::HardwareConfig().podMode, 2);
  // Mode 2 forces bits 1 and 10 to 0, which makes FFFF into FBFD; clearing bit 12 (0x1000) then
  // gives EBFD. The 1234 typed earlier belongs to mode 3 and does not show up here.
  EXPECT_EQ(Ini("Hardware", "PodConfig"), "2,EBFD");
  // Read back at the next start, it sets that mode's user value and makes it current.
  target::ResetHardwareConfig();
  target::LoadHardwareConfig();
  EXPECT_EQ(target::HardwareConfig().podMode, 2);
  EXPECT_EQ(target::GetPodConfigValue() & 0xFFFF, 0xEBFDu);
}

TEST_F(DialogTest, PresetsListEditAndSave) {
  std::vector<std::string> boxes;
  std::string line;
  WithDialog([&] { shell::PresetsDialog(Frame()); },
             [&](HWND list) {
               // Queued before Insert is clicked, since the edit dialog that Insert opens holds up
               // the click until it is closed.
               platform::headless::QueueIdleAction([&] {
                 HWND e = ModalDialogAt(ModalDialogDepth() - 1);
                 SetDlgItemText(e, shell::kPresetAddress, "FFA21");
                 Click(e, shell::kPresetSize8);
                 // Choosing the 8-bit size fills in the full mask for a byte, so the mask has to
                 // be typed after the size.
                 EXPECT_EQ(Item(e, shell::kPresetMask), "FF");
                 SetDlgItemText(e, shell::kPresetMask, "0F");
                 SetDlgItemText(e, shell::kPresetValue, "1F");
                 Click(e, IDOK);  // bigger than the mask
                 boxes = Boxes();
                 SetDlgItemText(e, shell::kPresetValue, "3");
                 SetDlgItemText(e, shell::kPresetComment, "watchdog");
                 Click(e, IDOK);
               });
               Click(list, shell::kPresetInsert);
               char text[300] = "";
               // LB_GETTEXT takes no length, so the buffer must be large enough for the whole
               // line. The line is read while the list is still open.
               SendDlgItemMessage(list, shell::kPresetList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
               line = text;
               Click(list, IDOK);
             });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[Error] Value 1F is bigger than mask F");
  EXPECT_EQ(line, "FFA21\t       3\t       F\t1 byte \tData memory \t;watchdog");
  // The comment was typed without a semicolon; the saved text has one, which the reader needs to
  // tell the comment from the fields.
  EXPECT_EQ(Ini("Presets", "#1"), "FFA21,3,F,1,1 ;watchdog");
  // The list is emptied first, so the single preset found after loading comes from the file and
  // not from the edit.
  target::HardwareConfig().presets.clear();
  target::LoadHardwareConfig();
  ASSERT_EQ(target::HardwareConfig().presets.size(), 1u);
  EXPECT_EQ(target::HardwareConfig().presets[0].mask, 0x0Fu);
}

TEST_F(DialogTest, SetupChecksInOrderAndSaves) {
  std::vector<std::string> boxes;
  std::vector<LPARAM> limits;
  OpenSetup([&](HWND d) {
    EXPECT_EQ(IsDlgButtonChecked(d, shell::kSetupScroll + 2), 1u);  // 0xFFFFF shows as "1  Meg"
    SetDlgItemText(d, shell::kSetupPokeAddress, "x");
    SetDlgItemText(d, shell::kSetupInterval, "50");
    // Both the address and the interval are wrong here, but only the address is reported: the
    // checks stop at the first failure.
    Click(d, IDOK);
    SetDlgItemText(d, shell::kSetupPokeAddress, "2000");
    CheckDlgButton(d, shell::kSetupPoke, 1);
    // With the address valid, the check now reaches the interval, and 50 is below the least
    // allowed value of 100.
    Click(d, IDOK);
    SetDlgItemText(d, shell::kSetupInterval, "150");
    CheckDlgButton(d, shell::kSetupLimits, 1);
    SetDlgItemText(d, shell::kSetupLow, "400");
    SetDlgItemText(d, shell::kSetupHigh, "300");
    // The high limit 300 is a valid number but lies below the low limit 400, so it is the high one
    // that is refused.
    Click(d, IDOK);
    SetDlgItemText(d, shell::kSetupHigh, "4FF");
    CheckDlgButton(d, shell::kSetupPc, 1);
    // The field takes an expression, and its result is what gets saved: 400+2 becomes "402".
    SetDlgItemText(d, shell::kSetupPcValue, "400+2");
    CheckRadioButton(d, shell::kSetupScroll, shell::kSetupScroll + 4, shell::kSetupScroll + 2);
    Click(d, IDOK);
    boxes = Boxes();
  });
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "[Error] Invalid poke flag address");
  EXPECT_EQ(boxes[1], "[Error] The DDE interval must be at least 100 ms");
  EXPECT_EQ(boxes[2], "[Error] Invalid high code limit");
  EXPECT_EQ(Ini("System", "DDE poke enabled"), "Yes");
  EXPECT_EQ(Ini("System", "DDE poke flag at"), "2000");
  EXPECT_EQ(Ini("System", "DDE interval"), "150");
  EXPECT_EQ(Ini("System", "Source code range"), "400,4FF");
  EXPECT_EQ(Ini("System", "PC"), "402");
  EXPECT_EQ(Ini("System", "MemorySize"), "1Meg");
  // Straight after OK the limit is the round size, 0x100000, one more than the value the same
  // setting gives when loaded from the file.
  EXPECT_EQ(target::ScrollLimit(), 0x100000u);
  // The next start reads what the dialog wrote.
  target::ResetMiscSetup();
  // After the reset, the values below must come from the INI file.
  target::LoadMiscSetup();
  uint32_t a = 0;
  EXPECT_EQ(target::DdeInterval(), 150);
  EXPECT_EQ(target::ForcedPc(&a), 1);
  EXPECT_EQ(a, 0x402u);
  EXPECT_EQ(target::ScrollLimit(), 0xFFFFFu);  // "1Meg" read back is reduced to odd
}

}  // namespace
}  // namespace hwtest
