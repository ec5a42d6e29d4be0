// Damaged Cosmic files: a fixed sequence of byte mutations of a complete program in both
// byte orders (sections, line table, debug section with structures, arrays, pointers and
// function blocks, low-level symbols); each load must end without a crash, a hang or a read
// outside the debug section, and every type it made must be walkable.
#include "loaders/cosmic.h"
#include "symbols/lookup.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "tests/loaders/loader_fixture.h"
#include "tests/support/cosmic_writer.h"

namespace {

using namespace cosmicwriter;

std::string Fixture(bool little) {
  File f;
  f.little = little;
  std::vector<uint8_t> code(64, 0x4C);
  code[0] = 0x37, code[1] = 0x3F, code[2] = 0xFF, code[3] = 0xF0;
  Debug d(little);
  const uint32_t inner = d.Run({{"x", '\t', 0, 16}, {"p", '\t', 2, 72, Steps({kPointer}), {0}}});
  const uint32_t outer = d.Run({{"in", '\t', 0, 72, 0, {inner}}, {"arr", '\t', 4, 8, Steps({kArray, kArray}), {2, 3}},
                                {"bf", '\t', 10, 25, 0, {0x0203}}});
  const uint32_t module = d.Module("src\\m.c", {{"g", 8, 0x3000, 72, Steps({kPointer, kArray}), {4, outer}}},
                                   {{"f", {{"a", 7, 0, 16}, {"b", 2, 2, 32}, {"l", 3, 4, 72, 0, {outer}}, {"r", 4, 1, 9}}}});
  f.sections = {Section{".text", 0x1000, 0x1000, code}, Section{"debug", 0, 0, d.b.data}};
  f.lines = {{static_cast<uint16_t>(module), 64, 0, "src\\m.c"},
             {0x1000, 32, 1, "src\\m.c~f:3"},
             {0x1004, 8, 1, "src\\m.c~f:4"},
             {0x103E, 4, 1, "src\\m.c~f:5"},
             {0x1040, 16, 1, "src\\m.c~f:6"}};
  f.low = {{0, 0, "\tsrc/m.c"}, {0x10, 1, "_lbl"}};
  return f.Build();
}

int Walk(symbols::ElementHandle type, void*) {
  for (int depth = 0; type && depth < 16; ++depth) type = symbols::GetTypeMember(type) ? symbols::GetTypeMember(type) : symbols::GetTypeType(type, 1);
  return 1;
}

using CosmicMutationTest = loadertest::LoaderTest;

TEST_F(CosmicMutationTest, MutatedFilesEndCleanly) {
  const std::string goods[] = {Fixture(false), Fixture(true)};
  uint32_t seed = 99;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int run = 0; run < 3000; ++run) {
    std::string file = goods[run % 2];
    for (int e = 0, edits = 1 + static_cast<int>(next() % 4); e < edits; ++e) {
      const size_t at = 1 + next() % (file.size() - 1);
      switch (next() % 4) {
        case 0: file[at] = static_cast<char>(next()); break;
        case 1: file[at] = static_cast<char>(next() % 4); break;
        case 2: file[at] = static_cast<char>(0xFF); break;
        default: file.erase(at, 1 + next() % 8); break;
      }
      if (file.size() < 2) file = goods[0];
    }
    LoadFrom(file, false, [run](std::FILE* f) { return loaders::loadCosmic(f, static_cast<int>(run % 3)); });
    symbols::WalkTypes(Walk, nullptr);
    symbols::ResetSymbolDatabase();
    Boxes();
  }
}

}  // namespace
