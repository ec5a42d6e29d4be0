// korb16-dde: a small command-line client of KORB16's DDE server, for scripts and for trying
// the server out. It speaks the text-line protocol of docs/dde.md over the program's private
// socket:
//
//   korb16-dde [--socket PATH] [--service NAME] request ITEM
//   korb16-dde [--socket PATH] [--service NAME] advise [--ack] [--defer] ITEM...
//   korb16-dde [--socket PATH] [--service NAME] poke ITEM VALUE
//   korb16-dde [--socket PATH] [--service NAME] execute TEXT...
//
// advise prints "ITEM VALUE" for each update until interrupted (or until the server ends the
// conversation). The socket is --socket, else $KORB16_DDE_SOCKET, else korb16-dde.sock in
// $XDG_RUNTIME_DIR (or /tmp/korb16-UID). Exit status: 0 done, 1 refused, 2 usage or no server.
// Deliberately left out: anything but the four operations (the protocol is for programs).
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kAnswerTimeoutMs = 10000;
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) { g_interrupted = 1; }

int Usage() {
  std::fprintf(stderr,
               "usage: korb16-dde [--socket PATH] [--service NAME] request ITEM\n"
               "       korb16-dde [--socket PATH] [--service NAME] advise [--ack] [--defer] ITEM...\n"
               "       korb16-dde [--socket PATH] [--service NAME] poke ITEM VALUE\n"
               "       korb16-dde [--socket PATH] [--service NAME] execute TEXT...\n"
               "items: an address in hexadecimal or a symbol, with ,B ,W or ,L (poke: .B .W .L)\n");
  return 2;
}

std::string DefaultSocket() {
  if (const char* env = std::getenv("KORB16_DDE_SOCKET"); env && *env) return env;
  std::string dir;
  struct stat st;
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode)) {
    dir = xdg;
  } else {
    dir = "/tmp/korb16-" + std::to_string(getuid());
  }
  return dir + "/korb16-dde.sock";
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\\') out += "\\\\";
    else if (ch == '\r') out += "\\r";
    else if (ch == '\n') out += "\\n";
    else if (ch == '\t') out += "\\t";
    else out += ch;
  }
  return out;
}

// The value of a DATA line's text: the number before its "\r\n".
std::string DataValue(const std::string& text) {
  const size_t at = text.find("\\r");
  return at == std::string::npos ? text : text.substr(0, at);
}

struct Connection {
  int fd = -1;
  std::string in;

  bool Send(const std::string& line) {
    std::string bytes = line + "\n";
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  // The next line; false on time-out (timeoutMs >= 0), interruption or a closed connection.
  bool Line(std::string* line, int timeoutMs) {
    for (;;) {
      const size_t nl = in.find('\n');
      if (nl != std::string::npos) {
        *line = in.substr(0, nl);
        in.erase(0, nl + 1);
        return true;
      }
      if (g_interrupted) return false;
      pollfd p{fd, POLLIN, 0};
      const int ready = poll(&p, 1, timeoutMs < 0 ? 200 : timeoutMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        if (timeoutMs < 0) continue;
        return false;
      }
      char buffer[4096];
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      in.append(buffer, static_cast<size_t>(n));
    }
  }
  // The answer to a request: DATA lines of hot links that come first are skipped.
  bool Answer(std::string* line) {
    while (Line(line, kAnswerTimeoutMs))
      if (line->rfind("DATA ", 0) != 0 || line->find(" R") != std::string::npos) return true;
    return false;
  }
};

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> f;
  size_t pos = 0;
  while (pos <= line.size()) {
    size_t end = line.find(' ', pos);
    if (end == std::string::npos) end = line.size();
    f.push_back(line.substr(pos, end - pos));
    pos = end + 1;
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  std::string socketPath = DefaultSocket();
  std::string service = "HC16";
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--socket") == 0 && i + 1 < argc) {
      socketPath = argv[++i];
    } else if (std::strcmp(argv[i], "--service") == 0 && i + 1 < argc) {
      service = argv[++i];
    } else {
      break;
    }
  }
  if (i >= argc) return Usage();
  const std::string op = argv[i++];
  std::vector<std::string> args(argv + i, argv + argc);

  bool ack = false;
  bool defer = false;
  if (op == "advise") {
    std::vector<std::string> items;
    for (const std::string& a : args) {
      if (a == "--ack") ack = true;
      else if (a == "--defer") defer = true;
      else items.push_back(a);
    }
    args = items;
    if (args.empty()) return Usage();
  } else if ((op == "request" && args.size() != 1) || (op == "poke" && args.size() != 2) ||
             (op == "execute" && args.empty()) || (op != "request" && op != "poke" && op != "execute")) {
    return Usage();
  }
  for (const std::string& a : args) {
    if (op == "execute") break;
    if (a.empty() || a.find_first_of(" \t\r\n") != std::string::npos) return Usage();
  }

  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof addr.sun_path) return Usage();
  std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
  Connection c;
  c.fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (c.fd < 0 || connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::fprintf(stderr, "korb16-dde: no KORB16 DDE server at %s\n", socketPath.c_str());
    return 2;
  }
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  std::string line;
  if (!c.Send("INITIATE " + service + " shadow") || !c.Line(&line, kAnswerTimeoutMs) ||
      line.rfind("CONNECTED ", 0) != 0) {
    std::fprintf(stderr, "korb16-dde: the server refused the conversation (service %s, topic shadow)\n",
                 service.c_str());
    return 2;
  }

  int status = 0;
  if (op == "request") {
    if (!c.Send("REQUEST " + args[0]) || !c.Answer(&line)) return 2;
    std::vector<std::string> f = Fields(line);
    if (f[0] == "DATA" && f.size() >= 4) {
      std::printf("%s\n", DataValue(f[3]).c_str());
    } else {
      std::fprintf(stderr, "korb16-dde: request refused: %s\n", args[0].c_str());
      status = 1;
    }
  } else if (op == "poke") {
    if (!c.Send("POKE " + args[0] + " " + Escape(args[1])) || !c.Answer(&line)) return 2;
    if (line.rfind("ACK + ", 0) != 0) {
      std::fprintf(stderr, "korb16-dde: poke refused: %s\n", args[0].c_str());
      status = 1;
    }
  } else if (op == "execute") {
    std::string text;
    for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
    if (!c.Send("EXECUTE " + Escape(text)) || !c.Answer(&line)) return 2;
    if (line != "EXECACK +") {
      std::fprintf(stderr, "korb16-dde: execute refused\n");
      status = 1;
    }
  } else {
    std::string options = std::string(ack ? " ACKREQ" : "") + (defer ? " DEFERUPD" : "");
    for (const std::string& item : args) {
      if (!c.Send("ADVISE " + item + options) || !c.Answer(&line)) return 2;
      if (line.rfind("ACK + ", 0) != 0) {
        std::fprintf(stderr, "korb16-dde: advise refused: %s\n", item.c_str());
        status = 1;
      }
    }
    while (c.Line(&line, -1)) {
      std::vector<std::string> f = Fields(line);
      if (f[0] == "TERMINATE") return status;
      if (f[0] != "DATA" || f.size() < 3) continue;
      std::printf("%s %s\n", f[1].c_str(), f.size() >= 4 ? DataValue(f[3]).c_str() : "(changed)");
      std::fflush(stdout);
      if (f[2].find('A') != std::string::npos) c.Send("ACK + " + f[1]);
    }
    if (!g_interrupted) return 2;  // the server went away
  }
  c.Send("TERMINATE");
  c.Line(&line, 1000);
  close(c.fd);
  return status;
}
