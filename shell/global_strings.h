// Texts kept in movable memory: a handle to a zero-terminated copy. Used for the settings
// file names and for anything that must outlive the call that produced the text.
// Deliberately left out: keeping a locked pointer; every call locks and unlocks.
#pragma once
#include <string>

#include "platform/wintypes.h"

namespace shell {

// Copies the text of handle into buffer (at most size - 1 characters, always terminated;
// the buffer's size is taken so a long text can never overrun it). Returns the length
// copied; 0 and an empty buffer for a null or empty handle.
int GetGlobalString(platform::HGLOBAL handle, char* buffer, int size);
std::string GetGlobalString(platform::HGLOBAL handle);
// Replaces *holder's copy with a new block of length + 1 bytes holding text (the old block
// is freed). Returns 1, or 0 when no memory was left (then *holder is 0).
int SetGlobalString(platform::HGLOBAL* holder, const char* text);

}  // namespace shell
