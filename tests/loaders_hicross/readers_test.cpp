// The plug-in's readers on their own: number encodings, names, headers, the directory
// word, source line tables, the environment files, the file search and the exclusion list.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/appdirs.h"
#include "tests/loaders_hicross/hicross_fixture.h"

namespace {

using hicrosstest::HiCrossTest;
using vetra::Stream;

// The stream points into the vector, so the vector must outlive it. Reading starts at position 0
// with the bad mark clear.
Stream Over(const std::vector<uint8_t>& bytes) { return Stream{bytes.data(), bytes.size(), 0, false}; }

// A byte with bit 7 clear gives 7 more bits, lowest group first; the byte with bit 7 set ends the
// number with 6 bits of value and the sign in bit 6. The sign applies to the magnitude as a whole:
// 0x05 0x81 is 5 + (1 << 7) = 133, and 0x00 0x00 0xC1 is -(1 << 14).
TEST(HiCrossNumbers, LongShortAndSkippedNumbers) {
  struct Case {
    std::vector<uint8_t> bytes;
    int32_t value;
    size_t used;
  } cases[] = {
      {{0xC1}, -1, 1},
      {{0x05, 0x81}, 133, 2},
      {{0x80}, 0, 1},
      {{0xBF}, 63, 1},
      {{0x7F, 0x7F, 0x83}, 0x3FFF + (3 << 14), 3},
      {{0x00, 0x00, 0xC1}, -(1 << 14), 3},
      {{0x05, 0x01}, 5 + (1 << 7), 2},   // never ends: the file's end ends it
      {{}, 0, 0},
      {{0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x81}, 0x10204081, 8},  // bits beyond 32 dropped
  };
  for (const Case& c : cases) {
    Stream s = Over(c.bytes);
    EXPECT_EQ(vetra::FE_GetLNum(s), c.value) << c.bytes.size();
    EXPECT_EQ(s.pos, c.used);
    // Skipping starts again from the first byte and has to end where reading did, also for the
    // numbers that run into the end of the data.
    s.pos = 0;
    vetra::FE_SkipNum(s);
    EXPECT_EQ(s.pos, c.used);
  }
  const std::vector<uint8_t> wide = {0x7F, 0x7F, 0xBF};  // 0xFFFFF: a short number keeps 16 bits
  Stream s = Over(wide);
  EXPECT_EQ(vetra::FE_GetSNum(s), -1);
  // Type numbers: 6 bits a byte, bit 7 on the last.
  const std::string t = hicross::TypeNumber(100) + hicross::TypeNumber(-3) + "rest";
  const char* p = t.c_str();
  EXPECT_EQ(vetra::FE_GetTNum(p), 100);
  EXPECT_EQ(vetra::FE_GetTNum(p), -3);
  EXPECT_STREQ(p, "rest");
  const char* unterminated = "\x01\x02";
  EXPECT_EQ(vetra::FE_GetTNum(unterminated), 1 + (2 << 6));
  // Without an end bit the NUL ends the number, and the pointer stops on it, so a caller can still
  // see the end of the text.
  EXPECT_EQ(*unterminated, '\0');
}

TEST(HiCrossNames, NamesStopAtTheirBufferAndAtTheEnd) {
  const std::vector<uint8_t> bytes = {'a', 'b', 'c', 0, 'd', 'e'};
  Stream s = Over(bytes);
  char small[3];
  EXPECT_TRUE(vetra::FE_GetName(s, small, sizeof small));
  EXPECT_STREQ(small, "ab");
  // The buffer takes two characters and the NUL, but the stream moves past the whole stored name;
  // otherwise the next read would begin inside it.
  EXPECT_EQ(s.pos, 4u);
  char rest[16];
  EXPECT_FALSE(vetra::FE_GetName(s, rest, sizeof rest));  // no NUL before the end
  EXPECT_STREQ(rest, "de");
  EXPECT_TRUE(s.bad);
}

TEST(HiCrossHeader, KindDirectoryWordAndTags) {
  hicross::Out o;
  hicross::Header(o, 0x80);
  const size_t dir = o.Pos();
  o.Tag('D');
  hicross::Directory(o, dir);
  Stream s = Over(o.b);
  EXPECT_EQ(vetra::FE_GetShortHeader(s, 0x81), -1);
  s.pos = 0;
  EXPECT_EQ(vetra::FE_GetShortHeader(s, 0x80), 2);  // the second word
  EXPECT_TRUE(vetra::FE_SetDirPos(s));
  EXPECT_EQ(s.pos, dir);
  EXPECT_TRUE(vetra::CheckTag(s, 'D'));
  std::vector<uint8_t> outside = {0xFE, 0x80, 0x12, 0x34};
  // The word 0x1234 leads far beyond these four bytes, so the jump is refused.
  Stream o2 = Over(outside);
  vetra::St().callback = nullptr;
  EXPECT_FALSE(vetra::FE_SetDirPos(o2));
}

TEST(HiCrossLines, LineTableEndsAndLimit) {
  vetra::ResetVetra();
  struct Case {
    std::string text;
    std::vector<uint32_t> starts;
  } cases[] = {
      {"ab\ncd\n", {0, 3}},
      {"ab\rcd\r\nef", {0, 3, 7}},
      {"\n\n", {0, 1}},
      {"x", {0}},
      {"", {}},
  };
  // Each entry is the offset at which a line begins. CR LF counts as one end, which puts the third
  // line of the second case at 7, not 6. An end at the very end of the text opens no further line.
  for (const Case& c : cases) {
    vetra::SLI_SetupLineInfo(std::vector<uint8_t>(c.text.begin(), c.text.end()));
    EXPECT_EQ(vetra::St().lineStarts, c.starts) << c.text;
  }
  const std::string text = hicross::CSource(7000, "\r\n");
  vetra::SLI_SetupLineInfo(std::vector<uint8_t>(text.begin(), text.end()));
  ASSERT_EQ(vetra::St().lineStarts.size(), vetra::kMaxSourceLines);
  EXPECT_EQ(vetra::SLI_LineNumber(hicross::PositionOfLine(text, 1)), 1);
  EXPECT_EQ(vetra::SLI_LineNumber(hicross::PositionOfLine(text, 2)), 2);
  EXPECT_EQ(vetra::SLI_LineNumber(hicross::PositionOfLine(text, 5999)), 5999);
  EXPECT_EQ(vetra::SLI_LineNumber(hicross::PositionOfLine(text, 6000)), 6000);
  EXPECT_EQ(vetra::SLI_LineNumber(hicross::PositionOfLine(text, 6500)), 6000);  // beyond: the count
  vetra::ResetVetra();
}

using EnvironmentTest = HiCrossTest;

TEST_F(EnvironmentTest, EnvironmentFilesMostRecentFirst) {
  const std::string load = dir + "/load/", src = dir + "/src/", cwd = dir + "/cwd";
  for (const std::string& d : {load, src, cwd}) platform::MakeDirectories(d, 0700);
  hicross::WriteFile(load + "Default.Env", "A=load\nB=load\nC=load\n");
  hicross::WriteFile(src + "Default.Env", "B=src\r\nC=src\r\n");
  // The literal is split because D is a hexadecimal digit and would otherwise be read as part of
  // the escape \x1A. The control character ends the value of C, and D begins a new entry.
  hicross::WriteFile(cwd + "/Default.Env", "C=cwd\x1A" "D=after a control character\n");
  char here[512];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  // HE_Init reads the working directory's file too, so the test moves there for this call and goes
  // back at once. That file wins over src, and src over load.
  vetra::HE_Init(load, src);
  ASSERT_EQ(chdir(here), 0);
  EXPECT_EQ(vetra::HE_GetString("A"), "load");
  EXPECT_EQ(vetra::HE_GetString("B"), "src");
  EXPECT_EQ(vetra::HE_GetString("C"), "cwd");
  EXPECT_EQ(vetra::HE_GetString("D"), "after a control character");
  EXPECT_EQ(vetra::HE_GetString("KORB16_NO_SUCH_VARIABLE"), "");
  EXPECT_EQ(vetra::ExtractFirstPath("a\\b;c/d"), "a/b/");
  EXPECT_EQ(vetra::ExtractFirstPath("a/b c"), "a/b/");
  EXPECT_EQ(vetra::BaseFileName("C:\\hc16\\src\\main.c"), "main.c");
}

TEST_F(EnvironmentTest, RecursiveSearchEndsInLinkLoopsAndKeepsPathsShort) {
  // tree/a/b/c/target.o and a loop tree/a/b/loop -> tree/a; a second tree so deep that
  // its file lies beyond 95 characters.
  const std::string tree = dir + "/tree";
  platform::MakeDirectories(tree + "/a/b/c", 0700);
  ASSERT_EQ(symlink((tree + "/a").c_str(), (tree + "/a/b/loop").c_str()), 0);
  // Both links lead back up to a directory that contains them, so a search that follows links
  // needs a bound of its own to end.
  ASSERT_EQ(symlink((tree + "/a").c_str(), (tree + "/a/loop2").c_str()), 0);
  hicross::WriteFile(tree + "/a/b/c/target.o", "found");
  std::string deep = dir + "/deep";
  while (deep.size() < 120) deep += "/dddddddddd";
  platform::MakeDirectories(deep, 0700);
  hicross::WriteFile(deep + "/far.o", "far");
  // The leading asterisk asks for a search through the subdirectories as well. The first entry
  // does not exist and must not stop the search.
  hicross::WriteFile(dir + "/Default.Env", "OBJPATH=/nowhere;*" + tree + ";*" + dir + "/deep\n");
  vetra::HE_Init(dir + "/", dir + "/");
  std::string found;
  std::vector<uint8_t> contents;
  ASSERT_TRUE(vetra::FE_fopen("target", "o", "OBJPATH", nullptr, found, contents));
  EXPECT_EQ(found, tree + "/a/b/c/target.o");
  EXPECT_EQ(std::string(contents.begin(), contents.end()), "found");
  EXPECT_FALSE(vetra::FE_fopen("missing.o", nullptr, "OBJPATH", nullptr, found, contents));
  EXPECT_FALSE(vetra::FE_fopen("far.o", nullptr, "OBJPATH", nullptr, found, contents));
  // With a directory: that directory only; a directory is not a file.
  EXPECT_TRUE(vetra::FE_fopen("target.o", nullptr, nullptr, (tree + "/a/b/c").c_str(), found, contents));
  EXPECT_FALSE(vetra::FE_fopen("c", nullptr, nullptr, (tree + "/a/b").c_str(), found, contents));
}

TEST_F(EnvironmentTest, ExclusionListMatchesWholeWords) {
  hicross::WriteFile(dir + "/EXCLUDE.TXT", "startup\tcrt0\r\nLib");
  hicross::WriteFile(dir + "/Default.Env", "HIPATH=" + dir + "\n");
  vetra::HE_Init(dir + "/", dir + "/");
  vetra::LoadExcludeList();
  // The file has its words in small and mixed letters, parted by a tab and a line end, while the
  // names asked for are in capitals. Parts of a word, longer words and the empty name do not
  // match.
  for (const char* yes : {"STARTUP", "CRT0", "LIB"}) EXPECT_TRUE(vetra::IsExcluded(yes)) << yes;
  for (const char* no : {"START", "CRT", "LIBS", "TUP", ""}) EXPECT_FALSE(vetra::IsExcluded(no)) << no;
}

}  // namespace

namespace {

// A DO_X that records the calls and answers like an empty database that accepts all.
struct Call {
  int32_t op;
  intptr_t a1, a2;
  std::string text;
};
// The plug-in gets DO_X as a plain function, which has no place to carry state, so the record is
// global and must be cleared before each load.
std::vector<Call> g_calls;
bool g_pathsSet = true;

int32_t RecordingDoX(int32_t op, intptr_t a1, intptr_t a2, intptr_t) {
  Call c{op, a1, a2, ""};
  if (op == vetra::kSetStackRegisterName) c.text = reinterpret_cast<const char*>(a1);
  g_calls.push_back(c);
  if (op == vetra::kGetPaths) {
    std::snprintf(reinterpret_cast<char*>(a1), vetra::kVetraBufferSize, "/nonexistent/");
    return g_pathsSet ? 1 : 0;
  }
  // Success is 0 for a memory write; the 1 given otherwise also passes as a nonzero handle.
  return op == vetra::kAssignMem ? 0 : 1;
}

TEST(HiCrossEntry, CodeInPiecesRegisterNamesAndFamilies) {
  hicross::Program p;
  p.code.push_back({0x1000, std::vector<uint8_t>(500, 0x11)});
  const std::vector<uint8_t> abs = hicross::AbsoluteFile(p);
  g_calls.clear();
  g_pathsSet = true;
  EXPECT_EQ(vetra::LoadFromMemory(RecordingDoX, abs.data(), abs.size(), 1, 3), 1);
  std::vector<std::pair<intptr_t, intptr_t>> pieces;
  int indexes = 0;
  std::string stack;
  for (const Call& c : g_calls) {
    if (c.op == vetra::kAssignMem) pieces.emplace_back(c.a1, c.a2);
    if (c.op == vetra::kSetRegNameIndex && c.a1 == c.a2) ++indexes;
    if (c.op == vetra::kSetStackRegisterName) stack = c.text;
  }
  // 500 bytes go over in pieces of at most 240: 240 + 240 + 20, at 0x1000, 0x1000 + 240 = 0x10F0
  // and 0x11E0.
  const std::vector<std::pair<intptr_t, intptr_t>> want = {{0x1000, 240}, {0x10F0, 240}, {0x11E0, 20}};
  EXPECT_EQ(pieces, want);
  EXPECT_EQ(indexes, 15);
  EXPECT_EQ(stack, "Z");
  g_calls.clear();
  // The last argument, 4 in place of 3, selects another stack register name. The variable still
  // holds Z here, so the check also fails if no name is set.
  vetra::LoadFromMemory(RecordingDoX, abs.data(), abs.size(), 1, 4);
  for (const Call& c : g_calls) {
    if (c.op == vetra::kSetStackRegisterName) stack = c.text;
  }
  EXPECT_EQ(stack, "A6");
  // A path setting that was never made: nothing but the two questions.
  g_calls.clear();
  g_pathsSet = false;
  EXPECT_EQ(vetra::LoadFromMemory(RecordingDoX, abs.data(), abs.size(), 0, 3), 0);
  // A 0 from kGetPaths ends the load at once, before a module is created or a byte written.
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].op, vetra::kGetPaths);
  g_pathsSet = true;
}

}  // namespace
