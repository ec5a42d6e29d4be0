// The CPU16 register model: one image of the target's registers in host memory that every
// other part reads and changes by name, the image of the previous stop, a table of 24 rows
// that says where each register lives in the image, and the state machine that decides
// what must be written back before the target runs again (nothing, only the program and
// stack pointers, or everything). The read hides the CPU16 pipeline: the PC read over the
// background interface lies 6 bytes beyond the next instruction, and a stop on a
// breakpoint opcode is shown at the breakpoint itself.
//
// Left out: how the register window presents values and changes, and the commands that
// apply the miscellaneous setup's forced PC and SP after a soft reset (run control).
#pragma once
#include <cstdint>

#include "target/bdm_commands.h"

namespace target {

// The image. Its byte layout is fixed because the descriptor table addresses the fields
// by byte position (and a 32-bit little-endian value at each position).
struct RegisterImage {
  uint16_t pc = 0;      // 0
  uint8_t pk = 0;       // 2: PK in bits 3-0
  uint8_t reserved1 = 0;
  uint16_t sp = 0;      // 4
  uint8_t sk = 0;       // 6: SK in bits 3-0, bit 4 = pointers changed
  uint8_t reserved2 = 0;
  uint16_t ccr = 0;     // 8: CCR bits 15-4 as a 12-bit value
  uint16_t k = 0;       // 10: EK XK YK ZK
  uint16_t iz = 0;      // 12
  uint16_t iy = 0;      // 14
  uint16_t ix = 0;      // 16
  uint16_t e = 0;       // 18
  uint16_t d = 0;       // 20
  uint16_t hr = 0;      // 22
  uint16_t ir = 0;      // 24
  uint16_t amLow = 0;   // 26: AM bits 15-0
  uint32_t amHigh = 0;  // 28: AM bits 35-16
  uint16_t sl = 0;      // 32: SL in bit 0
  uint16_t xyMask = 0;  // 34: XMSK:YMSK
  uint16_t tail = 0;    // keeps a 32-bit field read at position 34 inside the record
  uint16_t tail2 = 0;
};

inline constexpr uint8_t kPointersChanged = 0x10;

// Descriptor row flags and states.
inline constexpr uint8_t kRegFlagBinary = 0x01;
inline constexpr uint8_t kRegFlagListed = 0x02;
inline constexpr uint8_t kRegFlagLast = 0x08;
inline constexpr uint8_t kRegStateInvalid = 0;
inline constexpr uint8_t kRegStateValid = 1;
inline constexpr uint8_t kRegStateChanged = 2;
inline constexpr int kRegisterRows = 24;

struct RegisterDescriptor {
  uint16_t position;  // byte position in the image
  uint32_t mask;
  uint8_t width;      // shown width in bits
  uint8_t continued;  // 1 when the next row holds the rest of this register
  uint8_t flags;
  uint8_t state;
  const char* name;
};

// Image states.
inline constexpr uint8_t kImageStale = 0;
inline constexpr uint8_t kImageClean = 1;
inline constexpr uint8_t kImageModified = 2;
inline constexpr uint8_t kImagePointersChanged = 3;

inline constexpr int kAddressRegisters = 5;  // X, Y, Z, E, E page

struct RegisterModelState {
  RegisterImage image;
  RegisterImage previous;
  RegisterDescriptor rows[kRegisterRows];
  uint8_t imageState = kImageStale;
  uint32_t addressRegisters[kAddressRegisters] = {};
  int listedCount = -1;  // counted on first use
};

RegisterModelState& RegisterModel();
void ResetRegisterModel();

int ReadCpuRegisters();                  // 1 when the PC was moved back onto a breakpoint
int WriteCpuRegisters(int pointersOnly);  // 1, 0 when the link failed to take them
int EnsureRegistersRead();                // the new state, 0 when nothing was read
// Writes a changed image; 1 when done (or nothing to write), 0 when the link failed: the
// image then keeps what the user set, to be written by the next attempt.
int FlushRegisters();
void RefreshRegisters();
void InvalidateRegisters();
void SetRegisterState(uint8_t state);
uint8_t GetRegisterState();

uint32_t GetPC();
void SetPC(uint32_t address);
void SetPcInImage(uint32_t address, int refresh);
uint32_t GetSP();
void SetSP(uint16_t sp, uint8_t sk);

// -1 when no row has the name.
int32_t GetRegister(const char* name);
// Result of the last field write: 1 when it changed the image. Unknown names give 0.
int SetRegister(const char* name, uint16_t low, uint16_t high, int invalid);
// 1 when every row of the register is valid or changed; 0 for invalid or unknown names.
int RegisterIsValid(const char* name);

RegisterImage* GetRegBuf(int previous);
uint32_t GetRegisterField(int previous, int row);
int PutRegisterField(int row, uint32_t value);
const RegisterDescriptor* GetRegisterTable();
int CountListedRegisters();
uint32_t GetAddressRegister(int index);

// Reads the reset vector from program memory into PC, SP and Z. Returns the number of
// vector bytes read (8 when complete).
int LoadResetVector();

}  // namespace target
