// Unix-domain sockets that only this user can reach: the single-instance socket and the DDE
// transport both listen through these. The socket file is created with mode 0600 (umask 077
// while binding, chmod afterwards), and every accepted peer is checked with SO_PEERCRED, so
// another user's process is turned away even where the file mode would not stop it.
// Deliberately left out: abstract-namespace sockets and datagram sockets.
#pragma once
#include <sys/types.h>
#include <sys/un.h>

#include <string>

namespace platform {

// false when the path does not fit into sun_path.
bool FillUnixAddress(const std::string& path, sockaddr_un* addr);
// A non-blocking, close-on-exec listening socket at path (a file left there is replaced);
// -1 on failure.
int ListenPrivateSocket(const std::string& path, int backlog);
// True when the connected peer runs as this user; its process id goes to *pid when given.
bool PeerIsOwner(int fd, pid_t* pid);
// A blocking connection to path; -1 on failure.
int ConnectLocalSocket(const std::string& path);

}  // namespace platform
