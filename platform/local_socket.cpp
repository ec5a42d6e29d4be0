// Private Unix-domain sockets (see local_socket.h).
#include "platform/local_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace platform {

// Creates, guards and connects stream sockets bound to file paths. Listening and connecting both
// begin with FillUnixAddress, which refuses an empty path and one that leaves no room for the
// terminator in sun_path. PeerIsOwner works on a descriptor that is already connected.
bool FillUnixAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

int ListenPrivateSocket(const std::string& path, int backlog) {
  sockaddr_un addr;
  if (!FillUnixAddress(path, &addr)) return -1;
  // bind fails while a file exists at the path, even if no process listens on it any more.
  unlink(path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  // The umask belongs to the whole process, so it is put back straight after bind.
  mode_t old = umask(077);
  int bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  umask(old);
  if (bound != 0 || listen(fd, backlog) != 0) {
    close(fd);
    return -1;
  }
  chmod(path.c_str(), 0600);
  return fd;
}

bool PeerIsOwner(int fd, pid_t* pid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) return false;
  if (pid) *pid = cred.pid;
  return true;
}

int ConnectLocalSocket(const std::string& path) {
  sockaddr_un addr;
  if (!FillUnixAddress(path, &addr)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace platform
