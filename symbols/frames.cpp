// Frames on the target's stack. A function keeps its caller's frame pointer and its return
// address at fixed offsets from its own frame pointer; the offsets come from the loaders.
// Memory is read from data space while the target is in background mode and over the pod
// bus while it runs.
// Left out: the value display of parameters (a formatter the expression layer installs).
#include "symbols/frames.h"

#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "symbols/functions.h"
#include "symbols/modules.h"
#include "symbols/records.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "target/target_memory.h"

namespace symbols {

namespace {

ParameterFormatter g_formatter = nullptr;

constexpr int kCallStackLines = 99;
constexpr size_t kCallStackLineLimit = 236;
constexpr uint32_t kCallerWindow = 8192;

int ReadLong(uint32_t address, uint32_t* value) {
  const uint8_t space = target::TargetInBdm() ? target::kSpaceData : target::kSpaceShadow;
  return target::ReadTargetLong(space, address, value);
}

}  // namespace

uint32_t GetFrame(ElementHandle function, uint32_t frame) {
  if (frame == 0) {
    const char* name = GetStackRegisterName();
    if (!name[0]) return 0;
    const int32_t v = target::GetRegister(name);
    return v == -1 ? 0 : static_cast<uint32_t>(v);
  }
  uint32_t saved = 0;
  if (!ReadLong(frame + static_cast<uint32_t>(GetFunctionOldFpOffset(function)), &saved)) return 0;
  uint32_t caller = (saved & 0xFFFFu) | (frame & 0xF0000u);
  if (caller < frame) caller += 0x10000u;
  return caller;
}

uint32_t GetReturnAddress(ElementHandle function, uint32_t frame) {
  uint32_t value = 0;
  if (!ReadLong(frame + static_cast<uint32_t>(GetFunctionReturnOffset(function)), &value)) return 0;
  return value & 0xFFFFFu;
}

int GetCallerReturnAddress(uint32_t address, uint32_t* result) {
  const ElementHandle f = FindFunctionAt(address);
  if (!f) return 0;
  const uint32_t frame = GetFrame(f, 0);
  const uint32_t ret = GetReturnAddress(f, frame);
  if (ret == 0) return 0;
  const uint32_t caller = GetFrame(f, frame);
  const uint32_t low = frame >= kCallerWindow ? frame - kCallerWindow : 0;
  const uint32_t high = frame <= 0xFFFFFFFFu - kCallerWindow ? frame + kCallerWindow : 0xFFFFFFFFu;
  if (caller < low || caller > high) return 0;
  if (result) *result = ret;
  return 1;
}

void ListCallStack(platform::HWND listBox, uint32_t address) {
  using namespace platform;
  uint32_t frame = GetFrame(0, 0);
  SendMessage(listBox, WM_SETREDRAW, 0, 0);
  SendMessage(listBox, LB_RESETCONTENT, 0, 0);
  for (int lines = 0; lines < kCallStackLines; ++lines) {
    const ElementHandle f = FindFunctionAt(address);
    if (!f) break;
    char name[300];
    GetFunctionName(f, name, sizeof name);
    const char* n = name;
    while (*n == ' ') ++n;
    if (!*n) break;
    std::string line = std::string(n) + "(";
    for (ElementHandle s = Field32(f, fn::kFirstSymbol); s && line.size() < kCallStackLineLimit; s = NextElement(s)) {
      if (Field8(s, sym::kKind) != kKindParam) continue;
      line += g_formatter ? g_formatter(s, frame) : std::string("..");
      line += ",";
    }
    if (line.back() == ',') line.pop_back();
    line += ")";
    const LRESULT index = SendMessage(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (index >= 0) SendMessage(listBox, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(f));
    if (line.rfind("main(", 0) == 0) break;
    // A call stacks the address after it + 2 (RTS steps back by 2): the caller is the
    // function holding the call's last word, which the stacked value itself misses when the
    // call ends the caller.
    const uint32_t ret = GetReturnAddress(f, frame);
    if (ret == 0) break;
    address = (ret - 2) & 0xFFFFFu;
    frame = GetFrame(f, frame);
  }
  SendMessage(listBox, WM_SETREDRAW, 1, 0);
}

void SetParameterFormatter(ParameterFormatter formatter) { g_formatter = formatter; }

}  // namespace symbols
