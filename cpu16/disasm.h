// The CPU16 disassembler: the text of one instruction (LDAA $10,X, BNE main (1a2b)),
// its length, and the operand hint the program window uses to show the operand's value
// or the direction of a jump. It works from cpu16/decode.h and stands alone: bytes come
// in as a buffer (or through a reader callback), names through cpu16/hooks.h, register
// values through the setters below. No target access, no symbol database here.
//
// Leaves out: the address and code-byte columns of the program window, and any message
// for a failure (callers print their own).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace cpu16 {

// Error codes of the disassembler (texts: AsmErrorText in cpu16/asm_errors.h).
inline constexpr int kDisasmTooFewBytes = 1000;
inline constexpr int kDisasmBadNibble = 1002;
inline constexpr int kDisasmNoEntry = 1003;

// Operand hint kinds.
inline constexpr uint8_t kHintCode = 0;  // a jump target or a taken branch
inline constexpr uint8_t kHintByte = 1;  // a byte operand (also: branch not taken, address 0xFFFFFFFF)
inline constexpr uint8_t kHintWord = 2;  // a word operand

struct OperandHint {
  bool valid = false;
  uint32_t address = 0;
  uint8_t kind = 0;
};

// Module state: register snapshot, CCR copy, current instruction address, hint, error.
struct DisasmState {
  uint32_t x = 0, y = 0, z = 0, e = 0;  // as the register model gives them (XK:IX, ...)
  uint32_t bank = 0;                    // EK nibble in address bits 16-19
  uint16_t ccr = 0x0100;                // copy used for branch prediction
  uint32_t instructionAddress = 0;
  OperandHint hint;
  int error = 0;
};
DisasmState& GetDisasmState();
void ResetDisasm();  // back to the initial state (CCR 0x0100, registers 0, no hint, no error)

// Disassembles the instruction at address from bytes[0..count). Returns the length (2 to
// 6) and advances address by it, wrapped to 20 bits; 0 on failure (error code set, address
// unchanged, text not to be shown). text receives mnemonic and operands only.
int Disassemble(uint32_t& address, const uint8_t* bytes, size_t count, std::string& text);
int Disassemble(uint32_t& address, std::span<const uint8_t> bytes, std::string& text);

// Reader form: reader(ctx, address, buffer, n) fills up to n bytes at address and returns
// how many it could read. Reads MaxInstructionBytes() bytes, then disassembles them.
using CodeReader = size_t (*)(void* ctx, uint32_t address, uint8_t* buffer, size_t n);
int DisassembleAt(uint32_t& address, CodeReader reader, void* ctx, std::string& text);

int GetDisasmError();
void SetDisasmError(int code);

bool GetOperandHint(uint32_t& address, uint8_t& kind);  // fills both when valid
void ClearOperandHint();
void SetOperandHint(uint32_t address, uint8_t kind);

// Register values handed in by the register model after each read of the CPU registers:
// the five address-register values X (XK:IX), Y, Z, E and the E page (EK << 16).
void SetDisasmAddressRegisters(uint32_t x, uint32_t y, uint32_t z, uint32_t e, uint32_t bank);
// The CCR copy for branch prediction.
void SetDisasmFlags(uint16_t ccr);
// The same two through the getRegister hook (cpu16/hooks.h): RefreshDisasmFlags reads
// "CCR"; RefreshDisasmRegisters reads "X", "Y", "Z", "E" and "K" and moves EK to bits
// 16-19. Without the hook (or for a register the model does not know) nothing changes.
void RefreshDisasmFlags();
void RefreshDisasmRegisters();

}  // namespace cpu16
