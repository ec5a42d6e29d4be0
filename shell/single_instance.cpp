// The per-user single-instance rule on Linux: flock on a lock file plus a Unix-domain
// socket readable only by its owner. Peers are checked with SO_PEERCRED, so another user
// can never make our frame jump to the front.
#include "shell/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace shell {

SingleInstanceState& SingleInstance() {
  static SingleInstanceState state;
  return state;
}

// The socket file is removed before the lock is closed, because once the lock is free another
// start may create its own file at that path. Without a listening socket nothing is unlinked, so a
// second instance leaves the first one's file alone. The callback outlives the reset because
// ClaimSingleInstance begins with this call.
void ReleaseSingleInstance() {
  SingleInstanceState& s = SingleInstance();
  if (s.listenFd >= 0) {
    close(s.listenFd);
    if (!s.socketPath.empty()) unlink(s.socketPath.c_str());
  }
  if (s.lockFd >= 0) close(s.lockFd);
  auto keep = s.onActivate;
  s = SingleInstanceState{};
  s.onActivate = keep;
}

namespace {

bool SafeDirectory(const std::string& dir) {
  struct stat st;
  // lstat looks at the entry itself, so a symbolic link is refused even when it leads to a
  // directory.
  if (lstat(dir.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != getuid()) return false;
  // No permission bit for group or others may be set: 0700 passes, while 0755 leaves 055 and is
  // refused.
  return (st.st_mode & 077) == 0;
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  // Equality is refused too, because the ending zero needs a place: with Linux's 108-byte sun_path
  // the longest accepted path has 107 characters.
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Every failure here is silent, and the caller still reports Second. The connection itself is the
// request, as PollInstanceRequests never reads the text.
void AskFirstInstance(const std::string& path) {
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) return;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    const char request[] = "activate\n";
    ssize_t ignored = write(fd, request, sizeof request - 1);
    (void)ignored;
  }
  close(fd);
}

}  // namespace

std::string InstanceDirectory() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg) {
    struct stat st;
    if (stat(xdg, &st) == 0 && S_ISDIR(st.st_mode)) return xdg;
  }
  std::string dir = "/tmp/korb16-" + std::to_string(getuid());
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "";
  return SafeDirectory(dir) ? dir : "";
}

InstanceRole ClaimSingleInstance(const std::string& directory) {
  // A repeated claim must drop the old lock first, since flock on a newly opened descriptor would
  // conflict with this process's own earlier one.
  ReleaseSingleInstance();
  SingleInstanceState& s = SingleInstance();
  if (directory.empty()) {
    std::fprintf(stderr, "korb16: no private runtime directory; running without the single-instance check\n");
    return InstanceRole::Unguarded;
  }
  std::string lockPath = directory + "/korb16.lock";
  std::string socketPath = directory + "/korb16.sock";
  // O_CLOEXEC matters for the lock: a program started from here would otherwise inherit the
  // descriptor and could hold the lock after this process ends.
  int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "korb16: cannot open %s: %s\n", lockPath.c_str(), std::strerror(errno));
    return InstanceRole::Unguarded;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once because close may overwrite errno.
    int err = errno;
    close(fd);
    if (err == EWOULDBLOCK) {
      AskFirstInstance(socketPath);
      return InstanceRole::Second;
    }
    std::fprintf(stderr, "korb16: cannot lock %s: %s\n", lockPath.c_str(), std::strerror(err));
    return InstanceRole::Unguarded;
  }
  s.lockFd = fd;
  s.directory = directory;
  // We hold the lock, so a socket file left here belongs to a dead instance.
  sockaddr_un addr;
  // From here on the role is First whatever happens to the socket, since the lock alone decides
  // it. After a failure listenFd stays -1 and PollInstanceRequests returns 0.
  if (!FillAddress(socketPath, &addr)) return InstanceRole::First;
  // bind fails when the path already exists, so the leftover file has to go first.
  unlink(socketPath.c_str());
  int lfd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (lfd < 0) return InstanceRole::First;
  // The mask makes the socket file private from the moment bind creates it. It applies to the
  // whole process, so it is restored straight away.
  mode_t old = umask(077);
  int bound = bind(lfd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  umask(old);
  if (bound != 0 || listen(lfd, 4) != 0) {
    close(lfd);
    return InstanceRole::First;
  }
  chmod(socketPath.c_str(), 0600);
  // Recorded only after bind and listen succeeded, so ReleaseSingleInstance unlinks only a socket
  // file made here.
  s.listenFd = lfd;
  s.socketPath = socketPath;
  return InstanceRole::First;
}

int PollInstanceRequests() {
  SingleInstanceState& s = SingleInstance();
  if (s.listenFd < 0) return 0;
  int served = 0;
  for (;;) {
    int fd = accept4(s.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    // The listening socket is non-blocking, so accept4 fails once no connection is waiting, and
    // that ends the loop.
    if (fd < 0) break;
    ucred cred{};
    socklen_t len = sizeof cred;
    bool sameUser = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
    close(fd);
    if (!sameUser) continue;
    ++served;
    if (s.onActivate) s.onActivate();
  }
  return served;
}

}  // namespace shell
