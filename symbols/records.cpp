// The database's state, its reset, the field helpers over one record and the message
// helpers. Left out: every operation on the records (their own files).
#include "symbols/records.h"

#include <cstdarg>
#include <cstdio>

#include "shell/messages.h"
#include "shell/view_helpers.h"
#include "symbols/lines.h"
#include "symbols/types.h"

namespace symbols {

// Holds the single database state, created on first use, and gives access to record fields by byte
// offset. Each field helper locks its record just for that one call; code that needs several
// fields in one go uses LockedRecord itself. The message helpers format their text and hand it to
// the shell's boxes.
SymbolDatabaseState& SymbolDatabase() {
  static SymbolDatabaseState state;
  return state;
}

void ResetSymbolDatabase() {
  FreePool(0);
  ClearTypes();
  ResetLineTables();
  // Puts back the defaults too, such as the use-symbols switch to on. The tree generation restarts
  // at 1 and the index at 0, so the name index counts as stale.
  SymbolDatabase() = SymbolDatabaseState{};
}

// A result of 0 can mean a stored zero or a failed lock; callers that must tell them apart lock
// the record themselves.
uint32_t Field32(ElementHandle h, int off) {
  LockedRecord r(h);
  return r ? r.u32(off) : 0;
}
uint16_t Field16(ElementHandle h, int off) {
  LockedRecord r(h);
  return r ? r.u16(off) : 0;
}
uint8_t Field8(ElementHandle h, int off) {
  LockedRecord r(h);
  return r ? r.u8(off) : 0;
}
int SetField32(ElementHandle h, int off, uint32_t v) {
  LockedRecord r(h);
  if (!r) return 0;
  r.set32(off, v);
  return 1;
}
int SetField16(ElementHandle h, int off, uint16_t v) {
  LockedRecord r(h);
  if (!r) return 0;
  r.set16(off, v);
  return 1;
}
int SetField8(ElementHandle h, int off, uint8_t v) {
  LockedRecord r(h);
  if (!r) return 0;
  r.set8(off, v);
  return 1;
}
uint8_t RecordTag(ElementHandle h) { return Field8(h, kRecordTag); }

void DbErrorBox(const char* format, ...) {
  char text[shell::kMessageBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The finished text is passed as an argument, so a percent sign from a module name is not
  // formatted a second time.
  shell::ErrorBox("%s", text);
}

void DbInternalError(const char* format, ...) {
  char text[shell::kMessageBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  shell::InternalErrorBox("%s", text);
}

void DbCaptionBox(const char* caption, const char* format, ...) {
  char text[shell::kMessageBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  shell::MessageBoxCaption(caption, "%s", text);
}

void DbPumpMessages() { shell::PumpMessages(); }

}  // namespace symbols
