// Modules, functions, blocks and symbols: record layouts, the module name rule, source
// file names, the pending module symbol, equal-value chains and the kind/scope rule.
#include <cstring>

#include "shell/frame_commands.h"
#include "tests/symbols_db/db_fixture.h"

namespace symtest {
namespace {

using namespace symbols;

// A name already present gives back the existing handle, so equal handles prove that no second
// module was made. "main.c" and "main" both reduce to "main", "Main" and "Main.h" to "Main", which
// leaves a count of 2.
TEST_F(DbTest, ModuleNameIsCutAtTheDotSoMainCAndMainAreOneModule) {
  const ElementHandle a = CreateModule("main.c");
  ASSERT_NE(a, 0u);
  EXPECT_EQ(CreateModule("main"), a);
  EXPECT_EQ(CreateModule("Main"), CreateModule("Main.h"));
  EXPECT_NE(CreateModule("Main"), a);  // case-sensitive
  EXPECT_EQ(GetModuleCount(), 2u);
  EXPECT_EQ(GetFirstModule(), a);
  EXPECT_EQ(FindModule("main"), a);
  // FindModule does no cutting of its own: "main" is found, "main.c" is not, so a caller has to
  // pass the bare module name.
  EXPECT_EQ(FindModule("main.c"), 0u);
  // At most 63 characters are kept.
  const std::string longName(80, 'm');
  const ElementHandle l = CreateModule(longName.c_str());
  char buffer[100];
  GetModuleName(l, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), std::string(63, 'm'));
  // The name starts at offset 44, so 44 bytes before it and the closing zero make the fixed 45;
  // with 63 characters the record takes 108 bytes.
  EXPECT_EQ(ElementSize(l), 63 + 45);
}

// The fields are read back at fixed byte offsets, so moving or padding one breaks this test. Sizes
// follow from the name offset: a function's name starts at 67, and 67 + 2 characters + 1 zero
// gives 70, which is 2 + 68.
TEST_F(DbTest, RecordLayoutsAreByteExact) {
  const ElementHandle m = CreateModule("abc");
  EXPECT_EQ(ElementSize(m), 3 + 45);
  const ElementHandle f = Func(m, "fn", 0x1000, 0x10FF);
  EXPECT_EQ(ElementSize(f), 2 + 68);
  SetFunctionOldFpOffset(f, -2);
  SetFunctionReturnOffset(f, 4);
  const ElementHandle b = Block(f, 0x1010, 0x1020);
  // A block has no name, so its size is constant: the last field checked below starts at 27 and
  // takes four bytes, which ends the record at 31.
  EXPECT_EQ(ElementSize(b), 31);
  const ElementHandle s = ScopeSym(f, "xy", 0x12345678, kKindLocal);
  EXPECT_EQ(ElementSize(s), 2 + 34);
  SetSymbolAuxiliary(s, 0xBEEF);
  SetSymbolTypeHandle(s, 0xAABBCCDD);

  // The tag sits at offset 6 in all four kinds of record made here, so a record's kind can be read
  // before its layout is known.
  LockedRecord mr(m);
  EXPECT_EQ(mr.u8(6), kTagModule);
  EXPECT_EQ(mr.u32(19), f);  // first function
  EXPECT_STREQ(mr.str(44), "abc");
  LockedRecord fr(f);
  EXPECT_EQ(fr.u8(6), kTagFunction);
  EXPECT_EQ(fr.u32(7), s);
  EXPECT_EQ(fr.u32(11), s);
  EXPECT_EQ(fr.u32(23), b);
  EXPECT_EQ(fr.u32(27), m);
  EXPECT_EQ(fr.u32(31), 0x1000u);
  EXPECT_EQ(fr.u32(35), 0x10FFu);
  EXPECT_EQ(fr.u32(59), 4u);
  // The offset -2 is stored as a 32-bit two's complement number and therefore reads back unsigned
  // as 0xFFFFFFFE.
  EXPECT_EQ(fr.u32(63), 0xFFFFFFFEu);
  EXPECT_STREQ(fr.str(67), "fn");
  LockedRecord br(b);
  EXPECT_EQ(br.u8(6), kTagBlock);
  EXPECT_EQ(br.u32(15), f);
  EXPECT_EQ(br.u32(23), 0x1010u);
  EXPECT_EQ(br.u32(27), 0x1020u);
  LockedRecord sr(s);
  EXPECT_EQ(sr.u8(6), kTagSymbol);
  EXPECT_EQ(sr.u32(21), 0x12345678u);
  // No padding separates the fields: type at 25 to 28, kind at 29, auxiliary at 30 and 31, class
  // at 32, name from 33 on.
  EXPECT_EQ(sr.u32(25), 0xAABBCCDDu);
  EXPECT_EQ(sr.u8(29), kKindLocal);
  EXPECT_EQ(sr.u16(30), 0xBEEF);
  EXPECT_EQ(sr.u8(32), kClassFrame);
  EXPECT_STREQ(sr.str(33), "xy");
}

// The path is compared in every case, but ext counts only when result is 1.
struct FileNameCase {
  const char* module;
  const char* file;
  int result;
  const char* path;
  const char* ext;
  const char* box;  // "" when none
};

TEST_F(DbTest, SetFileNameSplitsPathAndExtensionOrReportsAConflict) {
  // In the OTHER.C row the path is stored although the name is refused. A four-character extension
  // such as "text" leaves the extension empty rather than cut to three characters.
  const FileNameCase cases[] = {
      {"MAIN", "C:\\SRC\\MAIN.C", 1, "C:\\SRC", "C", ""},
      {"MAIN", "C:\\SRC\\OTHER.C", 0, "C:\\SRC", "", "[File/module name conflict!] OTHER.C - MAIN"},
      {"util", "/home/u/src/util.cpp", 1, "/home/u/src", "cpp", ""},
      {"util", "util.text", 1, "", "", ""},
      {"util", "util", 1, "", "", ""},
      {"a", "x\\y/a.s", 0, "x", "", "[File/module name conflict!] y/a.s - a"},  // the backslash wins
  };
  for (const FileNameCase& c : cases) {
    SCOPED_TRACE(c.file);
    // MAIN and util occur more than once in the table; without the reset CreateModule would return
    // the earlier module with the path of the case before.
    ResetSymbolDatabase();
    const ElementHandle m = CreateModule(c.module);
    // A known extension is planted first, so an empty result proves that SetFileName cleared it
    // and not that it was never set.
    SetModuleExt(m, "old");
    const int result = SetFileName(m, c.file);
    // Boxes() hands over the collected messages and empties the list, so it is read once and kept
    // for both checks below.
    const std::vector<std::string> boxes = Boxes();
    EXPECT_EQ(result, c.result);
    char path[100], ext[8];
    GetModulePath(m, path, sizeof path);
    GetModuleExt(m, ext, sizeof ext);
    EXPECT_STREQ(path, c.path);
    if (c.result) {
      EXPECT_STREQ(ext, c.ext);
    }
    if (c.box[0]) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], c.box);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
}

TEST_F(DbTest, ModuleFileNames) {
  const ElementHandle m = CreateModule("main");
  SetFileName(m, "C:\\SRC\\main.c");
  char buffer[100];
  GetModuleFile(m, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "main.c");
  GetModuleFullFile(m, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "C:\\SRC\\main.c");
  // A path that already ends in a backslash gets no second one, whereas "C:\SRC" above had one put
  // in before the file name.
  SetModulePath(m, "D:\\");
  GetModuleFullFile(m, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "D:\\main.c");
  // With an empty path no separator is added, so the full name equals the plain file name.
  SetModulePath(m, "");
  GetModuleFullFile(m, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "main.c");
  // SetModuleExt cuts to three characters, unlike SetFileName, which leaves a longer extension
  // empty.
  SetModuleExt(m, "abcdef");
  GetModuleFile(m, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "main.abc");
  EXPECT_EQ(SetModulePathNumber(m, 3), 1);
  EXPECT_EQ(GetModulePathNumber(m), 3);
  // A longer name than the record has room for is cut, never written past it.
  EXPECT_EQ(SetModuleName(m, "mainframe"), 1);
  // The record was sized for the four characters of "main", so only four of "mainframe" fit, yet
  // SetModuleName still reports success with 1.
  GetModuleName(m, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "main");
  EXPECT_EQ(GetModuleFile(0x12340000, buffer, sizeof buffer), 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[Internal error] GetModuleFile(12340000,..)"});
}

// A module symbol is counted and can be found only once it has both a value and a class. Until
// then it is held in pendingSymbol, and creating another symbol drops it.
TEST_F(DbTest, IncompleteModuleSymbolIsDiscardedByTheNextCreate) {
  const ElementHandle m = CreateModule("m");
  const ElementHandle s = CreateSymbol(m, "half", kKindGlobal);
  ASSERT_NE(s, 0u);
  SetSymbolValue(s, 0x100);
  EXPECT_EQ(GetSymbolCount(), 0u);
  EXPECT_EQ(SymbolDatabase().pendingSymbol, s);
  ModSym(m, "whole", 0x200);
  EXPECT_EQ(GetSymbolCount(), 1u);
  EXPECT_EQ(SymbolDatabase().pendingSymbol, 0u);
  char name[70];
  // The half-made symbol had been given the value 0x100, but without a class it never became
  // visible to the address lookup.
  EXPECT_EQ(FindNameForAddress(0x100, name), 0);
  ASSERT_EQ(FindNameForAddress(0x200, name), 1);
  EXPECT_STREQ(name, "whole");
  // Class first, then value, completes it too.
  const ElementHandle t = CreateSymbol(m, "late", kKindMod);
  SetSymbolClass(t, kClassStatic);
  EXPECT_EQ(GetSymbolCount(), 1u);
  SetSymbolValue(t, 0x300);
  EXPECT_EQ(GetSymbolCount(), 2u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(DbTest, EqualValuesChainBehindTheFirstAndSameNameAndClassIsDropped) {
  const ElementHandle m = CreateModule("m");
  const ElementHandle a = ModSym(m, "first", 0x400);
  const ElementHandle b = ModSym(m, "second", 0x400);
  const ElementHandle c = ModSym(m, "third", 0x400);
  ModSym(m, "first", 0x400);                       // same name and class: freed
  const ElementHandle d = ModSym(m, "first", 0x400, kKindGlobal, kClassFrame);  // other class: kept
  EXPECT_EQ(GetSymbolCount(), 4u);
  // The chain: each new one right behind the tree node.
  EXPECT_EQ(GetNextEqualSymbol(a), d);
  EXPECT_EQ(GetNextEqualSymbol(d), c);
  EXPECT_EQ(GetNextEqualSymbol(c), b);
  EXPECT_EQ(GetNextEqualSymbol(b), 0u);
  char name[70];
  // The lookup by value answers with the tree node, so the symbol created first at an address
  // supplies its name.
  ASSERT_EQ(FindSymbolName(0x400, name), 1);
  EXPECT_STREQ(name, "first");
  uint32_t value = 0;
  // The lookup by name also reaches symbols that are only in the chain behind a tree node.
  EXPECT_EQ(FindSymbolValue(0, "second", &value), 1);
  EXPECT_EQ(value, 0x400u);
  EXPECT_EQ(FindSymbolValue(0, "third", &value), 1);
}

// scopeKind is used as an index into the scopes array of the test, so the order there must stay
// module, function, block.
struct KindCase {
  int scopeKind;  // 0 module, 1 function, 2 block
  int kind;
  bool created;
};

TEST_F(DbTest, KindMustAgreeWithTheScope) {
  const ElementHandle m = CreateModule("m");
  const ElementHandle f = Func(m, "f", 0x100, 0x1FF);
  const ElementHandle b = Block(f, 0x110, 0x120);
  const ElementHandle scopes[] = {m, f, b};
  const KindCase cases[] = {
      {0, kKindGlobal, true}, {0, kKindMod, true},   {0, kKindLocal, false}, {0, kKindBlock, false},
      {1, kKindLocal, true},  {1, kKindParam, true}, {1, kKindGlobal, false}, {1, kKindBlock, false},
      {2, kKindBlock, true},  {2, kKindParam, false}, {2, kKindLocal, false},
  };
  // Drops messages collected so far, so that the first case sees only its own.
  Boxes();
  for (const KindCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scopeKind << "/" << c.kind);
    const ElementHandle s = CreateSymbol(scopes[c.scopeKind], "p", c.kind);
    const std::vector<std::string> boxes = Boxes();
    if (c.created) {
      EXPECT_NE(s, 0u);
      EXPECT_TRUE(boxes.empty());
    } else {
      EXPECT_EQ(s, 0u);
      char expected[80];
      // The message shows the scope handle in upper-case hex and the kind in decimal; the handle
      // is known only at run time, so the text is built here.
      std::snprintf(expected, sizeof expected, "[Error] Failed to create symbol (%lX,p,%d)",
                    static_cast<unsigned long>(scopes[c.scopeKind]), c.kind);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], expected);
    }
  }
  // Kind 5 brings two messages instead of one: the internal error comes first and is compared, the
  // second is only counted.
  EXPECT_EQ(CreateSymbol(f, "bad", 5), 0u);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  char expected[80];
  std::snprintf(expected, sizeof expected, "[Internal error] CreateSymbol(%lX,bad,5)", static_cast<unsigned long>(f));
  EXPECT_EQ(boxes[0], expected);
}

TEST_F(DbTest, ScopeListsKeepCreationOrderAndBlocksNest) {
  const ElementHandle m = CreateModule("m");
  const ElementHandle f = Func(m, "f", 0x100, 0x1FF);
  const ElementHandle p = ScopeSym(f, "p", 4, kKindParam);
  const ElementHandle l = ScopeSym(f, "l", -2, kKindLocal);
  EXPECT_EQ(GetFirstSymbol(f, 0), p);
  EXPECT_EQ(NextElement(p), l);
  EXPECT_EQ(NextElement(l), 0u);
  // b1 and b2 are siblings in the function's list, while c1 hangs below b1 and is reached only
  // through it. The block count covers both levels, hence 3.
  const ElementHandle b1 = Block(f, 0x110, 0x150);
  const ElementHandle b2 = Block(f, 0x160, 0x170);
  const ElementHandle c1 = Block(b1, 0x120, 0x130);
  EXPECT_EQ(GetFirstBlock(f), b1);
  EXPECT_EQ(NextElement(b1), b2);
  EXPECT_EQ(GetFirstBlock(b1), c1);
  EXPECT_EQ(GetBlockParent(c1), b1);
  EXPECT_EQ(GetFirstBlock(m), 0u);
  EXPECT_EQ(GetBlockCount(), 3u);
  EXPECT_EQ(GetFirstSymbol(m, 0), 0u);
  // A tag that has no symbols.
  const ElementHandle t = CreateType(40, "int");
  Boxes();
  EXPECT_EQ(GetFirstSymbol(t, 1), 0u);
  char expected[80];
  // This message prints the handle in lower-case hex, unlike those of CreateSymbol; 5 is the tag
  // of a type record.
  std::snprintf(expected, sizeof expected, "[Internal error] GetFirstSymbol(%lx) tag 5", static_cast<unsigned long>(t));
  EXPECT_EQ(Boxes(), std::vector<std::string>{expected});
  // FinishLoad computes the signed range of the function's own symbols.
  FinishLoad();
  // The values are 4 and -2. The comparison has to be signed: taken as unsigned, -2 would be
  // 0xFFFFFFFE and become the highest.
  EXPECT_EQ(GetFunctionLowestLocal(f), -2);
  EXPECT_EQ(GetFunctionHighestLocal(f), 4);
  const ElementHandle empty = Func(m, "e", 0x200, 0x2FF);
  FinishLoad();
  // Without symbols the limits are the largest and the smallest 32-bit integer, so lowest is above
  // highest. A caller must expect this before using them as a range.
  EXPECT_EQ(GetFunctionLowestLocal(empty), 0x7FFFFFFF);
  EXPECT_EQ(GetFunctionHighestLocal(empty), static_cast<int32_t>(0x80000000u));
}

TEST_F(DbTest, SymbolNamesAreCutAndRangesHangFromTheValue) {
  const ElementHandle m = CreateModule("m");
  const ElementHandle f = Func(m, "f", 0x100, 0x1FF);
  const std::string longName(100, 'n');
  const ElementHandle s = ScopeSym(f, longName.c_str(), 0, kKindLocal);
  char buffer[100];
  // A limit of 0 means no limit by the caller, and a limit above the stored length adds nothing:
  // 64 of the 100 characters were kept.
  GetSymbolName(s, buffer, 0);
  EXPECT_EQ(std::strlen(buffer), 64u);
  GetSymbolName(s, buffer, 200);
  EXPECT_EQ(std::strlen(buffer), 64u);
  // The limit does not count the closing zero, so the buffer needs one byte more than the limit.
  GetSymbolName(s, buffer, 5);
  EXPECT_STREQ(buffer, "nnnnn");
  const ElementHandle r1 = AddSymbolRange(s, 0x100, 0x110, 3);
  const ElementHandle r2 = AddSymbolRange(s, 0x110, 0x120, 4);
  // Adding a range changes the symbol itself: its class becomes kClassRanges and its value the
  // handle of the first range. Later ranges are linked behind that one, so the value stays r1.
  EXPECT_EQ(GetSymbolClass(s), kClassRanges);
  EXPECT_EQ(GetSymbolValue(s), r1);
  EXPECT_EQ(NextElement(r1), r2);
  EXPECT_EQ(ElementSize(r1), 16);
  LockedRecord r(r2);
  EXPECT_EQ(r.u8(6), kTagRange);
  EXPECT_EQ(r.u32(7), 0x110u);
  EXPECT_EQ(r.u32(11), 0x120u);
  EXPECT_EQ(r.u8(15), 4);
}

TEST_F(DbTest, SettersOnABadHandleFailWithTheirMessages) {
  EXPECT_EQ(SetSymbolValue(0x55550010, 7), 0);
  EXPECT_EQ(SetSymbolClass(0x55550010, 3), 0);
  EXPECT_EQ(SetFunctionEnd(0x55550010, 9), 0);
  EXPECT_EQ(SetFunctionBreakOpcode(0x55550010, 0x27F7), 0);
  EXPECT_EQ(SetBlockStart(0x55550010, 1), 0);
  EXPECT_EQ(SetFunctionStart(0x55550010, 1), 0);
  EXPECT_EQ(GetFunctionStart(0x55550010), 0u);
  // Seven calls leave five messages: SetFunctionStart and GetFunctionStart fail silently, with 0
  // as the only sign. The break opcode is printed in hex.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"[Internal error] SetSymbolValue(55550010,7)",
                                               "[Internal error] SetSymbolClass(55550010,3)",
                                               "[Internal error] SetFunctionEnd(55550010,9)",
                                               "[Internal error] SetFunctionBreakOpcode(55550010,27F7)",
                                               "[Internal error] SetBlockStart(55550010,1)"}));
}

TEST_F(DbTest, ClearingEmptiesEverythingAndCommand504DoesIt) {
  const ElementHandle m = CreateModule("m");
  ModSym(m, "a", 1);
  Func(m, "f", 0x100, 0x1FF);
  LineInstall(m, 1, 0x100);
  CreateType(50, "t");
  char name[70];
  // No symbol has this value; the lookup comes before the clear so that the noName check below
  // covers what a miss leaves behind.
  FindNameForAddress(0x999, name);
  ClearSymbolTable(0);
  EXPECT_EQ(GetFirstModule(), 0u);
  EXPECT_EQ(GetModuleCount() + GetFunctionCount() + GetSymbolCount() + GetBlockCount(), 0u);
  EXPECT_EQ(LineTables().totalLines, 0u);
  EXPECT_EQ(FindType(50), 0u);
  EXPECT_EQ(SymbolDatabase().noName[0].age, 0);
  EXPECT_EQ(CurrentPoolHead(), 0u);
  // Shows that the database can be used again after a clear, and gives command 504 something to
  // remove; on an empty table the last check would prove nothing.
  CreateModule("again");
  ASSERT_NE(GetFirstModule(), 0u);
  EXPECT_TRUE(shell::GetFrameCommand(504) != nullptr);
  shell::GetFrameCommand(504)(0, 504, 0);
  EXPECT_EQ(GetFirstModule(), 0u);
}

// PrepareLoad does the clearing itself, so handles from the old table must not be used after it.
TEST_F(DbTest, PrepareLoadClearsAnExistingTable) {
  CreateModule("m");
  PrepareLoad();
  EXPECT_EQ(GetFirstModule(), 0u);
}

// Functions made in turn in two modules, and after records were freed, each end up in
// creation order in their own module's chain and in no other.
TEST_F(DbTest, FunctionChainsKeepCreationOrderAcrossModulesAndFrees) {
  // Collects the names by walking the links. The limit of 20 ends the walk if the links ever form
  // a loop, so the test then fails on the list instead of hanging.
  auto chain = [](ElementHandle module) {
    std::vector<std::string> names;
    for (ElementHandle f = GetFirstFunction(module); f != 0 && names.size() < 20; f = NextElement(f)) {
      char buffer[16];
      GetFunctionName(f, buffer, sizeof buffer);
      names.push_back(buffer);
    }
    return names;
  };
  const ElementHandle a = CreateModule("a");
  const ElementHandle b = CreateModule("b");
  Func(a, "a1", 0x100, 0x1FF);
  Func(b, "b1", 0x200, 0x2FF);
  Func(a, "a2", 0x300, 0x3FF);
  Func(a, "a3", 0x400, 0x4FF);
  FreeElement(NewElement(40));  // a free in between: the remembered last function is dropped
  // With nothing remembered, b2 and a4 can only be placed by finding the end of their own module's
  // chain.
  Func(b, "b2", 0x600, 0x6FF);
  Func(a, "a4", 0x500, 0x5FF);
  EXPECT_EQ(chain(a), (std::vector<std::string>{"a1", "a2", "a3", "a4"}));
  EXPECT_EQ(chain(b), (std::vector<std::string>{"b1", "b2"}));
  EXPECT_EQ(GetFunctionCount(), 6u);
  // Emptying the store reuses the same handles for a new module; its chain starts afresh.
  FreePool(0);
  // FreePool leaves these two fields as they were, so they would still refer to the freed module;
  // they are cleared by hand before a new one is created.
  SymbolDatabase().firstModule = 0;
  SymbolDatabase().moduleCount = 0;
  const ElementHandle c = CreateModule("c");
  // The equal handle is the point of this part: a last function still remembered for module a
  // would wrongly be taken as the end of c's chain.
  EXPECT_EQ(c, a);
  Func(c, "c1", 0x100, 0x1FF);
  Func(c, "c2", 0x200, 0x2FF);
  EXPECT_EQ(chain(c), (std::vector<std::string>{"c1", "c2"}));
}

}  // namespace
}  // namespace symtest
