// Test bench for the CPU16 core: 1 MB of plain RAM (optionally with the top part behind
// the bus callbacks), and a small text notation for register, flag and memory settings so
// instruction cases read as one line each:
//   "D=1234 X=1FFFE C=1 M2000=12 W2002=3456 CYC=6"
// Names: A B D E IX IY IZ SP, X Y ZR SPK (20-bit with the K nibble; Z is the flag) EK XK YK ZK SK
// PC CCR HR IR AM SL XMSK YMSK, flag bits C V Z N H EV MV S SM IP, memory Maaaaa (byte) and Waaaaa
// (word), and (expectations only) CYC for the cycles of the last step. Values are hexadecimal; CYC
// is decimal.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "sim/cpu/core.h"

namespace cputest {

struct Board {
  std::vector<uint8_t> mem = std::vector<uint8_t>(0x100000, 0);
  std::vector<sim::BusCycle> cycles;
  bool record = false;
  uint32_t refuseFrom = 0x100000;  // accesses at or above this fail (bus error)
  sim::Cpu16 cpu;

  static bool Read(void* ctx, uint32_t a, uint8_t* v) {
    auto* b = static_cast<Board*>(ctx);
    if (a >= b->refuseFrom) return false;
    *v = b->mem[a & 0xFFFFF];
    return true;
  }
  static bool Write(void* ctx, uint32_t a, uint8_t v) {
    auto* b = static_cast<Board*>(ctx);
    if (a >= b->refuseFrom) return false;
    b->mem[a & 0xFFFFF] = v;
    return true;
  }
  static void Listen(void* ctx, const sim::BusCycle& c) {
    static_cast<Board*>(ctx)->cycles.push_back(c);
  }

  // fastLimit below 1 MB sends the rest through the callbacks.
  explicit Board(uint32_t fastLimit = 0x100000, bool listen = false) {
    sim::CpuBus bus;
    bus.ram = mem.data();
    bus.fastLimit = fastLimit;
    bus.readByte = Read;
    bus.writeByte = Write;
    bus.ctx = this;
    if (listen) {
      bus.busCycle = Listen;
      bus.busCycleCtx = this;
    }
    sim::CpuInit(cpu, bus);
    cpu.state = sim::CpuRunState::Running;
    cpu.r.sp = 0x0FFE;
  }

  void Put(uint32_t a, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) mem[a++ & 0xFFFFF] = b;
  }
  void Put(uint32_t a, const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) mem[a++ & 0xFFFFF] = b;
  }
  uint16_t Word(uint32_t a) const {
    return uint16_t(mem[a & 0xFFFFF] << 8 | mem[(a + 1) & 0xFFFFF]);
  }
};

inline uint16_t FlagBit(const std::string& n) {
  if (n == "C") return 0x0100;
  if (n == "V") return 0x0200;
  if (n == "Z") return 0x0400;
  if (n == "N") return 0x0800;
  if (n == "EV") return 0x1000;
  if (n == "H") return 0x2000;
  if (n == "MV") return 0x4000;
  if (n == "S") return 0x8000;
  if (n == "SM") return 0x0010;
  return 0;
}

// Applies (set) or checks (!set) one NAME=VALUE setting; returns a failure text or "".
inline std::string Setting(Board& b, const std::string& name, uint64_t v, bool set,
                           uint32_t lastCycles) {
  auto& r = b.cpu.r;
  uint64_t got = 0;
  auto reg16 = [&](uint16_t& f) {
    if (set)
      f = uint16_t(v);
    else
      got = f;
  };
  auto reg8 = [&](uint8_t& f) {
    if (set)
      f = uint8_t(v);
    else
      got = f;
  };
  auto reg20 = [&](uint16_t& f, uint8_t& k) {
    if (set) {
      f = uint16_t(v);
      k = uint8_t(v >> 16 & 0xF);
    } else
      got = uint64_t(k) << 16 | f;
  };
  if (name == "A") {
    if (set)
      r.d = uint16_t((r.d & 0xFF) | v << 8);
    else
      got = r.d >> 8;
  } else if (name == "B") {
    if (set)
      r.d = uint16_t((r.d & 0xFF00) | (v & 0xFF));
    else
      got = r.d & 0xFF;
  } else if (name == "D")
    reg16(r.d);
  else if (name == "E")
    reg16(r.e);
  else if (name == "IX")
    reg16(r.ix);
  else if (name == "IY")
    reg16(r.iy);
  else if (name == "IZ")
    reg16(r.iz);
  else if (name == "SP")
    reg16(r.sp);
  else if (name == "X")
    reg20(r.ix, r.xk);
  else if (name == "Y")
    reg20(r.iy, r.yk);
  else if (name == "ZR")
    reg20(r.iz, r.zk);
  else if (name == "SPK")
    reg20(r.sp, r.sk);
  else if (name == "EK")
    reg8(r.ek);
  else if (name == "XK")
    reg8(r.xk);
  else if (name == "YK")
    reg8(r.yk);
  else if (name == "ZK")
    reg8(r.zk);
  else if (name == "SK")
    reg8(r.sk);
  else if (name == "HR")
    reg16(r.hr);
  else if (name == "IR")
    reg16(r.ir);
  else if (name == "XMSK")
    reg8(r.xmsk);
  else if (name == "YMSK")
    reg8(r.ymsk);
  else if (name == "AM") {
    if (set)
      r.am = v & 0xFFFFFFFFFull;
    else
      got = r.am;
  } else if (name == "SL") {
    if (set)
      r.sl = v;
    else
      got = r.sl;
  } else if (name == "PC") {
    if (set)
      sim::CpuSetPc(b.cpu, uint32_t(v));
    else
      got = r.pc;
  } else if (name == "CCR") {
    if (set)
      r.ccr = uint16_t((v & 0xFFF0) | (r.ccr & 0xF));
    else
      got = r.ccr & 0xFFF0;
  } else if (name == "PK") {
    if (set)
      sim::CpuSetPc(b.cpu, (r.pc & 0xFFFF) | uint32_t(v) << 16);
    else
      got = r.ccr & 0xF;
  } else if (name == "IP") {
    if (set)
      r.ccr = uint16_t((r.ccr & ~0xE0) | (v & 7) << 5);
    else
      got = (r.ccr >> 5) & 7;
  } else if (name == "CYC") {
    got = lastCycles;
  } else if (name[0] == 'M' && name.size() > 1 && name != "MV") {
    uint32_t a = uint32_t(std::strtoul(name.c_str() + 1, nullptr, 16));
    if (set)
      b.mem[a] = uint8_t(v);
    else
      got = b.mem[a];
  } else if (name[0] == 'W' && name.size() > 1) {
    uint32_t a = uint32_t(std::strtoul(name.c_str() + 1, nullptr, 16));
    if (set) {
      b.mem[a] = uint8_t(v >> 8);
      b.mem[(a + 1) & 0xFFFFF] = uint8_t(v);
    } else
      got = b.Word(a);
  } else if (uint16_t bit = FlagBit(name)) {
    if (set)
      r.ccr = uint16_t(v ? (r.ccr | bit) : (r.ccr & ~bit));
    else
      got = (r.ccr & bit) ? 1 : 0;
  } else {
    return "unknown name " + name;
  }
  if (!set && got != v) {
    std::ostringstream s;
    s << name << ": expected " << std::hex << std::uppercase << v << ", got " << got;
    return s.str();
  }
  return "";
}

inline std::string Apply(Board& b, const std::string& settings, bool set, uint32_t lastCycles = 0) {
  std::istringstream in(settings);
  std::string tok, errors;
  while (in >> tok) {
    auto eq = tok.find('=');
    if (eq == std::string::npos) return "bad token " + tok;
    // Values are hexadecimal, except cycle counts.
    int base = tok.compare(0, eq, "CYC") == 0 ? 10 : 16;
    uint64_t v = std::strtoull(tok.c_str() + eq + 1, nullptr, base);
    std::string e = Setting(b, tok.substr(0, eq), v, set, lastCycles);
    if (!e.empty()) errors += e + "; ";
  }
  return errors;
}

// One instruction case: code at 0x02000 (unless PC= is given in before), one step.
struct Case {
  const char* name;
  std::vector<uint8_t> code;
  const char* before;
  const char* after;
};

inline void RunCases(const std::vector<Case>& cases, unsigned steps = 1) {
  for (const Case& k : cases) {
    Board b;
    sim::CpuSetPc(b.cpu, 0x02000);
    ASSERT_EQ(Apply(b, k.before, true), "") << k.name;
    b.Put(b.cpu.r.pc, k.code);
    uint32_t cyc = 0;
    for (unsigned i = 0; i < steps; i++) cyc = sim::CpuStep(b.cpu);
    EXPECT_EQ(Apply(b, k.after, false, cyc), "") << k.name;
  }
}

}  // namespace cputest
