// Damaged Intel OMF files: a fixed sequence of byte mutations of a complete program (code,
// publics, a procedure with parameters, a block, locals, lines and every type leaf). Half
// of the runs give the damaged record a correct checksum again, so the damage reaches the
// field readers; each run must end without a crash, a hang or a read outside the record.
#include "loaders/omf.h"
#include "symbols/lookup.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "tests/loaders/loader_fixture.h"
#include "tests/support/omf_writer.h"

namespace {

using namespace omfwriter;

// Kept without length and checksum, so that a record can be damaged either before or after Record
// frames it.
struct Rec {
  int type;
  std::string body;
};

std::vector<Rec> Fixture() {
  const std::string types =
      List(TRef(6) + TRef(32) + TRef(3)) + List(Str("lo") + Str("next") + Str("big")) + StructType(8, 3, "pair") +
      PointerType(2, TRef(34)) + ArrayType(20, TRef(6)) + List(TRef(6) + TRef(6)) + ProcedureType(TRef(6), 2) +
      List(Str("red") + Str("green")) + List(Num(1) + Num(200)) + EnumType("colour") + BitFieldType(5, 3, "flags") +
      B(0x5B) + End() + B(0x5D) + End() + B(0x5E) + End() + B(0x6C) + End() + B(0x6D) + End() + B('a') + B('d');
  // Order matters here: locals belong to the procedure or block opened before them, and type
  // numbers count from 32 in the order of the leaves, so TRef(34) is the structure and TRef(36)
  // the array.
  return {{0x02, Name("m") + Name("v")},
          {0x10, Name("mut")},
          {0x14, types},
          {0x06, B(kCode) + W(0x1000) + "\x01\x02\x03\x04"},
          {0x06, B(kWide) + L(0x12000) + "\x05\x06"},
          {0x16, B(kCode) + W(0x1000) + Name("main") + TRef(38) + W(0x2000) + Name("tab") + TRef(36)},
          {0x0A, Name("main") + B(kCode) + W(0x1000) + W(0x20) + B(0x40) + Index(38) + W(2) + W(4)},
          {0x12, B(kStack) + W(4) + Name("a") + TRef(6) + B(kStack) + W(6) + Name("b") + TRef(41) + B(kStack | 0x20) +
                     W(0xFFF8) + Name("p") + TRef(34) + B(kCode) + W(0x3000) + Name("bits") + B(0x6D) + Num(3) +
                     Num(2) + End()},
          {0x0A, Name("") + B(kCode) + W(0x1004) + W(8) + B(0)},
          {0x12, B(kStack) + W(0xFFF0) + Name("inner") + TRef(42)},
          {0x0C, ""},
          {0x0C, ""},
          {0x08, B(kCode) + W(0x1000) + W(10) + W(0x1004) + W(11)},
          {0x18, Name("ext")},
          {0x20, B(1)},
          {0x22, B(0)},
          {0x04, B(0) + B(0)},
          {0x0E, ""}};
}

using OmfMutationTest = loadertest::LoaderTest;

TEST_F(OmfMutationTest, MutatedFilesEndCleanly) {
  const std::vector<Rec> good = Fixture();
  // A fixed seed and 32-bit wraparound give the same damage on each run, so a failure can be
  // repeated.
  uint32_t seed = 4242;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short cycles; dropping 8 of them keeps the
    // remainders below from falling into a pattern.
    return seed >> 8;
  };
  for (int run = 0; run < 3000; ++run) {
    std::vector<Rec> records = good;
    const bool reframe = run % 2 == 0;
    std::string file;
    const size_t victim = next() % records.size();
    for (size_t i = 0; i < records.size(); ++i) {
      std::string framed = Record(records[i].type, records[i].body);
      if (i == victim) {
        // On even runs the damage goes into the body, which is then framed anew; on odd runs it
        // goes into the finished record, where type, length and checksum can be hit as well.
        std::string& target = reframe ? records[i].body : framed;
        // The test for an empty target comes before the remainder by its size: the block end
        // records have no body, and that would divide by 0.
        for (int e = 0, edits = 1 + static_cast<int>(next() % 3); e < edits && !target.empty(); ++e) {
          const size_t at = next() % target.size();
          switch (next() % 3) {
            case 0: target[at] = static_cast<char>(next()); break;
            // Gives 0x5B to 0x72, a range that holds the leaf bytes the fixture writes out, so one
            // leaf can turn into another.
            case 1: target[at] = static_cast<char>(0x5B + next() % 0x18); break;
            default: target.erase(at, 1 + next() % 4); break;
          }
        }
        if (reframe) framed = Record(records[i].type, records[i].body);
      }
      file += framed;
    }
    LoadFrom(file, false, [](std::FILE* f) { return loaders::LoadOmf(f); });
    for (const char* name : {"a", "b", "p", "bits", "inner", "main", "tab"}) {
      symbols::ElementHandle t = symbols::GetSymbolType(symbols::FindSymbolByName(0x1005, name));
      // Follows the members first and the type behind them when there are none. Damaged references
      // can form a circle, hence the limit of 8 steps.
      for (int depth = 0; t && depth < 8; ++depth) t = symbols::GetTypeMember(t) ? symbols::GetTypeMember(t) : symbols::GetTypeType(t, 1);
    }
    symbols::ResetSymbolDatabase();
    Boxes();
  }
}

}  // namespace
