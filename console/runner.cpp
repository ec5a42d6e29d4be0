// The batch runner: splitting scripts, running commands through the registry, and feeding
// the rest of a script to nested message loops through the headless back end's idle source.
//
// Deliberately left out: the commands themselves (cmd_*.cpp).
#include "console/runner.h"

#include "platform/backend.h"

#include <cctype>
#include <deque>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/layer.h"
#include "platform/msgbox.h"
#include "platform/window.h"

namespace console {

namespace {
struct RunnerState {
  std::string currentText;
  platform::HWND frame = 0;
  int errorBoxes = 0;        // error boxes shown since the program started
  int startupErrors = 0;     // of them, shown while the program started
  int excusedStartupErrors = 0;
  std::ostream* boxOut = nullptr;  // where boxes the headless back end does not print go
  int interactive = 0;             // command window runs in progress
};

RunnerState& Runner() {
  static RunnerState s;
  return s;
}

// A box that reports a failure: the stop icon, or a caption that says "error" ("Error",
// "Load error", "Write error", "Internal error", "Directory search error").
bool IsErrorBox(const std::string& caption, platform::UINT type) {
  if ((type & platform::MB_ICONMASK) == platform::MB_ICONHAND) return true;
  std::string lower = caption;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("error") != std::string::npos;
}

// Every box counts towards the command that raised it; the GUI's boxes are printed as the
// headless back end prints its own, so a --gui run's output reads the same.
void WatchBoxes(std::ostream* out) {
  Runner().boxOut = out;
  platform::SetMessageBoxObserver([](const std::string& caption, const std::string& text, platform::UINT type) {
    if (IsErrorBox(caption, type)) ++Runner().errorBoxes;
    if (Runner().boxOut && !platform::HeadlessBackendActive()) {
      *Runner().boxOut << "[" << caption << "] " << text << "\n" << std::flush;
    }
  });
}
}  // namespace

// A "#" starts a comment where it opens a command, or where it stands alone as a word
// ("go # run it"). Inside a word it is the assembler's immediate sign ("LDD #$1234") or a
// line reference ("#25").
static bool StartsComment(const std::string& script, size_t i, const std::string& cur) {
  if (cur.find_first_not_of(" \t\r") == std::string::npos) return true;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  return blank(cur.back()) && (i + 1 == script.size() || blank(script[i + 1]));
}

std::vector<std::string> SplitCommands(const std::string& script) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, comment = false;
  auto flush = [&]() {
    size_t a = cur.find_first_not_of(" \t\r");
    size_t b = cur.find_last_not_of(" \t\r");
    if (a != std::string::npos) out.push_back(cur.substr(a, b - a + 1));
    cur.clear();
  };
  for (size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (c == '\n') {
      quoted = comment = false;
      flush();
      continue;
    }
    if (comment) continue;
    if (quoted) {
      cur += c;
      if (c == '\\' && i + 1 < script.size() && script[i + 1] != '\n') {
        cur += script[++i];
      } else if (c == '"') {
        quoted = false;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      cur += c;
    } else if (c == ';') {
      flush();
    } else if (c == '#' && StartsComment(script, i, cur)) {
      comment = true;
    } else {
      cur += c;
    }
  }
  flush();
  return out;
}

std::vector<std::string> SplitWords(const std::string& command) {
  std::vector<std::string> words;
  std::string cur;
  bool in = false, quoted = false;
  for (size_t i = 0; i < command.size(); ++i) {
    char c = command[i];
    if (quoted) {
      if (c == '\\' && i + 1 < command.size() && (command[i + 1] == '"' || command[i + 1] == '\\')) {
        cur += command[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        cur += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      in = true;
    } else if (c == ' ' || c == '\t') {
      if (in) words.push_back(cur);
      cur.clear();
      in = false;
    } else {
      cur += c;
      in = true;
    }
  }
  if (in) words.push_back(cur);
  return words;
}

const std::string& CurrentCommandText() { return Runner().currentText; }

bool ExecuteCommand(const std::string& command, CommandContext& ctx) {
  RegisterAllCommands();
  std::vector<std::string> words = SplitWords(command);
  if (words.empty()) return true;
  const Command* c = FindCommand(words[0]);
  if (!c) {
    ctx.err << "unknown command: " << words[0] << "\n";
    return false;
  }
  std::string saved = Runner().currentText;
  size_t nameEnd = command.find_first_of(" \t");
  size_t rest = nameEnd == std::string::npos ? std::string::npos : command.find_first_not_of(" \t", nameEnd);
  Runner().currentText = rest == std::string::npos ? std::string() : command.substr(rest);
  words.erase(words.begin());
  const int boxesBefore = Runner().errorBoxes;
  bool ok = c->fn(ctx, words);
  // A command whose work ended in an error box has failed, whatever it returned.
  if (Runner().errorBoxes != boxesBefore) ok = false;
  Runner().currentText = saved;
  return ok;
}

void WatchErrorBoxes() { WatchBoxes(Runner().boxOut); }
InteractiveScope::InteractiveScope() { ++Runner().interactive; }
InteractiveScope::~InteractiveScope() { --Runner().interactive; }
bool InteractiveRun() { return Runner().interactive > 0; }

void ExcuseStartupError() {
  if (Runner().excusedStartupErrors < Runner().startupErrors) ++Runner().excusedStartupErrors;
}

void SetFrameWindow(platform::HWND frame) { Runner().frame = frame; }

platform::HWND FrameWindow() {
  if (Runner().frame && platform::IsWindow(Runner().frame)) return Runner().frame;
  return platform::FindWindow("MdiFrame", nullptr);
}

int RunScript(const std::string& script, std::ostream& out, std::ostream& err) {
  struct Script {
    std::deque<std::string> pending;
    bool failed = false;
    bool quit = false;
  } run;
  for (std::string& c : SplitCommands(script)) run.pending.push_back(c);
  platform::ClearQuit();  // a quit left over from an earlier script is not this one's
  CommandContext ctx{out, err};
  auto next = [&]() -> bool {
    if (run.quit || run.pending.empty()) return false;
    std::string cmd = run.pending.front();
    run.pending.pop_front();
    std::vector<std::string> words = SplitWords(cmd);
    if (!words.empty() && words[0] == "quit") {
      run.quit = true;
      run.pending.clear();
      platform::PostQuitMessage(0);
      return false;
    }
    platform::headless::NoteInput();
    if (!ExecuteCommand(cmd, ctx)) run.failed = true;
    out.flush();
    return true;
  };
  auto previous = platform::headless::Headless().idleSource;
  auto previousScript = platform::ScriptSource();
  std::ostream* previousBoxOut = Runner().boxOut;
  auto previousPeek = platform::ScriptPeek();
  WatchBoxes(&out);
  platform::SetScriptPeek([&run]() { return run.quit || run.pending.empty() ? std::string() : run.pending.front(); });
  // Commands that arrive while a nested loop waits are that loop's input; it dispatches the
  // messages they cause itself (through its own dialog handling).
  platform::headless::SetIdleSource(next);
  platform::SetScriptSource(next);
  while (!run.quit && !run.pending.empty()) {
    next();
    if (platform::QuitPending()) break;
    platform::DispatchPendingMessages();
  }
  platform::headless::SetIdleSource(previous);
  platform::SetScriptSource(previousScript);
  platform::SetScriptPeek(previousPeek);
  Runner().boxOut = previousBoxOut;
  if (!run.pending.empty() && !run.quit) {
    err << "the program quit before these commands ran:";
    for (const std::string& c : run.pending) err << " " << c << ";";
    err << "\n";
    run.failed = true;
  }
  return run.failed ? 1 : 0;
}

int RunBatch(const std::string& script, std::ostream& out, std::ostream& err, const std::function<bool()>& startUp,
             bool virtualClock) {
  platform::ResetClock(virtualClock);
  platform::SetBackend(nullptr);
  platform::headless::SetEcho(&out);
  RunnerState& r = Runner();
  r.startupErrors = r.excusedStartupErrors = 0;
  WatchBoxes(&out);
  const int boxesBefore = r.errorBoxes;
  if (startUp && !startUp()) {
    err << "korb16: the program could not start\n";
    platform::headless::SetEcho(nullptr);
    platform::SetMessageBoxObserver(nullptr);
    return 1;
  }
  platform::DispatchPendingMessages();
  r.startupErrors = r.errorBoxes - boxesBefore;
  int status = RunScript(script, out, err);
  if (r.startupErrors > r.excusedStartupErrors) {
    err << "korb16: the start reported an error (above), so this run fails\n";
    status = 1;
  }
  platform::headless::SetEcho(nullptr);
  platform::SetMessageBoxObserver(nullptr);
  r.boxOut = nullptr;
  return status;
}

bool ReadBatchFile(const std::string& path, std::string* text, std::ostream& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err << "korb16: cannot read the batch file " << path << "\n";
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return true;
}

int RunBatchFile(const std::string& path, std::ostream& out, std::ostream& err, const std::function<bool()>& startUp,
                 bool virtualClock, const std::string& moreCommands) {
  std::string text;
  if (!ReadBatchFile(path, &text, err)) return 2;
  // One script: the -x commands after the file's own, with the same echo of message boxes.
  if (!moreCommands.empty()) text += "\n" + moreCommands;
  return RunBatch(text, out, err, startUp, virtualClock);
}

}  // namespace console
