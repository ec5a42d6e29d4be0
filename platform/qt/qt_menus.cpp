// Menu building. Popups announce themselves before they open so the program can update
// check marks at the last moment (WM_INITMENUPOPUP), as it did on Windows. Because that
// update arrives while the popup is being shown, menus are synchronised in place: a level
// whose shape (count and kind of entries) is unchanged only has its texts, checks and grey
// states updated, and only a level whose shape changed is rebuilt.
// Deliberately left out: menu-bar breaks and owner-drawn items.
#include "platform/qt/qt_menus.h"

#include "platform/qt/qt_state.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace platform::qt {

QString MenuText(const QString& text) {
  QString t = text;
  t.replace(QLatin1Char('\a'), QLatin1Char('\t'));
  return t;
}

namespace {

// The kind of an action as a menu entry: 0 item, 1 separator, 2 popup.
int KindOf(const QAction* a) { return a->isSeparator() ? 1 : (a->menu() ? 2 : 0); }
int KindOf(const MenuEntry& e) { return e.separator ? 1 : (e.popup ? 2 : 0); }

void Sync(QWidget* owner, const std::vector<MenuEntry>& entries, const MenuCallbacks& cb);

void Update(QAction* a, const MenuEntry& e, const MenuCallbacks& cb) {
  if (e.separator) return;
  a->setText(MenuText(e.text));
  a->setEnabled(!e.grayed);
  a->setData(e.id);
  a->setProperty("holder", e.holder);
  if (e.popup) {
    Sync(a->menu(), e.items, cb);
    return;
  }
  a->setCheckable(e.checked);
  a->setChecked(e.checked);
}

QAction* Create(QWidget* owner, const MenuEntry& e, int position, const MenuCallbacks& cb) {
  if (e.separator) {
    auto* sep = new QAction(owner);
    sep->setSeparator(true);
    return sep;
  }
  if (e.popup) {
    auto* sub = new QMenu(owner);
    QAction* a = sub->menuAction();
    QObject::connect(sub, &QMenu::aboutToShow, sub, [cb, a, position] {
      if (cb.opening) cb.opening(a->data().toUInt(), position);
    });
    QObject::connect(a, &QAction::hovered, sub, [cb, a, position] {
      if (cb.hovered) cb.hovered(a->property("holder").toUInt(), static_cast<unsigned>(position), true);
    });
    if (!qobject_cast<QMenu*>(owner)) {
      QObject::connect(sub, &QMenu::aboutToHide, sub, [cb] {
        if (cb.closed) cb.closed();
      });
    }
    Update(a, e, cb);
    return a;
  }
  auto* a = new QAction(owner);
  a->setShortcutContext(Qt::WidgetShortcut);  // accelerators are the layer's, not Qt's
  QObject::connect(a, &QAction::triggered, a, [cb, a] {
    if (cb.command) cb.command(a->data().toUInt());
  });
  QObject::connect(a, &QAction::hovered, a, [cb, a] {
    if (cb.hovered) cb.hovered(a->property("holder").toUInt(), a->data().toUInt(), false);
  });
  Update(a, e, cb);
  return a;
}

void Sync(QWidget* owner, const std::vector<MenuEntry>& entries, const MenuCallbacks& cb) {
  const QList<QAction*> actions = owner->actions();
  bool same = actions.size() == static_cast<qsizetype>(entries.size());
  for (size_t i = 0; same && i < entries.size(); ++i) same = KindOf(actions[static_cast<qsizetype>(i)]) == KindOf(entries[i]);
  if (same) {
    for (size_t i = 0; i < entries.size(); ++i) Update(actions[static_cast<qsizetype>(i)], entries[i], cb);
    return;
  }
  for (QAction* a : actions) {
    owner->removeAction(a);
    // Not deleted here: this may run while one of these menus is opening.
    if (QMenu* m = a->menu()) {
      Qt6State().graveyard.push_back(m);
    } else {
      Qt6State().graveyard.push_back(a);
    }
  }
  int position = 0;
  for (const MenuEntry& e : entries) owner->addAction(Create(owner, e, position++, cb));
}

}  // namespace

void FillMenu(QMenu* menu, const std::vector<MenuEntry>& entries, const MenuCallbacks& callbacks) {
  Sync(menu, entries, callbacks);
}

void FillMenuBar(QMenuBar* bar, const std::vector<MenuEntry>& entries, const MenuCallbacks& callbacks) {
  Sync(bar, entries, callbacks);
}

}  // namespace platform::qt
