// Console commands that work the target straight through the BDM link: reset into
// background mode, the program and stack pointers, data-memory words, and stand-ins for
// registers, byte writes and single steps that talk to the BDM commands directly, for use
// before (and beneath) the register model and run control. The commands attach the
// simulated emulator board at the configured emulator port when nothing else is there.
//
// Left out: breakpoints, run to address, and everything that needs the register image.
#include <cctype>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/command_sets.h"
#include "console/arguments.h"
#include "console/registry.h"
#include "platform/portbus.h"
#include "sim/board/board.h"
#include "target/bdm_commands.h"
#include "target/hardware_config.h"
#include "target/port_link.h"

namespace console {
namespace {

// The two handlers' routes to the link, RequireHalted and CmdBdmReset, both start here, so a
// command works even if nothing has set up the port yet. The board is attached for the simulated
// back end alone; the port base is set for either back end, and on every call, so a changed
// emulator port takes effect with the next command.
void EnsureBoard() {
  const uint16_t port = target::GetEmulatorPort();
  if (platform::CurrentPortBackend() == platform::PortBackend::Simulated) sim::AttachSimulatedBoard(port);
  target::SetPortBase(port);
}

// Pads with zeros to at least the given number of digits but never cuts: 1F with 5 digits gives
// 0001F, while 123456 with 5 digits still prints all six. The buffer holds the eight digits a
// 32-bit value can need.
std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
  return text;
}

// Like the other error helpers here, this returns false so that a handler can report and fail in
// one return statement.
bool Usage(CommandContext& ctx, const char* usage) {
  ctx.err << "usage: " << usage << '\n';
  return false;
}

bool BadNumber(CommandContext& ctx, const std::string& text) {
  ctx.err << "not a hexadecimal number: " << text << '\n';
  return false;
}

// Gate for the handlers that touch registers or memory. It sets up the board before asking, since
// the halted query itself goes through the link.
bool RequireHalted(CommandContext& ctx) {
  EnsureBoard();
  if (target::TargetInBdm()) return true;
  ctx.err << "target is not halted in background mode\n";
  return false;
}

bool LinkFailed(CommandContext& ctx, const char* what) {
  ctx.err << what << " failed on the BDM link\n";
  return false;
}

// The pointers as the host reads them lie 6 bytes beyond the next instruction.
uint32_t NextInstruction(const target::BdmPointers& p) {
  // The bank nibble supplies bits 16 to 19 above the 16-bit PC. The mask keeps the subtraction
  // within 20 bits: a raw value of 00002 wraps to FFFFC instead of going negative.
  return ((static_cast<uint32_t>(p.pk & 0xF) << 16 | p.pc) - 6) & 0xFFFFF;
}
// Unlike the PC, the stack pointer needs no offset: SK 1 and SP 02FE give 102FE.
uint32_t StackPointer(const target::BdmPointers& p) { return static_cast<uint32_t>(p.sk & 0xF) << 16 | p.sp; }

bool CmdBdmReset(CommandContext& ctx, const std::vector<std::string>&) {
  EnsureBoard();
  // This command skips RequireHalted, because it is the one that brings a running target into
  // background mode.
  if (!target::ResetSequence(1)) {
    ctx.err << "Background debug mode NOT entered!\n";
    return false;
  }
  ctx.out << "target halted in background mode\n";
  return true;
}

// The pointers as the link reads them: "PC=" is the raw value, 6 bytes beyond the next
// instruction (a stop on BGND at A reads A + 8), and "next" is that instruction.
bool PrintPointers(CommandContext& ctx) {
  // Checked here too, although CmdStep has already checked before each GO: the target must have
  // halted again after the last step before its pointers can be read.
  if (!RequireHalted(ctx)) return false;
  target::BdmPointers p;
  if (target::BdmReadPcSp(&p) != 0) return LinkFailed(ctx, "reading PC and SP");
  // Kept apart from NextInstruction so that both values are printed. With PK 0 and PC 0408 the
  // line shows PC=00408 next=00402.
  const uint32_t raw = static_cast<uint32_t>(p.pk & 0xF) << 16 | p.pc;
  ctx.out << "PC=" << Hex(raw, 5) << " next=" << Hex(NextInstruction(p), 5) << " SP=" << Hex(StackPointer(p), 5)
          << '\n';
  return true;
}

bool CmdPc(CommandContext& ctx, const std::vector<std::string>&) { return PrintPointers(ctx); }

bool CmdPeek(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage(ctx, "peek ADDR");
  uint32_t address = 0;
  // The text is parsed before the halted check, so a typing error is reported without touching the
  // link.
  if (!ParseHexArgument(args[0], &address)) return BadNumber(ctx, args[0]);
  if (!RequireHalted(ctx)) return false;
  uint16_t word = 0;
  if (target::BdmReadDataWord(address, &word) != 0) {
    ctx.err << "can't read data memory at " << Hex(address, 5) << '\n';
    return false;
  }
  ctx.out << Hex(address, 5) << ": " << Hex(word, 4) << '\n';
  return true;
}

bool CmdPoke(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage(ctx, "poke ADDR WORD");
  uint32_t address = 0, word = 0;
  if (!ParseHexArgument(args[0], &address)) return BadNumber(ctx, args[0]);
  // The range test must come before the cast to 16 bits below, which would silently turn 12345
  // into 2345.
  if (!ParseHexArgument(args[1], &word) || word > 0xFFFF) return BadNumber(ctx, args[1]);
  if (!RequireHalted(ctx)) return false;
  if (target::BdmWriteDataWord(address, static_cast<uint16_t>(word)) != 0) {
    ctx.err << "can't write data memory at " << Hex(address, 5) << '\n';
    return false;
  }
  return true;
}

bool CmdWrite(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage(ctx, "write ADDR BYTE...");
  uint32_t address = 0;
  if (!ParseHexArgument(args[0], &address)) return BadNumber(ctx, args[0]);
  // All bytes are parsed before the first one is written, so a bad number anywhere in the list
  // leaves the target's memory unchanged.
  std::vector<uint8_t> bytes;
  for (size_t i = 1; i < args.size(); ++i) {
    uint32_t byte = 0;
    if (!ParseHexArgument(args[i], &byte) || byte > 0xFF) return BadNumber(ctx, args[i]);
    bytes.push_back(static_cast<uint8_t>(byte));
  }
  if (!RequireHalted(ctx)) return false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Bytes go to rising addresses one at a time. If one fails, those before it stay written, and
    // the message names the address that failed.
    const uint32_t at = address + static_cast<uint32_t>(i);
    if (target::BdmWriteDataByte(at, bytes[i]) != 0) {
      ctx.err << "can't write data memory at " << Hex(at, 5) << '\n';
      return false;
    }
  }
  return true;
}

// The registers as the BDM register and pointer commands deliver them.
struct RegisterSet {
  // Indexed by the kReg constants, as is the valid array beside it; a zero in valid marks a word
  // that could not be read.
  uint16_t words[target::kRegisterWords] = {};
  uint8_t valid[target::kRegisterWords] = {};
  target::BdmPointers pointers;
};

bool ReadAll(RegisterSet* set) {
  // Every word starts out marked valid before the read. Afterwards Value and CmdSetReg go by these
  // flags, so a successful return does not by itself mean that every word arrived.
  for (uint8_t& v : set->valid) v = 1;
  if (target::BdmReadRegisters(set->words, set->valid) != 0) return false;
  return target::BdmReadPcSp(&set->pointers) == 0;
}

struct RegisterName {
  const char* name;
  int digits;
};
// The order here is the order in which regs prints. A and B are missing because D already shows
// both halves, though Value and Store accept them by name.
constexpr RegisterName kShown[] = {{"PC", 5}, {"SP", 5}, {"CCR", 4}, {"K", 4},  {"X", 5},      {"Y", 5},
                                   {"Z", 5},  {"E", 4},  {"D", 4},   {"HR", 4}, {"IR", 4},     {"AM:MSB", 5},
                                   {"AM:LSB", 4}, {"SL", 1}, {"XM/YM", 4}};

// Value of a register by name; false for an unknown name or a word that was not read.
bool Value(const RegisterSet& s, const std::string& name, uint32_t* value) {
  using namespace target;
  const uint16_t* w = s.words;
  // A register put together from several words counts as read only if all of those words were, so
  // X fails when either K or IX is missing.
  auto ok = [&](std::initializer_list<int> words) {
    for (int i : words) {
      if (!s.valid[i]) return false;
    }
    return true;
  };
  // The value is stored even when the words behind it are invalid, so callers must test the result
  // before using it.
  auto give = [value](uint32_t v, bool valid) {
    *value = v;
    return valid;
  };
  const uint32_t k = w[kRegK];
  // The pointers carry no valid flags, as ReadAll has already failed if they could not be read.
  // The value given is the next instruction, not the raw PC.
  if (name == "PC") return give(NextInstruction(s.pointers), true);
  if (name == "SP") return give(StackPointer(s.pointers), true);
  if (name == "CCR") return give(w[kRegCcr], ok({kRegCcr}));
  if (name == "K") return give(k, ok({kRegK}));
  // K packs the bank nibbles of the index registers: bits 8 to 11 for X, 4 to 7 for Y and 0 to 3
  // for Z. With K 0123 and IX 4567, X reads 14567.
  if (name == "X") return give((k >> 8 & 0xF) << 16 | w[kRegIx], ok({kRegK, kRegIx}));
  if (name == "Y") return give((k >> 4 & 0xF) << 16 | w[kRegIy], ok({kRegK, kRegIy}));
  if (name == "Z") return give((k & 0xF) << 16 | w[kRegIz], ok({kRegK, kRegIz}));
  if (name == "E") return give(w[kRegE], ok({kRegE}));
  if (name == "D") return give(w[kRegD], ok({kRegD}));
  if (name == "A") return give(w[kRegD] >> 8, ok({kRegD}));
  if (name == "B") return give(w[kRegD] & 0xFF, ok({kRegD}));
  if (name == "HR") return give(w[kRegHr], ok({kRegHr}));
  if (name == "IR") return give(w[kRegIr], ok({kRegIr}));
  // One word holds both SL in bit 15 and the top four bits of AM. With that word 8005 and the
  // middle word 1234, AM:MSB is 51234 and SL is 1.
  if (name == "AM:MSB") return give((w[kRegSlAmHigh] & 0xFu) << 16 | w[kRegAmMid], ok({kRegAmMid, kRegSlAmHigh}));
  if (name == "AM:LSB") return give(w[kRegAmLow], ok({kRegAmLow}));
  if (name == "SL") return give(w[kRegSlAmHigh] >> 15, ok({kRegSlAmHigh}));
  if (name == "XM/YM") return give(w[kRegXyMask], ok({kRegXyMask}));
  return false;
}

// Stores value into the register words; false for an unknown name.
bool Store(RegisterSet& s, const std::string& name, uint32_t value) {
  using namespace target;
  uint16_t* w = s.words;
  // Replaces one nibble of K and the 16-bit index word, leaving the other nibbles alone. Setting X
  // to 2ABCD with K 0123 makes K 0223 and IX ABCD.
  auto bank = [&](int shift, int index) {
    w[kRegK] = static_cast<uint16_t>((w[kRegK] & ~(0xF << shift)) | ((value >> 16 & 0xF) << shift));
    w[index] = static_cast<uint16_t>(value);
  };
  if (name == "PC") {
    // The reverse of NextInstruction: the user names the next instruction, and the link expects a
    // value 6 bytes further on. FFFFE wraps to 00004, so PK becomes 0.
    const uint32_t shown = (value + 6) & 0xFFFFF;
    s.pointers.pc = static_cast<uint16_t>(shown);
    s.pointers.pk = static_cast<uint8_t>(shown >> 16);
  } else if (name == "SP") {
    s.pointers.sp = static_cast<uint16_t>(value);
    s.pointers.sk = static_cast<uint8_t>(value >> 16 & 0xF);
  } else if (name == "CCR") {
    w[kRegCcr] = static_cast<uint16_t>(value);
  } else if (name == "K") {
    w[kRegK] = static_cast<uint16_t>(value);
  } else if (name == "X") {
    bank(8, kRegIx);
  } else if (name == "Y") {
    bank(4, kRegIy);
  } else if (name == "Z") {
    bank(0, kRegIz);
  } else if (name == "E") {
    w[kRegE] = static_cast<uint16_t>(value);
  } else if (name == "D") {
    w[kRegD] = static_cast<uint16_t>(value);
  } else if (name == "A") {
    // Only the high byte of D changes; with D 1234, setting A to 56 gives 5634. Higher bits of the
    // value are dropped.
    w[kRegD] = static_cast<uint16_t>((w[kRegD] & 0x00FF) | (value & 0xFF) << 8);
  } else if (name == "B") {
    w[kRegD] = static_cast<uint16_t>((w[kRegD] & 0xFF00) | (value & 0xFF));
  } else if (name == "HR") {
    w[kRegHr] = static_cast<uint16_t>(value);
  } else if (name == "IR") {
    w[kRegIr] = static_cast<uint16_t>(value);
  } else if (name == "AM:MSB") {
    w[kRegAmMid] = static_cast<uint16_t>(value);
    // Bit 15 is kept because it belongs to SL, which shares this word; the SL branch in turn keeps
    // the low four bits.
    w[kRegSlAmHigh] = static_cast<uint16_t>((w[kRegSlAmHigh] & 0x8000) | (value >> 16 & 0xF));
  } else if (name == "AM:LSB") {
    w[kRegAmLow] = static_cast<uint16_t>(value);
  } else if (name == "SL") {
    w[kRegSlAmHigh] = static_cast<uint16_t>((w[kRegSlAmHigh] & 0x000F) | ((value & 1) << 15));
  } else if (name == "XM/YM") {
    w[kRegXyMask] = static_cast<uint16_t>(value);
  } else {
    return false;
  }
  return true;
}

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool CmdRegs(CommandContext& ctx, const std::vector<std::string>&) {
  if (!RequireHalted(ctx)) return false;
  RegisterSet set;
  if (!ReadAll(&set)) return LinkFailed(ctx, "reading the registers");
  for (const RegisterName& r : kShown) {
    uint32_t value = 0;
    // An unread register is printed as question marks of the same width, and the remaining
    // registers still follow.
    ctx.out << r.name << '=' << (Value(set, r.name, &value) ? Hex(value, r.digits) : std::string(r.digits, '?'))
            << '\n';
  }
  return true;
}

bool CmdSetReg(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage(ctx, "setreg NAME VALUE");
  const std::string name = Upper(args[0]);
  uint32_t value = 0;
  if (!ParseHexArgument(args[1], &value)) return BadNumber(ctx, args[1]);
  // A trial store into an empty set checks the name before the link is used; its result is thrown
  // away.
  RegisterSet probe;
  if (!Store(probe, name, value)) {
    ctx.err << "unknown register: " << args[0] << '\n';
    return false;
  }
  if (!RequireHalted(ctx)) return false;
  RegisterSet set;
  if (!ReadAll(&set)) return LinkFailed(ctx, "reading the registers");
  // The write below sends the whole register array, so one unread word would overwrite a target
  // register with a value that never came from it.
  for (uint8_t v : set.valid) {
    if (!v) return LinkFailed(ctx, "reading the registers");
  }
  Store(set, name, value);
  // PC and SP are written by their own command, as a pair, so the one not named goes back with the
  // value just read.
  if (name == "PC" || name == "SP") {
    if (target::BdmWritePcSp(&set.pointers) != 0) return LinkFailed(ctx, "writing PC and SP");
  } else if (target::BdmWriteRegisters(set.words) != 0) {
    return LinkFailed(ctx, "writing the registers");
  }
  return true;
}

// One instruction per step: GO with BKPT held, then BKPT released again.
bool CmdStep(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() > 1) return Usage(ctx, "step [N]");
  uint32_t count = 1;
  if (args.size() == 1) {
    char* end = nullptr;
    // The count is decimal, unlike the hexadecimal arguments elsewhere in this set. Text such as
    // -1 turns into a huge unsigned number and falls to the upper limit.
    unsigned long n = std::strtoul(args[0].c_str(), &end, 10);
    if (args[0].empty() || *end != '\0' || n == 0 || n > 1000000) {
      ctx.err << "not a step count: " << args[0] << '\n';
      return false;
    }
    count = static_cast<uint32_t>(n);
  }
  for (uint32_t i = 0; i < count; ++i) {
    // Checked before each GO, so the loop ends with an error if the target failed to halt after
    // the previous step; steps already taken are not undone.
    if (!RequireHalted(ctx)) return false;
    target::SetBreakRequest(1);
    target::BdmGo();
    target::SetBreakRequest(0);
  }
  return PrintPointers(ctx);
}

}  // namespace

void RegisterBdmCommands() {
  RegisterCommand({"bdm-reset", "bdm-reset", CmdBdmReset});
  RegisterCommand({"pc", "pc", CmdPc});
  RegisterCommand({"peek", "peek ADDR", CmdPeek});
  RegisterCommand({"poke", "poke ADDR WORD", CmdPoke});
  RegisterCommand({"regs", "regs", CmdRegs});
  RegisterCommand({"setreg", "setreg NAME VALUE", CmdSetReg});
  RegisterCommand({"write", "write ADDR BYTE...", CmdWrite});
  RegisterCommand({"step", "step [N]", CmdStep});
}

}  // namespace console
