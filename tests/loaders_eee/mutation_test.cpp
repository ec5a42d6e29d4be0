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

std::string Fixture() {
  Module m;
  m.name = "mut";
  m.data = Asp(0, 0x1000) + Re(2) + Ld({1, 2, 3, 4, 5, 6, 7, 8}) + Asg();
  m.section = St(0, "ASP", "code") + Ass(0, 16);
  m.external = Public(1, "_main", 0, 0x1000) + Public(2, "mut.g", 15, 0x1008);
  m.debug = Bb(1, "mut") + Nn(1, "B") + Struct(256, 'S', 2, {{4, "b", 0}}) + Nn(2, "D") +
            Struct(257, 'S', 6, {{256, "base", 0}, {258, "bits", 16}}) + Ty(258, 'g', Nums({4, 3})) +
            Nn(3, "E") + Enum(259, 2, {"a", "b"}) + Ty(260, 'A', Nums({257, 0, 3})) + Ty(261, 'T', Num(260)) +
            Ty(262, 'P', Num(257)) + Be() + Bb(3, "mut") + Nn(7, "gv") + Atn(7, 261, 3) + Asn(7, 0x2000) +
            Function(4, "main", 4, 0x1000, 1) + Nn(4, "arg") + Atn(4, 262, 1, {4}) + Auto(5, "d", 257, 0xFFF0) +
            ClassRecord({Value('T'), Value('h'), NameItem("D"), Value('b'), Value(0), NameItem("B"), Value(0),
                         NameItem("B"), Value('m'), Value(0), NameItem("get"), NameItem("get__1DFv"), Value(0),
                         Value('s')}) +
            Function(6, "", 0, 0x1004, 0) + Auto(6, "e", 259, 0xFFEE) + Be({0x1006}) + Be({0x1008}) + Be() +
            Bb(5, "mut.c") + Line(1, 0x1000) + Line(2, 0x1004) + Be();
  return File({m, m});
}

using EeeMutationTest = loadertest::LoaderTest;

TEST_F(EeeMutationTest, MutatedFixturesEndCleanly) {
  const std::string good = Fixture();
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int run = 0; run < 3000; ++run) {
    std::string file = good;
    int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits; ++e) {
      size_t at = next() % file.size();
      switch (next() % 3) {
        case 0: file[at] = static_cast<char>(next()); break;
        case 1: file[at] = static_cast<char>(0x80 + next() % 0x80); break;
        default: file.erase(at, 1 + next() % 8); break;
      }
      if (file.empty()) file = good;
    }
    std::FILE* f = Memory(file);
    loaders::ResetLoaders();
    loaders::Loaders().keptOpen = f;
    symbols::PrepareLoad();
    loaders::LoadIeee695(f, static_cast<int>(run % 3));
    symbols::FinishLoad();
    for (const char* name : {"d", "e", "arg", "gv"}) {
      symbols::ElementHandle s = symbols::FindSymbolByName(0x1005, name);
      if (!s) continue;
      symbols::ElementHandle t = symbols::GetSymbolType(s);
      expr::CxxHooks& hooks = expr::GetCxxHooks();
      if (t && hooks.getBaseClass) {
        hooks.getBaseClass(t, "B");
        char name[72];
        uint32_t h = hooks.findMethod(t, name, 64);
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
      for (int start = 1, n = 0; n < 20 && loaders::NextCxxMethod(start, &method, &linkage); start = 0, ++n) {
      }
    }
    symbols::ResetSymbolDatabase();
    Boxes();
  }
}

}  // namespace
