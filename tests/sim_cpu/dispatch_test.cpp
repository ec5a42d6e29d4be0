// The core's dispatch table against the shared instruction decoder and the reference
// timing: every opcode the decoder knows has a handler, the length the core steps by is
// the decoder's length, and the opcodes with an instruction are exactly those with a
// cycle figure.
#include "sim/cpu/dispatch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cpu16/cycles.h"
#include "cpu16/decode.h"
#include "tests/sim_cpu/cpu_fixture.h"

namespace {

uint16_t CodeOf(unsigned page, unsigned b) {
  static const uint8_t kPrefix[4] = {0, 0x17, 0x27, 0x37};
  return uint16_t(page ? (kPrefix[page] << 8 | b) : b);
}

TEST(CpuDispatch, EveryDecodedMnemonicHasAHandler) {
  const auto& t = sim::cpu::GetDispatchTable();
  std::string missing;
  for (const std::string& m : t.unhandled) missing += m + " ";
  EXPECT_EQ(missing, "");
}

TEST(CpuDispatch, LengthsAgreeWithTheDecoder) {
  const auto& t = sim::cpu::GetDispatchTable();
  for (unsigned page = 0; page < 4; page++) {
    for (unsigned b = 0; b < 256; b++) {
      if (page == 0 && (b == 0x17 || b == 0x27 || b == 0x37)) continue;
      uint16_t code = CodeOf(page, b);
      uint8_t bytes[6] = {};
      if (page) {
        bytes[0] = uint8_t(code >> 8);
        bytes[1] = uint8_t(code);
      } else {
        bytes[0] = uint8_t(code);
      }
      cpu16::DecodedInstruction d;
      int len = cpu16::DecodeInstruction(bytes, 6, d);
      const sim::cpu::OpEntry& e = t.e[page << 8 | b];
      if (len > 0) {
        EXPECT_EQ(e.len, len) << std::hex << code;
        EXPECT_NE(e.fn, sim::cpu::IllegalExec()) << std::hex << code;
      } else {
        EXPECT_EQ(e.fn, sim::cpu::IllegalExec()) << std::hex << code;
      }
    }
  }
}

TEST(CpuDispatch, InstructionsAreExactlyTheTimedOpcodes) {
  std::set<uint16_t> timed;
  for (unsigned i = 0; i < cpu16::kOpcodeCyclesCount; i++)
    timed.insert(cpu16::kOpcodeCycles[i].code);
  const auto& t = sim::cpu::GetDispatchTable();
  std::string extra, missing;
  char buf[16];
  for (unsigned page = 0; page < 4; page++) {
    for (unsigned b = 0; b < 256; b++) {
      if (page == 0 && (b == 0x17 || b == 0x27 || b == 0x37)) continue;
      uint16_t code = CodeOf(page, b);
      bool decoded = t.e[page << 8 | b].fn != sim::cpu::IllegalExec();
      snprintf(buf, sizeof buf, "%04X ", code);
      if (decoded && !timed.count(code)) extra += buf;
      if (!decoded && timed.count(code)) missing += buf;
    }
  }
  EXPECT_EQ(extra, "") << "decoded but without a cycle figure";
  EXPECT_EQ(missing, "") << "timed but not decoded";
}

// Every opcode once, with zero operand bytes: it runs, stays clear of a double fault and
// takes one of its reference figures (per-register and per-repetition counts included).
TEST(CpuDispatch, EveryOpcodeRunsWithItsReferenceCycles) {
  for (unsigned i = 0; i < cpu16::kOpcodeCyclesCount; i++) {
    const cpu16::OpcodeCycles& row = cpu16::kOpcodeCycles[i];
    cputest::Board b;
    sim::CpuSetPc(b.cpu, 0x2000);
    if (row.code > 0xFF)
      b.Put(0x2000, {uint8_t(row.code >> 8), uint8_t(row.code)});
    else
      b.Put(0x2000, {uint8_t(row.code)});
    uint32_t cyc = sim::CpuStep(b.cpu);
    EXPECT_NE(b.cpu.state, sim::CpuRunState::Halted) << std::hex << row.code;
    unsigned base = row.cycles ? row.cycles : 2;
    bool ok = cyc == base || cyc == row.cyclesOther ||
              (row.perItem && cyc >= base && (cyc - base) % row.perItem == 0);
    EXPECT_TRUE(ok) << std::hex << row.code << std::dec << ": " << cyc << " cycles";
    EXPECT_EQ(b.cpu.instructions, 1u);
  }
}

}  // namespace
