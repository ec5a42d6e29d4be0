// The trace window on the headless back end with the simulated emulator and trace boards:
// F10 starts recording, Go runs a program, the stop shows the corrected lines; raw mode and
// the timestamp column through the window's commands; the caption; the setup dialog's OK
// refusing a repeat count of 0 and saving 65536 as typed; the lower setup layout; the
// upper address lines in the settings.
#include <cstdio>
#include <functional>

#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/headless.h"
#include "platform/resources.h"
#include "run/run_control.h"
#include "shell/settings.h"
#include "shell/subsystem_hooks.h"
#include "sim/trace/trace_board.h"
#include "tests/views/views_fixture.h"
#include "trace/trace_range_dialogs.h"
#include "trace/trace_setup.h"
#include "trace/trace_window.h"

namespace {

class TraceWindowTest : public viewstest::ViewsTest {
 protected:
  void SetUp() override {
    trace::ResetTraceSetup();
    trace::ResetTraceDriver();
    viewstest::ViewsTest::SetUp();
    shell::LoadTraceSettings();
    // LDD #5; STD $3000; NOP; BGND
    PutRam(0x0400, {0x37, 0xB5, 0x00, 0x05, 0x37, 0xFA, 0x30, 0x00, 0x27, 0x4C, 0x37, 0xA6});
  }
  void TearDown() override {
    viewstest::ViewsTest::TearDown();
    trace::ResetTraceSetup();
    trace::ResetTraceDriver();
  }
  std::string Caption(platform::HWND w) {
    char buf[200] = {};
    platform::GetWindowText(w, buf, sizeof buf);
    return buf;
  }
};

TEST_F(TraceWindowTest, F10ThenGoShowsTheExecutedInstructions) {
  ASSERT_TRUE(trace::TraceSetup().boardReady);
  platform::HWND w = Open("Trace", 420, 200);
  platform::SendMessage(Frame(), platform::WM_COMMAND, 672, 0);  // F10
  ASSERT_TRUE(trace::TracingActive());
  EXPECT_EQ(Caption(w), "Trace busy. Got 0 trig events, 0 frames");
  ASSERT_EQ(run::Go(), 0);
  platform::RunFor(300);
  ASSERT_TRUE(target::TargetInBdm());
  EXPECT_FALSE(trace::TracingActive());  // the stop ended the recording
  EXPECT_EQ(Caption(w), "Trace stopped:  9 frames recorded (-8,0)");
  EXPECT_EQ(Row(w, 0).substr(0, 46), "  frame#   address   data          instruction");
  EXPECT_EQ(Row(w, 1).substr(0, 40), "      -6,      400:  37b50005      LDD #");
  EXPECT_EQ(Row(w, 2).substr(0, 40), "      -4,      404:  37fa3000      STD $");
  EXPECT_EQ(Row(w, 3).substr(0, 34), "      -3,     3000:  0005    -- w2");
  EXPECT_EQ(Row(w, 5).substr(0, 39), "       0,      40A:  37a6          BGND");
  // Raw mode shows the prefetched words as well.
  platform::SendMessage(w, platform::WM_COMMAND, 571, 0);
  EXPECT_EQ(Row(w, 2).substr(0, 34), "      -7,      402:  0005    -- o2");
  platform::SendMessage(w, platform::WM_COMMAND, 578, 0);
  EXPECT_NE(Row(w, 0).find("timestamp"), std::string::npos);
}

// One step per wait of the dialog's modal loop; the posted WM_NULL lets the loop see an end.
void Step(std::function<void(platform::HWND)> step) {
  platform::headless::QueueIdleAction([step] {
    int depth = platform::ModalDialogDepth();
    platform::HWND d = depth > 0 ? platform::ModalDialogAt(depth - 1) : 0;
    step(d);
    if (platform::IsWindow(d)) platform::PostMessage(d, platform::WM_NULL, 0, 0);
  });
}

TEST_F(TraceWindowTest, SetupDialogChecksTheRepeatCount) {
  Step([](platform::HWND d) {
    platform::SetDlgItemText(d, 2445, "0");
    platform::SendMessage(d, platform::WM_COMMAND, 1, 0);  // refused: the dialog stays open
  });
  Step([](platform::HWND d) {
    platform::SetDlgItemText(d, 2445, "65536");
    platform::SendMessage(d, platform::WM_COMMAND, 1, 0);
  });
  EXPECT_EQ(trace::openTraceSetup(Frame()), 1);
  std::vector<std::string> boxes = platform::headless::TakeLog();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].find("Invalid Loop Count!"), std::string::npos);
  EXPECT_EQ(shell::ReadIniSettingText("Trace", "Trig count", ""), "65536");
  EXPECT_EQ(trace::TraceSetup().trigCount, 65536u);
}

// The lower layout carries every control of the full one, is filled the same way and is
// chosen only where the full one does not fit the screen.
TEST_F(TraceWindowTest, LowerSetupLayoutHasTheSameControls) {
  const platform::DialogTemplate* full = platform::FindDialogTemplate("TraceSetup");
  const platform::DialogTemplate* low = platform::FindDialogTemplate("Trace_Setup");
  ASSERT_TRUE(full && low);
  EXPECT_LT(low->cy, full->cy);
  EXPECT_EQ(low->caption, "Trace Setup");
  EXPECT_STREQ(trace::TraceSetupTemplateFor(748, 16), "TraceSetup");
  EXPECT_STREQ(trace::TraceSetupTemplateFor(400, 16), "Trace_Setup");
  EXPECT_STREQ(trace::TraceSetupTemplateFor(low->cy * 16 / 8 + 28, 16), "Trace_Setup");

  trace::TraceSetup().trigCount = 300;
  trace::TraceSetup().wrapBits = 2;
  Step([&](platform::HWND d) {
    ASSERT_NE(d, platform::HWND(0));
    char buf[200] = {};
    platform::GetWindowText(d, buf, sizeof buf);
    EXPECT_STREQ(buf, "Trace Setup");
    for (const platform::DialogControlTemplate& c : full->controls) {
      if (c.id <= 0) continue;
      platform::HWND item = platform::GetDlgItem(d, c.id);
      EXPECT_NE(item, platform::HWND(0)) << "control " << c.id;
      // Fields the dialog fills, and the event captions it renames, carry no fixed text.
      const bool filled = c.text.empty() || (c.id >= 2422 && c.id <= 2429);
      platform::GetWindowText(item, buf, sizeof buf);
      if (!filled) {
        EXPECT_EQ(std::string(buf), c.text) << "control " << c.id;
      }
    }
    platform::GetDlgItemText(d, 2445, buf, sizeof buf);
    EXPECT_STREQ(buf, "300");
    platform::GetDlgItemText(d, 2418, buf, sizeof buf);
    EXPECT_STREQ(buf, "208");
    platform::GetDlgItemText(d, 2430, buf, sizeof buf);
    EXPECT_STREQ(buf, "\"Address\" qualifier list for \"Trig event 1\".");
    EXPECT_TRUE(platform::IsDlgButtonChecked(d, 2409));  // A21: 2411 - wrap bits
    EXPECT_TRUE(platform::IsDlgButtonChecked(d, 2422));
    // The controls work as in the full layout: window mode renames the events.
    platform::SendMessage(d, platform::WM_COMMAND, 2421, 0);
    platform::GetDlgItemText(d, 2422, buf, sizeof buf);
    EXPECT_STREQ(buf, "Enable recording");
    platform::SendMessage(d, platform::WM_COMMAND, 1, 0);
  });
  EXPECT_EQ(platform::DialogBoxParam(0, "Trace_Setup", Frame(), trace::TRACESETUPDLGPROC, 0), 1);
  EXPECT_TRUE(trace::TraceSetup().windowMode);
  EXPECT_EQ(shell::ReadIniSettingText("Trace", "Window Mode", ""), "Yes");
}

// The upper-address-line qualifier is saved beside its address list and read back; files
// without the key, or with text the board cannot take, read as no line cared for.
TEST_F(TraceWindowTest, UpperAddressLinesRoundTripThroughTheSettings) {
  trace::TraceSetup().events[1].addressLines = {trace::FormatListLine(2, "1000", "1FFF", true, false, 0x1000, 0x1FFF)};
  trace::TraceSetup().events[1].upperCare = 0x50;   // A22 and A20
  trace::TraceSetup().events[1].upperValue = 0x40;  // A22 = 1, A20 = 0
  trace::saveTraceEventList(2);
  EXPECT_EQ(shell::ReadIniSettingText("TraceEvent#2", "Upper lines", ""), "*1*0*");
  trace::ResetTraceSetup();
  shell::LoadTraceSettings();
  EXPECT_EQ(trace::TraceSetup().events[1].upperCare, 0x50);
  EXPECT_EQ(trace::TraceSetup().events[1].upperValue, 0x40);
  ASSERT_EQ(trace::TraceSetup().events[1].addressLines.size(), 1u);
  EXPECT_EQ(trace::KindOfLine(trace::TraceSetup().events[1].addressLines[0]), 2);

  struct Case {
    const char* stored;  // nullptr: no key, as in older files
    uint8_t care, value;
  };
  const Case cases[] = {{nullptr, 0, 0}, {"*****", 0, 0}, {"0***1", 0x88, 0x08},
                        {"111**", 0, 0}, {"1x***", 0, 0}, {"1***", 0, 0}};
  for (const Case& c : cases) {
    shell::WriteIniSetting("TraceEvent#2", "Upper lines", c.stored);
    trace::ResetTraceSetup();
    shell::LoadTraceSettings();
    EXPECT_EQ(trace::TraceSetup().events[1].upperCare, c.care) << (c.stored ? c.stored : "(none)");
    EXPECT_EQ(trace::TraceSetup().events[1].upperValue, c.value) << (c.stored ? c.stored : "(none)");
    EXPECT_EQ(trace::TraceSetup().events[1].addressLines.size(), 1u);
  }
}

TEST_F(TraceWindowTest, SearchGoToFrameAndSaveAsText) {
  platform::HWND w = Open("Trace", 420, 200);
  platform::SendMessage(Frame(), platform::WM_COMMAND, 672, 0);
  ASSERT_EQ(run::Go(), 0);
  platform::RunFor(300);
  ASSERT_FALSE(trace::TracingActive());
  int32_t found = 0;
  ASSERT_EQ(trace::TraceSearchFrames(0, 0, 0x404, 0, &found), 1);  // the fetch of STD
  EXPECT_EQ(found, -6);
  EXPECT_EQ(trace::TraceSearchFrames(-8, 1, 0x3000, 2, &found), 1);
  EXPECT_EQ(found, -3);
  EXPECT_EQ(trace::TraceSearchFrames(found, 2, 0x3000, 1, &found), 0);  // no read of 3000
  // Through the dialog: from the beginning, a write at 3000; the window goes there.
  Step([](platform::HWND d) {
    platform::SetDlgItemText(d, 2453, "3000");
    platform::CheckRadioButton(d, 2464, 2467, 2466);
    platform::SendMessage(d, platform::WM_COMMAND, 1, 0);
  });
  platform::SendMessage(w, platform::WM_COMMAND, 576, 0);
  EXPECT_EQ(Row(w, 1).substr(0, 19), "      -3,     3000:");
  // Again forward: nothing more, said with a beep and a box.
  platform::headless::TakeLog();
  platform::SendMessage(w, platform::WM_COMMAND, 513, 0);
  std::vector<std::string> boxes = platform::headless::TakeLog();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "[Search address.] No match found for address 3000");
  // Go to frame: "12x" is refused, "-6" goes there.
  Step([](platform::HWND d) {
    platform::SetDlgItemText(d, 2471, "12x");
    platform::SendMessage(d, platform::WM_COMMAND, 1, 0);
  });
  Step([](platform::HWND d) {
    platform::SetDlgItemText(d, 2471, "-6");
    platform::SendMessage(d, platform::WM_COMMAND, 1, 0);
  });
  platform::SendMessage(w, platform::WM_COMMAND, 577, 0);
  boxes = platform::headless::TakeLog();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].find("Frame number out of range!"), std::string::npos);
  EXPECT_EQ(Row(w, 1).substr(0, 19), "      -6,      400:");
  // Save as text: the whole range, reported.
  const std::string path = testing::TempDir() + "trace_window_save.txt";
  std::remove(path.c_str());
  Step([path](platform::HWND d) {
    platform::SetDlgItemText(d, 2475, path.c_str());
    platform::SendMessage(d, platform::WM_COMMAND, 1, 0);
  });
  platform::SendMessage(w, platform::WM_COMMAND, 582, 0);
  boxes = platform::headless::TakeLog();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "[Trace save] 5 lines saved between frame -8 and 0.\n(Corrected mode)");
  std::remove(path.c_str());
}

TEST_F(TraceWindowTest, RangeDialogsCheckTheirFields) {
  trace::TraceSetup().wrapBits = 5;
  trace::RangeDialogRequest r;
  r.list = 0;
  std::vector<bool> enabled;
  Step([&enabled](platform::HWND d) {
    enabled.push_back(platform::IsWindowEnabled(platform::GetDlgItem(d, 2446)) != 0);
    // Three upper lines: refused.
    platform::CheckRadioButton(d, 2445, 2447, 2446);
    platform::CheckRadioButton(d, 2448, 2450, 2450);
    platform::CheckRadioButton(d, 2451, 2453, 2452);
    platform::SetDlgItemText(d, 2412, "1000");
    platform::SetDlgItemText(d, 2413, "1FFF");
    platform::CheckRadioButton(d, 2414, 2417, 2416);
    platform::SendMessage(d, platform::WM_COMMAND, 1, 0);
  });
  Step([](platform::HWND d) {
    platform::CheckRadioButton(d, 2451, 2453, 2451);  // back to two lines
    platform::SetDlgItemText(d, 2413, "FFF");          // below the start
    platform::SendMessage(d, platform::WM_COMMAND, 1, 0);
  });
  Step([](platform::HWND d) {
    platform::SetDlgItemText(d, 2413, "1FFF");
    platform::SendMessage(d, platform::WM_COMMAND, 1, 0);
  });
  EXPECT_EQ(trace::OpenRangeDialog(Frame(), r), 1);
  std::vector<std::string> boxes = platform::headless::TakeLog();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("Only 2 address bits may be active!"), std::string::npos);
  EXPECT_NE(boxes[1].find("'Stop' value less than 'start' value!"), std::string::npos);
  ASSERT_EQ(trace::TraceSetup().events[0].addressLines.size(), 1u);
  EXPECT_EQ(trace::TraceSetup().events[0].addressLines[0], "      opcode: 1000   1FFF\t  (1000-1FFF)");
  EXPECT_EQ(trace::TraceSetup().events[0].upperCare, 0xC0);
  EXPECT_EQ(trace::TraceSetup().events[0].upperValue, 0x80);
  EXPECT_EQ(enabled, std::vector<bool>{true});
  // With wrap bits 0 no upper line can be chosen.
  trace::TraceSetup().wrapBits = 0;
  Step([&enabled](platform::HWND d) {
    for (int id = 2445; id <= 2459; id++) enabled.push_back(platform::IsWindowEnabled(platform::GetDlgItem(d, id)) != 0);
    platform::SendMessage(d, platform::WM_COMMAND, 2, 0);
  });
  enabled.clear();
  trace::OpenRangeDialog(Frame(), r);
  EXPECT_EQ(enabled, std::vector<bool>(15, false));
  // The data dialog widens a mask that does not cover the high value.
  r.list = 1;
  Step([](platform::HWND d) {
    platform::SetDlgItemText(d, 2478, "00FF");
    platform::SetDlgItemText(d, 2476, "10");
    platform::SetDlgItemText(d, 2477, "1234");
    platform::SendMessage(d, platform::WM_COMMAND, 1, 0);
  });
  Step([](platform::HWND d) { platform::SendMessage(d, platform::WM_COMMAND, 1, 0); });
  platform::headless::TakeLog();
  EXPECT_EQ(trace::OpenRangeDialog(Frame(), r), 1);
  boxes = platform::headless::TakeLog();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], "[Warning] The mask will be adjusted to cover the entire range.");
  EXPECT_EQ(trace::TraceSetup().events[0].dataMask, 0x12FF);
  EXPECT_EQ(trace::TraceSetup().events[0].dataLines.back(), "     include: 10   1234");
}

// The view byte goes with the window layout ("fmt", "%X") and comes back through 667; a
// recording that finishes by itself is stopped by the polling tick and called done.
TEST_F(TraceWindowTest, ViewByteInTheLayoutAndADoneRecording) {
  platform::HWND w = Open("Trace", 420, 200);
  platform::SendMessage(w, platform::WM_COMMAND, 571, 0);
  platform::SendMessage(w, platform::WM_COMMAND, 578, 0);
  char text[16] = {};
  shell::GetWindowExpression(w, shell::kExprFmt, text, sizeof text);
  EXPECT_STREQ(text, "5");
  platform::HWND other = Open("Trace", 420, 200);
  EXPECT_EQ(platform::SendMessage(other, platform::WM_COMMAND, 667, reinterpret_cast<platform::LPARAM>("46")), 1);
  EXPECT_EQ(StateOf<trace::TraceWindowState>(other).options, 0x06);  // the image bit is not taken
  // The filter takes only the data page and 2 samples after the trigger on the STD.
  trace::TraceSetup().events[2].active = true;
  trace::TraceSetup().events[2].addressLines = {trace::FormatListLine(1, "3000", "3001", true, false, 0x3000, 0x3001)};
  trace::TraceSetup().stopDelay = 2;
  trace::TraceSetup().setupChanged = true;
  PutRam(0x0408, {0xB0, 0xF6});  // BRA back to the STD at 0404: it stores again and again
  ASSERT_EQ(trace::startTracing(1), 1);
  ASSERT_EQ(run::Go(), 0);
  platform::RunFor(600);
  EXPECT_FALSE(trace::TracingActive());
  EXPECT_TRUE(trace::TraceSetup().done);
  EXPECT_EQ(Caption(w).substr(0, 12), "Trace done: ");
  run::BreakEmulation();
}

TEST_F(TraceWindowTest, JumpersDialogSavesWhatChanged) {
  Step([](platform::HWND d) {
    platform::CheckRadioButton(d, 2472 + 2 * 3, 2473 + 2 * 3, 2473 + 2 * 3);  // JP3 on
    platform::SetDlgItemText(d, 2490 + 1, "bus width");
    platform::SendMessage(d, platform::WM_COMMAND, 1, 0);
  });
  EXPECT_EQ(trace::OpenJumpersDialog(Frame()), 1);
  EXPECT_EQ(shell::ReadIniSettingText("Trace", "Jumpers", ""), "8");
  EXPECT_EQ(shell::ReadIniSettingText("Trace", "JP1", ""), "bus width");
  EXPECT_EQ(shell::ReadIniSettingText("Trace", "JP2", "^"), "^");  // unchanged: not written
}

}  // namespace

// Each event's "Active?" pair, data mask and upper-line qualifier are shown in the setup
// dialog; a change of Active is saved by OK and read back at the next start.
TEST_F(TraceWindowTest, SetupDialogShowsAndSavesTheEventFields) {
  trace::TraceSetup().events[1].active = false;
  trace::TraceSetup().events[2].active = true;
  trace::TraceSetup().events[2].dataMask = 0x00F0;
  trace::TraceSetup().events[0].upperCare = 0x80;  // A23 = 1
  trace::TraceSetup().events[0].upperValue = 0x80;
  Step([](platform::HWND d) {
    char buf[64] = {};
    EXPECT_TRUE(platform::IsDlgButtonChecked(d, 2481));  // event 3: Yes
    EXPECT_TRUE(platform::IsDlgButtonChecked(d, 2480));  // event 2: No
    platform::GetDlgItemText(d, 2460, buf, sizeof buf);
    EXPECT_STREQ(buf, "00F0");
    platform::GetDlgItemText(d, 2458, buf, sizeof buf);
    EXPECT_STREQ(buf, "FFFF");
    platform::GetDlgItemText(d, 2473, buf, sizeof buf);
    EXPECT_STREQ(buf, "1****");
    // Reset this table clears the selected event's upper lines and shows it at once.
    platform::SendMessage(d, platform::WM_COMMAND, 2404, 0);
    platform::GetDlgItemText(d, 2473, buf, sizeof buf);
    EXPECT_STREQ(buf, "*****");
    platform::CheckRadioButton(d, 2479, 2480, 2479);  // event 2: Yes
    platform::SendMessage(d, platform::WM_COMMAND, 1, 0);
  });
  EXPECT_EQ(trace::openTraceSetup(Frame()), 1);
  EXPECT_TRUE(trace::TraceSetup().events[1].active);
  EXPECT_EQ(shell::ReadIniSettingText("TraceEvent#2", "Active", ""), "Yes");
  trace::ResetTraceSetup();
  shell::LoadTraceSettings();
  EXPECT_TRUE(trace::TraceSetup().events[1].active);
  EXPECT_TRUE(trace::TraceSetup().events[2].active);
}
