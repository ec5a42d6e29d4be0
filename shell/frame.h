// The MDI frame window: its procedure, its state (menu, window list, accelerators, MDI
// client, ribbon, help line), the layout of ribbon, MDI client and help line, and the
// frame-private messages. Commands are in frame_commands.h.
// Deliberately left out: the ribbon's own controls and behaviour (a later subsystem; the
// frame only places the ribbon window) and the settings it reads and writes.
#pragma once
#include "platform/wintypes.h"

namespace shell {

// Frame-private messages.
constexpr platform::UINT kMsgRelayout = 1025;
constexpr platform::UINT kMsgGetStatBar = 1026;      // "GETSTATBAR"
constexpr platform::UINT kMsgSetHelpLine = 1027;
constexpr platform::UINT kMsgSaveLayout = 1029;      // wParam 5
constexpr platform::UINT kMsgReadPlacement = 1030;   // wParam 6
constexpr platform::UINT kMsgDdeConnect = 992;

constexpr int kLocalMenuPosition = 5;   // one more while a maximized child's system menu is in the bar
constexpr int kFrameMenuPopups = 8;     // the "MdiFrame" bar's own popups
constexpr int kWindowMenuPosition = 6;
constexpr int kFirstChildId = 610;

struct FrameState {
  platform::HINSTANCE instance = 0;
  platform::HWND frame = 0;
  platform::HWND mdiClient = 0;
  platform::HWND ribbon = 0;
  platform::HMENU menu = 0;
  platform::HMENU windowMenu = 0;
  platform::HACCEL accelerators = 0;
  bool helpLineVisible = true;
  int helpText = 0;          // text number to show
  int helpTextPainted = -1;  // text number last painted
  bool firstStart = false;
  bool closing = false;      // the program is closing: children save their full record
  platform::RECT placement{20, 20, 570, 333};  // outer rectangle in the normal state
};
FrameState& Frame();
void ResetFrame();

platform::LRESULT FRAMEWNDPROC(platform::HWND window, platform::UINT message,
                               platform::WPARAM wParam, platform::LPARAM lParam);

// Sends 1027 to the frame: text 0 clears the line.
void SetHelpLine(platform::HWND window, int textNumber);

// The help-line text number for a WM_MENUSELECT. popupPosition is the position of a
// top-level popup (or -1); flags are the MF_* flags of the message.
int FrameMenuSelectText(platform::UINT item, platform::UINT flags, int popupPosition);
// systemMenuFirst: a maximized child's system menu is item 0 of the bar.
int ChildMenuSelectText(platform::UINT item, platform::UINT flags, int popupPosition,
                        bool systemMenuFirst);

// Whether a maximized child's system menu sits at the front of the frame's menu bar (the
// windowing layer may draw it elsewhere); the bar's positions shift by one when it does.
bool SystemMenuInBar();
// Where the "Local" menu is in the frame's bar now.
int LocalMenuPosition();

// The help line's height in pixels (one text line plus a border) when it is visible.
int HelpLineHeight();

}  // namespace shell
