// Runs one console command the way a batch line does and returns its output, for the
// loaders' end-to-end tests.
// Left out: parsing a whole command line (the tests pass the arguments split).
#pragma once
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

}  // namespace consolecall
