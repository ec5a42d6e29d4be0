// The DDE server through real socket clients of the layer's transport: the item syntax,
// links and limits, pokes, a counter of a program running on the simulator seen changing,
// a poke landing through the flag handshake, and clients that vanish or misbehave while
// others are served. Clients and server share this thread: a client's lines sit in the
// socket until the server's poll takes them.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "cpu16/asm.h"
#include "dde/dde_server.h"
#include "platform/atoms.h"
#include "platform/clock.h"
#include "platform/dde_transport.h"
#include "target/target_memory.h"
#include "tests/hardware/hardware_fixture.h"
#include "tests/support/console_call.h"

namespace ddetest {
namespace {

class SocketClient {
 public:
  explicit SocketClient(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~SocketClient() { Close(); }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  bool connected() const { return connected_; }
  void Send(const std::string& line) {
    const std::string out = line + "\n";
    ASSERT_EQ(send(fd_, out.data(), out.size(), MSG_NOSIGNAL), static_cast<ssize_t>(out.size()));
  }
  void SendRaw(const std::string& bytes) { send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // The lines that have arrived; "EOF" at the end when the server closed the connection.
  std::vector<std::string> Lines() {
    char chunk[4096];
    for (;;) {
      const ssize_t n = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n > 0) {
        buffer_.append(chunk, static_cast<size_t>(n));
        continue;
      }
      if (n == 0) eof_ = true;
      break;
    }
    std::vector<std::string> lines;
    for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
      lines.push_back(buffer_.substr(0, nl));
      buffer_.erase(0, nl + 1);
    }
    if (eof_) lines.push_back("EOF");
    return lines;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool eof_ = false;
  std::string buffer_;
};

class SocketTest : public hwtest::HardwareTest {
 protected:
  void SetUp() override {
    HardwareTest::SetUp();
    Settings({{"System/DDE poke enabled", "Yes"}, {"System/DDE poke flag at", "3000"}});
    Start();
    dde::ResetDde();
    platform::ResetAtoms();  // atoms keep the spelling they were first added with
    path_ = dir_ + "/dde.sock";
    std::string error;
    ASSERT_TRUE(dde::StartDdeSocket(Frame(), path_, &error)) << error;
    ASSERT_EQ(target::ResetTarget(0, 0), 1);
    board->ram[0x1000] = 0x12;
    board->ram[0x1001] = 0x34;
    board->ram[0x1002] = 0x56;
    board->ram[0x1003] = 0x78;
  }
  void TearDown() override {
    dde::StopDdeSocket();
    dde::ResetDde();
    HardwareTest::TearDown();
  }
  void Poll() {
    for (int i = 0; i < 3; ++i) platform::PollDdeTransport();
  }
  // Connects and opens a conversation; the answer line.
  std::string Open(SocketClient& c) {
    c.Send("INITIATE HC16 shadow");
    Poll();
    std::vector<std::string> lines = c.Lines();
    return lines.empty() ? "" : lines[0];
  }
  std::vector<std::string> Exchange(SocketClient& c, const std::string& line) {
    c.Send(line);
    Poll();
    return c.Lines();
  }
  void Tick() {
    dde::TIMERPROCDDE(0, 0, 0, 0);
    Poll();
  }
  std::string path_;
};

using Lines = std::vector<std::string>;

TEST_F(SocketTest, ItemsThroughTheSocket) {
  SocketClient c(path_);
  ASSERT_TRUE(c.connected());
  EXPECT_EQ(Open(c), "ACK 8000 HC16 shadow");
  EXPECT_EQ(Exchange(c, "REQUEST 1000,B"), (Lines{"DATA 3000 1000,B 18"}));
  EXPECT_EQ(Exchange(c, "REQUEST 1001,B"), (Lines{"DATA 3000 1001,B 52"}));
  EXPECT_EQ(Exchange(c, "REQUEST 1001"), (Lines{"ACK 0000 1001"}));
  EXPECT_EQ(Exchange(c, "POKE 2000.X 5"), (Lines{"ACK 0000 2000.X"}));
  EXPECT_EQ(Exchange(c, "POKE 2000.w 4660"), (Lines{"ACK 8000 2000.w"}));
  ASSERT_EQ(target::MiscSetup().pokes.size(), 1u);
  EXPECT_EQ(target::MiscSetup().pokes[0].size, 1);
  EXPECT_EQ(Exchange(c, "EXECUTE [hello]"), (Lines{"ACK 8000 EXECUTE"}));
  EXPECT_EQ(Exchange(c, "TERMINATE"), (Lines{"TERMINATE", "EOF"}));
  EXPECT_EQ(dde::Dde().conversationCount, 0);
}

TEST_F(SocketTest, LinksDuplicatesAndLimits) {
  SocketClient c(path_);
  Open(c);
  EXPECT_EQ(Exchange(c, "ADVISE 1000,W"), (Lines{"ACK 8000 1000,W"}));
  EXPECT_EQ(Exchange(c, "ADVISE 1000,L"), (Lines{"ACK 8000 1000,L"}));
  Boxes();
  EXPECT_EQ(Exchange(c, "ADVISE 1000,W"), (Lines{"ACK 0000 1000,W"}));
  EXPECT_EQ(Boxes(), (Lines{"[DDE Server] Link already established for 1000 "}));
  // One data message per link for the unchanged values, then none.
  Tick();
  EXPECT_EQ(c.Lines(), (Lines{"DATA 2000 1000,W 4660", "DATA 2000 1000,L 305419896"}));
  Tick();
  Tick();
  EXPECT_TRUE(c.Lines().empty());
  for (int i = 2; i < dde::kMaxLinks; ++i) {
    char item[16];
    std::snprintf(item, sizeof item, "%X", 0x2000 + 2 * i);
    ASSERT_EQ(Exchange(c, std::string("ADVISE ") + item), (Lines{std::string("ACK 8000 ") + item}));
  }
  EXPECT_EQ(Exchange(c, "ADVISE 4000"), (Lines{"ACK 0000 4000"}));
  EXPECT_EQ(Boxes(), (Lines{"[Server] Maximum advisories exceeded"}));
  // A fifth conversation is refused.
  std::vector<std::unique_ptr<SocketClient>> more;
  for (int i = 0; i < 4; ++i) {
    more.push_back(std::make_unique<SocketClient>(path_));
    EXPECT_EQ(Open(*more.back()), i < 3 ? "ACK 8000 HC16 shadow" : "ACK 0000") << i;
  }
}

// A counter the program counts up at 0x1000, and the poke handshake at 0x3000 (flag) and
// 0x2000 (the value the program reads).
void PutProgram(sim::EmulatorBoard* board) {
  const char* lines[] = {"LDD #A5A5", "STD 3000", "LDD 1000", "ADDD #1", "STD 1000", "LDD 2000", "STD 2002", "BRA 400"};
  uint32_t at = 0x400;
  for (const char* line : lines) {
    std::string hex;
    ASSERT_TRUE(cpu16::Assemble(at, line, hex)) << line;
    for (uint8_t b : cpu16::AsmHexToBytes(hex)) board->ram[at++] = b;
  }
}

TEST_F(SocketTest, ACounterOfARunningProgramAndAPokeItReads) {
  PutProgram(board);
  board->ram[0x1000] = board->ram[0x1001] = 0;
  ASSERT_EQ(target::ResetTarget(0, 0), 1);
  ASSERT_EQ(target::ResumeTarget(0), 1);
  SocketClient c(path_);
  Open(c);
  EXPECT_EQ(Exchange(c, "ADVISE 1000"), (Lines{"ACK 8000 1000"}));
  std::vector<long> values;
  for (int i = 0; i < 5; ++i) {
    platform::AdvanceVirtualClock(2000000);  // 2 ms of running
    Tick();
    for (const std::string& line : c.Lines()) values.push_back(std::stol(line.substr(line.rfind(' ') + 1)));
  }
  ASSERT_GE(values.size(), 3u);
  for (size_t i = 1; i < values.size(); ++i) EXPECT_NE(values[i], values[i - 1]);
  EXPECT_FALSE(target::TargetInBdm());
  // The poke waits for the program's ready value, lands, and the program copies it.
  EXPECT_EQ(Exchange(c, "POKE 2000.W 4321"), (Lines{"ACK 8000 2000.W"}));
  for (int i = 0; i < 3 && !target::MiscSetup().pokes.empty(); ++i) {
    platform::AdvanceVirtualClock(1000000);
    target::servicePokeQueue();
  }
  EXPECT_TRUE(target::MiscSetup().pokes.empty());
  platform::AdvanceVirtualClock(1000000);
  uint16_t copied = 0;
  ASSERT_TRUE(target::ReadTargetWord(target::kSpaceShadow, 0x2002, &copied));
  EXPECT_EQ(copied, 4321);
  EXPECT_FALSE(target::TargetInBdm());
}

TEST_F(SocketTest, VanishingAndMisbehavingClientsLeaveTheOthersServed) {
  SocketClient good(path_);
  SocketClient killed(path_);
  SocketClient rude(path_);
  SocketClient huge(path_);
  Open(good);
  Open(killed);
  Open(rude);
  Open(huge);
  EXPECT_EQ(Exchange(good, "ADVISE 1000"), (Lines{"ACK 8000 1000"}));
  EXPECT_EQ(Exchange(killed, "ADVISE 1000"), (Lines{"ACK 8000 1000"}));
  killed.Close();  // gone in the middle of an advise
  EXPECT_EQ(Exchange(rude, "FROBNICATE 1"), (Lines{"EOF"}));
  huge.SendRaw(std::string(platform::kDdeMaxLine + 10, 'A'));
  Poll();
  EXPECT_EQ(huge.Lines(), (Lines{"EOF"}));
  EXPECT_EQ(dde::Dde().conversationCount, 1);
  EXPECT_EQ(dde::Dde().linkCount, 1);
  Tick();
  EXPECT_EQ(good.Lines(), (Lines{"DATA 2000 1000 4660"}));
  board->ram[0x1001] = 0x35;
  Tick();
  EXPECT_EQ(good.Lines(), (Lines{"DATA 2000 1000 4661"}));
  // The freed places take new clients.
  SocketClient late(path_);
  EXPECT_EQ(Open(late), "ACK 8000 HC16 shadow");
}

TEST_F(SocketTest, AcknowledgementsFromThePeer) {
  SocketClient c(path_);
  Open(c);
  EXPECT_EQ(Exchange(c, "ADVISE 1000 ACKREQ"), (Lines{"ACK 8000 1000"}));
  Tick();
  EXPECT_EQ(c.Lines(), (Lines{"DATA A000 1000 4660"}));
  board->ram[0x1001] = 0x40;
  Tick();
  EXPECT_TRUE(c.Lines().empty());  // waiting for the peer's ack
  c.Send("ACK 8000 1000");
  Poll();
  Tick();
  EXPECT_EQ(c.Lines(), (Lines{"DATA A000 1000 4672"}));
  EXPECT_EQ(dde::Dde().links[0].acksReceived, 1);
}

// Acknowledged data belongs to the server until the answer or the time-out: neither a
// negative acknowledgement, nor the time-out, nor the end of the conversation may free a block
// twice (a freed handle is reused at once, here by the sentinel).
TEST_F(SocketTest, AcknowledgedDataIsFreedOnceWhateverTheAnswer) {
  for (const char* end : {"nack", "timeout", "terminate"}) {
    SocketClient c(path_);
    Open(c);
    Exchange(c, "ADVISE 1000 ACKREQ");
    board->ram[0x1001] = static_cast<uint8_t>(board->ram[0x1001] + 1);
    Tick();
    ASSERT_EQ(c.Lines().size(), 1u) << end;
    const platform::HGLOBAL sentinel = platform::GlobalAlloc(platform::GMEM_MOVEABLE, 16);
    ASSERT_NE(sentinel, 0);
    if (std::string(end) == "nack") {
      c.Send("ACK 0000 1000");
      Poll();
    } else if (std::string(end) == "timeout") {
      for (int i = 0; i * dde::Dde().intervalMs <= dde::kAckTimeoutMs; ++i) Tick();
    }
    Exchange(c, "TERMINATE");
    Poll();
    EXPECT_GT(platform::GlobalSize(sentinel), 0u) << end;
    platform::GlobalFree(sentinel);
    c.Close();
    Poll();
  }
  EXPECT_EQ(platform::GlobalMem().global.totalBytes, 0u);
}

TEST_F(SocketTest, ADeferredLinkWithAckRequestDoesNotWaitForAnAck) {
  SocketClient c(path_);
  Open(c);
  Exchange(c, "ADVISE 1000 ACKREQ DEFER");
  Tick();
  ASSERT_EQ(c.Lines().size(), 1u);
  board->ram[0x1001] = 0x99;
  Tick();
  EXPECT_EQ(c.Lines().size(), 1u);  // the change is announced at once
  EXPECT_EQ(dde::Dde().links[0].dataSent, 2);
  for (int i = 0; i * dde::Dde().intervalMs <= dde::kAckTimeoutMs; ++i) Tick();
  char name[32];
  EXPECT_GT(platform::GlobalGetAtomName(dde::Dde().links[0].item, name, sizeof name), 0u);  // still the link's
  EXPECT_STREQ(name, "1000");
}

TEST_F(SocketTest, TheDdeCommandListsTheLinksAndServeKeepsServing) {
  SocketClient c(path_);
  Open(c);
  Exchange(c, "ADVISE 1000,L ACKREQ");
  std::string out;
  ASSERT_TRUE(consolecall::Console("dde", {}, &out));
  EXPECT_NE(out.find("socket: " + path_ + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("1 conversations,  1 Active Links, interval 250 ms\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  shadow          1000,L  sent     0 acks     0 requests     0 failed 0 last "),
            std::string::npos) << out;
  EXPECT_NE(out.find(" ack\n"), std::string::npos) << out;
  // "serve" runs the message loop: the sampling timer sends the first value.
  ASSERT_TRUE(consolecall::Console("dde", {"serve", "600"}, &out));
  Poll();
  EXPECT_EQ(c.Lines(), (Lines{"DATA A000 1000,L 305419896"}));
  EXPECT_FALSE(consolecall::Console("dde", {"serve", "x"}, &out));
  EXPECT_FALSE(consolecall::Console("dde", {"status"}, &out));
}

}  // namespace
}  // namespace ddetest
