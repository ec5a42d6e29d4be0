// Line tables: sorted records of 100 entries, duplicates, lines sharing an address, the
// overflow of a full record into the next, and the look-ups with their nearest and
// record-end rules and caches.
#include "platform/controls.h"
#include "platform/window.h"
#include "tests/symbols_db/db_fixture.h"

namespace symtest {
namespace {

using namespace symbols;

struct Pair {
  uint16_t line;
  uint32_t address;
};

std::vector<Pair> Entries(ElementHandle module) {
  std::vector<Pair> out;
  ForEachLine(
      module,
      [](uint16_t l, uint32_t a, void* c) -> int {
        static_cast<std::vector<Pair>*>(c)->push_back({l, a});
        return 1;
      },
      &out);
  return out;
}

int RecordCount(ElementHandle module) {
  int n = 0;
  for (ElementHandle r = GetFirstLineRecord(module); r; r = NextElement(r)) ++n;
  return n;
}

TEST_F(DbTest, InsertKeepsAddressOrderCountsDuplicatesAndOrdersLinesAtOneAddress) {
  const ElementHandle m = CreateModule("m");
  EXPECT_EQ(LineInstall(m, 10, 0x120), 1);
  EXPECT_EQ(LineInstall(m, 5, 0x100), 1);
  EXPECT_EQ(LineInstall(m, 7, 0x110), 1);
  EXPECT_EQ(LineInstall(m, 7, 0x110), 1);  // duplicate
  EXPECT_EQ(LineInstall(m, 9, 0x110), 1);
  EXPECT_EQ(LineInstall(m, 8, 0x110), 1);  // between 7 and 9 is not kept: before 9 only
  const std::vector<Pair> e = Entries(m);
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0].line, 5);
  EXPECT_EQ(e[1].line, 7);
  EXPECT_EQ(e[2].line, 8);
  EXPECT_EQ(e[3].line, 9);
  EXPECT_EQ(e[4].line, 10);
  EXPECT_EQ(LineTables().totalLines, 5u);
  EXPECT_EQ(LineTables().duplicates, 1u);
  // The record's layout.
  const ElementHandle rec = GetFirstLineRecord(m);
  EXPECT_EQ(ElementSize(rec), 830);
  LockedRecord r(rec);
  EXPECT_EQ(r.u16(6), 5);
  EXPECT_EQ(r.u16(8), 100);
  EXPECT_EQ(r.u16(10), 5);
  EXPECT_EQ(r.u16(12), 10);
  EXPECT_EQ(r.u32(14), 0x100u);
  EXPECT_EQ(r.u32(18), 0x120u);
  EXPECT_EQ(r.u16(22), 5);
  EXPECT_EQ(r.u32(26), 0x100u);
  uint16_t line = 0;
  uint32_t address = 0;
  ASSERT_EQ(GetFirstLine(m, &line, &address), 1);
  EXPECT_EQ(line, 5);
  EXPECT_EQ(address, 0x100u);
  EXPECT_EQ(GetFirstLine(CreateModule("empty"), &line, &address), 0);
}

TEST_F(DbTest, TwoLinesAtOneAddressAnswerTheHigherLine) {
  const ElementHandle m = CreateModule("m");
  LineInstall(m, 20, 0x200);
  LineInstall(m, 12, 0x200);
  LineInstall(m, 30, 0x210);
  const std::vector<Pair> e = Entries(m);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].line, 12);
  EXPECT_EQ(e[1].line, 20);
  EXPECT_EQ(FindLineForAddress(0x200, 0, 0, nullptr), 20);
}

TEST_F(DbTest, TheHundredAndFirstPairStartsOrFeedsTheNextRecord) {
  const ElementHandle up = CreateModule("up");
  for (uint16_t i = 0; i < 100; ++i) LineInstall(up, static_cast<uint16_t>(i + 1), 0x1000 + 2u * i);
  EXPECT_EQ(RecordCount(up), 1);
  LineInstall(up, 101, 0x1000 + 2u * 99);  // at the highest address: the next record
  EXPECT_EQ(RecordCount(up), 2);
  LineInstall(up, 200, 0x2000);
  EXPECT_EQ(Entries(up).size(), 102u);

  const ElementHandle down = CreateModule("down");
  for (uint16_t i = 0; i < 100; ++i) LineInstall(down, static_cast<uint16_t>(i + 1), 0x5000 + 4u * i);
  LineInstall(down, 500, 0x5002);  // lower: the highest entry moves on
  EXPECT_EQ(RecordCount(down), 2);
  const ElementHandle first = GetFirstLineRecord(down);
  const ElementHandle second = NextElement(first);
  {
    LockedRecord r(first);
    EXPECT_EQ(r.u16(6), 100);
    EXPECT_EQ(r.u32(18), 0x5000u + 4 * 98);  // highest address is the new last entry's
    EXPECT_EQ(r.u16(12), 500);               // the highest line is the new pair's
  }
  {
    LockedRecord r(second);
    EXPECT_EQ(r.u16(6), 1);
    EXPECT_EQ(r.u16(22), 100);
    EXPECT_EQ(r.u32(26), 0x5000u + 4 * 99);
  }
  EXPECT_EQ(LineTables().totalLines, 102u + 101u);
  // A duplicate of a full record's pair is refused and the record left as it was.
  LineInstall(down, 500, 0x5002);
  EXPECT_EQ(LineTables().duplicates, 1u);
  EXPECT_EQ(Entries(down).size(), 101u);
  EXPECT_EQ(FindLineForAddress(0x5002, 0, 0, nullptr), 500);
  EXPECT_EQ(FindLineForAddress(0x5000 + 4 * 99, 0, 1, nullptr), 100);
  // The pushed entry is found in the second record; the first record's end (now its
  // 99th entry) is found without the flag, because a record follows.
  EXPECT_EQ(FindLineForAddress(0x5000 + 4 * 98, 0, 0, nullptr), 99);
}

struct FindCase {
  uint32_t address;
  int nearest;
  int acceptEnd;
  uint16_t line;
};

TEST_F(DbTest, FindLineForAddressWithTheNearestAndRecordEndRules) {
  const ElementHandle m = CreateModule("m");
  LineInstall(m, 1, 0x100);
  LineInstall(m, 2, 0x108);
  LineInstall(m, 3, 0x110);
  const FindCase cases[] = {
      {0x100, 0, 0, 1}, {0x104, 0, 0, 0}, {0x104, 1, 0, 1}, {0x10A, 1, 0, 2},
      {0x110, 0, 0, 0},  // the last record's highest address needs acceptRecordEnd
      {0x110, 0, 1, 3}, {0x112, 1, 1, 0},  // above a record's range: no candidate
      {0x0FE, 1, 1, 0},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address << " " << c.nearest << c.acceptEnd);
    LineTables().lineCacheValid = false;
    EXPECT_EQ(FindLineForAddress(c.address, c.nearest, c.acceptEnd, nullptr), c.line);
  }
  // With a record behind it, the end address is found without the flag.
  for (uint16_t i = 3; i < 100; ++i) LineInstall(m, static_cast<uint16_t>(i + 1), 0x110 + 2u * i);
  LineInstall(m, 200, 0x400);
  ASSERT_EQ(RecordCount(m), 2);
  LineTables().lineCacheValid = false;
  EXPECT_EQ(FindLineForAddress(0x110 + 2 * 99, 0, 0, nullptr), 100);
}

TEST_F(DbTest, FindLineReportsTheModuleAndSearchesTheStartModuleFirst) {
  const ElementHandle a = CreateModule("a");
  const ElementHandle b = CreateModule("b");
  LineInstall(a, 1, 0x100);
  LineInstall(a, 2, 0x200);
  LineInstall(b, 7, 0x150);
  LineInstall(b, 8, 0x160);
  ElementHandle where = 0;
  EXPECT_EQ(FindLineForAddress(0x150, 0, 0, &where), 7);
  EXPECT_EQ(where, b);
  // Nearest: the higher candidate of all modules wins (b's 0x150 over a's 0x100).
  where = 0;
  EXPECT_EQ(FindLineForAddress(0x158, 1, 0, &where), 7);
  EXPECT_EQ(where, b);
  // The cache answers the same address; a different start module misses it.
  EXPECT_EQ(FindLineForAddress(0x158, 0, 0, nullptr), 7);
  where = a;
  EXPECT_EQ(FindLineForAddress(0x158, 0, 0, &where), 0);
  EXPECT_EQ(IsAddressOnLine(0x100, 0), 1);
  EXPECT_EQ(IsAddressOnLine(0x102, 0), 0);
}

TEST_F(DbTest, AddressForLineTakesTheNextLineWithCodeInTheSameRecord) {
  const ElementHandle m = CreateModule("m");
  LineInstall(m, 10, 0x100);
  LineInstall(m, 14, 0x108);
  LineInstall(m, 12, 0x110);
  uint32_t a = 0;
  ASSERT_EQ(FindAddressForLine(m, 14, &a, 0), 1);
  EXPECT_EQ(a, 0x108u);
  EXPECT_EQ(FindAddressForLine(m, 11, &a, 0), 0);
  ASSERT_EQ(FindAddressForLine(m, 11, &a, 1), 1);
  EXPECT_EQ(a, 0x108u);  // the first entry (in address order) with a greater line
  EXPECT_EQ(FindAddressForLine(m, 99, &a, 1), 0);
  // The cached variant answers a repeat from the cache, whatever nextIfMissing is.
  ASSERT_EQ(FindAddressForLineCached(m, 11, &a, 1), 1);
  a = 0;
  ASSERT_EQ(FindAddressForLineCached(m, 11, &a, 0), 1);
  EXPECT_EQ(a, 0x108u);
}

TEST_F(DbTest, FunctionFirstLineIsTheLowestLineInsideItsRange) {
  const ElementHandle m = CreateModule("m");
  const ElementHandle f = Func(m, "f", 0x200, 0x2FF);
  LineInstall(m, 3, 0x100);
  LineInstall(m, 21, 0x200);
  LineInstall(m, 20, 0x206);
  LineInstall(m, 25, 0x280);
  LineInstall(m, 40, 0x300);
  uint16_t line = 0;
  EXPECT_EQ(GetFunctionFirstLine(f, &line), 0x206u);
  EXPECT_EQ(line, 20);
  LockedRecord r(f);
  EXPECT_EQ(r.u16(47), 20);
  EXPECT_EQ(r.u32(51), 0x206u);
  const ElementHandle g = Func(m, "g", 0x900, 0x9FF);
  EXPECT_EQ(GetFunctionFirstLine(g, &line), 0u);
}

TEST_F(DbTest, ListLinesAddsUntilTheListBoxIsFull) {
  const ElementHandle m = CreateModule("m");
  LineInstall(m, 5, 0x1234);
  LineInstall(m, 6, 0x1240);
  LineInstall(m, 7, 0x1250);
  EXPECT_EQ(LineListText(5, 0x1234), "\tLINE     5\t addr:     1234");
  platform::HWND list = platform::CreateWindow("LISTBOX", "", platform::WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
  ASSERT_NE(list, 0u);
  platform::SetListBoxCapacity(list, 2);
  EXPECT_EQ(ListLines(list, m), 2);
  EXPECT_EQ(platform::SendMessage(list, platform::LB_GETCOUNT, 0, 0), 2);
}

}  // namespace
}  // namespace symtest
