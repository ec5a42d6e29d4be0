// Message boxes, string-table messages, the abort box, clipboard rendering and the help
// text, on the headless back end.
#include <algorithm>

#include "console/registry.h"
#include "shell/abort_box.h"
#include "shell/clipboard.h"
#include "shell/help_text.h"
#include "shell/messages.h"
#include "shell/text_helpers.h"
#include "shell_fixture.h"
#include "target/target_messages.h"

namespace {

using namespace platform;
using shelltest::ShellTest;

// A back end whose message box runs a nested message loop the way a real one does; while
// the box is "up" it lets the test act (here: another error arrives).
class NestingBackend : public Backend {
 public:
  const char* Name() const override { return "nesting"; }
  // Notes the box as "[caption] text", runs the waiting action as if it happened while the box was
  // up, and then answers OK.
  int ShowMessageBox(HWND, const std::string& text, const std::string& caption, UINT) override {
    shown.push_back("[" + caption + "] " + text);
    if (onShow) {
      // The action is moved out and cleared before it runs, because it may open another box and
      // come back in here; left in place, it would call itself without end.
      auto f = onShow;
      onShow = nullptr;
      f();
    }
    return IDOK;
  }
  // The remaining overrides give fixed answers, as the tests with this back end look at message
  // boxes alone.
  UINT TrackPopup(HMENU, UINT, int, int, HWND) override { return 0; }
  bool WaitForEvents(int64_t) override { return false; }
  bool ShowHelp(HWND, const std::string&, UINT, uintptr_t) override { return true; }
  bool SaveScreenshot(const std::string&, std::string*) override { return false; }
  std::vector<std::string> shown;
  std::function<void()> onShow;
};

TEST_F(ShellTest, TwoErrorsInARowShowOnlyTheFirst) {
  Start();
  NestingBackend backend;
  SetBackend(&backend);
  // The second error arrives while the first box is still up; it gets 0 and never reaches the back
  // end, so a single entry is recorded.
  backend.onShow = [] { EXPECT_EQ(shell::ErrorBox("second %d", 2), 0); };
  EXPECT_EQ(shell::ErrorBox("first %d", 1), 0);
  // The back end is a local object, so it must be unhooked before the function ends. This comes
  // before the ASSERT, which would leave the function at once on failure.
  SetBackend(nullptr);
  ASSERT_EQ(backend.shown.size(), 1u);
  EXPECT_EQ(backend.shown[0], "[Error] first 1");
  // Each kind has its own flag: a question inside an error box is still shown.
  SetBackend(&backend);
  // The entry of the first part has to go, or the count of 2 below would be wrong.
  backend.shown.clear();
  backend.onShow = [] { shell::QuestionBox(4, "inner"); };
  shell::ErrorBox("outer");
  SetBackend(nullptr);
  EXPECT_EQ(backend.shown.size(), 2u);
}

TEST_F(ShellTest, BoxCaptionsAndAnswers) {
  Start();
  // An answer must be queued before its box opens, since the call returns with it; the boxes
  // further down have none queued.
  headless::QueueMessageBoxAnswer(IDNO);
  EXPECT_EQ(shell::QuestionBox(4, "Go on %s?", "now"), IDNO);
  headless::QueueMessageBoxAnswer(IDRETRY);
  EXPECT_EQ(shell::QuestionBox(5, "again"), IDRETRY);
  EXPECT_EQ(shell::MessageBoxCaption("Attention", "x=%lX", 0x1FL), 1);
  shell::InternalErrorBox("NewElement(%u) failed", 12u);
  // File name and line are passed along, but the box shows the message alone, as log[4] confirms.
  shell::LoadErrorBox("loader.cpp", 3, "Wrong kind of object file");
  shell::NotImplemented(Frame());
  std::vector<std::string> log = headless::TakeLog();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0], "[Question] Go on now?");
  EXPECT_EQ(log[2], "[Attention] x=1F");
  EXPECT_EQ(log[3], "[Internal error] NewElement(12) failed");
  EXPECT_EQ(log[4], "[Load error] Wrong kind of object file");
  EXPECT_EQ(log[5], "[Not implemented!] This function is not implemented yet.");
}

TEST_F(ShellTest, StringMessagesComeFromTheTable) {
  Start();
  // The first id picks the caption, the second the format for the remaining arguments; 8104 prints
  // 0x1234 as hex digits without a prefix.
  shell::StringMessage(8001, 8100, "KORB16Y1.REG");
  shell::StringMessage(8007, 8104, 0x1234L);
  // An id missing from the table still brings up a box, which names the id.
  shell::StringMessage(8000, 9999);
  std::vector<std::string> log = headless::TakeLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "[File open or read error] Loading file\n'KORB16Y1.REG'\nfailed.");
  EXPECT_EQ(log[1], "[Memory write error] 1234");
  EXPECT_EQ(log[2], "[Attention!] Unrecognized string id: 9999");
}

TEST_F(ShellTest, TargetLayerMessagesReachTheBoxes) {
  Start();
  headless::QueueMessageBoxAnswer(IDYES);
  EXPECT_EQ(target::TargetQuestionBox(target::kQuestionYesNo, "Reset %s?", "now"), IDYES);
  target::TargetErrorBox("BDM %d", 7);
  // Setting the last error opens no box: the log keeps two entries, and the code turns up in
  // shell::LastError().
  target::TargetSetLastError(3);
  std::vector<std::string> log = headless::TakeLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "[Question] Reset now?");
  EXPECT_EQ(log[1], "[Error] BDM 7");
  EXPECT_EQ(shell::LastError().code, 3);
}

TEST_F(ShellTest, AbortBoxVariantsAndTheButton) {
  Start();
  HWND box = shell::OpenAbortBox(2200, 0);
  ASSERT_NE(box, 0u);
  char text[64] = "";
  GetDlgItemText(box, 1700, text, sizeof text);
  EXPECT_STREQ(text, "Loading code ..");
  GetWindowText(box, text, sizeof text);
  EXPECT_STREQ(text, "Wait ..");
  // Variant 0 discards what is waiting (the program is frozen but paints).
  PostMessage(Frame(), WM_COMMAND, 532, 0);
  // The poll returns 0 while nobody has cancelled and puts its text into field 1701. The posted
  // 532 would open a data window, so having no children proves that it was thrown away.
  EXPECT_EQ(shell::PollUserAbort("address 1000"), 0);
  EXPECT_TRUE(Children().empty());
  GetDlgItemText(box, 1701, text, sizeof text);
  EXPECT_STREQ(text, "address 1000");
  SendMessage(box, WM_COMMAND, IDCANCEL, 0);
  // The cancel is remembered until the next poll, which reports 1; a null text is accepted.
  EXPECT_EQ(shell::PollUserAbort(nullptr), 1);
  shell::CloseAbortBox();
  EXPECT_FALSE(IsWindow(box));
  // Clears the cancel so that polling the next box starts from 0.
  shell::ResetUserAbort();
  // Variant 1 lets the user go on working.
  box = shell::OpenAbortBox(2203, 1);
  GetWindowText(box, text, sizeof text);
  EXPECT_STREQ(text, "Background loading of symbols ..");
  PostMessage(Frame(), WM_COMMAND, 532, 0);
  // The same posted command is now carried out during the poll, so one window exists afterwards.
  EXPECT_EQ(shell::PollUserAbort(nullptr), 0);
  EXPECT_EQ(Children().size(), 1u);
  shell::CloseAbortBox();
  EXPECT_EQ(shell::AbortBox().variant, 0);
}

TEST_F(ShellTest, ListLinesAreRenderedOnRequest) {
  Start();
  HWND list = CreateWindow("LISTBOX", "", WS_CHILD, 0, 0, 100, 100, Frame(), static_cast<HMENU>(77), 1, nullptr);
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("first"));
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("second\tline"));
  // The window procedure below can't capture anything, so it reaches the list through a static.
  static HWND g_list = 0;
  g_list = list;
  WNDCLASS wc{};
  wc.lpszClassName = "ClipOwner";
  wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    // The lines are copied when the clipboard asks for them, not when they are offered; reading
    // the text for export is what triggers this.
    if (m == WM_RENDERFORMAT) {
      shell::RenderLinesToClipboard(g_list);
      return 0;
    }
    if (m == WM_RENDERALLFORMATS) {
      shell::ClearClipboard(w);
      return 0;
    }
    return DefWindowProc(w, m, wp, lp);
  };
  ASSERT_TRUE(RegisterClass(&wc));
  HWND owner = CreateWindow("ClipOwner", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 1, nullptr);
  shell::OfferClipboardText(owner, CF_TEXT);
  std::string text;
  ASSERT_TRUE(ClipboardTextForExport(&text));
  // Each line ends in CR LF, the last one included, and the tab inside the second line is kept.
  EXPECT_EQ(text, "first\r\nsecond\tline\r\n");
  DestroyWindow(owner);
}

TEST(HelpText, EveryNamedContextHasATopic) {
  const int named[] = {1000, 1002, 1004, 1006, 1008, 1010, 1012, 1014, 1016, 1018, 1020, 1026, 1030,
                       1044, 1045, 1046, 1049, 1052, 1058, 1060, 1062, 1070, 1072, 1073, 1074, 1075,
                       1076, 1077, 7090, 7091, 7092, 7093, 7094, 7095, 901, 902, 903, 904, 905, 906,
                       908, 909, 7000, 7001, 7002, 7003, 7004, 7005, 7007, 7008, 7009, 7010, 3550,
                       3006, 2000, 2001, 2007, 3610, 550, 556, 604};
  for (int c : named) {
    const shell::HelpTopic* t = shell::FindHelpTopic(c);
    // A context without a topic gives a null pointer, so the test must stop here before using it.
    ASSERT_NE(t, nullptr) << c;
    EXPECT_FALSE(t->title.empty()) << c;
    EXPECT_FALSE(t->text.empty()) << c;
  }
  // No context number leads to two topics.
  std::map<int, int> count;
  // A number counted twice, in two topics or within one, gives 2 and fails the check below.
  for (const shell::HelpTopic& t : shell::HelpTopics())
    for (int c : t.contexts) ++count[c];
  for (auto& [c, n] : count) EXPECT_EQ(n, 1) << c;
}

TEST(HelpText, MalformedTextIsRefusedWithItsLine) {
  std::vector<shell::HelpTopic> topics;
  std::string error;
  EXPECT_FALSE(shell::ParseHelpText("@topic 12x\nTitle\n", &topics, &error));
  EXPECT_EQ(error, "line 1: bad context number \"12x\"");
  EXPECT_FALSE(shell::ParseHelpText("# c\nstray\n@topic 1\nT\n", &topics, &error));
  EXPECT_EQ(error, "line 2: text before the first @topic");
  ASSERT_TRUE(shell::ParseHelpText("@topic 5 6\nTitle\n\nline one\nline two\n\n", &topics, &error));
  ASSERT_EQ(topics.size(), 1u);
  EXPECT_EQ(topics[0].contexts, (std::vector<int>{5, 6}));
  // Blank lines before and after the body are dropped, while the break between its two lines
  // stays.
  EXPECT_EQ(topics[0].text, "line one\nline two");
}

TEST(HelpText, ConsoleCommandPrintsTheTopic) {
  // The command is looked up by name, so registration has to come first; the shell itself need not
  // be started for the help text.
  console::RegisterAllCommands();
  const console::Command* help = console::FindCommand("help");
  ASSERT_NE(help, nullptr);
  std::ostringstream out, err;
  console::CommandContext ctx{out, err};
  EXPECT_TRUE(help->fn(ctx, {"1000"}));
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // output begins with the title.
  EXPECT_EQ(out.str().rfind("About KORB16", 0), 0u);
  // A number without a topic and an argument that is no number both make the command return false.
  EXPECT_FALSE(help->fn(ctx, {"12345"}));
  EXPECT_FALSE(help->fn(ctx, {"x"}));
}

}  // namespace
