// The standard controls' messages and notifications, driven as a dialog's code drives them.
#include <cstring>

#include "layer_fixture.h"

namespace layertest {
namespace {

// Drives the edit, button, list box, combo box, static and scroll bar controls by message and by
// simulated input, then checks results, drawn text and notifications. SetUp puts a Recorder window
// behind the controls as their parent, and its hook copies each control's WM_COMMAND into notes,
// which Count tallies. SendMessage gives its answer at once, while simulated keys and mouse events
// are followed by Pump before their effect is read. Keys go to the window that has the focus, so
// tests call SetFocus first.
class ControlsTest : public LayerTest {
 protected:
  HWND parent = 0;
  std::vector<std::pair<int, UINT>> notes;  // (id, code) of WM_COMMAND from controls
  // The base call comes first: it registers the Recorder class that MakeWindow needs, and it
  // replaces the recorder, which would wipe out a hook installed earlier.
  void SetUp() override {
    LayerTest::SetUp();
    parent = MakeWindow(400, 300);
    Rec().hook = [this](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT*) {
      // A control's WM_COMMAND carries its window in lParam, while a menu command has zero there
      // and is skipped. The hook returns false, so default processing still follows.
      if (m == WM_COMMAND && lp) notes.push_back({LOWORD(wp), HIWORD(wp)});
      return false;
    };
  }
  // For a child window the menu argument of CreateWindow is the control's id, which comes back in
  // the low word of WM_COMMAND's wParam. The default 140 pixels make 20 text cells of 7, and 20
  // pixels hold one row of 16.
  HWND Make(const char* cls, const char* text, DWORD style, int id, int w = 140, int h = 20) {
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, w, h, parent, static_cast<HMENU>(id), 0, nullptr);
  }
  // Notes are not cleared within a test, so an expected count covers everything since SetUp, not
  // just the last step.
  int Count(int id, UINT code) const {
    int n = 0;
    for (auto& p : notes) n += (p.first == id && p.second == code) ? 1 : 0;
    return n;
  }
  static void Pump() { DispatchPendingMessages(); }
};

TEST_F(ControlsTest, EditLimitSelectionAndChangeNotes) {
  HWND e = Make("EDIT", "", ES_AUTOHSCROLL | WS_BORDER, 10);
  SendMessage(e, EM_LIMITTEXT, 5, 0);
  SetFocus(e);
  InputText("abcdefg");
  Pump();
  char buf[16];
  GetWindowText(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "abcde");
  // With a limit of 5, the letters a to e each give one EN_CHANGE, and the refused f and g each
  // give one EN_MAXTEXT.
  EXPECT_EQ(Count(10, EN_CHANGE), 5);
  EXPECT_EQ(Count(10, EN_MAXTEXT), 2);
  // The end of a selection is exclusive: 1 to 3 covers "bc", so the replacement below turns
  // "abcde" into "aXYde".
  SendMessage(e, EM_SETSEL, 1, 3);
  DWORD a = 0, b = 0;
  SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 3u);
  SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("XY"));
  GetWindowText(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "aXYde");
  // Home and Delete take the first character, giving "XYde"; End and the backspace take the last,
  // giving "XYd".
  InputKeyPress(VK_HOME, false, false, false);
  InputKeyPress(VK_DELETE, false, false, false);
  InputKeyPress(VK_END, false, false, false);
  InputText("\b");
  Pump();
  GetWindowText(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "XYd");
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  // Read-only stops the user's typing, so the "z" must leave the text as it was.
  SendMessage(e, EM_SETREADONLY, TRUE, 0);
  InputText("z");
  Pump();
  GetWindowText(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "XYd");
  // A field without ES_AUTOHSCROLL holds what fits its width (here 3 cells).
  HWND narrow = Make("EDIT", "", 0, 11, 21);
  SetFocus(narrow);
  InputText("12345");
  Pump();
  GetWindowText(narrow, buf, sizeof buf);
  EXPECT_STREQ(buf, "123");
}

TEST_F(ControlsTest, MultilineEditLines) {
  HWND e = Make("EDIT", "", ES_MULTILINE | ES_WANTRETURN, 12, 140, 64);
  SetWindowText(e, "one\r\ntwo\r\nthree");
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 2, 0), 10);
  // EM_LINELENGTH takes a character offset, not a line number; offset 10 lies in "three", hence 5.
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 10, 0), 5);
  char line[16] = {};
  WORD room = sizeof line;
  // EM_GETLINE reads the buffer's size from its first WORD, so this must be stored before the
  // call. The copied text gets no terminator, which is why the comparison below takes exactly 3
  // characters.
  std::memcpy(line, &room, sizeof room);
  EXPECT_EQ(SendMessage(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 3);
  EXPECT_EQ(std::string(line, 3), "two");
  Pump();
  EXPECT_EQ(SurfaceText(*GetWindowSurface(e)), "one\ntwo\nthree\n");
}

TEST_F(ControlsTest, ButtonsChecksAndRadioGroups) {
  HWND push = Make("BUTTON", "&OK", BS_PUSHBUTTON, 1);
  HWND check = Make("BUTTON", "Check", BS_AUTOCHECKBOX, 2);
  HWND plain = Make("BUTTON", "Manual", BS_CHECKBOX, 3);
  // WS_GROUP starts a group that runs up to the next control with that style, so One, Two and
  // Three exclude each other and Other stands apart.
  HWND r1 = Make("BUTTON", "One", BS_AUTORADIOBUTTON | WS_GROUP, 4);
  HWND r2 = Make("BUTTON", "Two", BS_AUTORADIOBUTTON, 5);
  HWND r3 = Make("BUTTON", "Three", BS_AUTORADIOBUTTON, 6);
  HWND other = Make("BUTTON", "Other", BS_AUTORADIOBUTTON | WS_GROUP, 7);
  // Checked beforehand, so that the later clicks on One and Three would show up here if they
  // reached past their own group.
  SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(push, BM_CLICK, 0, 0);
  EXPECT_EQ(Count(1, BN_CLICKED), 1);
  SendMessage(check, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessage(plain, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), BST_UNCHECKED);  // manual: the owner decides
  EXPECT_EQ(Count(3, BN_CLICKED), 1);
  SendMessage(r1, BM_CLICK, 0, 0);
  SendMessage(r3, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessage(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(r2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(r3, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), BST_CHECKED);  // another group
  // The mouse: down and up inside the button clicks it.
  InputMouse(check, WM_LBUTTONDOWN, 3, 3, MK_LBUTTON);
  InputMouse(check, WM_LBUTTONUP, 3, 3, 0);
  Pump();
  // BM_CLICK had checked the box, so a second click, this time by mouse, toggles it back.
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  Pump();
  // The label takes 6 of the 20 cells and is centred, leaving (20 - 6) / 2 = 7 blanks before it;
  // the ampersand is not drawn.
  EXPECT_EQ(SurfaceRowText(*GetWindowSurface(push), 0), "       [ OK ]");
  EXPECT_EQ(SurfaceRowText(*GetWindowSurface(r3), 0), "(*) Three");
}

TEST_F(ControlsTest, ListBoxItemsDataSortingAndTabStops) {
  // A height of 48 shows three rows of 16, which the scrolling checks below depend on.
  HWND lb = Make("LISTBOX", "", LBS_NOTIFY | LBS_SORT | LBS_USETABSTOPS, 20, 140, 48);
  for (const char* s : {"delta", "Alpha", "charlie", "bravo"}) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  char buf[32];
  SendMessage(lb, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
  // Sorting ignores case: Alpha, bravo, charlie, delta.
  EXPECT_STREQ(buf, "Alpha");
  EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 3, 0), 5);
  EXPECT_EQ(SendMessage(lb, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(buf)), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("zulu")), 1);  // insert does not sort
  EXPECT_EQ(SendMessage(lb, LB_SETITEMDATA, 1, 0x12345678), 0);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 1, 0), 0x12345678);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  // The search matches a prefix without regard to case, and -1 starts it at the top. After the
  // insertion the order is Alpha, zulu, bravo, charlie, delta, so "CH" finds index 3.
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("CH")), 3);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("char")), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(Count(20, LBN_SELCHANGE), 0);  // only the user's changes notify
  SetFocus(lb);
  InputKeyPress(VK_DOWN, false, false, false);
  Pump();
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(Count(20, LBN_SELCHANGE), 1);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 1);  // scrolled so that the selection shows
  // Back to the top, so that y = 20 in the double click falls on row 20 / 16 = 1, which is then
  // also item 1.
  SendMessage(lb, LB_SETTOPINDEX, 0, 0);
  InputMouse(lb, WM_LBUTTONDBLCLK, 5, 16 + 4, MK_LBUTTON);  // the second row
  Pump();
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Count(20, LBN_DBLCLK), 1);
  // The return value is the number of items left, 4 of 5. The selected "zulu" moves from index 1
  // to 0.
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 0, 0), 4);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 0);  // the selection follows its item
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  // Tab stops are in dialog units, a quarter of a character width each: 24 gives cell 6 and 40
  // gives cell 10, where "b" and "c" are drawn.
  int stops[] = {24, 40};
  SendMessage(lb, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
  SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a\tb\tc"));
  SendMessage(lb, LB_SETHORIZONTALEXTENT, 500, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETHORIZONTALEXTENT, 0, 0), 500);
  Pump();
  EXPECT_EQ(SurfaceRowText(*GetWindowSurface(lb), 0), "a     b   c");
}

TEST_F(ControlsTest, ListBoxRefusesItemsBeyondItsCapacity) {
  HWND lb = Make("LISTBOX", "", LBS_NOTIFY, 21, 140, 48);
  SetListBoxCapacity(lb, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x")), i);
  EXPECT_EQ(SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("y")), LB_ERRSPACE);
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("y")), LB_ERRSPACE);
  // Both the refused add and the refused insert notify the parent.
  EXPECT_EQ(Count(21, LBN_ERRSPACE), 2);
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 3);
  // The last item may become the top one even though all three fit in the box.
  SendMessage(lb, LB_SETTOPINDEX, 2, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 2);
  // Set before the combo box is created, since its list takes the default capacity; the second
  // string is then refused.
  SetDefaultListBoxCapacity(1);
  HWND small = Make("COMBOBOX", "", CBS_DROPDOWNLIST, 22);
  EXPECT_EQ(SendMessage(small, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a")), 0);
  EXPECT_EQ(SendMessage(small, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b")), CB_ERRSPACE);
  EXPECT_EQ(Count(22, CBN_ERRSPACE), 1);
}

TEST_F(ControlsTest, ComboBoxWithEditFieldAndDropDownList) {
  HWND cb = Make("COMBOBOX", "", CBS_DROPDOWN | CBS_AUTOHSCROLL, 30, 140, 80);
  for (const char* s : {"1000", "2000", "3000"}) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 3);
  SendMessage(cb, CB_SETCURSEL, 1, 0);
  char buf[32];
  GetWindowText(cb, buf, sizeof buf);
  EXPECT_STREQ(buf, "2000");
  SendMessage(cb, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "3000");
  SetFocus(cb);
  // The low word is the start and the high word the end, with 0xFFFF meaning the end of the text.
  // All of "2000" is selected, so typing replaces it.
  SendMessage(cb, CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
  InputText("12");
  Pump();
  GetWindowText(cb, buf, sizeof buf);
  EXPECT_STREQ(buf, "12");
  // One for each typed character; CB_SETCURSEL changed the field earlier without adding any.
  EXPECT_EQ(Count(30, CBN_EDITCHANGE), 2);
  // Typing left the list's selection at index 1, so Down moves to index 2 and copies "3000" into
  // the field.
  InputKeyPress(VK_DOWN, false, false, false);
  Pump();
  GetWindowText(cb, buf, sizeof buf);
  EXPECT_STREQ(buf, "3000");
  EXPECT_EQ(Count(30, CBN_SELCHANGE), 1);
  SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(Count(30, CBN_DROPDOWN), 1);
  Pump();
  std::string text = SurfaceText(*GetWindowSurface(cb));
  // The first row ends with the mark of the drop-down button, and the open list is drawn on the
  // same surface.
  EXPECT_EQ(text.substr(0, text.find('\n')).back(), 'v');
  EXPECT_NE(text.find("1000"), std::string::npos);
  InputKeyPress(VK_ESCAPE, false, false, false);
  Pump();
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(Count(30, CBN_CLOSEUP), 1);
  HWND list = Make("COMBOBOX", "", CBS_DROPDOWNLIST | CBS_SORT, 31);
  for (const char* s : {"Zeta", "Alpha", "Mid"}) SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SetFocus(list);
  InputText("m");
  Pump();
  // A list without an edit field takes a typed letter as a search: in the order Alpha, Mid, Zeta,
  // "m" selects index 1.
  EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessage(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("z")), 2);
  GetWindowText(list, buf, sizeof buf);
  EXPECT_STREQ(buf, "Zeta");
  // There is no edit field here whose text could be selected, so the message fails.
  EXPECT_EQ(SendMessage(list, CB_SETEDITSEL, 0, 0), CB_ERR);
}

TEST_F(ControlsTest, StaticTextAndScrollBars) {
  HWND st = Make("STATIC", "&Name:", SS_RIGHT, 40, 70);
  Pump();
  // 70 pixels are 10 cells; the 5 characters of "Name:" sit at the right after 5 blanks.
  EXPECT_EQ(SurfaceRowText(*GetWindowSurface(st), 0), "     Name:");
  HWND sb = Make("SCROLLBAR", "", SBS_HORZ, 41, 70, 16);
  SetScrollRange(sb, SB_CTL, 0, 10, FALSE);
  // The result is the previous position, 0, while the new one is clamped from 20 to the range's
  // end, 10.
  EXPECT_EQ(SetScrollPos(sb, SB_CTL, 20, TRUE), 0);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 10);
  EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 10);
  std::vector<WPARAM> scrolls;
  // This replaces the hook from SetUp, so notes gets nothing more from here on.
  Rec().hook = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (m == WM_HSCROLL) scrolls.push_back(LOWORD(wp));
    return false;
  };
  SetFocus(sb);
  InputKeyPress(VK_RIGHT, false, false, false);
  Pump();
  // One key press sends the step and then the end of scrolling. SB_LINEDOWN has the same value as
  // SB_LINERIGHT.
  EXPECT_EQ(scrolls, (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL}));
  // A window's own bar: an empty range hides it and the client area grows back.
  HWND w = CreateWindow("Recorder", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 100, parent, HMENU{42}, 0, nullptr);
  RECT c;
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, 100 - GetSystemMetrics(SM_CXVSCROLL));
  SetScrollRange(w, SB_VERT, 0, 0, TRUE);
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, 100);
  SetScrollRange(w, SB_VERT, 0, 50, TRUE);
  SetScrollPos(w, SB_VERT, 30, TRUE);
  int lo, hi;
  GetScrollRange(w, SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 50);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 30);
  std::vector<WPARAM> vs;
  Rec().hook = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    // The whole wParam is kept because the thumb position, 12 below, travels in its high word.
    if (m == WM_VSCROLL) vs.push_back(wp);
    return false;
  };
  ScrollBarAction(w, SB_VERT, SB_THUMBPOSITION, 12);
  EXPECT_EQ(vs, (std::vector<WPARAM>{MAKEWPARAM(SB_THUMBPOSITION, 12)}));
}

}  // namespace
}  // namespace layertest
