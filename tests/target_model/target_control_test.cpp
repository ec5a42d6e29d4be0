// Target control on the simulated board: breakpoint opcodes with their retries and message
// limit, the memory probe, the chip-select presets for each memory layout, reset, break,
// resume and the CPU16 constants.
#include "tests/target_model/fixture.h"

namespace target_model_test {
namespace {

using namespace target;

uint16_t ModuleWord(uint16_t offset) {
  uint16_t word = 0;
  EXPECT_EQ(ReadModuleWord(offset, &word), 1);
  return word;
}

TEST_F(TargetModelTest, BreakOpcodeAlreadyPlanted) {
  PutRam(0x500, {0x37, 0xA6});
  board->frameLog.clear();
  uint16_t saved = 0;
  EXPECT_EQ(WriteBreakOpcode(0x500, &saved, 1), 1);
  EXPECT_EQ(saved, 0x37A6);
  EXPECT_EQ(GetPlantedOpcodeCount(), 0);
  EXPECT_TRUE(Commands(kBdmWriteProgram).empty());
}

TEST_F(TargetModelTest, BreakOpcodeWriteAndRestore) {
  PutRam(0x500, {0x12, 0x34});
  uint16_t saved = 0;
  EXPECT_EQ(WriteBreakOpcode(0x500, &saved, 1), 1);
  EXPECT_EQ(saved, 0x1234);
  EXPECT_EQ(board->ram[0x500], 0x37);
  EXPECT_EQ(board->ram[0x501], 0xA6);
  EXPECT_EQ(GetPlantedOpcodeCount(), 1);
  EXPECT_EQ(RestoreBreakOpcode(0x500, saved, 1), 1);
  EXPECT_EQ(board->ram[0x500], 0x12);
  EXPECT_EQ(board->ram[0x501], 0x34);
  EXPECT_EQ(GetPlantedOpcodeCount(), 0);
  // A word that already holds the saved value counts as restored.
  EXPECT_EQ(RestoreBreakOpcode(0x500, 0x1234, 0), 1);
  EXPECT_TRUE(Log().errors.empty());
}

TEST_F(TargetModelTest, RestoreFailsAfterRetriesWhenChipSelectsAreFine) {
  HardwareConfig().chipSelectMode = 1;  // do not preset: the check always passes
  PutRam(0x600, {0x11, 0x11});
  board->frameLog.clear();
  EXPECT_EQ(RestoreBreakOpcode(0x600, 0x2222, 0), 0);
  // One attempt and three repeats, each reading the word and reading it again.
  EXPECT_EQ(Commands(kBdmReadProgram).size(), 8u);
  EXPECT_TRUE(Log().questions.empty());
  ASSERT_EQ(Log().errors.size(), 1u);
  EXPECT_EQ(Log().errors[0], "Failed to restore breakpoint\nat address 600");
  EXPECT_EQ(TargetMessages().lastError, 3);
  EXPECT_EQ(board->ram[0x600], 0x11);
}

TEST_F(TargetModelTest, FailedBreakpointAsksAboutChipSelectsOnce) {
  // Mode 3 with the chip selects still at their reset values: the check fails, the user
  // is asked, and Cancel ends the retries.
  board->frameLog.clear();
  uint16_t saved = 0;
  EXPECT_EQ(WriteBreakOpcode(0xFF000, &saved, 1), 0);
  ASSERT_EQ(Log().questions.size(), 1u);
  EXPECT_EQ(Log().questions[0],
            "Can't access memory.\nChip select registers suspected.\nRestore chip selects and RETRY?");
  ASSERT_EQ(Log().errors.size(), 1u);
  EXPECT_EQ(Log().errors[0], "Failed to write breakpoint\nat address FF000");
  EXPECT_EQ(GetPlantedOpcodeCount(), 0);

  // Retry restores the chip selects, after which the check passes and the attempt repeats.
  Log().answers.push_back(kAnswerRetry);
  Log().questions.clear();
  EXPECT_EQ(WriteBreakOpcode(0xFF002, &saved, 1), 0);
  EXPECT_EQ(Log().questions.size(), 1u);
  EXPECT_EQ(CheckChipSelects(), 1);
  EXPECT_EQ(Log().broadcasts, std::vector<uint16_t>{657});
}

TEST_F(TargetModelTest, RetriedBreakpointWriteKeepsTheProgramWord) {
  // 16-bit chip selects on memory that has only the upper byte lane: the opcode's low byte
  // is lost, so every verification fails and the attempts are repeated.
  sim::BoardConfig config;
  config.chipSelectDecode = true;
  config.memory8Bit = true;
  Start(config);
  HardwareConfig().chipSelectMode = 1;
  PutRam(0x900, {0x12, 0x34});
  uint16_t saved = 0;
  EXPECT_EQ(WriteBreakOpcode(0x900, &saved, 1), 0);
  EXPECT_EQ(saved, 0x12FF);  // what the program word read as before the first write
  EXPECT_EQ(GetPlantedOpcodeCount(), 1);
  EXPECT_EQ(Commands(kBdmWriteProgram).size(), 4u);
  EXPECT_EQ(Log().errors.size(), 1u);
}

TEST_F(TargetModelTest, BreakpointMessagesStopAfterFive) {
  HardwareConfig().chipSelectMode = 1;
  uint16_t saved = 0;
  for (uint32_t i = 0; i < 7; ++i) WriteBreakOpcode(0xFF000 + 2 * i, &saved, 0);
  EXPECT_EQ(Log().errors.size(), 5u);
  // A restore starts a new pass for the write messages.
  RestoreBreakOpcode(0x700, 0, 0);
  for (uint32_t i = 0; i < 2; ++i) WriteBreakOpcode(0xFF000 + 2 * i, &saved, 0);
  EXPECT_EQ(Log().errors.size(), 7u);
}

TEST_F(TargetModelTest, ProbeFindsMemoryAndRestoresIt) {
  PutRam(0x00000, {1, 2, 3, 4});
  PutRam(0x20000, {5, 6, 7, 8});
  EXPECT_EQ(ProbeMemorySize(512), 512);
  EXPECT_EQ(board->ram[0x00003], 4);
  EXPECT_EQ(board->ram[0x20000], 5);
  EXPECT_TRUE(TargetHookRegistry().memorySizeKnown);
  EXPECT_EQ(TargetHookRegistry().memorySizeK, 512);
}

TEST_F(TargetModelTest, ProbeStopsAtMirroredMemory) {
  sim::BoardConfig config;
  config.memorySize = 256 * 1024;
  Start(config);
  EXPECT_EQ(ProbeMemorySize(1024), 256);
}

TEST_F(TargetModelTest, SixteenBitPresetWith512K) {
  sim::BoardConfig config;
  config.memorySize = 512 * 1024;
  config.chipSelectDecode = true;
  Start(config);
  EXPECT_EQ(RestoreChipSelects(0), 1);
  EXPECT_EQ(ModuleWord(kRegCsbarbt), 0x0006);
  EXPECT_EQ(ModuleWord(kRegCsorbt), 0x7830);
  EXPECT_EQ(CheckChipSelects(), 1);
  EXPECT_EQ(TargetHookRegistry().memorySizeK, 512);
  EXPECT_TRUE(Log().broadcasts.empty());
}

TEST_F(TargetModelTest, SixteenBitPresetWith256K) {
  sim::BoardConfig config;
  config.memorySize = 256 * 1024;
  config.chipSelectDecode = true;
  Start(config);
  EXPECT_EQ(RestoreChipSelects(1), 1);
  EXPECT_EQ(ModuleWord(kRegCsbarbt), 0x0005);
  EXPECT_EQ(ModuleWord(kRegCsorbt), 0x7830);
  for (uint16_t offset : {kRegCsbar0, kRegCsor0, kRegCsbar1, kRegCsor1, kRegCsbar2, kRegCsor2}) {
    EXPECT_EQ(ModuleWord(offset), 0) << std::hex << offset;
  }
  EXPECT_EQ(CheckChipSelects(), 1);
  EXPECT_EQ(Log().broadcasts, std::vector<uint16_t>{657});
  // A chip select changed behind the program's back fails the check.
  WriteModuleWord(kRegCsorbt, 0x0000);
  EXPECT_EQ(CheckChipSelects(), 0);
}

TEST_F(TargetModelTest, SixteenBitPresetFallsBackToByteStrobes) {
  // Memory on the upper byte lane only: a 16-bit port loses odd bytes, so neither block
  // preset responds and the byte-strobe form is used.
  sim::BoardConfig config;
  config.memorySize = 256 * 1024;
  config.chipSelectDecode = true;
  config.memory8Bit = true;
  Start(config);
  PutRam(0, {0x01, 0x00, 0x04, 0x00});  // reset vector, upper lane bytes
  RestoreChipSelects(0);
  EXPECT_EQ(ModuleWord(kRegCspar0) & 0x3F, 0x3F);
  EXPECT_EQ(ModuleWord(kRegCsbarbt), 0x0005);
  EXPECT_EQ(ModuleWord(kRegCsbar0), 0x0005);
  EXPECT_EQ(ModuleWord(kRegCsbar1), 0x0005);
  EXPECT_EQ(ModuleWord(kRegCsor0), 0x5030);
  EXPECT_EQ(ModuleWord(kRegCsor1), 0x3030);
  // The pattern never reads back on the lost lane, so the boot select becomes writable,
  // and the write test leaves the reset vector as it found it.
  EXPECT_EQ(ModuleWord(kRegCsorbt), 0x7830);
  EXPECT_EQ(CheckChipSelects(), 1);
  EXPECT_EQ(board->ram[0], 0x01);
  EXPECT_EQ(board->ram[2], 0x04);
}

TEST_F(TargetModelTest, EightBitPreset) {
  sim::BoardConfig config;
  config.memorySize = 256 * 1024;
  config.chipSelectDecode = true;
  config.memory8Bit = true;
  Start(config);
  HardwareConfig().chipSelectMode = 2;
  EXPECT_EQ(RestoreChipSelects(0), 1);
  EXPECT_EQ(ModuleWord(kRegCspar0) & 0x3F, 0x3A);
  EXPECT_EQ(ModuleWord(kRegCsbarbt), 0x0004);
  EXPECT_EQ(ModuleWord(kRegCsor1), 0x0000);
  EXPECT_EQ(CheckChipSelects(), 1);
  // With 8-bit ports every byte reaches the memory.
  ASSERT_EQ(WriteTargetWord(kSpaceData, 0x100, 0xA55A), 1);
  uint16_t word = 0;
  ASSERT_EQ(ReadTargetWord(kSpaceData, 0x100, &word), 1);
  EXPECT_EQ(word, 0xA55A);
}

TEST_F(TargetModelTest, UserDefinedChipSelects) {
  HardwareConfig().chipSelectMode = 0;
  TargetHookRegistry().hooks.userChipSelect = [](int row, uint16_t* value) {
    if (row == 3) {  // CSORBT
      *value = 0x7830;
      return 1;
    }
    if (row == 5) {  // CSOR0
      *value = 0x1234;
      return 1;
    }
    return 0;
  };
  EXPECT_EQ(RestoreChipSelects(0), 1);
  EXPECT_EQ(ModuleWord(kRegCsorbt), 0x7830);
  EXPECT_EQ(ModuleWord(kRegCsor0), 0x1234);
  EXPECT_EQ(CheckChipSelects(), 1);

  // A filled-in register that reads back differently fails the check.
  WriteModuleWord(kRegCsor0, 0x0101);
  EXPECT_EQ(CheckChipSelects(), 0);

  // A register that cannot be written is named, and the preset fails.
  board->faults.targetStuckBusy = true;
  EXPECT_EQ(RestoreChipSelects(0), 0);
  ASSERT_EQ(Log().errors.size(), 1u);
  EXPECT_EQ(Log().errors[0], "Can't write to Chip Select Register\n\"CSORBT\"");
}

TEST_F(TargetModelTest, ResetIntoBackgroundModePresetsChipSelects) {
  EXPECT_EQ(ResetTarget(0, 1), 1);
  EXPECT_TRUE(TargetInBdm());
  EXPECT_EQ(CheckChipSelects(), 1);
  EXPECT_TRUE(Log().errors.empty());
  EXPECT_TRUE(Log().questions.empty());
}

TEST_F(TargetModelTest, ResetReportsChipSelectsThatCannotBeSet) {
  board->faults.targetStuckBusy = true;  // no memory access ever finishes
  EXPECT_EQ(ResetTarget(0, 0), 0);
  ASSERT_EQ(Log().errors.size(), 1u);
  EXPECT_EQ(Log().errors[0], "WARNING: Initialization of\nChip Select registers failed!");
}

TEST_F(TargetModelTest, ResetWithBackgroundModeDisabled) {
  HardwareConfig().bgndEnabled = false;
  EXPECT_EQ(ResetTarget(1, 0), 0);  // running: asks nothing
  EXPECT_TRUE(Log().questions.empty());
  EXPECT_FALSE(TargetInBdm());

  EXPECT_EQ(ResetTarget(0, 0), 0);  // Cancel
  ASSERT_EQ(Log().questions.size(), 1u);
  EXPECT_EQ(Log().questions[0],
            "WARNING:\nBackground debug mode (BGND) disabled!\nDo you want to enable BGND\nwhen "
            "resetting the chip?");

  Log().answers.push_back(kAnswerYes);
  EXPECT_EQ(ResetTarget(0, 0), 1);
  EXPECT_TRUE(HardwareConfig().bgndEnabled);
  EXPECT_TRUE(TargetInBdm());
}

TEST_F(TargetModelTest, BreakAndResume) {
  // 0x0400: BRA to itself (offsets count from the address + 6) keeps the CPU busy; the vector starts it there.
  PutRam(0, {0x00, 0x00, 0x04, 0x00, 0x0F, 0xFE, 0x00, 0x00});
  PutRam(0x400, {0xB0, 0xFA});
  ASSERT_EQ(ResetTarget(1, 0), 0);
  EXPECT_FALSE(TargetInBdm());
  EXPECT_EQ(ResumeTarget(0), 0);  // not halted
  EXPECT_EQ(BreakTarget(), 1);
  EXPECT_TRUE(TargetInBdm());
  EXPECT_TRUE(Log().errors.empty());
  EXPECT_EQ(ResumeTarget(1), 1);  // one step, halted again
  EXPECT_TRUE(TargetInBdm());
  EXPECT_EQ(ResumeTarget(0), 1);
  EXPECT_FALSE(TargetInBdm());
  EXPECT_EQ(BreakTarget(), 1);
}

TEST_F(TargetModelTest, CallLengthAndConstants) {
  struct Case {
    uint8_t high;
    int length;
  };
  const Case cases[] = {{0x36, 2}, {0x89, 4}, {0x99, 4}, {0xA9, 4}, {0xFA, 4}, {0x27, 0}, {0x37, 0}};
  for (const Case& c : cases) {
    PutRam(0x800, {c.high, 0x00});
    EXPECT_EQ(GetCallLength(0x800), c.length) << std::hex << int(c.high);
  }
  EXPECT_EQ(GetCallLength(0xFF000), 0);  // read fails
  EXPECT_EQ(IsReturnOpcode(0x27F7), 1);
  EXPECT_EQ(IsReturnOpcode(0x2777), 1);
  EXPECT_EQ(IsReturnOpcode(0x37A6), 0);
  EXPECT_EQ(GetBreakOpcode(), 0x37A6);
  EXPECT_EQ(GetBreakLength(), 2);
  EXPECT_EQ(GetCpuFamily(), 3);
  EXPECT_STREQ(GetCpuName(), "HC16");
  EXPECT_EQ(IsBigEndian(), 1);
  EXPECT_EQ(GetModuleBase(), 0xFF000u);
}

// With nothing at the port every status read gives 0xFF: the target never looks halted.
TEST_F(TargetModelTest, NoBoardAtThePort) {
  sim::DetachSimulatedBoard();
  EXPECT_EQ(BreakTarget(), 0);
  ASSERT_EQ(Log().errors.size(), 1u);
  EXPECT_EQ(Log().errors[0], "Target not responding!");

  Log().errors.clear();
  EXPECT_EQ(ResetTarget(0, 0), 0);
  ASSERT_EQ(Log().errors.size(), 1u);
  EXPECT_EQ(Log().errors[0], "Background debug mode NOT entered!");

  // A register read that fails altogether leaves every register unknown.
  EXPECT_EQ(ReadCpuRegisters(), 0);
  for (const char* name : {"PC", "SP", "D", "A", "K", "Z", "AM:MSB", "XM/YM"}) {
    EXPECT_EQ(RegisterIsValid(name), 0) << name;
  }
  EXPECT_EQ(EnsureRegistersRead(), 0);  // not halted: nothing read
}

}  // namespace
}  // namespace target_model_test
