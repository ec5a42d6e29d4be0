// The MDI client: creation through WM_MDICREATE, activation with WM_MDIACTIVATE to both
// children, maximize that carries over to the next active child, the window list in the
// window menu, next-window cycling, and the child menu replacing the frame's.
#include "layer_fixture.h"

namespace layertest {
namespace {

// Drives an MDI client inside a Recorder frame and checks which child is active, its window state,
// the messages sent and the window list in the menu. SetUp builds the menus first, then the frame,
// then the client, because the client is given the window menu at creation and is sized to the
// frame's client area. Children are of the Recorder class as well, so their messages land in the
// same shared list as the frame's.
class MdiTest : public LayerTest {
 protected:
  HWND frame = 0, client = 0;
  HMENU bar = 0, windowMenu = 0;
  void SetUp() override {
    LayerTest::SetUp();
    bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 421, "E&xit");
    windowMenu = CreatePopupMenu();
    AppendMenu(windowMenu, MF_STRING, 605, "&Cascade");
    AppendMenu(bar, MF_POPUP, file, "&File");
    AppendMenu(bar, MF_POPUP, windowMenu, "&Window");
    frame = CreateWindow("Recorder", "KORB16", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, bar, 0, nullptr);
    // Names the menu that receives the window list and the id of the first child; later children
    // count up from 610.
    CLIENTCREATESTRUCT ccs{windowMenu, 610};
    RECT c;
    GetClientRect(frame, &c);
    client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, c.right, c.bottom, frame,
                          HMENU{1}, 0, &ccs);
    ASSERT_TRUE(client);
  }
  HWND Child(const char* title) {
    MDICREATESTRUCT mcs;
    mcs.szClass = "Recorder";
    mcs.szTitle = title;
    mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
    return static_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  }
  HWND Active(BOOL* maximized = nullptr) {
    return static_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
  }
  std::vector<std::string> WindowList() {
    std::vector<std::string> out;
    for (const MenuItemInfo& i : ReadMenu(windowMenu)) {
      // Entries from 610 up are children, which leaves out "Cascade" with 605. The check mark,
      // shown here as " *", marks the active child.
      if (i.id >= 610) out.push_back(i.text + ((i.flags & MF_CHECKED) ? " *" : ""));
    }
    return out;
  }
};

TEST_F(MdiTest, ActivationMessagesAndTheWindowList) {
  HWND a = Child("Program");
  ASSERT_TRUE(a);
  EXPECT_EQ(GetDlgCtrlID(a), 610);
  // Drops what the creation of the first child recorded, so that only the switch from a to b is
  // counted.
  Rec().seen.clear();
  HWND b = Child("Data");
  EXPECT_EQ(Active(), b);
  EXPECT_EQ(GetFocus(), b);
  // Both children hear of the change: the one losing and the one gaining activation.
  std::vector<std::pair<HWND, LPARAM>> acts;
  for (const Seen& s : Rec().seen) {
    if (s.msg == WM_MDIACTIVATE) acts.push_back({s.hwnd, s.lParam});
  }
  ASSERT_EQ(acts.size(), 2u);
  // The order matters: the child losing activation hears first. The lParam of the second message
  // names the newly active child.
  EXPECT_EQ(acts[0].first, a);
  EXPECT_EQ(acts[1].first, b);
  EXPECT_EQ(static_cast<HWND>(acts[1].second), b);
  // Only the child gaining activation gets this one.
  EXPECT_EQ(Rec().Messages(WM_CHILDACTIVATE).size(), 1u);
  EXPECT_EQ(WindowList(), (std::vector<std::string>{"&1 Program", "&2 Data *"}));
  // The window list's command activates its child through DefFrameProc.
  DefFrameProc(frame, client, WM_COMMAND, 610, 0);
  EXPECT_EQ(Active(), a);
  EXPECT_EQ(WindowList(), (std::vector<std::string>{"&1 Program *", "&2 Data"}));
  // A new title must reach the menu entry, with its number kept.
  SetWindowText(b, "Data : 2");
  EXPECT_EQ(WindowList()[1], "&2 Data : 2");
}

TEST_F(MdiTest, MaximizeCarriesOverAndDestroyActivatesTheNext) {
  HWND a = Child("Program");
  HWND b = Child("Data");
  SendMessage(client, WM_MDIMAXIMIZE, b, 0);
  BOOL max = FALSE;
  EXPECT_EQ(Active(&max), b);
  EXPECT_TRUE(max);
  EXPECT_TRUE(IsZoomed(b));
  RECT cc, bc;
  GetClientRect(client, &cc);
  GetClientRect(b, &bc);
  EXPECT_EQ(bc.right, cc.right);
  EXPECT_EQ(bc.bottom, cc.bottom);
  // With two children, the next one after b is a. It takes over the maximized state, and b is
  // restored.
  SendMessage(client, WM_MDINEXT, 0, 0);
  EXPECT_EQ(Active(&max), a);
  EXPECT_TRUE(max);
  EXPECT_TRUE(IsZoomed(a));
  EXPECT_FALSE(IsZoomed(b));
  // Restored first, so that b does not inherit a maximized state when a is destroyed.
  SendMessage(client, WM_MDIRESTORE, a, 0);
  EXPECT_EQ(Active(&max), a);
  EXPECT_FALSE(max);
  SendMessage(client, WM_MDIDESTROY, a, 0);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(Active(), b);
  // Child b had 611 and moves down to 610 when a goes, so its menu entry becomes number 1.
  EXPECT_EQ(GetDlgCtrlID(b), 610);  // ids stay contiguous
  EXPECT_EQ(WindowList(), (std::vector<std::string>{"&1 Data *"}));
  // Destroyed directly instead of through WM_MDIDESTROY: the client must still drop it from the
  // list and have no active child.
  DestroyWindow(b);
  EXPECT_EQ(Active(), 0u);
  EXPECT_TRUE(WindowList().empty());
}

// Only a maximized active child hands its state on: an icon stays an icon when another child
// is maximized, whether that one is new or already there.
TEST_F(MdiTest, MaximizingAnotherChildLeavesAnIconAlone) {
  for (bool newChild : {true, false}) {
    // The existing child is made before the icon, so that the icon is the active one when the
    // other is maximized.
    HWND other = newChild ? 0 : Child("Data");
    HWND icon = Child("Program");
    SendMessage(icon, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(IsIconic(icon));
    ASSERT_EQ(Active(), icon);
    RECT slot;
    GetWindowRect(icon, &slot);
    HWND big = other;
    if (newChild) {
      MDICREATESTRUCT mcs;
      mcs.szClass = "Recorder";
      mcs.szTitle = "Source";
      mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
      // In this pass the child is maximized by its creation style, in the other by a message to
      // the client.
      mcs.style = WS_MAXIMIZE;
      big = static_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    } else {
      SendMessage(client, WM_MDIMAXIMIZE, other, 0);
    }
    BOOL max = FALSE;
    EXPECT_EQ(Active(&max), big) << newChild;
    EXPECT_TRUE(max) << newChild;
    EXPECT_TRUE(IsZoomed(big)) << newChild;
    EXPECT_TRUE(IsIconic(icon)) << newChild;
    EXPECT_FALSE(IsZoomed(icon)) << newChild;
    RECT now;
    GetWindowRect(icon, &now);
    EXPECT_EQ(now.right - now.left, slot.right - slot.left) << newChild;
    // Both go, so the second pass starts with an empty client.
    SendMessage(client, WM_MDIDESTROY, big, 0);
    SendMessage(client, WM_MDIDESTROY, icon, 0);
  }
}

TEST_F(MdiTest, ArrangingAndTheSysAccelerators) {
  HWND a = Child("One");
  HWND b = Child("Two");
  SendMessage(client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
  RECT ra, rb;
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  EXPECT_NE(ra.top, rb.top);
  ShowWindow(a, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(a));
  SendMessage(client, WM_MDICASCADE, 0, 0);
  EXPECT_TRUE(IsIconic(a));
  // Ctrl+F4 closes the active child.
  SetFocus(b);
  // Empties the queue of earlier messages, so that the loop below deals with the key press.
  DispatchPendingMessages();
  InputKeyPress(VK_F4, true, false, false);
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    // The accelerator check sees each message first; one it handles must not be dispatched as
    // well.
    if (!TranslateMDISysAccel(client, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  EXPECT_FALSE(IsWindow(b));
  // The minimized child becomes active, as it is the only one left.
  EXPECT_EQ(Active(), a);
}

TEST_F(MdiTest, SetMenuReplacesTheFrameMenuAndMovesTheList) {
  Child("Program");
  HMENU childBar = CreateMenu();
  HMENU childWindow = CreatePopupMenu();
  AppendMenu(childBar, MF_POPUP, CreatePopupMenu(), "&Local");
  AppendMenu(childBar, MF_POPUP, childWindow, "&Window");
  // The client puts the new menu on the frame, moves the window list to the given popup and
  // returns the menu it replaced.
  HMENU old = static_cast<HMENU>(SendMessage(client, WM_MDISETMENU, childBar, static_cast<LPARAM>(childWindow)));
  EXPECT_EQ(old, bar);
  EXPECT_EQ(GetMenu(frame), childBar);
  EXPECT_EQ(GetMenuItemCount(windowMenu), 1);  // only "Cascade" is left
  EXPECT_EQ(GetMenuItemCount(childWindow), 2);  // separator and "&1 Program"
  // The original bar goes back before childBar is destroyed, so the frame does not keep a
  // destroyed menu. The count of 3 is "Cascade", the separator and the child.
  SendMessage(client, WM_MDISETMENU, bar, static_cast<LPARAM>(windowMenu));
  EXPECT_EQ(GetMenuItemCount(windowMenu), 3);
  DestroyMenu(childBar);
}

}  // namespace
}  // namespace layertest
