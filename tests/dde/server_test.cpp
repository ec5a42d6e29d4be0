// The DDE server through real socket clients: item syntax and the byte/word/long reads,
// links and their limits, pokes, executes, acknowledgements, terminate and shutdown.
#include "tests/dde/dde_fixture.h"

namespace ddetest {
namespace {

// Drives the server with text lines over real sockets, all on one thread. Ask and AskOne send a
// line, pump the transport and the queue, and read the reply; Run moves the virtual clock so that
// the sampling timer fires. AskOne yields a line count in place of the text unless exactly one
// line arrived, so tests read away earlier output first. In a data line the mark after the item is
// R for the answer to a request, A for a link that wants an ack and - for one that does not. Tests
// also look into dde::Dde() to check the server's own lists and counters.
TEST_F(DdeTest, RequestsReadThePodBusByTheByteWordAndLongRules) {
  Ram(0x1000, {0x12, 0x34, 0x56, 0x78});
  // As a long these bytes are 0xFFFFFFFE, read as -2, while the word at 1006 is 0xFFFE and reads
  // as 65534: words are unsigned, longs signed.
  Ram(0x1004, {0xFF, 0xFF, 0xFF, 0xFE});
  auto c = Converse();
  struct Case {
    const char* item;
    const char* answer;
  } cases[] = {
      {"1000,B", "DATA 1000,B R 18\\r\\n"},       // high byte of the word at 1000
      {"1001,B", "DATA 1001,B R 52\\r\\n"},       // low byte of the same word
      {"1001", "ACK - 1001"},                      // a word at an odd address
      {"1001,W", "ACK - 1001,W"},
      {"1000", "DATA 1000 R 4660\\r\\n"},
      {"1000,w", "DATA 1000,w R 4660\\r\\n"},
      {"1000,L", "DATA 1000,L R 305419896\\r\\n"},
      {"1004,l", "DATA 1004,l R -2\\r\\n"},        // a long is a 32-bit signed number
      {"1006,W", "DATA 1006,W R 65534\\r\\n"},
      {"1000,X", "ACK - 1000,X"},
      {"1000,BW", "ACK - 1000,BW"},
      {"1000.B", "ACK - 1000.B"},                  // the poke syntax is not a request item
      {"1000x", "ACK - 1000x"},
      {"no_such_symbol", "ACK - no_such_symbol"},
      {"10000000000000000000000000000000", "ACK - 10000000000000000000000000000000"},  // 32 characters
      {"1000 FORMAT=2", "ACK - 1000"},
  };
  for (const Case& k : cases) EXPECT_EQ(AskOne(*c, std::string("REQUEST ") + k.item), k.answer) << k.item;
}

TEST_F(DdeTest, LinksOnOneAddressDifferBySizeAndADuplicateIsRefused) {
  Ram(0x1000, {0x12, 0x34, 0x56, 0x78});
  auto c = Converse();
  EXPECT_EQ(AskOne(*c, "ADVISE 1000,W"), "ACK + 1000,W");
  EXPECT_EQ(AskOne(*c, "ADVISE 1000,L"), "ACK + 1000,L");
  EXPECT_EQ(dde::Dde().links.size(), 2u);
  Boxes();
  // No suffix means a word, so this item is the same link as 1000,W although it is spelled
  // differently.
  EXPECT_EQ(AskOne(*c, "ADVISE 1000"), "ACK - 1000");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[DDE Server] Link already established for 1000 "});
  EXPECT_EQ(dde::Dde().links.size(), 2u);
  // Another conversation may hold its own link on the same item.
  auto other = Converse();
  EXPECT_EQ(AskOne(*other, "ADVISE 1000,W"), "ACK + 1000,W");
  EXPECT_EQ(AskOne(*c, "ADVISE 1002,X"), "ACK - 1002,X");
  // A format other than text is refused, and the reply repeats the item without the option.
  EXPECT_EQ(AskOne(*c, "ADVISE 1000,B FORMAT=7"), "ACK - 1000,B");
}

TEST_F(DdeTest, AnUnchangedValueIsSentOnceAndAChangeOnceMore) {
  Ram(0x1000, {0x00, 0x05});
  auto c = Converse();
  EXPECT_EQ(AskOne(*c, "ADVISE 1000,W"), "ACK + 1000,W");
  // At 250 ms a tick, this second holds several ticks, yet just one line may arrive: the later
  // samples equal the value already sent.
  Run(1000);
  EXPECT_EQ(c->Read(), std::vector<std::string>{"DATA 1000,W - 5\\r\\n"});
  Run(1000);
  EXPECT_TRUE(c->Read().empty());
  // The new word is 0x0100 = 256. Both bytes change together here, before the clock moves, so no
  // tick sees a half-changed value.
  Ram(0x1000, {0x01, 0x00});
  Run(1000);
  EXPECT_EQ(c->Read(), std::vector<std::string>{"DATA 1000,W - 256\\r\\n"});
  EXPECT_EQ(dde::Dde().links[0].dataSent, 2u);
}

TEST_F(DdeTest, TheThirtyThirdAdviseAndTheFifthConversationAreRefused) {
  std::vector<std::unique_ptr<SocketClient>> clients;
  for (int i = 0; i < 4; ++i) clients.push_back(Converse());
  // The limit applies to conversations, not to connections: the fifth socket connects, has its
  // INITIATE refused and stays usable for another try.
  auto fifth = Connect();
  EXPECT_EQ(AskOne(*fifth, "INITIATE HC16 shadow"), "REFUSED");
  EXPECT_EQ(dde::Dde().conversations.size(), 4u);
  for (int i = 0; i < 32; ++i) {
    char item[16];
    // The addresses run from 1000 to 103E in steps of two. The links are dealt out in turn, eight
    // to each client, which shows that the limit of 32 holds for all conversations together.
    std::snprintf(item, sizeof item, "%X,W", 0x1000 + 2 * i);
    ASSERT_EQ(AskOne(*clients[static_cast<size_t>(i % 4)], std::string("ADVISE ") + item),
              std::string("ACK + ") + item);
  }
  Boxes();
  EXPECT_EQ(AskOne(*clients[0], "ADVISE 3000,W"), "ACK - 3000,W");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[Server] Maximum advisories exceeded"});
  // A conversation that ends makes room.
  EXPECT_EQ(AskOne(*clients[3], "TERMINATE"), "TERMINATE");
  // The ended conversation takes its eight links along: 32 - 8 = 24.
  EXPECT_EQ(dde::Dde().links.size(), 24u);
  EXPECT_EQ(AskOne(*fifth, "INITIATE * shadow"), "CONNECTED HC16 shadow");
  EXPECT_EQ(AskOne(*fifth, "ADVISE 3000,W"), "ACK + 3000,W");
}

TEST_F(DdeTest, ServiceAndTopicNames) {
  const std::string own = dde::ProgramServiceName();
  struct Case {
    std::string line, answer;
  } cases[] = {
      {"INITIATE", "CONNECTED HC16 shadow"},
      // Atoms match without regard to case and keep the spelling they were first added with.
      {"INITIATE hc16 SHADOW", "CONNECTED hc16 SHADOW"},
      {"INITIATE " + own + " shadow", "CONNECTED " + own + " shadow"},
      {"INITIATE * *", "CONNECTED HC16 shadow"},
      {"INITIATE other shadow", "REFUSED"},
      {"INITIATE HC16 memory", "REFUSED"},
  };
  for (const Case& k : cases) {
    auto c = Connect();
    EXPECT_EQ(AskOne(*c, k.line), k.answer) << k.line;
    if (k.answer != "REFUSED") {
      // Accepted conversations are ended here, inside the loop, because the checks after it expect
      // no conversation left and the sampling timer stopped.
      EXPECT_EQ(AskOne(*c, "TERMINATE"), "TERMINATE");
    }
  }
  EXPECT_TRUE(dde::Dde().conversations.empty());
  EXPECT_FALSE(dde::SamplingTimerRunning());
}

TEST_F(DdeTest, PokesUseThePointSyntaxAndGoIntoThePokeQueue) {
  auto c = Converse();
  EXPECT_EQ(AskOne(*c, "POKE 2000.X 5"), "ACK - 2000.X");
  EXPECT_EQ(AskOne(*c, "POKE 2000,W 5"), "ACK - 2000,W");
  EXPECT_EQ(AskOne(*c, "POKE 2000.W five"), "ACK - 2000.W");  // not a number: nothing is written
  EXPECT_TRUE(target::MiscSetup().pokes.empty());
  // The client writes the line end as the four characters \r\n, since a real one would end the
  // protocol line early.
  EXPECT_EQ(AskOne(*c, "POKE 2000.w 4660\\r\\n"), "ACK + 2000.w");
  EXPECT_EQ(AskOne(*c, "POKE 3001.B 7"), "ACK + 3001.B");
  // A negative long is kept as its 32-bit pattern, so -1 is queued as 0xFFFFFFFF.
  EXPECT_EQ(AskOne(*c, "POKE 3004.L -1"), "ACK + 3004.L");
  EXPECT_EQ(AskOne(*c, "POKE 3008 9"), "ACK + 3008");
  // The entries stay in the order of the pokes, and refused ones leave no trace. Size codes are 0
  // for a byte, 1 for a word and 2 for a long; the poke without a suffix is queued as a word.
  const auto& q = target::MiscSetup().pokes;
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0].address, 0x2000u);
  EXPECT_EQ(q[0].value, 4660u);
  EXPECT_EQ(q[0].size, 1);
  EXPECT_EQ(q[1].size, 0);
  EXPECT_EQ(q[2].value, 0xFFFFFFFFu);
  EXPECT_EQ(q[2].size, 2);
  EXPECT_EQ(q[3].size, 1);
  target::MiscSetup().pokeEnabled = false;
  EXPECT_EQ(AskOne(*c, "POKE 2000.W 1"), "ACK - 2000.W");
}

TEST_F(DdeTest, UnadviseRemovesTheAddressOfAnySizeOrEveryLink) {
  auto c = Converse();
  // Ask also reads the replies. Left unread, they would turn up together with the next answer and
  // AskOne would return a count.
  for (const char* item : {"1000,W", "1000,L", "1000,B", "1002,W"}) Ask(*c, std::string("ADVISE ") + item);
  EXPECT_EQ(AskOne(*c, "UNADVISE 1000"), "ACK + 1000");
  ASSERT_EQ(dde::Dde().links.size(), 1u);
  EXPECT_EQ(dde::Dde().links[0].address, 0x1002u);
  // The first UNADVISE took all three sizes, so nothing matches now and the answer is negative.
  EXPECT_EQ(AskOne(*c, "UNADVISE 1000"), "ACK - 1000");
  Ask(*c, "ADVISE 1004,W");
  // Without an item all links of the conversation go. The reply then has an empty item, hence the
  // space at its end.
  EXPECT_EQ(AskOne(*c, "UNADVISE"), "ACK + ");
  EXPECT_TRUE(dde::Dde().links.empty());
}

TEST_F(DdeTest, ExecuteIsAcknowledgedAndShownCutTo64Characters) {
  auto c = Converse();
  Boxes();
  EXPECT_EQ(AskOne(*c, "EXECUTE [open(\"x\")]"), "EXECACK +");
  const std::string longText(80, 'a');
  // The command is 80 characters long; the box shows the first 64 and the ack is positive all the
  // same.
  EXPECT_EQ(AskOne(*c, "EXECUTE " + longText), "EXECACK +");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"[Emulator Received DDE Execute Command] [open(\"x\")]",
                                               "[Emulator Received DDE Execute Command] " + longText.substr(0, 64)}));
}

TEST_F(DdeTest, AnAcknowledgedLinkWaitsForItsAckOrTheTimeOut) {
  Ram(0x1000, {0x00, 0x01});
  auto c = Converse();
  EXPECT_EQ(AskOne(*c, "ADVISE 1000,W ACKREQ"), "ACK + 1000,W");
  // 300 ms is long enough for one tick at the 250 ms interval.
  Run(300);
  EXPECT_EQ(c->Read(), std::vector<std::string>{"DATA 1000,W A 1\\r\\n"});
  Ram(0x1000, {0x00, 0x02});
  Run(1000);
  EXPECT_TRUE(c->Read().empty());  // held back: the first is not acknowledged
  c->Send("ACK + 1000,W");
  Pump();
  Run(300);
  EXPECT_EQ(c->Read(), std::vector<std::string>{"DATA 1000,W A 2\\r\\n"});
  EXPECT_EQ(dde::Dde().links[0].acksReceived, 1u);
  // No answer: after 10000 ms the message is given up and sampling goes on.
  Ram(0x1000, {0x00, 0x03});
  // The message with value 2 went out within the last 300 ms, so it is at most 9300 ms old here,
  // still short of the 10000 ms limit. The further 1500 ms pass the limit and leave room for the
  // next tick.
  Run(9000);
  EXPECT_TRUE(c->Read().empty());
  Run(1500);
  EXPECT_EQ(c->Read(), std::vector<std::string>{"DATA 1000,W A 3\\r\\n"});
  // A late acknowledgement of the given-up message changes nothing.
  c->Send("ACK - 1000,W");
  Pump();
  EXPECT_EQ(dde::Dde().links[0].acksReceived, 1u);
}

// A deferred link announces a change without the value, so its data line ends after the mark. The
// client fetches the value with a request, which the server also counts on the link for that item.
TEST_F(DdeTest, DeferredLinksGetMessagesWithoutData) {
  Ram(0x1000, {0x00, 0x01});
  auto c = Converse();
  EXPECT_EQ(AskOne(*c, "ADVISE 1000,W DEFERUPD"), "ACK + 1000,W");
  Run(300);
  EXPECT_EQ(c->Read(), std::vector<std::string>{"DATA 1000,W -"});
  EXPECT_EQ(AskOne(*c, "REQUEST 1000,W"), "DATA 1000,W R 1\\r\\n");
  EXPECT_EQ(dde::Dde().links[0].requestsReceived, 1u);
}

TEST_F(DdeTest, TerminateAndShutdownLeaveNoAtomOrBlockBehind) {
  // Counted before the first conversation, so that atoms the program holds anyway do not spoil the
  // comparison at the end.
  const int atomsBefore = LiveAtoms();
  Ram(0x1000, {0x00, 0x01});
  auto a = Converse();
  auto b = Converse();
  Ask(*a, "ADVISE 1000,W ACKREQ");
  Ask(*a, "ADVISE 1002,B");
  Ask(*b, "ADVISE 1000,L");
  Ask(*b, "REQUEST 1000,B");
  Ask(*b, "POKE 3000.W 1");
  // Long enough for the links to send. The ACKREQ message is left unacknowledged on purpose, so
  // the terminate meets a link that is still waiting.
  Run(500);
  a->Read();
  b->Read();
  EXPECT_EQ(AskOne(*a, "TERMINATE"), "TERMINATE");
  EXPECT_EQ(dde::Dde().links.size(), 1u);
  // One conversation with a link is still open here. Its client is told with a TERMINATE before
  // the connection closes.
  dde::shutdownDde();
  EXPECT_TRUE(dde::Dde().conversations.empty());
  EXPECT_FALSE(dde::SamplingTimerRunning());
  EXPECT_EQ(b->Read(), std::vector<std::string>{"TERMINATE"});
  // closed() changes only inside Read, so reading once more gives it a chance to see the end of
  // the stream.
  b->Read();
  EXPECT_TRUE(b->closed());
  EXPECT_EQ(LiveAtoms(), atomsBefore);
  EXPECT_EQ(platform::GlobalMem().global.totalBytes, 0u);
  EXPECT_NE(access(path.c_str(), F_OK), 0);  // the socket file is gone
}

TEST_F(DdeTest, ATickThatArrivesDuringATickIsSkipped) {
  auto c = Converse();
  Ask(*c, "ADVISE 1000,W");
  // Setting the flag by hand stands in for a tick that is still running. The call made meanwhile
  // is counted as skipped and samples nothing; once the flag is cleared, the next call sends the
  // first value.
  dde::Dde().inTick = true;
  dde::TIMERPROCDDE(0, 0, 0, 0);
  EXPECT_EQ(dde::Dde().ticksSkipped, 1u);
  EXPECT_EQ(dde::Dde().links[0].dataSent, 0u);
  dde::Dde().inTick = false;
  dde::TIMERPROCDDE(0, 0, 0, 0);
  EXPECT_EQ(dde::Dde().links[0].dataSent, 1u);
}

TEST_F(DdeTest, TheSamplingIntervalFollowsTheSetup) {
  auto c = Converse();
  EXPECT_EQ(dde::Dde().interval, 250);
  Ram(0x1000, {0, 1});
  Ask(*c, "ADVISE 1000,W");
  // The change has to reach the timer that is already running: at the old 250 ms a value would
  // arrive within the 900 ms below. The first tick is due at 1000 ms, between the 900 and the 1100
  // ms mark.
  dde::setSamplingInterval(1000);
  Run(900);
  EXPECT_TRUE(c->Read().empty());
  Run(200);
  EXPECT_EQ(c->Read().size(), 1u);
  // Values below the minimum are raised to it, so 50 becomes 100.
  dde::setSamplingInterval(50);
  EXPECT_EQ(dde::Dde().interval, 100);
}

}  // namespace
}  // namespace ddetest
