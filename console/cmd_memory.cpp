// Console commands over the memory window and the memory commands. "dump ADDR [ROWS] [FMT]"
// shows ADDR in a Data window (the first one open, else a new one) and prints its rows as
// painted, from the window's top. "fill START END PATTERN", "search START END PATTERN [back]"
// and "move FROM TO LEN" open the real dialog from that window, type the fields, click OK
// and print what came of it: the address a search found, or the boxes shown ("[Caption]
// text"); a dialog that stays open after OK is cancelled and the command fails.
// Left out: search next and previous, which are keys of the window (key Ctrl+X, Ctrl+P).
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <strings.h>
#include <vector>

#include "console/arguments.h"
#include "console/command_sets.h"
#include "console/dialog_driver.h"
#include "console/registry.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/layer.h"
#include "platform/messages.h"
#include "platform/win.h"
#include "platform/window.h"
#include "shell/child_windows.h"
#include "shell/frame.h"
#include "shell/view_helpers.h"
#include "target/port_link.h"
#include "views/memory_commands.h"
#include "views/memory_format.h"
#include "views/memory_window.h"

namespace console {
namespace {

using platform::HWND;

constexpr int kDefaultRows = 8;
constexpr unsigned long kMaxRows = 2048;

// Short names of the formats, in format order, beside their numbers and menu texts.
constexpr const char* kFormatNames[views::kFormatCount] = {
    "ascii", "binary", "hex8", "int8", "uint8", "hex16", "int16", "uint16", "hex32", "int32", "uint32", "float", "double"};

int FormatFromText(const std::string& text) {
  char* end = nullptr;
  long n = std::strtol(text.c_str(), &end, 10);
  if (!text.empty() && *end == '\0') return n >= 0 && n < views::kFormatCount ? static_cast<int>(n) : -1;
  for (int f = 0; f < views::kFormatCount; ++f) {
    if (strcasecmp(text.c_str(), kFormatNames[f]) == 0 || strcasecmp(text.c_str(), views::GetMemoryFormat(f).menuText) == 0)
      return f;
  }
  return -1;
}

// The Data window the commands use: the first one open, else a new one; made active.
HWND DataWindow() {
  HWND client = shell::Frame().mdiClient;
  if (client == 0) return 0;
  HWND w = shell::FindSiblingWindow(0, "Data");
  if (!w) w = shell::CreateChildWindow("Data", shell::kChildNormalDefault, nullptr, 0);
  if (w) platform::SendMessage(client, platform::WM_MDIACTIVATE, w, 0);
  return w;
}

bool CmdDump(CommandContext& ctx, const std::vector<std::string>& args) {
  uint32_t address = 0;
  if (args.empty() || args.size() > 3 || !ParseHexArgument(args[0], &address, 6)) {
    ctx.err << "usage: dump ADDR [ROWS] [FMT] (ADDR hexadecimal; FMT 0-12 or ascii, binary, hex8, int8, "
               "uint8, hex16, int16, uint16, hex32, int32, uint32, float, double)\n";
    return false;
  }
  unsigned long rows = kDefaultRows;
  if (args.size() >= 2) {
    char* end = nullptr;
    rows = std::strtoul(args[1].c_str(), &end, 10);
    if (args[1].empty() || *end != '\0' || rows == 0 || rows > kMaxRows) {
      ctx.err << "dump: not a row count: " << args[1] << '\n';
      return false;
    }
  }
  int format = -1;
  if (args.size() == 3 && (format = FormatFromText(args[2])) < 0) {
    ctx.err << "dump: not a display format: " << args[2] << '\n';
    return false;
  }
  HWND w = DataWindow();
  if (!w) {
    ctx.err << "dump: no Data window can be opened\n";
    return false;
  }
  if (format >= 0) platform::SendMessage(w, platform::WM_COMMAND, static_cast<platform::WPARAM>(views::kFormatMenuBase + format), 0);
  platform::SendMessage(w, platform::WM_COMMAND, 656, static_cast<platform::LPARAM>(address));
  platform::DispatchPendingMessages();
  views::MemoryWindowState* st = views::LockMemoryWindow(w);
  if (!st) return false;
  std::vector<std::string> lines = views::MemoryRows(*st, static_cast<int>(rows));
  views::UnlockMemoryWindow(w);
  for (const std::string& line : lines) ctx.out << line << '\n';
  return true;
}

// Opens the dialog of `command` in the Data window, fills the fields, clicks OK and then
// Cancel when the dialog is still open. Returns false when it did not open; *closed tells
// whether OK closed it; boxes receives the boxes shown.
bool DriveDialog(unsigned command, const std::vector<std::pair<int, std::string>>& fields, bool byLength, bool* closed,
                 std::vector<std::string>& boxes) {
  HWND window = DataWindow();
  if (!window || !target::TargetInBdm()) return false;
  *closed = false;
  return DriveModalDialog(
      nullptr, [&] { platform::SendMessage(window, platform::WM_COMMAND, command, 0); },
      [&](HWND dialog) {
        for (const auto& [id, text] : fields) platform::SetDlgItemText(dialog, id, text.c_str());
        platform::CheckRadioButton(dialog, views::kRangeEndRadio, views::kRangeLengthRadio,
                                   byLength ? views::kRangeLengthRadio : views::kRangeEndRadio);
        ClickDialogButton(dialog, platform::IDOK);
        *closed = views::MemoryCommands().dialogEnded && views::MemoryCommands().dialogOk;
        if (!views::MemoryCommands().dialogEnded) ClickDialogButton(dialog, platform::IDCANCEL);
      },
      boxes);
}

// The boxes shown, unless the run's echo printed them already; a dialog that stayed open
// without a box says so.
void PrintBoxes(CommandContext& ctx, const std::vector<std::string>& boxes, bool closed, const char* name) {
  if (!closed && boxes.empty()) ctx.err << name << ": the dialog stayed open; nothing was done\n";
  PrintDialogBoxes(ctx, boxes);
}

std::string Rest(const std::vector<std::string>& args, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to; ++i) {
    if (i > from) text += ' ';
    text += args[i];
  }
  return text;
}

bool CmdFill(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() < 3) {
    ctx.err << "usage: fill START END PATTERN\n";
    return false;
  }
  bool closed = false;
  std::vector<std::string> boxes;
  if (!DriveDialog(510, {{views::kRangeStart, args[0]}, {views::kRangeEnd, args[1]}, {views::kPatternField, Rest(args, 2, args.size())}},
                   false, &closed, boxes)) {
    ctx.err << "fill: the Fill dialog cannot be opened now (the target must be halted)\n";
    return false;
  }
  PrintBoxes(ctx, boxes, closed, "fill");
  return closed && boxes.empty();
}

bool CmdSearch(CommandContext& ctx, const std::vector<std::string>& args) {
  size_t end = args.size();
  bool back = end >= 4 && strcasecmp(args[end - 1].c_str(), "back") == 0;
  if (back) --end;
  if (end < 3) {
    ctx.err << "usage: search START END PATTERN [back]\n";
    return false;
  }
  views::MemoryCommands().nextSearchForward = back ? 0 : 1;
  bool closed = false;
  std::vector<std::string> boxes;
  bool opened = DriveDialog(517, {{views::kRangeStart, args[0]}, {views::kRangeEnd, args[1]}, {views::kPatternField, Rest(args, 2, end)}},
                            false, &closed, boxes);
  views::MemoryCommands().nextSearchForward = 1;
  if (!opened) {
    ctx.err << "search: the Search dialog cannot be opened now (the target must be halted)\n";
    return false;
  }
  const views::SearchRecord& r = views::MemoryCommands().record;
  bool found = closed && views::MemoryCommands().haveRecord && r.hit && boxes.empty();
  if (found) {
    char text[32];
    std::snprintf(text, sizeof text, "found at %lX", static_cast<unsigned long>(r.lastHit));
    ctx.out << text << '\n';
  }
  PrintBoxes(ctx, boxes, closed, "search");
  return found;
}

bool CmdMove(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() != 3) {
    ctx.err << "usage: move FROM TO LEN (LEN hexadecimal)\n";
    return false;
  }
  bool closed = false;
  std::vector<std::string> boxes;
  if (!DriveDialog(520, {{views::kRangeStart, args[0]}, {views::kRangeEnd, args[2]}, {views::kPatternField, args[1]}}, true,
                   &closed, boxes)) {
    ctx.err << "move: the Move dialog cannot be opened now (the target must be halted)\n";
    return false;
  }
  PrintBoxes(ctx, boxes, closed, "move");
  return closed && boxes.empty();
}

}  // namespace

void RegisterMemoryCommands() {
  RegisterCommand({"dump", "dump ADDR [ROWS] [FMT]", CmdDump});
  RegisterCommand({"fill", "fill START END PATTERN", CmdFill});
  RegisterCommand({"search", "search START END PATTERN [back]", CmdSearch});
  RegisterCommand({"move", "move FROM TO LEN", CmdMove});
}

}  // namespace console
