// A clean windowing layer for each test: headless back end, virtual clock, empty heaps, and
// a small window class whose procedure records the messages it gets.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/globalmem.h"
#include "platform/headless.h"
#include "platform/resources.h"
#include "platform/win.h"

namespace layertest {

using namespace platform;

// Gives each test a window layer reset to a known state, and a window class, Recorder, whose
// procedure appends its messages to one shared list. SetUp resets the layer, global memory, clock
// and recorder before it registers the class, so a derived SetUp must call it before making
// windows or installing a hook.
struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

struct Recorder {
  std::vector<Seen> seen;
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> hook;  // true: handled
  std::vector<UINT> Messages(UINT only = 0) const {
    std::vector<UINT> v;
    for (const Seen& s : seen) {
      // Zero means no filter, so the whole sequence is returned in order of arrival.
      if (!only || s.msg == only) v.push_back(s.msg);
    }
    return v;
  }
};

inline Recorder& Rec() {
  static Recorder r;
  return r;
}

inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Recorded before the hook runs, so messages the hook handles are listed too; those return r,
  // which is 0 unless the hook sets it.
  Rec().seen.push_back(Seen{hwnd, msg, wParam, lParam});
  LRESULT r = 0;
  if (Rec().hook && Rec().hook(hwnd, msg, wParam, lParam, &r)) return r;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowLayer();
    ResetGlobalMem();
    ResetClock(true);
    Rec() = Recorder{};
    WNDCLASS wc;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "Recorder";
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    ASSERT_TRUE(RegisterClass(&wc));
  }
  void TearDown() override {
    ResetWindowLayer();
    ResetGlobalMem();
  }
  HWND MakeWindow(int width = 280, int height = 160, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
    return CreateWindow("Recorder", "Test", style, 0, 0, width, height, 0, 0, 0, nullptr);
  }
  static void AddResources(const std::string& text) {
    std::string error;
    ASSERT_TRUE(AddResourceText("test.res", text, &error)) << error;
  }
};

}  // namespace layertest
