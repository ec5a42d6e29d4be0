// The per-user single-instance rule: a second start asks the first to come forward and
// exits; a lock left by a crashed instance does not block the next start.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "shell/single_instance.h"

namespace {

std::string FreshDirectory(const char* tag) {
  const char* base = std::getenv("KORB16_TEST_TMP");
  std::string root = base && *base ? base : "/tmp";
  mkdir(root.c_str(), 0700);
  std::string pattern = root + "/" + tag + "-XXXXXX";
  std::string dir = mkdtemp(pattern.data()) ? pattern : std::string();
  if (!dir.empty()) chmod(dir.c_str(), 0700);
  return dir;
}

// Runs body in a child process that starts with no instance state of its own.
int InChild(int (*body)(const std::string&), const std::string& dir) {
  pid_t pid = fork();
  if (pid == 0) {
    shell::SingleInstance() = shell::SingleInstanceState{};
    _exit(body(dir));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST(SingleInstance, SecondStartAsksTheFirstToComeForward) {
  std::string dir = FreshDirectory("instance");
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(shell::ClaimSingleInstance(dir), shell::InstanceRole::First);
  int activations = 0;
  shell::SingleInstance().onActivate = [&activations] { ++activations; };
  int code = InChild([](const std::string& d) { return shell::ClaimSingleInstance(d) == shell::InstanceRole::Second ? 0 : 1; },
                     dir);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(shell::PollInstanceRequests(), 1);
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(shell::PollInstanceRequests(), 0);
  shell::ReleaseSingleInstance();
  shell::SingleInstance().onActivate = nullptr;
}

TEST(SingleInstance, LockOfACrashedInstanceDoesNotBlock) {
  std::string dir = FreshDirectory("stale");
  ASSERT_FALSE(dir.empty());
  // The child takes the lock and dies without cleaning up.
  int code = InChild([](const std::string& d) { return shell::ClaimSingleInstance(d) == shell::InstanceRole::First ? 0 : 1; },
                     dir);
  ASSERT_EQ(code, 0);
  struct stat st;
  EXPECT_EQ(stat((dir + "/korb16.sock").c_str(), &st), 0);  // left behind
  EXPECT_EQ(shell::ClaimSingleInstance(dir), shell::InstanceRole::First);
  EXPECT_GE(shell::SingleInstance().listenFd, 0);
  EXPECT_EQ(stat((dir + "/korb16.sock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  shell::ReleaseSingleInstance();
}

TEST(SingleInstance, NoDirectoryMeansNoRule) {
  EXPECT_EQ(shell::ClaimSingleInstance(""), shell::InstanceRole::Unguarded);
}

}  // namespace
