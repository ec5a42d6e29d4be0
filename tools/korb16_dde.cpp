// korb16-dde: a command-line DDE client of KORB16's server, over the program's DDE socket
// (docs/dde.md describes the lines). It opens a conversation on the topic "shadow" and then
//   request ITEM        prints the value once
//   advise ITEM         prints each new value until interrupted (or --count N values)
//   poke ITEM VALUE     queues a write (the target program's flag handshake decides when)
//   execute TEXT        sends an execute command
// Exit status 0 on success, 1 when the server refused, 2 on a usage or connection error.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// The socket the program listens at: the one KORB16_DDE_SOCKET names (as for the program
// itself), else the interactive instance's.
std::string DefaultPath() {
  if (const char* env = std::getenv("KORB16_DDE_SOCKET"); env && *env) return env;
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (xdg && *xdg && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode)) return std::string(xdg) + "/korb16-dde.sock";
  return "/tmp/korb16-" + std::to_string(getuid()) + "/korb16-dde.sock";
}

struct Connection {
  int fd = -1;
  std::string buffer;
  bool SendLine(const std::string& line) {
    const std::string out = line + "\n";
    return send(fd, out.data(), out.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(out.size());
  }
  // The next line, or false at the end (or on an interrupt).
  bool ReadLine(std::string* line) {
    for (;;) {
      const size_t nl = buffer.find('\n');
      if (nl != std::string::npos) {
        *line = buffer.substr(0, nl);
        buffer.erase(0, nl + 1);
        return true;
      }
      char chunk[1024];
      const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR && !g_stop) continue;
      if (n <= 0) return false;
      buffer.append(chunk, static_cast<size_t>(n));
    }
  }
};

int Usage() {
  std::fprintf(stderr,
               "usage: korb16-dde [--socket PATH] [--service NAME] [--count N] request ITEM | advise ITEM | "
               "poke ITEM VALUE | execute TEXT\n");
  return 2;
}

// "ACK 8000 ..." is positive.
bool Positive(const std::string& line) { return line.rfind("ACK ", 0) == 0 && line.size() >= 5 && line[4] == '8'; }

// The value text of a DATA line: "DATA flags item text".
std::string DataText(const std::string& line) {
  const size_t item = line.find(' ', 5);
  const size_t text = item == std::string::npos ? item : line.find(' ', item + 1);
  return text == std::string::npos ? "" : line.substr(text + 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = DefaultPath();
  std::string service = "HC16";
  long count = -1;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--socket" && i + 1 < argc) path = argv[++i];
    else if (a == "--service" && i + 1 < argc) service = argv[++i];
    else if (a == "--count" && i + 1 < argc) count = std::strtol(argv[++i], nullptr, 10);
    else args.push_back(a);
  }
  if (args.size() < 2) return Usage();
  const std::string& verb = args[0];
  std::string request;
  if (verb == "request" && args.size() == 2) request = "REQUEST " + args[1];
  else if (verb == "advise" && args.size() == 2) request = "ADVISE " + args[1];
  else if (verb == "poke" && args.size() == 3) request = "POKE " + args[1] + " " + args[2];
  else if (verb == "execute") {
    request = "EXECUTE";
    for (size_t i = 1; i < args.size(); ++i) request += " " + args[i];
  } else {
    return Usage();
  }

  Connection c;
  c.fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (c.fd < 0 || path.size() >= sizeof addr.sun_path) return std::fprintf(stderr, "korb16-dde: bad socket path\n"), 2;
  std::strcpy(addr.sun_path, path.c_str());
  if (connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::fprintf(stderr, "korb16-dde: cannot connect to %s: %s\n", path.c_str(), std::strerror(errno));
    return 2;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::string line;
  if (!c.SendLine("INITIATE " + service + " shadow") || !c.ReadLine(&line) || !Positive(line)) {
    std::fprintf(stderr, "korb16-dde: the server refused the conversation\n");
    return 1;
  }
  c.SendLine(request);
  int status = 0;
  while (c.ReadLine(&line)) {
    if (line.rfind("DATA ", 0) == 0) {
      std::printf("%s\n", DataText(line).c_str());
      std::fflush(stdout);
      if (verb == "request" || (count > 0 && --count == 0)) break;
      continue;
    }
    if (line.rfind("ACK ", 0) == 0) {
      if (!Positive(line)) {
        std::fprintf(stderr, "korb16-dde: refused: %s\n", line.c_str());
        status = 1;
        break;
      }
      if (verb == "poke" || verb == "execute") break;
      continue;
    }
    if (line == "TERMINATE") {
      status = verb == "advise" ? 0 : 1;
      break;
    }
  }
  if (verb == "advise") c.SendLine("UNADVISE " + args[1]);
  c.SendLine("TERMINATE");
  close(c.fd);
  return status;
}
