// Only one interactive KORB16 runs per user. The first start takes an exclusive lock on a
// file in the user's runtime directory and listens on a local socket beside it; a second
// start finds the lock taken, asks the first instance over the socket to bring its frame
// to the front, and exits. The kernel drops the lock when its holder dies, so a crash
// never blocks the next start. Batch runs do not take part (the caller skips this).
// Deliberately left out: any message other than "bring your frame to the front".
#pragma once
#include <functional>
#include <string>

namespace shell {

enum class InstanceRole { First, Second, Unguarded };

struct SingleInstanceState {
  int lockFd = -1;
  int listenFd = -1;
  std::string directory;
  std::string socketPath;
  std::function<void()> onActivate;  // runs on the first instance for each request
};
SingleInstanceState& SingleInstance();
// Closes the lock and the socket (the socket file is removed).
void ReleaseSingleInstance();

// $XDG_RUNTIME_DIR when it is a directory, else /tmp/korb16-<uid> (created 0700). An
// existing directory that is not ours or is open to others is refused: returns "".
std::string InstanceDirectory();

// First: this process now holds the lock and listens. Second: another instance holds it
// and has been asked to come to the front. Unguarded: no usable directory or lock; the
// program runs on without the rule (and says why on stderr).
InstanceRole ClaimSingleInstance(const std::string& directory);

// Accepts waiting requests without blocking and runs onActivate for each one that comes
// from a process of the same user. Returns the number of requests served.
int PollInstanceRequests();

}  // namespace shell
