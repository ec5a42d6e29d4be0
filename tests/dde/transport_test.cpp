// The socket transport: bad or oversized lines, vanishing and backed-up peers each affect
// their own connection only; the socket is private; the status dialog lists live links.
#include <sys/stat.h>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/frame.h"
#include "tests/dde/dde_fixture.h"

namespace ddetest {
namespace {

TEST_F(DdeTest, TheSocketIsReadableByItsOwnerOnly) {
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A second server does not take over a socket that answers.
  EXPECT_FALSE(dde::StartDdeServer(path));
}

TEST_F(DdeTest, ABadLineClosesOnlyItsOwnConnection) {
  Ram(0x1000, {0x00, 0x01});
  auto good = Converse();
  EXPECT_EQ(AskOne(*good, "ADVISE 1000,W"), "ACK + 1000,W");
  const std::vector<std::string> badLines = {
      "HELLO",                       // no such message
      "ADVISE",                      // no item
      "ADVISE 1000,W SOMETIMES",     // unknown option
      "ACK ? 1000",                  // status neither + nor -
      "POKE 2000.W bad\\q",          // unknown escape
      std::string("REQUEST 10\x01", 11),  // a control character
      "INITIATE a b c",
      std::string(3000, 'A'),        // longer than a line may be
  };
  for (const std::string& line : badLines) {
    auto bad = Converse();
    bad->Send(line);
    Pump();
    bad->Read();
    EXPECT_TRUE(bad->closed()) << line.substr(0, 40);
  }
  // A line that never ends is cut off too.
  auto endless = Connect();
  endless->Write(std::string(5000, 'x'));
  Pump();
  endless->Read();
  EXPECT_TRUE(endless->closed());
  // The good client is still served.
  Ram(0x1000, {0x00, 0x02});
  Run(300);
  auto lines = good->Read();
  EXPECT_EQ(lines.back(), "DATA 1000,W - 2\\r\\n");
  EXPECT_EQ(dde::Dde().conversations.size(), 1u);
}

TEST_F(DdeTest, MessagesWithoutAConversationGetAnError) {
  auto c = Connect();
  EXPECT_EQ(AskOne(*c, "REQUEST 1000"), "ERROR no conversation");
  EXPECT_EQ(AskOne(*c, "INITIATE"), "CONNECTED HC16 shadow");
  EXPECT_EQ(AskOne(*c, "INITIATE"), "ERROR already in a conversation");
}

TEST_F(DdeTest, AClientKilledDuringAnAdviseLeavesTheOthersServed) {
  Ram(0x1000, {0x00, 0x01});
  auto a = Converse();
  auto b = Converse();
  Ask(*a, "ADVISE 1000,W ACKREQ");
  Ask(*b, "ADVISE 1000,W");
  Run(300);
  a->Read();
  b->Read();
  a->Close();  // gone with an acknowledgement outstanding
  Ram(0x1000, {0x00, 0x02});
  Run(300);
  EXPECT_EQ(dde::Dde().conversations.size(), 1u);
  EXPECT_EQ(dde::Dde().links.size(), 1u);
  EXPECT_EQ(b->Read(), std::vector<std::string>{"DATA 1000,W - 2\\r\\n"});
  EXPECT_EQ(platform::DdeTransport().connections.size(), 1u);
}

TEST_F(DdeTest, ABackedUpClientLosesPostsAndTheOthersDoNot) {
  auto slow = Converse();
  auto fast = Converse();
  Ask(*slow, "ADVISE 1000,W");
  Ask(*fast, "ADVISE 1000,W");
  // The slow peer has not read what is waiting for it.
  for (auto& c : platform::DdeTransport().connections)
    if (c.window == dde::Dde().links[0].client) c.out.assign(platform::kDdeMaxOutput + 1, 'x');
  for (uint8_t v = 1; v <= 3; ++v) {
    Ram(0x1000, {0x00, v});
    dde::TIMERPROCDDE(0, 0, 0, 0);
    platform::DispatchPendingMessages();  // not the transport's poll, which would write it out
  }
  Pump();
  EXPECT_EQ(dde::Dde().links[0].dataSent, 0u);
  EXPECT_GE(dde::Dde().links[0].failedPosts, 3u);  // each try and its retry
  EXPECT_EQ(dde::Dde().links[1].dataSent, 3u);
  EXPECT_EQ(fast->Read().size(), 3u);
  // Once it has caught up, the slow peer gets the current value.
  for (auto& c : platform::DdeTransport().connections)
    if (c.window == dde::Dde().links[0].client) c.out.clear();
  dde::TIMERPROCDDE(0, 0, 0, 0);
  EXPECT_EQ(dde::Dde().links[0].failedPosts, 0u);
  EXPECT_EQ(dde::Dde().links[0].dataSent, 1u);
}

TEST_F(DdeTest, TheStatusDialogListsLiveLinksAndFollowsTheirCounters) {
  Ram(0x1000, {0x00, 0x07});
  auto c = Converse();
  Ask(*c, "ADVISE 1000,W ACKREQ");
  Ask(*c, "ADVISE 1002,B DEFERUPD");
  platform::SendMessage(shell::Frame().frame, platform::WM_COMMAND, 542, 0);
  Pump();
  platform::HWND d = dde::Dde().statusDialog;
  ASSERT_NE(d, 0u);
  char caption[64];
  platform::GetWindowText(d, caption, sizeof caption);
  EXPECT_STREQ(caption, "DDE Links");
  const std::vector<std::string> lines = dde::LinkListLines();
  ASSERT_EQ(lines.size(), 2u);
  char client[64];
  platform::GetWindowText(dde::Dde().links[0].client, client, sizeof client);
  char expected[128];
  std::snprintf(expected, sizeof expected, "%-28s  %-10s  %10s", client, "shadow", "1000,W");
  EXPECT_EQ(lines[0], expected);
  auto text = [d](int id) {
    char t[64];
    platform::GetDlgItemText(d, id, t, sizeof t);
    return std::string(t);
  };
  EXPECT_EQ(text(1267), " 2 Active Links");
  EXPECT_EQ(text(1268), "250");
  EXPECT_EQ(platform::SendDlgItemMessage(d, 1260, platform::CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(platform::IsDlgButtonChecked(d, 1262), 1u);
  EXPECT_EQ(platform::IsDlgButtonChecked(d, 1261), 0u);
  Run(300);
  EXPECT_EQ(text(1263), "    1");
  EXPECT_EQ(text(1266), "     7");
  c->Send("ACK + 1000,W");
  Pump();
  Run(300);
  EXPECT_EQ(text(1264), "    1");
  Ask(*c, "UNADVISE 1000");
  Run(300);
  EXPECT_EQ(text(1267), " 1 Active Links");
  EXPECT_EQ(platform::IsDlgButtonChecked(d, 1261), 1u);
  platform::SendMessage(d, platform::WM_COMMAND, 1, 0);
  EXPECT_EQ(dde::Dde().statusDialog, 0u);
}

}  // namespace
}  // namespace ddetest
