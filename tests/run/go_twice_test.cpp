// "go; go" in a batch script: the second go leaves the running target running instead of
// breaking it (Go on a running target is the F9 toggle's Break), and a go after the target
// stopped on a breakpoint starts it again.
#include <sstream>

#include "console/registry.h"
#include "tests/run/run_fixture.h"

namespace runtest {
namespace {

class GoTwiceTest : public RunTest {
 protected:
  std::string Run(const char* name, std::vector<std::string> args = {}) {
    console::RegisterAllCommands();
    std::ostringstream out, err;
    console::CommandContext ctx{out, err};
    EXPECT_TRUE(console::FindCommand(name)->fn(ctx, args)) << name << ": " << err.str();
    return out.str();
  }
};

TEST_F(GoTwiceTest, EveryGoLeavesTheTargetRunning) {
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Run("go"), "RUNNING\n");
    EXPECT_TRUE(sim::BoardCpuRunning(*board));
  }
  EXPECT_EQ(Run("break").rfind("READY PC=", 0), 0u);
  EXPECT_FALSE(sim::BoardCpuRunning(*board));
}

TEST_F(GoTwiceTest, GoAfterAnUnprocessedStopStartsAgain) {
  Run("bp", {"414"});
  EXPECT_EQ(Run("go"), "RUNNING\n");
  platform::AdvanceVirtualClock(1000000);  // the loop reaches the breakpoint; no tick yet
  ASSERT_TRUE(target::TargetInBdm());
  EXPECT_EQ(Run("go"), "RUNNING\n");
  EXPECT_TRUE(sim::BoardCpuRunning(*board));
}

}  // namespace
}  // namespace runtest
