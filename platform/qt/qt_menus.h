// Qt menus built from a plain description of the layer's menus. The description is taken
// afresh whenever the layer changes a menu, so Qt's menus never hold state of their own:
// check marks, grey items and the MDI window list all come from the layer.
// Deliberately left out: Qt shortcuts for menu items (accelerators stay the layer's) and icons.
#pragma once
#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QMenuBar;

namespace platform::qt {

struct MenuEntry {
  QString text;            // with '&' mnemonics and an optional "\t" accelerator text
  unsigned id = 0;         // command id (items) or the popup's menu handle (popups)
  unsigned holder = 0;     // the menu that holds this entry
  bool separator = false;
  bool checked = false;
  bool grayed = false;     // disabled and shown grey (Windows' disabled-but-black is rare)
  bool popup = false;
  std::vector<MenuEntry> items;  // popup contents
};

struct MenuCallbacks {
  std::function<void(unsigned id)> command;                    // an item was chosen
  std::function<void(unsigned popupId, int position)> opening; // a popup is about to show
  // An entry was highlighted: its holder, and its id (items) or position (popups).
  std::function<void(unsigned holder, unsigned idOrPosition, bool popup)> hovered;
  std::function<void()> closed;  // a top-level popup closed
};

void FillMenu(QMenu* menu, const std::vector<MenuEntry>& entries, const MenuCallbacks& callbacks);
void FillMenuBar(QMenuBar* bar, const std::vector<MenuEntry>& entries, const MenuCallbacks& callbacks);

// Qt's mnemonic and accelerator-text syntax matches the layer's except for "\a", which
// right-aligned the rest of a menu text; it becomes a tab.
QString MenuText(const QString& text);

}  // namespace platform::qt
