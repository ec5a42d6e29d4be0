// The Qt back end as the layer sees it: the Backend object with its notifications and
// services, the wait that runs Qt's event loop while the program's message loop has nothing
// to do, the application start-up, and screenshots.
//
// Event-loop integration: the program keeps its own message loop (GetMessage / dispatch).
// When the layer's queue is empty it calls WaitForEvents, which first brings the widgets up
// to date (Flush) and then runs QCoreApplication::processEvents until Qt input has been
// turned into layer messages (WakeLayer / MessagePosted), the layer's next timer is due,
// or the wait's own time limit passes. Modal dialogs and message pumps are nested program
// loops and wait the same way; native nested loops (message boxes, popup menus) pump the
// layer themselves (qt_services.cpp). Qt's own quit-on-last-window is off: only WM_QUIT
// ends the program.
// Deliberately left out: threads, and more than one frame's menu bar in the screenshot.
#include "platform/qt/qt_backend.h"

#include "platform/backend.h"
#include "platform/layer.h"
#include "platform/window.h"
#include "platform/qt/qt_cellwidget.h"
#include "platform/qt/qt_frame.h"
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_font.h"
#include "platform/qt/qt_help.h"
#include "platform/qt/qt_internal.h"
#include "platform/qt/qt_screenshot.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/qt_state.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace platform::qt {
namespace {

int64_t WallMs() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}

void MarkAllChildrenOf(HWND client, unsigned flags) {
  for (auto& [h, e] : Qt6State().windows) {
    if (e.kind == WidgetKind::MdiChild && GetParent(h) == client) e.dirty |= flags;
  }
}

bool SaveImage(const std::string& path, std::string* error) {
  if (!Qt6State().active) {
    if (error) *error = "the Qt back end is not running";
    return false;
  }
  Flush();
  QWidget* target = MainFrame();
  if (!target) {
    for (auto& [h, e] : Qt6State().windows) {
      if (e.kind == WidgetKind::Dialog && e.widget && e.widget->isVisible()) target = e.widget;
    }
  }
  if (!target) {
    if (error) *error = "there is no window to save";
    return false;
  }
  if (!SaveFrameImage(target, QString::fromLocal8Bit(path.c_str()))) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

// Work that --screenshot and batch commands ask for once the program waits for input.
// Returns true when it did something (the wait should end).
bool RunStartActions() {
  QtState& s = Qt6State();
  QtState& r = s;
  if (!r.options.batchCommands.empty() && !r.batchStarted && r.options.batchRunner) {
    r.batchStarted = true;
    const int status = r.options.batchRunner(r.options.batchCommands);
    s.runStatus = status;
    if (r.options.screenshotFile.empty()) {
      PostQuitMessage(status);
      return true;
    }
  }
  if (!r.options.screenshotFile.empty() && !s.screenshotTaken &&
      WallMs() - s.startedAtMs >= r.options.screenshotDelayMs) {
    s.screenshotTaken = true;
    std::string error;
    if (!SaveImage(r.options.screenshotFile, &error)) {
      std::fprintf(stderr, "korb16: screenshot failed: %s\n", error.c_str());
      s.runStatus = 1;
    }
    PostQuitMessage(s.runStatus);
    return true;
  }
  return false;
}

class QtBackend : public Backend {
 public:
  const char* Name() const override { return "qt"; }

  void WindowCreated(HWND h) override {
    Entry& e = Qt6State().windows[h];
    e.dirty = ~0u;
    ScheduleFlush();
  }

  void WindowDestroyed(HWND h) override {
    auto& windows = Qt6State().windows;
    auto it = windows.find(h);
    if (it == windows.end()) return;
    if (QWidget* w = it->second.widget) {
      ApplyingGuard guard;
      w->setProperty("korb16Hwnd", QVariant());
      w->hide();
      Qt6State().graveyard.push_back(w);  // a signal of this widget may be on the stack now
    }
    windows.erase(it);
  }

  void WindowChanged(HWND h, unsigned flags) override {
    auto& windows = Qt6State().windows;
    auto it = windows.find(h);
    if (it == windows.end()) return;
    it->second.dirty |= flags;
    if (flags & kChangeState) {
      if (it->second.kind == WidgetKind::MdiChild) MarkAllChildrenOf(GetParent(h), kChangeState | kChangeGeometry);
    }
    ScheduleFlush();
  }

  void SurfaceChanged(HWND h) override { Dirty(h); }
  void CaretChanged(HWND owner) override { Dirty(owner); }

  void MenuChanged(HMENU) override {
    Qt6State().menusDirty = true;
    ScheduleFlush();
  }

  void FocusChanged(HWND, HWND) override {
    Qt6State().focusDirty = true;
    ScheduleFlush();
  }

  void MdiActivated(HWND client, HWND) override {
    Qt6State().mdiDirty = true;
    MarkAllChildrenOf(client, kChangeState | kChangeGeometry);
    ScheduleFlush();
  }

  void CursorChanged(HCURSOR cursor) override {
    Qt6State().cursor = cursor;
    Qt6State().cursorDirty = true;
    ScheduleFlush();
  }

  void ClipboardChanged() override {
    Qt6State().clipboardDirty = true;
    ScheduleFlush();
  }

  void MessagePosted() override { WakeLayer(); }

  int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
    return QtShowMessageBox(owner, text, caption, type);
  }

  UINT TrackPopup(HMENU menu, UINT flags, int x, int y, HWND owner) override {
    return QtTrackPopup(menu, flags, x, y, owner);
  }

  bool WaitForEvents(int64_t timeoutMs) override {
    QtState& s = Qt6State();
    if (s.waitDepth == 0) PurgeGraveyard();
    struct Depth {
      int& d;
      explicit Depth(int& depth) : d(depth) { ++d; }
      ~Depth() { --d; }
    } depth(s.waitDepth);
    s.wake = false;
    Flush();
    if (RunStartActions() || s.wake) return true;
    if (RunScriptSource()) return true;  // the next console command of a --gui batch run
    const int64_t start = WallMs();
    int64_t limit = timeoutMs;
    if (!s.options.screenshotFile.empty() && !s.screenshotTaken) {
      const int64_t due = std::max<int64_t>(0, s.startedAtMs + s.options.screenshotDelayMs - start);
      limit = limit < 0 ? due : std::min(limit, due);
    }
    // Qt's input is taken at least once per wait, even when the layer's timer is due at once.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    Flush();
    QTimer alarm;
    alarm.setSingleShot(true);
    QObject::connect(&alarm, &QTimer::timeout, [] {});
    while (!s.wake) {
      const int64_t elapsed = WallMs() - start;
      if (limit >= 0 && elapsed >= limit) break;
      if (limit >= 0) alarm.start(static_cast<int>(std::min<int64_t>(limit - elapsed, 1 << 30)));
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
      Flush();
    }
    return true;
  }

  void PollEvents() override {
    QtState& s = Qt6State();
    const int64_t now = WallMs();
    if (s.polling || now - s.lastPollMs < 10) return;
    s.polling = true;
    s.lastPollMs = now;
    ++s.waitDepth;  // Qt handlers run below: nothing may be purged under them
    Flush();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    Flush();
    --s.waitDepth;
    s.polling = false;
  }

  void Beep(UINT) override { QtBeep(); }

  bool ShowHelp(HWND owner, const std::string& file, UINT command, uintptr_t data) override {
    return QtShowHelp(owner, file, command, data);
  }

  bool SaveScreenshot(const std::string& path, std::string* error) override { return SaveImage(path, error); }

  CellMetrics DisplayCell() override { return platform::qt::DisplayCell(); }

  bool ReadForeignClipboardText(std::string* text) override { return QtReadForeignClipboardText(text); }

 private:
  static void Dirty(HWND h) {
    auto& windows = Qt6State().windows;
    auto it = windows.find(h);
    if (it == windows.end()) return;
    it->second.surfaceDirty = true;
    ScheduleFlush();
  }
};

QtBackend& TheBackend() {
  static QtBackend backend;
  return backend;
}

}  // namespace

void InstallQtBackend() {
  QtState& s = Qt6State();
  if (s.active) return;
  ResetQtState();
  QApplication::setQuitOnLastWindowClosed(false);
  DisplayFont();
  s.active = true;
  s.startedAtMs = WallMs();
  s.screenshotTaken = false;
  InstallKeyFilter();
  SetBackend(&TheBackend());
  // Windows that exist already (a back end installed late) are shown too.
  EnumWindows(
      [](HWND h, LPARAM) -> BOOL {
        TheBackend().WindowCreated(h);
        EnumChildWindows(
            h, [](HWND c, LPARAM) -> BOOL {
              TheBackend().WindowCreated(c);
              return TRUE;
            },
            0);
        return TRUE;
      },
      0);
}

void UninstallQtBackend() {
  QtState& s = Qt6State();
  if (!s.active) return;
  SetBackend(nullptr);
  RemoveKeyFilter();
  CloseHelpWindow();
  ResetQtState();
  s.active = false;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool QtBackendActive() { return Qt6State().active; }

bool SaveScreenshot(const std::string& path) { return SaveImage(path, nullptr); }

void ProcessQtEvents(int maxMs) {
  const int64_t start = WallMs();
  for (int round = 0;; ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    DispatchPendingMessages();
    Flush();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (round >= 2 && !GetInputState()) break;
    if (WallMs() - start >= maxMs) break;
  }
  if (Qt6State().waitDepth == 0) PurgeGraveyard();
}

int RunQtApplication(int argc, char** argv, const QtRunOptions& options) {
  std::string why;
  if (!QtDisplayAvailable(&why)) {
    std::fprintf(stderr, "korb16: %s\n", why.c_str());
    return kNoDisplayExit;
  }
  InstallStartupGuard();
  QApplication app(argc, argv);
  InstallQtBackend();
  Qt6State().options = options;
  Qt6State().batchStarted = false;
  int code = 0;
  if (options.program) {
    code = options.program();
  } else {
    code = RunMessageLoop();
  }
  if (!options.screenshotFile.empty() && Qt6State().runStatus != 0 && code == 0) code = Qt6State().runStatus;
  UninstallQtBackend();
  Qt6State().options = QtRunOptions{};
  return code;
}

}  // namespace platform::qt
