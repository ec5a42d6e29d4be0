// Help viewer. The window is top-level and modeless, like the Windows help program was;
// closing it only hides it. It is not part of screenshots.
// Deliberately left out: reading a Windows help file; the help text comes from resources.
#include "platform/qt/qt_help.h"

#include "platform/qt/qt_state.h"

#include <QTextBrowser>

namespace platform::qt {

void ShowHelpDocument(const QString& title, const QString& html, const QString& anchor) {
  auto* b = qobject_cast<QTextBrowser*>(Qt6State().helpBrowser.data());
  if (!b) {
    b = new QTextBrowser();
    Qt6State().helpBrowser = b;
    b->setAttribute(Qt::WA_DeleteOnClose, false);
    b->setOpenLinks(true);
    b->resize(560, 420);
  }
  b->setWindowTitle(title);
  b->setHtml(html);
  if (!anchor.isEmpty()) b->scrollToAnchor(anchor);
  b->show();
  b->raise();
}

void CloseHelpWindow() {
  delete Qt6State().helpBrowser.data();
}

QTextBrowser* HelpBrowser() { return qobject_cast<QTextBrowser*>(Qt6State().helpBrowser.data()); }

}  // namespace platform::qt
