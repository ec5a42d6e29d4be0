// The program's entry point. It reads the Linux options (--batch FILE, -x COMMANDS,
// --screenshot FILE, --gui, --junit FILE, --help, --version) and the word "debug" on its
// own, attaches the simulated emulator board, and then either runs the console's commands on the headless back end (batch modes) or
// starts the GUI on the Qt back end. Without a display and without QT_QPA_PLATFORM it says
// how to run offscreen or in batch mode instead of letting Qt abort.
//
// Deliberately left out: everything the program does once started (shell/startup.cpp).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "console/checks.h"
#include "console/runner.h"
#include "platform/appdirs.h"
#include "platform/data_files.h"
#include "platform/globalmem.h"
#include "platform/layer.h"
#include "platform/resources.h"
#include "shell/cmdline.h"
#include "shell/startup.h"
#include "sim/board/board.h"
#ifdef KORB16_WITH_QT
#include <dlfcn.h>
#include <unistd.h>

#include "platform/qt/qt_backend.h"
#endif

namespace {

bool StartProgram(bool batch, bool debug) {
  sim::AttachSimulatedBoard(0x200);
  console::InstallCommandWindow();
  shell::StartupOptions options;
  options.batch = batch;
  return shell::StartShell(0, debug ? "debug" : "", options) == 1;
}

// What is left at the end (windows the script did not close, movable blocks they own) goes
// now, before the program's static state does.
int Finish(int status) {
  platform::ResetWindowLayer();
  platform::ResetGlobalMem();
  return status;
}

#ifdef KORB16_WITH_QT
// The Qt back end, loaded only when the GUI starts: from beside the program in the build
// folder, from the plug-in directory once installed.
const platform::qt::QtEntryPoints* LoadQtBackend(std::string* error) {
  std::string path = platform::FindPluginFile(platform::qt::kQtModuleName);
  if (path.empty()) path = platform::ProgramDirectory() + "/" + platform::qt::kQtModuleName;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    *error = "cannot load the GUI back end " + path + ": " + (why ? why : "unknown error");
    return nullptr;
  }
  using Entry = const platform::qt::QtEntryPoints* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(module, platform::qt::kQtEntryName));
  if (!entry) {
    *error = path + " has no entry " + platform::qt::kQtEntryName;
    return nullptr;
  }
  return entry();
}
#endif

// --junit FILE: the checks of the run, written once it is over; a report that cannot be
// written fails the run.
int WithJUnitReport(const shell::CommandLine& cl, int status) {
  if (cl.junit.empty()) return status;
  std::string suite = "korb16";
  if (!cl.batchFile.empty()) {
    const size_t slash = cl.batchFile.find_last_of('/');
    suite += "." + cl.batchFile.substr(slash == std::string::npos ? 0 : slash + 1);
  }
  std::string error;
  if (!console::WriteJUnitReport(cl.junit, suite, &error)) {
    std::fprintf(stderr, "korb16: %s\n", error.c_str());
    return status ? status : 1;
  }
  return status;
}

std::string JoinCommands(const std::vector<std::string>& commands) {
  std::string all;
  for (const std::string& c : commands) all += c + "\n";
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  shell::CommandLine cl = shell::ParseCommandLine(args);
  if (!cl.error.empty()) {
    std::fprintf(stderr, "korb16: %s\n%s", cl.error.c_str(), shell::UsageText().c_str());
    return 2;
  }
  if (cl.help || cl.version) {
    std::fputs((cl.help ? shell::UsageText() : shell::VersionText()).c_str(), stdout);
    return 0;
  }
  std::string error;
  if (!platform::LoadResources(&error)) {
    std::fprintf(stderr, "korb16: %s\n", error.c_str());
    return 1;
  }
  const bool debug = cl.debug;
  if (cl.batch && !cl.gui) {
    if (!cl.screenshot.empty()) {
      std::fprintf(stderr, "korb16: --screenshot needs the GUI: add --gui to run the commands there\n");
      return 2;
    }
    auto startUp = [debug]() { return StartProgram(true, debug); };
    // Wall time, so that the simulated target runs while a script waits; the virtual clock
    // makes a run repeatable (the same output every time).
    const char* clock = std::getenv("KORB16_VIRTUAL_CLOCK");
    const bool virtualClock = clock && *clock && std::string(clock) != "0";
    int status = 0;
    if (!cl.batchFile.empty()) {
      status = console::RunBatchFile(cl.batchFile, std::cout, std::cerr, startUp, virtualClock,
                                     JoinCommands(cl.commands));
    } else {
      status = console::RunBatch(JoinCommands(cl.commands), std::cout, std::cerr, startUp, virtualClock);
    }
    shell::FinishShell();
    std::cout.flush();
    return Finish(WithJUnitReport(cl, status));
  }
#ifdef KORB16_WITH_QT
  std::string why;
  const platform::qt::QtEntryPoints* qt = LoadQtBackend(&why);
  if (!qt) {
    std::fprintf(stderr, "korb16: %s\n", why.c_str());
    return 1;
  }
  if (!qt->displayAvailable(&why)) {
    std::fprintf(stderr, "korb16: %s\n", why.c_str());
    return platform::qt::kNoDisplayExit;
  }
  platform::qt::QtRunOptions options;
  options.screenshotFile = cl.screenshot;
  if (cl.batch) {
    // --gui: the same commands, run in the GUI once it waits for input; a command that
    // opens a modal dialog hands the next commands to that dialog, as in batch mode.
    std::string script;
    if (!cl.batchFile.empty()) {
      if (!console::ReadBatchFile(cl.batchFile, &script, std::cerr)) return 2;
      script += "\n";
    }
    options.batchCommands = script + JoinCommands(cl.commands);
    options.batchRunner = [](const std::string& commands) {
      return console::RunScript(commands, std::cout, std::cerr);
    };
  }
  const bool batch = cl.batch;
  options.program = [debug, batch]() {
    if (!StartProgram(batch, debug)) {
      shell::FinishShell();
      return 0;
    }
    int code = shell::RunShellMessageLoop();
    shell::FinishShell();
    return code;
  };
  return Finish(WithJUnitReport(cl, qt->run(argc, argv, options)));
#else
  std::fprintf(stderr,
               "korb16: this build has no GUI; run batch commands instead:\n"
               "  korb16 -x \"windows\"\n  korb16 --batch FILE\n");
  return 2;
#endif
}
