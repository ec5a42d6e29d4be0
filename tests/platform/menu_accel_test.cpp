// Menus from resources and in code (check, gray, modify, delete, popups), the menu messages
// of a user's choice, popup menus answered by the headless script, and accelerators with
// modifiers through TranslateAccelerator.
#include "layer_fixture.h"

namespace layertest {
namespace {

// Parsed again for each test. 501 is both grayed and bound to Ctrl+F3, so one entry covers a key
// whose item is disabled. 559, 421, 902 and 777 belong to no menu item, and plain F2 is left
// unbound on purpose for the key test.
const char* kMenus = R"(
menu TestFrame
  popup "&File"
    item "&Open\tF3" 500
    item "&Close" 501 grayed
    separator
    popup "&Recent"
      item "One" 510 checked
    end
  end
  item "&Help" 900
end

accelerators TestFrame
  F3 500
  Ctrl+F2 559
  Alt+X 421
  Shift+F1 902
  Ctrl+F3 501
  "q" 777
end
)";

class MenuTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    AddResources(kMenus);
  }
};

TEST_F(MenuTest, LoadedMenusAndTheirStates) {
  // The lower-case name still finds "TestFrame", so resource names are matched without regard to
  // case.
  HMENU m = LoadMenu(0, "testframe");
  ASSERT_TRUE(m);
  EXPECT_EQ(GetMenuItemCount(m), 2);
  HMENU file = GetSubMenu(m, 0);
  EXPECT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 0), 500u);
  // Position 3 is the Recent popup, which has no command id and so answers all ones. The separator
  // holds position 2, which is why the count is 4.
  EXPECT_EQ(GetMenuItemID(file, 3), 0xFFFFFFFFu);
  EXPECT_EQ(GetMenuItemID(m, 1), 900u);
  char buf[32];
  // MF_BYCOMMAND searches the popups below the bar too: 500 sits in File, not in m itself.
  GetMenuString(m, 500, buf, sizeof buf, MF_BYCOMMAND);
  EXPECT_STREQ(buf, "&Open\tF3");
  EXPECT_TRUE(GetMenuState(m, 501, MF_BYCOMMAND) & MF_GRAYED);
  // The return value is the state before the call, so clearing the mark reports MF_CHECKED.
  // EnableMenuItem below works the same way and gives -1 for an id it cannot find.
  EXPECT_EQ(CheckMenuItem(m, 510, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(GetMenuState(m, 510, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(EnableMenuItem(m, 501, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(m, 999, MF_BYCOMMAND), -1);
  // The new id replaces the old one along with the text, so from here on the item answers to 502
  // only.
  EXPECT_TRUE(ModifyMenu(m, 500, MF_BYCOMMAND | MF_STRING, 502, "&Load"));
  GetMenuString(m, 502, buf, sizeof buf, MF_BYCOMMAND);
  EXPECT_STREQ(buf, "&Load");
  EXPECT_TRUE(InsertMenu(file, 0, MF_BYPOSITION | MF_STRING, 499, "First"));
  EXPECT_EQ(GetMenuItemID(file, 0), 499u);
  EXPECT_TRUE(DeleteMenu(m, 499, MF_BYCOMMAND));
  EXPECT_TRUE(AppendMenu(file, MF_STRING | MF_CHECKED, 520, "Last"));
  // Four at first, plus "First", minus its deletion by id through the parent menu, plus "Last"
  // makes five.
  EXPECT_EQ(GetMenuItemCount(file), 5);
  EXPECT_FALSE(DeleteMenu(m, 12345, MF_BYCOMMAND));
  HMENU second = LoadMenu(0, "TestFrame");
  EXPECT_NE(second, m);
  EXPECT_TRUE(GetMenuState(second, 501, MF_BYCOMMAND) & MF_GRAYED);  // each load is a fresh copy
  DestroyMenu(second);
  EXPECT_FALSE(IsMenu(second));
}

TEST_F(MenuTest, ChoosingAnItemSendsTheMenuMessages) {
  HWND w = CreateWindow("Recorder", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0,
                        LoadMenu(0, "TestFrame"), 0, nullptr);
  Rec().hook = [](HWND h, UINT m, WPARAM, LPARAM lp, LRESULT*) {
    if (m == WM_INITMENUPOPUP) EnableMenuItem(GetMenu(h), 501, MF_BYCOMMAND | MF_ENABLED);
    (void)lp;
    return false;
  };
  Rec().seen.clear();
  EXPECT_TRUE(InvokeMenuCommand(w, 510));
  // Item 510 lies two popups deep, so select and init come twice, for File and then for Recent.
  // After them come the select of the item, the idle message, the select that closes the menu, and
  // the command.
  std::vector<UINT> want = {WM_INITMENU, WM_MENUSELECT, WM_INITMENUPOPUP, WM_MENUSELECT, WM_INITMENUPOPUP,
                            WM_MENUSELECT, WM_ENTERIDLE, WM_MENUSELECT, WM_COMMAND};
  std::vector<UINT> got;
  for (UINT m : Rec().Messages()) {
    if (m == WM_INITMENU || m == WM_MENUSELECT || m == WM_INITMENUPOPUP || m == WM_ENTERIDLE || m == WM_COMMAND) {
      got.push_back(m);
    }
  }
  EXPECT_EQ(got, want);
  // Counted from the end: command, closing select, idle, then the select of item 510. The
  // assertion on the next line guards against another message slipping in between.
  const Seen& sel = Rec().seen[Rec().seen.size() - 4];
  ASSERT_EQ(sel.msg, static_cast<UINT>(WM_MENUSELECT));
  EXPECT_EQ(LOWORD(sel.wParam), 510u);
  EXPECT_TRUE(HIWORD(sel.wParam) & MF_CHECKED);
  const Seen& close = Rec().seen[Rec().seen.size() - 2];
  // Flags of 0xFFFF with a null menu handle are how WM_MENUSELECT says that the menu has closed.
  EXPECT_EQ(HIWORD(close.wParam), 0xFFFFu);
  EXPECT_EQ(close.lParam, 0);
  EXPECT_EQ(Rec().seen.back().wParam, 510u);
  // WM_INITMENUPOPUP enabled the grayed item before it was chosen.
  EXPECT_TRUE(InvokeMenuCommand(w, 501));
  Rec().hook = nullptr;
  EnableMenuItem(GetMenu(w), 502, MF_BYCOMMAND | MF_GRAYED);
  EnableMenuItem(GetMenu(w), 500, MF_BYCOMMAND | MF_GRAYED);
  Rec().seen.clear();
  EXPECT_FALSE(InvokeMenuCommand(w, 500));
  EXPECT_TRUE(Rec().Messages(WM_COMMAND).empty());
  EXPECT_TRUE(InvokeMenuCommand(w, 4711));  // an id in no menu goes as it is
  EXPECT_EQ(Rec().Messages(WM_COMMAND).size(), 1u);
}

TEST_F(MenuTest, PopupMenusFollowTheScript) {
  HWND w = MakeWindow();
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, 680, "&Toggle");
  AppendMenu(popup, MF_STRING | MF_GRAYED, 681, "&At");
  // The answer must be queued before the call, because TrackPopupMenu returns only once it has a
  // choice.
  headless::QueuePopupAnswer(680);
  EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 10, 20, 0, w, nullptr));
  // Without TPM_RETURNCMD the choice arrives as a WM_COMMAND, so the queue is run before counting.
  DispatchPendingMessages();
  EXPECT_EQ(Rec().Messages(WM_COMMAND).size(), 1u);
  headless::QueuePopupAnswer(681);
  EXPECT_FALSE(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, w, nullptr));  // grayed
  EXPECT_FALSE(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, w, nullptr));  // nothing scripted: cancelled
  std::vector<std::string> log = headless::TakeLog();
  // Refused and cancelled popups are logged too, one line for each of the three calls. Labels lose
  // their ampersand: "&Toggle" becomes "Toggle (680)".
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "[Popup 10,20] Toggle (680) | At (681) -> 680");
  DestroyMenu(popup);
}

TEST_F(MenuTest, AcceleratorsWithModifiers) {
  HWND w = CreateWindow("Recorder", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0,
                        LoadMenu(0, "TestFrame"), 0, nullptr);
  HACCEL acc = LoadAccelerators(0, "TestFrame");
  ASSERT_TRUE(acc);
  // Focus decides which window gets the keys. Its own messages are drained and cleared first, so
  // that only the effects of the keys are recorded.
  SetFocus(w);
  DispatchPendingMessages();
  Rec().seen.clear();
  std::string error;
  ASSERT_TRUE(InputKeyScript("F3 Ctrl+F2 Alt+X F2 Shift+F1 Ctrl+F3 \"q\"", &error)) << error;
  MSG m;
  std::vector<UINT> commands;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    // A nonzero result means the message is used up. Dispatching it as well would handle the key a
    // second time.
    if (TranslateAccelerator(w, acc, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  for (const Seen& s : Rec().seen) {
    if (s.msg == WM_COMMAND) {
      // A high word of 1 marks a command from an accelerator; one from a menu carries 0.
      EXPECT_EQ(HIWORD(s.wParam), 1u);
      commands.push_back(LOWORD(s.wParam));
    }
  }
  // F2 has no entry; Ctrl+F3's item (501) is grayed, so its key is swallowed.
  EXPECT_EQ(commands, (std::vector<UINT>{500, 559, 421, 902, 777}));
  // No menu was opened, yet WM_INITMENU is sent, which gives the window a chance to update item
  // states before a key is accepted.
  EXPECT_FALSE(Rec().Messages(WM_INITMENU).empty());
  KeyChord k;
  ASSERT_TRUE(ParseKeyChord("ctrl+pgdn", &k));
  EXPECT_EQ(KeyChordName(k), "Ctrl+Pgdn");
  EXPECT_FALSE(ParseKeyChord("Hyper+F1", &k));
  EXPECT_FALSE(InputKeyScript("F99", &error));
  EXPECT_EQ(error, "unknown key: F99");
}

}  // namespace
}  // namespace layertest
