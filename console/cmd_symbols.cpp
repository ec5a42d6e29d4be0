// Console commands over the symbol database: "sym NAME" prints the value LookupName gives
// (as the assembler sees it), "addr2name ADDR" the label of an address, "line ADDR" the
// module and source line of an address, "symbols" the Symbols dialog's lines for every
// module and "types" the Types dialog's lines. Values and addresses are upper-case
// hexadecimal. Left out: changing the database (loads do that).
#include <cstdio>
#include <string>
#include <vector>

#include "console/command_sets.h"
#include "console/registry.h"
#include "cpu16/asm_expr.h"
#include "symbols/lines.h"
#include "symbols/lookup.h"
#include "symbols/modules.h"
#include "symbols/symbol_list_dialog.h"

namespace console {
namespace {

bool ParseAddress(CommandContext& ctx, const std::string& text, uint32_t* address) {
  if (cpu16::EvaluateAsmExpression(text, 0, *address) != 0) {
    ctx.err << "bad address: " << text << '\n';
    return false;
  }
  return true;
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(v));
  return text;
}

bool CmdSym(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() != 1) {
    ctx.err << "usage: sym NAME\n";
    return false;
  }
  uint32_t value = 0;
  if (!symbols::LookupName(args[0].c_str(), &value)) {
    ctx.err << "unknown name: " << args[0] << '\n';
    return false;
  }
  ctx.out << Hex(value) << '\n';
  return true;
}

bool CmdAddr2Name(CommandContext& ctx, const std::vector<std::string>& args) {
  uint32_t address = 0;
  if (args.size() != 1) {
    ctx.err << "usage: addr2name ADDR\n";
    return false;
  }
  if (!ParseAddress(ctx, args[0], &address)) return false;
  char name[80];
  if (!symbols::FindNameForAddress(address, name)) {
    ctx.err << "no name at " << Hex(address) << '\n';
    return false;
  }
  ctx.out << name << '\n';
  return true;
}

bool CmdLine(CommandContext& ctx, const std::vector<std::string>& args) {
  uint32_t address = 0;
  if (args.size() != 1) {
    ctx.err << "usage: line ADDR\n";
    return false;
  }
  if (!ParseAddress(ctx, args[0], &address)) return false;
  symbols::ElementHandle module = 0;
  const uint16_t line = symbols::FindLineForAddress(address, 1, 1, &module);
  if (!line) {
    ctx.err << "no line at " << Hex(address) << '\n';
    return false;
  }
  char file[300];
  symbols::GetModuleName(module, file, sizeof file);
  ctx.out << file << ' ' << line << '\n';
  return true;
}

bool CmdSymbols(CommandContext& ctx, const std::vector<std::string>&) {
  for (symbols::ElementHandle m = symbols::GetFirstModule(); m; m = symbols::NextElement(m)) {
    char name[80];
    symbols::GetModuleName(m, name, sizeof name);
    ctx.out << "Module: " << name << '\n';
    for (const symbols::ListItem& item : symbols::SymbolListItems(m)) ctx.out << item.text << '\n';
  }
  return true;
}

bool CmdTypes(CommandContext& ctx, const std::vector<std::string>&) {
  for (const symbols::ListItem& item : symbols::TypeListItems()) ctx.out << item.text << '\n';
  return true;
}

}  // namespace

void RegisterSymbolCommands() {
  RegisterCommand({"sym", "sym NAME", CmdSym});
  RegisterCommand({"addr2name", "addr2name ADDR", CmdAddr2Name});
  RegisterCommand({"line", "line ADDR", CmdLine});
  RegisterCommand({"symbols", "symbols", CmdSymbols});
  RegisterCommand({"types", "types", CmdTypes});
}

}  // namespace console
