// The Qt back end's module state: which widget shows which layer window, what changed
// since the widgets were last brought up to date, and the flags that keep the widgets'
// own signals from being taken for user input while the back end updates them.
//
// Layer notifications only record work here; Flush does it at the next quiet moment (when
// the program waits for events, before a screenshot, before a menu opens), so no
// notification re-enters the layer and bursts of changes cost one update.
// Deliberately left out: layer state (the core owns it; this only maps and schedules).
#pragma once
#include "platform/wintypes.h"
#include "platform/qt/qt_backend.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <vector>

class QApplication;
class QMdiArea;
class QDialog;

namespace platform::qt {

class CellWidget;
class ChildSubWindow;
class FrameWindow;

enum class WidgetKind { Frame, MdiClient, MdiChild, Dialog, Ribbon, Control, Plain };

struct Entry {
  WidgetKind kind = WidgetKind::Plain;
  QPointer<QWidget> widget;       // the outermost widget (QMainWindow, QMdiSubWindow, QDialog, ...)
  QPointer<CellWidget> cells;     // where the window's surface is painted (null for native controls)
  QPointer<QWidget> control;      // the native control widget
  unsigned dirty = 0;             // kChange* flags not yet applied
  bool surfaceDirty = true;
  bool built = false;
};

struct QtState {
  bool active = false;            // installed as the layer's back end
  std::map<HWND, Entry> windows;
  bool menusDirty = false;
  bool focusDirty = false;
  bool mdiDirty = false;
  bool clipboardDirty = false;
  bool cursorDirty = false;
  HCURSOR cursor = 0;
  int applying = 0;               // > 0 while widgets are being updated from the layer
  bool wake = false;              // something for the layer's loop to do: leave WaitForEvents
  bool flushScheduled = false;
  // Set by RunQtApplication for --screenshot and batch commands.
  QtRunOptions options;
  bool batchStarted = false;
  bool screenshotTaken = false;
  int64_t startedAtMs = 0;
  int runStatus = 0;
  QPointer<QWidget> helpBrowser;  // the help viewer, while one is open
  QObject* keyFilter = nullptr;   // the application-wide key filter, while installed
  bool polling = false;           // inside PollEvents
  int waitDepth = 0;              // WaitForEvents calls on the stack
  // Widgets of destroyed windows (and replaced menu entries), hidden, deleted at the next
  // wait that is not nested in
  // one of our own Qt handlers (a handler of such an object may be running when it dies).
  std::vector<QPointer<QObject>> graveyard;
  int64_t lastPollMs = 0;
};

QtState& Qt6State();
// Drops every widget and record; the back end stays installed if it was.
void ResetQtState();
// Deletes the widgets of destroyed windows (see QtState::graveyard).
void PurgeGraveyard();

// Applies all recorded changes to the widgets. Never called from inside a notification.
void Flush();
// Schedules a Flush from Qt's event loop (for changes made while no layer loop waits).
void ScheduleFlush();

// The window a widget shows (walking up to the nearest widget that shows one), or 0.
HWND WindowOfWidget(const QWidget* widget);
QWidget* WidgetOfWindow(HWND hwnd);
FrameWindow* MainFrame();

// Marks that the layer has work (a call into it was made from a Qt handler).
inline void WakeLayer() { Qt6State().wake = true; }

struct ApplyingGuard {
  ApplyingGuard() { ++Qt6State().applying; }
  ~ApplyingGuard() { --Qt6State().applying; }
  ApplyingGuard(const ApplyingGuard&) = delete;
  ApplyingGuard& operator=(const ApplyingGuard&) = delete;
};
inline bool Applying() { return Qt6State().applying > 0; }

}  // namespace platform::qt
