// The block compiler (see compiled.h): an x86-64 code generator for stretches of CPU16
// program. The host code keeps no CPU16 register of its own: every instruction reads and
// writes the Cpu16 struct, with the flags in the same deferred form as the executors keep
// them (exec.h), so compiled instructions and executor calls mix freely inside a block and
// a block can stop at any instruction boundary by storing the PC.
//
// Register use inside a block: rbx the Cpu16, r12 the RAM, r13 the cycles counted at run
// time (executor calls, loop rounds), r14 the instructions of earlier loop rounds, r15 the
// cycles the block may use; rax, rcx and rdx are scratch. Everything the compiler knows
// statically (cycles and instructions since the block's top) is folded into the exits.
// The block's stack frame holds the bus cycle record handed to a listener.
#include "sim/cpu/compiled.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "sim/cpu/decode.h"
#include "sim/cpu/dispatch.h"
#include "sim/cpu/exec.h"

#if defined(__x86_64__) && defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#define KORB16_BLOCKS 1
#endif

namespace sim::cpu {

#ifdef KORB16_BLOCKS
namespace {

// Host registers.
enum : int { RAX = 0, RCX = 1, RDX = 2, RBX = 3, RSP = 4, RSI = 6, RDI = 7, R12 = 12, R13 = 13, R14 = 14, R15 = 15 };
// x86 condition codes.
enum : int { kO = 0, kB = 2, kAE = 3, kE = 4, kNE = 5, kS = 8, kNS = 9 };
// x86 arithmetic group numbers (the /n of opcodes 81 and 83, and the op of the r/m forms).
enum : int { kAdd = 0, kOr = 1, kAdc = 2, kSbb = 3, kAnd = 4, kSub = 5, kXor = 6, kCmp = 7 };

#define FIELD(f) int32_t(offsetof(Cpu16, f))
const int32_t oD = FIELD(r.d), oE = FIELD(r.e), oIX = FIELD(r.ix), oIY = FIELD(r.iy),
              oIZ = FIELD(r.iz), oSP = FIELD(r.sp), oPC = FIELD(r.pc), oEK = FIELD(r.ek),
              oXK = FIELD(r.xk), oYK = FIELD(r.yk), oZK = FIELD(r.zk), oSK = FIELD(r.sk),
              oNzN = FIELD(nzN), oNzZ = FIELD(nzZ), oCfC = FIELD(cfC), oCfV = FIELD(cfV),
              oAttention = FIELD(attention), oDataLimit = FIELD(dataLimit),
              oPrefetchEnd = FIELD(prefetchEnd), oFetchEdge = FIELD(fetchEdge),
              oCycles = FIELD(cycles), oBreak = FIELD(breakRequest),
              oListener = FIELD(bus.busCycle), oListenerCtx = FIELD(bus.busCycleCtx),
              oFastLimit = FIELD(bus.fastLimit);
#undef FIELD
// A and B are the high and low bytes of D in host order.
const int32_t oA = oD + 1, oB = oD;
static_assert(std::endian::native == std::endian::little, "the block compiler is for x86-64");
// The bus cycle record is put together in the block's stack frame.
static_assert(offsetof(BusCycle, data) == 4 && offsetof(BusCycle, size) == 6 &&
                  offsetof(BusCycle, write) == 7 && offsetof(BusCycle, program) == 8 &&
                  offsetof(BusCycle, start) == 9 && sizeof(BusCycle) <= 16,
              "BusCycle layout");
static_assert(sizeof(BlockSlot) < 128, "slot index scaled by an 8-bit multiplier");

// 16-bit index registers and their bank nibbles by number: 0 X, 1 Y, 2 Z, 3 SP.
const int32_t kIdx[4] = {oIX, oIY, oIZ, oSP};
const int32_t kBank[4] = {oXK, oYK, oZK, oSK};

struct Mem {
  int base;
  int index;  // -1 for none
  int32_t disp;
};
Mem Cpu(int32_t off) { return {RBX, -1, off}; }
Mem Ram(int index, int32_t disp) { return {R12, index, disp}; }

// A minimal x86-64 encoder for the forms the compiler needs. Memory operands always take a
// 32-bit displacement; nothing here is tuned for code size.
class Asm {
 public:
  Asm(uint8_t* p, uint8_t* end) : p_(p), end_(end) {}
  uint8_t* here() const { return p_; }
  bool full() const { return full_; }

  void Byte(uint8_t b) {
    if (p_ < end_)
      *p_++ = b;
    else
      full_ = true;
  }
  void Imm16(uint32_t v) {
    Byte(uint8_t(v));
    Byte(uint8_t(v >> 8));
  }
  void Imm32(uint32_t v) {
    for (int i = 0; i < 4; i++) Byte(uint8_t(v >> (8 * i)));
  }
  void Imm64(uint64_t v) {
    for (int i = 0; i < 8; i++) Byte(uint8_t(v >> (8 * i)));
  }

  // op reg, [mem] (or op [mem], reg: the direction is in the opcode).
  void OpM(int size, std::initializer_list<uint8_t> op, int reg, const Mem& m) {
    Prefix(size, reg, m.index >= 0 ? m.index : 0, m.base);
    for (uint8_t b : op) Byte(b);
    const int r = reg & 7;
    if (m.index >= 0 || (m.base & 7) == 4) {
      Byte(uint8_t(0x80 | r << 3 | 4));
      Byte(uint8_t((m.index >= 0 ? (m.index & 7) : 4) << 3 | (m.base & 7)));
    } else {
      Byte(uint8_t(0x80 | r << 3 | (m.base & 7)));
    }
    Imm32(uint32_t(m.disp));
  }
  // op reg, rm with both registers.
  void OpR(int size, std::initializer_list<uint8_t> op, int reg, int rm) {
    Prefix(size, reg, 0, rm);
    for (uint8_t b : op) Byte(b);
    Byte(uint8_t(0xC0 | (reg & 7) << 3 | (rm & 7)));
  }

  void MovzxW(int reg, const Mem& m) { OpM(32, {0x0F, 0xB7}, reg, m); }
  void MovzxB(int reg, const Mem& m) { OpM(32, {0x0F, 0xB6}, reg, m); }
  void MovsxW(int reg, const Mem& m) { OpM(32, {0x0F, 0xBF}, reg, m); }
  void Load(int size, int reg, const Mem& m) { OpM(size, {uint8_t(size == 8 ? 0x8A : 0x8B)}, reg, m); }
  void Store(int size, const Mem& m, int reg) { OpM(size, {uint8_t(size == 8 ? 0x88 : 0x89)}, reg, m); }
  void StoreImm(int size, const Mem& m, uint32_t v) {
    OpM(size, {uint8_t(size == 8 ? 0xC6 : 0xC7)}, 0, m);
    ImmOf(size, v);
  }
  // reg = reg op [mem]
  void AluRM(int size, int op, int reg, const Mem& m) {
    OpM(size, {uint8_t(op * 8 + (size == 8 ? 2 : 3))}, reg, m);
  }
  // dst = dst op src
  void AluRR(int size, int op, int dst, int src) { OpR(size, {uint8_t(op * 8 + 1)}, src, dst); }
  void AluRI(int size, int op, int dst, uint32_t v) {
    OpR(size, {uint8_t(size == 8 ? 0x80 : 0x81)}, op, dst);
    ImmOf(size, v);
  }
  void AluMI(int size, int op, const Mem& m, uint32_t v) {
    OpM(size, {uint8_t(size == 8 ? 0x80 : 0x81)}, op, m);
    ImmOf(size, v);
  }
  // Shifts and rotates by a count: 0 rol, 4 shl, 5 shr.
  void ShiftRI(int size, int kind, int reg, uint8_t n) {
    if (n == 1) {
      OpR(size, {0xD1}, kind, reg);
    } else {
      OpR(size, {0xC1}, kind, reg);
      Byte(n);
    }
  }
  void Lea(int size, int reg, const Mem& m) { OpM(size, {0x8D}, reg, m); }
  void Setcc(int cc, int reg) { OpR(32, {0x0F, uint8_t(0x90 + cc)}, 0, reg); }
  void MovRR(int size, int dst, int src) { OpR(size, {0x89}, src, dst); }
  void MovImm64(int reg, uint64_t v) {
    Byte(uint8_t(0x48 | ((reg >> 3) & 1)));
    Byte(uint8_t(0xB8 + (reg & 7)));
    Imm64(v);
  }
  void MovImm32(int reg, uint32_t v) {
    if (reg >= 8) Byte(0x41);
    Byte(uint8_t(0xB8 + (reg & 7)));
    Imm32(v);
  }
  void TestMI8(const Mem& m, uint8_t v) {
    OpM(8, {0xF6}, 0, m);
    Byte(v);
  }
  void TestMI32(const Mem& m, uint32_t v) {
    OpM(32, {0xF7}, 0, m);
    Imm32(v);
  }
  void BtMI(const Mem& m, uint8_t bit) {
    OpM(32, {0x0F, 0xBA}, 4, m);
    Byte(bit);
  }
  void CallR(int reg) { OpR(32, {0xFF}, 2, reg); }
  void Push(int reg) {
    if (reg >= 8) Byte(0x41);
    Byte(uint8_t(0x50 + (reg & 7)));
  }
  void Pop(int reg) {
    if (reg >= 8) Byte(0x41);
    Byte(uint8_t(0x58 + (reg & 7)));
  }
  void Ret() { Byte(0xC3); }
  // Jumps with a 32-bit displacement; they return where it goes, for Patch.
  uint8_t* Jcc(int cc) {
    Byte(0x0F);
    Byte(uint8_t(0x80 + cc));
    uint8_t* at = p_;
    Imm32(0);
    return at;
  }
  uint8_t* Jmp() {
    Byte(0xE9);
    uint8_t* at = p_;
    Imm32(0);
    return at;
  }
  void Patch(uint8_t* at, const uint8_t* target) {
    if (full_ || !at) return;
    int32_t rel = int32_t(target - (at + 4));
    std::memcpy(at, &rel, 4);
  }

 private:
  void Prefix(int size, int reg, int index, int base) {
    if (size == 16) Byte(0x66);
    uint8_t rex = uint8_t(0x40 | (size == 64 ? 8 : 0) | ((reg >> 3) & 1) << 2 |
                          ((index >> 3) & 1) << 1 | ((base >> 3) & 1));
    if (rex != 0x40) Byte(rex);
  }
  void ImmOf(int size, uint32_t v) {
    if (size == 8)
      Byte(uint8_t(v));
    else if (size == 16)
      Imm16(v);
    else
      Imm32(v);
  }

  uint8_t* p_;
  uint8_t* end_;
  bool full_ = false;
};

// What the compiler does with an instruction.
enum class Kind : uint8_t {
  Call,     // its executor, called from the block
  Load16,   // field = operand; N Z, V = 0
  Load8,
  Store16,  // operand = field; N Z, V = 0
  Store8,
  Alu16,    // field op operand, op an x86 group number; CMP stores nothing
  AddIdx,   // AIX/AIY/AIZ/AIS: 20-bit register + signed immediate
  Branch,   // aux: condition
  Move16,   // TDE/TED: field2 = field; N Z, V = 0
  Clear16,  // CLRD/CLRE: N Z V C from 0
  Swap16,   // XGDX...: exchange two fields
  Move20,   // TSZ, TXY...: 20-bit register to register
  Shl16,    // ASLD/LSLD/ASLE/LSLE
  Nop,
  Push,  // PSHM of D, E, X, Y, Z
  Pull,  // PULM of Z, Y, X, E, D
};
// Branch conditions, as the executors test them.
enum Cond : uint8_t { cAlways, cNever, cHi, cLs, cCc, cCs, cNe, cEq, cVc, cVs, cPl, cMi, cGe, cLt, cGt, cLe };

struct Plan {
  const char* mnemonic;
  Kind kind;
  int32_t field;   // the register worked on
  int32_t field2;  // the other one (moves, swaps) or the index register number
  uint8_t aux;     // x86 arithmetic group, condition or source register number
};

const Plan kPlans[] = {
    {"LDD", Kind::Load16, oD, 0, 0},   {"LDE", Kind::Load16, oE, 0, 0},
    {"LDX", Kind::Load16, oIX, 0, 0},  {"LDY", Kind::Load16, oIY, 0, 0},
    {"LDZ", Kind::Load16, oIZ, 0, 0},  {"LDS", Kind::Load16, oSP, 0, 0},
    {"LDAA", Kind::Load8, oA, 0, 0},   {"LDAB", Kind::Load8, oB, 0, 0},
    {"STD", Kind::Store16, oD, 0, 0},  {"STE", Kind::Store16, oE, 0, 0},
    {"STX", Kind::Store16, oIX, 0, 0}, {"STY", Kind::Store16, oIY, 0, 0},
    {"STZ", Kind::Store16, oIZ, 0, 0}, {"STS", Kind::Store16, oSP, 0, 0},
    {"STAA", Kind::Store8, oA, 0, 0},  {"STAB", Kind::Store8, oB, 0, 0},
    {"ADDD", Kind::Alu16, oD, 0, kAdd}, {"ADDE", Kind::Alu16, oE, 0, kAdd},
    {"ADCD", Kind::Alu16, oD, 0, kAdc}, {"ADCE", Kind::Alu16, oE, 0, kAdc},
    {"SUBD", Kind::Alu16, oD, 0, kSub}, {"SUBE", Kind::Alu16, oE, 0, kSub},
    {"SBCD", Kind::Alu16, oD, 0, kSbb}, {"SBCE", Kind::Alu16, oE, 0, kSbb},
    {"ANDD", Kind::Alu16, oD, 0, kAnd}, {"ANDE", Kind::Alu16, oE, 0, kAnd},
    {"ORD", Kind::Alu16, oD, 0, kOr},   {"ORE", Kind::Alu16, oE, 0, kOr},
    {"EORD", Kind::Alu16, oD, 0, kXor}, {"EORE", Kind::Alu16, oE, 0, kXor},
    {"CPD", Kind::Alu16, oD, 0, kCmp},  {"CPE", Kind::Alu16, oE, 0, kCmp},
    {"CPX", Kind::Alu16, oIX, 0, kCmp}, {"CPY", Kind::Alu16, oIY, 0, kCmp},
    {"CPZ", Kind::Alu16, oIZ, 0, kCmp}, {"CPS", Kind::Alu16, oSP, 0, kCmp},
    {"AIX", Kind::AddIdx, 0, 0, 0},     {"AIY", Kind::AddIdx, 0, 1, 0},
    {"AIZ", Kind::AddIdx, 0, 2, 0},     {"AIS", Kind::AddIdx, 0, 3, 0},
    {"TDE", Kind::Move16, oD, oE, 0},   {"TED", Kind::Move16, oE, oD, 0},
    {"CLRD", Kind::Clear16, oD, 0, 0},  {"CLRE", Kind::Clear16, oE, 0, 0},
    {"XGDX", Kind::Swap16, oD, oIX, 0}, {"XGDY", Kind::Swap16, oD, oIY, 0},
    {"XGDZ", Kind::Swap16, oD, oIZ, 0}, {"XGDE", Kind::Swap16, oD, oE, 0},
    {"XGEX", Kind::Swap16, oE, oIX, 0}, {"XGEY", Kind::Swap16, oE, oIY, 0},
    {"XGEZ", Kind::Swap16, oE, oIZ, 0},
    {"TXY", Kind::Move20, 0, 1, 0},     {"TXZ", Kind::Move20, 0, 2, 0},
    {"TXS", Kind::Move20, 0, 3, 0},     {"TYX", Kind::Move20, 0, 0, 1},
    {"TYZ", Kind::Move20, 0, 2, 1},     {"TYS", Kind::Move20, 0, 3, 1},
    {"TZX", Kind::Move20, 0, 0, 2},     {"TZY", Kind::Move20, 0, 1, 2},
    {"TZS", Kind::Move20, 0, 3, 2},     {"TSX", Kind::Move20, 0, 0, 3},
    {"TSY", Kind::Move20, 0, 1, 3},     {"TSZ", Kind::Move20, 0, 2, 3},
    {"ASLD", Kind::Shl16, oD, 0, 0},    {"LSLD", Kind::Shl16, oD, 0, 0},
    {"ASLE", Kind::Shl16, oE, 0, 0},    {"LSLE", Kind::Shl16, oE, 0, 0},
    {"NOP", Kind::Nop, 0, 0, 0},
    {"PSHM", Kind::Push, 0, 0, 0},      {"PULM", Kind::Pull, 0, 0, 0},
    {"BRA", Kind::Branch, 0, 0, cAlways}, {"BRN", Kind::Branch, 0, 0, cNever},
    {"BHI", Kind::Branch, 0, 0, cHi},     {"BLS", Kind::Branch, 0, 0, cLs},
    {"BCC", Kind::Branch, 0, 0, cCc},     {"BCS", Kind::Branch, 0, 0, cCs},
    {"BNE", Kind::Branch, 0, 0, cNe},     {"BEQ", Kind::Branch, 0, 0, cEq},
    {"BVC", Kind::Branch, 0, 0, cVc},     {"BVS", Kind::Branch, 0, 0, cVs},
    {"BPL", Kind::Branch, 0, 0, cPl},     {"BMI", Kind::Branch, 0, 0, cMi},
    {"BGE", Kind::Branch, 0, 0, cGe},     {"BLT", Kind::Branch, 0, 0, cLt},
    {"BGT", Kind::Branch, 0, 0, cGt},     {"BLE", Kind::Branch, 0, 0, cLe},
};

// Executor calls after which the program never goes on at the next instruction: the block
// ends there (as it does after BRA and LBRA, compiled or not).
const char* const kEndsBlock[] = {"JMP", "JSR", "BSR", "LBSR", "RTS", "RTI", "SWI",
                                  "BGND", "LPSTOP", "WAI"};

struct OpInfo {
  DecodedOpcode d;
  Plan plan{nullptr, Kind::Call, 0, 0, 0};
  bool endsBlock = false;
};

// Per dispatch index: what the decoder says and what the compiler makes of it.
const std::vector<OpInfo>& Infos() {
  static const std::vector<OpInfo> infos = [] {
    std::vector<OpInfo> v(4 * 256);
    for (unsigned i = 0; i < v.size(); i++) {
      uint16_t code;
      OpInfo& o = v[i];
      if (!CodeOfIndex(i, &code) || !DecodeOpcode(code, o.d) || !o.d.mnemonic) continue;
      std::string m = o.d.mnemonic;
      for (const char* e : kEndsBlock) o.endsBlock |= m == e;
      // Long branches go the same way as short ones.
      std::string shortName = m.size() > 1 && m[0] == 'L' && m[1] == 'B' ? m.substr(1) : m;
      for (const Plan& p : kPlans) {
        if (shortName != p.mnemonic) continue;
        if ((p.kind == Kind::Branch) != (o.d.form == Form::Rel8 || o.d.form == Form::Rel16)) continue;
        o.plan = p;
      }
    }
    return v;
  }();
  return infos;
}

// Bytes of the block prologue (pushes, arguments into place, counts zeroed).
constexpr uint32_t kPrologueBytes = 31;

// One instruction of a block being compiled.
struct Insn {
  uint32_t pc;
  const OpEntry* e;
  const OpInfo* info;
  const uint8_t* ib;  // its bytes in the target's RAM
};

class Compiler {
 public:
  Compiler(const Cpu16& c, uint32_t start, uint32_t edge, unsigned limit, bool listened,
           BlockSlot* slots, uint8_t* code, uint8_t* end)
      : c_(c), start_(start), a_(code, end), slots_(slots), listened_(listened) {
    const DispatchTable& t = GetDispatchTable();
    const uint16_t* index = OpcodeIndexTable();
    const std::vector<OpInfo>& infos = Infos();
    uint32_t pc = start;
    while (insns_.size() < limit && pc < edge) {
      const uint8_t* ib = c.bus.ram + pc;
      unsigned i = DispatchIndex(index, ib);
      insns_.push_back({pc, &t.e[i], &infos[i], ib});
      pc += t.e[i].len;
      const Plan& p = infos[i].plan;
      if (infos[i].endsBlock || (p.kind == Kind::Branch && p.aux == cAlways)) break;
    }
    end_ = pc;
  }

  // Returns the block's entry, or null when it did not fit.
  BlockFn Build(uint32_t* last) {
    if (insns_.empty()) return nullptr;
    uint8_t* entry = a_.here();
    a_.Push(RBX);
    a_.Push(R12);
    a_.Push(R13);
    a_.Push(R14);
    a_.Push(R15);
    a_.MovRR(64, RBX, RDI);
    a_.MovRR(64, R12, RSI);
    a_.MovRR(64, R15, RDX);
    a_.AluRR(32, kXor, R13, R13);
    a_.AluRR(32, kXor, R14, R14);
    a_.AluRI(64, kSub, RSP, 16);  // room for a bus cycle record; keeps calls aligned
    top_ = a_.here();
    if (top_ - entry != kPrologueBytes) return nullptr;  // the chained jumps rely on it
    std::vector<uint8_t*> invalid = Validate(start_, end_);
    topChecked_ = a_.here();
    OpenStretch(start_);
    for (size_t i = 0; i < insns_.size(); i++) {
      const bool isLast = i + 1 == insns_.size();
      if (listened_) ReportPrefetch(insns_[i], i ? insns_[i - 1].e->len : 0);
      Emit(insns_[i], isLast);
    }
    // Stubs: leaving the block, the careful way of compiled instructions, loop rounds.
    for (const Leave& l : leaves_) {
      for (uint8_t* site : l.sites) a_.Patch(site, a_.here());
      if (listened_ && l.addCycles) a_.AluMI(64, kAdd, Cpu(oCycles), l.addCycles);
      if (l.flush) a_.StoreImm(32, Cpu(oPrefetchEnd), 0xFFFFFFFFu);
      if (l.chain) {
        Chain(l);
      } else if (l.setPc) {
        a_.StoreImm(32, Cpu(oPC), l.pc);
        Epilogue(l.cycles, l.insns);
      } else {
        ToDispatch(l.cycles, l.insns);
      }
    }
    for (const Careful& k : careful_) {
      a_.Patch(k.site, a_.here());
      CallExecutor(*k.in);
      ToDispatch(k.cycles, k.insns + 1);
    }
    EmitDispatch();
    for (const Round& r : rounds_) {
      a_.Patch(r.site, a_.here());
      a_.AluRI(64, kAdd, R13, r.cycles);
      a_.AluRI(64, kAdd, R14, r.insns);
      a_.StoreImm(32, Cpu(oPrefetchEnd), 0xFFFFFFFFu);
      if (listened_) {
        a_.AluMI(64, kAdd, Cpu(oCycles), r.addCycles);
        std::vector<uint8_t*> look = ListenerWantsALook();
        uint8_t* on = a_.Jmp();
        for (uint8_t* site : look) a_.Patch(site, a_.here());
        a_.StoreImm(32, Cpu(oPC), start_);
        Epilogue(0, 0);
        a_.Patch(on, a_.here());
      }
      // A block that calls executors looks at its bytes again: one of them may have
      // written into the block.
      a_.Patch(a_.Jmp(), calls_ ? top_ : topChecked_);
    }
    // Changed program bytes: report the rounds already run, or ask for a new block.
    for (uint8_t* site : invalid) a_.Patch(site, a_.here());
    a_.StoreImm(32, Cpu(oPC), start_);
    a_.MovRR(64, RAX, R13);
    a_.MovRR(64, RDX, R14);
    a_.OpR(64, {0x85}, RDX, RDX);  // test rdx, rdx
    uint8_t* ran = a_.Jcc(kNE);
    a_.MovImm32(RAX, 1);
    a_.Patch(ran, a_.here());
    Pops();
    if (a_.full()) return nullptr;
    *last = insns_.back().pc;
    return reinterpret_cast<BlockFn>(entry);
  }

  size_t Used(const uint8_t* code) const { return size_t(a_.here() - code); }

 private:
  struct Leave {
    std::vector<uint8_t*> sites;
    bool setPc, flush;
    uint32_t pc, cycles, insns;
    bool chain = false;  // go on into the block compiled for pc, if there is one
    uint32_t addCycles = 0;  // listened: the last instruction's cycles, not yet counted
  };

  // Leaves at the PC an executor has left in the CPU: counts added, then on through the
  // dispatch stub.
  void ToDispatch(uint32_t cycles, uint32_t insns) {
    if (cycles) a_.AluRI(64, kAdd, R13, cycles);
    if (insns) a_.AluRI(64, kAdd, R14, insns);
    toDispatch_.push_back(a_.Jmp());
  }
  // Goes on in the block the cache holds for the CPU's PC, as Chain does, unless the run
  // loop must look at the CPU first.
  void EmitDispatch() {
    for (uint8_t* s : toDispatch_) a_.Patch(s, a_.here());
    if (toDispatch_.empty()) return;
    std::vector<uint8_t*> plain = ListenerWantsALook();
    a_.TestMI8(Cpu(oAttention), 0xFF);
    plain.push_back(a_.Jcc(kNE));
    a_.Load(32, RAX, Cpu(oPC));
    a_.MovRR(32, RCX, RAX);
    a_.ShiftRI(32, 5, RCX, 1);
    a_.AluRI(32, kAnd, RCX, kBlockSlots - 1);
    a_.OpR(32, {0x6B}, RCX, RCX);  // imul ecx, ecx, sizeof(BlockSlot)
    a_.Byte(uint8_t(sizeof(BlockSlot)));
    a_.MovImm64(RDX, reinterpret_cast<uint64_t>(slots_));
    a_.AluRR(64, kAdd, RDX, RCX);
    a_.AluRM(32, kCmp, RAX, {RDX, -1, int32_t(offsetof(BlockSlot, pc))});
    plain.push_back(a_.Jcc(kNE));
    a_.Load(32, RCX, {RDX, -1, int32_t(offsetof(BlockSlot, last))});
    a_.AluRM(32, kCmp, RCX, Cpu(oFetchEdge));
    plain.push_back(a_.Jcc(kAE));
    a_.Load(64, RAX, {RDX, -1, int32_t(offsetof(BlockSlot, fn))});
    a_.OpR(64, {0x85}, RAX, RAX);  // test rax, rax
    plain.push_back(a_.Jcc(kE));
    a_.AluRI(64, kAdd, RAX, kPrologueBytes);
    a_.OpR(32, {0xFF}, 4, RAX);  // jmp rax
    for (uint8_t* s : plain) a_.Patch(s, a_.here());
    Epilogue(0, 0);
  }

  // Goes on at pc in the block the cache holds for it, entered past its prologue with the
  // counts so far in r13 and r14: its own top checks its bytes and the cycles left. It
  // must be wholly below the run loop's fetch edge, as the loop itself would insist.
  void Chain(const Leave& l) {
    if (l.cycles) a_.AluRI(64, kAdd, R13, l.cycles);
    if (l.insns) a_.AluRI(64, kAdd, R14, l.insns);
    std::vector<uint8_t*> look = ListenerWantsALook();
    const BlockSlot* slot = &slots_[BlockSlotIndex(l.pc)];
    a_.MovImm64(RAX, reinterpret_cast<uint64_t>(slot));
    a_.AluMI(32, kCmp, {RAX, -1, int32_t(offsetof(BlockSlot, pc))}, l.pc);
    uint8_t* other = a_.Jcc(kNE);
    a_.Load(32, RCX, {RAX, -1, int32_t(offsetof(BlockSlot, last))});
    a_.AluRM(32, kCmp, RCX, Cpu(oFetchEdge));
    uint8_t* beyond = a_.Jcc(kAE);
    a_.Load(64, RAX, {RAX, -1, int32_t(offsetof(BlockSlot, fn))});
    a_.OpR(64, {0x85}, RAX, RAX);  // test rax, rax
    uint8_t* none = a_.Jcc(kE);
    a_.AluRI(64, kAdd, RAX, kPrologueBytes);
    a_.OpR(32, {0xFF}, 4, RAX);  // jmp rax
    look.insert(look.end(), {other, beyond, none});
    for (uint8_t* s : look) a_.Patch(s, a_.here());
    a_.StoreImm(32, Cpu(oPC), l.pc);
    Epilogue(0, 0);
  }

  // With a listener: the jumps taken when it has raised the break line or left the bus,
  // which the run loop must see after the instruction (none without a listener).
  std::vector<uint8_t*> ListenerWantsALook() {
    if (!listened_) return {};
    a_.TestMI8(Cpu(oBreak), 0xFF);
    uint8_t* brk = a_.Jcc(kNE);
    a_.AluMI(64, kCmp, Cpu(oListener), 0);
    return {brk, a_.Jcc(kE)};
  }

  // Tells the listener about a bus cycle put together in the stack frame: the address
  // from a register (or addrReg < 0: the constant addr), the data from dataReg.
  void Report(int addrReg, uint32_t addr, int dataReg, uint8_t size, bool write, bool program,
              bool start) {
    const Mem rec{RSP, -1, 0};
    if (addrReg >= 0)
      a_.Store(32, rec, addrReg);
    else
      a_.StoreImm(32, rec, addr);
    a_.Store(16, {RSP, -1, 4}, dataReg);
    a_.StoreImm(32, {RSP, -1, 6},
                uint32_t(size) | uint32_t(write) << 8 | uint32_t(program) << 16 |
                    uint32_t(start) << 24);
    // Looked up for every cycle: the listener may have left in the last report.
    a_.Load(64, RAX, Cpu(oListener));
    a_.OpR(64, {0x85}, RAX, RAX);  // test rax, rax
    uint8_t* none = a_.Jcc(kE);
    a_.Load(64, RDI, Cpu(oListenerCtx));
    a_.MovRR(64, RSI, RSP);
    a_.CallR(RAX);
    a_.Patch(none, a_.here());
  }

  // The program words fetched before the instruction runs. The queue was left by the
  // instruction before (prevLen bytes long) when there is one in this block; at the top
  // the state of the queue is known only at run time.
  void ReportPrefetch(const Insn& in, uint32_t prevLen) {
    if (!prevLen) {
      a_.MovRR(64, RDI, RBX);
      a_.MovImm32(RSI, in.pc);
      a_.MovImm64(RAX, reinterpret_cast<uint64_t>(&PrefetchAtTop));
      a_.CallR(RAX);
      return;
    }
    for (uint32_t off = 6 - prevLen; off < 6; off += 2) {
      a_.MovzxW(RCX, Ram(-1, int32_t(in.pc + off)));
      a_.ShiftRI(16, 0, RCX, 8);
      Report(-1, in.pc + off, RCX, 2, false, true, off == 4);
    }
    a_.StoreImm(32, Cpu(oPrefetchEnd), in.pc + 6);
  }
  static void PrefetchAtTop(Cpu16* c, uint32_t pc0) { PrefetchFast(*c, pc0); }

  // After an instruction's data access: the listener hears of it, and the value comes back
  // into ecx (the call takes the scratch registers).
  void ReportData(int width, bool write) {
    if (!listened_) return;
    Report(RAX, 0, RCX, uint8_t(width / 8), write, false, false);
    if (width == 16)
      a_.MovzxW(RCX, {RSP, -1, 4});
    else
      a_.MovzxB(RCX, {RSP, -1, 4});
    a_.Load(32, RAX, {RSP, -1, 0});
  }
  struct Careful {
    uint8_t* site;
    const Insn* in;
    uint32_t cycles, insns;
  };
  struct Round {
    uint8_t* site;
    uint32_t cycles, insns;
    uint32_t addCycles;  // the branch's own, into Cpu16::cycles when listened
  };

  void Pops() {
    a_.AluRI(64, kAdd, RSP, 16);
    a_.Pop(R15);
    a_.Pop(R14);
    a_.Pop(R13);
    a_.Pop(R12);
    a_.Pop(RBX);
    a_.Ret();
  }
  void Epilogue(uint32_t cycles, uint32_t insns) {
    a_.Lea(64, RAX, {R13, -1, int32_t(cycles)});
    a_.Lea(64, RDX, {R14, -1, int32_t(insns)});
    Pops();
  }
  // Leaves the block at pc (or at the PC an executor has set when !setPc).
  void LeaveAt(uint8_t* site, bool setPc, uint32_t pc, bool flush, uint32_t cycles,
               uint32_t insns) {
    leaves_.push_back({{site}, setPc, flush, pc, cycles, insns});
  }

  // Compares the program bytes [from, to) with what they were at compile time.
  std::vector<uint8_t*> Validate(uint32_t from, uint32_t to) {
    std::vector<uint8_t*> sites;
    const uint8_t* ram = c_.bus.ram;
    uint32_t a = from;
    for (; to - a >= 8; a += 8) {
      uint64_t v;
      std::memcpy(&v, ram + a, 8);
      a_.MovImm64(RAX, v);
      a_.OpM(64, {0x39}, RAX, Ram(-1, int32_t(a)));  // cmp [r12 + a], rax
      sites.push_back(a_.Jcc(kNE));
    }
    if (to - a >= 4) {
      uint32_t v;
      std::memcpy(&v, ram + a, 4);
      a_.AluMI(32, kCmp, Ram(-1, int32_t(a)), v);
      sites.push_back(a_.Jcc(kNE));
      a += 4;
    }
    if (to - a >= 2) {
      uint16_t v;
      std::memcpy(&v, ram + a, 2);
      a_.AluMI(16, kCmp, Ram(-1, int32_t(a)), v);
      sites.push_back(a_.Jcc(kNE));
    }
    return sites;
  }

  // A stretch runs from a point where the cycles used are known at run time (the top, or
  // just after an executor call) to the next executor call or the block's end. Its check
  // lets it run only when its last instruction starts within the cycles left; its
  // constant is the static cycle count at that instruction, patched in when known.
  void OpenStretch(uint32_t pc) {
    a_.Lea(64, RAX, {R13, -1, 0});
    stretchImm_ = a_.here() - 4;
    a_.OpR(64, {0x39}, R15, RAX);  // cmp rax, r15
    LeaveAt(a_.Jcc(kAE), true, pc, false, cycles_, count_);
  }
  void CloseStretch() {
    if (!stretchImm_ || a_.full()) return;
    uint32_t v = stretchLast_;
    std::memcpy(stretchImm_, &v, 4);
    stretchImm_ = nullptr;
  }

  void CallExecutor(const Insn& in) {
    a_.StoreImm(32, Cpu(oPC), in.pc + in.e->len);
    a_.MovRR(64, RDI, RBX);
    a_.MovImm64(RSI, reinterpret_cast<uint64_t>(in.e));
    a_.Lea(64, RDX, Ram(-1, int32_t(in.pc)));
    a_.MovImm32(RCX, in.pc);
    a_.MovImm64(RAX, reinterpret_cast<uint64_t>(listened_ ? in.e->listened : in.e->fn));
    a_.CallR(RAX);
    a_.AluRR(64, kAdd, R13, RAX);
    if (listened_) a_.OpM(64, {0x01}, RAX, Cpu(oCycles));  // add [cycles], rax
  }

  // The address of a data operand into eax; false for forms compiled no other way.
  bool Address(const Insn& in) {
    const DecodedOpcode& d = in.info->d;
    const uint8_t* f = in.ib + in.e->aoff;
    switch (d.form) {
      case Form::Ind8:
      case Form::Ind16:
      case Form::EIdx: {
        a_.MovzxB(RAX, Cpu(kBank[d.reg]));
        a_.ShiftRI(32, 4, RAX, 16);
        a_.AluRM(16, kOr, RAX, Cpu(kIdx[d.reg]));
        if (d.form == Form::EIdx) {
          a_.MovsxW(RCX, Cpu(oE));
          a_.AluRR(32, kAdd, RAX, RCX);
        } else {
          uint32_t off = d.form == Form::Ind8 ? f[0] : Sext16(W(f));
          if (off == 0) return true;  // already within 20 bits
          a_.AluRI(32, kAdd, RAX, off);
        }
        a_.AluRI(32, kAnd, RAX, kAddrMask);
        return true;
      }
      case Form::Ext:
        a_.MovzxB(RAX, Cpu(oEK));
        a_.ShiftRI(32, 4, RAX, 16);
        if (W(f)) a_.AluRI(32, kOr, RAX, W(f));
        return true;
      default:
        return false;
    }
  }
  bool DataForm(const Insn& in) const {
    Form f = in.info->d.form;
    return f == Form::Ind8 || f == Form::Ind16 || f == Form::EIdx || f == Form::Ext;
  }
  // Plain RAM only: the operand's bytes must lie below the data window's end; otherwise
  // the instruction runs its executor (which goes through the bus) and the block ends.
  // With a listener the data window is closed (every access is watched), so the check is
  // against plain RAM itself.
  int32_t Window() const { return listened_ ? oFastLimit : oDataLimit; }
  void CheckWord(const Insn& in) {
    a_.Lea(32, RCX, {RAX, -1, 1});
    a_.AluRM(32, kCmp, RCX, Cpu(Window()));
    careful_.push_back({a_.Jcc(kAE), &in, cycles_, count_});
  }
  void CheckByte(const Insn& in) {
    a_.AluRM(32, kCmp, RAX, Cpu(Window()));
    careful_.push_back({a_.Jcc(kAE), &in, cycles_, count_});
  }
  // The operand word at eax into ecx.
  void LoadWord() {
    a_.MovzxW(RCX, Ram(RAX, 0));
    a_.ShiftRI(16, 0, RCX, 8);
  }
  // A store of the block's own into its program ends the block after the instruction.
  void StoreHitsBlock(const Insn& in, uint32_t width) {
    a_.AluRI(32, kSub, RAX, start_ - (width - 1));
    a_.AluRI(32, kCmp, RAX, end_ - start_ + (width - 1));
    LeaveAt(a_.Jcc(kB), true, in.pc + in.e->len, false, cycles_ + in.e->cyc, count_ + 1);
    leaves_.back().addCycles = in.e->cyc;
  }
  // N and Z of the 16- or 8-bit value in reg, V cleared (loads, stores, logic).
  void LogicFlags(int reg, int width) {
    a_.ShiftRI(32, 4, reg, uint8_t(32 - width));
    a_.Store(32, Cpu(oNzN), reg);
    a_.Store(32, Cpu(oNzZ), reg);
    a_.StoreImm(32, Cpu(oCfV), 0);
  }
  void ConstLogicFlags(uint32_t shifted) {
    a_.StoreImm(32, Cpu(oNzN), shifted);
    a_.StoreImm(32, Cpu(oNzZ), shifted);
    a_.StoreImm(32, Cpu(oCfV), 0);
  }
  // After a 16-bit operation on ax: C and V from the host's flags, N and Z from ax, and the
  // result stored unless it was a compare. Only bit 16 of cfC and bit 31 of cfV count.
  void ArithFlags(int32_t field, bool store) {
    a_.Setcc(kO, RCX);
    a_.AluRR(32, kSbb, RDX, RDX);
    a_.Store(32, Cpu(oCfC), RDX);
    a_.ShiftRI(32, 4, RCX, 31);  // bit 0 of cl, the overflow, to bit 31; the rest goes
    a_.Store(32, Cpu(oCfV), RCX);
    if (store) a_.Store(16, Cpu(field), RAX);
    a_.ShiftRI(32, 4, RAX, 16);
    a_.Store(32, Cpu(oNzN), RAX);
    a_.Store(32, Cpu(oNzZ), RAX);
  }
  // 20-bit register r into eax.
  void Reg20(int r) {
    a_.MovzxB(RAX, Cpu(kBank[r]));
    a_.ShiftRI(32, 4, RAX, 16);
    a_.AluRM(16, kOr, RAX, Cpu(kIdx[r]));
  }
  void SetReg20(int r) {
    a_.Store(16, Cpu(kIdx[r]), RAX);
    a_.ShiftRI(32, 5, RAX, 16);
    a_.Store(8, Cpu(kBank[r]), RAX);
  }

  bool EmitNative(const Insn& in) {
    const Plan& p = in.info->plan;
    const DecodedOpcode& d = in.info->d;
    const uint8_t* f = in.ib + in.e->aoff;
    switch (p.kind) {
      case Kind::Load16:
        return EmitLoad(in, 16);
      case Kind::Load8:
        return EmitLoad(in, 8);
      case Kind::Store16:
        return EmitStore(in, 16);
      case Kind::Store8:
        return EmitStore(in, 8);
      case Kind::Alu16: {
        const int op = p.aux;
        bool imm = false;
        uint32_t v = 0;
        if (d.form == Form::Imm16) {
          imm = true;
          v = W(f);
        } else if (d.form == Form::Imm8 && (op == kAdd || op == kSub)) {
          imm = true;  // ADDD #, ADDE #: the byte is sign-extended
          v = Sext8(f[0]) & 0xFFFF;
        } else if (DataForm(in)) {
          Address(in);
          CheckWord(in);
          LoadWord();
          ReportData(16, false);
        } else {
          return false;
        }
        a_.MovzxW(RAX, Cpu(p.field));
        if (op == kAdc || op == kSbb) a_.BtMI(Cpu(oCfC), 16);  // the carry in
        // A compare subtracts too: N and Z come from the difference in ax.
        const int hostOp = op == kCmp ? kSub : op;
        if (imm)
          a_.AluRI(16, hostOp, RAX, v);
        else
          a_.AluRR(16, hostOp, RAX, RCX);
        if (op == kAnd || op == kOr || op == kXor) {
          a_.Store(16, Cpu(p.field), RAX);
          LogicFlags(RAX, 16);
        } else {
          ArithFlags(p.field, op != kCmp);
        }
        return true;
      }
      case Kind::AddIdx: {
        uint32_t add;
        if (d.form == Form::Imm8)
          add = Sext8(f[0]);
        else if (d.form == Form::Imm16)
          add = Sext16(W(f));
        else
          return false;
        Reg20(p.field2);
        a_.AluRI(32, kAdd, RAX, add);
        a_.AluRI(32, kAnd, RAX, kAddrMask);
        if (p.field2 != 3) a_.Store(32, Cpu(oNzZ), RAX);  // Z from all 20 bits; AIS sets none
        SetReg20(p.field2);
        return true;
      }
      case Kind::Move16:
        a_.MovzxW(RAX, Cpu(p.field));
        a_.Store(16, Cpu(p.field2), RAX);
        LogicFlags(RAX, 16);
        return true;
      case Kind::Clear16:
        a_.StoreImm(16, Cpu(p.field), 0);
        a_.StoreImm(32, Cpu(oCfC), 0);
        ConstLogicFlags(0);
        return true;
      case Kind::Swap16:
        a_.MovzxW(RAX, Cpu(p.field));
        a_.MovzxW(RCX, Cpu(p.field2));
        a_.Store(16, Cpu(p.field), RCX);
        a_.Store(16, Cpu(p.field2), RAX);
        return true;
      case Kind::Move20: {
        const int from = p.aux, to = p.field2;
        const int32_t adjust = (from == 3 ? 2 : 0) - (to == 3 ? 2 : 0);
        Reg20(from);
        if (adjust) {
          a_.AluRI(32, kAdd, RAX, uint32_t(adjust));
          a_.AluRI(32, kAnd, RAX, kAddrMask);
        }
        SetReg20(to);
        return true;
      }
      case Kind::Shl16:
        a_.MovzxW(RAX, Cpu(p.field));
        a_.ShiftRI(16, 4, RAX, 1);  // C the bit shifted out, V = N ^ C as the host has them
        ArithFlags(p.field, true);
        return true;
      case Kind::Nop:
        return true;
      // A frame move with a listener reports word by word: its executor does that.
      case Kind::Push:
        return !listened_ && EmitPush(in);
      case Kind::Pull:
        return !listened_ && EmitPull(in);
      case Kind::Branch:
        return EmitBranch(in);
      case Kind::Call:
        return false;
    }
    return false;
  }

  // A load of A, B or a 16-bit register: N and Z from the value, V cleared.
  bool EmitLoad(const Insn& in, int width) {
    const int32_t field = in.info->plan.field;
    const uint8_t* f = in.ib + in.e->aoff;
    if (in.info->d.form == (width == 16 ? Form::Imm16 : Form::Imm8)) {
      const uint32_t v = width == 16 ? W(f) : f[0];
      a_.StoreImm(width, Cpu(field), v);
      ConstLogicFlags(v << (32 - width));
      return true;
    }
    if (!DataForm(in)) return false;
    Address(in);
    if (width == 16) {
      CheckWord(in);
      LoadWord();
    } else {
      CheckByte(in);
      a_.MovzxB(RCX, Ram(RAX, 0));
    }
    ReportData(width, false);
    a_.Store(width, Cpu(field), RCX);
    LogicFlags(RCX, width);
    return true;
  }
  // A store, with the same flags as a load.
  bool EmitStore(const Insn& in, int width) {
    const int32_t field = in.info->plan.field;
    if (!DataForm(in)) return false;
    Address(in);
    if (width == 16) {
      CheckWord(in);
      a_.MovzxW(RCX, Cpu(field));
      a_.MovRR(32, RDX, RCX);
      a_.ShiftRI(16, 0, RDX, 8);
      a_.Store(16, Ram(RAX, 0), RDX);
    } else {
      CheckByte(in);
      a_.MovzxB(RCX, Cpu(field));
      a_.Store(8, Ram(RAX, 0), RCX);
    }
    ReportData(width, true);
    LogicFlags(RCX, width);
    StoreHitsBlock(in, uint32_t(width / 8));
    return true;
  }

  // The cycles of a frame move: its words at the per-register rate on top.
  uint32_t FrameCycles(const Insn& in, unsigned words) const {
    return in.e->cyc + words * in.e->perItem;
  }
  // PSHM without K and CCR: the words go at SK:SP, SK:SP - 2, ... when all of them lie in
  // plain RAM without SK:SP wrapping below zero; otherwise the executor pushes.
  bool EmitPush(const Insn& in) {
    const uint8_t m = in.ib[in.e->aoff] & 0x7F;
    if (m & 0x60) return false;
    const int32_t order[5] = {oD, oE, oIX, oIY, oIZ};
    unsigned n = 0;
    for (unsigned b = 0; b < 5; b++) n += (m >> b) & 1;
    if (!n) return false;
    Reg20(3);
    a_.AluRI(32, kCmp, RAX, 2 * n - 2);
    careful_.push_back({a_.Jcc(kB), &in, cycles_, count_});
    CheckWord(in);
    int32_t at = 0;
    for (unsigned b = 0; b < 5; b++) {
      if (!(m >> b & 1)) continue;
      a_.MovzxW(RCX, Cpu(order[b]));
      a_.ShiftRI(16, 0, RCX, 8);
      a_.Store(16, Ram(RAX, at), RCX);
      at -= 2;
    }
    // The frame [s + 2 - 2n, s + 2) against the block's bytes [start, end).
    a_.Lea(32, RCX, {RAX, -1, int32_t(1 - start_)});
    a_.AluRI(32, kSub, RAX, 2 * n);
    a_.AluRI(32, kAnd, RAX, kAddrMask);
    SetReg20(3);
    a_.AluRI(32, kCmp, RCX, end_ - start_ + 2 * n - 1);
    LeaveAt(a_.Jcc(kB), true, in.pc + in.e->len, false, cycles_ + FrameCycles(in, n), count_ + 1);
    frameCycles_ = FrameCycles(in, n);
    return true;
  }
  // PULM without CCR and K: the words from SK:SP + 2 upwards, when they lie in plain RAM.
  bool EmitPull(const Insn& in) {
    const uint8_t m = in.ib[in.e->aoff] & 0x7F;
    if (m & 0x03) return false;
    const int32_t order[7] = {0, 0, oIZ, oIY, oIX, oE, oD};
    unsigned n = 0;
    for (unsigned b = 2; b < 7; b++) n += (m >> b) & 1;
    if (!n) return false;
    Reg20(3);
    a_.Lea(32, RCX, {RAX, -1, int32_t(2 * n + 1)});
    a_.AluRM(32, kCmp, RCX, Cpu(oDataLimit));
    careful_.push_back({a_.Jcc(kAE), &in, cycles_, count_});
    int32_t at = 2;
    for (unsigned b = 2; b < 7; b++) {
      if (!(m >> b & 1)) continue;
      a_.MovzxW(RCX, Ram(RAX, at));
      a_.ShiftRI(16, 0, RCX, 8);
      a_.Store(16, Cpu(order[b]), RCX);
      at += 2;
    }
    a_.AluRI(32, kAdd, RAX, 2 * n);
    SetReg20(3);
    frameCycles_ = FrameCycles(in, n);
    return true;
  }

  bool EmitBranch(const Insn& in) {
    const DecodedOpcode& d = in.info->d;
    const uint8_t* f = in.ib + in.e->aoff;
    uint32_t off = d.form == Form::Rel8 ? Sext8(f[0]) : Sext16(W(f));
    // As the executor does: the target's bit 0 is dropped; a change of bank needs its
    // care (PK, the run loop's edge), so that branch runs its executor.
    uint32_t target = (in.pc + 6 + off) & kAddrMask & ~1u;
    if ((target ^ in.pc) >> 16) return false;
    std::vector<uint8_t*> taken, notTaken;
    auto zero = [&](int32_t field) { a_.AluMI(32, kCmp, Cpu(field), 0); };
    auto nXorV = [&] {
      a_.Load(32, RAX, Cpu(oNzN));
      a_.AluRM(32, kXor, RAX, Cpu(oCfV));
    };
    switch (in.info->plan.aux) {
      case cAlways: taken.push_back(a_.Jmp()); break;
      case cNever: break;
      case cNe: zero(oNzZ); taken.push_back(a_.Jcc(kNE)); break;
      case cEq: zero(oNzZ); taken.push_back(a_.Jcc(kE)); break;
      case cPl: zero(oNzN); taken.push_back(a_.Jcc(kNS)); break;
      case cMi: zero(oNzN); taken.push_back(a_.Jcc(kS)); break;
      case cVc: zero(oCfV); taken.push_back(a_.Jcc(kNS)); break;
      case cVs: zero(oCfV); taken.push_back(a_.Jcc(kS)); break;
      case cCc: a_.TestMI32(Cpu(oCfC), kCfC); taken.push_back(a_.Jcc(kE)); break;
      case cCs: a_.TestMI32(Cpu(oCfC), kCfC); taken.push_back(a_.Jcc(kNE)); break;
      case cHi:
        a_.TestMI32(Cpu(oCfC), kCfC);
        notTaken.push_back(a_.Jcc(kNE));
        zero(oNzZ);
        taken.push_back(a_.Jcc(kNE));
        break;
      case cLs:
        a_.TestMI32(Cpu(oCfC), kCfC);
        taken.push_back(a_.Jcc(kNE));
        zero(oNzZ);
        taken.push_back(a_.Jcc(kE));
        break;
      case cGe: nXorV(); taken.push_back(a_.Jcc(kNS)); break;
      case cLt: nXorV(); taken.push_back(a_.Jcc(kS)); break;
      case cGt:
        zero(oNzZ);
        notTaken.push_back(a_.Jcc(kE));
        nXorV();
        taken.push_back(a_.Jcc(kNS));
        break;
      case cLe:
        zero(oNzZ);
        taken.push_back(a_.Jcc(kE));
        nXorV();
        taken.push_back(a_.Jcc(kS));
        break;
      default:
        return false;
    }
    const uint32_t takenCycles = cycles_ + in.e->cyc;
    if (!taken.empty()) {
      if (target == start_) {
        for (uint8_t* s : taken) rounds_.push_back({s, takenCycles, count_ + 1, in.e->cyc});
      } else {
        leaves_.push_back({taken, true, true, target, takenCycles, count_ + 1, true, in.e->cyc});
      }
    }
    for (uint8_t* s : notTaken) a_.Patch(s, a_.here());
    if (listened_ && in.info->plan.aux != cAlways)
      a_.AluMI(64, kAdd, Cpu(oCycles), in.e->cycOther);
    cycles_ += in.e->cycOther;
    count_++;
    return true;
  }

  void Emit(const Insn& in, bool isLast) {
    stretchLast_ = cycles_;
    const uint32_t next = in.pc + in.e->len;
    const bool branch = in.info->plan.kind == Kind::Branch;
    frameCycles_ = 0;
    if (EmitNative(in)) {
      if (!branch) {
        const uint32_t own = frameCycles_ ? frameCycles_ : in.e->cyc;
        if (listened_) a_.AluMI(64, kAdd, Cpu(oCycles), own);  // read by the listener
        cycles_ += own;
        count_++;
      }
      // The listener may have raised the break line or left (the last instruction's exit
      // looks itself).
      if (!isLast)
        for (uint8_t* site : ListenerWantsALook()) LeaveAt(site, true, next, false, cycles_, count_);
      if (isLast) {
        CloseStretch();
        // An unconditional branch has left already.
        if (!(branch && in.info->plan.aux == cAlways))
          leaves_.push_back({{a_.Jmp()}, true, false, next, cycles_, count_, true});
      }
      return;
    }
    // Through the executor: its cycles come back at run time.
    calls_ = true;
    CloseStretch();
    CallExecutor(in);
    count_++;
    if (isLast) {
      LeaveAt(a_.Jmp(), false, 0, false, cycles_, count_);
      return;
    }
    // It may have moved the PC (a branch, a jump, an exception), asked the run loop to
    // look (state, a bus access, the break line) or written into this block.
    a_.AluMI(32, kCmp, Cpu(oPC), next);
    LeaveAt(a_.Jcc(kNE), false, 0, false, cycles_, count_);
    a_.TestMI8(Cpu(oAttention), 0xFF);
    LeaveAt(a_.Jcc(kNE), false, 0, false, cycles_, count_);
    for (uint8_t* s : Validate(next, end_)) LeaveAt(s, false, 0, false, cycles_, count_);
    for (uint8_t* s : ListenerWantsALook()) LeaveAt(s, false, 0, false, cycles_, count_);
    OpenStretch(next);
  }

  const Cpu16& c_;
  uint32_t start_, end_ = 0;
  Asm a_;
  BlockSlot* slots_;
  bool listened_;
  std::vector<Insn> insns_;
  std::vector<Leave> leaves_;
  std::vector<Careful> careful_;
  std::vector<Round> rounds_;
  std::vector<uint8_t*> toDispatch_;
  uint8_t* top_ = nullptr;
  uint8_t* topChecked_ = nullptr;
  uint8_t* stretchImm_ = nullptr;
  uint32_t stretchLast_ = 0;
  uint32_t cycles_ = 0, count_ = 0;  // static cycles and instructions since the top
  uint32_t frameCycles_ = 0;         // cycles of a frame move just compiled
  bool calls_ = false;
};

constexpr size_t kCodeBytes = 16u << 20;
constexpr size_t kBlockBytesMax = 128u << 10;  // far more than the longest block needs

struct Settings {
  unsigned limit = kDefaultBlockLimit;  // instructions per block
  unsigned hot = kDefaultBlockHotness;  // dispatches at an address before it is compiled
};
thread_local Settings tSettings;

struct Cache {
  BlockSlot slots[kBlockSlots];
  BlockSlot listenedSlots[kBlockSlots];  // blocks that report to a bus-cycle listener
  uint8_t* code = nullptr;
  size_t used = 0;
  bool broken = false;
  // Code is never writable and executable at once: the pages a block goes into are made
  // writable while it is written and executable again before it can run.
  Cache() {
    void* p = mmap(nullptr, kCodeBytes, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
      broken = true;
    else
      code = static_cast<uint8_t*>(p);
  }
  ~Cache() {
    if (code) munmap(code, kCodeBytes);
  }
  void Clear() {
    for (BlockSlot& s : slots) s = BlockSlot{};
    for (BlockSlot& s : listenedSlots) s = BlockSlot{};
    used = 0;
  }
  // The pages of [from, from + n) writable (or executable again); false when refused.
  bool Writable(uint8_t* from, size_t n, bool on) {
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t a = uintptr_t(from) & ~(page - 1);
    const uintptr_t b = (uintptr_t(from) + n + page - 1) & ~(page - 1);
    return mprotect(reinterpret_cast<void*>(a), b - a,
                    on ? PROT_READ | PROT_WRITE : PROT_READ | PROT_EXEC) == 0;
  }
};
thread_local std::unique_ptr<Cache> tCache;

}  // namespace

void PrepareBlocks() { Infos(); }

BlockSlot* BlockCache(bool listened) {
  if (!tSettings.limit) return nullptr;
  if (!tCache) tCache = std::make_unique<Cache>();
  if (tCache->broken) return nullptr;
  return listened ? tCache->listenedSlots : tCache->slots;
}

void CompileBlock(const Cpu16& cpu, uint32_t pc, uint32_t edge, BlockSlot& slot) {
  const bool listened = cpu.bus.busCycle != nullptr;
  if (++slot.visits <= tSettings.hot) return;
  slot.visits = 0;
  Cache& k = *tCache;
  if (k.broken) return;
  if (kCodeBytes - k.used < kBlockBytesMax) {
    k.Clear();  // full: start afresh (no block is running while the run loop compiles)
    slot.pc = pc;
  }
  uint8_t* code = k.code + k.used;
  if (!k.Writable(code, kBlockBytesMax, true)) {
    slot.fn = nullptr;
    return;
  }
  Compiler comp(cpu, pc, edge, tSettings.limit, listened,
                listened ? k.listenedSlots : k.slots, code, code + kBlockBytesMax);
  uint32_t last = 0;
  BlockFn fn = comp.Build(&last);
  if (!k.Writable(code, kBlockBytesMax, false)) {
    // The pages stay unexecutable: no block of this cache may run any more.
    k.Clear();
    k.broken = true;
    return;
  }
  slot.fn = fn;
  slot.last = last;
  if (fn) k.used += (comp.Used(code) + 15) & ~size_t(15);
}

void SetBlockLimit(unsigned instructions, unsigned hotAfter) {
  tSettings.limit = instructions;
  tSettings.hot = hotAfter;
  if (tCache) tCache->Clear();
}


#else  // no block compiler on this host

void PrepareBlocks() {}
BlockSlot* BlockCache(bool) { return nullptr; }
void CompileBlock(const Cpu16&, uint32_t, uint32_t, BlockSlot& slot) { slot.fn = nullptr; }
void SetBlockLimit(unsigned, unsigned) {}

#endif

}  // namespace sim::cpu
