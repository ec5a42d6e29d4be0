// The type table: the direct table and the spare record, renaming refused, typedef and
// alias following, deferred completion at most once, the inverted setter results and the
// base types.
#include <cstring>

#include "tests/symbols_db/db_fixture.h"

namespace symtest {
namespace {

using namespace symbols;

// Low numbers such as 5 are found in the direct table, so a repeat costs no record. For 0x1234 a
// repeat does use up a new record, which is kept as the spare and does not raise the count.
TEST_F(DbTest, CreatingAPresentNumberLeavesASpareThatTheNextNewTypeReuses) {
  const ElementHandle a = CreateType(5, "long");
  EXPECT_EQ(CreateType(5, "long"), a);  // direct table: no allocation at all
  EXPECT_EQ(TypeTable().spare, 0u);
  EXPECT_EQ(FindType(5), a);
  const ElementHandle big = CreateType(0x1234, "big");
  EXPECT_EQ(CreateType(0x1234, nullptr), big);
  const ElementHandle spare = TypeTable().spare;
  ASSERT_NE(spare, 0u);
  EXPECT_EQ(TypeTable().count, 2u);
  const ElementHandle next = CreateType(0x2000, nullptr);
  // The spare is handed out under the new number, so its index must read 0x2000 and nothing of the
  // earlier attempt.
  EXPECT_EQ(next, spare);
  EXPECT_EQ(TypeTable().spare, 0u);
  EXPECT_EQ(GetTypeIndex(next), 0x2000u);
  EXPECT_EQ(FindType(0x2000), next);
  EXPECT_EQ(FindType(0x2001), 0u);
  EXPECT_EQ(ElementSize(a), 51);
  EXPECT_EQ(RecordTag(a), kTagType);
  char name[70];
  EXPECT_EQ(GetTypeName(big, name, 0), 1);
  EXPECT_STREQ(name, "big");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(DbTest, RenamingIsRefusedAndTheFirstNameStays) {
  const ElementHandle t = CreateType(40, "alpha");
  // Setting the same name again is no renaming: it returns 0 without a message, while a different
  // name returns -1.
  EXPECT_EQ(SetTypeName(t, "alpha"), 0);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(SetTypeName(t, "beta"), -1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[Attention] Renaming of 'type'.\n'alpha' => beta'\nIgnored!"});
  char name[70];
  GetTypeName(t, name, 0);
  EXPECT_STREQ(name, "alpha");
  // CreateType with another name on the same number asks the same way.
  CreateType(40, "gamma");
  EXPECT_EQ(Boxes().size(), 1u);
  const ElementHandle u = CreateType(41, nullptr);
  // An empty name counts as no name, so the type stays nameless and can still be given its first
  // real name afterwards.
  EXPECT_EQ(SetTypeName(u, ""), 0);
  EXPECT_EQ(GetTypeName(u, name, 0), 0);
  const std::string longName(20, 'q');
  SetTypeName(u, longName.c_str());
  GetTypeName(u, name, 8);
  EXPECT_STREQ(name, "qqqqqqqq");
}

// The links run ptr to T2 to T1 to short. With 1 as second argument GetTypeType goes on through
// the typedefs to short; with 0 it returns the stored link, T2.
TEST_F(DbTest, TypedefsAreFollowedAndAliasesPassedForTheValue) {
  const ElementHandle i = CreateType(3, "short");
  SetTypeValue(i, 2);
  const ElementHandle t1 = CreateType(100, "T1");
  SetTypeClass(t1, kTypeClassTypedef);
  SetTypeType(t1, i);
  const ElementHandle t2 = CreateType(101, "T2");
  SetTypeClass(t2, kTypeClassTypedef);
  SetTypeType(t2, t1);
  const ElementHandle ptr = CreateType(102, nullptr);
  SetTypeClass(ptr, 4);
  SetTypeType(ptr, t2);
  EXPECT_EQ(GetTypeType(ptr, 1), i);
  EXPECT_EQ(GetTypeType(ptr, 0), t2);
  const ElementHandle al = CreateType(103, nullptr);
  SetTypeClass(al, kTypeClassAlias);
  SetTypeType(al, t2);
  // The value comes from the end of the path: alias to T2 to T1 to short, whose value is 2.
  EXPECT_EQ(GetTypeValue(al), 2u);
  // A loop in bad debug information ends.
  SetTypeType(i, t2);
  SetTypeClass(i, kTypeClassTypedef);
  // The path now runs short to T2 to T1 and back to short. No result is compared; the test passes
  // if both calls return.
  GetTypeType(ptr, 1);
  GetTypeValue(al);
}

struct Completion {
  uint32_t position;
  uint32_t number;
};
// The completer lambda captures nothing, so it records its calls here, and the test empties the
// list before it starts.
std::vector<Completion> g_completions;

TEST_F(DbTest, DeferredTypeIsCompletedOnceWhenASymbolHandsItOut) {
  g_completions.clear();
  SetTypeCompleter([](uint32_t p, uint32_t n) { g_completions.push_back({p, n}); });
  const ElementHandle t = CreateTypeAt(0x77, 0x1234);
  ASSERT_NE(t, 0u);
  EXPECT_EQ(GetTypePos(t), 0x1234u);
  const ElementHandle m = CreateModule("m");
  const ElementHandle f = Func(m, "f", 0, 10);
  const ElementHandle s = ScopeSym(f, "v", 0, kKindLocal);
  // SetSymbolType takes the type number 0x77, whereas GetSymbolType returns the handle of that
  // type's record.
  EXPECT_EQ(SetSymbolType(s, 0x77), 1);
  EXPECT_EQ(GetSymbolType(s), t);
  EXPECT_EQ(GetSymbolType(s), t);
  ASSERT_EQ(g_completions.size(), 1u);
  EXPECT_EQ(g_completions[0].position, 0x1234u);
  EXPECT_EQ(g_completions[0].number, 0x77u);
  // A position other than 0 marks a type as still to be completed. It is back to 0 after the first
  // hand-out, which is why the second GetSymbolType did not call the completer again.
  EXPECT_EQ(GetTypePos(t), 0u);
  // The function's return type goes the same way.
  const ElementHandle r = CreateTypeAt(0x78, 0x99);
  SetFunctionReturntype(f, r);
  EXPECT_EQ(GetFunctionReturntype(f), r);
  GetFunctionReturntype(f);
  // One completion for the symbol's type and one for the return type; the repeated call added
  // none.
  EXPECT_EQ(g_completions.size(), 2u);
}

// These results are the reverse of SetSymbolType and SetSymbolValue, where 0 means failure, so the
// two families must not be checked alike.
TEST_F(DbTest, TypeSettersReturnZeroOnSuccessAndOneOnFailure) {
  const ElementHandle t = CreateType(50, nullptr);
  // The numbers 9 and 10 are no handles of records; the setters store what they get without
  // checking it.
  EXPECT_EQ(SetTypeType(t, 9), 0);
  EXPECT_EQ(SetTypeMember(t, 10), 0);
  EXPECT_EQ(SetTypeClass(t, 8), 0);
  EXPECT_EQ(SetTypeFlag(t, 3), 0);
  EXPECT_EQ(SetTypeValue(t, 11), 0);
  EXPECT_EQ(SetTypeExtVal(t, 12), 0);
  SetTypePos(t, 13);
  LockedRecord r(t);
  EXPECT_EQ(r.u32(21), 50u);
  EXPECT_EQ(r.u32(25), 9u);
  EXPECT_EQ(r.u32(29), 10u);
  EXPECT_EQ(r.u32(33), 11u);
  EXPECT_EQ(r.u32(37), 12u);
  EXPECT_EQ(r.u32(41), 13u);
  EXPECT_EQ(r.u8(45), 8);
  EXPECT_EQ(r.u8(46), 3);
  // Flag 3 stands for a size of 2, in line with the FlagCodeSize table in the last test.
  EXPECT_EQ(GetFlagSize(t), 2);
  const ElementHandle bad = 0x44440010;
  EXPECT_EQ(SetTypeType(bad, 1), 1);
  EXPECT_EQ(SetTypeMember(bad, 2), 1);
  EXPECT_EQ(SetTypeClass(bad, 3), 1);
  EXPECT_EQ(SetTypeFlag(bad, 4), 1);
  // The result is not looked at here; the failure is checked through its message in the list
  // below.
  SetTypePos(bad, 5);
  EXPECT_EQ(GetTypeMember(bad), 0u);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "[Internal error] SetTypeType(44440010,1)", "[Internal error] SetTypeMember(44440010,2)",
                         "[Internal error] SetTypeClass(44440010,3)", "[Internal error] SetTypeFlag(44440010,4)",
                         "[Internal error] SetTypePos(44440010,5)", "[Internal error] GetTypeMember(44440010)"}));
}

TEST(TypeConstants, BaseTypeNamesAndFlagSizes) {
  const struct {
    uint32_t number;
    const char* name;
    int size;
  } base[] = {{0, "UNDEFINED", 2}, {1, "char", 1},          {2, "unsigned char", 1}, {3, "short", 2},
              {4, "unsigned short", 2}, {5, "long", 4}, {6, "unsigned long", 4}, {7, "float", 4},
              {8, "double", 8},         {9, "void", 0}};
  for (const auto& b : base) {
    char name[32];
    // Starting from -1 shows that the size 0 of "void" was really written by the call.
    int size = -1;
    ASSERT_EQ(GetBaseTypeName(b.number, name, &size), 1);
    EXPECT_STREQ(name, b.name);
    EXPECT_EQ(size, b.size);
  }
  // The numbers end at 9. For 10 the call returns 0 and must not write through its output
  // pointers, which are null here.
  EXPECT_EQ(GetBaseTypeName(10, nullptr, nullptr), 0);
  // This table is indexed by flag code, not by type number: type 8 is "double" with 8 bytes, but
  // flag code 8 gives 0.
  const int sizes[] = {4, 1, 1, 2, 2, 4, 4, 8, 0, 0, 0};
  for (int code = 0; code <= 10; ++code) EXPECT_EQ(FlagCodeSize(code), sizes[code]) << code;
}

}  // namespace
}  // namespace symtest
