// The CPU16 core of the simulated target: the interface the simulated emulator board
// drives. The board owns memory and the background-mode protocol; the core executes
// instructions, fetches the reset vector and enters background mode.
//
// Conventions of this interface:
//  - Addresses are 20 bits. pc is the full 20-bit address of the next instruction to
//    execute (PK:PC). The board adds the 6-byte pipeline offset when it reports the PC
//    over background mode and removes it when the host writes the PC.
//  - The register fields below are the architectural state, read and written between
//    calls of CpuStep and CpuRun (not from a bus callback: during a call the N and Z
//    bits of ccr are not kept up to date). ccr holds the whole condition code register:
//    S MV H EV N Z V C in bits 15-8, IP in bits 7-5, SM in bit 4, and PK in bits 3-0 (so
//    PK is ccr & 0xF and bits 19-16 of pc always equal it; use CpuSetPc to change either).
//  - Memory outside the fast RAM window goes through the bus callbacks; a callback that
//    returns false is a bus error.
#pragma once
#include <cstdint>

namespace sim {

enum class CpuRunState : uint8_t {
  Running,     // executing instructions
  Background,  // halted in background debug mode
  Stopped,     // LPSTOP executed
  Waiting,     // WAI executed, waiting for an interrupt
  Halted,      // double bus fault or similar: only a reset helps
};

struct CpuRegisters {
  uint16_t d = 0;   // A:B
  uint16_t e = 0;
  uint16_t ix = 0, iy = 0, iz = 0;
  uint16_t sp = 0;
  uint32_t pc = 0;  // 20-bit PK:PC of the next instruction
  uint16_t ccr = 0;
  uint8_t ek = 0, xk = 0, yk = 0, zk = 0, sk = 0;  // bank nibbles
  // MAC unit
  uint16_t hr = 0, ir = 0;
  uint64_t am = 0;   // 36-bit accumulator, two's complement in bits 35-0
  bool sl = false;   // sign latch
  uint8_t xmsk = 0, ymsk = 0;
};

// One bus cycle as the pins show it, for the trace board and tests.
struct BusCycle {
  uint32_t address;  // 20 bits
  uint16_t data;     // the byte or word moved
  uint8_t size;      // 1 or 2 bytes
  bool write;
  bool program;      // a program (prefetch) fetch rather than a data access
  // A program fetch made as the instruction two words below it starts: the CPU's pipeline
  // signals that an instruction begins, as a trace of the prefetch stream needs them.
  bool start = false;
};
using BusCycleFn = void (*)(void* ctx, const BusCycle& cycle);

struct CpuBus {
  // Fast path: addresses below fastLimit are plain RAM at ram[address].
  uint8_t* ram = nullptr;
  uint32_t fastLimit = 0;
  // Everything else (module registers, unmapped space, chip-select decoding).
  bool (*readByte)(void* ctx, uint32_t address, uint8_t* value) = nullptr;
  bool (*writeByte)(void* ctx, uint32_t address, uint8_t value) = nullptr;
  void* ctx = nullptr;
  // Optional listener; null costs nothing per instruction. While it is set, Cpu16::cycles
  // is kept up to date instruction by instruction (the listener sees the count at the start
  // of the instruction that makes the cycle). A listener may take itself off the bus (set
  // busCycle to null) from inside a report; it then hears no further cycle, not even the
  // rest of that instruction's.
  BusCycleFn busCycle = nullptr;
  void* busCycleCtx = nullptr;
};

struct Cpu16 {
  CpuRegisters r;
  CpuBus bus;
  CpuRunState state = CpuRunState::Background;
  bool backgroundEnabled = true;   // BGND disable line of the board (inverted)
  bool breakRequest = false;       // BKPT line: enter background at the next boundary
  uint64_t cycles = 0;             // total cycles executed since CpuInit
  uint64_t instructions = 0;       // total instructions executed
  // Core bookkeeping, not architectural state (the board need not touch these).
  uint32_t prefetchEnd = 0;        // first program address not yet fetched (listener only)
  uint32_t dataLimit = 0;          // fast window for data, 0 while a listener is set
  uint32_t fetchEdge = 0;          // the run loop's fast fetch end, for compiled blocks
  bool busFault = false;           // a bus callback refused an access of this instruction
  bool attention = false;          // something for the run loop to look at (state, faults)
  // While CpuStep or CpuRun executes, N, Z, V and C live here rather than in r.ccr (each
  // is stored as the operation produced it instead of being turned into a flag bit): N is
  // bit 31 of nzN, Z is nzZ == 0, C is bit 16 of cfC and V bit 31 of cfV. r.ccr is whole
  // again whenever those calls return. They are kept apart so the compiler does not pack
  // their stores into vector instructions.
  uint32_t nzN = 0;
  uint64_t runLimit = 0;           // cycle count the run loop may reach before it looks
  uint32_t nzZ = 1;
  uint32_t pad0 = 0;
  uint32_t cfC = 0;
  uint64_t pad1 = 0;
  uint32_t cfV = 0;
};

void CpuInit(Cpu16& cpu, const CpuBus& bus);
// Reset exception: fetches ZK/SK/PK, PC, SP and IZ from addresses 0-7 and starts running
// (the board decides whether to enter background mode right after the fetch).
void CpuReset(Cpu16& cpu);
// Executes one instruction (also from Background state, as GO with BKPT held does).
// Returns the cycles it took; 0 when the CPU cannot execute (Halted, Stopped, Waiting).
uint32_t CpuStep(Cpu16& cpu);
// Runs while state is Running and at least one cycle of the budget is left. Honours
// breakRequest at each instruction boundary (entering Background). Returns cycles used.
uint64_t CpuRun(Cpu16& cpu, uint64_t cycleBudget);
// Leaves background mode (the BDM GO command).
void CpuResume(Cpu16& cpu);
// Enters background mode at the current instruction boundary.
void CpuEnterBackground(Cpu16& cpu);
void CpuSetPc(Cpu16& cpu, uint32_t pc);  // keeps PK in ccr in step

}  // namespace sim
