// Splits the argument vector into the debug flag and the batch/screenshot options.
#include "shell/cmdline.h"

#include <cstring>

namespace shell {

bool IsDebugCommandLine(const char* commandLine) {
  return commandLine != nullptr && std::strcmp(commandLine, "debug") == 0;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto next = [&](std::string* into) {
      if (i + 1 < args.size()) {
        *into = args[++i];
        return true;
      }
      cl.error = "option " + a + " needs an argument";
      return false;
    };
    if (a == "--batch") {
      cl.batch = true;
      next(&cl.batchFile);
    } else if (a == "-x") {
      cl.batch = true;
      std::string cmds;
      if (next(&cmds)) cl.commands.push_back(cmds);
    } else if (a == "--screenshot") {
      next(&cl.screenshot);
    } else if (a == "--gui") {
      cl.gui = true;
    } else if (IsDebugCommandLine(a.c_str())) {
      cl.debug = true;
    } else {
      cl.rest.push_back(a);
    }
  }
  return cl;
}

}  // namespace shell
