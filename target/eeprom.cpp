// EEPROM programming; see eeprom.h.
//
// The polls for the routine's return count port reads as the ISA board did, where one read
// took about a microsecond; on a faster port bus the same count is kept as at least that
// many microseconds, so the routine gets the time it always had.
#include "target/eeprom.h"

#include <cctype>
#include <cstring>
#include <string>

#include "loaders/load_command.h"
#include "platform/appdirs.h"
#include "platform/data_files.h"
#include "platform/clock.h"
#include "shell/paths.h"
#include "target/bdm_commands.h"
#include "target/port_link.h"
#include "target/target_memory.h"
#include "target/target_messages.h"

namespace target {
namespace {

// Programs an S-record file into the chip with the help of a routine that runs on the target
// itself. ProgramEeprom resets and prepares the chip, loads the routine, and then reads the file
// twice: ProgrammingPass gathers records into contiguous runs and hands each run to ProgramBuffer,
// and Verify rewinds the file and compares it with the chip. Each CallRoutine is followed by
// PollBdm, because the return to background mode is the sign that the routine has finished.
// g_eeprom logs the program calls of the latest run.
EepromState g_eeprom;

// Gives -1 for a character that is no hex digit. Callers pass an unsigned char value, since
// toupper is undefined for other negative arguments than EOF.
int HexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = std::toupper(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Polls the halted state up to `count` times (and at least `count` microseconds).
bool PollBdm(uint32_t count) {
  const uint64_t start = platform::ClockMicros();
  for (uint32_t i = 0;; ++i) {
    // The state is tested before the limits, so even a count of 0 polls once.
    if (TargetInBdm()) return true;
    // Both limits must be reached before giving up: on a slow port the time runs out first and the
    // polls decide, on a fast port the clock does.
    if (i >= count && platform::ClockMicros() - start >= count) return false;
  }
}

// The pointer-write command's frames exchanged by hand, closed with GO instead of the two
// no-operation frames, so the routine starts at once.
void CallRoutine(uint32_t entry) {
  ClearLinkError();
  ExchangeFrame(kBdmWritePcSp);
  // The address goes out as bank and offset: 0x8000E is sent as 0x0008, then 0x000E.
  ExchangeFrame(entry >> 16 & 0x0F);
  ExchangeFrame(entry & 0xFFFF);
  // The entry's bank is sent again with 0xFFFE, so the second pointer of the pair lies in the same
  // bank as the first.
  ExchangeFrame(entry >> 16 & 0x0F);
  ExchangeFrame(0xFFFE);
  ExchangeFrame(kBdmGo);
}

bool Prepare() {
  SetBergConnection(0);
  ResetSequence(1);
  if (!TargetInBdm()) {
    TargetErrorBox("Could not enter BDM mode");
    return false;
  }
  SetBreakRequest(0);
  // These writes return 0 on success, and the chain stops at the first one that fails, so the
  // routine is not loaded into a half-prepared chip.
  return BdmWriteDataWord(0xFFA04, 0x7F00) == 0 && BdmWriteDataByte(0xFFA21, 0x00) == 0 &&
         BdmWriteDataWord(0xFFB04, 0x00F8) == 0 && BdmWriteDataWord(0xFFB06, 0x0000) == 0 &&
         BdmWriteDataWord(0xFFB00, 0x0000) == 0;
}

// Loads the routine's S-records into target memory; false after a message.
bool LoadRoutine(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    TargetErrorBox("Could not open:\n%s", path.c_str());
    return false;
  }
  EepromRecord r;
  int code = 0;
  while ((code = ReadEepromRecord(f, &r)) == 1) {
    // Header and end records such as S0 and S9 come back with data false and have nothing to load.
    if (!r.data || r.bytes.empty()) continue;
    // The cast loses nothing: the reader holds 59 bytes per record, which leaves at most 55 data
    // bytes.
    const uint16_t n = static_cast<uint16_t>(r.bytes.size());
    // A short write ends the load, since an incomplete routine must not be started.
    if (WriteTargetBlock(kSpaceData, r.address, r.bytes.data(), n) != n) {
      std::fclose(f);
      TargetErrorBox("Could not write the routine at %05lX", static_cast<unsigned long>(r.address));
      return false;
    }
  }
  std::fclose(f);
  if (code != 0) {
    TargetErrorBox("Error %d", code);
    return false;
  }
  return true;
}

// Keeps the part of a record below the window end; false when nothing is left.
bool ClipToWindow(EepromRecord* r) {
  // The address test comes first because the subtraction below would wrap for an address past the
  // window end.
  if (!r->data || r->address >= kEepromWindowEnd) return false;
  const uint32_t room = kEepromWindowEnd - r->address;
  // A 16-byte record at 0xFFFFC has room for 3 bytes, so its last 13 are dropped.
  if (r->bytes.size() > room) r->bytes.resize(room);
  return !r->bytes.empty();
}

void ProgramBuffer(uint32_t target, uint32_t length) {
  ++g_eeprom.programCalls;
  g_eeprom.callTargets.push_back(target);
  g_eeprom.callLengths.push_back(length);
  // The target address is split into two words: 0x12345 is stored as 0x0001 and 0x2345.
  BdmWriteDataWord(kEepromParameters + 4, static_cast<uint16_t>(target >> 16));
  BdmWriteDataWord(kEepromParameters + 6, static_cast<uint16_t>(target));
  // The end is exclusive and, like the start, given as the low 16 bits: 0x40 bytes in the buffer
  // give start 0x0200 and end 0x0240.
  BdmWriteDataWord(kEepromParameters + 2, static_cast<uint16_t>((kEepromBuffer + length) & 0xFFFF));
  BdmWriteDataWord(kEepromParameters, static_cast<uint16_t>(kEepromBuffer & 0xFFFF));
  BdmWriteDataWord(0xFFA00, 0x63CF);
  CallRoutine(kEepromEntryProgram);
  // The wait must come before returning, because the caller refills the same buffer next.
  PollBdm(500000);
}

// The programming pass: false when it ended on a parse error.
bool ProgrammingPass(std::FILE* f) {
  uint32_t target = 0;
  uint32_t length = 0;
  EepromRecord r;
  int code = 0;
  while ((code = ReadEepromRecord(f, &r)) == 1) {
    if (!ClipToWindow(&r)) continue;
    const uint32_t n = static_cast<uint32_t>(r.bytes.size());
    // A run ends at an address gap or when the record would not fit. With 32-byte records from
    // 0x1000, sixteen fill the buffer; the next would end at 0x80420, past 0x80400, so the buffer
    // is programmed and a new run starts at 0x1200.
    if (length && (r.address != target + length || kEepromBuffer + length + n > kEepromBufferEnd)) {
      ProgramBuffer(target, length);
      length = 0;
    }
    if (!length) target = r.address;
    WriteTargetBlock(kSpaceData, kEepromBuffer + length, r.bytes.data(), static_cast<uint16_t>(n));
    length += n;
  }
  // On a bad record the bytes still gathered are dropped, but runs already handed to ProgramBuffer
  // stay programmed.
  if (code != 0) {
    TargetErrorBox("Error %d", code);
    return false;
  }
  // The last run has no following record to push it out.
  if (length) ProgramBuffer(target, length);
  return true;
}

bool Verify(std::FILE* f) {
  DelayMs(40);
  // The programming pass left the file at its end.
  std::rewind(f);
  EepromRecord r;
  int code = 0;
  bool ok = true;
  while ((code = ReadEepromRecord(f, &r)) == 1) {
    // The same clipping as in the programming pass, so bytes that were skipped there are not
    // compared here.
    if (!ClipToWindow(&r)) continue;
    int differences = 0;
    for (size_t i = 0; i < r.bytes.size(); ++i) {
      const uint32_t address = r.address + static_cast<uint32_t>(i);
      uint8_t found = 0;
      // A read that fails counts as a difference, just like a wrong value.
      if (BdmReadDataByte(address, &found) == 0 && found == r.bytes[i]) continue;
      ok = false;
      TargetErrorBox("Error at %05lX\nexpected %02X found %02X", static_cast<unsigned long>(address), r.bytes[i],
                     found);
      if (++differences == 4) {
        TargetErrorBox("Verify failed");
        return false;
      }
    }
  }
  if (code != 0) {
    TargetErrorBox("Error %d", code);
    return false;
  }
  return ok;
}

int ProgramFromLoadCommand(platform::HWND, const char* fileName) {
  std::string directory;
  std::string extension;
  if (!shell::ReadPath(shell::kEmulatorPath, &directory, &extension)) {
    // Unconfigured: the routine the program ships, beside it or in its data directory.
    const std::string shipped = platform::FindDataFile("eeprog.s19");
    directory = shipped.empty() ? platform::ProgramDirectory() : platform::DirectoryOf(shipped);
  }
  return ProgramEeprom(directory.c_str(), fileName);
}

}  // namespace

EepromState& Eeprom() { return g_eeprom; }
void ResetEeprom() { g_eeprom = EepromState{}; }

int ReadEepromRecord(std::FILE* file, EepromRecord* record) {
  char line[512];
  for (;;) {
    if (!std::fgets(line, sizeof line, file)) return 0;
    size_t len = std::strlen(line);
    if (len == sizeof line - 1 && line[len - 1] != '\n') return 3;  // longer than any record
    // Trailing blanks and line ends must go, or the digit loop would take them for bad hex digits.
    while (len && (line[len - 1] == '\n' || line[len - 1] == '\r' || line[len - 1] == ' ' || line[len - 1] == '\t'))
      line[--len] = 0;
    if (line[0] != 'S') continue;
    uint8_t bytes[59];
    size_t count = 0;
    size_t i = 2;
    for (; i < len; i += 2) {
      const int hi = HexDigit(static_cast<unsigned char>(line[i]));
      // With an odd number of digits the low one is the terminator, which gives -1 and so a format
      // error.
      const int lo = line[i + 1] ? HexDigit(static_cast<unsigned char>(line[i + 1])) : -1;
      if (hi < 0 || lo < 0 || count == sizeof bytes) return 3;
      bytes[count++] = static_cast<uint8_t>(hi << 4 | lo);
    }
    // The first byte counts those after it, checksum included: 0x13 means 19 more, 20 in all.
    if (len < 2 || count < 3 || count != static_cast<size_t>(bytes[0]) + 1) return 3;
    unsigned sum = 0;
    for (size_t k = 0; k + 1 < count; ++k) sum += bytes[k];
    // The checksum is the complement of the sum's low byte: for S9030000FC the sum is 3 and its
    // complement 0xFC.
    if ((~sum & 0xFF) != bytes[count - 1]) return 5;
    // Callers reuse one record for the whole file, so the previous line's contents are cleared
    // first.
    record->data = false;
    record->address = 0;
    record->bytes.clear();
    const char type = line[1];
    const size_t addressBytes = type == '1' ? 2 : type == '2' ? 3 : type == '3' ? 4 : 0;
    if (addressBytes) {
      // The count byte, the address and the checksum are the minimum, so an S1 record needs 4
      // bytes and may carry no data.
      if (count < addressBytes + 2) return 3;
      record->data = true;
      for (size_t k = 0; k < addressBytes; ++k) record->address = record->address << 8 | bytes[1 + k];
      record->bytes.assign(bytes + 1 + addressBytes, bytes + count - 1);
    }
    return 1;
  }
}

int ProgramEeprom(const char* directory, const char* fileName) {
  g_eeprom.programCalls = 0;
  g_eeprom.callTargets.clear();
  g_eeprom.callLengths.clear();
  // The data file is opened before the chip is touched, so a wrong name does not cause a reset.
  std::FILE* f = std::fopen(fileName, "rb");
  if (!f) {
    TargetErrorBox("Could not open:\n%s", fileName);
    return 0;
  }
  std::string routine = directory ? directory : "";
  if (!routine.empty() && routine.back() != '/') routine += '/';
  routine += "eeprog.s19";
  if (Prepare() && LoadRoutine(routine)) {
    CallRoutine(kEepromEntryUnprotect);
    if (!PollBdm(1000000)) {
      TargetErrorBox("Timeout on Unprotect");
    } else if (ProgrammingPass(f) && Verify(f)) {
      CallRoutine(kEepromEntryProtect);
      if (!PollBdm(1000000)) TargetErrorBox("Timeout on Protect");
    }
  }
  std::fclose(f);
  // The result is 0 for success and failure alike; problems are told through the message boxes.
  return 0;
}

void InstallEepromProgrammer() { loaders::SetEepromProgrammer(ProgramFromLoadCommand); }

}  // namespace target
