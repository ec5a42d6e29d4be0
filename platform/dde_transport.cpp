// The DDE socket transport (see dde_transport.h): connections, their client windows and the
// text lines of the protocol in docs/dde.md.
//
// Ownership follows the DDE rules of the server's side: every message this side posts gets a
// fresh atom, which the server deletes or hands back in its answer; this side deletes the
// atoms of the answers (WM_DDE_ACK, and WM_DDE_DATA without an acknowledgement request), and
// frees an options or poke block only when the server refused it. Data that asks for an
// acknowledgement stays with the server, which frees it and deletes its atom when the
// acknowledgement arrives or its time runs out, so a late acknowledgement can never free a
// block twice. The command block of an execute is freed when its acknowledgement arrives.
#include "platform/dde_transport.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/atoms.h"
#include "platform/clock.h"
#include "platform/dde.h"
#include "platform/globalmem.h"
#include "platform/local_socket.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace platform {

namespace {

constexpr const char* kClientClass = "DdeClient";

DdeConnection* ConnectionOf(HWND window) {
  for (DdeConnection& c : DdeTransport().connections)
    if (c.window == window) return &c;
  return nullptr;
}

void Flush(DdeConnection& c) {
  while (c.fd >= 0 && !c.out.empty()) {
    ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      c.out.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    close(c.fd);  // the peer is gone; the next poll ends its conversation
    c.fd = -2;
    return;
  }
}

void Say(DdeConnection& c, const std::string& line) {
  if (c.fd < 0) return;
  c.out += line;
  c.out += '\n';
  Flush(c);
}

std::string AtomName(ATOM atom) {
  char name[256];
  if (atom == 0 || GlobalGetAtomName(atom, name, sizeof name) == 0) return "";
  return name;
}

// Names the peer writes: 1..255 visible characters without blanks.
bool ValidName(const std::string& s) {
  if (s.empty() || s.size() > 255) return false;
  for (unsigned char ch : s)
    if (ch <= 0x20 || ch >= 0x7F) return false;
  return true;
}

void Answered(DdeConnection& c) {
  c.pending = DdePending::None;
  c.pendingBlock = 0;
  c.pendingItem.clear();
}

// The server window is gone or refused the post: this side answers for it.
void RefusedLocally(DdeConnection& c, ATOM atom) {
  if (atom) GlobalDeleteAtom(atom);
  if (c.pendingBlock) GlobalFree(c.pendingBlock);
  if (c.pending == DdePending::Execute) {
    Say(c, "EXECACK -");
  } else {
    Say(c, "ACK - " + c.pendingItem);
  }
  Answered(c);
}

void Post(DdeConnection& c, UINT message, WORD lo, ATOM atom) {
  if (!PostMessage(c.server, message, c.window, MAKELPARAM(lo, atom))) RefusedLocally(c, atom);
}

void EndConversation(DdeConnection& c) {
  c.server = 0;
  c.terminateSent = false;
  if (c.pending != DdePending::None) Answered(c);
}

void Initiate(DdeConnection& c, const std::vector<std::string>& f) {
  if (c.server) {
    Say(c, "ERROR already in a conversation");
    return;
  }
  const std::string app = f.size() > 1 && f[1] != "*" ? f[1] : "";
  const std::string topic = f.size() > 2 && f[2] != "*" ? f[2] : "";
  ATOM aApp = app.empty() ? 0 : GlobalAddAtom(app.c_str());
  ATOM aTopic = topic.empty() ? 0 : GlobalAddAtom(topic.c_str());
  const HWND window = c.window;
  std::vector<HWND> targets;
  EnumWindows([](HWND w, LPARAM p) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&targets));
  c.initiating = true;
  for (HWND w : targets) {
    if (w == window || !IsWindow(w)) continue;
    SendMessage(w, WM_DDE_INITIATE, window, MAKELPARAM(aApp, aTopic));
    if (ConnectionOf(window) && ConnectionOf(window)->server) break;
  }
  if (aApp) GlobalDeleteAtom(aApp);
  if (aTopic) GlobalDeleteAtom(aTopic);
  DdeConnection* again = ConnectionOf(window);
  if (!again) return;
  again->initiating = false;
  if (!again->server) Say(*again, "REFUSED");
}

// Options of ADVISE and REQUEST: ACKREQ, DEFERUPD, FORMAT=n.
bool Options(const std::vector<std::string>& f, size_t from, WORD* flags, WORD* format, bool adviseFlags) {
  *flags = 0;
  *format = CF_TEXT;
  for (size_t i = from; i < f.size(); ++i) {
    if (adviseFlags && f[i] == "ACKREQ") {
      *flags |= DDE_FACKREQ;
    } else if (adviseFlags && f[i] == "DEFERUPD") {
      *flags |= DDE_FDEFERUPD;
    } else if (f[i].rfind("FORMAT=", 0) == 0) {
      char* end = nullptr;
      long v = std::strtol(f[i].c_str() + 7, &end, 10);
      if (end == f[i].c_str() + 7 || *end || v < 0 || v > 0xFFFF) return false;
      *format = static_cast<WORD>(v);
    } else {
      return false;
    }
  }
  return true;
}

// The text after the first `fields` fields (POKE and EXECUTE), unescaped; empty when absent.
bool RestText(const std::string& line, size_t fields, std::string* text) {
  size_t pos = 0;
  for (size_t i = 0; i < fields; ++i) {
    pos = line.find(' ', pos);
    if (pos == std::string::npos) {
      text->clear();
      return true;
    }
    ++pos;
  }
  return UnescapeDdeText(line.substr(pos), text);
}

// A request line; false when it is malformed (the connection closes).
bool Request(DdeConnection& c, const std::vector<std::string>& f, const std::string& line) {
  const std::string& cmd = f[0];
  if (!c.server) {
    Say(c, "ERROR no conversation");
    return true;
  }
  if (cmd == "ADVISE" || cmd == "REQUEST") {
    WORD flags = 0;
    WORD format = 0;
    if (f.size() < 2 || !ValidName(f[1]) || !Options(f, 2, &flags, &format, cmd == "ADVISE")) return false;
    c.pendingItem = f[1];
    ATOM atom = GlobalAddAtom(f[1].c_str());
    if (cmd == "REQUEST") {
      c.pending = DdePending::Request;
      Post(c, WM_DDE_REQUEST, format, atom);
      return true;
    }
    c.pending = DdePending::Advise;
    c.pendingBlock = NewDdeBlock(flags, format, nullptr);
    if (!c.pendingBlock) {
      RefusedLocally(c, atom);
      return true;
    }
    Post(c, WM_DDE_ADVISE, c.pendingBlock, atom);
    return true;
  }
  if (cmd == "UNADVISE") {
    if (f.size() > 2 || (f.size() == 2 && !ValidName(f[1]))) return false;
    c.pending = DdePending::Unadvise;
    c.pendingItem = f.size() == 2 ? f[1] : "";
    Post(c, WM_DDE_UNADVISE, 0, f.size() == 2 ? GlobalAddAtom(f[1].c_str()) : 0);
    return true;
  }
  if (cmd == "POKE") {
    std::string text;
    if (f.size() < 2 || !ValidName(f[1]) || !RestText(line, 2, &text)) return false;
    c.pending = DdePending::Poke;
    c.pendingItem = f[1];
    ATOM atom = GlobalAddAtom(f[1].c_str());
    c.pendingBlock = NewDdeBlock(DDE_FRELEASE, CF_TEXT, text.c_str());
    if (!c.pendingBlock) {
      RefusedLocally(c, atom);
      return true;
    }
    Post(c, WM_DDE_POKE, c.pendingBlock, atom);
    return true;
  }
  if (cmd == "EXECUTE") {
    std::string text;
    if (!RestText(line, 1, &text)) return false;
    c.pending = DdePending::Execute;
    c.pendingBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(text.size() + 1));
    if (!c.pendingBlock) {
      RefusedLocally(c, 0);
      return true;
    }
    if (auto* p = static_cast<char*>(GlobalLock(c.pendingBlock))) {
      std::memcpy(p, text.c_str(), text.size() + 1);
      GlobalUnlock(c.pendingBlock);
    }
    if (!PostMessage(c.server, WM_DDE_EXECUTE, c.window, MAKELPARAM(0, c.pendingBlock))) RefusedLocally(c, 0);
    return true;
  }
  return false;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> f;
  size_t pos = 0;
  while (pos < line.size()) {
    size_t end = line.find(' ', pos);
    if (end == std::string::npos) end = line.size();
    if (end > pos) f.push_back(line.substr(pos, end - pos));
    pos = end + 1;
  }
  return f;
}

bool IsRequest(const std::string& cmd) {
  return cmd == "ADVISE" || cmd == "UNADVISE" || cmd == "REQUEST" || cmd == "POKE" || cmd == "EXECUTE";
}

// Handles one line; false closes the connection.
bool Line(DdeConnection& c, const std::string& line) {
  for (unsigned char ch : line)
    if (ch < 0x20 || ch == 0x7F) return false;
  std::vector<std::string> f = Fields(line);
  if (f.empty()) return false;
  const std::string& cmd = f[0];
  if (cmd == "INITIATE") {
    if (f.size() > 3) return false;
    for (size_t i = 1; i < f.size(); ++i)
      if (!ValidName(f[i])) return false;
    Initiate(c, f);
    return true;
  }
  if (cmd == "TERMINATE") {
    if (f.size() != 1) return false;
    if (!c.server) {
      Say(c, "ERROR no conversation");
    } else if (!c.terminateSent) {
      c.terminateSent = true;
      if (!PostMessage(c.server, WM_DDE_TERMINATE, c.window, 0)) {
        EndConversation(c);
        Say(c, "TERMINATE");
      }
    }
    return true;
  }
  if (cmd == "ACK") {
    if (f.size() != 3 || (f[1] != "+" && f[1] != "-") || !ValidName(f[2])) return false;
    if (!c.server) return true;
    // The atom the data came with: the server keeps it until this acknowledgement.
    ATOM atom = GlobalFindAtom(f[2].c_str());
    if (atom) PostMessage(c.server, WM_DDE_ACK, c.window, MAKELPARAM(f[1] == "+" ? DDE_FACK : 0, atom));
    return true;
  }
  if (IsRequest(cmd)) return Request(c, f, line);
  return false;
}

void HandleLines(DdeConnection& c) {
  while (c.fd >= 0 && !c.lines.empty()) {
    const std::string& next = c.lines.front();
    const std::string cmd = next.substr(0, next.find(' '));
    if (IsRequest(cmd) && c.pending != DdePending::None) return;  // waits for the answer
    std::string line = next;
    c.lines.pop_front();
    ++DdeTransport().linesHandled;
    if (!Line(c, line)) {
      ++DdeTransport().connectionsClosed;
      close(c.fd);
      c.fd = -2;
      return;
    }
  }
}

// Reads what the peer wrote; false when it went away or sent a line that is too long.
bool Read(DdeConnection& c) {
  char buffer[4096];
  while (c.lines.size() < kDdeMaxQueuedLines) {
    ssize_t n = recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    c.in.append(buffer, static_cast<size_t>(n));
    size_t start = 0;
    for (size_t nl; (nl = c.in.find('\n', start)) != std::string::npos; start = nl + 1) {
      std::string line = c.in.substr(start, nl - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > kDdeMaxLine) {
        ++DdeTransport().connectionsClosed;
        return false;
      }
      c.lines.push_back(line);
    }
    c.in.erase(0, start);
    if (c.in.size() > kDdeMaxLine) {
      ++DdeTransport().connectionsClosed;
      return false;
    }
  }
  return true;
}

// The peer is gone: its conversation ends as if it had sent a terminate.
void PeerGone(DdeConnection& c) {
  if (c.fd >= 0) close(c.fd);
  c.fd = -1;
  c.out.clear();
  c.lines.clear();
  c.goneAt = GetTickCount();
  if (c.server && !c.terminateSent) {
    c.terminateSent = true;
    if (!PostMessage(c.server, WM_DDE_TERMINATE, c.window, 0)) EndConversation(c);
  }
}

std::string PeerName(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/comm", static_cast<int>(pid));
  std::string name = "client";
  if (FILE* f = std::fopen(path, "r")) {
    char buf[64] = {};
    if (std::fgets(buf, sizeof buf, f)) {
      name = buf;
      while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    }
    std::fclose(f);
  }
  return name + " (" + std::to_string(pid) + ")";
}

void Accept() {
  DdeTransportState& t = DdeTransport();
  for (;;) {
    int fd = accept4(t.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    pid_t pid = 0;
    if (!PeerIsOwner(fd, &pid) || static_cast<int>(t.connections.size()) >= kDdeMaxConnections) {
      ++t.connectionsClosed;
      close(fd);
      continue;
    }
    HWND w = CreateWindow(kClientClass, PeerName(pid).c_str(), 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    if (!w) {
      close(fd);
      continue;
    }
    DdeConnection c;
    c.fd = fd;
    c.pid = pid;
    c.window = w;
    t.connections.push_back(std::move(c));
  }
}

LRESULT ClientWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DdeConnection* c = ConnectionOf(window);
  if (!c) return DefWindowProc(window, message, wParam, lParam);
  const WORD lo = LOWORD(static_cast<uintptr_t>(lParam));
  const ATOM hi = HIWORD(static_cast<uintptr_t>(lParam));
  switch (message) {
    case WM_DDE_ACK:
      if (c->initiating) {
        const HWND server = static_cast<HWND>(wParam);
        const std::string app = AtomName(lo);
        const std::string topic = AtomName(hi);
        if (lo) GlobalDeleteAtom(lo);
        if (hi) GlobalDeleteAtom(hi);
        if (c->server) {  // a second server answered: not wanted
          PostMessage(server, WM_DDE_TERMINATE, window, 0);
        } else {
          c->server = server;
          Say(*c, "CONNECTED " + app + " " + topic);
        }
        return 0;
      }
      if (c->pending == DdePending::Execute && hi == c->pendingBlock) {
        GlobalFree(c->pendingBlock);
        Say(*c, (lo & DDE_FACK) ? "EXECACK +" : "EXECACK -");
      } else {
        const std::string item = AtomName(hi);
        if (hi) GlobalDeleteAtom(hi);
        if (!(lo & DDE_FACK) && c->pendingBlock &&
            (c->pending == DdePending::Advise || c->pending == DdePending::Poke))
          GlobalFree(c->pendingBlock);  // refused: the block is still ours
        Say(*c, std::string((lo & DDE_FACK) ? "ACK + " : "ACK - ") + (item.empty() ? c->pendingItem : item));
      }
      if (c->pending != DdePending::None) Answered(*c);
      return 0;
    case WM_DDE_DATA: {
      const std::string item = AtomName(hi);
      std::string flags;
      std::string text;
      bool keep = false;
      DdeBlockHeader h;
      if (lo && ReadDdeHeader(lo, &h)) {
        char buffer[256];
        if (ReadDdeText(lo, buffer, sizeof buffer)) text = buffer;
        if (h.flags & DDE_FRESPONSE) flags += 'R';
        if (h.flags & DDE_FACKREQ) flags += 'A';
        keep = (h.flags & DDE_FACKREQ) != 0;
        if (!keep && (h.flags & DDE_FRELEASE)) GlobalFree(lo);
        if (h.flags & DDE_FRESPONSE && c->pending == DdePending::Request) Answered(*c);
      }
      if (!keep && hi) GlobalDeleteAtom(hi);
      std::string line = "DATA " + item + " " + (flags.empty() ? "-" : flags);
      if (lo) line += " " + EscapeDdeText(text);
      Say(*c, line);
      return 0;
    }
    case WM_DDE_TERMINATE:
      if (static_cast<HWND>(wParam) != c->server) return 0;
      if (!c->terminateSent) PostMessage(c->server, WM_DDE_TERMINATE, window, 0);
      EndConversation(*c);
      Say(*c, "TERMINATE");
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

void PollTimer(HWND, UINT, UINT, DWORD) { PollDdeTransport(); }

bool RegisterClientClass() {
  WNDCLASS wc;
  wc.lpfnWndProc = ClientWndProc;
  wc.lpszClassName = kClientClass;
  RegisterClass(&wc);
  WNDCLASS existing;
  return GetClassInfo(0, kClientClass, &existing) != 0;
}

}  // namespace

DdeTransportState& DdeTransport() {
  static DdeTransportState state;
  return state;
}

void ResetDdeTransport() {
  DdeTransportState& t = DdeTransport();
  for (DdeConnection& c : t.connections)
    if (c.fd >= 0) close(c.fd);
  if (t.listenFd >= 0) {
    close(t.listenFd);
    unlink(t.path.c_str());
  }
  SetPostFilter(nullptr);
  t = DdeTransportState{};
}

std::string DdeSocketPath(const std::string& directory) { return directory + "/korb16-dde.sock"; }

namespace {
bool RefuseBackedUpData(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_DDE_DATA) return false;
  DdeConnection* c = ConnectionOf(hwnd);
  if (!c) return false;
  const WORD block = LOWORD(static_cast<uintptr_t>(lParam));
  DdeBlockHeader h;
  if (block && ReadDdeHeader(block, &h) && (h.flags & DDE_FRESPONSE)) return false;
  return c->fd < 0 || c->out.size() > kDdeMaxOutput;
}
}  // namespace

bool StartDdeTransport(const std::string& path) {
  DdeTransportState& t = DdeTransport();
  if (t.listenFd >= 0) return true;
  if (!RegisterClientClass()) return false;
  int fd = ListenPrivateSocket(path, 16);
  if (fd < 0) return false;
  t.listenFd = fd;
  t.path = path;
  SetPostFilter(RefuseBackedUpData);
  t.timer = SetTimer(0, 0, kDdePollMs, PollTimer);
  return true;
}

void StopDdeTransport() {
  DdeTransportState& t = DdeTransport();
  if (t.timer) KillTimer(0, t.timer);
  for (DdeConnection& c : t.connections) {
    Flush(c);
    if (c.fd >= 0) close(c.fd);
    if (IsWindow(c.window)) DestroyWindow(c.window);
  }
  t.connections.clear();
  if (t.listenFd >= 0) {
    close(t.listenFd);
    unlink(t.path.c_str());
  }
  SetPostFilter(nullptr);
  t = DdeTransportState{};
}

int PollDdeTransport() {
  DdeTransportState& t = DdeTransport();
  if (t.polling || t.listenFd < 0) return 0;
  t.polling = true;
  const uint64_t before = t.linesHandled;
  Accept();
  const size_t count = t.connections.size();
  for (size_t i = 0; i < count; ++i) {
    DdeConnection& c = t.connections[i];
    if (c.fd >= 0 && !Read(c)) {
      HandleLines(c);  // what came before the end still counts
      PeerGone(c);
      continue;
    }
    HandleLines(c);
    if (c.fd == -2) PeerGone(c);
    Flush(c);
    if (c.fd == -2) PeerGone(c);
  }
  // A peer that is gone leaves once its conversation has ended (or the server never answers).
  const uint32_t now = GetTickCount();
  for (size_t i = 0; i < t.connections.size();) {
    DdeConnection& c = t.connections[i];
    if (c.fd < 0 && (!c.server || now - c.goneAt > kDdeCloseWaitMs)) {
      if (IsWindow(c.window)) DestroyWindow(c.window);
      t.connections.erase(t.connections.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  t.polling = false;
  return static_cast<int>(t.linesHandled - before);
}

std::string EscapeDdeText(const std::string& text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      default: out += ch; break;
    }
  }
  return out;
}

bool UnescapeDdeText(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      *out += text[i];
      continue;
    }
    if (++i >= text.size()) return false;
    switch (text[i]) {
      case 'r': *out += '\r'; break;
      case 'n': *out += '\n'; break;
      case 't': *out += '\t'; break;
      case '\\': *out += '\\'; break;
      default: return false;
    }
  }
  return true;
}

}  // namespace platform
