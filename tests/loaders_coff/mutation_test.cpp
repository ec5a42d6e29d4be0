// Damaged COFF files: a fixed sequence of byte mutations of complete programs of both
// dialects and byte orders (sections, line entries, symbols with auxiliary entries, tags,
// blocks, functions, files and the string table); each load must end without a crash, a
// hang or a read outside the file's tables.
#include "loaders/coff.h"
#include "symbols/lookup.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "tests/loaders/loader_fixture.h"
#include "tests/support/coff_writer.h"

namespace {

using namespace coffwriter;

std::string Standard(bool big, uint16_t magic) {
  Coff c(magic, big);
  // This header selects the 4-byte "Sierra" int and moves the section headers back by four bytes.
  // The length is explicit because the literal contains zero bytes.
  c.optional = std::string("\x01\x07\x00\x00", 4);
  c.Symbol(".file", 0, 0, kFile, Coff::AuxFile("dir/prog.c"), -2);
  const uint32_t tag = c.Symbol("_point", 0, kStruct, kStructTag, c.AuxTag(0, 4));
  c.Symbol("_x", 0, kShort, kMemberOfStruct);
  c.Symbol("_b", 16, 0, kBitField, c.AuxTag(0, 3));
  c.Symbol(".eos", 4, 0, kEndOfStruct, c.AuxTag(tag, 4));
  const uint32_t e = c.Symbol("_e", 0, kEnum, kEnumTag, c.AuxTag(0, 2));
  c.Symbol("_one", 1, 0, kEnumerator);
  c.Symbol(".eos", 2, 0, kEndOfStruct, c.AuxTag(e, 2));
  c.Symbol("_t", 0, kInt, kTypedef);
  c.Symbol("_gp", 0x3000, Pointer(kStruct), kExternal, c.AuxTag(tag, 4));
  c.Symbol("_arr", 0x3010, ArrayOf(kChar), kExternal, c.AuxArray(0, {8, 0, 0, 0}));
  const uint32_t main = c.Symbol("_main", 0x1000, FunctionOf(kInt), kExternal, c.AuxFunction(0, 0x20));
  c.Symbol(".bf", 0x1000, 0, kFunction, c.AuxLine(5));
  c.Symbol("_argc", 4, kInt, kArgument);
  c.Symbol("_rp", 2, kInt, kRegisterParam);
  c.Symbol(".bb", 0x1004, 0, kBlock);
  c.Symbol("_in", 0xFFF8, kChar, kAuto);
  c.Symbol(".eb", 0x1008, 0, kBlock);
  c.Symbol(".ef", 0x101F, 0, kFunction);
  // The name is longer than the eight characters that fit into a symbol record, so it goes to the
  // string table and damaged string offsets come into play.
  c.Symbol("a_very_long_name", 0x3100, kLong, kStatic);
  c.Symbol("_al", 0, 0, kAlias);
  c.sections = {Coff::Section{".text", 0x1000, {1, 2, 3, 4, 5, 6}, 0x20, {{main, 0}, {0x1000, 1}, {0x1004, 2}}, 0, false},
                Coff::Section{".bss", 0x2000, {}, 0x80, {}, 0, false}};
  return c.Build();
}

std::string Introl(bool big) {
  Coff c(kIntrol, big);
  c.sections = {Coff::Section{".text", 0x1000, {1, 2, 3, 4}, 0x20, {{0, 0}, {0x1000, 3}}, 0, false}};
  c.Introl("a/b.c", 0, 0, 0, 55, 0);
  c.Introl("int", 0, 0, 0, 20, 4);
  c.Introl("s", 4, 0, 3, 29, 0);
  c.Introl("m", 0, 1, 4, 52, 0);
  c.Introl("bf", 0x02000003, 1, 0, 53, 0);
  // One record for each of these tags, with the same small values. Type and link are both 1, the
  // number of the int record.
  for (int tag : {21, 22, 23, 24, 25, 26, 27, 30, 31, 54}) c.Introl("t", 1, 1, 1, tag, 3);
  c.Introl("f", 0x1000, 1, 0, 1, 0x10);
  c.Introl("", 0, 1, 1, 28, 0);
  c.Introl("p", 4, 2, 0, 51, 0);
  c.Introl("l", 6, 1, 0, 50, 0);
  c.Introl("", 0x1002, 0, 0, 7, 0);
  c.Introl("bl", 0x1002, 0, 0, 2, 0);
  c.Introl("", 0x1003, 0, 0, 8, 0);
  c.Introl("", 0x1004, 0, 0, 4, 0);
  c.Introl("g", 0x3000, 2, 0, 1, 0);
  return c.Build();
}

using CoffMutationTest = loadertest::LoaderTest;

TEST_F(CoffMutationTest, MutatedFilesEndCleanly) {
  // run % 5 picks the file and run % 3 the mode. Together they meet in 15 pairs, 200 times each
  // over the 3000 runs.
  const std::string goods[] = {Standard(false, kStandard), Standard(true, kStandard2), Standard(false, kFileLines),
                               Introl(false), Introl(true)};
  // With a fixed start value a failing run can be repeated exactly. An added or removed call of
  // next() changes the damage from that point on.
  uint32_t seed = 777;
  auto next = [&seed]() {
    // Unsigned arithmetic wraps at 32 bits by definition. The low bits of such a generator repeat
    // in short cycles, so the lowest eight are dropped from the result.
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int run = 0; run < 3000; ++run) {
    std::string file = goods[run % 5];
    // One to four edits for a file. The position runs from 2 to size - 1; the size check at the
    // end of the body keeps size - 2 above zero for the next remainder.
    for (int e = 0, edits = 1 + static_cast<int>(next() % 4); e < edits; ++e) {
      // Keep the magic most of the time so the damage reaches the tables.
      const size_t at = 2 + next() % (file.size() - 2);
      switch (next() % 4) {
        case 0: file[at] = static_cast<char>(next()); break;
        // The top bit is set, which makes counts, sizes and pointers very large or negative.
        case 1: file[at] = static_cast<char>(0x80 | next()); break;
        case 2: file[at] = 0; break;
        // Removes one to eight bytes and moves the rest up, so later tables no longer lie where
        // their pointers say. erase stops at the end of the string by itself.
        default: file.erase(at, 1 + next() % 8); break;
      }
      if (file.size() < 4) file = goods[0];
    }
    // Both results are acceptable for a damaged file, so the return value is ignored; what counts
    // is that the load comes back.
    LoadFrom(file, false, [run](std::FILE* f) { return loaders::LoadCoff(f, static_cast<int>(run % 3)); });
    for (const char* name : {"gp", "arr", "argc", "in", "g", "p", "l", "bl"}) {
      symbols::ElementHandle t = symbols::GetSymbolType(symbols::FindSymbolByName(0x1005, name));
      // Follows the type links that the damaged load left in the database. It takes eight steps at
      // most, because damaged references could form a loop.
      for (int depth = 0; t && depth < 8; ++depth) t = symbols::GetTypeType(t, 1);
    }
    symbols::ResetSymbolDatabase();
    Boxes();
  }
}

}  // namespace
