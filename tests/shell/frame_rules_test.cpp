// Frame rules that need no window: tiling rows, the help-line numbers of menu selections,
// the commands that survive with background mode disabled, the command line, the texts of
// the About box's figures.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/menu.h"
#include "platform/messages.h"
#include "shell/about.h"
#include "shell/cmdline.h"
#include "shell/frame.h"
#include "shell/frame_commands.h"
#include "shell/tiling.h"
#include "shell/window_classes.h"

namespace {

using platform::RECT;

// The rows stand in the order of the class indexes, which FindClassIndex checks. The loop runs to
// kClassCount, so a new class needs its row here at the same position; without it rows[i] would be
// read past the end.
TEST(WindowClasses, TableOfTheTenClasses) {
  struct Row {
    const char* name;
    int x, y, w, h, icon, help;
  } rows[] = {
      {"MdiFrame", 20, 20, 800, 480, 100, 7000}, {"Data", 0, 140, 200, 55, 102, 7002},
      {"Registers", 415, 2, 125, 135, 103, 7003}, {"ShadowRam", 205, 140, 205, 55, 104, 7004},
      {"Source", 0, 200, 390, 112, 105, 7007},    {"ServerDDE", 415, 2, 105, 192, 0, 7003},
      {"Program", 0, 2, 415, 132, 101, 7001},     {"Trace", 0, 2, 415, 132, 101, 7008},
      {"Watch", 0, 2, 415, 50, 101, 7009},        {"Stack", 434, 68, 177, 65, 101, 7010},
      {"Command", 0, 200, 540, 160, 101, 7011},
  };
  for (int i = 0; i < shell::kClassCount; ++i) {
    const shell::WindowClassInfo& c = shell::ClassInfo(i);
    EXPECT_STREQ(c.name, rows[i].name);
    EXPECT_EQ(c.x, rows[i].x) << c.name;
    EXPECT_EQ(c.y, rows[i].y) << c.name;
    EXPECT_EQ(c.width, rows[i].w) << c.name;
    EXPECT_EQ(c.height, rows[i].h) << c.name;
    EXPECT_EQ(c.icon, rows[i].icon) << c.name;
    EXPECT_EQ(c.helpText, rows[i].help) << c.name;
    EXPECT_EQ(shell::FindClassIndex(rows[i].name), i);
  }
  // Class names are found without regard to case, and an unknown one gives -1.
  EXPECT_EQ(shell::FindClassIndex("shadowram"), shell::kClassShadowRam);
  EXPECT_EQ(shell::FindClassIndex("MDICLIENT"), -1);
}

TEST(Tiling, FiveWindowsInTwoRowsGiveTwoThenThree) {
  // 8 caption heights of usable height: room for two rows of 4 caption heights each.
  std::vector<RECT> r = shell::TileRects(5, 600, 160, 20);
  ASSERT_EQ(r.size(), 5u);
  std::map<int, int> perRow;
  for (const RECT& x : r) ++perRow[x.top];
  // The number of rows is checked before the lookups below, because operator[] on a map adds a
  // missing key with a count of 0.
  ASSERT_EQ(perRow.size(), 2u);
  // Five windows over two rows give 5 / 2 = 2 in the first row, and the last row takes the
  // remaining three. Each row is 160 / 2 = 80 high, hence the key 80 below.
  EXPECT_EQ(perRow[0], 2);
  EXPECT_EQ(perRow[80], 3);
  // Every row fills the whole width by itself: 600 / 2 = 300 in the first, 600 / 3 = 200 in the
  // second.
  EXPECT_EQ(r[0].right - r[0].left, 300);
  EXPECT_EQ(r[2].right - r[2].left, 200);
  EXPECT_EQ(r[4].right, 600);
  EXPECT_EQ(r[4].bottom, 160);
}

TEST(Tiling, RowsNeverExceedWindowsAndAtLeastOne) {
  EXPECT_EQ(shell::TileRects(2, 600, 1000, 20).size(), 2u);
  // A row needs 4 * 20 = 80 of height, and 10 / 80 gives 0, which is raised to one row.
  std::vector<RECT> one = shell::TileRects(3, 600, 10, 20);  // too low for a row: one row
  for (const RECT& x : one) EXPECT_EQ(x.top, 0);
  std::vector<RECT> many = shell::TileRects(2, 600, 1000, 20);  // rows = min(n, 12) = 2
  // There is room for 1000 / 80 = 12 rows, but two windows fill only two, so the second starts at
  // 1000 / 2 = 500.
  EXPECT_EQ(many[1].top, 500);
  EXPECT_TRUE(shell::TileRects(0, 600, 100, 20).empty());
}

// A lower rank is placed earlier. Only the order is fixed here, not the numbers, and "Stack" and
// "Data" share a rank.
TEST(Tiling, ProgramFirstRegistersLast) {
  EXPECT_LT(shell::TileRank("Program"), shell::TileRank("Trace"));
  EXPECT_LT(shell::TileRank("Trace"), shell::TileRank("Source"));
  EXPECT_LT(shell::TileRank("Source"), shell::TileRank("Data"));
  EXPECT_LT(shell::TileRank("Watch"), shell::TileRank("Registers"));
  EXPECT_EQ(shell::TileRank("Stack"), shell::TileRank("Data"));
}

TEST(HelpLine, MenuSelectNumbers) {
  using namespace platform;
  EXPECT_EQ(shell::FrameMenuSelectText(SC_CLOSE, MF_SYSMENU, -1), 3006);
  // The system menu popup takes 2000 and the others follow at 2001 plus their index, so index 1
  // gives 2002.
  EXPECT_EQ(shell::FrameMenuSelectText(0, MF_POPUP | MF_SYSMENU, 0), 2000);
  EXPECT_EQ(shell::FrameMenuSelectText(0, MF_POPUP, 0), 2001);
  EXPECT_EQ(shell::FrameMenuSelectText(1, MF_POPUP, 1), 2002);
  // A command's number is 3000 plus its id. Separators, and the 0xFFFF flags Windows sends when a
  // menu closes, give 0, which stands for no text.
  EXPECT_EQ(shell::FrameMenuSelectText(550, 0, -1), 3550);
  EXPECT_EQ(shell::FrameMenuSelectText(0, MF_SEPARATOR, -1), 0);
  EXPECT_EQ(shell::FrameMenuSelectText(0, 0xFFFF, -1), 0);
  // A child: popups count from 2000, one more when not maximized; window list items 3610.
  EXPECT_EQ(shell::ChildMenuSelectText(0, MF_POPUP, 0, false), 2001);
  // In a maximized child the index is added to 2000 directly, because the child's system menu then
  // takes position 0 of the menu bar and pushes the other popups up by one.
  EXPECT_EQ(shell::ChildMenuSelectText(1, MF_POPUP, 1, true), 2001);
  // The id 613 shares the text 3610 with its neighbours in the window list; 620 lies beyond them
  // and is back to 3000 plus the id.
  EXPECT_EQ(shell::ChildMenuSelectText(613, 0, -1, false), 3610);
  EXPECT_EQ(shell::ChildMenuSelectText(620, 0, -1, false), 3620);
  EXPECT_EQ(shell::ChildMenuSelectText(SC_CLOSE, MF_SYSMENU, -1, true), 3006);
}

// Many refused ids sit right beside allowed ones, such as 420 and 421, 591 and 592, or 710 and
// 711, so a range that is one too wide or too narrow shows up.
TEST(FrameCommands, BdmDisabledKeepsOnlyTheListedCommands) {
  for (unsigned id : {421u, 512u, 541u, 545u, 556u, 560u, 562u, 589u, 590u, 591u, 603u, 632u, 640u, 641u,
                      652u, 656u, 657u, 660u, 661u, 662u, 672u, 700u, 705u, 710u, 761u, 910u}) {
    EXPECT_EQ(shell::AllowedWithBdmDisabled(id), 1) << id;
  }
  for (unsigned id : {420u, 500u, 550u, 552u, 559u, 592u, 600u, 604u, 631u, 659u, 711u, 750u}) {
    EXPECT_EQ(shell::AllowedWithBdmDisabled(id), 0) << id;
  }
}

TEST(CommandLine, OnlyExactlyDebugSetsTheFlag) {
  EXPECT_TRUE(shell::IsDebugCommandLine("debug"));
  EXPECT_FALSE(shell::IsDebugCommandLine("Debug"));
  EXPECT_FALSE(shell::IsDebugCommandLine("debug "));
  EXPECT_FALSE(shell::IsDebugCommandLine(nullptr));
  // "-x" takes the next argument as a command and turns batch mode on as well, without "--batch".
  shell::CommandLine cl = shell::ParseCommandLine({"debug", "-x", "windows", "--screenshot", "/tmp/a.png"});
  EXPECT_TRUE(cl.debug);
  EXPECT_TRUE(cl.batch);
  ASSERT_EQ(cl.commands.size(), 1u);
  EXPECT_EQ(cl.commands[0], "windows");
  EXPECT_EQ(cl.screenshot, "/tmp/a.png");
  cl = shell::ParseCommandLine({"--batch", "debug"});  // "debug" is the script's name here
  EXPECT_FALSE(cl.debug);
  EXPECT_EQ(cl.batchFile, "debug");
  // Errors come back as text in the result: here "-x" has no command after it. An empty error
  // means that the line was accepted.
  cl = shell::ParseCommandLine({"-x"});
  EXPECT_FALSE(cl.error.empty());
  cl = shell::ParseCommandLine({"--junit", "r.xml", "-x", "check 1", "--version", "-h"});
  EXPECT_EQ(cl.junit, "r.xml");
  EXPECT_TRUE(cl.version);
  EXPECT_TRUE(cl.help);
  EXPECT_TRUE(cl.error.empty());
  EXPECT_EQ(shell::ParseCommandLine({"--frobnicate"}).error, "unknown option --frobnicate");
  // A word that is not exactly "debug" is refused rather than ignored, so a wrong spelling does
  // not start the program without the flag.
  EXPECT_EQ(shell::ParseCommandLine({"Debug"}).error, "unknown argument Debug");
}

TEST(About, FreeMemoryAndResourceTexts) {
  // The figure is padded to eight columns, so 512.000 gets one blank and 1024.000 none. The second
  // argument selects megabytes: 3.5 * 1024 * 1024 bytes give 3.500.
  EXPECT_EQ(shell::FreeMemoryText(512 * 1024, false), " 512.000 kb");
  EXPECT_EQ(shell::FreeMemoryText(1024 * 1024, false), "1024.000 kb");
  EXPECT_EQ(shell::FreeMemoryText(3ull * 1024 * 1024 + 512 * 1024, true), "   3.500 Mb.");
  EXPECT_EQ(shell::FreeResourcesText(80, 75, 99), " 80%, 75%, 99%");
  // Starting from -1 makes the checks below fail for any figure that FreeResources leaves unset.
  int s = -1, g = -1, u = -1;
  shell::FreeResources(&s, &g, &u);
  EXPECT_GT(s, 0);
  EXPECT_LE(s, 100);
  EXPECT_GT(g, 0);
  EXPECT_GT(u, 0);
}

}  // namespace
