// The help viewer of the Qt back end: one QTextBrowser window, reused for every request,
// showing the help text with the requested topic scrolled into view.
// Deliberately left out: a search, an index page and history beyond QTextBrowser's own.
#pragma once
#include <QString>

class QTextBrowser;

namespace platform::qt {

// html is the whole help document; anchor names the topic (empty: the start).
void ShowHelpDocument(const QString& title, const QString& html, const QString& anchor);
void CloseHelpWindow();
QTextBrowser* HelpBrowser();  // the window, or nullptr when none is open

}  // namespace platform::qt
