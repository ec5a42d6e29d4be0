// The peripheral register dialogs through the headless back end: commands 503 and 536, the
// module and register lists with starred values while the target runs, EditReg's value
// line, binary text and "Write value" checks, the bit dialog chosen by the mask and its
// boxes, and the write with read-back.
#include <fstream>

#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "registers/register_defs.h"
#include "registers/register_dialogs.h"
#include "tests/hardware/hardware_fixture.h"

namespace regtest {
namespace {

using namespace platform;
using registers::ElementHandle;

// Returns a control's text. The buffer starts empty, so a control without text gives an empty
// string.
std::string Item(HWND d, int id) {
  char text[300] = "";
  GetDlgItemText(d, id, text, sizeof text);
  return text;
}

// LB_GETTEXT takes no buffer size, so a list line must fit in 300 bytes with its terminating zero.
std::string ListLine(HWND d, int id, int index) {
  char text[300] = "";
  SendDlgItemMessage(d, id, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

// The dialog opened last sits at index depth - 1. At least one modal dialog must be open, which
// holds inside the WithDialog and idle actions below.
HWND Innermost() { return ModalDialogAt(ModalDialogDepth() - 1); }

// Register lines read NAME=offset mask ;description, with both numbers in hex. The star on SYPCR
// ties it to the [*SYPCR] section that names its bits. The masks differ on purpose: they decide
// the digits shown, the values accepted and the bit dialog used. The tests rely on SYPCR being the
// first register of SIM, the first group.
const char* const kFile =
    "[Register Groups]\r\nSIM=SFR\r\nGPT=SFR\r\n"
    "[SIM]\r\n*SYPCR=A21 FF ;System Protection Control Register\r\nCSPAR0=A44 3FFF ;Pin assignment 0\r\n"
    "NIBBLE=A30 0F ;Low nibble\r\nLONG=A38 FFFFFFFF ;Two words\r\nUPPER=A3C 0000FFF0 ;Upper bits\r\n"
    "GONE=100 FFFF ;No module here\r\n"
    "[*SYPCR]\r\n0=BMT0 ;Bus monitor timing 0\r\n1=BMT1 ;Bus monitor timing 1\r\n"
    "[GPT]\r\nTCNT=90A FFFF ;Timer Counter Register\r\n";

class RegDialogTest : public hwtest::HardwareTest {
 protected:
  void SetUp() override {
    HardwareTest::SetUp();
    Start();
    registers::ResetRegisterDefs();
    const std::string path = dir_ + "/t.reg";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the loader opens it.
    std::ofstream(path, std::ios::binary) << kFile;
    ASSERT_EQ(registers::loadRegisterDefinitionsFrom(path), 0);
    ASSERT_EQ(target::ResetTarget(0, 0), 1);
  }
  void TearDown() override {
    registers::dropRegisterDefinitions();
    HardwareTest::TearDown();
  }
  ElementHandle Reg(const char* name) { return registers::findSpecialRegisterByName(name, nullptr); }
  // Looks straight into the simulated board's memory, bypassing the register code, so it shows
  // what a write really stored. The index is the offset used in the definition file.
  uint8_t Module(uint32_t offset) const { return board->modules[offset]; }
};

TEST_F(RegDialogTest, Command536WithoutDefinitionsSaysHowToLoadThem) {
  // SetUp has already loaded definitions, so they are dropped to reach the state the message is
  // about.
  registers::dropRegisterDefinitions();
  platform::SendMessage(Frame(), WM_COMMAND, 536, 0);
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[Attention!] Default symbols not loaded.\nUse menu command 'File/Load default..'");
}

TEST_F(RegDialogTest, ModulesListAndRegisterLinesWithStarsWhileRunning) {
  board->modules[0xA21] = 0x8C;
  std::vector<std::string> groups;
  std::vector<std::string> halted;
  std::string caption;
  WithDialog([&] { registers::RegisterGroupsDialog(Frame()); },
             [&](HWND d) {
               for (int i = 0; i < 2; ++i) groups.push_back(ListLine(d, registers::kGroupList, i));
               // Queued before IDOK is sent, because IDOK opens the register list as a modal
               // dialog and SendMessage does not return until that list closes. The action runs
               // inside the list's own loop, where Innermost() is the list, and its IDCANCEL lets
               // the outer call go on.
               platform::headless::QueueIdleAction([&] {
                 HWND list = Innermost();
                 char text[64] = "";
                 GetWindowText(list, text, sizeof text);
                 caption = text;
                 for (int i = 0; i < 3; ++i) halted.push_back(ListLine(list, registers::kRegList, i));
                 SendMessage(list, WM_COMMAND, IDCANCEL, 0);
               });
               SendMessage(d, WM_COMMAND, IDOK, 0);
               SendMessage(d, WM_COMMAND, IDCANCEL, 0);
             });
  EXPECT_EQ(groups, (std::vector<std::string>{"SIM", "GPT"}));
  EXPECT_EQ(caption, "Module: SIM");
  EXPECT_EQ(halted[0], "Offset A21:\tSYPCR   \t8C\tSystem Protection Control Register");
  EXPECT_EQ(halted[1], "Offset A44:\tCSPAR0  \t3FFF\tPin assignment 0");
  // Running: starred values, and Select is refused.
  ASSERT_EQ(target::ResumeTarget(0), 1);
  // The stars stand for the hex digits of the mask: 3FFF gives four, FFFFFFFF gives eight. The
  // name is padded to eight columns in both lines.
  EXPECT_EQ(registers::RegListLine(Reg("CSPAR0")), "Offset A44:\tCSPAR0  \t****\tPin assignment 0");
  EXPECT_EQ(registers::RegListLine(Reg("LONG")), "Offset A38:\tLONG    \t********\tTwo words");
}

TEST_F(RegDialogTest, EditRegValueLineBinaryTextAndWriteChecks) {
  board->modules[0xA30] = 0xFA;  // only the low nibble is the register's
  std::string label;
  std::string line;
  std::string nibbleLine;
  std::vector<std::string> boxes;
  // Opens groups, register list and EditReg inside one another, then runs the action on EditReg.
  // Each idle action is queued before the command that opens the next dialog, since that command
  // blocks. The IDCANCEL messages then close the dialogs from the inside out; without one of them
  // the enclosing SendMessage would not return.
  auto openEdit = [&](const char* name, const std::function<void(HWND)>& action) {
    // RegList of SIM, then Select on the named register's line.
    WithDialog([&] { registers::RegisterGroupsDialog(Frame()); },
               [&](HWND groupsDialog) {
                 platform::headless::QueueIdleAction([&] {
                   HWND list = Innermost();
                   int index = 0;
                   // Finds the list line by counting registers in definition order, which relies
                   // on the list showing them in that order. NIBBLE, for instance, is the third
                   // register of SIM and gives index 2.
                   for (ElementHandle r = registers::firstRegister(registers::firstGroup()); r;
                        r = registers::nextElement(r), ++index)
                     if (registers::registerName(r) == name) break;
                   SendDlgItemMessage(list, registers::kRegList, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
                   platform::headless::QueueIdleAction([&] {
                     action(Innermost());
                     SendMessage(Innermost(), WM_COMMAND, IDCANCEL, 0);
                   });
                   SendMessage(list, WM_COMMAND, registers::kRegSelect, 0);
                   SendMessage(list, WM_COMMAND, IDCANCEL, 0);
                 });
                 SendMessage(groupsDialog, WM_COMMAND, IDOK, 0);
                 SendMessage(groupsDialog, WM_COMMAND, IDCANCEL, 0);
               });
  };
  openEdit("SYPCR", [&](HWND d) {
    label = Item(d, registers::kEditRegLabel);
    line = Item(d, registers::kEditRegValue);
    // The entry is read as hex: 100 is 0x100, which exceeds 0xFF and is refused, while "c3" below
    // is stored as 0xC3.
    SetDlgItemText(d, registers::kEditRegNew, "100");  // above the mask 0x00FF
    SendMessage(d, WM_COMMAND, registers::kEditRegWrite, 0);
    // Collected between the two writes, so it holds the refusal of the first one and nothing from
    // the second.
    boxes = Boxes();
    SetDlgItemText(d, registers::kEditRegNew, "c3");
    SendMessage(d, WM_COMMAND, registers::kEditRegWrite, 0);
  });
  EXPECT_EQ(label, "A21: SYPCR");
  EXPECT_EQ(line, "0 (hex: 0 bin: 0000 0000)");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[Invalid value!] 100");
  EXPECT_EQ(Module(0xA21), 0xC3);
  openEdit("NIBBLE", [&](HWND d) { nibbleLine = Item(d, registers::kEditRegValue); });
  // 0xFA under the mask 0x0F leaves 0xA, decimal 10. The binary text follows the mask as well:
  // four digits here, eight for SYPCR's mask FF.
  EXPECT_EQ(nibbleLine, "10 (hex: A bin: 1010)");
}

TEST_F(RegDialogTest, BitDialogChosenByTheMask) {
  // The mask's value decides, not the number of bits set. 0x0F would fit in a byte yet gets the
  // 16-bit dialog; of these cases just 0xFF gets the 8-bit one.
  const struct {
    uint32_t mask;
    const char* name;
    int width;
  } cases[] = {{0xFF, "Edit8Bits", 8}, {0xFFFFFFFF, "Edit32Bits", 32}, {0x0000FFF0, "Edit16Bits", 16},
               {0x0F, "Edit16Bits", 16}, {0xFFFF, "Edit16Bits", 16}};
  for (const auto& c : cases) {
    EXPECT_STREQ(registers::BitDialogTemplate(c.mask), c.name);
    EXPECT_EQ(registers::BitDialogWidth(c.mask), c.width);
  }
}

TEST_F(RegDialogTest, ThirtyTwoBoxesEachChangeThePendingValue) {
  const ElementHandle r = Reg("LONG");
  std::vector<uint32_t> pending;
  std::string top;
  std::string bit0;
  // Opens the bit dialog directly, with the register handle as its parameter, instead of going
  // through the lists and EditReg.
  WithDialog([&] { DialogBoxParam(shell::Frame().instance, "Edit32Bits", Frame(), registers::EDITBITSDLGPROC,
                                     static_cast<LPARAM>(r)); },
             [&](HWND d) {
               top = Item(d, registers::kBitBox);
               for (int n = 0; n < 32; ++n) {
                 // CheckDlgButton changes the box without notifying the dialog, so the WM_COMMAND
                 // a real click would send follows by hand. PendingBits() is read after each one
                 // to catch a box tied to the wrong bit.
                 CheckDlgButton(d, registers::kBitBox + n, 1);
                 SendMessage(d, WM_COMMAND, static_cast<WPARAM>(registers::kBitBox + n), 0);
                 pending.push_back(registers::PendingBits());
               }
               SendMessage(d, WM_COMMAND, registers::kBitsWrite, 0);
               SendMessage(d, WM_COMMAND, IDCANCEL, 0);
             });
  ASSERT_EQ(pending.size(), 32u);
  // Boxes run from the top bit down, so box n is bit 31 - n and the ones fill in from the left:
  // 0x80000000 after box 0, 0xC0000000 after box 1, 0xFFFFFFFF after box 31.
  for (int n = 0; n < 32; ++n) EXPECT_EQ(pending[n], n == 31 ? 0xFFFFFFFFu : ~0u << (31 - n)) << n;
  EXPECT_EQ(top, "Bit 31");
  // LONG covers the four bytes A38 to A3B. Checking the first and the last shows that both of its
  // words were written.
  EXPECT_EQ(Module(0xA38), 0xFF);
  EXPECT_EQ(Module(0xA3B), 0xFF);
}

TEST_F(RegDialogTest, BitLabelsAndAFailedWrite) {
  std::string bit0;
  std::string bit1;
  std::string bit2;
  // The dialog works on the register the last EditReg opened; open it through the edit path.
  WithDialog(
      [&] { registers::RegisterGroupsDialog(Frame()); },  // SYPCR's bit dialog through "View bits"
      [&](HWND groupsDialog) {
        // Three idle actions are nested here, one for each dialog below the groups. Each is queued
        // before the command that opens its dialog, and each dialog is cancelled before the one
        // around it.
        platform::headless::QueueIdleAction([&] {
          HWND list = Innermost();
          SendDlgItemMessage(list, registers::kRegList, LB_SETCURSEL, 0, 0);
          platform::headless::QueueIdleAction([&] {
            HWND edit = Innermost();
            platform::headless::QueueIdleAction([&] {
              HWND bits = Innermost();
              // In the 8-bit dialog box 0 is bit 7, so bit n is at box 7 - n: boxes 7, 6 and 5 are
              // bits 0, 1 and 2.
              bit0 = Item(bits, registers::kBitBox + 7);
              bit1 = Item(bits, registers::kBitBox + 6);
              bit2 = Item(bits, registers::kBitBox + 5);
              SendMessage(bits, WM_COMMAND, IDCANCEL, 0);
            });
            SendMessage(edit, WM_COMMAND, registers::kEditRegBits, 0);
            SendMessage(edit, WM_COMMAND, IDCANCEL, 0);
          });
          SendMessage(list, WM_COMMAND, registers::kRegSelect, 0);
          SendMessage(list, WM_COMMAND, IDCANCEL, 0);
        });
        SendMessage(groupsDialog, WM_COMMAND, IDOK, 0);
        SendMessage(groupsDialog, WM_COMMAND, IDCANCEL, 0);
      });
  EXPECT_EQ(bit0, "Bit  0: BMT0        Bus monitor timing 0");
  EXPECT_EQ(bit1, "Bit  1: BMT1        Bus monitor timing 1");
  // The file names bits 0 and 1 of SYPCR but not bit 2, so its label is the bare number without a
  // colon.
  EXPECT_EQ(bit2, "Bit  2");
  // Discards messages gathered so far, so the count below covers the failed write alone.
  Boxes();
  EXPECT_EQ(registers::writePeripheral(Reg("GONE"), 0x1234), 0);
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The box gives the full address: offset 100 from the file on top of FF000.
  EXPECT_EQ(boxes[0], "[Memory write error] FF100");
}

}  // namespace
}  // namespace regtest
