// The resource format: every embedded resource file parses, names are unique across files,
// faults name the file and the line, and the string table answers LoadString.
#include "layer_fixture.h"
#include "resources/embedded.h"

namespace layertest {
namespace {

TEST(Resources, EveryEmbeddedResourceParses) {
  ResetResources();
  std::string error;
  EXPECT_TRUE(LoadResources(&error)) << error;
  int files = 0;
  // An entry with a null name ends the table.
  for (const resources::EmbeddedFile* f = resources::EmbeddedFileTable(); f->name; ++f) {
    std::string name = f->name;
    // The length test comes first because size() - 4 would wrap round for a shorter name.
    if (name.size() < 4 || name.substr(name.size() - 4) != ".res") continue;
    ++files;
    // A fresh set for each file means that names clashing between files can show up only in the
    // LoadResources call above.
    ResourceSet one;
    EXPECT_TRUE(ParseResourceText(name, std::string(resources::FileText(*f)), one, &error)) << error;
  }
  EXPECT_EQ(static_cast<int>(Resources().files.size()), files);
}

TEST(Resources, FaultsNameTheFileAndTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"menu M\n  item \"x\" 1\n", "resources/bad.res:1: menu without 'end'"},
      {"menu M\n  item x 1\nend\n", "resources/bad.res:2: expected the item's text in quotes"},
      {"\n\nwidget W\n", "resources/bad.res:3: unknown resource kind 'widget'"},
      {"strings\n  7000 \"open\nend\n", "resources/bad.res:2: unterminated string"},
      {"accelerators A\n  Hyper+Q 1\nend\n", "resources/bad.res:2: unknown key 'Hyper+Q'"},
      {"dialog D 0 0 10 10\n  edittext \"\" 1 0 0 10 10 wobbly\nend\n",
       "resources/bad.res:2: unknown style 'wobbly' for EDIT"},
      {"strings\n  1 \"a\"\n  1 \"b\"\nend\n", "resources/bad.res:3: string 1 defined twice"},
      {"bitmap B 2 1\n  row \"...\"\nend\n", "resources/bad.res:2: row length differs from the width"},
  };
  for (const Case& c : cases) {
    ResourceSet set;
    std::string error;
    EXPECT_FALSE(ParseResourceText("bad.res", c.text, set, &error)) << c.text;
    EXPECT_EQ(error, c.error);
    // A failed parse hands back nothing partial: string 1 was read correctly before its duplicate,
    // yet the set stays empty.
    EXPECT_TRUE(set.menus.empty() && set.strings.empty());
  }
}

TEST(Resources, TemplatesStringsAndEscapes) {
  ResourceSet set;
  std::string error;
  // A raw literal, so the backslashes reach the parser, which has to decode them itself.
  const char* text = R"(# comment
strings
  8100 "Line\none\t\"q\" \\ \x"   # trailing comment
end
menu #100
  item "A" 1
end
dialog Paths 30 30 308 116
  caption "Paths"
  control BorCheck "C" 1099 4 4 20 10
  combobox "" 1190 4 20 100 60 dropdown sort vscroll
end
)";
  ASSERT_TRUE(ParseResourceText("ok.res", text, set, &error)) << error;
  // An unknown escape such as \x keeps its backslash, and a # inside quotes would not be tested
  // here; the trailing comment follows the closing quote.
  EXPECT_EQ(set.strings[8100], "Line\none\t\"q\" \\ \\x");
  EXPECT_TRUE(set.menus.count("#100"));
  // Names are stored in upper case, so a direct lookup in the map must use that form.
  const DialogTemplate& d = set.dialogs.at("PATHS");
  EXPECT_EQ(d.caption, "Paths");
  ASSERT_EQ(d.controls.size(), 2u);
  EXPECT_EQ(d.controls[1].id, 1190);
  // The combo box type is a number within the masked bits, not a flag, so it is compared whole:
  // the value for a drop-down list also contains the CBS_DROPDOWN bit.
  EXPECT_EQ(d.controls[1].style & CBS_TYPEMASK, CBS_DROPDOWN);
  EXPECT_TRUE(d.controls[1].style & CBS_SORT);
  EXPECT_TRUE(d.controls[1].style & WS_VSCROLL);
  ResetResources();
  ASSERT_TRUE(AddResourceText("ok.res", text, &error)) << error;
  char buf[8];
  // Eight bytes hold seven characters and the terminator; the newline counts as one of the seven.
  EXPECT_EQ(LoadString(0, 8100, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "Line\non");
  EXPECT_EQ(LoadString(0, 1, buf, sizeof buf), 0);
  // The integer resource 100 and the name "#100" mean the same menu.
  EXPECT_TRUE(FindMenuTemplate(MAKEINTRESOURCE(100)));
  ResetResources();
}

}  // namespace
}  // namespace layertest
