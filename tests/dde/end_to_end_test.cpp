// The DDE server with a program running on the simulated target: a hot link on its counter
// sees it change, and a poke lands through the flag handshake where the program reads it.
#include "cpu16/asm.h"
#include "platform/messages.h"
#include "shell/frame.h"
#include "shell/polling.h"
#include "shell/subsystem_hooks.h"
#include "target/register_model.h"
#include "target/target_control.h"
#include "tests/dde/dde_fixture.h"

namespace ddetest {
namespace {

class DdeEndToEnd : public DdeTest {
 protected:
  // 400: count in 3000, signal "ready for pokes" in the flag word 2000, copy 3002 to 3004.
  void LoadCounterProgram() {
    uint32_t at = 0x400;
    for (const char* line : {"INCW $3000", "LDD #$A5A5", "STD $2000", "LDD $3002", "STD $3004", "BRA $400"}) {
      std::string hex;
      ASSERT_TRUE(cpu16::Assemble(at, line, hex)) << line << ": " << cpu16::GetAsmError();
      for (uint8_t b : cpu16::AsmHexToBytes(hex)) board->ram[at++] = b;
    }
    target::SetPcInImage(0x400, 0);
    shell::StartPolling();
    platform::SendMessage(shell::Frame().frame, platform::WM_COMMAND, 552, 0);  // Go
    Pump();
    ASSERT_FALSE(target::TargetInBdm());
  }
  static long Value(const std::string& dataLine) {
    const size_t at = dataLine.rfind(' ');
    return std::strtol(dataLine.c_str() + at + 1, nullptr, 10);
  }
};

TEST_F(DdeEndToEnd, AnAdviseSeesTheCounterAndAPokeReachesTheProgram) {
  LoadCounterProgram();
  auto c = Converse();
  EXPECT_EQ(AskOne(*c, "ADVISE 3000,W"), "ACK + 3000,W");
  std::vector<long> seen;
  for (int tick = 0; tick < 4; ++tick) {
    Run(260);
    for (const std::string& line : c->Read()) {
      ASSERT_EQ(line.rfind("DATA 3000,W - ", 0), 0u) << line;
      seen.push_back(Value(line));
    }
  }
  ASSERT_GE(seen.size(), 3u);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]);

  EXPECT_EQ(AskOne(*c, "POKE 3002.W 4711"), "ACK + 3002.W");
  Run(600);  // the polling timer writes it at the program's signal
  c->Read();
  EXPECT_FALSE(target::TargetInBdm());  // the program runs on
  EXPECT_TRUE(target::MiscSetup().pokes.empty());
  Run(100);
  auto answer = Ask(*c, "REQUEST 3004,W");
  ASSERT_FALSE(answer.empty());
  EXPECT_EQ(answer.back(), "DATA 3004,W R 4711\\r\\n");
}

}  // namespace
}  // namespace ddetest
