// The program's command line. The word "debug" on its own, exactly so, switches on
// internal diagnostics; the Linux options (--batch FILE, -x COMMANDS, --screenshot FILE,
// --gui)
// are separate arguments and leave that flag alone.
// Deliberately left out: running the batch commands (the console does that).
#pragma once
#include <string>
#include <vector>

namespace shell {

struct CommandLine {
  bool debug = false;
  bool batch = false;           // --batch or -x given: no single-instance rule
  std::string batchFile;        // --batch FILE
  std::vector<std::string> commands;  // each -x text
  std::string screenshot;       // --screenshot FILE
  bool gui = false;             // --gui: the batch commands run in the GUI (Qt back end)
  std::vector<std::string> rest;      // anything else, in order
  std::string error;            // an option without its argument
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);  // args without argv[0]
// The entry point's own test: exactly "debug", case-sensitive.
bool IsDebugCommandLine(const char* commandLine);

}  // namespace shell
