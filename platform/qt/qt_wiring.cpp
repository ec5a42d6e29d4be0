// From the user to the layer. Keys never reach Qt's widgets: an application-wide filter
// hands every key pressed in a layer window to the layer's focus window (InputKey), so
// accelerators, dialog navigation and the controls' own editing behave as the layer defines
// them, and the widgets then show the state that results. Mouse work that Qt widgets do
// themselves (choosing a list item, a combo entry, clicking a button, placing the cursor in
// an edit field) is turned into the control message and the notification the layer's own
// control would give. Title-bar actions are requests (WM_SYSCOMMAND); Qt's view of them is
// overwritten by the layer's answer at the next flush.
// Deliberately left out: drag and drop, and keyboard navigation of Qt's menu bar.
#include "platform/qt/qt_internal.h"

#include "platform/backend.h"
#include "platform/controls.h"
#include "platform/input.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/scrollbar.h"
#include "platform/window.h"
#include "platform/qt/qt_child.h"
#include "platform/qt/qt_frame.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_scrollmap.h"
#include "platform/qt/qt_simplecombo.h"
#include "platform/qt/qt_state.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QScrollBar>

namespace platform::qt {
namespace {

DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }

void Notify(HWND control, UINT code) {
  const HWND parent = GetParent(control);
  if (!parent) return;
  SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(MAKELONG(static_cast<WORD>(GetDlgCtrlID(control)), static_cast<WORD>(code))),
              static_cast<LPARAM>(control));
}

// Keeps the layer's modifier state in line with Qt's before a key goes in, so a key event
// that arrives without its modifier presses (synthesised, or focus came back with Ctrl held)
// still carries them.
void SyncModifier(UINT vk, bool down) {
  const bool layerDown = GetKeyState(static_cast<int>(vk)) < 0;
  if (layerDown != down) InputKey(vk, down);
}

class KeyFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !Qt6State().active || WindowOfWidget(widget) == 0) return false;
    if (t == QEvent::ShortcutOverride) {
      event->accept();  // no Qt shortcut may take a key meant for the layer
      return true;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const KeyTranslation k = TranslateKeyEvent(*key);
    const bool down = t == QEvent::KeyPress;
    if (k.vk == 0) {
      // A character with no key of the US layout (an accented letter): it still types.
      const HWND focus = GetFocus();
      if (down && focus && k.chars.size() == 1) {
        PostMessage(focus, WM_CHAR, static_cast<unsigned char>(k.chars[0]), 1);
        WakeLayer();
      }
      return true;
    }
    if (k.vk != VK_SHIFT) SyncModifier(VK_SHIFT, k.shift);
    if (k.vk != VK_CONTROL) SyncModifier(VK_CONTROL, k.ctrl);
    if (k.vk != VK_MENU) SyncModifier(VK_MENU, k.alt);
    const char ch = (down && k.chars.size() == 1 && !k.ctrl) ? k.chars[0] : 0;
    InputKey(k.vk, down, ch);
    WakeLayer();
    return true;
  }
};


UINT MouseMessage(const MouseInput& m, HWND h) {
  const bool dbl = m.action == MouseAction::DoubleClick &&
                   (static_cast<UINT>(GetClassLong(h, GCW_STYLE)) & CS_DBLCLKS);
  switch (m.action) {
    case MouseAction::Move: return WM_MOUSEMOVE;
    case MouseAction::Down:
    case MouseAction::DoubleClick:
      if (m.button == 1) return dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
      if (m.button == 2) return dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
      return WM_MBUTTONDOWN;
    case MouseAction::Up:
      if (m.button == 1) return WM_LBUTTONUP;
      if (m.button == 2) return WM_RBUTTONUP;
      return WM_MBUTTONUP;
  }
  return WM_MOUSEMOVE;
}

void ConnectCellInput(HWND h, CellWidget* cells) {
  cells->onPaint = [h, cells](QPainter& p, const QRect& dirty) { PaintSurface(h, p, dirty, cells->size()); };
  cells->onMouse = [h](const MouseInput& m) {
    if (Applying() || !IsWindow(h)) return;
    UINT keys = m.buttons & (MK_LBUTTON | MK_RBUTTON);
    if (m.shift) keys |= MK_SHIFT;
    if (m.ctrl) keys |= MK_CONTROL;
    InputMouse(h, MouseMessage(m, h), m.x, m.y, keys);
    WakeLayer();
  };
  cells->onWheel = [h](int steps, bool horizontal, int, int) {
    if (Applying() || !IsWindow(h)) return;
    const int bar = horizontal ? SB_HORZ : SB_VERT;
    if (!ReadScrollBar(h, bar).visible) return;
    const int lines = std::max(1, std::abs(steps) * 3 / 120);
    for (int i = 0; i < lines; ++i) ScrollBarAction(h, bar, steps > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    ScrollBarAction(h, bar, SB_ENDSCROLL, 0);
    WakeLayer();
  };
}

// The outer size a window needs for a client area of the given size.
QSize OuterForClient(HWND h, const QSize& client, bool menu) {
  RECT r{0, 0, client.width(), client.height()};
  AdjustWindowRect(&r, StyleOf(h), menu ? TRUE : FALSE);
  return QSize(r.right - r.left, r.bottom - r.top);
}

void ResizeLayerToClient(HWND h, const QSize& client, const QPoint* topLeft, bool menu) {
  if (Applying() || !IsWindow(h) || client.width() <= 0 || client.height() <= 0) return;
  RECT cr;
  GetClientRect(h, &cr);
  RECT wr;
  GetWindowRect(h, &wr);
  POINT tl{wr.left, wr.top};
  const HWND parent = GetParent(h);
  if (parent && (StyleOf(h) & WS_CHILD)) ScreenToClient(parent, &tl);
  const QPoint want = topLeft ? *topLeft : QPoint(tl.x, tl.y);
  if (cr.right - cr.left == client.width() && cr.bottom - cr.top == client.height() && want == QPoint(tl.x, tl.y)) return;
  const QSize outer = OuterForClient(h, client, menu);
  MoveWindow(h, want.x(), want.y(), outer.width(), outer.height(), TRUE);
  WakeLayer();
}

// The top of the strip along a frame's bottom that none of its child windows covers.
int FrameBandTop(const QWidget* client) {
  int bottom = 0;
  for (const QObject* o : client->children()) {
    const auto* w = qobject_cast<const QWidget*>(o);
    if (w && !w->isWindow() && w->isVisibleTo(client)) bottom = std::max(bottom, w->geometry().bottom() + 1);
  }
  return bottom;
}

// A click on an item of a simple combo box's list chooses it as the layer's own list part
// does (CB_SETCURSEL copies the item into the field, then CBN_SELCHANGE; a double click
// adds CBN_DBLCLK); placing the cursor in its field sets the field's selection.
void WireSimpleCombo(HWND h, SimpleComboBox* combo) {
  QListWidget* list = combo->list();
  QObject::connect(list, &QListWidget::currentRowChanged, list, [h](int row) {
    if (Applying() || !IsWindow(h) || row < 0) return;
    if (SendMessage(h, CB_GETCURSEL, 0, 0) == row) return;
    SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    Notify(h, CBN_SELCHANGE);
    auto it = Qt6State().windows.find(h);
    if (it != Qt6State().windows.end()) it->second.dirty |= kChangeControl;  // the field's new text
    ScheduleFlush();
    WakeLayer();
  });
  QObject::connect(list, &QListWidget::itemDoubleClicked, list, [h] {
    if (Applying() || !IsWindow(h)) return;
    Notify(h, CBN_DBLCLK);
    WakeLayer();
  });
  QLineEdit* edit = combo->lineEdit();
  auto select = [h, edit] {
    if (Applying() || !IsWindow(h)) return;
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int end = edit->hasSelectedText() ? start + static_cast<int>(edit->selectedText().size()) : start;
    SendMessage(h, CB_SETEDITSEL, 0, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end))));
    WakeLayer();
  };
  QObject::connect(edit, &QLineEdit::selectionChanged, edit, select);
  QObject::connect(edit, &QLineEdit::cursorPositionChanged, edit, [edit, select](int, int) {
    if (!edit->hasSelectedText()) select();
  });
}

}  // namespace

void InstallKeyFilter() {
  QtState& s = Qt6State();
  if (s.keyFilter) return;
  s.keyFilter = new KeyFilter();
  qApp->installEventFilter(s.keyFilter);
}

void RemoveKeyFilter() {
  QtState& s = Qt6State();
  if (!s.keyFilter) return;
  if (qApp) qApp->removeEventFilter(s.keyFilter);
  delete s.keyFilter;
  s.keyFilter = nullptr;
}

void WireFrame(HWND h, FrameWindow* frame) {
  ConnectCellInput(h, frame->Client());
  CellWidget* cells = frame->Client();
  cells->onPaint = [h, cells](QPainter& p, const QRect& dirty) {
    PaintSurface(h, p, dirty, cells->size(), FrameBandTop(cells));
  };
  frame->onCloseRequest = [h] {
    PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    WakeLayer();
  };
  frame->Client()->onResize = [h](int w, int hgt) { ResizeLayerToClient(h, QSize(w, hgt), nullptr, GetMenu(h) != 0); };
  frame->onMoved = [h, frame] {
    if (frame->isMinimized() || frame->isMaximized()) return;
    const QPoint pos = frame->pos();
    ResizeLayerToClient(h, frame->Client()->size(), &pos, GetMenu(h) != 0);
  };
}

void WireDialog(HWND h, LayerDialog* dialog) {
  ConnectCellInput(h, dialog->Client());
  dialog->onCloseRequest = [h] {
    PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    WakeLayer();
  };
  dialog->onMoved = [h, dialog] {
    if (Applying() || !IsWindow(h)) return;
    RECT wr;
    GetWindowRect(h, &wr);
    const QPoint pos = dialog->pos();
    if (pos == QPoint(wr.left, wr.top)) return;
    MoveWindow(h, pos.x(), pos.y(), wr.right - wr.left, wr.bottom - wr.top, TRUE);
    WakeLayer();
  };
}

void WireMdiClient(HWND h, QMdiArea* mdi) {
  QObject::connect(mdi, &QMdiArea::subWindowActivated, mdi, [h](QMdiSubWindow* sub) {
    if (Applying() || !sub || !IsWindow(h)) return;
    const HWND child = WindowOfWidget(sub);
    if (!child) return;
    if (static_cast<HWND>(SendMessage(h, WM_MDIGETACTIVE, 0, 0)) != child) {
      SendMessage(h, WM_MDIACTIVATE, static_cast<WPARAM>(child), 0);
      WakeLayer();
    }
  });
}

void WireMdiChild(HWND h, ChildSubWindow* sub) {
  ConnectCellInput(h, sub->Cells());
  sub->onCloseRequest = [h] {
    PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    WakeLayer();
  };
  sub->onStateRequest = [h](Qt::WindowStates, Qt::WindowStates now) {
    if (Applying() || !IsWindow(h)) return;
    const HWND client = GetParent(h);
    if (now & Qt::WindowMinimized) {
      PostMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (now & Qt::WindowMaximized) {
      PostMessage(client, WM_MDIMAXIMIZE, static_cast<WPARAM>(h), 0);
    } else {
      PostMessage(client, WM_MDIRESTORE, static_cast<WPARAM>(h), 0);
    }
    auto it = Qt6State().windows.find(h);
    if (it != Qt6State().windows.end()) it->second.dirty |= kChangeState | kChangeGeometry;  // re-apply the layer's answer
    WakeLayer();
  };
  auto report = [h, sub] {
    if (Applying() || sub->isMaximized() || sub->isMinimized()) return;
    const QPoint pos = sub->pos();
    ResizeLayerToClient(h, sub->Cells()->size(), &pos, false);
  };
  sub->onMoved = report;
  sub->Cells()->onResize = [report](int, int) { report(); };
  auto scroll = [h](int bar) {
    return [h, bar](int code, int pos) {
      if (Applying() || !IsWindow(h)) return;
      ScrollBarAction(h, bar, static_cast<UINT>(code), pos);
      WakeLayer();
    };
  };
  ConnectLayerScrollBar(sub->VerticalBar(), scroll(SB_VERT), [h] { return GetScrollPos(h, SB_VERT); });
  ConnectLayerScrollBar(sub->HorizontalBar(), scroll(SB_HORZ), [h] { return GetScrollPos(h, SB_HORZ); });
}

void WireCells(HWND h, CellWidget* cells) { ConnectCellInput(h, cells); }

void WireControl(HWND h, QWidget* w) {
  // A click gives the control the layer's focus first, as a click did on Windows.
  class FocusOnPress : public QObject {
   public:
    explicit FocusOnPress(HWND hwnd, QObject* parent) : QObject(parent), hwnd_(hwnd) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::MouseButtonPress && !Applying() && IsWindow(hwnd_) && GetFocus() != hwnd_) {
        const ControlKind k = GetControlKind(hwnd_);
        if (k != ControlKind::Static) {
          SetFocus(hwnd_);
          WakeLayer();
        }
      }
      return false;
    }

   private:
    HWND hwnd_;
  };
  auto* focus = new FocusOnPress(h, w);
  w->installEventFilter(focus);
  for (QWidget* child : w->findChildren<QWidget*>()) child->installEventFilter(focus);

  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    QObject::connect(edit, &QLineEdit::selectionChanged, edit, [h, edit] {
      if (Applying() || !IsWindow(h)) return;
      const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
      const int end = edit->hasSelectedText() ? start + static_cast<int>(edit->selectedText().size()) : start;
      SendMessage(h, EM_SETSEL, static_cast<WPARAM>(start), end);
      WakeLayer();
    });
    QObject::connect(edit, &QLineEdit::cursorPositionChanged, edit, [h, edit](int, int now) {
      if (Applying() || !IsWindow(h) || edit->hasSelectedText()) return;
      SendMessage(h, EM_SETSEL, static_cast<WPARAM>(now), now);
      WakeLayer();
    });
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    QObject::connect(button, &QAbstractButton::clicked, button, [h] {
      if (Applying() || !IsWindow(h)) return;
      SendMessage(h, BM_CLICK, 0, 0);
      WakeLayer();
      auto it = Qt6State().windows.find(h);
      if (it != Qt6State().windows.end()) it->second.dirty |= kChangeControl;  // show the layer's check state
      ScheduleFlush();
    });
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [h, list] {
      if (Applying() || !IsWindow(h)) return;
      const DWORD style = StyleOf(h);
      if (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
        for (int i = 0; i < list->count(); ++i) SendMessage(h, LB_SETSEL, list->item(i)->isSelected() ? TRUE : FALSE, i);
      } else {
        SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(list->currentRow()), 0);
      }
      if (style & LBS_NOTIFY) Notify(h, LBN_SELCHANGE);
      WakeLayer();
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [h] {
      if (Applying() || !IsWindow(h)) return;
      if (StyleOf(h) & LBS_NOTIFY) Notify(h, LBN_DBLCLK);
      WakeLayer();
    });
  } else if (auto* simple = qobject_cast<SimpleComboBox*>(w)) {
    WireSimpleCombo(h, simple);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [h](int index) {
      if (Applying() || !IsWindow(h)) return;
      SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      Notify(h, CBN_SELCHANGE);
      WakeLayer();
    });
  } else if (auto* bar = qobject_cast<QScrollBar*>(w)) {
    ConnectLayerScrollBar(
        bar,
        [h](int code, int pos) {
          if (Applying() || !IsWindow(h)) return;
          ScrollBarAction(h, SB_CTL, static_cast<UINT>(code), pos);
          WakeLayer();
        },
        [h] { return GetScrollPos(h, SB_CTL); });
  }
}

}  // namespace platform::qt
