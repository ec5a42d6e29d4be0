// The CPU register window on the simulated board: value texts, painted rows with the
// changed marks and their colours, the edit dialog opened by a typed digit, its checks and
// messages, the write through the register model, and the console's "disasm" and "regs".
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "console/registry.h"
#include "platform/clipboard.h"
#include "platform/dialog.h"
#include "platform/input.h"
#include "registers/register_text.h"
#include "registers/register_window.h"
#include "shell/colours.h"
#include "shell/frame.h"
#include "shell/view_helpers.h"
#include "shell/window_classes.h"
#include "tests/views/views_fixture.h"

namespace viewstest {
namespace {

using namespace platform;

// Gives an index into the full register table, the number RegisterValueText, RegisterLine and
// ParseRegisterInput take. An unknown name gives -1, which the callers pass on unchecked, so a
// name must match the table exactly, case included.
int TableRow(const char* name) {
  const target::RegisterDescriptor* rows = target::GetRegisterTable();
  for (int i = 0; i < target::kRegisterRows; ++i) {
    if (std::strcmp(rows[i].name, name) == 0) return i;
  }
  return -1;
}

// Gives the position among the shown registers, which is also the painted row and what
// OpenEditRegister takes. It is not interchangeable with a TableRow index; TableRowOfShown
// translates one into the other.
int ShownIndex(const char* name) {
  for (int i = 0; i < registers::ShownRegisterCount(); ++i) {
    if (std::strcmp(target::GetRegisterTable()[registers::TableRowOfShown(i)].name, name) == 0) return i;
  }
  return -1;
}

class RegisterWindowTest : public ViewsTest {
 protected:
  HWND OpenRegisters() { return Open("Registers", 200, 420); }

  // Runs action while the modal dialog it opens is up: inside, the dialog's edit field is
  // read into field and then the given button is pressed.
  void WithDialog(const std::function<void()>& action, const std::function<void(HWND)>& inside) {
    // Queued before action runs, because action does not return while its modal dialog is up. The
    // callback therefore has to close the dialog itself with IDOK or IDCANCEL.
    headless::QueueIdleAction([inside] {
      int depth = ModalDialogDepth();
      // A failed ASSERT here leaves only this lambda, so inside is skipped while the test body
      // goes on.
      ASSERT_GT(depth, 0);
      inside(ModalDialogAt(depth - 1));
    });
    action();
    Settle();
  }
  std::string Field(HWND dialog, int id) {
    char text[128] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
  }
};

TEST_F(RegisterWindowTest, ValueTexts) {
  const int smhe = TableRow("SMHE");
  // The flag group is shown in binary, one digit per flag: 5 becomes 0101.
  target::SetRegister("SMHE", 5, 0, 0);
  EXPECT_EQ(registers::RegisterValueText(smhe, false), " 0101");
  // A nonzero last argument makes the value unknown, shown as stars. The 0 passed with it does not
  // replace the stored 5, as the call with true shows.
  target::SetRegister("SMHE", 0, 0, 1);
  EXPECT_EQ(registers::RegisterValueText(smhe, false), " ****");
  EXPECT_EQ(registers::RegisterValueText(smhe, true), " 0101");  // the value is kept
  target::SetPC(0xABCDE);
  EXPECT_EQ(registers::RegisterValueText(TableRow("PC"), false), "ABCDE");
  // A and B are views of D: the high byte 12 and the low byte F4.
  target::SetRegister("D", 0x12F4, 0, 0);
  EXPECT_EQ(registers::RegisterValueText(TableRow("A"), false), "12");
  EXPECT_EQ(registers::RegisterValueText(TableRow("B"), false), "F4");
  // The third argument supplies the bits above 16: 0x1 and 0x2345 read as 12345.
  target::SetRegister("Z", 0x2345, 0x1, 0);
  EXPECT_EQ(registers::RegisterValueText(TableRow("Z"), false), "12345");
  EXPECT_EQ(registers::RegisterLine(TableRow("Z")), "12345:    Z");
  // Names are right-aligned to five characters, but the six of AM:MSB are kept whole and follow
  // the colon directly.
  EXPECT_EQ(registers::RegisterCopyLine(TableRow("AM:MSB")).substr(5), ":AM:MSB");
  EXPECT_EQ(registers::CombinedRegisterMask(TableRow("Z")), 0xFFFFFu);
  EXPECT_EQ(registers::CombinedRegisterMask(TableRow("NZVC")), 0xFu);
}

TEST_F(RegisterWindowTest, InputChecks) {
  uint32_t value = 0;
  std::string message;
  const int sl = TableRow("SL");
  const int nzvc = TableRow("NZVC");
  // NZVC is read as binary, so the digit 2 is refused with a message of its own; too many digits
  // gives the format message instead.
  EXPECT_FALSE(registers::ParseRegisterInput(nzvc, "102", &value, &message));
  EXPECT_EQ(message, "Invalid input \"102\" (2)");
  EXPECT_TRUE(registers::ParseRegisterInput(nzvc, "1011", &value, &message));
  EXPECT_EQ(value, 0xBu);
  EXPECT_FALSE(registers::ParseRegisterInput(nzvc, "10110", &value, &message));
  EXPECT_EQ(message, "Invalid format.\nToo many characters?)");
  EXPECT_FALSE(registers::ParseRegisterInput(sl, "", &value, &message));
  const int z = TableRow("Z");
  EXPECT_TRUE(registers::ParseRegisterInput(z, "FFFFF", &value, &message));
  EXPECT_EQ(value, 0xFFFFFu);
  // Z holds 20 bits, so FFFFF is the largest value and 100000 is one too many. The others fail on
  // a trailing space, a non-hex letter, no digits at all, a bare prefix and excess length, all
  // with the same message.
  for (const char* bad : {"100000", "12 ", "1g", "", "0x", "123456789"}) {
    EXPECT_FALSE(registers::ParseRegisterInput(z, bad, &value, &message)) << bad;
    EXPECT_EQ(message, "Invalid format.\nToo many characters?)") << bad;
  }
  EXPECT_TRUE(registers::ParseRegisterInput(TableRow("A"), "0x7f", &value, &message));
  EXPECT_EQ(value, 0x7Fu);
}

TEST_F(RegisterWindowTest, TypingADigitOnDOpensTheDialogWithIt) {
  HWND w = OpenRegisters();
  const int d = ShownIndex("D");
  ASSERT_GE(d, 0);
  // Rows are 16 pixels high, so d * 16 + 4 falls inside row d. The click selects D, and the digit
  // typed next applies to it.
  SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, static_cast<WORD>(d * 16 + 4)));
  std::string field, label;
  WithDialog([] { InputKeyPress('3', false, false, false); },
             [&](HWND dialog) {
               // Both texts are read before the field is overwritten, since OK closes the dialog.
               field = Field(dialog, 1151);
               label = Field(dialog, 1150);
               SetDlgItemText(dialog, 1151, "3a5");
               SendMessage(dialog, WM_COMMAND, IDOK, 0);
             });
  EXPECT_EQ(field, "3");
  EXPECT_EQ(label, "D:");
  EXPECT_EQ(target::GetRegister("D"), 0x3A5);
  EXPECT_EQ(board->cpu.r.d, 0x03A5);  // written back to the target
  Settle();
  // The edited value is painted with a colon, not the "*" of a changed one.
  EXPECT_EQ(Row(w, d), " 03A5:    D");

  // Enter opens it with the current value.
  WithDialog([&] { SendMessage(w, WM_KEYDOWN, VK_RETURN, 0); },
             [&](HWND dialog) {
               field = Field(dialog, 1151);
               SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
             });
  // The field starts without the leading zero that the painted row shows.
  EXPECT_EQ(field, "3A5");
}

TEST_F(RegisterWindowTest, BadInputKeepsTheDialogOpen) {
  HWND w = OpenRegisters();
  const int nzvc = ShownIndex("NZVC");
  const int z = ShownIndex("Z");
  bool open = false;
  WithDialog([&] { registers::OpenEditRegister(w, nzvc, 0); },
             [&](HWND dialog) {
               SetDlgItemText(dialog, 1151, "102");
               SendMessage(dialog, WM_COMMAND, IDOK, 0);
               // Sampled between OK and Cancel, because only here does an open dialog prove that
               // OK was refused.
               open = IsWindow(dialog) && ModalDialogDepth() > 0;
               SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
             });
  EXPECT_TRUE(open);
  std::string log;
  for (const std::string& line : headless::TakeLog()) log += line + "\n";
  EXPECT_NE(log.find("Invalid input \"102\" (2)"), std::string::npos) << log;

  WithDialog([&] { registers::OpenEditRegister(w, z, 0); },
             [&](HWND dialog) {
               SetDlgItemText(dialog, 1151, "100000");
               SendMessage(dialog, WM_COMMAND, IDOK, 0);
               SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
             });
  // Emptied so that the text collected from the first dialog cannot satisfy the second check.
  log.clear();
  for (const std::string& line : headless::TakeLog()) log += line + "\n";
  EXPECT_NE(log.find("Invalid format.\nToo many characters?)"), std::string::npos) << log;
}

TEST_F(RegisterWindowTest, ChangedValuesAreMarkedAfterAStep) {
  // 37B51234 is LDD #$1234, four bytes long. One step loads D and moves PC from 400 to 404, while
  // E is untouched and serves as the unmarked row.
  PutRam(0x400, {0x37, 0xB5, 0x12, 0x34, 0x27, 0x4C});
  HWND w = OpenRegisters();
  const int d = ShownIndex("D");
  const int pc = ShownIndex("PC");
  const int e = ShownIndex("E");
  SendMessage(shell::Frame().frame, WM_COMMAND, 550, 0);
  SendMessage(w, WM_COMMAND, 650, 0);
  Settle();
  EXPECT_EQ(Row(w, d), " 1234*    D");
  EXPECT_EQ(Row(w, pc), "00404*   PC");
  EXPECT_EQ(Row(w, e), " 0000:    E");
  const Surface* s = GetWindowSurface(w);
  const COLORREF bg = shell::BackgroundOf(shell::WindowClasses().classes[shell::kClassRegisters].colour);
  const COLORREF fg = shell::TextOf(shell::WindowClasses().classes[shell::kClassRegisters].colour);
  // Only the value cells are inverted: in " 1234*    D" column 1 is the first digit, while column
  // 6 lies past the mark and keeps the normal background.
  EXPECT_EQ(s->At(1, d)->bg, registers::InvertRed(bg));
  EXPECT_EQ(s->At(1, d)->fg, registers::InvertRed(fg));
  EXPECT_EQ(s->At(6, d)->bg, bg);
  EXPECT_EQ(s->At(1, e)->bg, bg);
  // 597 turns the highlight off; the "*" stays.
  SendMessage(w, WM_COMMAND, 597, 0);
  Settle();
  EXPECT_EQ(s->At(1, d)->bg, bg);
  EXPECT_EQ(Row(w, d), " 1234*    D");

  // The copy has no change marks.
  SendMessage(w, WM_COMMAND, 100, 0);
  std::string text;
  ASSERT_TRUE(ClipboardTextForExport(&text));
  EXPECT_NE(text.find(" 1234:    D\r\n"), std::string::npos) << text;
  // PC is the first line copied, and 13 characters cover exactly that line with its CR LF.
  EXPECT_EQ(text.substr(0, 13), "00404:   PC\r\n");

  // While the target runs the window stays empty.
  target::ResumeTarget(0);
  InvalidateRect(w, nullptr, TRUE);
  EXPECT_EQ(Row(w, d), "");
  target::BreakTarget();
}

TEST_F(RegisterWindowTest, ConsoleDisasmAndRegs) {
  PutRam(0x400, {0x37, 0xB5, 0x12, 0x34});
  console::RegisterAllCommands();
  // Runs a command as the console would: args[0] selects it and the rest are its arguments. Output
  // and error text are joined in that order; for an unknown command out keeps its earlier
  // contents.
  auto run = [](std::vector<std::string> args, std::string* out) {
    const console::Command* c = console::FindCommand(args[0]);
    if (!c) return false;
    std::ostringstream o, e;
    console::CommandContext ctx{o, e};
    bool ok = c->fn(ctx, std::vector<std::string>(args.begin() + 1, args.end()));
    *out = o.str() + e.str();
    return ok;
  };
  std::string out;
  ASSERT_TRUE(run({"disasm", "400", "2"}, &out)) << out;
  // The address is read as hex and the count is in instructions, not bytes. The second one decodes
  // the zeros after the four bytes written.
  EXPECT_EQ(out, "00400: 37B51234     LDD #$1234\n00404: 0000         COM $00,X\n");
  EXPECT_NE(shell::FindSiblingWindow(0, "Program"), 0u);
  EXPECT_FALSE(run({"disasm", "xyz"}, &out));
  EXPECT_FALSE(run({"disasm", "400", "0"}, &out));
  ASSERT_TRUE(run({"regs"}, &out)) << out;
  // Listing code does not execute it, so PC still stands at 400.
  EXPECT_EQ(out.substr(0, 5), "00400") << out;
  EXPECT_NE(out.find("   PC\n07FFE"), std::string::npos) << out;
  EXPECT_NE(out.find("   00:    A\n"), std::string::npos) << out;
  ASSERT_TRUE(run({"regs", "-raw"}, &out)) << out;
  EXPECT_NE(out.find("PC=00400\n"), std::string::npos) << out;
  EXPECT_FALSE(run({"regs", "-x"}, &out));
  // The screen command below needs this window open; the Program window is already there from
  // disasm.
  OpenRegisters();
  ASSERT_TRUE(run({"screen", "Program"}, &out)) << out;
  EXPECT_NE(out.find("00400:>37B51234     LDD #$1234"), std::string::npos) << out;
  ASSERT_TRUE(run({"screen", "Registers"}, &out)) << out;
  EXPECT_NE(out.find("   00:    A"), std::string::npos) << out;
}

}  // namespace
}  // namespace viewstest
