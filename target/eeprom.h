// Programming the on-chip flash EEPROM from an S-record file: the chip is reset into
// background mode and set up, the programming routine "eeprog.s19" is loaded into the
// on-chip RAM at 0x80000 and called through background-mode commands (unprotect, program
// one 512-byte buffer at a time, protect), and every byte is verified by reading it back.
//
// The S-record reader here is its own (errors 3 bad format, 5 checksum), separate from the
// load command's. Messages are error boxes through target_messages.h. Left out: choosing
// the file (the load command's EEPROM mode does).
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

namespace target {

inline constexpr uint32_t kEepromEntryProtect = 0x80006;
inline constexpr uint32_t kEepromEntryUnprotect = 0x8000A;
inline constexpr uint32_t kEepromEntryProgram = 0x8000E;
inline constexpr uint32_t kEepromParameters = 0x801F8;
inline constexpr uint32_t kEepromBuffer = 0x80200;
inline constexpr uint32_t kEepromBufferEnd = 0x80400;
inline constexpr uint32_t kEepromWindowEnd = 0xFFFFF;  // data at or above is skipped

struct EepromRecord {
  bool data = false;       // an S1, S2 or S3 record
  uint32_t address = 0;
  std::vector<uint8_t> bytes;
};

struct EepromState {
  int programCalls = 0;    // "program one buffer" calls of the last run (tests)
  std::vector<uint32_t> callTargets;
  std::vector<uint32_t> callLengths;
};

EepromState& Eeprom();
void ResetEeprom();

// Reads the next S-record line. 1 with a record, 0 at the end of the file, otherwise the
// error code (3 bad format, 5 checksum). Lines that do not start with "S" are skipped.
int ReadEepromRecord(std::FILE* file, EepromRecord* record);

// Programs the file from the routine in directory (with or without a trailing "/"). 0.
int ProgramEeprom(const char* directory, const char* fileName);

// The load command's EEPROM mode calls this.
void InstallEepromProgrammer();

}  // namespace target
