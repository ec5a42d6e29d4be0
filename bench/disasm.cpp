// Cost of disassembling one program-window screen: 40 rows, with the symbol hooks off
// (what the backward scan and run control use) and with hooks that give a name for every
// address (the worst case of a paint). Also the one-line assembler for comparison.
// Leaves out the symbol database itself: its lookup cost is its own benchmark's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cpu16/asm.h"
#include "cpu16/disasm.h"
#include "cpu16/hooks.h"

namespace {

// A code window of mixed instructions, assembled once.
std::vector<uint8_t> MakeCode() {
  const char* lines[] = {
      "LDAA $10,X", "LDD #$1234", "STD $0010,Y", "BRA $1040", "JSR $12345", "BRCLR $10,X,$01,$1026",
      "PSHM D,X,CCR", "MAC 1,-1", "MOVB $1000,$2000", "LDAB E,Z", "ADDD #$10", "BNE $1000",
      "LBRA $4000", "COMW $1234", "BCLR $10,X,$80", "CPX #$100", "NOP", "LDX $1234", "JMP $100,Z",
      "STAA $1234",
  };
  std::vector<uint8_t> code;
  for (int round = 0; round < 3; ++round) {
    for (const char* line : lines) {
      std::string hex;
      if (!cpu16::Assemble(0x1000 + static_cast<uint32_t>(code.size()), line, hex)) continue;
      for (uint8_t b : cpu16::AsmHexToBytes(hex)) code.push_back(b);
    }
  }
  code.resize(code.size() + 8, 0x27);  // room for the last read
  return code;
}

bool AnyLabel(uint32_t address, std::string& name) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "label_%05X", static_cast<unsigned>(address));
  name = buf;
  return true;
}

bool AnySymbol(uint32_t, uint32_t address, std::string& name) { return AnyLabel(address, name); }

void DisassembleWindow(benchmark::State& state, bool names) {
  const std::vector<uint8_t> code = MakeCode();
  cpu16::ResetSymbolHooks();
  if (names) {
    cpu16::SymbolHooks hooks;
    hooks.findNameForAddress = AnyLabel;
    hooks.findSymbolName = AnySymbol;
    cpu16::SetSymbolHooks(hooks);
  }
  std::string text;
  for (auto _ : state) {
    uint32_t address = 0x1000;
    size_t offset = 0;
    for (int row = 0; row < 40; ++row) {
      const int n = cpu16::Disassemble(address, code.data() + offset, code.size() - offset, text);
      offset += n > 0 ? static_cast<size_t>(n) : 2;
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * 40);
  cpu16::ResetSymbolHooks();
}

void BM_DisasmWindowNoNames(benchmark::State& state) { DisassembleWindow(state, false); }
void BM_DisasmWindowWithNames(benchmark::State& state) { DisassembleWindow(state, true); }

void BM_AssembleLine(benchmark::State& state) {
  cpu16::ResetSymbolHooks();
  std::string hex;
  for (auto _ : state) {
    cpu16::Assemble(0x1000, "BRCLR $10,X,$01,$1026", hex);
    benchmark::DoNotOptimize(hex.data());
  }
}

BENCHMARK(BM_DisasmWindowNoNames);
BENCHMARK(BM_DisasmWindowWithNames);
BENCHMARK(BM_AssembleLine);

}  // namespace
