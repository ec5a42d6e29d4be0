// The entry point's steps, in the order the program has always started in; each step that
// belongs to a subsystem calls that subsystem's entry point (subsystem_hooks.h for those
// not built yet).
#include "shell/startup.h"

#include "loaders/eee.h"
#include "loaders/plugin_host.h"
#include "loaders/object_readers.h"
#include "platform/appdirs.h"
#include "platform/win.h"
#include "shell/abort_box.h"
#include "shell/child_windows.h"
#include "shell/colours.h"
#include "shell/command_window.h"
#include "shell/file_open.h"
#include "shell/cmdline.h"
#include "shell/frame.h"
#include "shell/frame_commands.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/polling.h"
#include "shell/port_access.h"
#include "shell/projects.h"
#include "shell/ribbon.h"
#include "registers/register_dialogs.h"
#include "shell/hardware_dialog.h"
#include "shell/settings_commands.h"
#include "shell/subsystem_hooks.h"
#include "shell/text_helpers.h"
#include "shell/window_classes.h"
#include "expr/dialogs.h"
#include "symbols/modules.h"
#include "views/list_windows.h"
#include "trace/trace_setup.h"
#include "target/port_link.h"

namespace shell {

using namespace platform;

StartupState& Startup() {
  static StartupState state;
  return state;
}

void ResetShell() {
  ResetPolling();
  ResetRibbon();
  ResetAbortBox();
  ResetChildWindows();
  ResetWindowClasses();
  ResetFrameCommands();
  ResetFrame();
  ResetHelp();
  ResetMessages();
  ResetLastError();
  ResetProjects();
  ResetPaths();
  ResetColours();
  ResetFileOpen();
  ResetPortAccess();
  ResetCommandWindow();
  ReleaseSingleInstance();
  SingleInstance().onActivate = nullptr;
  Startup() = StartupState{};
}

std::string IniFileNameFor(const std::string& programFile) {
  std::string base = programFile;
  size_t slash = base.find_last_of('/');
  if (slash != std::string::npos) base = base.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  if (base.empty()) base = "korb16";
  return SettingsFilePath(base + ".INI");
}

BOOL ShellMessageFilter(MSG* msg) {
  FrameState& f = Frame();
  if (f.mdiClient && TranslateMDISysAccel(f.mdiClient, msg)) return TRUE;
  if (f.accelerators && f.frame && !CommandInputKeepsKey(msg) && TranslateAccelerator(f.frame, f.accelerators, msg))
    return TRUE;
  if (RibbonDialogMessage(msg)) return TRUE;
  return FALSE;
}

int StartShell(HINSTANCE instance, const char* commandLine, const StartupOptions& options) {
  StartupState& s = Startup();
  FrameState& f = Frame();
  // 1. The instance and the debug flag; the target layer's messages go to our boxes.
  s.instance = instance;
  f.instance = instance;
  s.debug = IsDebugCommandLine(commandLine);
  s.batch = options.batch;
  s.programFile = ProgramFilePath();
  InstallTargetMessageHooks();
  // 2. The board's initialisation hook.
  if (InitBoardHardware() < 0) {
    ErrorBox("Couldn't initialize hardware");
    return 0;
  }
  // 3. The INI file name; it is the active settings file until a project opens.
  s.iniFile = IniFileNameFor(s.programFile);
  s.settingsFile = s.iniFile;
  // 4. The millisecond delay loop.
  target::CalibrateDelay();
  // 5. The interface version: the layer provides the 3.10 interface.
  s.windowsVersion = 310;
  // 6. Only one interactive instance works; a second one brings the first to the front.
  if (!options.batch) {
    std::string dir = options.instanceDir.empty() ? InstanceDirectory() : options.instanceDir;
    s.role = ClaimSingleInstance(dir);
    if (s.role == InstanceRole::Second) return 0;
  }
  // The settings dialogs' frame commands.
  InstallSettingsCommands();
  InstallHardwareCommands();
  registers::InstallRegisterCommands();
  symbols::InstallSymbolDatabase();
  loaders::InstallIeee695Reader();
  loaders::InstallPluginInterface();
  loaders::InstallObjectReaders();
  expr::InstallExpressionDialogs();
  views::InstallWatchCommand();
  trace::InstallTraceCommands();
  // 7. Classes and the colour settings.
  if (!RegisterWindowClasses(instance, s.programFile.c_str())) return 0;
  LoadColourSettings();
  // 8. The frame with its menu, window list and accelerators.
  f.menu = LoadMenu(instance, "MdiFrame");
  f.windowMenu = f.menu ? GetSubMenu(f.menu, kWindowMenuPosition) : 0;
  f.accelerators = LoadAccelerators(instance, "MdiFrame");
  const ClassRuntime& fc = WindowClasses().classes[kClassFrame];
  HWND frame = CreateWindow("MdiFrame", "KORB16", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, fc.x, fc.y, fc.width,
                            fc.height, 0, f.menu, instance, nullptr);
  // 9. The status ribbon, the help cursor, and the frame shown.
  if (frame) {
    f.ribbon = CreateStatusRibbon(frame);
    SendMessage(frame, kMsgRelayout, 0, 0);
  }
  SetupHelp(instance, s.programFile);
  if (!f.menu || !f.windowMenu || !f.accelerators || !frame || !f.mdiClient) return 0;
  SetMessageFilter(ShellMessageFilter);
  ShowWindow(frame, options.show);
  UpdateWindow(frame);
  s.started = true;
  return 1;
}

int RunShellMessageLoop() { return RunMessageLoop(); }

void FinishShell() {
  ExitBoardHardware();
  SetMessageFilter(nullptr);
  ReleaseSingleInstance();
  Startup().started = false;
}

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show) {
  (void)previous;
  StartupOptions options;
  options.show = show;
  if (!StartShell(instance, commandLine, options)) {
    FinishShell();
    return 0;
  }
  int code = RunShellMessageLoop();
  FinishShell();
  return code;
}

}  // namespace shell
