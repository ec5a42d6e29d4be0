// The DDE socket transport; see dde_transport.h.
//
// Ownership follows the DDE rules from the client's side: the proxy window frees what a
// client frees (the atom of an acknowledgement or of data that needs none, data blocks
// marked for release, an advise's options and a poke's data when refused, an execute's
// command block when acknowledged) and keeps the atom of data that asks for an
// acknowledgement until the peer gives it.
#include "platform/dde_transport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/atoms.h"
#include "platform/layer.h"
#include "platform/globalmem.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace platform {
namespace {

// Window class of the hidden client windows. StartDdeTransport registers it with ProxyProc, and
// Accept creates one window of it for each accepted connection.
constexpr const char* kProxyClass = "DdeSocketClient";

// One connection. HandleLine takes what arrives in `in`, Send queues answers in `out`, and
// `closing` only marks the peer: PollDdeTransport or StopDdeTransport destroys it later through
// ClosePeer, so code holding a Peer reference can set the flag at any point.
struct Peer {
  int fd = -1;
  HWND window = 0;      // the client window standing for the peer
  HWND server = 0;      // the conversation's server window, after INITIATE
  std::string in;
  std::string out;
  bool closing = false;
  // Blocks for one item are kept in the order they were posted, because the server's
  // acknowledgement names only the item; ProxyProc pairs each one with the oldest block.
  std::map<std::string, std::vector<HGLOBAL>> refusable;  // options/poke data by item
  std::vector<HGLOBAL> commands;                           // execute blocks awaiting their ack
};

struct TransportState {
  int listenFd = -1;
  std::string path;
  HWND initiateTarget = 0;
  // Held by pointer, so a Peer keeps its address when the vector grows.
  std::vector<std::unique_ptr<Peer>> peers;
};

TransportState g_t;

// Finds nothing while Accept is still inside CreateWindow, since the peer joins the list only
// afterwards; ProxyProc then leaves the creation messages to DefWindowProc.
Peer* PeerOf(HWND window) {
  for (auto& p : g_t.peers)
    if (p->window == window) return p.get();
  return nullptr;
}

// Atom 0 gives an empty name, so a line built from it has nothing in that place.
std::string AtomName(ATOM atom) {
  char name[256] = "";
  if (atom) GlobalGetAtomName(atom, name, sizeof name);
  return name;
}

// Only queues; Flush does the writing. Once a peer is closing, further lines are dropped, so a
// last line must be queued before the flag is set.
void Send(Peer& p, const std::string& line) {
  if (p.closing) return;
  p.out += line;
  p.out += '\n';
  if (p.out.size() > kDdeMaxPending) p.closing = true;  // a peer that does not read
}

// Four hex digits whatever the value: 0x8000 gives "8000" and 0 gives "0000". HandleLine reads the
// status of an ACK line back as hex.
std::string Hex4(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", v & 0xFFFF);
  return text;
}

// What the server sends to the client window, as lines for the peer.
LRESULT ProxyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Peer* p = PeerOf(hwnd);
  if (!p || msg < WM_DDE_FIRST || msg > WM_DDE_LAST) return DefWindowProc(hwnd, msg, wParam, lParam);
  const WORD low = LOWORD(static_cast<uintptr_t>(lParam));
  const WORD high = HIWORD(static_cast<uintptr_t>(lParam));
  switch (msg) {
    case WM_DDE_ACK: {
      // No server yet means this can only answer INITIATE, where both words are atoms. Recording
      // the sender here opens the conversation; later ACKs carry a status word instead.
      if (!p->server) {  // the answer to INITIATE (sent)
        p->server = static_cast<HWND>(wParam);
        Send(*p, "ACK 8000 " + AtomName(low) + " " + AtomName(high));
        GlobalDeleteAtom(low);
        GlobalDeleteAtom(high);
        return 0;
      }
      // The high word may be a command handle or an item atom, and nothing in the message says
      // which. Handles still awaiting their answer are therefore compared first.
      for (auto it = p->commands.begin(); it != p->commands.end(); ++it) {
        if (*it != high) continue;
        Send(*p, "ACK " + Hex4(low) + " EXECUTE");
        GlobalFree(*it);
        p->commands.erase(it);
        return 0;
      }
      // The name is copied before the atom is deleted below, as both the lookup and the outgoing
      // line need it.
      const std::string item = AtomName(high);
      auto r = p->refusable.find(item);
      if (r != p->refusable.end() && !r->second.empty()) {
        // With bit 0x8000 clear the server refused, and the block is still the client's to free.
        // When it accepted, the block is the server's and is only forgotten here.
        if (!(low & 0x8000)) GlobalFree(r->second.front());
        r->second.erase(r->second.begin());
      }
      Send(*p, "ACK " + Hex4(low) + " " + item);
      if (high) GlobalDeleteAtom(high);
      return 0;
    }
    case WM_DDE_DATA: {
      uint16_t flags = 0;
      std::string text;
      // A zero handle is a deferred update: flags stay 0 and the text empty, so the peer gets
      // "DATA 0000 item" and the atom is deleted at once.
      if (low) {
        const auto* d = static_cast<const uint8_t*>(GlobalLock(low));
        if (d) {
          std::memcpy(&flags, d, 2);
          const DWORD n = GlobalSize(low);
          // The text starts after the 4 header bytes, and its length is bounded by the block's
          // size, so a text without a terminating zero is not read past the end.
          text.assign(reinterpret_cast<const char*>(d + 4), strnlen(reinterpret_cast<const char*>(d + 4), n > 4 ? n - 4 : 0));
          GlobalUnlock(low);
        }
        // Data that asks for an acknowledgement stays with the server, which frees it when
        // the acknowledgement comes or its time runs out; freeing it here too would free a
        // handle twice (and, handles being reused, perhaps another block).
        if ((flags & 0x2000) && !(flags & 0x8000)) GlobalFree(low);
      }
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      Send(*p, "DATA " + Hex4(flags) + " " + AtomName(high) + " " + text);
      if (!(flags & 0x8000)) GlobalDeleteAtom(high);  // with fAckReq the peer's ACK returns it
      return 0;
    }
    case WM_DDE_TERMINATE:
      // Queued before closing is set, because Send ignores a closing peer.
      Send(*p, "TERMINATE");
      p->closing = true;
      return 0;
    default: return 0;
  }
}

// Builds a block as dde.h lays it out: flags at 0, format at 2, text with its zero from 4. An
// options block is the 4 header bytes alone; the text "42\r\n" makes 4 + 5 = 9 bytes.
HGLOBAL Block(uint16_t flags, const std::string& text, bool withText) {
  const size_t n = withText ? text.size() + 1 : 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(4 + n));
  auto* d = static_cast<uint8_t*>(GlobalLock(h));
  if (!d) return h;
  const int16_t format = 1;
  std::memcpy(d, &flags, 2);
  std::memcpy(d + 2, &format, 2);
  if (withText) std::memcpy(d + 4, text.c_str(), n);
  GlobalUnlock(h);
  return h;
}

// Low word first, the same halves that ProxyProc takes apart with LOWORD and HIWORD.
LPARAM Pack(WORD low, WORD high) { return static_cast<LPARAM>(MAKELONG(low, high)); }

// One line from the peer; false when it is malformed (the connection closes).
bool HandleLine(Peer& p, const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  std::string rest;
  std::getline(in >> std::ws, rest);
  if (verb == "INITIATE") {
    // A second INITIATE on an open conversation is an error and closes the connection. Without a
    // target window the peer gets "ACK 0000" and may try again.
    if (p.server || !g_t.initiateTarget) return !p.server ? (Send(p, "ACK 0000"), true) : false;
    std::istringstream words(rest);
    std::string app;
    std::string topic;
    words >> app >> topic;
    // A missing name or "*" becomes atom 0, the DDE wildcard.
    const ATOM a = app.empty() || app == "*" ? 0 : GlobalAddAtom(app.c_str());
    const ATOM t = topic.empty() || topic == "*" ? 0 : GlobalAddAtom(topic.c_str());
    // Sent, not posted: the server's ACK reaches ProxyProc before this returns. That is why
    // p.server can be tested right below and the two atoms can be deleted here.
    SendMessage(g_t.initiateTarget, WM_DDE_INITIATE, p.window, Pack(a, t));
    if (a) GlobalDeleteAtom(a);
    if (t) GlobalDeleteAtom(t);
    if (!p.server) Send(p, "ACK 0000");
    return true;
  }
  // Before a conversation exists only TERMINATE is tolerated, and it has no effect; another verb
  // closes the connection.
  if (!p.server) return verb == "TERMINATE";
  if (verb == "TERMINATE") {
    PostMessage(p.server, WM_DDE_TERMINATE, p.window, 0);
    return true;
  }
  if (verb == "EXECUTE") {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(rest.size() + 1));
    if (char* c = static_cast<char*>(GlobalLock(h))) {
      std::memcpy(c, rest.c_str(), rest.size() + 1);
      GlobalUnlock(h);
    }
    // Remembered by handle, since the server returns this same handle in its ACK.
    p.commands.push_back(h);
    PostMessage(p.server, WM_DDE_EXECUTE, p.window, Pack(0, h));
    return true;
  }
  std::istringstream words(rest);
  std::string item;
  words >> item;
  if (verb == "UNADVISE") {
    // No item packs format 0 and atom 0, which ends every link; otherwise the format is 1 (text)
    // with the item's atom.
    PostMessage(p.server, WM_DDE_UNADVISE, p.window, Pack(item.empty() ? 0 : 1, item.empty() ? 0 : GlobalAddAtom(item.c_str())));
    return true;
  }
  if (item.empty()) return false;
  if (verb == "ADVISE") {
    uint16_t flags = 0;
    // Options may come in either order, and both together give 0xC000. An unknown word is rejected
    // before the block is allocated, so nothing has to be freed.
    for (std::string option; words >> option;) {
      if (option == "ACKREQ") flags |= 0x8000;
      else if (option == "DEFER") flags |= 0x4000;
      else return false;
    }
    HGLOBAL options = Block(flags, "", false);
    p.refusable[item].push_back(options);
    PostMessage(p.server, WM_DDE_ADVISE, p.window, Pack(options, GlobalAddAtom(item.c_str())));
    return true;
  }
  if (verb == "REQUEST") {
    PostMessage(p.server, WM_DDE_REQUEST, p.window, Pack(1, GlobalAddAtom(item.c_str())));
    return true;
  }
  if (verb == "POKE") {
    std::string value;
    // Takes the rest of the line, so a value may contain spaces; blanks before it are skipped.
    std::getline(words >> std::ws, value);
    // Marked 0x2000 (release), which leaves freeing to the server once it accepts. The line end
    // added here is what ProxyProc strips from data going the other way.
    HGLOBAL data = Block(0x2000, value + "\r\n", true);
    p.refusable[item].push_back(data);
    PostMessage(p.server, WM_DDE_POKE, p.window, Pack(data, GlobalAddAtom(item.c_str())));
    return true;
  }
  if (verb == "ACK") {
    unsigned status = 0;
    if (std::sscanf(item.c_str(), "%x", &status) != 1) return false;
    std::string name;
    words >> name;
    // Looked up, not added: the reference kept when the DATA line went out is the one this ACK
    // hands back, and adding would leave one too many.
    const ATOM a = GlobalFindAtom(name.c_str());
    if (!a) return true;  // nothing waits for it
    PostMessage(p.server, WM_DDE_ACK, p.window, Pack(static_cast<WORD>(status), a));
    return true;
  }
  return false;
}

// Tells the server first, while the client window still exists, then frees the blocks still
// unanswered. The erase comes last because p refers to the entry it removes.
void ClosePeer(size_t index) {
  Peer& p = *g_t.peers[index];
  if (p.server && IsWindow(p.server) && !p.out.ends_with("TERMINATE\n")) {
    // A peer that vanished ends its conversation as a terminate would.
    SendMessage(p.server, WM_DDE_TERMINATE, p.window, 0);
  }
  if (p.fd >= 0) close(p.fd);
  for (auto& [item, blocks] : p.refusable)
    for (HGLOBAL h : blocks) GlobalFree(h);
  for (HGLOBAL h : p.commands) GlobalFree(h);
  if (p.window && IsWindow(p.window)) DestroyWindow(p.window);
  g_t.peers.erase(g_t.peers.begin() + static_cast<long>(index));
}

// Writes as much as the socket takes. A full socket keeps the remainder for the next poll; another
// error drops the output and marks the peer for closing.
void Flush(Peer& p) {
  while (!p.out.empty()) {
    // MSG_NOSIGNAL turns a write to a vanished peer into an error return; otherwise SIGPIPE would
    // by default end the process.
    const ssize_t n = send(p.fd, p.out.data(), p.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) {
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      p.closing = true;
      p.out.clear();
      return;
    }
    p.out.erase(0, static_cast<size_t>(n));
  }
}

void Accept() {
  for (;;) {
    const int fd = accept4(g_t.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    ucred cred{};
    socklen_t len = sizeof cred;
    // The kernel reports the credentials, and the check comes before a window or Peer exists, so a
    // refused connection leaves only its descriptor to close.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) {
      close(fd);
      continue;
    }
    auto p = std::make_unique<Peer>();
    p->fd = fd;
    char caption[32];
    std::snprintf(caption, sizeof caption, "pid %d", static_cast<int>(cred.pid));
    p->window = CreateWindow(kProxyClass, caption, WS_OVERLAPPED, 0, 0, 0, 0, 0, 0, 0, nullptr);
    if (!p->window) {
      close(fd);
      continue;
    }
    g_t.peers.push_back(std::move(p));
  }
}

}  // namespace

std::string DefaultDdeSocketPath() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (xdg && *xdg && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode)) return std::string(xdg) + "/korb16-dde.sock";
  const std::string dir = "/tmp/korb16-" + std::to_string(getuid());
  mkdir(dir.c_str(), 0700);
  return dir + "/korb16-dde.sock";
}

// Any running transport is stopped first, its peers included, so after a failure nothing is
// listening.
bool StartDdeTransport(const std::string& path, std::string* error) {
  StopDdeTransport();
  WNDCLASS wc;
  if (!GetClassInfo(0, kProxyClass, &wc)) {  // the class goes when the window layer is reset
    wc = WNDCLASS{};
    wc.lpfnWndProc = ProxyProc;
    wc.lpszClassName = kProxyClass;
    RegisterClass(&wc);
  }
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The terminating zero needs a place too, so a path exactly as long as sun_path is refused;
  // strcpy below relies on this.
  if (path.size() >= sizeof addr.sun_path) {
    if (error) *error = "socket path too long: " + path;
    return false;
  }
  std::strcpy(addr.sun_path, path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  // bind fails on a path that already exists, such as a socket file left by an earlier run.
  unlink(path.c_str());
  // Makes the file 0600 from the moment it appears: 0777 without 0177. The mask belongs to the
  // whole process, so it is restored straight after bind.
  const mode_t old = umask(0177);
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  umask(old);
  if (!bound || listen(fd, 16) != 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  chmod(path.c_str(), 0600);
  g_t.listenFd = fd;
  g_t.path = path;
  return true;
}

// Does nothing harmful when not running. The initiate target is kept, so a restart needs no new
// SetDdeInitiateTarget.
void StopDdeTransport() {
  while (!g_t.peers.empty()) ClosePeer(g_t.peers.size() - 1);
  if (g_t.listenFd >= 0) {
    close(g_t.listenFd);
    unlink(g_t.path.c_str());
  }
  g_t.listenFd = -1;
  g_t.path.clear();
}

bool DdeTransportRunning() { return g_t.listenFd >= 0; }
const std::string& DdeTransportPath() { return g_t.path; }
void SetDdeInitiateTarget(HWND window) { g_t.initiateTarget = window; }
int DdeTransportConnections() { return static_cast<int>(g_t.peers.size()); }

// One round in fixed order: accept, read and handle lines, dispatch the messages these posted,
// then flush and close. Peers are only marked during reading, so the indexes stay valid until the
// last loop.
int PollDdeTransport() {
  if (g_t.listenFd < 0) return 0;
  Accept();
  int handled = 0;
  for (size_t i = 0; i < g_t.peers.size(); ++i) {
    Peer& p = *g_t.peers[i];
    char buffer[4096];
    for (;;) {
      const ssize_t n = recv(p.fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        p.in.append(buffer, static_cast<size_t>(n));
        // Stops after about 16 KB of waiting input; the rest stays in the socket for the next
        // poll, so one busy peer cannot hold the loop.
        if (p.in.size() > 16 * kDdeMaxLine) break;
        continue;
      }
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) p.closing = true;
      break;
    }
    for (size_t nl; !p.closing && (nl = p.in.find('\n')) != std::string::npos;) {
      std::string line = p.in.substr(0, nl);
      p.in.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The limit applies without the line end: 1024 characters pass, 1025 close the connection.
      if (line.size() > kDdeMaxLine || !HandleLine(p, line)) p.closing = true;
      ++handled;
    }
    if (p.in.size() > kDdeMaxLine) p.closing = true;  // an oversized line without its end
  }
  // Runs the server's handlers now, so that their answers are already queued when the loop below
  // flushes.
  DispatchPendingMessages();
  // Backwards, because ClosePeer erases its entry and shifts those after it.
  for (size_t i = g_t.peers.size(); i-- > 0;) {
    Peer& p = *g_t.peers[i];
    Flush(p);
    if (p.closing) {
      Flush(p);
      ClosePeer(i);
    }
  }
  return handled;
}

}  // namespace platform
