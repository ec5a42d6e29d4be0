// The load information and load preferences dialogs (load_dialogs.h). The preferences are
// written back only when they changed, so an unchanged OK leaves the settings file alone.
// Deliberately left out: the save dialog (save_code.cpp).
#include "loaders/load_dialogs.h"

#include <strings.h>

#include <cstdio>

#include "loaders/load_state.h"
#include "platform/dialog.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/settings.h"
#include "symbols/lines.h"
#include "symbols/modules.h"
#include "symbols/types.h"

namespace loaders {

using namespace platform;

namespace {
// The index of each text is the mode number, and the texts double as the values stored under
// kPrefMode. The order must match the kMode constants, and rewording an entry makes settings
// already stored with the old text fall through to the fallback of LoadModeFromText.
constexpr const char* kModeTexts[] = {"Code", "Symbols", "All", "First Code,then Symbols"};
constexpr int kHelpLoadInfo = 1052;
constexpr int kHelpPreferences = 1073;
constexpr int kClearBox = 1450;
// The radio buttons have consecutive ids in mode order, so a mode and its button convert by adding
// or subtracting this id: mode 2 is button 1453.
constexpr int kFirstModeRadio = 1451;
constexpr int kLastModeRadio = 1454;
}  // namespace

int LoadModeFromText(const char* text) {
  for (int i = 0; i < 4; ++i) {
    if (strcasecmp(text, kModeTexts[i]) == 0) return i;
  }
  // The fallback applies to text that is present but matches no entry; a setting that is missing
  // altogether reaches this function as "All" and gives mode 2 instead.
  return kModeCodeThenSymbols;
}

// The range check keeps the index inside the table: 3 gives the last text, while -1 or 4 gives
// "All".
const char* LoadModeText(int mode) { return mode >= 0 && mode < 4 ? kModeTexts[mode] : kModeTexts[kModeAll]; }

void ReadLoadPreferences() {
  LoaderState& s = Loaders();
  const std::string clear = shell::ReadSettingText(kPrefSection, kPrefAutoClear, "Yes");
  // Only "No", in any letter case, turns clearing off; an empty or misspelt value leaves it on.
  s.autoClear = strcasecmp(clear.c_str(), "No") != 0;
  const std::string mode = shell::ReadSettingText(kPrefSection, kPrefMode, "All");
  s.loadMode = LoadModeFromText(mode.c_str());
  // Keeps EditLoadPreferences from reading the settings again; ResetLoaders clears it along with
  // the rest of the state.
  s.preferencesRead = true;
}

// Formats each number into one shared buffer, which the string in the pair copies, so the next
// snprintf may overwrite it.
std::vector<std::pair<int, std::string>> LoadInfoFields() {
  const LoaderState& s = Loaders();
  char text[64];
  std::vector<std::pair<int, std::string>> out;
  out.emplace_back(1140, s.fileName);
  out.emplace_back(1141, symbols::GetCompilerName());
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(s.stats.bytes));
  out.emplace_back(1142, text);
  // With fresh statistics and no byte counted, the range reads "FFFFFFFF,0", since lowest starts
  // at its maximum and highest at zero.
  std::snprintf(text, sizeof text, "%lX,%lX", static_cast<unsigned long>(s.stats.lowest),
                static_cast<unsigned long>(s.stats.highest));
  out.emplace_back(1145, text);
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(symbols::GetModuleCount()));
  out.emplace_back(1146, text);
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(symbols::GetFunctionCount()));
  out.emplace_back(1147, text);
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(symbols::GetSymbolCount()));
  out.emplace_back(1143, text);
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(symbols::LineTables().totalLines));
  out.emplace_back(1144, text);
  std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(symbols::TypeTable().count));
  out.emplace_back(1148, text);
  return out;
}

BOOL LOADSTATISTICSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // The ids in the pairs are control ids of this dialog, so a new field needs both an entry in
      // LoadInfoFields and a control with that id.
      for (const auto& [id, text] : LoadInfoFields()) SetDlgItemText(dialog, id, text.c_str());
      return TRUE;
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case IDOK: case IDCANCEL: EndDialog(dialog, static_cast<int>(CommandId(wParam))); return TRUE;
        case 998: shell::ShowHelp(dialog, kHelpLoadInfo); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

// The buttons hold the pending choices, and the shared state changes only in the OK branch, so
// Cancel has nothing to undo.
BOOL LOADCONFIGDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  LoaderState& s = Loaders();
  switch (message) {
    case WM_INITDIALOG:
      CheckDlgButton(dialog, kClearBox, s.autoClear ? BST_CHECKED : 0);
      CheckRadioButton(dialog, kFirstModeRadio, kLastModeRadio, kFirstModeRadio + s.loadMode);
      return TRUE;
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case IDOK: {
          const bool clear = IsDlgButtonChecked(dialog, kClearBox) == BST_CHECKED;
          // This value stands when no radio button is checked.
          int mode = kModeAll;
          for (int id = kFirstModeRadio; id <= kLastModeRadio; ++id) {
            if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) mode = id - kFirstModeRadio;
          }
          // State and setting change together, so the next load command and the next opening of
          // the dialog see the same value without reading the settings again.
          if (clear != s.autoClear) {
            s.autoClear = clear;
            shell::WriteSetting(kPrefSection, kPrefAutoClear, clear ? "Yes" : "No");
          }
          if (mode != s.loadMode) {
            s.loadMode = mode;
            shell::WriteSetting(kPrefSection, kPrefMode, LoadModeText(mode));
          }
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case 998: shell::ShowHelp(dialog, kHelpPreferences); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

void ShowLoadInfo(HWND window) {
  DialogBoxParam(shell::Frame().instance, "LoadStatistics", window, LOADSTATISTICSDLGPROC, 0);
}

void EditLoadPreferences(HWND window) {
  // The dialog fills its controls from the state and compares against it on OK. Without this read,
  // a stored "No" would show as checked, the built-in default.
  if (!Loaders().preferencesRead) ReadLoadPreferences();
  DialogBoxParam(shell::Frame().instance, "LoadConfig", window, LOADCONFIGDLGPROC, 0);
}

}  // namespace loaders
