// Control widgets. Texts are the program's 8-bit character set (Latin-1) both ways. List
// contents are only rebuilt when the item texts differ, so a selection change does not
// reset the list's scroll position or flicker. One-line statics shrink their font rather
// than wrap when Qt's font is too wide for them.
// List items are shown as the layer expands them (tabs to the box's tab stops, in the fixed-
// pitch display font), so columns line up as in the headless surface instead of Qt's own tab
// width pushing lines past the box and cutting them with "...".
// Deliberately left out: owner drawing and icons in statics.
#include "platform/qt/qt_controls.h"

#include "platform/qt/qt_font.h"
#include "platform/qt/qt_simplecombo.h"
#include "platform/paint.h"
#include "platform/window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

namespace platform::qt {

QString ControlText(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

namespace {

QString StaticText(const ControlState& s) {
  // A plain-text label shows '&' as it is; without SS_NOPREFIX the marks are dropped and
  // "&&" stands for one '&', as the original statics showed them.
  const QString t = ControlText(s.text);
  if (s.style & SS_NOPREFIX) return t;
  QString out;
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (t[i] == QLatin1Char('&') && i + 1 < t.size()) {
      ++i;
    }
    out += t[i];
  }
  return out;
}

// A static text control whose window has room for one line only. Qt's fonts are wider than
// the font the dialogs were laid out for, so a text that fitted would wrap onto a second line
// the window cuts in half; instead it stays on one line, in a smaller size of the font when
// it has to (down to a legible minimum), and is cut at the right only below that.
class StaticLabel : public QLabel {
 public:
  StaticLabel(bool wrap, QWidget* parent) : QLabel(parent), wrap_(wrap) {}
  void Fit() {
    const QFont base = parentWidget() ? parentWidget()->font() : QApplication::font();
    const QFontMetrics fm(base);
    const QString t = text();
    if (height() >= 2 * fm.lineSpacing() || t.contains(QLatin1Char('\n'))) {
      setWordWrap(wrap_);
      if (font() != base) setFont(base);
      return;
    }
    setWordWrap(false);
    QFont f = base;
    int px = QFontInfo(base).pixelSize();
    while (px > kMinimumPixels && QFontMetrics(f).horizontalAdvance(t) > width()) f.setPixelSize(--px);
    if (font() != f) setFont(f);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    Fit();
  }

 private:
  static constexpr int kMinimumPixels = 9;
  bool wrap_;
};

QString ItemText(const ControlState& s, size_t i) { return ControlText(ListItemShownText(s.items[i].text, s.tabStops)); }

template <typename List>
bool SameItems(List* list, const ControlState& s) {
  if (list->count() != static_cast<int>(s.items.size())) return false;
  for (int i = 0; i < list->count(); ++i) {
    if constexpr (std::is_same_v<List, QListWidget>) {
      if (list->item(i)->text() != ItemText(s, static_cast<size_t>(i))) return false;
    } else {
      if (list->itemText(i) != ItemText(s, static_cast<size_t>(i))) return false;
    }
  }
  return true;
}

template <typename List>
void FillItems(List* list, const ControlState& s) {
  if (SameItems(list, s)) return;
  list->clear();
  for (size_t i = 0; i < s.items.size(); ++i) list->addItem(ItemText(s, i));
}

// The text and selection of an edit field (an edit control's or a combo box's).
void ApplyFieldText(QLineEdit* e, const ControlState& s) {
  const QString text = ControlText(s.text);
  if (e->text() != text) e->setText(text);
  const int len = static_cast<int>(text.size());
  const int a = std::clamp(s.selStart, 0, len);
  const int b = std::clamp(s.selEnd < 0 ? len : s.selEnd, 0, len);
  if (a != b) {
    e->setSelection(a, b - a);
  } else {
    e->setCursorPosition(b);
  }
}

void ApplyEdit(QWidget* w, const ControlState& s) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setReadOnly(s.readOnly || (s.style & ES_READONLY));
    e->setMaxLength(s.limit > 0 ? s.limit : 32767);
    e->setEchoMode((s.style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
    ApplyFieldText(e, s);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    QString text = ControlText(s.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (p->toPlainText() != text) {
      p->setPlainText(text);
      // A caret at the end (a log that grows, such as the command window's) keeps the end
      // in view.
      const int length = static_cast<int>(s.text.size());
      if (s.selEnd < 0 || s.selEnd >= length) {
        p->moveCursor(QTextCursor::End);
        p->ensureCursorVisible();
      }
    }
    p->setReadOnly(s.readOnly || (s.style & ES_READONLY));
  }
}

void ApplyButton(QWidget* w, const ControlState& s) {
  if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(ControlText(s.text));
  } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
    c->setText(ControlText(s.text));
    c->setCheckState(s.check == BST_CHECKED ? Qt::Checked : s.check == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
  } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
    r->setText(ControlText(s.text));
    r->setChecked(s.check == BST_CHECKED);
  } else if (auto* b = qobject_cast<QPushButton*>(w)) {
    b->setText(ControlText(s.text));
    b->setDefault(s.isDefault || (s.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    b->setDown(s.pushed);
  }
}

void ApplyList(QListWidget* l, const ControlState& s) {
  // A box given a horizontal extent scrolls sideways over whole lines instead of cutting
  // them with "...": every item is measured for its own width then.
  const bool sideways = (s.style & WS_HSCROLL) && s.horizontalExtent > 0;
  if (l->uniformItemSizes() == sideways) {
    l->setUniformItemSizes(!sideways);
    l->setTextElideMode(sideways ? Qt::ElideNone : Qt::ElideRight);
  }
  FillItems(l, s);
  const bool multi = s.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
  l->setSelectionMode(multi ? (s.style & LBS_EXTENDEDSEL ? QAbstractItemView::ExtendedSelection
                                                          : QAbstractItemView::MultiSelection)
                            : QAbstractItemView::SingleSelection);
  if (multi) {
    for (int i = 0; i < l->count(); ++i) l->item(i)->setSelected(s.items[static_cast<size_t>(i)].selected);
    if (s.caretIndex >= 0 && s.caretIndex < l->count()) l->setCurrentRow(s.caretIndex, QItemSelectionModel::NoUpdate);
  } else if (s.curSel >= 0 && s.curSel < l->count()) {
    l->setCurrentRow(s.curSel);
  } else {
    l->clearSelection();
    l->setCurrentRow(-1);
  }
  if (s.topIndex >= 0 && s.topIndex < l->count()) {
    l->scrollToItem(l->item(s.topIndex), QAbstractItemView::PositionAtTop);
  }
}

void ApplyCombo(QComboBox* c, const ControlState& s) {
  FillItems(c, s);
  c->setCurrentIndex(s.curSel >= 0 && s.curSel < c->count() ? s.curSel : -1);
  if (QLineEdit* e = c->lineEdit()) ApplyFieldText(e, s);
}

void ApplySimpleCombo(SimpleComboBox* c, const ControlState& s) {
  QListWidget* l = c->list();
  FillItems(l, s);
  if (s.curSel >= 0 && s.curSel < l->count()) {
    l->setCurrentRow(s.curSel);
  } else {
    l->clearSelection();
    l->setCurrentRow(-1);
  }
  if (s.topIndex >= 0 && s.topIndex < l->count()) {
    l->scrollToItem(l->item(s.topIndex), QAbstractItemView::PositionAtTop);
  }
  ApplyFieldText(c->lineEdit(), s);
}

// Qt's styles draw disabled labels in a light grey meant for their own pale window colour;
// on the dialogs' grey a disabled check box or radio button then shows no text at all. The
// layer's grey-text colour is used instead, the one the headless surfaces show.
void UseLayerDisabledColours(QWidget* w) {
  const COLORREF g = GetSysColor(COLOR_GRAYTEXT);
  const QColor grey(GetRValue(g), GetGValue(g), GetBValue(g));
  QPalette p = w->palette();
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, grey);
  }
  w->setPalette(p);
}

}  // namespace

QWidget* CreateControlWidget(ControlKind kind, DWORD style, QWidget* parent) {
  QWidget* w = nullptr;
  switch (kind) {
    case ControlKind::Edit:
      if (style & ES_MULTILINE) {
        w = new QPlainTextEdit(parent);
      } else {
        auto* e = new QLineEdit(parent);
        if (style & ES_CENTER) e->setAlignment(Qt::AlignHCenter);
        if (style & ES_RIGHT) e->setAlignment(Qt::AlignRight);
        e->setFrame(style & WS_BORDER);
        w = e;
      }
      break;
    case ControlKind::Static: {
      const DWORD type = style & SS_TYPEMASK;
      if (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) {
        auto* f = new QFrame(parent);
        f->setFrameShape(type >= SS_BLACKFRAME ? QFrame::Box : QFrame::Panel);
        f->setFrameShadow(QFrame::Plain);
        w = f;
      } else {
        auto* l = new StaticLabel(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT, parent);
        l->setAlignment(type == SS_CENTER ? Qt::AlignHCenter | Qt::AlignTop
                        : type == SS_RIGHT ? Qt::AlignRight | Qt::AlignTop
                                           : Qt::AlignLeft | Qt::AlignTop);
        l->setTextFormat(Qt::PlainText);
        w = l;
      }
      break;
    }
    case ControlKind::Button:
      switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: {
          auto* c = new QCheckBox(parent);
          const DWORD t = style & BS_TYPEMASK;
          c->setTristate(t == BS_3STATE || t == BS_AUTO3STATE);
          if (style & BS_LEFTTEXT) c->setLayoutDirection(Qt::RightToLeft);
          w = c;
          break;
        }
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: {
          auto* r = new QRadioButton(parent);
          r->setAutoExclusive(false);  // the layer groups radio buttons, not Qt
          if (style & BS_LEFTTEXT) r->setLayoutDirection(Qt::RightToLeft);
          w = r;
          break;
        }
        case BS_GROUPBOX:
          w = new QGroupBox(parent);
          w->setAttribute(Qt::WA_TransparentForMouseEvents);
          break;
        default: {
          auto* b = new QPushButton(parent);
          b->setAutoDefault(false);
          w = b;
          break;
        }
      }
      break;
    case ControlKind::ListBox: {
      auto* l = new QListWidget(parent);
      l->setUniformItemSizes(true);
      l->setFont(DisplayFont());
      w = l;
      break;
    }
    case ControlKind::ComboBox: {
      if ((style & CBS_TYPEMASK) == CBS_SIMPLE) {
        w = new SimpleComboBox(parent);
        break;
      }
      auto* c = new QComboBox(parent);
      c->setEditable((style & CBS_TYPEMASK) != CBS_DROPDOWNLIST);
      c->setInsertPolicy(QComboBox::NoInsert);
      c->setMaxVisibleItems(12);
      w = c;
      break;
    }
    case ControlKind::ScrollBar:
      w = new QScrollBar((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
      static_cast<QScrollBar*>(w)->setTracking(false);
      break;
    case ControlKind::None:
      break;
  }
  if (w) UseLayerDisabledColours(w);
  return w;
}

void ApplyControlState(QWidget* widget, const ControlState& s) {
  if (!widget) return;
  const QSignalBlocker block(widget);
  switch (s.kind) {
    case ControlKind::Edit:
      ApplyEdit(widget, s);
      break;
    case ControlKind::Static:
      if (auto* l = qobject_cast<QLabel*>(widget)) {
        l->setText(StaticText(s));
        if (auto* fitted = dynamic_cast<StaticLabel*>(l)) fitted->Fit();
      }
      break;
    case ControlKind::Button:
      ApplyButton(widget, s);
      break;
    case ControlKind::ListBox:
      if (auto* l = qobject_cast<QListWidget*>(widget)) {
        const QSignalBlocker blockModel(l->selectionModel());
        ApplyList(l, s);
      }
      break;
    case ControlKind::ComboBox:
      if (auto* c = qobject_cast<QComboBox*>(widget)) {
        const QSignalBlocker blockEdit(c->lineEdit());
        ApplyCombo(c, s);
      } else if (auto* simple = qobject_cast<SimpleComboBox*>(widget)) {
        const QSignalBlocker blockEdit(simple->lineEdit());
        const QSignalBlocker blockList(simple->list());
        const QSignalBlocker blockModel(simple->list()->selectionModel());
        ApplySimpleCombo(simple, s);
      }
      break;
    case ControlKind::ScrollBar:
      if (auto* b = qobject_cast<QScrollBar*>(widget)) {
        b->setRange(s.scrollMin, std::max(s.scrollMin, s.scrollMax));
        b->setValue(s.scrollPos);
      }
      break;
    case ControlKind::None:
      break;
  }
}

}  // namespace platform::qt
