// Splits the argument vector into the debug flag and the options, and holds the texts of
// --help and --version (the version comes from the build).
#include "shell/cmdline.h"

#include <cstring>

#ifndef KORB16_VERSION_TEXT
// Turns the arguments into a CommandLine in one pass from left to right and supplies the help and
// version texts. Problems are recorded in the error field while scanning goes on, so a caller has
// to test that field before acting on the others. The version below applies when the build defines
// none.
#define KORB16_VERSION_TEXT "0.0.0"
#endif

namespace shell {

bool IsDebugCommandLine(const char* commandLine) {
  return commandLine != nullptr && std::strcmp(commandLine, "debug") == 0;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the following argument by advancing the loop's own index, whatever that argument looks
    // like: "--junit --gui" makes "--gui" the report file and leaves gui false. The reference a
    // still names the option afterwards, because it was bound before the index moved.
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
      // Batch mode is set even if the text is missing; the error field then tells the two cases
      // apart.
      cl.batch = true;
      std::string cmds;
      if (next(&cmds)) cl.commands.push_back(cmds);
    } else if (a == "--screenshot") {
      next(&cl.screenshot);
    } else if (a == "--gui") {
      cl.gui = true;
    } else if (a == "--junit") {
      next(&cl.junit);
    } else if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (IsDebugCommandLine(a.c_str())) {
      cl.debug = true;
    } else if (cl.error.empty()) {
      // Searching from position 0 makes this a prefix test: "-y" is reported as an unknown option,
      // "foo" as an unknown argument. An error already recorded is kept.
      cl.error = (a.rfind("-", 0) == 0 ? "unknown option " : "unknown argument ") + a;
    }
  }
  return cl;
}

std::string UsageText() {
  return "Usage: korb16 [debug] [--gui] [-x COMMANDS]... [--batch FILE] [--junit FILE]\n"
         "       korb16 [debug] [--screenshot FILE]\n"
         "       korb16 --help | --version\n"
         "\n"
         "KORB16 debugs programs on 68HC16 (CPU16) microcontrollers. With no board attached it\n"
         "drives a built-in simulated emulator board. Without options it starts the GUI.\n"
         "\n"
         "  -x COMMANDS        run console commands (separated by \";\") without a display\n"
         "  --batch FILE       run the console commands in FILE without a display\n"
         "  --gui              run the -x and --batch commands in the GUI once it is up\n"
         "  --junit FILE       write the run's \"check\" commands as a JUnit XML report\n"
         "  --screenshot FILE  start the GUI, save a PNG of its window and end\n"
         "  --help             print this text and end\n"
         "  --version          print the version and end\n"
         "  debug              switch on the internal diagnostics\n"
         "\n"
         "The exit status is 0 when every command succeeded, 1 when one failed, 2 for a bad\n"
         "command line. The console commands are described in korb16(1).\n";
}

std::string VersionText() { return std::string("korb16 ") + KORB16_VERSION_TEXT + "\n"; }

}  // namespace shell
