// Reset, resume, break, breakpoint opcodes, module registers, the memory probe and the
// chip-select presets; see target_control.h. Every message is handed to the message
// hooks; nothing here draws.
#include "target/target_control.h"

#include "target/bdm_commands.h"
#include "target/detect_hooks.h"
#include "target/hardware_config.h"
#include "target/port_link.h"
#include "target/target_memory.h"
#include "target/target_messages.h"

namespace target {
namespace {

// Drives the halted or running target through break requests, GO and reset sequences, and keeps
// its memory reachable by programming chip selects and reading them back. The presets choose a
// register layout by probing memory, record it in the shared state, and the verifiers compare the
// hardware with that record. Breakpoint planting and removal use the same check when a memory
// access fails, so a lost chip-select setup can be restored between retries. A reset to background
// mode must finish before the chip selects are programmed, because the register writes need a
// halted target.
TargetControlState g_control;

constexpr uint16_t kCmdRepaint = 657;
constexpr uint8_t kLastErrorRestore = 3;
constexpr uint32_t kBlockBytes = 0x20000;  // 128K
constexpr uint16_t kBlockK = 128;
// 65535 / 128 + 1 gives 512 entries, enough for the largest uint16_t request, which divides down
// to 511 blocks.
constexpr int kMaxBlocks = 65535 / kBlockK + 1;
constexpr uint32_t kTestPattern = 0xAAAA5555u;

// Xorshift step: a nonzero state never becomes zero, but a zero state would stay zero for good, so
// the seed must be nonzero.
uint32_t NextRandom() {
  uint32_t x = g_control.randomState;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  g_control.randomState = x;
  return x;
}

struct Expected {
  uint16_t offset;
  uint16_t mask;
  uint16_t value;
};

// Stops at the first register that cannot be read or differs. The expected value must lie inside
// its mask, since a value bit outside it could never match.
bool CheckAll(const Expected* list, int count) {
  for (int i = 0; i < count; ++i) {
    uint16_t word = 0;
    if (!ReadModuleWord(list[i].offset, &word)) return false;
    if ((word & list[i].mask) != list[i].value) return false;
  }
  return true;
}

// ---- 16-bit emulator memory (mode 3) ----

int Verify16() {
  switch (g_control.form) {
    case ChipSelectForm::Block512K: {
      const Expected e[] = {{kRegCsbarbt, 0xFFFF, 0x0006}, {kRegCsorbt, 0xFFFF, 0x7830}};
      return CheckAll(e, 2);
    }
    case ChipSelectForm::Blocks4x256K: {
      const Expected e[] = {{kRegCsbarbt, 0xFFFF, 0x0005}, {kRegCsorbt, 0xFFFF, 0x7830},
                            {kRegCsbar0, 0xFFFF, 0x0405},  {kRegCsor0, 0xFFFF, 0x7830},
                            {kRegCsbar1, 0xFFFF, 0x0805},  {kRegCsor1, 0xFFFF, 0x7830},
                            {kRegCsbar2, 0xFFFF, 0x0C05},  {kRegCsor2, 0xFFFF, 0x7830}};
      return CheckAll(e, 8);
    }
    case ChipSelectForm::Boot256K: {
      const Expected e[] = {{kRegCsbarbt, 0xFFFF, 0x0005}, {kRegCsorbt, 0xFFFF, 0x7830},
                            {kRegCsbar0, 0xFFFF, 0},       {kRegCsor0, 0xFFFF, 0},
                            {kRegCsbar1, 0xFFFF, 0},       {kRegCsor1, 0xFFFF, 0},
                            {kRegCsbar2, 0xFFFF, 0},       {kRegCsor2, 0xFFFF, 0}};
      return CheckAll(e, 8);
    }
    case ChipSelectForm::ByteStrobe:
      break;
  }
  // Only the low six bits of the pin register are compared; the preset leaves the others as it
  // found them. The boot option word follows bootChoice, 0x7830 for 1 and 0x6830 for 0.
  const Expected e[] = {{kRegCspar0, 0x003F, 0x003F},
                        {kRegCsbarbt, 0xFFFF, 0x0005},
                        {kRegCsbar0, 0xFFFF, 0x0005},
                        {kRegCsbar1, 0xFFFF, 0x0005},
                        {kRegCsorbt, 0xFFFF, static_cast<uint16_t>(g_control.bootChoice ? 0x7830 : 0x6830)},
                        {kRegCsor0, 0xFFFF, 0x5030},
                        {kRegCsor1, 0xFFFF, 0x3030}};
  return CheckAll(e, 7);
}

// Records choice and form first, because the verification reads both. The results of the single
// writes are ignored: the read-back at the end decides success.
int ByteStrobe16(uint8_t choice) {
  g_control.bootChoice = choice;
  g_control.form = ChipSelectForm::ByteStrobe;
  uint16_t pins = 0;
  // Sets the low six bits and keeps the rest. If the read fails nothing is written, as the other
  // bits would be unknown.
  if (ReadModuleWord(kRegCspar0, &pins)) WriteModuleWord(kRegCspar0, static_cast<uint16_t>(pins | 0x3F));
  WriteModuleWord(kRegCsbarbt, 0x0005);
  WriteModuleWord(kRegCsbar0, 0x0005);
  WriteModuleWord(kRegCsbar1, 0x0005);
  WriteModuleWord(kRegCsorbt, choice ? 0x7830 : 0x6830);
  WriteModuleWord(kRegCsor0, 0x5030);
  WriteModuleWord(kRegCsor1, 0x3030);
  return Verify16();
}

// The write test at address 0 (where the reset vector lives): the long found there, whether
// the pattern could be written, and whether it read back.
struct PatternTest {
  bool haveSaved = false;
  uint32_t saved = 0;
  bool written = false;
  bool holds = false;
};

// A failed write leaves holds false as well, so callers that treat the two cases differently must
// look at written.
PatternTest TestPattern() {
  PatternTest t;
  t.haveSaved = ReadTargetLong(kSpaceData, 0, &t.saved) != 0;
  t.written = WriteTargetLong(kSpaceData, 0, kTestPattern) != 0;
  uint32_t back = 0;
  t.holds = t.written && ReadTargetLong(kSpaceData, 0, &back) && back == kTestPattern;
  return t;
}

// Puts the long found before the test back. After a pattern that did not read back this
// runs once the writable form is set, so the part of the pattern that did land does not
// stay in the reset vector.
void RestorePattern(const PatternTest& t) {
  if (t.haveSaved && t.written) WriteTargetLong(kSpaceData, 0, t.saved);
}

// Tries the largest single block first, then four blocks, then byte strobes, letting the probe
// decide. The form is set before each verification so that later checks compare against the layout
// that was kept.
int Preset16() {
  g_control.form = ChipSelectForm::Block512K;
  // One long fills two neighbouring registers, high word first: 0x0006 goes to CSBARBT at 0xA48
  // and 0x7830 to CSORBT at 0xA4A.
  WriteModuleLong(kRegCsbarbt, 0x00067830);
  uint16_t found = ProbeMemorySize(512);
  if (found == 512) return Verify16();

  bool tried1024 = false;
  uint16_t found1024 = 0;
  // Only 256K answering under the 512K block suggests smaller blocks, so four are mapped and 1024K
  // is probed. Any other size goes straight to the clearing below.
  if (found == 256) {
    g_control.form = ChipSelectForm::Blocks4x256K;
    WriteModuleLong(kRegCsbarbt, 0x00057830);
    WriteModuleLong(kRegCsbar0, 0x04057830);
    WriteModuleLong(kRegCsbar1, 0x08057830);
    WriteModuleLong(kRegCsbar2, 0x0C057830);
    found1024 = ProbeMemorySize(1024);
    if (found1024 == 1024) return Verify16();
    tried1024 = true;
  }
  // Clears the three extra selects, each long zeroing a base and its option register. The
  // boot-only form expects these zeros, and the byte-strobe form leaves CSBAR2 and CSOR2 at zero.
  WriteModuleLong(kRegCsbar0, 0);
  WriteModuleLong(kRegCsbar1, 0);
  WriteModuleLong(kRegCsbar2, 0);
  // The boot select still holds 0x0005 and 0x7830 from the four-block attempt, so with the others
  // cleared the boot-only form is already in place.
  if (tried1024 && found1024 == 256) {
    g_control.form = ChipSelectForm::Boot256K;
    return Verify16();
  }

  if (!ByteStrobe16(0)) return 0;
  PatternTest t = TestPattern();
  if (t.holds) {
    RestorePattern(t);
    // The size probe runs after the saved long is back, so it saves and restores the real contents
    // of address 0.
    return ProbeMemorySize(256) == 256 && Verify16() ? 1 : 0;
  }
  // Reached when the pattern was not written or did not read back. The writable form must come
  // before the restore, or that write could fail the same way.
  int ok = ByteStrobe16(1);
  RestorePattern(t);
  return ok;
}

// ---- 8-bit emulator memory (mode 2) ----

int Verify8() {
  const Expected e[] = {{kRegCspar0, 0x003F, 0x003A},
                        {kRegCsbarbt, 0xFFFF, 0x0004},
                        {kRegCsbar0, 0xFFFF, 0x0004},
                        {kRegCsbar1, 0xFFFF, 0x0004},
                        {kRegCsorbt, 0xFFFF, static_cast<uint16_t>(g_control.bootChoice ? 0x5830 : 0x4830)},
                        {kRegCsor0, 0xFFFF, 0x5030},
                        {kRegCsor1, 0xFFFF, 0x0000}};
  return CheckAll(e, 7);
}

int ByteStrobe8(uint8_t choice) {
  g_control.bootChoice = choice;
  g_control.form = ChipSelectForm::ByteStrobe;
  uint16_t pins = 0;
  if (ReadModuleWord(kRegCspar0, &pins)) {
    // Low six bits become 0x3F & ~0x05 = 0x3A, the value the verification expects under mask
    // 0x003F.
    WriteModuleWord(kRegCspar0, static_cast<uint16_t>((pins | 0x3F) & ~0x05));
  }
  WriteModuleWord(kRegCsbarbt, 0x0004);
  WriteModuleWord(kRegCsbar0, 0x0004);
  WriteModuleWord(kRegCsbar1, 0x0004);
  WriteModuleWord(kRegCsorbt, choice ? 0x5830 : 0x4830);
  WriteModuleWord(kRegCsor0, 0x5030);
  WriteModuleWord(kRegCsor1, 0x0000);
  return Verify8();
}

int Preset8() {
  if (!ByteStrobe8(0)) return 0;
  PatternTest t = TestPattern();
  // Unlike the 16-bit preset, a write that fails outright ends the attempt here instead of trying
  // the writable form.
  if (!t.written) return 0;
  if (t.holds) {
    RestorePattern(t);
    return Verify8();
  }
  int ok = ByteStrobe8(1);
  RestorePattern(t);
  return ok;
}

// ---- user defined (mode 0) ----

int VerifyUser() {
  for (int row = 0; row < kUserChipSelectRows; ++row) {
    uint16_t wanted = 0;
    if (!GetUserChipSelect(row, &wanted)) continue;
    uint16_t word = 0;
    if (!ReadModuleWord(static_cast<uint16_t>(kRegCspar0 + 2 * row), &word) || word != wanted) return 0;
  }
  return 1;
}

// Row n lives at 0xA44 + 2n, so row 4 is CSBAR0 at 0xA4C. The first failed write ends the loop;
// rows written before it keep their new values.
int PresetUser() {
  for (int row = 0; row < kUserChipSelectRows; ++row) {
    uint16_t value = 0;
    if (!GetUserChipSelect(row, &value)) continue;
    if (!WriteModuleWord(static_cast<uint16_t>(kRegCspar0 + 2 * row), value)) {
      TargetErrorBox("Can't write to Chip Select Register\n\"%s\"", UserChipSelectName(row));
      return 0;
    }
  }
  return VerifyUser();
}

// Any mode other than the four reads as "do not preset".
int ChipSelectMode() {
  int mode = GetHdwCfg(1);
  return mode >= 0 && mode <= 3 ? mode : 1;
}

}  // namespace

TargetControlState& TargetControl() { return g_control; }
void ResetTargetControl() { g_control = TargetControlState{}; }

// ---- reset, resume, break ----

int ResetTarget(int run, int checkPod) {
  int bgnd = GetHdwCfg(2);
  int podDirect = GetHdwCfg(3);
  if (!run && !bgnd) {
    int answer = TargetQuestionBox(kQuestionYesNoCancel,
                                   "WARNING:\nBackground debug mode (BGND) disabled!\nDo you want to "
                                   "enable BGND\nwhen resetting the chip?");
    if (answer == kAnswerYes) {
      EnableBgndInConfig();
      // Yes changes both the stored configuration and the live setting, so this reset already uses
      // it. No goes on unchanged; Cancel, also the answer when no question hook is installed,
      // abandons the reset before the hardware is touched.
      SetBgndEnable(1);
    } else if (answer != kAnswerNo) {
      return 0;
    }
  }
  SetBergConnection(podDirect ? 0 : 1);
  int sequence = ResetSequence(run ? 5 : 1);
  // The short circuit matters: the break request is released only after a successful sequence, and
  // only when the target is to stay halted.
  if (sequence == 0 || (!run && SetBreakRequest(0) == 0)) {
    TargetErrorBox("Background debug mode NOT entered!");
    return 0;
  }
  if (run) return TargetInBdm();
  if (checkPod) DetectPodAndCpu();
  // Chip selects come last, once the target is halted. A failed preset makes the whole reset
  // report failure even though background mode was entered.
  if (!RestoreChipSelects(0)) {
    TargetErrorBox("WARNING: Initialization of\nChip Select registers failed!");
    return 0;
  }
  return TargetInBdm();
}

int ResumeTarget(int singleStep) {
  // The request is raised for a step and lowered for a run, before GO. A zero result means the
  // target is not halted and GO is not sent.
  if (!SetBreakRequest(singleStep ? 1 : 0)) return 0;
  BdmGo();
  if (GetLinkError()) {
    // The GO timed out on the link, so it may or may not have reached the target. A run
    // shows which: a target still halted never got it and is sent it again. Whether a
    // single step's instruction ran cannot be seen; the caller says so and reads again.
    ResyncLink();
    if (singleStep) {
      SetBreakRequest(0);
      return -1;
    }
    // Starts at 1 because the GO above was the first attempt: with commandAttempts at 3, at most
    // two more are sent.
    for (int i = 1; i < PortLink().commandAttempts && TargetInBdm(); ++i) {
      BdmGo();
      if (GetLinkError()) ResyncLink();
    }
    if (TargetInBdm()) return -1;
    return 1;
  }
  // With BKPT held across GO the CPU runs one instruction and halts again.
  if (singleStep) SetBreakRequest(0);
  return 1;
}

int TargetPowerCycled() {
  constexpr uint16_t kResetStatus = 0xA07;  // low byte of the SIM's RSR
  constexpr uint8_t kPowerOn = 0x40;
  uint8_t status = 0;
  return ReadModuleByte(kResetStatus, &status) && (status & kPowerOn) ? 1 : 0;
}

// The request is lowered again even after a forced break; left raised, the next GO would execute a
// single instruction. The result is the state after that release.
int BreakTarget() {
  if (!SetBreakRequest(1)) ReportForcedBreak();
  return SetBreakRequest(0);
}

// Returns 0 whether or not forcing worked; only the message differs.
int ReportForcedBreak() {
  if (ForceBdm()) {
    TargetErrorBox("Emulator forced bus error\nto terminate cycle.");
  } else {
    TargetErrorBox("Target not responding!");
  }
  return 0;
}

// ---- breakpoint opcodes ----

int WriteBreakOpcode(uint32_t address, uint16_t* savedWord, int verify) {
  g_control.restoreFailures = 0;
  // Once this call has planted the opcode, a retry that finds it must not take the opcode
  // for the program's own word, and must not count it twice.
  bool planted = false;
  uint16_t original = 0;
  for (int attempt = 0;; ++attempt) {
    uint16_t word = 0;
    if (ReadTargetWord(kSpaceProgram, address, &word)) {
      // An opcode that was there before this call is returned as the saved word and is not added
      // to the count.
      if (word == kBreakOpcode) {
        *savedWord = planted ? original : word;
        return 1;
      }
      if (!planted) original = word;
      *savedWord = original;
      if (WriteTargetWord(kSpaceProgram, address, kBreakOpcode)) {
        if (!planted) ++g_control.plantedOpcodes;
        planted = true;
        if (!verify) return 1;
        uint16_t back = 0;
        if (ReadTargetWord(kSpaceProgram, address, &back) && back == kBreakOpcode) return 1;
      }
    }
    // Attempts 0 to 3 make four tries. The limit is tested first, so the user is not asked after
    // the last one; if the chip selects verify, the retry happens without a question.
    if (attempt >= kBreakRetries || !AskRestoreChipSelects(0)) break;
  }
  if (g_control.writeFailures < kBreakMessageLimit) {
    ++g_control.writeFailures;
    TargetErrorBox("Failed to write breakpoint\nat address %lX", static_cast<unsigned long>(address));
  }
  return 0;
}

// Writes only over a breakpoint opcode. If the address holds some other word, for instance after
// new code was loaded, that word is left alone and the call succeeds only if it equals savedWord.
int RestoreBreakOpcode(uint32_t address, uint16_t savedWord, int verify) {
  g_control.writeFailures = 0;
  for (int attempt = 0;; ++attempt) {
    uint16_t word = 0;
    bool restored = false;
    if (ReadTargetWord(kSpaceProgram, address, &word)) {
      bool wrote = false;
      if (word == kBreakOpcode) wrote = WriteTargetWord(kSpaceProgram, address, savedWord) != 0;
      if (wrote && !verify) {
        // Also reached after a failed write: what the memory holds decides, so a word that landed
        // despite the error counts as restored.
        restored = true;
      } else if (ReadTargetWord(kSpaceProgram, address, &word) && word == savedWord) {
        restored = true;
      }
    }
    if (restored) {
      // Stops at zero, because a restore can succeed for an opcode that was never counted.
      if (g_control.plantedOpcodes > 0) --g_control.plantedOpcodes;
      return 1;
    }
    if (attempt >= kBreakRetries || !AskRestoreChipSelects(0)) break;
  }
  // The error code is set on each failed restore, even when the message limit keeps the box from
  // showing.
  TargetSetLastError(kLastErrorRestore);
  if (g_control.restoreFailures < kBreakMessageLimit) {
    ++g_control.restoreFailures;
    TargetErrorBox("Failed to restore breakpoint\nat address %lX", static_cast<unsigned long>(address));
  }
  return 0;
}

int32_t GetPlantedOpcodeCount() { return g_control.plantedOpcodes; }

// ---- chip selects ----

int CheckChipSelects() {
  switch (ChipSelectMode()) {
    case 0: return VerifyUser();
    case 2: return Verify8();
    case 3: return Verify16();
    default: return 1;
  }
}

// The result covers the chip-select preset alone; the presets hook and the repaint run even when
// it failed.
int RestoreChipSelects(int repaint) {
  if (TargetInBdm()) ApplyPodPinAssignmentHook();
  int ok = 1;
  switch (ChipSelectMode()) {
    case 0: ok = PresetUser(); break;
    case 2: ok = Preset8(); break;
    case 3: ok = Preset16(); break;
    default: break;
  }
  if (PresetsEnabled()) ApplyPresetsHook();
  if (repaint) TargetBroadcast(kCmdRepaint);
  return ok;
}

// The window argument is ignored. With intact chip selects nothing is asked, so success says the
// registers are right, not that the failed access will now work.
int AskRestoreChipSelects(platform::HWND) {
  // A nested call made while the question is open skips the loop and just checks, so a second box
  // is not stacked on the first.
  if (!g_control.askingChipSelects) {
    g_control.askingChipSelects = true;
    while (!CheckChipSelects()) {
      int answer = TargetQuestionBox(
          kQuestionRetryCancel,
          "Can't access memory.\nChip select registers suspected.\nRestore chip selects and RETRY?");
      if (answer != kAnswerRetry) break;
      // The result is not used; the loop condition reads the registers again and decides whether
      // to ask once more.
      RestoreChipSelects(1);
    }
    g_control.askingChipSelects = false;
  }
  return CheckChipSelects();
}

// ---- module registers ----

uint32_t GetModuleBase() {
  // Puts the base back to the fixed address. The accessors below add their offset to the stored
  // field, so 0xA48 reaches 0xFFA48.
  g_control.moduleBase = kModuleBaseAddress;
  return g_control.moduleBase;
}

int ReadModuleByte(uint16_t offset, uint8_t* byte) {
  return ReadTargetByte(kSpaceData, g_control.moduleBase + offset, byte);
}
int ReadModuleWord(uint16_t offset, uint16_t* word) {
  return ReadTargetWord(kSpaceData, g_control.moduleBase + offset, word);
}
int ReadModuleLong(uint16_t offset, uint32_t* value) {
  return ReadTargetLong(kSpaceData, g_control.moduleBase + offset, value);
}
int WriteModuleByte(uint16_t offset, uint8_t byte) {
  return WriteTargetByte(kSpaceData, g_control.moduleBase + offset, byte);
}
int WriteModuleWord(uint16_t offset, uint16_t word) {
  return WriteTargetWord(kSpaceData, g_control.moduleBase + offset, word);
}
int WriteModuleLong(uint16_t offset, uint32_t value) {
  return WriteTargetLong(kSpaceData, g_control.moduleBase + offset, value);
}

// ---- memory probe ----

uint16_t ProbeMemorySize(uint16_t kilobytes) {
  int blocks = kilobytes / kBlockK;
  if (blocks > kMaxBlocks) blocks = kMaxBlocks;
  uint32_t saved[kMaxBlocks];
  bool haveSaved[kMaxBlocks];
  for (int i = 0; i < blocks; ++i) {
    haveSaved[i] = ReadTargetLong(kSpaceData, i * kBlockBytes, &saved[i]) != 0;
  }
  // A new base value for each probe makes it unlikely that leftovers of an earlier one pass as a
  // match.
  uint32_t r = NextRandom();
  // Highest block first: memory mirrored into the lower blocks is overwritten by them.
  for (int i = blocks - 1; i >= 0; --i) WriteTargetLong(kSpaceData, i * kBlockBytes, r + i);
  int count = 0;
  // With 256K mirrored across a 512K probe, block 2 shows block 0's value r instead of r + 2, so
  // the count stops at 2 and the size is 256. Failed writes show up here as mismatches too.
  while (count < blocks) {
    uint32_t value = 0;
    if (!ReadTargetLong(kSpaceData, count * kBlockBytes, &value) || value != r + count) break;
    ++count;
  }
  for (int i = blocks - 1; i >= 0; --i) {
    // A block whose first read failed has no saved value and is not written back.
    if (haveSaved[i]) WriteTargetLong(kSpaceData, i * kBlockBytes, saved[i]);
  }
  uint16_t size = static_cast<uint16_t>(count * kBlockK);
  // Each successful probe reports its size, so a preset that probes several layouts reports
  // several times.
  if (count > 0) ReportMemorySize(size);
  return size;
}

// ---- CPU16 constants ----

int GetCpuFamily() { return kCpuFamilyHc16; }
const char* GetCpuName() { return "HC16"; }
int IsBigEndian() { return 1; }
uint16_t GetBreakOpcode() { return kBreakOpcode; }
int GetBreakLength() { return 2; }
int IsReturnOpcode(uint16_t word) { return word == kOpcodeRts || word == kOpcodeRti ? 1 : 0; }

// Judges by the high byte of the first word: 0x3612 gives 0x36 and length 2. Zero means either no
// call or an unreadable word, which the caller cannot tell apart.
int GetCallLength(uint32_t address) {
  uint16_t word = 0;
  if (!ReadTargetWord(kSpaceProgram, address, &word)) return 0;
  switch (word >> 8) {
    case 0x36: return 2;
    case 0x89:
    case 0x99:
    case 0xA9:
    case 0xFA: return 4;
    default: return 0;
  }
}

}  // namespace target
