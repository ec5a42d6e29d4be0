// A user who presses the abort box's button while the box shows a given progress text.
// The loads and saves open the box themselves, so the user gets in through the first poll:
// a visible window waiting for its paint (the frozen box still lets paints through) takes
// a look at the box and from then on watches its progress field. The press is a click
// posted to the box's button, which the poll has to take from the queue like any other
// input; nothing sets the abort flag behind the poll's back.
// Left out: several boxes in one test (one box per user).
#pragma once
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/abort_box.h"

namespace loadertest {

class AbortUser {
 public:
  explicit AbortUser(std::string pressWhen) {
    State() = Watch{};
    State().pressWhen = std::move(pressWhen);
    platform::WNDCLASS wc{};
    wc.lpszClassName = "AbortUser";
    wc.lpfnWndProc = WindowProc;
    platform::RegisterClass(&wc);  // already there from an earlier test: fine
    window_ = platform::CreateWindow("AbortUser", "", platform::WS_OVERLAPPED | platform::WS_VISIBLE, 0, 0, 10, 10, 0, 0,
                                     0, nullptr);
    platform::InvalidateRect(window_, nullptr, 1);
  }
  ~AbortUser() {
    if (platform::IsWindow(window_)) platform::DestroyWindow(window_);
  }

  // The progress texts the box showed from the first poll on, and whether the user pressed.
  static const std::vector<std::string>& Seen() { return State().seen; }
  static bool Pressed() { return State().pressed; }

 private:
  struct Watch {
    std::string pressWhen;
    std::vector<std::string> seen;
    platform::WNDPROC fieldProc = nullptr;
    bool pressed = false;
  };
  static Watch& State() {
    static Watch w;
    return w;
  }

  static void Look(const std::string& text) {
    Watch& w = State();
    w.seen.push_back(text);
    if (w.pressed || text != w.pressWhen) return;
    w.pressed = true;
    platform::HWND box = shell::AbortBox().box;
    platform::PostMessage(platform::GetDlgItem(box, platform::IDCANCEL), platform::BM_CLICK, 0, 0);
  }

  static platform::LRESULT FieldProc(platform::HWND w, platform::UINT m, platform::WPARAM wp, platform::LPARAM lp) {
    const platform::LRESULT r = platform::CallWindowProc(State().fieldProc, w, m, wp, lp);
    if (m == platform::WM_SETTEXT && lp) Look(reinterpret_cast<const char*>(lp));
    return r;
  }

  static platform::LRESULT WindowProc(platform::HWND w, platform::UINT m, platform::WPARAM wp, platform::LPARAM lp) {
    if (m != platform::WM_PAINT) return platform::DefWindowProc(w, m, wp, lp);
    platform::ValidateRect(w, nullptr);
    platform::HWND box = shell::AbortBox().box;
    if (box && !State().fieldProc) {
      platform::HWND field = platform::GetDlgItem(box, 1701);
      State().fieldProc = platform::SubclassWindow(field, FieldProc);
      char text[64] = "";
      platform::GetWindowText(field, text, sizeof text);
      Look(text);
    }
    return 0;
  }

  platform::HWND window_ = 0;
};

}  // namespace loadertest
