// Runs one console command the way a batch line does and returns its output, for the
// loaders' end-to-end tests, and the run to main those tests share.
// Left out: parsing a whole command line (the tests pass the arguments split).
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/registry.h"

namespace consolecall {

inline bool Console(const char* name, const std::vector<std::string>& args, std::string* out) {
  console::RegisterAllCommands();
  const console::Command* c = console::FindCommand(name);
  if (!c) return false;
  std::ostringstream o, e;
  console::CommandContext ctx{o, e};
  const bool ok = c->fn(ctx, args);
  *out = o.str() + e.str();
  return ok;
}

// The end-to-end programs' run: reset, run to main at 0x210, and the stopping address (in
// main's first line, 0x210-0x213) shown as line 12 of "demo". Wrap the call in
// ASSERT_NO_FATAL_FAILURE.
inline void RunToMainLine() {
  std::string out;
  ASSERT_TRUE(Console("reset", {}, &out)) << out;
  ASSERT_TRUE(Console("goto", {"210"}, &out)) << out;
  ASSERT_TRUE(Console("pc", {}, &out)) << out;
  const size_t next = out.find("next=");
  ASSERT_NE(next, std::string::npos) << out;
  const std::string address = out.substr(next + 5, 5);
  EXPECT_GE(std::stoul(address, nullptr, 16), 0x210u) << out;
  EXPECT_LT(std::stoul(address, nullptr, 16), 0x214u) << out;
  ASSERT_TRUE(Console("line", {address}, &out)) << out;
  EXPECT_NE(out.find(" 12"), std::string::npos) << out;
  EXPECT_NE(out.find("demo"), std::string::npos) << out;
}

}  // namespace consolecall
