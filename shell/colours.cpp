// The palette, scheme storage, class colours and the "Color" dialog with its colour buttons
// and sample (two small window classes of this file).
#include "shell/colours.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "platform/appdirs.h"
#include "platform/profile.h"
#include "platform/win.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/window_classes.h"

namespace shell {

using namespace platform;

namespace {

// Keeps a 16-bit colour word for each window class, with a palette index for the background in the
// high byte and one for the text in the low byte. Named schemes are stored as comma-separated
// words in the control settings file; LoadColourScheme copies the chosen one into the classes, and
// SetClassColours applies a class's word to a device context. The dialog edits a working copy in
// Colours().dialog, which the swatch and sample windows share with it, and AcceptColours copies it
// back on OK. Cancel leaves the classes as they were.
constexpr COLORREF kPalette[kPaletteSize] = {
    0x8080FF, 0xE8FFFF, 0x80FF80, 0x80FF00, 0xFFFF80, 0xFF8000, 0xC080FF, 0xFF80FF,
    0x0000FF, 0x80FFFF, 0x00FF80, 0x40FF00, 0xFFFF00, 0xC08000, 0xC08080, 0xFF00FF,
    0x404080, 0x00FFFF, 0x00FF00, 0x808000, 0x804000, 0xFF8080, 0x400080, 0x8000FF,
    0x000080, 0x0080FF, 0x008000, 0x408000, 0xFF0000, 0xA00000, 0x800080, 0xFF0080,
    0x000040, 0x004080, 0x004000, 0x404000, 0x800000, 0x400000, 0x400040, 0x800040,
    0x000000, 0x008080, 0x408080, 0x808080, 0x808040, 0xC0C0C0, 0x828282, 0xFFFFFF};

const char kSchemeSection[] = "mSchemes";
const char kDefault[] = "default";
constexpr int kSchemeCombo = 1429;
constexpr int kRemove = 1430;
constexpr int kSave = 1431;
constexpr int kClassCombo = 1433;
constexpr int kNameField = 1434;
constexpr int kFirstColour = 101;
constexpr int kLastColour = 148;
constexpr int kBackgroundSelector = 149;
constexpr int kTextSelector = 150;
constexpr int kSample = 152;
constexpr int kHelpButton = 998;
constexpr int kHelpTopic = 1010;
const char kSwatchClass[] = "ColourSwatch";
const char kSampleClass[] = "ColourSample";

// Case is ignored, so "Default" and "DEFAULT" are reserved as well.
bool IsDefault(const std::string& name) { return strcasecmp(name.c_str(), kDefault) == 0; }

}  // namespace

// An index outside the palette yields 0, which is black.
COLORREF PaletteColour(int index) { return index >= 0 && index < kPaletteSize ? kPalette[index] : 0; }

// The order of this list is the order of the words in a stored scheme. Reordering it, or adding a
// class in the middle, would shift the colours of schemes already saved.
const std::vector<int>& SchemeClasses() {
  static const std::vector<int> classes = [] {
    std::vector<int> v;
    for (int i = 0; i < kSchemeClassCount; ++i) {
      if (i != kClassServerDde) v.push_back(i);
    }
    return v;
  }();
  return classes;
}

std::vector<uint16_t> ReadColourScheme(const std::string& name) {
  // Starting from system colours means that a missing scheme, a short list or a bad entry still
  // gives one usable word per scheme class, which callers rely on when they index the result.
  std::vector<uint16_t> words(SchemeClasses().size(), kSystemColours);
  if (name.empty() || IsDefault(name)) return words;
  char value[512] = "";
  GetPrivateProfileString(kSchemeSection, name.c_str(), "", value, sizeof value, ControlIniPath().c_str());
  const char* p = value;
  for (size_t i = 0; i < words.size() && *p; ++i) {
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    // Bad entries keep their default without shifting the rest: "258,x,70000" sets the first word
    // to 258 and leaves the second and third alone, as one has no digits and the other exceeds
    // 65535.
    if (end != p && v >= 0 && v <= 0xFFFF) words[i] = static_cast<uint16_t>(v);
    p = end != p ? end : p;
    while (*p && *p != ',') ++p;
    if (*p == ',') ++p;
  }
  return words;
}

std::string ColourSchemeText(const std::vector<uint16_t>& words) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i) text += ",";
    text += std::to_string(words[i]);
  }
  return text;
}

int SaveColourScheme(const std::string& name, const std::vector<uint16_t>& words) {
  // The default scheme stands for the system colours and is not stored; the caller gets 0, as for
  // a failed write.
  if (name.empty() || IsDefault(name)) return 0;
  std::string text = ColourSchemeText(words);
  return WritePrivateProfileString(kSchemeSection, name.c_str(), text.c_str(), ControlIniPath().c_str()) ? 1 : 0;
}

std::vector<std::string> ColourSchemeNames() {
  std::vector<std::string> names{kDefault};
  for (const std::string& key : SectionKeys(kSchemeSection, ControlIniPath())) {
    // The built-in name is already first in the list, so a stored key of that name must not add it
    // twice.
    if (!IsDefault(key)) names.push_back(key);
  }
  return names;
}

void LoadColourScheme() {
  std::vector<uint16_t> words = ReadColourScheme(ReadSettingText("COLOR", "SCHEME", kDefault));
  const std::vector<int>& classes = SchemeClasses();
  // Position i in the words belongs to classes[i], not to class i. The class left out of the list
  // keeps its colour.
  for (size_t i = 0; i < classes.size(); ++i) WindowClasses().classes[classes[i]].colour = words[i];
}

void LoadColourSettings() { LoadColourScheme(); }

COLORREF BackgroundOf(uint16_t word) {
  // The word 0x0528 has 5 in the high byte and 0x28, or 40, in the low byte, so palette entry 5 is
  // the background and entry 40 the text. An index past the palette selects the system's window
  // colour.
  int index = word >> 8;
  return index < kPaletteSize ? kPalette[index] : GetSysColor(COLOR_WINDOW);
}

COLORREF TextOf(uint16_t word) {
  int index = word & 0xFF;
  return index < kPaletteSize ? kPalette[index] : GetSysColor(COLOR_WINDOWTEXT);
}

void SetClassColours(HDC dc, int classIndex) {
  if (WindowClasses().displayFont) SelectObject(dc, WindowClasses().displayFont);
  // An index outside the class table gets system colours instead of reading past the array.
  uint16_t word = classIndex >= 0 && classIndex < kClassCount ? WindowClasses().classes[classIndex].colour
                                                               : kSystemColours;
  SetBkColor(dc, BackgroundOf(word));
  SetTextColor(dc, TextOf(word));
}

ColoursState& Colours() {
  static ColoursState state;
  return state;
}

void ResetColours() { Colours() = ColoursState{}; }

namespace {

uint16_t SelectedWord() {
  ColourDialogState& d = Colours().dialog;
  // The words are empty until InitColourDialog has filled them, so a sample painted earlier shows
  // system colours.
  if (d.classIndex < 0 || d.classIndex >= static_cast<int>(d.words.size())) return kSystemColours;
  return d.words[static_cast<size_t>(d.classIndex)];
}

LRESULT SwatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT r{};
      GetClientRect(window, &r);
      // The control id carries the colour: 101 is palette entry 0 and 148 is entry 47.
      int index = GetDlgCtrlID(window) - kFirstColour;
      HBRUSH brush = CreateSolidBrush(PaletteColour(index));
      FillRect(dc, &r, brush);
      DeleteObject(brush);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      // The swatch reports a click to the dialog as a button would, so COLORSETUPDLGPROC can
      // handle it as an ordinary command id.
      SendMessage(GetParent(window), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(window)), BN_CLICKED),
                  static_cast<LPARAM>(window));
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

LRESULT SampleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProc(window, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT r{};
  GetClientRect(window, &r);
  // The word is read from the shared dialog state at each paint, so invalidating the sample is
  // enough to show a change.
  uint16_t word = SelectedWord();
  HBRUSH brush = CreateSolidBrush(BackgroundOf(word));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  if (WindowClasses().displayFont) SelectObject(dc, WindowClasses().displayFont);
  SetBkColor(dc, BackgroundOf(word));
  SetTextColor(dc, TextOf(word));
  // Opaque mode makes the text background colour visible behind the characters.
  SetBkMode(dc, OPAQUE);
  DrawText(dc, "Window Text", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EndPaint(window, &ps);
  return 0;
}

std::string ComboText(HWND dialog, int id, int index) {
  LRESULT n = SendDlgItemMessage(dialog, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n < 0) return "";
  // CB_GETLBTEXT also writes a terminator, so the buffer has one byte more than the reported
  // length; the resize below drops it again.
  std::string text(static_cast<size_t>(n) + 1, '\0');
  SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  return text;
}

std::string SelectedScheme(HWND dialog) {
  LRESULT sel = SendDlgItemMessage(dialog, kSchemeCombo, CB_GETCURSEL, 0, 0);
  return sel >= 0 ? ComboText(dialog, kSchemeCombo, static_cast<int>(sel)) : std::string(kDefault);
}

void RepaintSample(HWND dialog) {
  if (HWND sample = GetDlgItem(dialog, kSample)) InvalidateRect(sample, nullptr, TRUE);
}

// The working colours become those of a scheme.
void TakeScheme(HWND dialog, const std::string& name) {
  std::vector<uint16_t> words = ReadColourScheme(name);
  const std::vector<int>& classes = SchemeClasses();
  // The scheme's words are packed in SchemeClasses order while the dialog's are indexed by class,
  // hence the translation. AcceptColours does the reverse.
  for (size_t i = 0; i < classes.size(); ++i) Colours().dialog.words[static_cast<size_t>(classes[i])] = words[i];
  RepaintSample(dialog);
}

void SelectScheme(HWND dialog, const std::string& name) {
  // The start index -1 searches the whole list. The match ignores case, so a name that differs
  // from an entry just in case selects that entry.
  LRESULT at = SendDlgItemMessage(dialog, kSchemeCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(name.c_str()));
  // A name not in the list is added, which covers a new name from SaveAs, "default" after the last
  // entry was removed, and a configured scheme that has no stored key.
  if (at < 0) at = SendDlgItemMessage(dialog, kSchemeCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  SendDlgItemMessage(dialog, kSchemeCombo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void InitColourDialog(HWND dialog) {
  ColourDialogState& d = Colours().dialog;
  // Clearing the state first discards edits left from an earlier dialog that was cancelled.
  d = ColourDialogState{};
  d.words.assign(kClassCount, kSystemColours);
  for (int i = 0; i < kClassCount; ++i) d.words[static_cast<size_t>(i)] = WindowClasses().classes[i].colour;
  for (const std::string& name : ColourSchemeNames()) {
    SendDlgItemMessage(dialog, kSchemeCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  SelectScheme(dialog, ReadSettingText("COLOR", "SCHEME", kDefault));
  for (int index : SchemeClasses()) {
    LRESULT at = SendDlgItemMessage(dialog, kClassCombo, CB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(ClassInfo(index).name));
    // The class index travels as item data because a position in the list need not equal it: one
    // class is skipped.
    SendDlgItemMessage(dialog, kClassCombo, CB_SETITEMDATA, static_cast<WPARAM>(at), index);
  }
  SendDlgItemMessage(dialog, kClassCombo, CB_SETCURSEL, 1, 0);  // "Data", the first view
  // This has to read the same item that was selected just above, or the picks would change a class
  // other than the one shown.
  d.classIndex = static_cast<int>(SendDlgItemMessage(dialog, kClassCombo, CB_GETITEMDATA, 1, 0));
  CheckRadioButton(dialog, kBackgroundSelector, kTextSelector, kBackgroundSelector);
}

void PickColour(HWND dialog, int index) {
  ColourDialogState& d = Colours().dialog;
  if (d.classIndex < 0 || d.classIndex >= static_cast<int>(d.words.size())) return;
  uint16_t& word = d.words[static_cast<size_t>(d.classIndex)];
  // The radio button is read at the moment of the pick, so the choice does not depend on an
  // earlier selector command having updated the field.
  d.text = IsDlgButtonChecked(dialog, kTextSelector) == BST_CHECKED;
  if (d.text) {
    // Just one byte changes: picking entry 7 turns 0x0528 into 0x0507 for the text, or into 0x0728
    // for the background.
    word = static_cast<uint16_t>((word & 0xFF00) | index);
  } else {
    word = static_cast<uint16_t>((word & 0x00FF) | (index << 8));
  }
  RepaintSample(dialog);
}

void RemoveScheme(HWND dialog) {
  LRESULT sel = SendDlgItemMessage(dialog, kSchemeCombo, CB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  SendDlgItemMessage(dialog, kSchemeCombo, CB_DELETESTRING, static_cast<WPARAM>(sel), 0);
  LRESULT count = SendDlgItemMessage(dialog, kSchemeCombo, CB_GETCOUNT, 0, 0);
  if (count <= 0) {
    SelectScheme(dialog, kDefault);
  } else {
    // The entry that moved into the gap is selected, or the new last one if the end was removed:
    // deleting index 3 of 4 leaves a count of 3 and selects 2.
    SendDlgItemMessage(dialog, kSchemeCombo, CB_SETCURSEL, static_cast<WPARAM>(sel < count ? sel : count - 1), 0);
  }
  // The colours follow the scheme now shown, so that OK cannot store one scheme's colours
  // under another scheme's name.
  TakeScheme(dialog, SelectedScheme(dialog));
}

void SaveAs(HWND dialog) {
  std::string name;
  int r = DialogBoxParam(Frame().instance, "COLORNAME", dialog, COLORSCHEMEDLGPROC, reinterpret_cast<LPARAM>(&name));
  // This adds and selects the name without writing any colours; they are stored under it when
  // AcceptColours runs. The dialog is modal, so the address of the local string stays valid while
  // it is open.
  if (r == IDOK && !name.empty()) SelectScheme(dialog, name);
}

void AcceptColours(HWND dialog) {
  ColourDialogState& d = Colours().dialog;
  // The copy covers the whole class table, including the class that schemes leave out; its word is
  // still the one InitColourDialog took over.
  for (int i = 0; i < kClassCount; ++i) WindowClasses().classes[i].colour = d.words[static_cast<size_t>(i)];
  std::string name = SelectedScheme(dialog);
  if (ReadSettingText("COLOR", "SCHEME", kDefault) != name) WriteSetting("COLOR", "SCHEME", name.c_str());
  // With the default scheme selected, the colours reach the classes but no scheme is written.
  if (!IsDefault(name)) {
    std::vector<uint16_t> words;
    for (int index : SchemeClasses()) words.push_back(d.words[static_cast<size_t>(index)]);
    SaveColourScheme(name, words);
  }
}

}  // namespace

void RegisterColourControls(HINSTANCE instance) {
  WNDCLASS known{};
  // Registering a class name twice fails, so a second opening of the dialog returns here once both
  // classes are known.
  if (GetClassInfo(instance, kSwatchClass, &known) && GetClassInfo(instance, kSampleClass, &known)) return;
  WNDCLASS swatch{};
  swatch.lpfnWndProc = SwatchProc;
  swatch.hInstance = instance;
  swatch.lpszClassName = kSwatchClass;
  swatch.hCursor = LoadCursor(0, IDC_ARROW);
  // Copying the structure gives the sample the same instance and cursor; the procedure and name
  // are then replaced.
  WNDCLASS sample = swatch;
  sample.lpfnWndProc = SampleProc;
  sample.lpszClassName = kSampleClass;
  RegisterClass(&swatch);
  RegisterClass(&sample);
}

BOOL COLORSETUPDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitColourDialog(dialog);
      return TRUE;
    case WM_COMMAND: {
      UINT id = CommandId(wParam);
      UINT code = CommandCode(wParam);
      // The colour ids form one continuous range, so they are tested before the switch and turned
      // into a palette index by subtracting the first id.
      if (id >= kFirstColour && id <= kLastColour) {
        PickColour(dialog, static_cast<int>(id) - kFirstColour);
        return TRUE;
      }
      switch (id) {
        case kSchemeCombo:
          // Other notifications from the list are accepted without effect; a new selection
          // replaces the working colours, including picks not yet accepted.
          if (code == CBN_SELCHANGE) TakeScheme(dialog, SelectedScheme(dialog));
          return TRUE;
        case kClassCombo:
          if (code == CBN_SELCHANGE) {
            LRESULT sel = SendDlgItemMessage(dialog, kClassCombo, CB_GETCURSEL, 0, 0);
            if (sel >= 0) {
              Colours().dialog.classIndex =
                  static_cast<int>(SendDlgItemMessage(dialog, kClassCombo, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
            }
            RepaintSample(dialog);
          }
          return TRUE;
        case kBackgroundSelector:
        case kTextSelector:
          Colours().dialog.text = id == kTextSelector;
          return TRUE;
        case kRemove:
          RemoveScheme(dialog);
          return TRUE;
        case kSave:
          SaveAs(dialog);
          return TRUE;
        case IDOK:
          AcceptColours(dialog);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case kHelpButton:
          ShowHelp(dialog, kHelpTopic);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

BOOL COLORSCHEMEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // lParam is the address of the string in SaveAs. It is kept with the dialog so that the OK
      // branch can write the name back.
      SetWindowLongPtr(dialog, DWL_USER, lParam);
      // The limit of 32 characters keeps the name well inside the 64-byte buffer that OK reads it
      // into.
      SendDlgItemMessage(dialog, kNameField, EM_LIMITTEXT, 32, 0);
      return TRUE;
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case IDOK: {
          char text[64] = "";
          GetDlgItemText(dialog, kNameField, text, sizeof text);
          std::string name = text;
          size_t first = name.find_first_not_of(' ');
          // Spaces are trimmed at both ends, so "  my blue " becomes "my blue". A name of blanks
          // becomes empty, and OK then leaves the dialog open.
          name = first == std::string::npos ? std::string() : name.substr(first);
          while (!name.empty() && name.back() == ' ') name.pop_back();
          if (name.empty()) return TRUE;
          if (IsDefault(name)) {
            MessageBoxCaption("Attention!", "Can't use default as color name");
            // Returning without EndDialog keeps the dialog open for another name.
            return TRUE;
          }
          if (auto* out = reinterpret_cast<std::string*>(GetWindowLongPtr(dialog, DWL_USER))) *out = name;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case kHelpButton:
          ShowHelp(dialog, kHelpTopic);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

int ColourDialog(HWND frame) {
  // Registration must come first, since a dialog can create its controls only from classes that
  // are already registered.
  RegisterColourControls(Frame().instance);
  return DialogBoxParam(Frame().instance, "COLOR", frame, COLORSETUPDLGPROC, 0);
}

}  // namespace shell
