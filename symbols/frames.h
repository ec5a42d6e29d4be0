// Stack frames: the frame-pointer register's value, the caller's frame and the return
// address a function keeps at fixed offsets from its frame pointer, the caller's return
// address run control's "Go to return address" needs, and the call-stack list box of the
// stack window.
// Left out: formatting parameter values; the value display installs a formatter
// (SetParameterFormatter), and until then every parameter shows as "..".
#pragma once
#include <cstdint>
#include <string>

#include "platform/wintypes.h"
#include "symbols/element_store.h"

namespace symbols {

uint32_t GetFrame(ElementHandle function, uint32_t frame);
uint32_t GetReturnAddress(ElementHandle function, uint32_t frame);
int GetCallerReturnAddress(uint32_t address, uint32_t* result);
void ListCallStack(platform::HWND listBox, uint32_t address);

using ParameterFormatter = std::string (*)(ElementHandle parameter, uint32_t frame);
void SetParameterFormatter(ParameterFormatter formatter);

}  // namespace symbols
