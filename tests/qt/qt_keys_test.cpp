// Key translation, cell geometry and the display check of the Qt back end: the pieces
// that need no window.
// Deliberately left out: every Qt key; the table covers the kinds the program uses.
#include "platform/qt/qt_font.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_keys.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using platform::qt::TranslateKey;

// One row of the translation table: the first three fields go into TranslateKey, the rest are what
// must come back. An empty chars means the key must yield no character.
struct KeyCase {
  int qtKey;
  unsigned modifiers;
  std::u16string text;
  unsigned vk;
  bool shift, ctrl, alt;
  // Compared byte for byte, one byte per character: U+00E4 must come out as the single byte 0xE4,
  // not as a two-byte UTF-8 sequence.
  std::string chars;
};

TEST(QtKeys, TranslatesKeysModifiersAndCharacters) {
  // Text and result can differ. Ctrl+C arrives without text yet must give 0x03, since C is the
  // third letter, while Alt+X gives none. Shift+$ maps to '4', the US key that carries it. Keypad
  // 5 is 0x65, not '5', and a letter with no US key has vk 0 but keeps its character.
  const KeyCase cases[] = {
      {Qt::Key_F1, 0, u"", 0x70, false, false, false, ""},
      {Qt::Key_F12, Qt::ShiftModifier, u"", 0x7B, true, false, false, ""},
      {Qt::Key_Left, 0, u"", 0x25, false, false, false, ""},
      {Qt::Key_Down, Qt::ControlModifier, u"", 0x28, false, true, false, ""},
      {Qt::Key_PageUp, 0, u"", 0x21, false, false, false, ""},
      {Qt::Key_PageDown, 0, u"", 0x22, false, false, false, ""},
      {Qt::Key_Home, 0, u"", 0x24, false, false, false, ""},
      {Qt::Key_End, 0, u"", 0x23, false, false, false, ""},
      {Qt::Key_Insert, 0, u"", 0x2D, false, false, false, ""},
      {Qt::Key_Delete, 0, u"", 0x2E, false, false, false, ""},
      {Qt::Key_Return, 0, u"", 0x0D, false, false, false, "\r"},
      {Qt::Key_Enter, Qt::KeypadModifier, u"\n", 0x0D, false, false, false, "\r"},
      {Qt::Key_Escape, 0, u"\x1b", 0x1B, false, false, false, "\x1b"},
      {Qt::Key_Tab, 0, u"", 0x09, false, false, false, "\t"},
      {Qt::Key_Backtab, Qt::ShiftModifier, u"", 0x09, true, false, false, "\t"},
      {Qt::Key_Backspace, 0, u"", 0x08, false, false, false, "\b"},
      {Qt::Key_A, 0, u"a", 'A', false, false, false, "a"},
      {Qt::Key_Z, Qt::ShiftModifier, u"Z", 'Z', true, false, false, "Z"},
      {Qt::Key_C, Qt::ControlModifier, u"", 'C', false, true, false, "\x03"},
      {Qt::Key_X, Qt::AltModifier, u"", 'X', false, false, true, ""},
      {Qt::Key_7, 0, u"7", '7', false, false, false, "7"},
      {Qt::Key_Dollar, Qt::ShiftModifier, u"$", '4', true, false, false, "$"},
      {Qt::Key_5, Qt::KeypadModifier, u"5", 0x65, false, false, false, "5"},
      {Qt::Key_Plus, Qt::KeypadModifier, u"+", 0x6B, false, false, false, "+"},
      {Qt::Key_Semicolon, 0, u";", 0xBA, false, false, false, ";"},
      {Qt::Key_Adiaeresis, 0, u"\u00e4", 0, false, false, false, "\xe4"},
  };
  for (const KeyCase& c : cases) {
    // No Qt key occurs twice in the table, so the key number alone identifies a failing row.
    SCOPED_TRACE(c.qtKey);
    const auto t = TranslateKey(c.qtKey, c.modifiers, c.text);
    EXPECT_EQ(t.vk, c.vk);
    EXPECT_EQ(t.shift, c.shift);
    EXPECT_EQ(t.ctrl, c.ctrl);
    EXPECT_EQ(t.alt, c.alt);
    EXPECT_EQ(t.chars, c.chars);
  }
  // The extended flag tells the separate arrow keys from those on the numeric keypad, which share
  // their virtual keys.
  EXPECT_TRUE(TranslateKey(Qt::Key_Up, 0, u"").extended);
  EXPECT_FALSE(TranslateKey(Qt::Key_A, 0, u"a").extended);
}

TEST(QtKeys, ReverseMappingRoundTrips) {
  // The trip starts from the virtual key because the other direction is not one to one: Return and
  // Enter both give 0x0D, Tab and Backtab both 0x09. Letters, digits and function keys are sampled
  // at their first and last values.
  for (unsigned vk : {0x08u, 0x09u, 0x0Du, 0x1Bu, 0x21u, 0x22u, 0x23u, 0x24u, 0x25u, 0x26u, 0x27u, 0x28u, 0x2Du,
                      0x2Eu, 0x41u, 0x5Au, 0x30u, 0x39u, 0x70u, 0x7Bu}) {
    const int qk = platform::qt::QtKeyFromVirtualKey(vk);
    // 0 is the answer for a virtual key without a Qt key, so mapping it back would prove nothing.
    ASSERT_NE(qk, 0) << vk;
    EXPECT_EQ(platform::qt::VirtualKeyFromQtKey(qk, false), vk);
  }
  EXPECT_EQ(platform::qt::QtKeyFromVirtualKey(0xFF), 0);
}

TEST(QtFont, CellIsAboutSevenBySixteenAndDialogUnitsFollowIt) {
  platform::qt::ResetFonts();
  const auto& cell = platform::qt::DisplayCell();
  // Ranges, because the measured cell depends on the fonts installed.
  EXPECT_GE(cell.width, 5);
  EXPECT_LE(cell.width, 7);
  EXPECT_GE(cell.height, 16);
  EXPECT_LE(cell.height, 20);
  EXPECT_TRUE(QFontInfo(platform::qt::DisplayFont()).fixedPitch());
  // 4 dialog units per cell across, 8 down.
  EXPECT_EQ(platform::qt::DialogUnitsToPixelsX(40), 10 * cell.width);
  EXPECT_EQ(platform::qt::DialogUnitsToPixelsY(80), 10 * cell.height);
  // Position and size scale alike: 4/4 = 1 cell across, 8/8 = 1 down, 8/4 = 2 wide, 16/8 = 2 high.
  // A 7x16 cell gives QRect(7, 16, 14, 32).
  const QRect r = platform::qt::DialogRectToPixels(4, 8, 8, 16);
  EXPECT_EQ(r, QRect(cell.width, cell.height, 2 * cell.width, 2 * cell.height));
}

// With no display and no platform named, start-up must refuse with advice instead of
// letting Qt abort.
TEST(QtDisplay, MissingDisplayIsReportedWithAdvice) {
  const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
  // An empty optional means the variable was unset, which differs from set but empty when
  // restoring.
  std::optional<std::string> saved[3];
  for (int i = 0; i < 3; ++i) {
    // Copied before unsetenv, which may invalidate the pointer from getenv.
    if (const char* v = std::getenv(names[i])) saved[i] = v;
    unsetenv(names[i]);
  }
  std::string why;
  EXPECT_FALSE(platform::qt::QtDisplayAvailable(&why));
  EXPECT_NE(why.find("QT_QPA_PLATFORM=offscreen"), std::string::npos) << why;
  EXPECT_NE(why.find("--batch"), std::string::npos) << why;
  char name[] = "korb16";
  char* argv[] = {name, nullptr};
  // Must run while all three variables are still unset, so that it returns the exit code instead
  // of starting Qt.
  EXPECT_EQ(platform::qt::RunQtApplication(1, argv, {}), platform::qt::kNoDisplayExit);
  setenv("DISPLAY", ":0", 1);
  EXPECT_TRUE(platform::qt::QtDisplayAvailable(nullptr));
  // Cleared again so the next check passes on QT_QPA_PLATFORM alone.
  unsetenv("DISPLAY");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EXPECT_TRUE(platform::qt::QtDisplayAvailable(nullptr));
  // The environment belongs to the whole process, so later tests need it back. The checks above
  // are EXPECTs, so a failed one still reaches this loop.
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) {
      setenv(names[i], saved[i]->c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

}  // namespace
