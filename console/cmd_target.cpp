// Console commands over the target layer: show and set registers through the register
// model, write and read data memory through the block transfers. They call the same
// operations the windows do; nothing here touches the board directly.
//
// Left out: reset, go, break and stepping, which belong to run control's commands.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/command_sets.h"
#include "console/arguments.h"
#include "console/registry.h"
#include "target/register_model.h"
#include "target/target_memory.h"

namespace console {
namespace {

// Renders one register value at its row's width, a width of 0 counting as 16. Binary rows print
// one digit per bit from the highest down, so value 5 at width 8 gives 00000101. Other rows print
// hexadecimal with the digits rounded up: width 20 gives (20+3)/4 = 5. That is a minimum, so a
// value wider than its row prints in full, while the binary form drops the upper bits.
std::string FormatRow(const target::RegisterDescriptor& row, uint32_t value) {
  int width = row.width ? row.width : 16;
  std::string text;
  if (row.flags & target::kRegFlagBinary) {
    for (int bit = width - 1; bit >= 0; --bit) text += (value >> bit) & 1 ? '1' : '0';
    return text;
  }
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", (width + 3) / 4, static_cast<unsigned>(value));
  return buffer;
}

// Prints NAME=VALUE for the table rows flagged as listed, with * for a register whose value is not
// valid. The read comes first so that the validity tests and values below see a filled model.
bool CmdRegs(CommandContext& ctx, const std::vector<std::string>&) {
  target::EnsureRegistersRead();
  const target::RegisterDescriptor* rows = target::GetRegisterTable();
  for (int i = 0; i < target::kRegisterRows; ++i) {
    if (!(rows[i].flags & target::kRegFlagListed)) continue;
    ctx.out << rows[i].name << '=';
    if (target::RegisterIsValid(rows[i].name)) {
      ctx.out << FormatRow(rows[i], static_cast<uint32_t>(target::GetRegister(rows[i].name)));
    } else {
      ctx.out << '*';
    }
    ctx.out << '\n';
  }
  return true;
}

bool CmdSetReg(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() != 2) {
    ctx.err << "usage: setreg NAME VALUE\n";
    return false;
  }
  std::string name = args[0];
  // toupper needs a non-negative argument, hence the unsigned char cast. The error message below
  // still shows the name as typed.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  uint32_t value = 0;
  if (!ParseHexArgument(args[1], &value)) {
    ctx.err << "setreg: not a hexadecimal value: " << args[1] << '\n';
    return false;
  }
  // Read first, so that the next stop's read does not overwrite the new value.
  target::EnsureRegistersRead();
  // A result of -1 is taken to mean that the name is unknown, so nothing is set.
  if (target::GetRegister(name.c_str()) == -1) {
    ctx.err << "setreg: no register named " << args[0] << '\n';
    return false;
  }
  // The value travels as two 16-bit halves, low first: 12345 is passed as 2345 and 1.
  target::SetRegister(name.c_str(), static_cast<uint16_t>(value), static_cast<uint16_t>(value >> 16), 0);
  return true;
}

// Checks the count, the range and every byte before the single block write, so a bad argument
// leaves memory untouched. The range may end exactly at 100000: two bytes at FFFFE pass, three are
// refused.
bool CmdWrite(CommandContext& ctx, const std::vector<std::string>& args) {
  uint32_t address = 0;
  if (args.size() < 2 || !ParseHexArgument(args[0], &address)) {
    ctx.err << "usage: write ADDR BYTE...\n";
    return false;
  }
  // The transfer count is 16 bits wide; 10000 hexadecimal bytes would narrow to a count of 0.
  if (args.size() - 1 > 0xFFFF) {
    ctx.err << "write: too many bytes\n";
    return false;
  }
  // Beyond the 20-bit address space the bytes would land at a wrapped address.
  if (static_cast<uint64_t>(address) + (args.size() - 1) > 0x100000) {
    ctx.err << "write: beyond the 20-bit address space: " << args[0] << '\n';
    return false;
  }
  std::vector<uint8_t> bytes;
  for (size_t i = 1; i < args.size(); ++i) {
    uint32_t byte = 0;
    if (!ParseHexArgument(args[i], &byte) || byte > 0xFF) {
      ctx.err << "write: not a byte: " << args[i] << '\n';
      return false;
    }
    bytes.push_back(static_cast<uint8_t>(byte));
  }
  uint16_t count = static_cast<uint16_t>(bytes.size());
  uint16_t done = target::WriteTargetBlock(target::kSpaceData, address, bytes.data(), count);
  // A short transfer fails the command, but the bytes already written are not put back.
  if (done != count) {
    char text[96];
    std::snprintf(text, sizeof text, "write: %u of %u bytes written at %lX\n", done, count,
                  static_cast<unsigned long>(address));
    ctx.err << text;
    return false;
  }
  return true;
}

bool CmdRead(CommandContext& ctx, const std::vector<std::string>& args) {
  uint32_t address = 0;
  uint32_t length = 0;
  // The size test comes first, so the arguments exist before they are parsed. The limit on LEN
  // keeps the 16-bit cast below lossless.
  if (args.size() != 2 || !ParseHexArgument(args[0], &address) || !ParseHexArgument(args[1], &length) ||
      length > 0xFFFF) {
    ctx.err << "usage: read ADDR LEN (hexadecimal, LEN up to FFFF)\n";
    return false;
  }
  std::vector<uint8_t> bytes(length);
  // Only the first done bytes came from the target; the rest of the buffer still holds its initial
  // zeros and must not be printed.
  uint16_t done = target::ReadTargetBlock(target::kSpaceData, address, bytes.data(),
                                          static_cast<uint16_t>(length));
  for (uint16_t i = 0; i < done; i += 16) {
    char line[16];
    std::snprintf(line, sizeof line, "%05lX:", static_cast<unsigned long>(address + i));
    ctx.out << line;
    for (uint16_t j = i; j < done && j < i + 16; ++j) {
      std::snprintf(line, sizeof line, " %02X", bytes[j]);
      ctx.out << line;
    }
    ctx.out << '\n';
  }
  // After a short read the bytes that did arrive are already printed, and the command still fails.
  if (done != length) {
    char text[96];
    std::snprintf(text, sizeof text, "read: %u of %lu bytes read at %lX\n", done,
                  static_cast<unsigned long>(length), static_cast<unsigned long>(address));
    ctx.err << text;
    return false;
  }
  return true;
}

}  // namespace

void RegisterTargetCommands() {
  // CmdRegs ignores its arguments, so it prints the same when called with an empty list, as "regs
  // -raw" calls the handler it kept.
  RegisterCommand({"regs", "regs", CmdRegs});
  RegisterCommand({"setreg", "setreg NAME VALUE", CmdSetReg});
  RegisterCommand({"write", "write ADDR BYTE...", CmdWrite});
  RegisterCommand({"read", "read ADDR LEN", CmdRead});
}

}  // namespace console
