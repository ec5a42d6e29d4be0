// The frame's command table and dispatch. Built-in entries carry out what the shell owns
// (windows, tiling, help line, about box, start-up reset flow); entries of subsystems that
// are not built yet answer with the "not implemented" box until those subsystems install
// their handlers.
#include "shell/frame_commands.h"

#include <map>

#include "platform/win.h"
#include "loaders/load_command.h"
#include "run/run_control.h"
#include "shell/about.h"
#include "shell/child_windows.h"
#include "shell/command_window.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "shell/subsystem_hooks.h"
#include "shell/tiling.h"
#include "shell/view_helpers.h"
#include "shell/window_layout.h"
#include "target/hardware_config.h"

namespace shell {

using namespace platform;

namespace {

bool NotBuilt(HWND frame, WPARAM, LPARAM) {
  NotImplemented(frame);
  return true;
}

bool Ignore(HWND, WPARAM, LPARAM) { return true; }

bool OpenWindow(HWND, WPARAM id, LPARAM) {
  const char* cls = nullptr;
  switch (id) {
    case 530: cls = "Program"; break;
    case 532: cls = "Data"; break;
    case 540: cls = "Registers"; break;
    case 541: cls = "ShadowRam"; break;
    case 545: cls = "Trace"; break;
    case 646: cls = "Source"; break;
    case 649: cls = "Stack"; break;
    default: return false;
  }
  CreateChildWindow(cls, kChildNormalDefault, nullptr, 0);
  return true;
}

bool CommandWindowCommand(HWND, WPARAM, LPARAM) {
  OpenCommandWindow();
  return true;
}

bool About(HWND frame, WPARAM, LPARAM) {
  ShowAboutDialog(frame);
  return true;
}

bool Exit(HWND frame, WPARAM, LPARAM) {
  SendMessage(frame, WM_CLOSE, 0, 0);
  return true;
}

// Steps after a reset command (559, 561, 562): tell the frame, and on the first start
// bring back the saved windows and start polling.
void AfterReset(HWND frame, bool resetOk) {
  SendMessage(frame, WM_COMMAND, 632, 0);
  FrameState& f = Frame();
  if (f.firstStart && resetOk) {
    f.firstStart = false;
    RestoreWindowLayout(target::BgndEnabled() ? 0 : 1);
    SendMessage(f.mdiClient, WM_MDIICONARRANGE, 0, 0);
    StartPolling();
  }
}

bool ResetAndBreak(HWND frame, WPARAM id, LPARAM) {
  bool ok = ResetChipForStartup(frame, static_cast<unsigned>(id)) != 0;
  if (!ok) OpenHardwareDialog(frame);
  AfterReset(frame, ok);
  return true;
}

bool StartupReset(HWND frame, WPARAM, LPARAM) {
  if (!target::BgndEnabled()) {
    int answer = QuestionBox(4, "Warning:\nThe emulator is started with BDM disabled!\nDo you want to change the SETUP?");
    if (answer == IDYES) OpenHardwareDialog(frame);
  }
  LoadTraceSettings();
  bool ok = true;
  bool skip = !ResetChipAtStartup() ||
              (!TargetHaltedForStartup() && QuestionBox(4, "OK to Reset Chip now?") == IDNO);
  if (!skip) {
    ok = ResetChipForStartup(frame, 562) != 0;
    if (!ok) OpenHardwareDialog(frame);
  }
  AfterReset(frame, ok);
  return true;
}

bool Zoom(HWND, WPARAM, LPARAM) {
  bool maximized = false;
  HWND child = GetActiveChild(&maximized);
  if (child) SendMessage(Frame().mdiClient, maximized ? WM_MDIRESTORE : WM_MDIMAXIMIZE, child, 0);
  return true;
}

bool NextWindow(HWND, WPARAM, LPARAM) {
  SendMessage(Frame().mdiClient, WM_MDINEXT, 0, 0);
  return true;
}

bool CloseChild(HWND, WPARAM, LPARAM) {
  HWND child = GetActiveChild();
  if (child) SendMessage(Frame().mdiClient, WM_MDIDESTROY, child, 0);
  return true;
}

bool Tile(HWND, WPARAM, LPARAM) {
  TileChildWindows(Frame().mdiClient);
  return true;
}

bool Cascade(HWND, WPARAM, LPARAM) {
  SendMessage(Frame().mdiClient, WM_MDICASCADE, 0, 0);
  return true;
}

bool ArrangeIcons(HWND, WPARAM, LPARAM) {
  SendMessage(Frame().mdiClient, WM_MDIICONARRANGE, 0, 0);
  return true;
}

// Opens the active child's system menu the way the keyboard does: Alt with the keypad minus.
bool ChildSystemMenu(HWND, WPARAM, LPARAM) {
  HWND child = GetActiveChild();
  if (child) SendMessage(child, WM_SYSCOMMAND, SC_KEYMENU, '-');
  return true;
}

bool ToggleHelpLine(HWND frame, WPARAM, LPARAM) {
  Frame().helpLineVisible = !Frame().helpLineVisible;
  SendMessage(frame, kMsgRelayout, 0, 0);
  return true;
}

bool Repaint(HWND, WPARAM, LPARAM) {
  BroadcastCommand(657, 0);
  return true;
}

// Run control posts "target started" (653) and "stopped" (654) to the frame; every child
// hears them, so a memory window that is not active still shows that it cannot read.
bool TellChildren(HWND, WPARAM id, LPARAM param) {
  BroadcastCommand(id, param);
  return true;
}

bool LocalMenuPopup(HWND frame, WPARAM, LPARAM) {
  FrameState& f = Frame();
  ClearPopupPosition();
  HMENU local = GetSubMenu(f.menu, LocalMenuPosition());
  if (local == 0) return true;
  RECT r{};
  GetWindowRect(frame, &r);
  TrackPopupMenu(local, TPM_LEFTALIGN, r.left + 325, r.top + 40, 0, frame, nullptr);
  return true;
}

bool HelpCommand(HWND, WPARAM, LPARAM) {
  ContextHelp();
  return true;
}

bool CloseAll(HWND, WPARAM, LPARAM) {
  CloseAllChildren(Frame().mdiClient);
  return true;
}

std::map<unsigned, FrameCommandFn> BuiltIn() {
  std::map<unsigned, FrameCommandFn> t;
  t[420] = About;
  t[421] = Exit;
  // File menu: load/save dialogs, register definitions, symbol database.
  for (unsigned id : {503u, 504u, 505u}) t[id] = NotBuilt;
  for (unsigned id : {422u, 500u, 502u, 506u, 507u}) t[id] = loaders::LoadMenuCommand;
  for (unsigned id : {530u, 532u, 540u, 541u, 545u, 646u, 649u}) t[id] = OpenWindow;
  // Watch, symbol lists, DDE status, evaluate, type list, inspect.
  for (unsigned id : {535u, 536u, 537u, 542u, 543u, 544u, 587u}) t[id] = NotBuilt;
  // The Run menu; 563 is the animation tick its timer posts.
  for (unsigned id = 550; id <= 565; ++id) t[id] = run::RunMenuCommand;
  t[559] = ResetAndBreak;
  t[561] = ResetAndBreak;
  t[562] = StartupReset;
  // Settings dialogs: paths, hardware, setup, project, trace, colours.
  for (unsigned id : {589u, 590u, 591u, 592u, 595u, 598u}) t[id] = NotBuilt;
  t[kCmdCommandWindow] = CommandWindowCommand;
  t[600] = Zoom;
  t[601] = NextWindow;
  t[603] = CloseChild;
  t[604] = Tile;
  t[605] = Cascade;
  t[606] = ArrangeIcons;
  t[630] = ChildSystemMenu;
  t[631] = ToggleHelpLine;
  t[632] = Ignore;  // after a reset: nothing of the shell's own to refresh
  t[653] = TellChildren;
  t[654] = TellChildren;
  t[657] = Repaint;
  t[672] = NotBuilt;  // start or stop tracing
  for (unsigned id = 681; id <= 684; ++id) t[id] = run::RunMenuCommand;  // breakpoint commands
  t[750] = LocalMenuPopup;
  t[900] = HelpCommand;
  t[910] = CloseAll;
  return t;
}

std::map<unsigned, FrameCommandFn>& Table() {
  static std::map<unsigned, FrameCommandFn> table = BuiltIn();
  return table;
}

}  // namespace

void SetFrameCommand(unsigned id, FrameCommandFn fn) {
  if (fn) {
    Table()[id] = fn;
  } else {
    Table().erase(id);
  }
}

FrameCommandFn GetFrameCommand(unsigned id) {
  auto it = Table().find(id);
  return it == Table().end() ? nullptr : it->second;
}

void ResetFrameCommands() { Table() = BuiltIn(); }

int AllowedWithBdmDisabled(unsigned id) {
  switch (id) {
    case 421: case 512: case 541: case 545: case 556: case 560: case 562:
    case 589: case 590: case 591: case 603: case 632: case 640: case 641: case 652:
    case 656: case 657: case 660: case 661: case 662: case 672: case 761: case 910:
      return 1;
    default:
      return id >= 700 && id <= 710 ? 1 : 0;
  }
}

LRESULT FrameCommand(HWND frame, WPARAM wParam, LPARAM lParam) {
  FrameState& f = Frame();
  unsigned id = CommandId(wParam);
  if (!target::BgndEnabled() && !AllowedWithBdmDisabled(id)) {
    return DefFrameProc(frame, f.mdiClient, WM_COMMAND, wParam, lParam);
  }
  if (FrameCommandFn fn = GetFrameCommand(id)) {
    if (fn(frame, id, lParam)) return 0;
  }
  HWND child = GetActiveChild();
  if (child) {
    LRESULT r = SendMessage(child, WM_COMMAND, wParam, lParam);
    (void)r;
  }
  return DefFrameProc(frame, f.mdiClient, WM_COMMAND, wParam, lParam);
}

void CloseAllChildren(HWND mdiClient) {
  if (mdiClient == 0) return;
  std::vector<HWND> children;
  for (HWND w = GetWindow(mdiClient, GW_CHILD); w != 0; w = GetWindow(w, GW_HWNDNEXT)) children.push_back(w);
  // Each window's state and placement as the user left it, taken before any is closed:
  // destroying a maximized child maximizes the next one, which must not be saved that way.
  for (HWND w : children) {
    ChildData* d = FindChildData(w);
    if (!d || GetWindow(w, GW_OWNER) != 0) continue;
    d->closeState = WindowState(w);
    d->closeRect = ChildRectInClient(w);
    d->hasCloseRect = true;
  }
  for (HWND w : children) {
    if (!IsWindow(w) || GetWindow(w, GW_OWNER) != 0) continue;
    if (IsIconic(w)) SendMessage(mdiClient, WM_MDIRESTORE, w, 0);
    if (!SendMessage(w, WM_QUERYENDSESSION, 0, 0)) continue;
    SendMessage(mdiClient, WM_MDIDESTROY, w, 0);
  }
}

}  // namespace shell
