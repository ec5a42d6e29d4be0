// The "Symbols" and "Types" dialogs driven through the headless back end: item order and
// texts, the counters, list overflow with "More", and the clipboard copy.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "shell/startup.h"
#include "tests/symbols_db/db_fixture.h"

namespace symtest {
namespace {

using namespace symbols;

// Drives the symbol and type dialogs without a screen and compares their rows, counters and
// buttons with expected values. ShowSymbolList() and ShowTypeList() return only once their dialog
// is closed, so a test first queues an idle action, which runs while the dialog is open, fetches
// it with ModalDialogAt(0), sends it commands and finally closes it. ListText() and Item() read
// the controls back through dialog calls. Two further tests check the row builder and the function
// list without a dialog.
std::vector<std::string> ListText(platform::HWND dialog, int id) {
  std::vector<std::string> out;
  const int n = static_cast<int>(platform::SendDlgItemMessage(dialog, id, platform::LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // LB_GETTEXT is given no buffer size, so this array has to be larger than the longest row.
    // Starting it empty makes a row that could not be read come back as "".
    char text[512] = "";
    platform::SendDlgItemMessage(dialog, id, platform::LB_GETTEXT, static_cast<platform::WPARAM>(i),
                                 reinterpret_cast<platform::LPARAM>(text));
    out.push_back(text);
  }
  return out;
}

std::string Item(platform::HWND dialog, int id) {
  char text[64] = "";
  platform::GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// Adds the dialog resources to the database fixture. They are loaded after DbTest::SetUp(), which
// resets the window layer first.
class DialogTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    std::string error;
    // A fatal failure in SetUp() makes the test framework skip the test body, so no dialog is
    // opened without its resources.
    ASSERT_TRUE(platform::LoadResources(&error)) << error;
  }
  void TearDown() override {
    // Tests lower this default to 4 or 2. Restoring it here also works when an assertion ended the
    // test early, so later list boxes do not inherit the small limit.
    platform::SetDefaultListBoxCapacity(32767);
    DbTest::TearDown();
  }
};

TEST_F(DbTest, ItemsOfAModuleInTheirOrder) {
  const ElementHandle m = CreateModule("m");
  // Created first but expected last among the module's symbols: rows follow the value, 0x100
  // before 0x300, not the order of creation.
  ModSym(m, "zeta", 0x300);
  ModSym(m, "alpha", 0x100);
  ModSym(m, "twin", 0x100);
  const ElementHandle f = Func(m, "f", 0x1000, 0x10FF);
  // The two offsets are signed and appear in decimal in the function's row, as Offs(-2.,2.), while
  // its addresses are in hex.
  SetFunctionOldFpOffset(f, -2);
  SetFunctionReturnOffset(f, 2);
  ScopeSym(f, "p", 4, kKindParam);
  // A block's row is followed by its own symbols and then by its child block, so x comes before
  // the block at 1020 and y after it. The module's lines come after all functions.
  const ElementHandle b = Block(f, 0x1010, 0x1080);
  ScopeSym(b, "x", 6, kKindBlock);
  const ElementHandle c = Block(b, 0x1020, 0x1030);
  ScopeSym(c, "y", 8, kKindBlock);
  LineInstall(m, 3, 0x1000);
  FinishLoad();
  std::vector<std::string> texts;
  for (const ListItem& i : SymbolListItems(m)) texts.push_back(i.text);
  char p[80], x[80];
  std::snprintf(p, sizeof p, "  symb: p\t       4,\tclass 30, type        0 PARAM");
  std::snprintf(x, sizeof x, "  symb: x\t       6,\tclass 30, type        0 BLOCK");
  const std::vector<std::string> expected = {
      "  symb: alpha\t     100,\tclass 20, type        0 GLOBAL",
      "  symb: twin\t     100,\tclass 20, type        0 GLOBAL",
      "  symb: zeta\t     300,\tclass 20, type        0 GLOBAL",
      "func: f():\t(1000-10ff)\t Offs(-2.,2.) Ret 0 ParTyp 0",
      p,
      "block: (1010-1080)",
      x,
      "block: (1020-1030)",
      "  symb: y\t       8,\tclass 30, type        0 BLOCK",
      "\tLINE     3\t addr:     1000",
  };
  EXPECT_EQ(texts, expected);
  // A module without functions: its symbols and lines only.
  const ElementHandle plain = CreateModule("plain");
  // FinishLoad() is not called again after this module is filled; its rows are expected all the
  // same.
  ModSym(plain, "s", 0x10);
  LineInstall(plain, 1, 0x10);
  texts.clear();
  for (const ListItem& i : SymbolListItems(plain)) texts.push_back(i.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"  symb: s\t      10,\tclass 20, type        0 GLOBAL",
                                             "\tLINE     1\t addr:       10"}));
}

TEST_F(DialogTest, SymbolsDialogCountsOverflowsAndContinuesWithMore) {
  const ElementHandle m = CreateModule("first");
  for (uint32_t i = 0; i < 3; ++i) ModSym(m, ("s" + std::to_string(i)).c_str(), 0x100 + i);
  const ElementHandle f = Func(m, "f", 0x1000, 0x10FF);
  ScopeSym(f, "p", 4, kKindParam);
  LineInstall(m, 1, 0x1000);
  LineInstall(m, 2, 0x1004);
  const ElementHandle other = CreateModule("second");
  ModSym(other, "o", 0x2000);
  FinishLoad();
  // The first module yields 7 rows: 3 symbols, 1 function, 1 parameter and 2 lines. With room for
  // 4, the first page ends with the function and the second holds p and both lines.
  platform::SetDefaultListBoxCapacity(4);
  platform::headless::QueueIdleAction([this, m] {
    platform::HWND d = platform::ModalDialogAt(0);
    ASSERT_NE(d, 0u);
    EXPECT_EQ(platform::SendDlgItemMessage(d, kSymModuleCombo, platform::CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(Item(d, kSymModuleCount), "2");
    // Opening listed the first module up to the full list box.
    EXPECT_EQ(ListText(d, kSymList).size(), 4u);
    // The counters cover what has been listed so far, not the whole module: the line count is 0
    // here and reaches 2 after "More".
    EXPECT_EQ(Item(d, kSymSymbolCount), "3");
    EXPECT_EQ(Item(d, kSymFunctionCount), "1");
    EXPECT_EQ(Item(d, kSymLineCount), "0");
    EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(d, kListMore)));
    // Each checked row carries its element's handle as item data; index 3 is the function, after
    // s0 to s2.
    EXPECT_EQ(static_cast<ElementHandle>(platform::SendDlgItemMessage(d, kSymList, platform::LB_GETITEMDATA, 3, 0)),
              GetFirstFunction(m));
    // This takes the message out of the log, so the empty check after the dialog closes proves
    // that no later step raised another one.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"[Attention] List overflow .."});
    // "More" replaces the rows instead of appending to them, and resumes with p, the first item
    // that did not fit.
    platform::SendMessage(d, platform::WM_COMMAND, kListMore, 0);
    const std::vector<std::string> rest = ListText(d, kSymList);
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0], "  symb: p\t       4,\tclass 30, type        0 PARAM");
    EXPECT_EQ(rest[2], "\tLINE     2\t addr:     1004");
    EXPECT_EQ(Item(d, kSymLineCount), "2");
    EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(d, kListMore)));
    // Copy: the lines go to the clipboard when asked for.
    platform::SendMessage(d, platform::WM_COMMAND, kListCopy, 0);
    std::string clip;
    ASSERT_TRUE(platform::ClipboardTextForExport(&clip));
    // The first 30 characters reach just past "class 30, ". Starting with p shows that the copy
    // holds the page now in the list, not the first one.
    EXPECT_EQ(clip.substr(0, 30), "  symb: p\t       4,\tclass 30, ");
    // Another module.
    platform::SendDlgItemMessage(d, kSymModuleCombo, platform::CB_SETCURSEL, 1, 0);
    platform::SendMessage(d, platform::WM_COMMAND, platform::MAKEWPARAM(kSymModuleCombo, platform::CBN_SELCHANGE), 0);
    EXPECT_EQ(ListText(d, kSymList), std::vector<std::string>{"  symb: o\t    2000,\tclass 20, type        0 GLOBAL"});
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDCANCEL, 0);
  });
  ShowSymbolList(0);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(DialogTest, TypesDialogListsTheTreeInOrderWithMore) {
  const ElementHandle a = CreateType(0x40, "int");
  // A type without a name still takes a row. Created second, it is listed first, because the order
  // follows the index: 20, 40, 60.
  CreateType(0x20, nullptr);
  CreateType(0x60, "last");
  SetTypeValue(a, 2);
  platform::SetDefaultListBoxCapacity(2);
  platform::headless::QueueIdleAction([a] {
    platform::HWND d = platform::ModalDialogAt(0);
    ASSERT_NE(d, 0u);
    const std::vector<std::string> first = ListText(d, kTypeList);
    ASSERT_EQ(first.size(), 2u);
    char expected[160];
    // The row begins with the type's handle, which is known only at run time, so the expected text
    // is formatted here.
    std::snprintf(expected, sizeof expected, "%lX: type        0, memb        0, i       40,val        2, ext 0, cl 0, flg 0, int",
                  static_cast<unsigned long>(a));
    EXPECT_EQ(first[1], expected);
    EXPECT_EQ(Item(d, kTypeCount), "1 - 2");
    EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(d, kListMore)));
    platform::SendMessage(d, platform::WM_COMMAND, kListMore, 0);
    ASSERT_EQ(ListText(d, kTypeList).size(), 1u);
    EXPECT_NE(ListText(d, kTypeList)[0].find(", last"), std::string::npos);
    // The counter shows the range of positions on the page: two rows gave "1 - 2", and the single
    // remaining one gives "3 - 3".
    EXPECT_EQ(Item(d, kTypeCount), "3 - 3");
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
  });
  ShowTypeList(0);
}

TEST_F(DialogTest, DebugModeWritesTheListingsToTheirFiles) {
  // The listings are written to the current directory, so the test moves into a temporary one. The
  // name must be a writable array because mkdtemp() fills in the X characters in place.
  char dir[] = "/tmp/symdbXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char old[512];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir), 0);
  shell::Startup().debug = true;
  const ElementHandle m = CreateModule("m");
  ModSym(m, "s", 0x10);
  CreateType(0x40, "int");
  // Closing the dialog at once is enough, since opening it already produces the listing. The
  // action for the second dialog is queued only after the first has returned.
  platform::headless::QueueIdleAction([] {
    platform::SendMessage(platform::ModalDialogAt(0), platform::WM_COMMAND, platform::IDCANCEL, 0);
  });
  ShowSymbolList(0);
  platform::headless::QueueIdleAction([] {
    platform::SendMessage(platform::ModalDialogAt(0), platform::WM_COMMAND, platform::IDOK, 0);
  });
  ShowTypeList(0);
  shell::Startup().debug = false;
  // A file that does not exist reads as an empty string, which makes the comparisons below fail.
  auto read = [](const char* name) {
    std::ifstream in(name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  EXPECT_EQ(read("listbox.dat"), "  symb: s\t      10,\tclass 20, type        0 GLOBAL\n");
  EXPECT_NE(read("type.dat").find(", int\n"), std::string::npos);
  // The relative names need the temporary directory to be current, and rmdir() removes only an
  // empty directory, so the files go first.
  std::remove("listbox.dat");
  std::remove("type.dat");
  ASSERT_EQ(chdir(old), 0);
  rmdir(dir);
}

TEST_F(DbTest, FunctionListNamesTheModuleAndSkipsBlankNames) {
  const ElementHandle a = CreateModule("alpha");
  Func(a, "init", 0x100, 0x1FF);
  Func(a, "   ", 0x200, 0x2FF);
  const ElementHandle b = CreateModule("beta");
  const ElementHandle run = Func(b, "run", 0x300, 0x3FF);
  platform::HWND list = platform::CreateWindow("LISTBOX", "", platform::WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
  // Module handle 0 lists the functions of all modules: init and run count, the one named with
  // blanks does not.
  EXPECT_EQ(ListFunctions(list, 0), 2);
  char text[200];
  platform::SendMessage(list, platform::LB_GETTEXT, 0, reinterpret_cast<platform::LPARAM>(text));
  EXPECT_STREQ(text, "init                 (module: alpha)");
  // The skipped function leaves no gap, so run is at index 1.
  EXPECT_EQ(static_cast<ElementHandle>(platform::SendMessage(list, platform::LB_GETITEMDATA, 1, 0)), run);
  platform::SendMessage(list, platform::LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(ListFunctions(list, b), 1);
}

}  // namespace
}  // namespace symtest
