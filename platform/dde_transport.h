// DDE between processes: a Unix-domain socket (mode 0600, peers of another user refused by
// their credentials) on which each connection is one DDE client. The layer gives each
// connection a hidden client window; text lines from the peer become WM_DDE_* messages to
// the server (WM_DDE_INITIATE goes to the window set as the initiate target), and the
// server's messages to that window become lines back. Atoms travel as their names, data as
// text. The protocol is written down in docs/dde.md.
//
// Peer lines: INITIATE app topic | ADVISE item [ACKREQ] [DEFER] | UNADVISE [item] |
// REQUEST item | POKE item value | EXECUTE text | ACK status item | TERMINATE.
// Server lines: ACK status name | DATA flags item text | TERMINATE.
//
// A malformed or oversized line, or a peer that stops reading until its output passes the
// limit, closes that connection only (the server sees a terminate). Nothing here blocks:
// PollDdeTransport reads what is there and returns.
#pragma once
#include <cstddef>
#include <string>

#include "platform/wintypes.h"

namespace platform {

inline constexpr size_t kDdeMaxLine = 1024;
inline constexpr size_t kDdeMaxPending = 1 << 20;  // bytes queued for one slow peer

// Listens at path (an existing socket file there is replaced). False with a reason.
bool StartDdeTransport(const std::string& path, std::string* error);
void StopDdeTransport();
bool DdeTransportRunning();
const std::string& DdeTransportPath();
// The window that receives WM_DDE_INITIATE (the frame).
void SetDdeInitiateTarget(HWND window);
// Accepts new peers, reads their lines and flushes what waits for them. The number of lines
// handled.
int PollDdeTransport();
int DdeTransportConnections();
// The default socket: $XDG_RUNTIME_DIR/korb16-dde.sock, else /tmp/korb16-UID/korb16-dde.sock.
std::string DefaultDdeSocketPath();

}  // namespace platform
