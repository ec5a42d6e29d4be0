// The searches: scope of the reference address, two block levels, the frame-relative rule,
// pass 2 over every module's tree, LookupName's order, the no-name cache and the
// use-symbols switch.
#include <cstring>

#include "cpu16/hooks.h"
#include "target/register_model.h"
#include "tests/symbols_db/db_fixture.h"

namespace symtest {
namespace {

using namespace symbols;

class LookupTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    target::ResetRegisterModel();
    SetStackRegisterName("Z");
    target::SetRegister("Z", 0x7F00, 0, 0);
    // Module a: global g (0x2000), function fa [0x1000,0x10FF] with param p (+4), local l
    // (-2), block b1 [0x1010,0x1050] with x, child c1 [0x1020,0x1030] with x (shadowing),
    // grandchild d [0x1024,0x1028] with deep (never seen: only two levels).
    a = CreateModule("a");
    ModSym(a, "g", 0x2000);
    ModSym(a, "shared", 0x2100);
    fa = Func(a, "fa", 0x1000, 0x10FF);
    ScopeSym(fa, "p", 4, kKindParam);
    ScopeSym(fa, "l", static_cast<uint32_t>(-2), kKindLocal);
    ScopeSym(fa, "reg", 3, kKindLocal, kClassRegister);
    b1 = Block(fa, 0x1010, 0x1050);
    ScopeSym(b1, "x", 2, kKindBlock);
    c1 = Block(b1, 0x1020, 0x1030);
    ScopeSym(c1, "x", 3, kKindBlock);
    d = Block(c1, 0x1024, 0x1028);
    ScopeSym(d, "deep", 1, kKindBlock);
    // Module b: its own "shared" and a function fb [0x3000,0x30FF].
    b = CreateModule("b");
    ModSym(b, "shared", 0x4100);
    ModSym(b, "onlyb", 0x4200);
    fb = Func(b, "fb", 0x3000, 0x30FF);
    FinishLoad();
    Boxes();
  }
  ElementHandle a = 0, b = 0, fa = 0, fb = 0, b1 = 0, c1 = 0, d = 0;
};

struct NameCase {
  uint32_t at;
  const char* name;
  bool found;
  uint32_t value;
};

TEST_F(LookupTest, NameToValueFollowsTheScopeOfTheAddress) {
  const NameCase cases[] = {
      {0x1025, "x", true, 3},            // the child block shadows its parent
      {0x1040, "x", true, 2},             // outside the child
      {0x1060, "x", false, 0},            // outside both blocks
      {0x1025, "deep", false, 0},         // a third level is not searched
      {0x1000, "p", true, 4},             // raw value, not the address
      {0x1000, "shared", true, 0x2100},   // own module's tree before the others
      {0x3000, "shared", true, 0x4100},
      {0x5000, "shared", true, 0x2100},   // no function: pass 2 in module order
      {0x1000, "onlyb", true, 0x4200},    // pass 2 reaches other modules
      {0x3000, "p", false, 0},            // another function's parameter
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.at << " " << c.name);
    uint32_t value = 0xDEAD;
    EXPECT_EQ(FindSymbolValue(c.at, c.name, &value), c.found ? 1 : 0);
    if (c.found) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST_F(LookupTest, ValueToNameAddsTheFramePointerInTheFunctionOfThePc) {
  char name[70];
  target::SetPcInImage(0x1025, 0);
  ASSERT_EQ(target::GetPC(), 0x1025u);
  // Frame-relative: 0x7F00 + 4 is the parameter, 0x7F00 - 2 the local, 0x7F00 + 3 the
  // child block's x (blocks first), 0x7F00 + 2 the outer block's.
  ASSERT_EQ(FindSymbolName(0x7F04, name), 1);
  EXPECT_STREQ(name, "p");
  ASSERT_EQ(FindSymbolName(0x7EFE, name), 1);
  EXPECT_STREQ(name, "l");
  ASSERT_EQ(FindSymbolName(0x7F03, name), 1);
  EXPECT_STREQ(name, "x");
  ASSERT_EQ(FindSymbolName(0x7F02, name), 1);
  EXPECT_STREQ(name, "x");
  // Outside [lowest + frame, highest + frame] the function is skipped: the tree answers.
  ASSERT_EQ(FindSymbolName(0x2000, name), 1);
  EXPECT_STREQ(name, "g");
  ASSERT_EQ(FindSymbolName(0x4200, name), 1);
  EXPECT_STREQ(name, "onlyb");
  EXPECT_EQ(FindSymbolName(0x7F01, name), 0);  // "deep" is three levels down
  // Beyond the function's own range [lowest, highest] it is not searched at all.
  EXPECT_EQ(FindSymbolName(0x7F05, name), 0);
  // Elsewhere the locals are not in scope.
  target::SetPcInImage(0x3000, 0);
  EXPECT_EQ(FindSymbolName(0x7F04, name), 0);
  // The register fall-back is asked last.
  SetRegisterNameHooks(
      [](uint32_t address, char* n) -> int {
        if (address != 0xFFA00) return 0;
        std::strcpy(n, "SIMCR");
        return 1;
      },
      nullptr);
  ASSERT_EQ(FindSymbolName(0xFFA00, name), 1);
  EXPECT_STREQ(name, "SIMCR");
}

TEST_F(LookupTest, LookupNameGivesAddressesThenFunctionStartsThenRegisters) {
  target::SetPcInImage(0x1000, 0);
  uint32_t value = 0;
  ASSERT_EQ(LookupName("p", &value), 1);
  EXPECT_EQ(value, 0x7F04u);  // frame-relative: value + frame pointer
  ASSERT_EQ(LookupName("g", &value), 1);
  EXPECT_EQ(value, 0x2000u);
  ASSERT_EQ(LookupName("fb", &value), 1);
  EXPECT_EQ(value, 0x3000u);
  EXPECT_EQ(LookupName("reg", &value), 0);  // a register variable has no address
  EXPECT_EQ(LookupName("nothing", &value), 0);
  SetRegisterNameHooks(nullptr, [](const char* n, uint32_t* v) -> int {
    if (std::strcmp(n, "PORTE") != 0) return 0;
    *v = 0xFFA11;
    return 1;
  });
  ASSERT_EQ(LookupName("PORTE", &value), 1);
  EXPECT_EQ(value, 0xFFA11u);
  // The assembler's hook reaches the same function.
  uint32_t v2 = 0;
  ASSERT_TRUE(cpu16::LookupName("g", v2));
  EXPECT_EQ(v2, 0x2000u);
}

TEST_F(LookupTest, EverythingIsSilentWhileSymbolsAreSwitchedOff) {
  SetUseSymbols(0);
  uint32_t value = 0;
  char name[70];
  EXPECT_EQ(FindSymbolValue(0x1000, "g", &value), 0);
  EXPECT_EQ(FindSymbolName(0x2000, name), 0);
  EXPECT_EQ(LookupName("fb", &value), 0);
  EXPECT_EQ(FindNameForAddress(0x2000, name), 0);
  EXPECT_EQ(SymbolDatabase().noName[0].age, 0);  // nothing cached either
  SetUseSymbols(1);
  EXPECT_EQ(FindNameForAddress(0x2000, name), 1);
}

TEST_F(LookupTest, NameForAddressFindsModuleSymbolsAndFunctionStarts) {
  char name[70];
  ASSERT_EQ(FindNameForAddress(0x2000, name), 1);
  EXPECT_STREQ(name, "g");
  ASSERT_EQ(FindNameForAddress(0x3000, name), 1);
  EXPECT_STREQ(name, "fb");
  std::string hooked;
  ASSERT_TRUE(cpu16::FindNameForAddress(0x1000, hooked));
  EXPECT_EQ(hooked, "fa");
  EXPECT_EQ(FindNameForAddress(0x1002, name), 0);
}

TEST_F(DbTest, NoNameCacheReplacesTheLeastRecentlyAskedAddress) {
  const ElementHandle m = CreateModule("m");
  ModSym(m, "named", 0x5000);
  char name[70];
  EXPECT_EQ(FindNameForAddress(0x100, name), 0);
  int used = 0;
  for (const NoNameEntry& e : SymbolDatabase().noName) used += e.age != 0;
  EXPECT_EQ(used, 1);
  for (uint32_t i = 1; i < 100; ++i) FindNameForAddress(0x100 + 2 * i, name);
  // Ask the first again: it becomes the most recent; 0x102 is now the oldest.
  FindNameForAddress(0x100, name);
  FindNameForAddress(0x9000, name);  // the 101st distinct address
  bool has100 = false, has102 = false, has9000 = false;
  for (const NoNameEntry& e : SymbolDatabase().noName) {
    has100 |= e.age && e.address == 0x100;
    has102 |= e.age && e.address == 0x102;
    has9000 |= e.age && e.address == 0x9000;
  }
  EXPECT_TRUE(has100);
  EXPECT_FALSE(has102);
  EXPECT_TRUE(has9000);
  // A cached address answers "no name" at once, even after a symbol got that value; a
  // clear empties the cache.
  EXPECT_EQ(FindNameForAddress(0x5000, name), 1);
  ModSym(m, "late", 0x9000);
  EXPECT_EQ(FindNameForAddress(0x9000, name), 0);
  ClearNoNameCache();
  EXPECT_EQ(FindNameForAddress(0x9000, name), 1);
  EXPECT_STREQ(name, "late");
}

TEST_F(DbTest, NoNameCacheIsEmptiedWhenTheAgeCounterWraps) {
  char name[70];
  FindNameForAddress(0x100, name);
  SymbolDatabase().noNameCounter = 0xFFFF;
  FindNameForAddress(0x100, name);  // the hit wraps the counter
  for (const NoNameEntry& e : SymbolDatabase().noName) EXPECT_EQ(e.age, 0);
  FindNameForAddress(0x100, name);
  EXPECT_EQ(SymbolDatabase().noName[0].age, 1);
}

TEST_F(DbTest, SymbolMatchByNameByValueAndBadMode) {
  const ElementHandle m = CreateModule("m");
  const ElementHandle s = ModSym(m, "abc", 0x42);
  uint32_t value = 0;
  char name[70] = "abc";
  EXPECT_EQ(SymbolMatch(s, &value, name, 1), 1);
  EXPECT_EQ(value, 0x42u);
  std::strcpy(name, "abd");
  EXPECT_EQ(SymbolMatch(s, &value, name, 1), 0);
  value = 0x42;
  name[0] = 0;
  EXPECT_EQ(SymbolMatch(s, &value, name, 0), 1);
  EXPECT_STREQ(name, "abc");
  value = 0x43;
  EXPECT_EQ(SymbolMatch(s, &value, name, 0), 0);
  Boxes();
  EXPECT_EQ(SymbolMatch(s, &value, name, 2), 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[Internal error] SymbolMatch(): Invalid Type"});
}

}  // namespace
}  // namespace symtest
