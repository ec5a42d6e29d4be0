// Unscripted message boxes in a run without a display: boxes that take turns (a question and
// the error its default answer causes) get their way out after a bounded number of rounds,
// and new input starts the count afresh.
#include "layer_fixture.h"
#include "platform/headless.h"
#include "platform/msgbox.h"

namespace layertest {
namespace {

// Rounds of "question, then an error" until the question is answered with Cancel.
int RoundsUntilCancel(int limit) {
  for (int round = 1; round <= limit; ++round) {
    if (MessageBox(0, "Emulator is NOT READY!", "Question", MB_YESNOCANCEL) == IDCANCEL) return round;
    MessageBox(0, "Background debug mode NOT entered!", "Error", MB_OK);
  }
  return limit + 1;
}

TEST_F(LayerTest, AlternatingUnscriptedBoxesGetTheirWayOut) {
  const int rounds = RoundsUntilCancel(1000);
  EXPECT_LE(rounds, headless::kMaxUnscriptedRun);
  // A command from the script is new input: its first question gets the default again.
  headless::NoteInput();
  EXPECT_EQ(MessageBox(0, "Emulator is NOT READY!", "Question", MB_YESNOCANCEL), IDYES);
  // A scripted answer is input too.
  RoundsUntilCancel(1000);
  headless::QueueMessageBoxAnswer(IDNO);
  EXPECT_EQ(MessageBox(0, "Emulator is NOT READY!", "Question", MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(MessageBox(0, "Emulator is NOT READY!", "Question", MB_YESNOCANCEL), IDYES);
}

TEST_F(LayerTest, BoxesWithoutAWayOutKeepTheirDefault) {
  for (int i = 0; i < 3 * headless::kMaxUnscriptedRun; ++i) EXPECT_EQ(MessageBox(0, "note", "Attention", MB_OK), IDOK);
}

}  // namespace
}  // namespace layertest
