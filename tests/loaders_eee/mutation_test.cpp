// Damaged IEEE-695 files: a fixed sequence of byte mutations of a complete fixture (code,
// publics, blocks, lines, types and a C++ class) is loaded, every type is then completed
// and the class readers are asked; each run must end without a crash or a hang.
#include "expr/expr.h"
#include "loaders/eee.h"
#include "loaders/load_state.h"
#include "symbols/lookup.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "tests/loaders/loader_fixture.h"
#include "tests/loaders_eee/writer.h"

namespace {

using namespace eeewriter;

// The module goes into the file twice, so the undamaged input already repeats each name, type
// index and address.
std::string Fixture() {
  Module m;
  m.name = "mut";
  m.data = Sb(1) + Asp(1, 0x1000) + Re(2) + Ld({1, 2, 3, 4, 5, 6, 7, 8}) + Asg();
  m.section = St(1, "ASP", "code") + Ass(1, 16);
  m.external = Public(0x20, "_main", kCode, 0x1000) + Public(0x21, "mut.g", kCode, 0x1008) + Public(0x22, "_gv", 0, 0x2000);
  // Types refer to one another across blocks and ahead of their definition: 257 uses 300 from the
  // global block and 258, which is defined only after it, and gv reaches 257 through 261 and 260.
  m.debug = Bb2() + NamedTy(300, 0x20, "G", 'R', Subrange(-3, 9, true, 1)) + Be() + Bb1("mut") +
            NamedTy(256, 0x21, "B", 'S', Members(2, {{"b", kShort, 0}})) +
            NamedTy(257, 0x22, "D", 'S', Members(6, {{"base", 256, 0}, {"bits", 258, 16}, {"r", 300, 5}})) +
            Ty(258, 0, 'g', BitField(true, 3, kShort)) + NamedTy(259, 0x23, "E", 'N', Enumerators(2, {{"a", 0}, {"b", -1}})) +
            Ty(260, 0, 'A', Nums({257, 0, 3})) + Ty(261, 0, 'T', Num(260)) + Ty(262, 0, 'P', Num(257)) +
            NamedTy(263, 0x24, "main", 'x', Procedure(kShort, {262})) +
            NamedTy(264, 0x25, "R", 'G', GMembers(2, {{"m", kUShort, 0, 4}, {"w", kUShort, 4, 12}})) + Be() + Bb3("mut") +
            Global(0x26, "gv", 261, 0x2000) + Bb4("main", 263, 0x1000) + Auto(0x27, "arg", 262, 4) +
            Auto(0x28, "d", 257, -16) +
            ClassRecord({Value('T'), Value('h'), NameItem("D"), Value('b'), Value(0), NameItem("B"), Value(0),
                         NameItem("B"), Value('m'), Value(0), NameItem("get"), NameItem("get__1DFv"), Value(0),
                         Value('s')}) +
            Block(0x1004) + Auto(0x29, "e", 259, -18) + Be(0x1006) + Be(0x1008) + Be() + Bb5("mut.c") + Nn(0x2A, "") +
            Line(0x2A, 1, 0x1000) + Line(0x2A, 2, 0x1004) + Be();
  return File({m, m});
}

using EeeMutationTest = loadertest::LoaderTest;

// Load results are ignored because a damaged file may rightly be refused; the test passes by
// reaching its end.
TEST_F(EeeMutationTest, MutatedFixturesEndCleanly) {
  const std::string good = Fixture();
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    // The low bits of this generator repeat quickly (the lowest simply alternates), so they are
    // shifted out before the small modulos below use the value.
    return seed >> 8;
  };
  for (int run = 0; run < 3000; ++run) {
    std::string file = good;
    int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits; ++e) {
      size_t at = next() % file.size();
      switch (next() % 3) {
        case 0: file[at] = static_cast<char>(next()); break;
        // Bytes from 0x80 up lead multi-byte numbers (82 01 00 is 256) and records (F0, F2, F8),
        // so this case aims at the structure.
        case 1: file[at] = static_cast<char>(0x80 + next() % 0x80); break;
        // Erasing shifts everything behind it; near the end, erase stops at the last byte.
        default: file.erase(at, 1 + next() % 8); break;
      }
      // An empty string would make the next edit's modulo divide by zero.
      if (file.empty()) file = good;
    }
    loaders::ResetLoaders();
    // The load mode cycles through 0, 1 and 2, giving each 1000 runs.
    LoadFrom(file, true, [run](std::FILE* f) { return loaders::LoadIeee695(f, static_cast<int>(run % 3)); });
    for (const char* name : {"d", "e", "arg", "gv"}) {
      // 0x1005 lies in the nested block 0x1004 to 0x1006, where e is in scope along with main's d
      // and arg.
      symbols::ElementHandle s = symbols::FindSymbolByName(0x1005, name);
      if (!s) continue;
      symbols::ElementHandle t = symbols::GetSymbolType(s);
      expr::CxxHooks& hooks = expr::GetCxxHooks();
      if (t && hooks.getBaseClass) {
        hooks.getBaseClass(t, "B");
        char name[72];
        uint32_t h = hooks.findMethod(t, name, 64);
        // The cap ends the walk even if damage has made the method chain circular.
        for (int n = 0; h && n < 20; ++n) h = hooks.nextMethod(t, h, name, 64);
      }
      for (int depth = 0; t && depth < 8; ++depth) {
        std::string base;
        loaders::GetCxxBaseClass(symbols::GetTypeExtVal(t), &base);
        t = symbols::GetTypeMember(t);
      }
    }
    symbols::ElementHandle tag = symbols::FindSymbolByName(0, "D");
    if (tag && loaders::SeekCxxClass(symbols::GetSymbolValue(tag))) {
      std::string method, linkage;
      // start is 1 for the first call only, then 0 to continue from there.
      for (int start = 1, n = 0; n < 20 && loaders::NextCxxMethod(start, &method, &linkage); start = 0, ++n) {
      }
    }
    symbols::ResetSymbolDatabase();
    Boxes();
  }
}

}  // namespace
