// The help filter and the help viewer calls; see help.h.
#include "shell/help.h"

#include "platform/win.h"
#include "shell/frame.h"

namespace shell {

using namespace platform;

// Turns key presses, menu commands and mouse clicks into calls of the help viewer. HelpFilter
// drives it, with its progress kept in the one HelpState that is created on first use. Shift+F1
// switches help mode on; the next command or click switches it off and is answered with help
// instead of its usual action. SetupHelp has to run before a topic is shown, because ShowHelp
// takes the file name from that state.
HelpState& Help() {
  static HelpState state;
  return state;
}

void ResetHelp() { Help() = HelpState{}; }

void SetupHelp(HINSTANCE instance, const std::string& programFile) {
  HelpState& h = Help();
  h.helpCursor = LoadCursor(instance, "HelpCursor");
  std::string base = programFile.empty() ? std::string("korb16") : programFile;
  size_t slash = base.find_last_of('/');
  size_t dot = base.find_last_of('.');
  // A dot counts as an extension only after the last slash: "/opt/korb16.exe" becomes
  // "/opt/korb16.HLP", while "/opt/v1.2/korb16" keeps its folder name and just gains ".HLP".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
  h.helpFile = base + ".HLP";
}

void ShowHelp(HWND window, int context) {
  HelpState& h = Help();
  h.lastContext = context;
  h.helpOwner = window ? window : Frame().frame;
  WinHelp(h.helpOwner, h.helpFile.c_str(), HELP_CONTEXT, static_cast<DWORD>(context));
}

void ContextHelp() { ShowHelp(Frame().frame, Frame().helpText); }

namespace {

void EnterHelpMode() {
  HelpState& h = Help();
  h.helpMode = true;
  if (h.helpCursor) SetCursor(h.helpCursor);
}

// Clears the flag as well as the cursor; otherwise the next WM_SETCURSOR would bring the help
// cursor back.
void EndHelpMode(HWND window) {
  HelpState& h = Help();
  h.helpMode = false;
  HCURSOR cls = static_cast<HCURSOR>(GetClassLong(window, GCW_HCURSOR));
  SetCursor(cls ? cls : LoadCursor(0, IDC_ARROW));
}

// Hit-test codes of WM_NCLBUTTONDOWN (the documented values).
constexpr WPARAM kHitCaption = 2, kHitSysMenu = 3, kHitSizeBox = 4, kHitMinimize = 8, kHitMaximize = 9;
constexpr WPARAM kHitFirstBorder = 10, kHitLastBorder = 18;  // left ... bottom-right, border

// 0 means no topic: the click still ends help mode and is consumed, but no help opens.
int NonClientTopic(WPARAM hit) {
  if (hit == kHitCaption) return 7090;
  if (hit == kHitSysMenu) return 7093;
  if (hit == kHitSizeBox) return 7095;
  if (hit == kHitMinimize) return 7091;
  if (hit == kHitMaximize) return 7092;
  if (hit >= kHitFirstBorder && hit <= kHitLastBorder) return 7094;
  return 0;
}

}  // namespace

LRESULT HelpFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HelpState& h = Help();
  switch (message) {
    case WM_DESTROY:
      // The viewer belongs to the window that opened it; closing another leaves it open.
      if (window == h.helpOwner || window == Frame().frame) {
        if (h.helpOwner) WinHelp(window, h.helpFile.c_str(), HELP_QUIT, 0);
        h.helpOwner = 0;
      }
      return -2;
    case WM_SETCURSOR:
      // Returning 1 stops default processing, which would put the window's own cursor back.
      if (h.helpMode && h.helpCursor) {
        SetCursor(h.helpCursor);
        return 1;
      }
      return -2;
    case WM_NCLBUTTONDOWN:
      if (!h.helpMode) return -2;
      EndHelpMode(window);
      if (int topic = NonClientTopic(wParam)) ShowHelp(window, topic);
      return -1;
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        if (GetKeyState(VK_SHIFT) < 0) {
          EnterHelpMode();
        } else if (!h.helpMode) {
          ContextHelp();
        }
        return -1;
      }
      if (wParam == VK_ESCAPE && h.helpMode) {
        EndHelpMode(window);
        return -1;
      }
      return -2;
    case WM_COMMAND: {
      UINT id = CommandId(wParam);
      // In help mode a command is explained, not run. SetHelpLine comes before ContextHelp, which
      // takes its topic from the frame's helpText.
      if (h.helpMode) {
        EndHelpMode(window);
        SetHelpLine(window, static_cast<int>(id));
        ContextHelp();
        return -1;
      }
      switch (id) {
        case 655:
          ContextHelp();
          return -1;
        case 901:
          // This path bypasses ShowHelp, so it records the owner itself for WM_DESTROY to find.
          h.helpOwner = window;
          WinHelp(window, h.helpFile.c_str(), HELP_INDEX, 0);
          return -1;
        case 902: case 903: case 904: case 905: case 906: case 908: case 909:
          ShowHelp(window, static_cast<int>(id));
          return -1;
        case 907:
          h.helpOwner = window;
          WinHelp(window, "WINHELP.HLP", HELP_INDEX, 0);
          return -1;
        default:
          return -2;
      }
    }
    case WM_INITMENU:
      if (h.helpMode && h.helpCursor) SetCursor(h.helpCursor);
      return -2;
    case WM_ENTERIDLE:
      if (GetKeyState(VK_F1) < 0) {
        // A menu's own loop handles its keys, so F1 is noticed here. The posted Return picks the
        // highlighted item, whose WM_COMMAND then arrives in help mode and shows its help.
        if (wParam == MSGF_MENU) {
          EnterHelpMode();
          PostMessage(static_cast<HWND>(lParam), WM_KEYDOWN, VK_RETURN, 0);
        } else if (wParam == MSGF_DIALOGBOX && !h.f1DialogSent) {
          h.f1DialogSent = true;
          SendMessage(static_cast<HWND>(lParam), WM_COMMAND, 998, 0);
        }
      } else {
        h.f1DialogSent = false;
      }
      return -2;
    case WM_LBUTTONDOWN:
      if (!h.helpMode) return -2;
      EndHelpMode(window);
      ContextHelp();
      return -1;
    default:
      return -2;
  }
}

}  // namespace shell
