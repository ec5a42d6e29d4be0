// DDE conversations with other processes over a private Unix-domain socket. Each connection is
// one DDE client: the transport gives it a hidden top-level window of class "DdeClient", turns
// the text lines the peer writes into the WM_DDE_* messages that window posts to the program's
// server windows, and turns what the server posts back into text lines. The program's DDE
// server therefore sees ordinary client windows and messages (dde.h); the protocol of the
// lines is written down in docs/dde.md.
//
// One thread: PollDdeTransport (run by a 10 ms timer once started, or called by tests) accepts,
// reads and writes without ever blocking. A connection whose peer is another user, that sends a
// malformed line or a line longer than kDdeMaxLine is closed alone; a peer that stops reading
// backs up only its own output, and while that holds more than kDdeMaxOutput bytes the
// transport refuses the server's advise data to it (PostMessage fails, as on a full queue),
// which the server counts as a failed post. A peer that vanishes ends its conversation as a
// client's terminate would.
//
// Deliberately left out: formats other than text, several conversations on one connection,
// and peers on other machines.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace platform {

constexpr size_t kDdeMaxLine = 1024;
constexpr size_t kDdeMaxOutput = 64 * 1024;
constexpr size_t kDdeMaxQueuedLines = 64;
constexpr int kDdeMaxConnections = 16;
constexpr UINT kDdePollMs = 10;
constexpr uint32_t kDdeCloseWaitMs = 10000;

// The request the peer sent that still waits for its answer (one at a time per connection,
// so every acknowledgement belongs to exactly one request).
enum class DdePending { None, Advise, Unadvise, Request, Poke, Execute };

struct DdeConnection {
  int fd = -1;              // -1 once the peer is gone (the window waits for the server)
  pid_t pid = 0;
  HWND window = 0;          // the client window standing for the peer
  HWND server = 0;          // the server window of the conversation, 0 without one
  bool initiating = false;  // inside the WM_DDE_INITIATE send
  bool terminateSent = false;
  uint32_t goneAt = 0;      // tick count when the peer went away
  std::string in;           // bytes read, not yet a whole line
  std::deque<std::string> lines;  // whole lines waiting for the pending request's answer
  std::string out;          // bytes not yet written
  DdePending pending = DdePending::None;
  HGLOBAL pendingBlock = 0;  // the options, poke data or command block of the pending request
  std::string pendingItem;
};

struct DdeTransportState {
  int listenFd = -1;
  std::string path;
  UINT timer = 0;
  bool classRegistered = false;
  bool polling = false;
  std::vector<DdeConnection> connections;
  uint64_t linesHandled = 0;
  uint64_t connectionsClosed = 0;  // closed for a bad line, another user or too many peers
};

DdeTransportState& DdeTransport();
// Closes every connection and the socket without messages (tests, after a layer reset).
void ResetDdeTransport();

// The socket's name in a private runtime directory.
std::string DdeSocketPath(const std::string& directory);
// Listens at path (mode 0600) and starts the poll timer. False when the socket cannot be made.
bool StartDdeTransport(const std::string& path);
// Tells the peers the conversations are over, closes them and removes the socket file.
void StopDdeTransport();
// One round without waiting: accept, read, handle lines, write. Returns lines handled.
int PollDdeTransport();

// The line escapes of the protocol: backslash before r, n, t and backslash.
std::string EscapeDdeText(const std::string& text);
bool UnescapeDdeText(const std::string& text, std::string* out);

}  // namespace platform
