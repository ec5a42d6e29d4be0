// Console command of the one-line assembler: "asm ADDR TEXT" assembles the line at ADDR,
// writes the bytes into program memory the way the program window's Assemble dialog does
// (the same write, with its chip-select retries and the windows told), and prints them as
// uppercase hexadecimal pairs ("37 B5 12 34"); "asm -n ADDR TEXT" only prints them. A line
// that does not assemble gives "error N: TEXT" with the recorded error code and its text.
// Left out: the dialog's history list and its cursor move (they belong to the window).
#include <string>
#include <vector>

#include "console/command_sets.h"
#include "console/registry.h"
#include "cpu16/asm.h"
#include "cpu16/asm_errors.h"
#include "cpu16/asm_expr.h"
#include "expr/dialogs.h"
#include "shell/frame.h"
#include "target/target_memory.h"

namespace console {
namespace {

bool CmdAsm(CommandContext& ctx, const std::vector<std::string>& all) {
  const bool printOnly = !all.empty() && all[0] == "-n";
  const std::vector<std::string> args(all.begin() + (printOnly ? 1 : 0), all.end());
  if (args.size() < 2) {
    ctx.err << "usage: asm [-n] ADDR TEXT\n";
    return false;
  }
  uint32_t address = 0;
  if (cpu16::EvaluateAsmExpression(args[0], 0, address) != 0) {
    ctx.err << "bad address: " << args[0] << '\n';
    return false;
  }
  address &= 0xFFFFF;
  std::string line;
  for (size_t i = 1; i < args.size(); ++i) {
    if (i > 1) line += ' ';
    line += args[i];
  }
  std::string hex;
  if (!cpu16::Assemble(address, line, hex)) {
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
  if (printOnly) return true;
  const std::vector<uint8_t> bytes = cpu16::AsmHexToBytes(hex);
  if (!expr::WriteAssembledBytes(shell::Frame().frame, target::kSpaceProgram, address, bytes.data(),
                                 static_cast<uint16_t>(bytes.size()))) {
    ctx.err << "asm: the bytes could not be written to program memory at " << args[0] << '\n';
    return false;
  }
  return true;
}

}  // namespace

void RegisterAsmCommands() { RegisterCommand({"asm", "asm [-n] ADDR TEXT", CmdAsm}); }

}  // namespace console
