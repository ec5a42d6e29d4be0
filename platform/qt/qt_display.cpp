// Display detection. Without QT_QPA_PLATFORM, Qt picks the platform from DISPLAY or
// WAYLAND_DISPLAY and aborts when neither works; the environment is checked first, and the
// few fatal messages the platform plug-in emits when a named display cannot be reached are
// caught as a last resort. Whether an X server behind DISPLAY actually answers cannot be
// known without connecting, so that case relies on the guard.
// Deliberately left out: choosing a platform plug-in for the user.
#include "platform/qt/qt_display.h"

#include "platform/qt/qt_backend.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace platform::qt {
namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

QtMessageHandler previousHandler = nullptr;

void GuardHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    const QByteArray text = message.toLocal8Bit();
    if (text.contains("could not connect to display") || text.contains("Could not load the Qt platform plugin") ||
        text.contains("Failed to create wl_display") || text.contains("no Qt platform plugin could be initialized")) {
      std::fprintf(stderr, "korb16: cannot open the display (%s).\n%s\n", text.constData(), NoDisplayHint());
      std::fflush(stderr);
      _exit(kNoDisplayExit);
    }
  }
  if (previousHandler) {
    previousHandler(type, context, message);
  } else {
    const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
  }
}

}  // namespace

const char* NoDisplayHint() {
  return "No display is available. Run with QT_QPA_PLATFORM=offscreen for an invisible window "
         "(for example with --screenshot FILE), or use --batch FILE or -x \"commands\" for the console.";
}

bool QtDisplayAvailable(std::string* why) {
  if (Set("QT_QPA_PLATFORM")) return true;
  if (Set("DISPLAY") || Set("WAYLAND_DISPLAY")) return true;
  if (why) *why = NoDisplayHint();
  return false;
}

void InstallStartupGuard() {
  QtMessageHandler old = qInstallMessageHandler(GuardHandler);
  if (old != GuardHandler) previousHandler = old;
}

}  // namespace platform::qt
