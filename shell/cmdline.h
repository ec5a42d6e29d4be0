// The program's command line. The word "debug" on its own, exactly so, switches on
// internal diagnostics; the Linux options (--batch FILE, -x COMMANDS, --screenshot FILE,
// --gui, --junit FILE, --help, --version) are separate arguments and leave that flag alone.
// Anything else is an error: the program prints its usage and ends with status 2.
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
  std::string junit;            // --junit FILE: the checks of the run as a JUnit report
  bool help = false;            // --help (or -h)
  bool version = false;         // --version
  std::string error;            // an option without its argument, or an unknown argument
};

// What --help prints (the usage line first); "korb16" stands for the program's name.
std::string UsageText();
// "korb16 VERSION".
std::string VersionText();

CommandLine ParseCommandLine(const std::vector<std::string>& args);  // args without argv[0]
// The entry point's own test: exactly "debug", case-sensitive.
bool IsDebugCommandLine(const char* commandLine);

}  // namespace shell
