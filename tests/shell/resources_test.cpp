// The shell's resources against the texts, ids and keys the program is defined with: every
// frame menu item, every accelerator, the string-table entries, the dialog templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/accel.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/resources.h"

namespace {

using namespace platform;

// Compares the loaded menu, accelerator, string and dialog resources with lists written out in the
// tests, matching ids, texts and key chords. Collect turns the nested menu into one flat list of
// id and text pairs in menu order, so an entry is found whatever popup it sits in. The first test
// calls LoadResources; the later ones go straight to the Find functions. Most checks look for each
// expected entry and ignore additions, while the accelerator test also compares the number of
// entries.
void Collect(const std::vector<MenuTemplateItem>& items, std::vector<std::pair<UINT, std::string>>* out) {
  for (const MenuTemplateItem& i : items) {
    // A popup adds its children but not itself, so popup captions never reach the flat list and
    // have to be checked through the template. Separators are dropped because they carry no
    // command.
    if (i.flags & MF_POPUP) {
      Collect(i.items, out);
    } else if (!(i.flags & MF_SEPARATOR)) {
      out->emplace_back(i.id, i.text);
    }
  }
}

// The check runs one way: each expected pair must exist somewhere in the menu, and an extra menu
// item does not fail it.
TEST(ShellResources, FrameMenuHasEveryItem) {
  std::string error;
  ASSERT_TRUE(LoadResources(&error)) << error;
  const MenuTemplate* menu = FindMenuTemplate("MdiFrame");
  ASSERT_NE(menu, nullptr);
  std::vector<std::pair<UINT, std::string>> items;
  Collect(menu->items, &items);
  // Texts are compared exactly, including the & mnemonic marks and the tab before the key name. Id
  // 556 is listed twice with different texts, so an entry is identified by the pair and not by its
  // id alone.
  const std::pair<UINT, const char*> expected[] = {
      {420, "Info .."}, {421, "Exit\tALT-X"}, {500, "Load code ..\tF3"}, {502, "Save code as.."},
      {503, "Load default symbols"}, {504, "Remove symbols"}, {505, "Program EEPROM .."},
      {506, "Show load info .."}, {507, "Preferences .."}, {530, "Open a new program window"},
      {532, "Open a new data window"}, {540, "Open a new register window"},
      {541, "Open a new shadow ram window"}, {545, "Open a new trace buffer window"},
      {646, "Open a new source code window"}, {649, "C call &stack .."},
      {535, "Add a &watch point ..\tCtrl-W"}, {536, "Default &CPU symbols"},
      {537, "User defined &symbols"}, {542, "&DDE Status"}, {543, "&Evaluate ..\tCtrl-E"},
      {587, "&Inspect ..\tCtrl-I"}, {589, "Paths .."}, {592, "Project name .."}, {598, "Color .."},
      {590, "Emulator Hardware .."}, {591, "Miscellaneous .."}, {595, "Trace .."}, {600, "Zoom\tF5"},
      {601, "Next window\tCtrl-F6"}, {603, "Close\tCtrl-F4"}, {604, "Tile windows"},
      {605, "Cascade windows"}, {606, "Arrange icons"}, {631, "Toggle help line"},
      {657, "Repaint\tCtrl-R"}, {680, "Toggle\tF2"}, {681, "At ..\tALT-F2"}, {682, "&Setup .."},
      {683, "D&isable all"}, {684, "&Delete all"},
      // The Run menu.
      {550, "Step into\tF7"}, {551, "Step over\tF8"}, {557, "Animate ..\tCtrl-F7"}, {552, "Go\tF9"},
      {553, "Go to cursor\tF4"}, {554, "Go to ...\tCtrl-F9"}, {565, "Go to return address\tALT-F9"},
      {555, "Go &FOREVER"}, {556, "Break  Emulation\tF9"}, {556, "Break now!\tCtrl-C"},
      {558, "Soft reset (get vector)"}, {559, "Reset and Break\tCtrl-F2"}, {560, "Reset and Go"},
  };
  for (const auto& [id, text] : expected) {
    // The text is converted to std::string so that make_pair yields the element type of items; a
    // pair holding a const char* could not be compared with it.
    bool found = std::find(items.begin(), items.end(), std::make_pair(id, std::string(text))) != items.end();
    EXPECT_TRUE(found) << id << " \"" << text << "\"";
  }
  // The "Local" menu sits at position 5 and the window list at 6.
  ASSERT_GE(menu->items.size(), 7u);
  // The size assertion above must come first, since indexes 5 and 6 are read without a further
  // bounds check. Positions count the top-level entries from 0.
  EXPECT_TRUE(menu->items[5].flags & MF_POPUP);
  EXPECT_EQ(menu->items[6].text, "&Window");
}

// Two chords may share a command, as Ins and Ctrl+W do with 535, so each entry is matched on
// modifiers, key and command together.
TEST(ShellResources, AcceleratorTableIsComplete) {
  const AccelTemplate* table = FindAccelTemplate("MdiFrame");
  ASSERT_NE(table, nullptr);
  const std::pair<const char*, WORD> expected[] = {
      {"F1", 655}, {"F2", 680}, {"Ctrl+F2", 559}, {"Alt+F2", 681}, {"F3", 500}, {"Ctrl+F3", 538},
      {"F4", 553}, {"F5", 600}, {"Alt+F5", 569}, {"Ctrl+F7", 557}, {"F7", 550}, {"F8", 551},
      {"F9", 552}, {"Alt+F9", 565}, {"Ctrl+F9", 554}, {"Alt+F10", 750}, {"F10", 672},
      {"Ctrl+Ins", 100}, {"Del", 692}, {"Ins", 535}, {"Ctrl+A", 640}, {"Ctrl+B", 760},
      {"Ctrl+C", 556}, {"Ctrl+D", 512}, {"Ctrl+E", 543}, {"Ctrl+F", 761}, {"Ctrl+I", 587},
      {"Ctrl+K", 548}, {"Ctrl+L", 750}, {"Ctrl+N", 763}, {"Ctrl+O", 764}, {"Ctrl+P", 765}, {"Ctrl+R", 766},
      {"Ctrl+S", 767}, {"Ctrl+T", 544}, {"Ctrl+V", 768}, {"Ctrl+W", 535}, {"Ctrl+X", 769},
      {"Alt+X", 421},
  };
  // The expected chords are all different, so an equal count together with a match for each one
  // leaves no room for an unlisted accelerator. A new accelerator must therefore be added to this
  // list as well.
  EXPECT_EQ(table->entries.size(), std::size(expected));
  for (const auto& [keys, cmd] : expected) {
    KeyChord chord;
    // The assertion ends the test on an unreadable key name, because the chord would hold nothing
    // worth comparing below.
    ASSERT_TRUE(ParseKeyChord(keys, &chord)) << keys;
    // Rebuilds the modifier byte of an accelerator entry from the parsed chord. With the Win32
    // values Ctrl+F2 gives FVIRTKEY 0x01 | FCONTROL 0x08 = 0x09, and Alt+X gives 0x01 | FALT 0x10
    // = 0x11.
    BYTE virt = static_cast<BYTE>(FVIRTKEY | (chord.ctrl ? FCONTROL : 0) | (chord.alt ? FALT : 0) |
                                  (chord.shift ? FSHIFT : 0));
    bool found = false;
    for (const auto& e : table->entries) {
      // FNOINVERT affects only menu highlighting and not which keys match, so it is masked out
      // before the comparison. The other modifier bits must be equal, so Ctrl+F2 cannot pass for
      // plain F2.
      if ((e.first & ~FNOINVERT) == virt && e.second.first == chord.vk && e.second.second == cmd) found = true;
    }
    EXPECT_TRUE(found) << keys << " -> " << cmd;
  }
}

// Strings must match to the last character: several end in a blank, and some contain newlines or
// printf conversions such as %lX, whose number and type have to suit the arguments given by the
// code that formats them.
TEST(ShellResources, StringTableTexts) {
  const std::pair<UINT, const char*> expected[] = {
      {7000, "Frame status bar"},
      {3550, "Single step (into functions)"},
      {1190, "Enter an address expression  (default: HEX format)"},
      {7001, "^A: new addr,F2: toggle breakp,F4: Goto cursor,^O: back to Origin (=PC)"},
      {7003, "Select a register to edit, then hit <Enter> or doubleclick or type new value directly."},
      {7005, "Enter an address expression (default: hex) .."},
      {7007, "^V: view assembly, ^F: function, ^F3: module, ^O: to pc, ^A: address "},
      {7008, "Trace window .. "},
      {7009, "Watch point window: ^W: add a watchpoint .. "},
      {7010, "View C functions call stack .. "},
      {2200, "Loading code .."}, {2203, "Background loading of symbols .."}, {2204, "Saving to disk .."},
      {2205, "Filling memory .."}, {2206, "Moving block .."}, {2207, "Searching .."},
      {8000, "Attention!"}, {8001, "File open or read error"}, {8002, "Out of memory"},
      {8003, "Emulator is not ready!"}, {8004, "Invalid value!"}, {8005, "Operation aborted."},
      {8006, "Memory read error"}, {8007, "Memory write error"}, {8008, "Memory read back error"},
      {8009, "Default symbols not loaded.\nUse menu command 'File/Load default..'"},
      {8100, "Loading file\n'%s'\nfailed."}, {8101, "Can't access memory."},
      {8102, "The data might be incomplete."}, {8103, "%s"}, {8104, "%lX"}, {8105, "Address: %lX"},
      {8106, "%lx => %lx  at address %lX"}, {8107, "Use the same format for input as as for output"},
  };
  // A missing id ends the test here, since there would be no text to compare; a wrong text is only
  // recorded and the loop goes on.
  for (const auto& [id, text] : expected) {
    std::string s;
    ASSERT_TRUE(FindResourceString(id, &s)) << id;
    EXPECT_EQ(s, text) << id;
  }
  // Every help-line text the window classes name, and both About captions.
  for (UINT id : {7002u, 7004u, 7012u, 7018u, 2000u, 2001u, 2007u, 3006u, 3610u}) {
    std::string s;
    // Only the presence of these ids is checked, not their wording, and a missing one does not
    // hide the others.
    EXPECT_TRUE(FindResourceString(id, &s)) << id;
  }
}

TEST(ShellResources, DialogTemplates) {
  const DialogTemplate* wait = FindDialogTemplate("UserAbort");
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->caption, "Wait ..");
  const DialogTemplate* bg = FindDialogTemplate("UserAbort2");
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->caption, "Background loading of symbols ..");
  // Both wait dialogs must offer the same control ids. The null checks above have to pass before
  // the pointers are followed here.
  for (const DialogTemplate* d : {wait, bg}) {
    std::vector<int> ids;
    for (const auto& c : d->controls) ids.push_back(c.id);
    // Order and additional controls do not matter. Id 2 is the standard IDCANCEL, the command a
    // dialog also receives for Esc.
    for (int id : {1700, 1701, 2}) EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
  }
  const DialogTemplate* ribbon = FindDialogTemplate("StatusRibbon");
  ASSERT_NE(ribbon, nullptr);
  EXPECT_EQ(ribbon->cx, 540);
  EXPECT_EQ(ribbon->cy, 11);
  const std::pair<int, const char*> controls[] = {{1125, "F1"}, {1126, "^F2"}, {1127, "F7"}, {1128, "F9"},
                                                   {1129, "F10"}, {1119, "Help"}, {1120, "Reset"},
                                                   {1121, "Step"}, {1122, "Go"}, {1123, "Trace Beg"}};
  for (const auto& [id, text] : controls) {
    auto it = std::find_if(ribbon->controls.begin(), ribbon->controls.end(), [&](const auto& c) { return c.id == id; });
    // The iterator is checked before the next line reads through it, because an absent control
    // would leave it at end().
    ASSERT_NE(it, ribbon->controls.end()) << id;
    EXPECT_EQ(it->text, text);
  }
  const DialogTemplate* about = FindDialogTemplate("About");
  ASSERT_NE(about, nullptr);
  // The About box is searched for control 998 by id alone; its text and position are left open.
  auto help = std::find_if(about->controls.begin(), about->controls.end(), [](const auto& c) { return c.id == 998; });
  EXPECT_NE(help, about->controls.end());
}

}  // namespace
