// A started program on the simulated board with its DDE server listening on a socket in a
// fresh directory, and clients that talk to it through real socket connections. The server
// runs on this thread: the clients write, Pump lets the transport and the message queue run,
// and the clients then read what arrived (without blocking).
#pragma once
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <memory>
#include <string>
#include <vector>

#include "dde/dde_server.h"
#include "platform/atoms.h"
#include "platform/dde_transport.h"
#include "platform/layer.h"
#include "platform/local_socket.h"
#include "tests/hardware/hardware_fixture.h"

namespace ddetest {

class SocketClient {
 public:
  explicit SocketClient(const std::string& path) : fd_(platform::ConnectLocalSocket(path)) {
    if (fd_ >= 0) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~SocketClient() { Close(); }
  bool ok() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  void Write(const std::string& bytes) {
    size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
      ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  void Send(const std::string& line) { Write(line + "\n"); }
  // Every whole line that has arrived; closed() tells whether the server closed the connection.
  std::vector<std::string> Read() {
    char buffer[65536];
    for (;;) {
      ssize_t n = fd_ >= 0 ? recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) : -1;
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) closed_ = true;
      if (n <= 0) break;
      in_.append(buffer, static_cast<size_t>(n));
    }
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = in_.find('\n', start)) != std::string::npos; start = nl + 1)
      lines.push_back(in_.substr(start, nl - start));
    in_.erase(0, start);
    return lines;
  }
  bool closed() const { return closed_; }

 private:
  int fd_ = -1;
  std::string in_;
  bool closed_ = false;
};

class DdeTest : public hwtest::HardwareTest {
 protected:
  void SetUp() override {
    hwtest::HardwareTest::SetUp();
    Settings({{"System/DDE poke enabled", "Yes"}, {"System/DDE poke flag at", "2000"}});
    Start();
    dde::ResetDde();
    path = shelltest::TestDirectory("dde") + "/korb16-dde.sock";
    ASSERT_TRUE(dde::StartDdeServer(path));
  }
  void TearDown() override {
    dde::ResetDde();
    platform::ResetDdeTransport();
    hwtest::HardwareTest::TearDown();
  }

  // The transport and the queue until nothing more happens.
  void Pump() {
    for (int i = 0; i < 20; ++i) {
      int lines = platform::PollDdeTransport();
      int messages = platform::DispatchPendingMessages();
      if (lines == 0 && messages == 0 && i > 2) break;
    }
  }
  // Sampling ticks: the virtual clock moves on, the timers run.
  void Run(uint32_t ms) {
    platform::RunFor(ms);
    Pump();
  }
  std::unique_ptr<SocketClient> Connect() {
    auto c = std::make_unique<SocketClient>(path);
    EXPECT_TRUE(c->ok());
    Pump();
    return c;
  }
  // A client in a conversation.
  std::unique_ptr<SocketClient> Converse() {
    auto c = Connect();
    c->Send("INITIATE HC16 shadow");
    Pump();
    auto lines = c->Read();
    EXPECT_EQ(lines, std::vector<std::string>{"CONNECTED HC16 shadow"});
    return c;
  }
  // Sends a line and returns what came back.
  std::vector<std::string> Ask(SocketClient& c, const std::string& line) {
    c.Send(line);
    Pump();
    return c.Read();
  }
  std::string AskOne(SocketClient& c, const std::string& line) {
    auto lines = Ask(c, line);
    return lines.size() == 1 ? lines[0] : "(" + std::to_string(lines.size()) + " lines)";
  }
  void Ram(uint32_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) board->ram[address++] = b;
  }
  static int LiveAtoms() {
    int n = 0;
    for (const auto& e : platform::Atoms().entries) n += e.refs > 0;
    return n;
  }

  std::string path;
};

}  // namespace ddetest
