// Console command of the one-line assembler: "asm ADDR TEXT" prints the bytes the line
// assembles to at ADDR, as uppercase hexadecimal pairs ("37 B5 12 34"), or
// "error N: TEXT" with the recorded error code and its text. It writes no memory: the
// Assemble dialog does that, and its command belongs to the program window.
#include <string>
#include <vector>

#include "console/command_sets.h"
#include "console/registry.h"
#include "cpu16/asm.h"
#include "cpu16/asm_errors.h"
#include "cpu16/asm_expr.h"

namespace console {
namespace {

bool CmdAsm(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() < 2) {
    ctx.err << "usage: asm ADDR TEXT\n";
    return false;
  }
  uint32_t address = 0;
  if (cpu16::EvaluateAsmExpression(args[0], 0, address) != 0) {
    ctx.err << "bad address: " << args[0] << '\n';
    return false;
  }
  std::string line;
  for (size_t i = 1; i < args.size(); ++i) {
    if (i > 1) line += ' ';
    line += args[i];
  }
  std::string hex;
  if (!cpu16::Assemble(address & 0xFFFFF, line, hex)) {
    const int code = cpu16::GetAsmError();
    ctx.err << "error " << code << ": " << cpu16::AsmErrorText(code) << '\n';
    return false;
  }
  std::string pairs;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    if (!pairs.empty()) pairs += ' ';
    pairs += hex.substr(i, 2);
  }
  ctx.out << pairs << '\n';
  return true;
}

}  // namespace

void RegisterAsmCommands() { RegisterCommand({"asm", "asm ADDR TEXT", CmdAsm}); }

}  // namespace console
