// The DDE server driven by client windows of this process, as the layer delivers DDE
// messages: conversations, the item syntax, value reads over the pod bus, links and their
// limits, pokes into the poke queue, executes, acknowledgements and the sampling tick.
#include <cstring>
#include <string>
#include <vector>

#include "dde/dde_server.h"
#include "platform/atoms.h"
#include "platform/globalmem.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "tests/hardware/hardware_fixture.h"

namespace ddetest {
namespace {

using namespace platform;

// Windows of this process play the DDE clients. ClientProc appends each DDE message it gets to
// g_received, and the fixture's helpers send one message, let the queue run and then search that
// list for the reply. Initiate, Request, Advise and Poke clear the list first, so a test that
// wants earlier messages has to look before calling them. Sampling is driven by calling the timer
// procedure directly and then dispatching, so these tests do not wait for a clock.
struct Received {
  HWND client;
  UINT msg;
  HWND server;
  WORD low;
  WORD high;
  std::string text;  // data text, or the atom's name for an ack
};

std::vector<Received> g_received;

// An atom of 0 gives an empty string, and a name is cut to what fits in the 64-byte buffer.
std::string AtomText(ATOM a) {
  char name[64] = "";
  if (a) GlobalGetAtomName(a, name, sizeof name);
  return name;
}

// The WPARAM of a DDE message is the sender's window and the LPARAM carries two 16-bit words,
// whose meaning depends on the message.
LRESULT ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= WM_DDE_FIRST && msg <= WM_DDE_LAST) {
    Received r{hwnd, msg, static_cast<HWND>(wParam), LOWORD(static_cast<uintptr_t>(lParam)),
               HIWORD(static_cast<uintptr_t>(lParam)), ""};
    // A zero low word means that no data block came along, so the text stays empty and there is
    // nothing to free.
    if (msg == WM_DDE_DATA && r.low) {
      const auto* p = static_cast<const char*>(GlobalLock(r.low));
      // The text follows a 4-byte header, the flags word and the format word. It is copied here
      // because the block is freed two lines further on.
      if (p) r.text = p + 4;
      GlobalUnlock(r.low);
      GlobalFree(r.low);
    } else if (msg == WM_DDE_ACK) {
      r.text = AtomText(r.high);
    }
    g_received.push_back(r);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Starts the program with pokes enabled, a registered client window class and known bytes at 1000,
// and wraps each kind of DDE transaction in a helper that returns the server's verdict.
class DdeTest : public hwtest::HardwareTest {
 protected:
  void SetUp() override {
    HardwareTest::SetUp();
    Settings({{"System/DDE poke enabled", "Yes"}, {"System/DDE poke flag at", "3000"}});
    Start();
    dde::ResetDde();
    platform::ResetAtoms();  // atoms keep the spelling they were first added with
    g_received.clear();
    WNDCLASS wc;
    wc.lpfnWndProc = ClientProc;
    wc.lpszClassName = "TestDdeClient";
    RegisterClass(&wc);
    ASSERT_EQ(target::ResetTarget(0, 0), 1);
    // The bytes are stored high byte first: the word at 1000 is 0x1234 = 4660 and the long is
    // 0x12345678 = 305419896, the numbers the tests expect.
    board->ram[0x1000] = 0x12;
    board->ram[0x1001] = 0x34;
    board->ram[0x1002] = 0x56;
    board->ram[0x1003] = 0x78;
  }
  void TearDown() override {
    dde::ResetDde();
    HardwareTest::TearDown();
  }

  HWND NewClient(const char* caption = "Client") {
    return CreateWindow("TestDdeClient", caption, WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
  }
  // 0 when refused.
  HWND Initiate(HWND client, const char* app = "HC16", const char* topic = "shadow") {
    // SendMessage returns after the frame has handled the message, so an ack sent from inside that
    // call is already in g_received when the loop runs. A null name goes out as atom 0, the DDE
    // wildcard.
    g_received.clear();
    const ATOM a = app ? GlobalAddAtom(app) : 0;
    const ATOM t = topic ? GlobalAddAtom(topic) : 0;
    SendMessage(Frame(), WM_DDE_INITIATE, client, static_cast<LPARAM>(MAKELONG(a, t)));
    for (const Received& r : g_received)
      if (r.msg == WM_DDE_ACK && r.client == client) return r.server;
    return 0;
  }
  // Posts one message and runs the queue. Callers look at g_received straight afterwards, so the
  // message and its reply both have to be delivered within this dispatch. The list is not cleared
  // here.
  void Post(HWND server, HWND client, UINT msg, WORD low, WORD high) {
    PostMessage(server, msg, client, static_cast<LPARAM>(MAKELONG(low, high)));
    DispatchPendingMessages();
  }
  // Builds the 4-byte block that goes with an advise: flags, then clipboard format, 16 bits each,
  // with format 1 being plain text. The handle goes out with the message and is not freed here.
  HGLOBAL Options(uint16_t flags, int16_t format = 1) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    std::memcpy(p, &flags, 2);
    std::memcpy(p + 2, &format, 2);
    GlobalUnlock(h);
    return h;
  }
  // Builds a poke's data block: the same 4-byte header followed by the text and its terminating
  // zero, so "5" takes 4 + 2 = 6 bytes. The default release flag leaves freeing the block to the
  // receiver.
  HGLOBAL Text(const char* text, uint16_t flags = dde::kFlagRelease, int16_t format = 1) {
    const size_t n = std::strlen(text) + 1;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(4 + n));
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    std::memcpy(p, &flags, 2);
    std::memcpy(p + 2, &format, 2);
    std::memcpy(p + 4, text, n);
    GlobalUnlock(h);
    return h;
  }
  // The answer to a request: the data text, or "NACK".
  std::string Request(HWND server, HWND client, const char* item) {
    // The first data message or negative ack decides. A positive ack is passed over, and an empty
    // result means that neither kind of answer came.
    g_received.clear();
    Post(server, client, WM_DDE_REQUEST, 1, GlobalAddAtom(item));
    for (const Received& r : g_received) {
      if (r.msg == WM_DDE_DATA) return r.text;
      if (r.msg == WM_DDE_ACK && !(r.low & dde::kAckPositive)) return "NACK";
    }
    return "";
  }
  // The first ack decides. False also covers the case of no ack at all, so it does not by itself
  // prove a refusal.
  bool Advise(HWND server, HWND client, const char* item, uint16_t flags = 0) {
    g_received.clear();
    Post(server, client, WM_DDE_ADVISE, Options(flags), GlobalAddAtom(item));
    for (const Received& r : g_received)
      if (r.msg == WM_DDE_ACK) return (r.low & dde::kAckPositive) != 0;
    return false;
  }
  bool Poke(HWND server, HWND client, const char* item, const char* value) {
    g_received.clear();
    Post(server, client, WM_DDE_POKE, Text(value), GlobalAddAtom(item));
    for (const Received& r : g_received)
      if (r.msg == WM_DDE_ACK) return (r.low & dde::kAckPositive) != 0;
    return false;
  }
  // Counts the data messages since g_received was last cleared, whichever client received them.
  int DataMessages() {
    int n = 0;
    for (const Received& r : g_received) n += r.msg == WM_DDE_DATA;
    return n;
  }
};

// A byte item picks one half of the word, 0x12 = 18 at 1000 and 0x34 = 52 at 1001. Without a
// suffix the size is a word, which is why the odd address 1001 is refused unless it asks for a
// byte.
TEST_F(DdeTest, ItemSyntaxAndValues) {
  HWND c = NewClient();
  HWND s = Initiate(c);
  ASSERT_NE(s, 0u);
  const struct {
    const char* item;
    const char* answer;
  } cases[] = {{"1000,B", "18\r\n"},       {"1001,B", "52\r\n"},   {"1001", "NACK"},     {"1000", "4660\r\n"},
               {"1000,w", "4660\r\n"},     {"1000,L", "305419896\r\n"}, {"1000,X", "NACK"}, {"10zz", "NACK"},
               {"nosuchname", "NACK"},     {"1000,BB", "NACK"}};
  for (const auto& k : cases) EXPECT_EQ(Request(s, c, k.item), k.answer) << k.item;
}

TEST_F(DdeTest, ServiceAndTopicNames) {
  HWND c = NewClient();
  EXPECT_NE(Initiate(c, nullptr, nullptr), 0u);
  EXPECT_NE(Initiate(NewClient(), dde::ServiceName().c_str(), "shadow"), 0u);
  EXPECT_EQ(Initiate(NewClient(), "Excel", "shadow"), 0u);
  EXPECT_EQ(Initiate(NewClient(), "HC16", "system"), 0u);
}

TEST_F(DdeTest, LinksTheirDuplicatesAndTheLimits) {
  HWND c = NewClient();
  HWND s = Initiate(c);
  EXPECT_TRUE(Advise(s, c, "1000,W"));
  EXPECT_TRUE(Advise(s, c, "1000,L"));
  // Reading the boxes also empties the list, so the next call shows just what the refused advise
  // put up.
  Boxes();
  EXPECT_FALSE(Advise(s, c, "1000,W"));
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[DDE Server] Link already established for 1000 ");
  // Two links exist already, so counting from 2 fills the table exactly. The addresses 2004, 2006
  // and so on are all different, which keeps the duplicate check out of the way.
  for (int i = 2; i < dde::kMaxLinks; ++i) {
    char item[16];
    std::snprintf(item, sizeof item, "%X", 0x2000 + 2 * i);
    ASSERT_TRUE(Advise(s, c, item)) << i;
  }
  EXPECT_FALSE(Advise(s, c, "4000"));
  boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[Server] Maximum advisories exceeded");
  // Four conversations at most.
  for (int i = 1; i < dde::kMaxConversations; ++i) EXPECT_NE(Initiate(NewClient()), 0u);
  // The first client's conversation counts too: the loop above adds one fewer than the limit, and
  // this one is the first too many.
  EXPECT_EQ(Initiate(NewClient()), 0u);
  EXPECT_EQ(dde::Dde().conversationCount, 4);
}

// The first tick sends the value because the link has sent nothing yet; the next three find it
// unchanged. Raising the low byte to 0x35 makes the word 0x1235 = 4661, which goes out on the next
// tick.
TEST_F(DdeTest, AnUnchangedValueIsSentOnceAndAChangeAgain) {
  HWND c = NewClient();
  HWND s = Initiate(c);
  ASSERT_TRUE(Advise(s, c, "1000,W"));
  g_received.clear();
  for (int i = 0; i < 4; ++i) {
    dde::TIMERPROCDDE(0, 0, 0, 0);
    DispatchPendingMessages();
  }
  EXPECT_EQ(DataMessages(), 1);
  board->ram[0x1001] = 0x35;
  dde::TIMERPROCDDE(0, 0, 0, 0);
  DispatchPendingMessages();
  ASSERT_EQ(DataMessages(), 2);
  EXPECT_EQ(g_received.back().text, "4661\r\n");
  EXPECT_EQ(dde::Dde().links[0].dataSent, 2);
}

TEST_F(DdeTest, AcknowledgedLinksWaitForTheAckOrItsTimeout) {
  HWND c = NewClient();
  HWND s = Initiate(c);
  ASSERT_TRUE(Advise(s, c, "1000,W", dde::kFlagAckReq));
  g_received.clear();
  dde::TIMERPROCDDE(0, 0, 0, 0);
  DispatchPendingMessages();
  ASSERT_EQ(DataMessages(), 1);
  board->ram[0x1001] = 0x99;
  dde::TIMERPROCDDE(0, 0, 0, 0);  // waiting for the ack: nothing new
  DispatchPendingMessages();
  EXPECT_EQ(DataMessages(), 1);
  // The ack names the item by its atom, which is how the server is told which link it belongs to.
  Post(s, c, WM_DDE_ACK, dde::kAckPositive, GlobalAddAtom("1000,W"));
  EXPECT_EQ(dde::Dde().links[0].acksReceived, 1);
  dde::TIMERPROCDDE(0, 0, 0, 0);
  DispatchPendingMessages();
  EXPECT_EQ(DataMessages(), 2);
  // No ack this time: after 10000 ms the message is given up and sampling resumes.
  board->ram[0x1001] = 0x11;
  // No clock is moved here, so the ticks alone have to use up the timeout. With an interval of 250
  // ms the loop makes 10000 / 250 + 2 = 42 calls, enough to pass the limit and sample again. The
  // new message then waits for its own ack, so the total stops at 3.
  for (int t = 0; t <= dde::kAckTimeoutMs / dde::Dde().intervalMs + 1; ++t) dde::TIMERPROCDDE(0, 0, 0, 0);
  DispatchPendingMessages();
  EXPECT_EQ(DataMessages(), 3);
}

TEST_F(DdeTest, PokesUseTheDotSyntaxAndGoToTheQueue) {
  HWND c = NewClient();
  HWND s = Initiate(c);
  EXPECT_FALSE(Poke(s, c, "2000.X", "5"));
  EXPECT_FALSE(Poke(s, c, "2000,W", "5"));
  EXPECT_FALSE(Poke(s, c, "2000.w", "five"));
  // The size letter may be in lower case, and a line end after the number is accepted.
  EXPECT_TRUE(Poke(s, c, "2000.w", "4660\r\n"));
  ASSERT_EQ(target::MiscSetup().pokes.size(), 1u);
  EXPECT_EQ(target::MiscSetup().pokes[0].address, 0x2000u);
  EXPECT_EQ(target::MiscSetup().pokes[0].value, 4660u);
  // The size is a code, not a byte count: 1 stands for a word.
  EXPECT_EQ(target::MiscSetup().pokes[0].size, 1);
  target::servicePokeQueue();  // halted: written at once
  EXPECT_EQ(board->ram[0x2000], 0x12);
  EXPECT_EQ(board->ram[0x2001], 0x34);
  // With pokes switched off even a well-formed item gets a negative ack.
  target::MiscSetup().pokeEnabled = false;
  EXPECT_FALSE(Poke(s, c, "2000.B", "1"));
}

TEST_F(DdeTest, UnadviseExecuteAndTerminate) {
  HWND c = NewClient();
  HWND s = Initiate(c);
  ASSERT_TRUE(Advise(s, c, "1000,W"));
  ASSERT_TRUE(Advise(s, c, "1000,L"));
  ASSERT_TRUE(Advise(s, c, "1004"));
  g_received.clear();
  // An item without a size matches the address alone, so the word and the long link both go and
  // the one on 1004 stays.
  Post(s, c, WM_DDE_UNADVISE, 1, GlobalAddAtom("1000"));  // both sizes on 1000
  EXPECT_EQ(dde::Dde().linkCount, 1);
  HGLOBAL command = GlobalAlloc(GMEM_MOVEABLE, 16);
  std::strcpy(static_cast<char*>(GlobalLock(command)), "[run()]");
  GlobalUnlock(command);
  Boxes();
  // The command block travels in the high word, where other messages carry an item atom.
  Post(s, c, WM_DDE_EXECUTE, 0, command);
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[Emulator Received DDE Execute Command] [run()]");
  g_received.clear();
  // The server answers a terminate with one of its own and destroys its conversation window. The
  // link left on 1004 goes with the conversation, and the sampling timer stops because no
  // conversation remains.
  Post(s, c, WM_DDE_TERMINATE, 0, 0);
  ASSERT_FALSE(g_received.empty());
  EXPECT_EQ(g_received.back().msg, WM_DDE_TERMINATE);
  EXPECT_EQ(dde::Dde().conversationCount, 0);
  EXPECT_EQ(dde::Dde().linkCount, 0);
  EXPECT_FALSE(IsWindow(s));
  EXPECT_FALSE(dde::Dde().timerRunning);
}

}  // namespace
}  // namespace ddetest
