// Runs every single-instruction case of the shared CPU16 case file through the core: the
// registers, the CCR under its mask, the memory written (and nothing else) and the next
// PC. Each case runs twice: once with all memory as plain fast RAM, once with all of it
// behind the bus callbacks and a bus-cycle listener set, so both memory paths of the core
// are held to the same results. A failure names the case and lists the fields that differ.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sim/cpu/compiled.h"
#include "sim/cpu/core.h"
#include "tests/sim_cpu/json_lines.h"

namespace {

using jsonl::Value;

// Memory the case file leaves undefined holds this pattern, so a stray write shows.
uint8_t Pattern(uint32_t a) { return uint8_t((a * 13u + (a >> 8) * 7u) ^ 0xA5); }

struct Field {
  const char* name;
  uint64_t (*get)(const sim::Cpu16&);
  void (*set)(sim::Cpu16&, uint64_t);
};

// Registers other than PC, PK and CCR, which are set and compared on their own.
const Field kFields[] = {
    {"SP", [](const sim::Cpu16& c) -> uint64_t { return c.r.sp; },
     [](sim::Cpu16& c, uint64_t v) { c.r.sp = uint16_t(v); }},
    {"SK", [](const sim::Cpu16& c) -> uint64_t { return c.r.sk; },
     [](sim::Cpu16& c, uint64_t v) { c.r.sk = uint8_t(v); }},
    {"D", [](const sim::Cpu16& c) -> uint64_t { return c.r.d; },
     [](sim::Cpu16& c, uint64_t v) { c.r.d = uint16_t(v); }},
    {"E", [](const sim::Cpu16& c) -> uint64_t { return c.r.e; },
     [](sim::Cpu16& c, uint64_t v) { c.r.e = uint16_t(v); }},
    {"IX", [](const sim::Cpu16& c) -> uint64_t { return c.r.ix; },
     [](sim::Cpu16& c, uint64_t v) { c.r.ix = uint16_t(v); }},
    {"XK", [](const sim::Cpu16& c) -> uint64_t { return c.r.xk; },
     [](sim::Cpu16& c, uint64_t v) { c.r.xk = uint8_t(v); }},
    {"IY", [](const sim::Cpu16& c) -> uint64_t { return c.r.iy; },
     [](sim::Cpu16& c, uint64_t v) { c.r.iy = uint16_t(v); }},
    {"YK", [](const sim::Cpu16& c) -> uint64_t { return c.r.yk; },
     [](sim::Cpu16& c, uint64_t v) { c.r.yk = uint8_t(v); }},
    {"IZ", [](const sim::Cpu16& c) -> uint64_t { return c.r.iz; },
     [](sim::Cpu16& c, uint64_t v) { c.r.iz = uint16_t(v); }},
    {"ZK", [](const sim::Cpu16& c) -> uint64_t { return c.r.zk; },
     [](sim::Cpu16& c, uint64_t v) { c.r.zk = uint8_t(v); }},
    {"EK", [](const sim::Cpu16& c) -> uint64_t { return c.r.ek; },
     [](sim::Cpu16& c, uint64_t v) { c.r.ek = uint8_t(v); }},
    {"HR", [](const sim::Cpu16& c) -> uint64_t { return c.r.hr; },
     [](sim::Cpu16& c, uint64_t v) { c.r.hr = uint16_t(v); }},
    {"IR", [](const sim::Cpu16& c) -> uint64_t { return c.r.ir; },
     [](sim::Cpu16& c, uint64_t v) { c.r.ir = uint16_t(v); }},
    {"AM", [](const sim::Cpu16& c) -> uint64_t { return c.r.am; },
     [](sim::Cpu16& c, uint64_t v) { c.r.am = v; }},
    {"SL", [](const sim::Cpu16& c) -> uint64_t { return c.r.sl ? 1 : 0; },
     [](sim::Cpu16& c, uint64_t v) { c.r.sl = v != 0; }},
    {"XMSK", [](const sim::Cpu16& c) -> uint64_t { return c.r.xmsk; },
     [](sim::Cpu16& c, uint64_t v) { c.r.xmsk = uint8_t(v); }},
    {"YMSK", [](const sim::Cpu16& c) -> uint64_t { return c.r.ymsk; },
     [](sim::Cpu16& c, uint64_t v) { c.r.ymsk = uint8_t(v); }},
};

// Memory as the core sees it in one of the two set-ups: all plain fast RAM, or every byte
// behind the callbacks with a listener watching.
struct CaseBoard {
  std::vector<uint8_t> mem = std::vector<uint8_t>(0x100000);
  std::vector<uint8_t> pristine = std::vector<uint8_t>(0x100000);
  uint64_t cyclesSeen = 0;
  sim::Cpu16 cpu;

  explicit CaseBoard(bool slow) {
    for (uint32_t a = 0; a < mem.size(); a++) mem[a] = pristine[a] = Pattern(a);
    sim::CpuBus bus;
    bus.ram = mem.data();
    bus.fastLimit = slow ? 0 : 0x100000;
    bus.ctx = this;
    bus.readByte = [](void* ctx, uint32_t a, uint8_t* v) {
      *v = static_cast<CaseBoard*>(ctx)->mem[a & 0xFFFFF];
      return true;
    };
    bus.writeByte = [](void* ctx, uint32_t a, uint8_t v) {
      auto* b = static_cast<CaseBoard*>(ctx);
      b->mem[a & 0xFFFFF] = v;
      return true;
    };
    if (slow) {
      bus.busCycle = [](void* ctx, const sim::BusCycle&) {
        static_cast<CaseBoard*>(ctx)->cyclesSeen++;
      };
      bus.busCycleCtx = this;
    }
    sim::CpuInit(cpu, bus);
  }
};

std::vector<uint8_t> Hex(const std::string& s) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < s.size(); i += 2)
    out.push_back(uint8_t(std::stoul(s.substr(i, 2), nullptr, 16)));
  return out;
}

bool Listed(const Value& list, const std::string& what) {
  for (const Value& v : list.a)
    if (v.s == what) return true;
  return false;
}

std::string HexOf(uint64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
  return buf;
}

// Runs one case on a board; returns the differing fields ("" when all agree).
std::string RunCase(CaseBoard& b, const Value& k, bool run) {
  const Value& init = k["init"];
  const Value& fin = k["final"];
  const uint32_t address = uint32_t(k["address"].i);
  const std::vector<uint8_t> code = Hex(k["bytes"].s);
  // What memory must hold afterwards, where it differs from the pattern.
  std::map<uint32_t, uint8_t> expect;
  for (uint32_t i = 0; i < code.size(); i++) {
    b.mem[(address + i) & 0xFFFFF] = code[i];
    expect[(address + i) & 0xFFFFF] = code[i];
  }
  for (const Value& p : k["mem_init"].a) {
    b.mem[uint32_t(p.a[0].i)] = uint8_t(p.a[1].i);
    expect[uint32_t(p.a[0].i)] = uint8_t(p.a[1].i);
  }
  sim::Cpu16& c = b.cpu;
  for (const Field& f : kFields) f.set(c, uint64_t(init[f.name].i));
  c.r.ccr = uint16_t(init["CCR"].i);
  sim::CpuSetPc(c, uint32_t(init["PK"].i) << 16 | uint32_t(init["PC"].i));
  c.state = sim::CpuRunState::Running;

  if (run)
    sim::CpuRun(c, 1);  // one cycle of budget: exactly one instruction
  else
    sim::CpuStep(c);

  std::ostringstream diff;
  const Value& undefined = k["undefined"];
  const bool pkAmbiguous = Listed(undefined, "PK(ambiguous)");
  for (const Field& f : kFields) {
    if (!fin.Has(f.name)) continue;  // undefined after this instruction
    uint64_t want = uint64_t(fin[f.name].i), got = f.get(c);
    if (want != got) diff << " " << f.name << "=" << HexOf(got) << " (want " << HexOf(want) << ")";
  }
  uint16_t mask = uint16_t(k["ccr_mask"].i);
  if (pkAmbiguous) mask &= 0xFFF0;
  uint16_t wantCcr = uint16_t(fin["CCR"].i);
  if ((c.r.ccr ^ wantCcr) & mask)
    diff << " CCR=" << HexOf(c.r.ccr) << " (want " << HexOf(wantCcr) << " under mask "
         << HexOf(mask) << ")";
  if (!pkAmbiguous) {
    uint32_t want = uint32_t(k["next_pc"].i);
    if (c.r.pc != want) diff << " next PC=" << HexOf(c.r.pc) << " (want " << HexOf(want) << ")";
    if ((c.r.ccr & 0xF) != (c.r.pc >> 16)) diff << " PK out of step with the PC";
  }

  // Memory: exactly the listed bytes change (a byte written with its old value is fine).
  for (const Value& p : k["mem_written"].a) expect[uint32_t(p.a[0].i)] = uint8_t(p.a[1].i);
  unsigned wrong = 0;
  std::vector<uint32_t> differing;
  constexpr uint32_t kBlock = 4096;
  for (uint32_t base = 0; base < b.mem.size(); base += kBlock) {
    if (std::memcmp(&b.mem[base], &b.pristine[base], kBlock) == 0) continue;
    for (uint32_t a = base; a < base + kBlock; a++)
      if (b.mem[a] != b.pristine[a]) differing.push_back(a);
  }
  for (uint32_t a : differing) {
    auto it = expect.find(a);
    uint8_t want = it == expect.end() ? b.pristine[a] : it->second;
    if (b.mem[a] != want && wrong++ < 6)
      diff << " M" << HexOf(a) << "=" << HexOf(b.mem[a]) << " (want " << HexOf(want) << ")";
  }
  for (auto& [a, v] : expect) {
    if (b.mem[a] == b.pristine[a] && v != b.pristine[a] && wrong++ < 6)
      diff << " M" << HexOf(a) << "=" << HexOf(b.mem[a]) << " (want " << HexOf(v) << ")";
  }
  // Put the pattern back where this case changed memory.
  for (uint32_t a : differing) b.mem[a] = b.pristine[a];
  return diff.str();
}

std::vector<Value> LoadCases() {
  std::vector<Value> cases;
  std::ifstream in(KORB16_SOURCE_DIR "/../shared/cpu16-cases.jsonl");
  std::string line;
  unsigned lineNo = 0;
  while (std::getline(in, line)) {
    lineNo++;
    if (line.empty()) continue;
    Value v;
    jsonl::Parser p(line);
    if (!p.Parse(v)) {
      ADD_FAILURE() << "line " << lineNo << ": " << p.error();
      continue;
    }
    cases.push_back(std::move(v));
  }
  return cases;
}

const std::vector<Value>& Cases() {
  static const std::vector<Value> cases = LoadCases();
  return cases;
}

void RunAll(bool slow, bool run = false) {
  const std::vector<Value>& cases = Cases();
  ASSERT_FALSE(cases.empty()) << "no cases read from " KORB16_SOURCE_DIR "/../shared/cpu16-cases.jsonl";
  CaseBoard b(slow);
  for (const Value& k : cases) {
    std::string d = RunCase(b, k, run);
    if (!d.empty()) {
      ADD_FAILURE() << k["name"].s << " (" << k["bytes"].s << " at "
                    << HexOf(uint64_t(k["address"].i)) << "):" << d;
    }
  }
  if (slow) {
    EXPECT_GT(b.cyclesSeen, 0u);
  }
}

TEST(CpuCaseFile, EveryCaseAgreesWithPlainRam) { RunAll(false); }
TEST(CpuCaseFile, EveryCaseAgreesThroughTheBusWithAListener) { RunAll(true); }
// Each instruction compiled as a block of its own, from its first dispatch on.
TEST(CpuCaseFile, EveryCaseAgreesAsACompiledBlock) {
  sim::cpu::SetBlockLimit(1, 0);
  RunAll(false, true);
  sim::cpu::SetBlockLimit(sim::cpu::kDefaultBlockLimit);
}

TEST(CpuCaseFile, ReaderHandlesTheValueKinds) {
  Value v;
  jsonl::Parser p(R"({"a":[1,-2,[3,4]],"s":"x\"y","t":true,"n":null,"o":{}})");
  ASSERT_TRUE(p.Parse(v)) << p.error();
  EXPECT_EQ(v["a"].a[1].i, -2);
  EXPECT_EQ(v["a"].a[2].a[1].i, 4);
  EXPECT_EQ(v["s"].s, "x\"y");
  EXPECT_EQ(v["t"].i, 1);
  EXPECT_TRUE(v["o"].o.empty());
  Value bad;
  jsonl::Parser q(R"({"a":[1,2})");
  EXPECT_FALSE(q.Parse(bad));
}

}  // namespace
