// The services the layer asks of its back end that need a native Qt window or loop:
// message boxes (QMessageBox), popup menus (QMenu), the help viewer, the beep, the
// clipboard exchange with other programs and the mouse cursor. The nested Qt loops of
// message boxes and popups keep the layer's queue moving (timers, painting) with
// DispatchPendingMessages, as the modal loops of Windows did.
// In a batch run (--gui with commands) a message box does not wait for a user: it stays up
// only for the screenshots the script takes right after it.
// Deliberately left out: clipboard formats other than text and message-box help buttons.
#include "platform/qt/qt_services.h"

#include "platform/backend.h"
#include "platform/clipboard.h"
#include "platform/dialog.h"
#include "platform/help.h"
#include "platform/cursor.h"
#include "platform/layer.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "platform/qt/qt_cellwidget.h"
#include "platform/qt/qt_help.h"
#include "platform/qt/qt_internal.h"
#include "platform/qt/qt_menus.h"
#include "platform/qt/qt_state.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include "resources/embedded.h"

namespace platform::qt {

std::vector<MenuEntry> DescribeMenu(HMENU menu, int depth);
MenuCallbacks MenuCallbacksFor(HWND owner);

namespace {

// While a nested Qt loop runs, the layer's pending messages are dispatched and the widgets
// refreshed a few times a second and whenever input was turned into messages.
class NestedPump {
 public:
  NestedPump() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [] {
      if (Applying()) return;
      DispatchPendingMessages();
      Flush();
    });
    timer_.start();
  }

 private:
  QTimer timer_;
};

QString Latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

QString ButtonText(int id) {
  switch (id) {
    case IDOK: return QStringLiteral("OK");
    case IDCANCEL: return QStringLiteral("Cancel");
    case IDABORT: return QStringLiteral("&Abort");
    case IDRETRY: return QStringLiteral("&Retry");
    case IDIGNORE: return QStringLiteral("&Ignore");
    case IDYES: return QStringLiteral("&Yes");
    case IDNO: return QStringLiteral("&No");
    default: return QStringLiteral("?");
  }
}

// Our own mime data, so the text is only produced (rendered by its owner through the
// layer) when some program actually pastes it.
class LayerMimeData : public QMimeData {
 public:
  QStringList formats() const override { return {QStringLiteral("text/plain")}; }
  bool hasFormat(const QString& mime) const override { return mime == QLatin1String("text/plain"); }

 protected:
  QVariant retrieveData(const QString& mime, QMetaType) const override {
    if (mime != QLatin1String("text/plain")) return {};
    std::string text;
    if (!ClipboardTextForExport(&text)) return {};
    return Latin1(text);
  }
};

}  // namespace

int QtShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  Flush();
  QWidget* parent = WidgetOfWindow(owner);
  if (parent) parent = parent->window();
  QMessageBox box(parent);
  box.setWindowTitle(Latin1(caption));
  box.setText(Latin1(text));
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  int ids[3] = {0, 0, 0};
  const int count = MessageBoxButtons(type, ids);
  const int defaultId = MessageBoxDefault(type);
  QAbstractButton* escape = nullptr;
  for (int i = 0; i < count; ++i) {
    QPushButton* b = box.addButton(ButtonText(ids[i]), QMessageBox::ActionRole);
    b->setProperty("korb16Id", ids[i]);
    if (ids[i] == defaultId) box.setDefaultButton(b);
    if (ids[i] == IDCANCEL || (count == 1 && ids[i] == IDOK)) escape = b;
  }
  if (escape) box.setEscapeButton(escape);
  box.setWindowModality(Qt::ApplicationModal);
  int answer = 0;
  if (Qt6State().options.batchRunner) {
    // A batch run has no user to answer: the box is shown, the screenshots the script takes
    // next capture it, and it goes with its default button (a script that wants another
    // answer says so with "answer" before it).
    box.show();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    Flush();
    while (PeekScript().rfind("screenshot", 0) == 0 && RunScriptSource()) {
    }
    box.hide();
    // As on the headless back end: a default Retry would only repeat what failed.
    if (defaultId != IDRETRY) return defaultId;
    return (type & MB_TYPEMASK) == MB_ABORTRETRYIGNORE ? IDABORT : IDCANCEL;
  }
  {
    NestedPump pump;
    box.exec();
    if (QAbstractButton* clicked = box.clickedButton()) answer = clicked->property("korb16Id").toInt();
  }
  if (answer == 0) answer = escape ? escape->property("korb16Id").toInt() : defaultId;
  return answer;
}

UINT QtTrackPopup(HMENU menu, UINT, int x, int y, HWND owner) {
  Flush();
  QMenu popup(WidgetOfWindow(owner));
  MenuCallbacks cb = MenuCallbacksFor(owner);
  UINT chosen = 0;
  cb.command = [&chosen](unsigned id) { chosen = id; };
  cb.closed = nullptr;
  MenuPopupOpened(owner, menu, 0, FALSE);
  FillMenu(&popup, DescribeMenu(menu, 0), cb);
  // The layer's screen and Qt's differ by the non-client areas each draws; the point is
  // carried over relative to the owner's client area.
  QPoint at(x, y);
  auto it = Qt6State().windows.find(owner);
  if (it != Qt6State().windows.end() && it->second.cells) {
    POINT origin{0, 0};
    ClientToScreen(owner, &origin);
    at = it->second.cells->mapToGlobal(QPoint(x - origin.x, y - origin.y));
  }
  {
    NestedPump pump;
    popup.exec(at);
  }
  MenuClosed(owner);
  return chosen;
}

namespace {

// The help text: topics that start with "@topic N [N ...]" and a title line; "#" lines are
// comments. Each topic becomes an HTML section with an anchor per context number.
struct HelpTopic {
  std::vector<unsigned> contexts;
  QString title;
  QString body;
};

std::vector<HelpTopic> ParseHelp(const QString& text) {
  std::vector<HelpTopic> topics;
  bool wantTitle = false;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    QString l = line;
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    if (l.startsWith(QLatin1Char('#'))) continue;
    if (l.startsWith(QLatin1String("@topic"))) {
      HelpTopic t;
      for (const QString& n : l.mid(6).split(QLatin1Char(' '), Qt::SkipEmptyParts)) t.contexts.push_back(n.toUInt());
      topics.push_back(t);
      wantTitle = true;
      continue;
    }
    if (topics.empty()) continue;
    if (wantTitle) {
      topics.back().title = l;
      wantTitle = false;
      continue;
    }
    topics.back().body += l + QLatin1Char('\n');
  }
  return topics;
}

QString HelpHtml(const std::vector<HelpTopic>& topics) {
  QString html = QStringLiteral("<html><body>");
  for (const HelpTopic& t : topics) {
    for (unsigned c : t.contexts) html += QStringLiteral("<a name=\"c%1\"></a>").arg(c);
    html += QStringLiteral("<h3>") + t.title.toHtmlEscaped() + QStringLiteral("</h3>");
    QString body = t.body.trimmed().toHtmlEscaped();
    body.replace(QStringLiteral("\n\n"), QStringLiteral("</p><p>"));
    html += QStringLiteral("<p>") + body + QStringLiteral("</p><hr>");
  }
  return html + QStringLiteral("</body></html>");
}

}  // namespace

bool QtShowHelp(HWND, const std::string& file, UINT command, uintptr_t data) {
  if (command == HELP_QUIT) {
    CloseHelpWindow();
    return true;
  }
  const resources::EmbeddedFile* f = resources::FindEmbeddedFile("help/korb16_help.txt");
  if (!f) return false;
  const std::string_view raw = resources::FileText(*f);
  const std::vector<HelpTopic> topics = ParseHelp(QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size())));
  QString anchor;
  if (command == HELP_CONTEXT || command == HELP_CONTEXTPOPUP) {
    anchor = QStringLiteral("c%1").arg(static_cast<unsigned>(data));
  } else if ((command == HELP_KEY || command == HELP_PARTIALKEY) && data) {
    const QString key = QString::fromLatin1(reinterpret_cast<const char*>(data));
    for (const HelpTopic& t : topics) {
      if (!t.contexts.empty() && t.title.contains(key, Qt::CaseInsensitive)) {
        anchor = QStringLiteral("c%1").arg(t.contexts.front());
        break;
      }
    }
  }
  ShowHelpDocument(Latin1(file), HelpHtml(topics), anchor);
  return true;
}

void ExportClipboard() {
  QClipboard* clip = QGuiApplication::clipboard();
  if (!clip) return;
  if (GetClipboardOwner() != 0 || CountClipboardFormats() > 0) {
    clip->setMimeData(new LayerMimeData());
  }
}

bool QtReadForeignClipboardText(std::string* text) {
  QClipboard* clip = QGuiApplication::clipboard();
  if (!clip || clip->ownsClipboard()) return false;
  const QMimeData* data = clip->mimeData();
  if (!data || !data->hasText() || dynamic_cast<const LayerMimeData*>(data)) return false;
  *text = data->text().toLatin1().toStdString();
  return true;
}

void ApplyCursor() {
  const std::string name = CursorName(Qt6State().cursor);
  Qt::CursorShape shape = Qt::ArrowCursor;
  if (name == "ibeam") shape = Qt::IBeamCursor;
  if (name == "wait") shape = Qt::WaitCursor;
  if (name == "cross") shape = Qt::CrossCursor;
  if (name == "help" || name == "HelpCursor") shape = Qt::WhatsThisCursor;
  for (auto& [h, e] : Qt6State().windows) {
    if (e.cells) e.cells->setCursor(shape);
  }
}

void QtBeep() { QApplication::beep(); }

}  // namespace platform::qt
