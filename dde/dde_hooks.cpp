// Where the DDE server meets the shell: its start with the frame (the "DDE Status" command
// and the socket the peers connect to), the frame's connect request (message 992) and the
// shutdown when the frame is destroyed.
//
// An interactive run listens at the default socket in the user's private runtime directory;
// a batch run only when KORB16_DDE_SOCKET names a socket (which any run may use to choose
// its own), so parallel batch runs never contend for the default one.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "dde/dde_server.h"
#include "platform/dde_transport.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "platform/local_socket.h"
#include "shell/frame_commands.h"
#include "shell/single_instance.h"
#include "shell/startup.h"
#include "shell/subsystem_hooks.h"

namespace dde {

namespace {
// A batch run ends without destroying its frame: the socket file goes at exit all the same.
char g_socketFile[108];
void RemoveSocketFile() {
  if (g_socketFile[0] && platform::DdeTransport().listenFd >= 0) unlink(g_socketFile);
}
}  // namespace

bool StartDdeServer(const std::string& requested) {
  std::string path = requested;
  if (path.empty()) {
    // Beside the single-instance socket when this run holds it, else in the runtime directory.
    const std::string held = shell::SingleInstance().directory;
    const std::string dir = held.empty() ? shell::InstanceDirectory() : held;
    if (dir.empty()) {
      std::fprintf(stderr, "korb16: no private runtime directory; the DDE server does not listen\n");
      return false;
    }
    path = platform::DdeSocketPath(dir);
  }
  // A live server already answers there: leave it alone.
  const int probe = platform::ConnectLocalSocket(path);
  if (probe >= 0) {
    close(probe);
    std::fprintf(stderr, "korb16: %s is in use; the DDE server does not listen\n", path.c_str());
    return false;
  }
  if (!platform::StartDdeTransport(path)) {
    std::fprintf(stderr, "korb16: cannot listen at %s; the DDE server does not listen\n", path.c_str());
    return false;
  }
  static bool registered = false;
  if (!registered) std::atexit(RemoveSocketFile);
  registered = true;
  std::snprintf(g_socketFile, sizeof g_socketFile, "%s", path.c_str());
  return true;
}

}  // namespace dde

namespace shell {

void StartDdeService(platform::HWND) {
  SetFrameCommand(542, [](platform::HWND frame, platform::WPARAM, platform::LPARAM) {
    dde::OpenDdeStatusDialog(frame);
    return true;
  });
  const char* env = std::getenv("KORB16_DDE_SOCKET");
  if (env && *env) {
    dde::StartDdeServer(env);
  } else if (!Startup().batch) {
    dde::StartDdeServer("");
  }
}

int DdeDialogMessage(void* msg) {
  const platform::HWND dialog = dde::Dde().statusDialog;
  return dialog && platform::IsWindow(dialog) && platform::IsDialogMessage(dialog, static_cast<platform::MSG*>(msg)) ? 1 : 0;
}

void ResetDdeService() {
  dde::ResetDde();
  platform::ResetDdeTransport();
}

platform::LRESULT DdeConnectRequest(platform::HWND, platform::WPARAM wParam, platform::LPARAM lParam) {
  const auto packed = static_cast<uintptr_t>(lParam);
  return dde::acceptConversation(static_cast<platform::HWND>(wParam), platform::LOWORD(packed),
                                 platform::HIWORD(packed));
}

void ShutdownDdeServer() { dde::shutdownDde(); }

}  // namespace shell
