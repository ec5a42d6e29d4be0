// The frame's menu bar from the layer's menu, and popup menus for TrackPopup. Opening a
// popup tells the layer first (WM_INITMENU / WM_INITMENUPOPUP), then brings the Qt menu up
// to date at once, so check marks the program sets in answer are shown in the popup that is
// opening. Highlighting an entry gives WM_MENUSELECT (the help line follows it).
// Deliberately left out: the system menu in the menu bar and bitmap items.
#include "platform/qt/qt_internal.h"

#include "platform/menu.h"
#include "platform/window.h"
#include "platform/qt/qt_frame.h"
#include "platform/qt/qt_menus.h"
#include "platform/qt/qt_state.h"

#include <QMenuBar>

namespace platform::qt {

std::vector<MenuEntry> DescribeMenu(HMENU menu, int depth) {
  std::vector<MenuEntry> out;
  if (!menu || depth > 8) return out;
  for (const MenuItemInfo& item : ReadMenu(menu)) {
    MenuEntry e;
    e.holder = menu;
    e.separator = item.flags & MF_SEPARATOR;
    e.popup = item.flags & MF_POPUP;
    e.checked = item.flags & MF_CHECKED;
    e.grayed = item.flags & (MF_GRAYED | MF_DISABLED);
    e.text = QString::fromLatin1(item.text.data(), static_cast<qsizetype>(item.text.size()));
    e.id = e.popup ? item.popup : item.id;
    if (e.popup) e.items = DescribeMenu(item.popup, depth + 1);
    out.push_back(std::move(e));
  }
  return out;
}

MenuCallbacks MenuCallbacksFor(HWND owner) {
  MenuCallbacks cb;
  cb.command = [owner](unsigned id) {
    if (!IsWindow(owner)) return;
    MenuCommand(owner, id);
    WakeLayer();
  };
  cb.opening = [owner](unsigned popup, int position) {
    if (!IsWindow(owner)) return;
    MenuOpened(owner, GetMenu(owner));
    MenuPopupOpened(owner, popup, position, FALSE);
    WakeLayer();
    Flush();
  };
  cb.hovered = [owner](unsigned holder, unsigned item, bool popup) {
    if (!IsWindow(owner)) return;
    MenuItemSelected(owner, holder, item, popup ? MF_POPUP : 0u);
    WakeLayer();
  };
  cb.closed = [owner] {
    if (!IsWindow(owner)) return;
    MenuClosed(owner);
    WakeLayer();
  };
  return cb;
}

void ApplyFrameMenu(HWND frame, FrameWindow* window) {
  if (!window) return;
  const HMENU menu = GetMenu(frame);
  QMenuBar* bar = window->menuBar();
  FillMenuBar(bar, DescribeMenu(menu, 0), MenuCallbacksFor(frame));
  bar->setVisible(menu != 0);
}

}  // namespace platform::qt
