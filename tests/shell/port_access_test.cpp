// The port access setting: the simulated board by default, and a clear refusal (with the
// simulated board kept) when direct port access is asked for without the right to it.
#include <unistd.h>

#include "platform/portbus.h"
#include "shell/port_access.h"
#include "shell/settings.h"
#include "shell_fixture.h"
#include "target/port_link.h"

namespace {

using shelltest::ShellTest;

TEST_F(ShellTest, PortAccessDefaultsToTheSimulatedBoard) {
  Start();
  EXPECT_EQ(platform::CurrentPortBackend(), platform::PortBackend::Simulated);
  EXPECT_TRUE(sim::SimulatedBoardAttached());
  EXPECT_EQ(shell::SelectPortAccess(), 1);
}

TEST_F(ShellTest, DirectPortAccessWithoutTheRightIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root may be granted the ports";
  Start();
  shell::WriteIniSetting("Hardware", "Port Access", "Direct");
  EXPECT_EQ(shell::SelectPortAccess(), 0);
  EXPECT_EQ(platform::CurrentPortBackend(), platform::PortBackend::Simulated);
  EXPECT_TRUE(sim::SimulatedBoardAttached());
  const auto log = platform::headless::TakeLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("simulated emulator board is used instead"), std::string::npos);
}

}  // namespace
