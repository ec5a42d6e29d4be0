// Bringing the widgets up to date with the layer: creating the widget for each new window
// (parents first, whatever order the notifications came in), and copying geometry,
// captions, styles, window states, scroll bars, control state, menus, focus and the MDI
// activation. Everything runs under ApplyingGuard so the widgets' signals are not taken for
// the user's doing.
//
// Geometry rule: the layer's client size is what a window's cell widget gets. Qt's own
// decorations (title bars of sub-windows, the menu bar) are measured from the live widgets
// and added around it, so a window drawn by Qt shows exactly the client area the program
// laid out.
// Deliberately left out: z-order among MDI children beyond the active one, and pixel-exact
// non-client areas (Qt draws its own title bars and frames).
#include "platform/backend.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/scrollbar.h"
#include "platform/window.h"
#include "platform/qt/qt_child.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_frame.h"
#include "platform/qt/qt_internal.h"
#include "platform/qt/qt_menus.h"
#include "platform/qt/qt_simplecombo.h"
#include "platform/qt/qt_state.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

namespace platform::qt {

QtState& Qt6State() {
  static QtState state;
  return state;
}

void ResetQtState() {
  QtState& s = Qt6State();
  ApplyingGuard guard;
  for (auto& [h, e] : s.windows) {
    if (e.widget && (e.kind == WidgetKind::Frame || e.kind == WidgetKind::Dialog)) delete e.widget.data();
  }
  const bool active = s.active;
  s.windows.clear();
  PurgeGraveyard();
  s.menusDirty = s.focusDirty = s.mdiDirty = s.clipboardDirty = s.cursorDirty = false;
  s.wake = false;
  s.active = active;
}

void PurgeGraveyard() {
  QtState& s = Qt6State();
  ApplyingGuard guard;
  std::vector<QPointer<QObject>> dead;
  dead.swap(s.graveyard);
  for (QPointer<QObject>& w : dead) delete w.data();
}

namespace {

std::string WindowText(HWND h) {
  const int len = GetWindowTextLength(h);
  std::string text(static_cast<size_t>(std::max(0, len)) + 1, '\0');
  const int got = GetWindowText(h, text.data(), len + 1);
  text.resize(static_cast<size_t>(std::max(0, got)));
  return text;
}

DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }

WidgetKind Classify(HWND h) {
  if (IsMdiClient(h)) return WidgetKind::MdiClient;
  if (IsMdiChild(h)) return WidgetKind::MdiChild;
  const DWORD style = StyleOf(h);
  if (IsDialogWindow(h)) return (style & WS_CHILD) ? WidgetKind::Ribbon : WidgetKind::Dialog;
  if (GetControlKind(h) != ControlKind::None) return WidgetKind::Control;
  if (!(style & WS_CHILD)) return WidgetKind::Frame;
  return WidgetKind::Plain;
}

// The rectangle of a child window in its parent's client coordinates.
QRect ChildRect(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  const HWND parent = GetParent(h);
  POINT tl{r.left, r.top};
  if (parent && (StyleOf(h) & WS_CHILD)) ScreenToClient(parent, &tl);
  return QRect(tl.x, tl.y, r.right - r.left, r.bottom - r.top);
}

QSize ClientSize(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  return QSize(std::max(0L, static_cast<long>(r.right - r.left)), std::max(0L, static_cast<long>(r.bottom - r.top)));
}

// Where the children of window h go.
QWidget* ContainerOf(HWND h) {
  auto& windows = Qt6State().windows;
  auto it = windows.find(h);
  if (it == windows.end()) return nullptr;
  Entry& e = it->second;
  if (e.kind == WidgetKind::MdiClient) {
    auto* mdi = qobject_cast<QMdiArea*>(e.widget.data());
    return mdi ? mdi->viewport() : nullptr;
  }
  if (e.cells) return e.cells;
  return e.widget;
}

void BuildEntry(HWND h, Entry& e);

Entry* EnsureBuilt(HWND h) {
  auto& windows = Qt6State().windows;
  auto it = windows.find(h);
  if (it == windows.end()) return nullptr;
  if (!it->second.built) BuildEntry(h, it->second);
  return &it->second;
}

QWidget* TopLevelWidgetOf(HWND h) {
  for (HWND w = h; w; w = GetParent(w)) {
    Entry* e = EnsureBuilt(w);
    if (e && e->widget && (e->kind == WidgetKind::Frame || e->kind == WidgetKind::Dialog)) return e->widget;
    if (!(StyleOf(w) & WS_CHILD)) break;
  }
  return nullptr;
}

void BuildEntry(HWND h, Entry& e) {
  e.built = true;
  e.kind = Classify(h);
  e.dirty = ~0u;
  e.surfaceDirty = true;
  const HWND parent = GetParent(h);
  switch (e.kind) {
    case WidgetKind::Frame: {
      auto* f = new FrameWindow();
      f->setAttribute(Qt::WA_DeleteOnClose, false);
      e.widget = f;
      e.cells = f->Client();
      WireFrame(h, f);
      break;
    }
    case WidgetKind::Dialog: {
      QWidget* owner = parent ? TopLevelWidgetOf(parent) : nullptr;
      auto* d = new LayerDialog(owner);
      d->setModal(false);
      e.widget = d;
      e.cells = d->Client();
      WireDialog(h, d);
      break;
    }
    case WidgetKind::MdiClient: {
      if (parent) EnsureBuilt(parent);
      auto* mdi = new QMdiArea(ContainerOf(parent));
      mdi->setBackground(QColor(0xC0, 0xC0, 0xC0));
      mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
      e.widget = mdi;
      WireMdiClient(h, mdi);
      break;
    }
    case WidgetKind::MdiChild: {
      Entry* client = parent ? EnsureBuilt(parent) : nullptr;
      auto* mdi = client ? qobject_cast<QMdiArea*>(client->widget.data()) : nullptr;
      auto* sub = new ChildSubWindow();
      if (mdi) mdi->addSubWindow(sub);
      e.widget = sub;
      e.cells = sub->Cells();
      WireMdiChild(h, sub);
      break;
    }
    case WidgetKind::Ribbon:
    case WidgetKind::Plain: {
      if (parent) EnsureBuilt(parent);
      auto* c = new CellWidget(ContainerOf(parent));
      e.widget = c;
      e.cells = c;
      WireCells(h, c);
      break;
    }
    case WidgetKind::Control: {
      if (parent) EnsureBuilt(parent);
      QWidget* w = CreateControlWidget(GetControlKind(h), StyleOf(h), ContainerOf(parent));
      e.widget = w;
      e.control = w;
      if (w) WireControl(h, w);
      break;
    }
  }
  if (e.widget) e.widget->setProperty("korb16Hwnd", static_cast<qulonglong>(h));
}

// The decoration Qt adds around a cell widget inside its outer widget.
QSize Decoration(QWidget* outer, QWidget* inner, QSize fallback) {
  if (!outer || !inner || !outer->isVisible() || inner->width() <= 0) return fallback;
  return outer->size() - inner->size();
}

void ActivateLayouts(QWidget* outer, QWidget* inner) {
  std::vector<QWidget*> chain;
  for (QWidget* w = inner; w; w = w->parentWidget()) {
    chain.push_back(w);
    if (w == outer) break;
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (QLayout* l = (*it)->layout()) l->activate();
  }
}

// Sizes outer so that inner gets exactly the client size: first with the decoration known
// so far, then with the decoration the layout actually gives. Layouts place their widgets
// in hidden windows too, so a window sized before it is first shown (the frame, whose menu
// bar takes its height out of the frame) is already right when it appears.
void ResizeAround(QWidget* outer, QWidget* inner, const QSize& client, const QSize& fallback) {
  outer->resize(client + Decoration(outer, inner, fallback));
  for (int pass = 0; pass < 3; ++pass) {
    ActivateLayouts(outer, inner);
    if (inner->size() == client) break;
    outer->resize(outer->size() + (client - inner->size()));
  }
}

void ApplyScrollBars(HWND h, ChildSubWindow* sub) {
  struct Bar {
    QScrollBar* widget;
    int which;
  };
  for (Bar b : {Bar{sub->VerticalBar(), SB_VERT}, Bar{sub->HorizontalBar(), SB_HORZ}}) {
    const ScrollBarState st = ReadScrollBar(h, b.which);
    b.widget->setRange(st.minPos, std::max(st.minPos, st.maxPos));
    b.widget->setValue(st.pos);
    b.widget->setVisible(st.visible);
    if (b.which == SB_VERT) {
      b.widget->setFixedWidth(GetSystemMetrics(SM_CXVSCROLL));
    } else {
      b.widget->setFixedHeight(GetSystemMetrics(SM_CYHSCROLL));
    }
  }
}

void ApplyGeometry(HWND h, Entry& e) {
  QWidget* w = e.widget;
  if (!w) return;
  const QSize client = ClientSize(h);
  switch (e.kind) {
    case WidgetKind::Frame: {
      RECT r;
      GetWindowRect(h, &r);
      auto* f = static_cast<FrameWindow*>(w);
      const int menuHeight = f->menuBar()->isHidden() ? 0 : f->menuBar()->heightForWidth(client.width());
      w->move(r.left, r.top);
      ResizeAround(f, f->Client(), client, QSize(0, std::max(0, menuHeight)));
      break;
    }
    case WidgetKind::Dialog: {
      // Top-level windows: the layer's outer rectangle is where Qt's frame goes (pos()),
      // the same convention both ways, so a window manager's decorations cannot make the
      // two drift apart.
      RECT r;
      GetWindowRect(h, &r);
      w->move(r.left, r.top);
      ResizeAround(w, static_cast<LayerDialog*>(w)->Client(), client, QSize(0, 0));
      break;
    }
    case WidgetKind::MdiChild: {
      auto* sub = static_cast<ChildSubWindow*>(w);
      ApplyScrollBars(h, sub);
      const QRect r = ChildRect(h);
      const int title = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
      const int frame = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
      QSize bars(sub->VerticalBar()->isVisibleTo(sub) ? GetSystemMetrics(SM_CXVSCROLL) : 0,
                 sub->HorizontalBar()->isVisibleTo(sub) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
      const QSize deco = Decoration(sub, sub->Cells(), QSize(2 * frame, title + frame) + bars);
      if (!sub->isMaximized() && !sub->isMinimized()) {
        sub->move(r.topLeft());
        ResizeAround(sub, sub->Cells(), client, deco);
      }
      break;
    }
    case WidgetKind::Control: {
      QRect r = ChildRect(h);
      if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // A combo box's window height includes its dropped list; Qt's list drops by itself.
        r.setHeight(std::min(r.height(), combo->sizeHint().height()));
      }
      w->setGeometry(r);
      break;
    }
    case WidgetKind::MdiClient:
    case WidgetKind::Ribbon:
    case WidgetKind::Plain:
      w->setGeometry(ChildRect(h));
      break;
  }
}

void ApplyStyle(HWND h, Entry& e) {
  QWidget* w = e.widget;
  if (!w) return;
  const DWORD style = StyleOf(h);
  const bool visible = style & WS_VISIBLE;
  if (e.kind != WidgetKind::Frame && e.kind != WidgetKind::Dialog) {
    w->setEnabled(!(style & WS_DISABLED));
  }
  if (e.kind == WidgetKind::Dialog && visible && !w->isVisible()) {
    // A modal dialog keeps the rest of the program from Qt's input while it runs, as the
    // layer keeps it from the program.
    for (int i = 0; i < ModalDialogDepth(); ++i) {
      if (ModalDialogAt(i) == h) w->setWindowModality(Qt::ApplicationModal);
    }
  }
  if (w->isHidden() == visible) w->setVisible(visible);
}

void ApplyText(HWND h, Entry& e) {
  if (!e.widget) return;
  if (e.kind == WidgetKind::Frame || e.kind == WidgetKind::Dialog || e.kind == WidgetKind::MdiChild) {
    e.widget->setWindowTitle(ControlText(WindowText(h)));
  }
}

void ApplyState(HWND h, Entry& e) {
  if (e.kind == WidgetKind::MdiChild) {
    auto* sub = static_cast<ChildSubWindow*>(e.widget.data());
    Qt::WindowStates st = Qt::WindowNoState;
    if (IsZoomed(h)) st = Qt::WindowMaximized;
    if (IsIconic(h)) st = Qt::WindowMinimized;
    if (sub) sub->ApplyState(st);
  }
}

void ApplyControl(HWND h, Entry& e) {
  if (!e.control) return;
  ControlState cs;
  if (ReadControlState(h, &cs)) ApplyControlState(e.control, cs);
}

// A frame's menu bar can change height without the layer's geometry changing (the bar
// appears, disappears, or wraps onto a second row): the frame is sized again so its client
// widget keeps the layer's client size and the help line along the bottom stays in view.
void KeepFrameClient(HWND h, Entry& e) {
  auto* f = static_cast<FrameWindow*>(e.widget.data());
  if (!f || f->isMinimized() || f->isMaximized() || f->isFullScreen()) return;
  ActivateLayouts(f, f->Client());
  if (f->Client()->size() != ClientSize(h)) ApplyGeometry(h, e);
}

void ApplyEntry(HWND h, Entry& e) {
  const unsigned d = e.dirty;
  e.dirty = 0;
  if (d & (kChangeStyle | kChangeGeometry | kChangeScrollBars | kChangeState | kChangeParent)) ApplyStyle(h, e);
  if (d & kChangeText) ApplyText(h, e);
  if (d & (kChangeControl | kChangeText | kChangeStyle) && e.kind == WidgetKind::Control) ApplyControl(h, e);
  if (d & kChangeState) ApplyState(h, e);
  // The menu bar first: its height comes out of the frame, so the geometry must see it.
  if (d & kChangeMenu && e.kind == WidgetKind::Frame) ApplyFrameMenu(h, static_cast<FrameWindow*>(e.widget.data()));
  if (d & (kChangeGeometry | kChangeScrollBars | kChangeState | kChangeStyle)) ApplyGeometry(h, e);
  if (e.kind == WidgetKind::Frame) KeepFrameClient(h, e);
  if (e.surfaceDirty) {
    e.surfaceDirty = false;
    if (e.cells) e.cells->update();
  }
}

void ApplyMdiActivation() {
  for (auto& [h, e] : Qt6State().windows) {
    if (e.kind != WidgetKind::MdiClient || !e.widget) continue;
    auto* mdi = static_cast<QMdiArea*>(e.widget.data());
    const HWND active = static_cast<HWND>(SendMessage(h, WM_MDIGETACTIVE, 0, 0));
    QWidget* want = WidgetOfWindow(active);
    if (want && mdi->activeSubWindow() != want) mdi->setActiveSubWindow(static_cast<QMdiSubWindow*>(want));
  }
}

void ApplyFocus() {
  const HWND focus = GetFocus();
  auto& windows = Qt6State().windows;
  auto it = windows.find(focus);
  if (it == windows.end()) return;
  QWidget* target = it->second.control ? it->second.control.data() : it->second.cells.data();
  if (auto* combo = qobject_cast<QComboBox*>(target)) {
    if (combo->lineEdit()) target = combo->lineEdit();
  } else if (auto* simple = qobject_cast<SimpleComboBox*>(target)) {
    target = simple->lineEdit();
  }
  if (target && target->isVisible() && !target->hasFocus()) target->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void Flush() {
  QtState& s = Qt6State();
  if (!s.active || s.applying > 0) return;
  ApplyingGuard guard;
  s.flushScheduled = false;
  // Parents before children: creation may recurse to a parent that was announced later.
  std::vector<HWND> handles;
  handles.reserve(s.windows.size());
  for (auto& [h, e] : s.windows) handles.push_back(h);
  for (HWND h : handles) {
    if (!IsWindow(h)) continue;
    EnsureBuilt(h);
  }
  // Children first for geometry, so a parent's size is final before its own update shows.
  for (HWND h : handles) {
    auto it = s.windows.find(h);
    if (it == s.windows.end() || !IsWindow(h)) continue;
    if (it->second.dirty || it->second.surfaceDirty) ApplyEntry(h, it->second);
  }
  if (s.menusDirty) {
    s.menusDirty = false;
    for (auto& [h, e] : s.windows) {
      if (e.kind != WidgetKind::Frame || !e.widget) continue;
      ApplyFrameMenu(h, static_cast<FrameWindow*>(e.widget.data()));
      KeepFrameClient(h, e);
    }
  }
  if (s.mdiDirty) {
    s.mdiDirty = false;
    ApplyMdiActivation();
  }
  if (s.focusDirty) {
    s.focusDirty = false;
    ApplyFocus();
  }
  if (s.clipboardDirty) {
    s.clipboardDirty = false;
    ExportClipboard();
  }
  if (s.cursorDirty) {
    s.cursorDirty = false;
    ApplyCursor();
  }
}

void ScheduleFlush() {
  QtState& s = Qt6State();
  if (s.flushScheduled || !s.active) return;
  s.flushScheduled = true;
  QTimer::singleShot(0, [] { Flush(); });
}

HWND WindowOfWidget(const QWidget* widget) {
  // The walk stops at a window of Qt's own (a message box, a popup menu, the help viewer):
  // what happens there is not the layer's.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant v = w->property("korb16Hwnd");
    if (v.isValid()) return static_cast<HWND>(v.toULongLong());
    if (w->isWindow()) break;
  }
  return 0;
}

QWidget* WidgetOfWindow(HWND hwnd) {
  auto& windows = Qt6State().windows;
  auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : it->second.widget.data();
}

FrameWindow* MainFrame() {
  for (auto& [h, e] : Qt6State().windows) {
    if (e.kind == WidgetKind::Frame && e.widget) return static_cast<FrameWindow*>(e.widget.data());
  }
  return nullptr;
}

}  // namespace platform::qt
