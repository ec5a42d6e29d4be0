// Project files, the caption suffix and the "Projects" dialog.
#include "shell/projects.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <vector>

#include "platform/appdirs.h"
#include "platform/profile.h"
#include "platform/win.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "shell/settings.h"

namespace shell {

using namespace platform;

namespace {
const char kSection[] = "Projects";
constexpr int kComboProjects = 1051;
constexpr int kDeleteItem = 1053;
constexpr int kHelpButton = 998;
constexpr int kHelpTopic = 1046;

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Writes text as the whole of path through a new temporary file renamed over it, so a
// failure leaves the old file (or none), never half of one, and a planted link or file of
// the temporary's name is never written through (platform/profile.h).
bool WriteWholeFile(const std::string& path, const std::string& text) {
  if (ReplaceProfileFile(path, text)) return true;
  // insert reports true only for a path and error not yet in the set, so a save that keeps failing
  // for the same reason does not bring up the same box each time.
  if (SettingsReports().said.insert(path + '\n' + Profile().lastError).second) {
    ErrorBox("Settings could not be saved in %s:\n%s.", path.c_str(), Profile().lastError.c_str());
  }
  return false;
}

std::string CaptionOf(HWND frame) {
  char text[256] = "";
  if (frame) GetWindowText(frame, text, sizeof text);
  return text;
}

// Rebuilds the caption from the text the window shows now, so the part before the suffix survives
// a change of project. A null name only removes the suffix.
void SetCaption(HWND frame, const char* name) {
  if (frame == 0) return;
  std::string caption = ProjectCaption(CaptionOf(frame), name);
  SetWindowText(frame, caption.c_str());
}

}  // namespace

ProjectsState& Projects() {
  static ProjectsState state;
  return state;
}

void ResetProjects() { Projects() = ProjectsState{}; }

// The steps depend on their order: the directory part goes first, so a dot in a directory name
// cannot end the name early, and the cut to 8 characters comes after the extension is gone.
// "/a.b/longproject.x" gives "LONGPROJ.PRO" in the settings directory. A name such as ".x" has
// nothing before its dot and gives "".
std::string ProjectFileName(const char* name) {
  if (name == nullptr) return "";
  std::string base = name;
  size_t slash = base.find_last_of("/\\");
  if (slash != std::string::npos) base = base.substr(slash + 1);
  size_t dot = base.find('.');
  if (dot != std::string::npos) base.resize(dot);
  if (base.size() > 8) base.resize(8);
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (base.empty()) return "";
  return SettingsFilePath(base + ".PRO");
}

std::string ProjectCaption(const std::string& caption, const char* name) {
  std::string out = caption;
  size_t at = out.find("(Proj");
  // Everything from the old suffix on is dropped before the new one is added, so suffixes do not
  // pile up: "Main (Proj: A)" with the name "B" becomes "Main (Proj: B)".
  if (at != std::string::npos) out.resize(at);
  // The blank that separated the old suffix goes with it, so the caption reads the same
  // after every change of project.
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (name && *name) {
    char suffix[160];
    std::snprintf(suffix, sizeof suffix, " (Proj: %s)", name);
    out += suffix;
  }
  return out;
}

// " demo, old" gives "demo". Only blanks are skipped at the start, so a text that begins with a
// comma gives "".
std::string ProjectNameOf(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  size_t end = text.find_first_of(" ,", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int OpenProject(HWND frame, const char* name, int copy) {
  if (name == nullptr || *name == '\0') {
    SetActiveSettingsFile("");
    Projects().name.clear();
    SetCaption(frame, nullptr);
    return 1;
  }
  std::string file = ProjectFileName(name);
  if (file.empty()) return 0;
  // The copy must be made before the switch below, while ActiveSettingsFile still names the
  // source. When the project's file is already the active one there is nothing to copy.
  if (copy && file != ActiveSettingsFile()) {
    std::ifstream in(ActiveSettingsFile(), std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    WriteWholeFile(file, in ? text.str() : std::string());
  }
  SetActiveSettingsFile(file);
  // Keeps the name as given, not the 8-character file form; ChooseProject compares against it to
  // see whether the project is already open.
  Projects().name = name;
  SetCaption(frame, name);
  return 1;
}

void CloseProjectCaption(HWND frame) { SetCaption(frame, nullptr); }

int DeleteProjectFile(const char* name) {
  std::string file = ProjectFileName(name);
  if (file.empty()) return 0;
  // The open project is closed before its file is removed, so that settings saved afterwards do
  // not go to the deleted file. The name and caption are cleared in the same step to stay in
  // agreement with the active file.
  if (file == ActiveSettingsFile()) {
    SetActiveSettingsFile("");
    Projects().name.clear();
    CloseProjectCaption(Frame().frame);
  }
  return ::unlink(file.c_str()) == 0 ? 1 : 0;
}

// Opens the first project marked "*" and stops. The marks are read from the INI file itself, since
// the project list is not kept in the project files. Without a mark nothing is opened.
void RestoreCurrentProject(HWND frame) {
  for (const std::string& key : SectionKeys(kSection, IniFileName())) {
    if (ReadIniSettingText(kSection, key.c_str(), "") == "*") {
      OpenProject(frame, key.c_str(), 0);
      return;
    }
  }
}

int ChooseProject(HWND frame, const std::string& text) {
  std::string name = ProjectNameOf(text);
  // Checked before the list is rewritten, so an unusable name leaves the current mark where it
  // was.
  if (name.empty() || ProjectFileName(name.c_str()).empty()) return 0;
  bool existing = false;
  for (const std::string& key : SectionKeys(kSection, IniFileName())) {
    if (SameName(key, name)) {
      existing = true;
      // Names match without regard to case. Taking over the listed spelling keeps "demo" from
      // becoming a second project beside "Demo".
      name = key;  // the list's own spelling
    }
  }
  // Rewrites every listed mark, so that the previous project loses its "*" as the chosen one gains
  // it. A new name matches none of them and is added below.
  for (const std::string& key : SectionKeys(kSection, IniFileName())) {
    WriteIniSetting(kSection, key.c_str(), SameName(key, name) ? "*" : " ");
  }
  if (!existing) {
    WriteIniSetting(kSection, name.c_str(), "*");
    return OpenProject(frame, name.c_str(), 1);
  }
  if (!Projects().name.empty() && SameName(Projects().name, name)) return 1;
  // The layout has to be saved while the old project is still active, or it would land in the new
  // project's file. The placement is read after the switch for the same reason.
  if (frame) SendMessage(frame, kMsgSaveLayout, 5, 0);
  int ok = OpenProject(frame, name.c_str(), 0);
  if (frame) SendMessage(frame, kMsgReadPlacement, 6, 0);
  return ok;
}

namespace {

std::string ComboItem(HWND dialog, int index) {
  LRESULT n = SendDlgItemMessage(dialog, kComboProjects, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n < 0) return "";
  // The reported length leaves out the terminator, but CB_GETLBTEXT writes one, so the buffer has
  // one character more until the resize below removes it.
  std::string text(static_cast<size_t>(n) + 1, '\0');
  SendDlgItemMessage(dialog, kComboProjects, CB_GETLBTEXT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  return text;
}

void FillProjectList(HWND dialog) {
  SendDlgItemMessage(dialog, kComboProjects, CB_RESETCONTENT, 0, 0);
  // Stays -1 when no project is marked, and then no item is selected.
  int marked = -1;
  for (const std::string& key : SectionKeys(kSection, IniFileName())) {
    LRESULT at = SendDlgItemMessage(dialog, kComboProjects, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(key.c_str()));
    if (at >= 0 && ReadIniSettingText(kSection, key.c_str(), "") == "*") marked = static_cast<int>(at);
  }
  if (marked >= 0) SendDlgItemMessage(dialog, kComboProjects, CB_SETCURSEL, static_cast<WPARAM>(marked), 0);
}

// OK or a double click: the typed text, or the selected item when nothing is typed.
bool AcceptChoice(HWND dialog) {
  char typed[256] = "";
  GetDlgItemText(dialog, kComboProjects, typed, sizeof typed);
  std::string text = typed;
  // Typed text wins over the selection. Text that yields no name, such as blanks, counts as
  // nothing typed.
  if (ProjectNameOf(text).empty()) {
    LRESULT sel = SendDlgItemMessage(dialog, kComboProjects, CB_GETCURSEL, 0, 0);
    if (sel >= 0) text = ComboItem(dialog, static_cast<int>(sel));
  }
  if (ProjectNameOf(text).empty()) return false;
  // The frame handle was stored under DWL_USER by WM_INITDIALOG. A false result keeps the dialog
  // open.
  return ChooseProject(static_cast<HWND>(GetWindowLongPtr(dialog, DWL_USER)), text) != 0;
}

void DeleteSelected(HWND dialog) {
  LRESULT sel = SendDlgItemMessage(dialog, kComboProjects, CB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  std::string key = ComboItem(dialog, static_cast<int>(sel));
  // The mark has to be read before the key is written below, because it decides whether another
  // project takes over the "*".
  bool wasCurrent = ReadIniSettingText(kSection, key.c_str(), "") == "*";
  DeleteProjectFile(key.c_str());
  WriteIniSetting(kSection, key.c_str(), nullptr);
  SendDlgItemMessage(dialog, kComboProjects, CB_DELETESTRING, static_cast<WPARAM>(sel), 0);
  LRESULT count = SendDlgItemMessage(dialog, kComboProjects, CB_GETCOUNT, 0, 0);
  if (count <= 0) {
    SetDlgItemText(dialog, kComboProjects, "");
    return;
  }
  // The item that moved into the gap is selected, or the new last one when the end was deleted:
  // removing index 2 of 3 leaves a count of 2 and selects index 1.
  LRESULT next = sel < count ? sel : count - 1;
  SendDlgItemMessage(dialog, kComboProjects, CB_SETCURSEL, static_cast<WPARAM>(next), 0);
  // Moves the mark only; the project is not opened here. RestoreCurrentProject opens the marked
  // project when it next runs.
  if (wasCurrent) WriteIniSetting(kSection, ComboItem(dialog, static_cast<int>(next)).c_str(), "*");
}

}  // namespace

// OK and a double click share one path and close the dialog only when a project could be chosen.
// Delete acts at once, so Cancel does not bring a deleted project back.
BOOL PROJECTSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dialog, DWL_USER, lParam);
      FillProjectList(dialog);
      return TRUE;
    case WM_COMMAND: {
      UINT id = CommandId(wParam);
      UINT code = CommandCode(wParam);
      if (id == IDOK || (id == kComboProjects && code == CBN_DBLCLK)) {
        if (AcceptChoice(dialog)) EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      if (id == kDeleteItem) {
        DeleteSelected(dialog);
        return TRUE;
      }
      if (id == kHelpButton) {
        ShowHelp(dialog, kHelpTopic);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

int ProjectsDialog(HWND frame) {
  // The frame is passed twice: as the owner window and as the lParam that WM_INITDIALOG stores for
  // AcceptChoice.
  return DialogBoxParam(Frame().instance, "PROJECTS", frame, PROJECTSDLGPROC, static_cast<LPARAM>(frame));
}

}  // namespace shell
