// Damaged HI-CROSS files: every truncation of an absolute file and of an object file,
// single-byte damage, a directory word beyond the file, numbers and names that never end,
// huge counts and type strings that nest without end. Each load must report and stop:
// no crash, no hang, no read outside the file (the sanitizer build checks the last).
#include "symbols/modules.h"
#include "symbols/records.h"
#include "tests/loaders_hicross/hicross_fixture.h"

namespace {

using hicrosstest::HiCrossTest;
using namespace hicross;

struct BadInputTest : HiCrossTest {
  Program Small() {
    Program p;
    p.code.push_back({0x1000, {0x27, 0x4C, 0x27, 0x4C}});
    Unit u;
    u.name = "main.o";
    u.source = "main.c";
    Structure s;
    s.members = {{"a", 'F', 0, 2, 0, 0, "i"}, {"b", 'B', 2, 2, 4, 1, "I"}};
    u.structures.push_back(s);
    Procedure pr;
    pr.name = "main";
    pr.address = 0x1000;
    pr.codeSize = 4;
    pr.firstPosition = 3;
    pr.references = {{8, 2}};
    pr.locals = {{"x", 'L', -2, 2, "*" + StructRef(0, "s")}};
    u.procedures.push_back(pr);
    u.globals = {{"g", 0x2000, Array(3, 2, "i"), 6}};
    p.units.push_back(u);
    return p;
  }

  void Clean() {
    symbols::ResetSymbolDatabase();
    Boxes();
  }
};

TEST_F(BadInputTest, EveryTruncationOfTheAbsoluteFileEndsCleanly) {
  const Program p = Small();
  WriteFile(dir + "/main.c", CSource(5));
  WriteProgram(dir, p);
  const std::vector<uint8_t> whole = AbsoluteFile(p);
  ASSERT_EQ(Run(whole), 1);
  ASSERT_NE(symbols::FindModule("main"), 0u);
  EXPECT_TRUE(Boxes().empty());
  for (size_t n = 0; n < whole.size(); ++n) {
    Clean();
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
    EXPECT_EQ(Run(cut), 0) << n;  // the code, the directory or a unit is missing
    EXPECT_FALSE(Boxes().empty()) << n;
  }
}

TEST_F(BadInputTest, EveryTruncationOfAnObjectFileEndsCleanly) {
  const Program p = Small();
  WriteFile(dir + "/main.c", CSource(5));
  const std::vector<uint8_t> abs = AbsoluteFile(p);
  const std::vector<uint8_t> object = ObjectFile(p.units[0]);
  for (size_t n = 0; n < object.size(); ++n) {
    Clean();
    WriteFile(dir + "/main.o", std::vector<uint8_t>(object.begin(), object.begin() + static_cast<long>(n)));
    Run(abs, 2);
  }
  Clean();
}

TEST_F(BadInputTest, SingleByteDamageEndsCleanly) {
  const Program p = Small();
  WriteFile(dir + "/main.c", CSource(5));
  const std::vector<uint8_t> abs = AbsoluteFile(p);
  const std::vector<uint8_t> object = ObjectFile(p.units[0]);
  for (uint8_t value : {0x00, 0x7F, 0xBF, 0xFF}) {
    for (size_t i = 0; i < abs.size(); ++i) {
      std::vector<uint8_t> damaged = abs;
      damaged[i] = value;
      WriteFile(dir + "/main.o", object);
      Run(damaged, 2);
      Clean();
    }
    for (size_t i = 0; i < object.size(); ++i) {
      std::vector<uint8_t> damaged = object;
      damaged[i] = value;
      WriteFile(dir + "/main.o", damaged);
      Run(abs, 2);
      Clean();
    }
  }
}

TEST_F(BadInputTest, DirectoryWordBeyondTheFile) {
  std::vector<uint8_t> abs = AbsoluteFile(Small());
  abs[abs.size() - 2] = 0xFF;
  abs[abs.size() - 1] = 0xFF;
  EXPECT_EQ(Run(abs, 2), 0);
  const auto boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].substr(0, boxes[0].find('|')), "[Load error] Error in HI-CROSS file.");
}

TEST_F(BadInputTest, HugeCountsAndEndlessFieldsStop) {
  // A directory promising 30000 units; a unit list promising 30000 objects; a code record
  // longer than the file; a name and a number running to the end of the file.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  {
    Out o;
    Header(o, 0x81);
    o.Long(0);
    o.Word(0);
    const size_t dir = o.Pos();
    o.Tag('A');
    for (int i = 0; i < 2; ++i) o.Num(0);
    o.Num(0);
    o.Byte(0);
    o.Byte(0);
    for (int i = 0; i < 4; ++i) o.Num(0);
    o.Num(30000);
    o.Num(0);
    Directory(o, dir);
    cases.push_back({"unit count", o.b});
  }
  {
    Out o;
    Header(o, 0x81);
    o.Long(0);
    o.Word(0x7000);
    o.Long(0x1000);
    o.Byte(1);
    cases.push_back({"code record beyond the end", o.b});
  }
  {
    Out o;
    Header(o, 0x81);
    o.Long(0);
    o.Word(0);
    const size_t list = o.Pos();
    o.Tag('O');
    o.Num(30000);
    o.Num(0);
    o.Num(0);
    const size_t dir = o.Pos();
    o.Tag('A');
    o.Num(0);
    o.Num(0);
    o.Num(0);
    o.Byte(0);
    o.Byte(0);
    for (int i = 0; i < 4; ++i) o.Num(0);
    o.Num(1);
    o.Num(0);
    o.Name("u.o");
    o.Byte(0);
    o.Num(static_cast<int64_t>(list));
    o.Num(0);
    o.Num(0);
    for (int i = 0; i < 8; ++i) o.Num(2);  // type sizes read from position 0 are nonsense; fine
    Directory(o, dir);
    cases.push_back({"object count", o.b});
  }
  {
    Out o;
    Header(o, 0x81);
    o.Long(0);
    o.Word(0);
    const size_t dir = o.Pos();
    o.Tag('A');
    for (int i = 0; i < 200; ++i) o.Byte(0x01);  // a number that never ends
    for (int i = 0; i < 200; ++i) o.Byte('n');   // a name that never ends
    Directory(o, dir);
    cases.push_back({"endless number and name", o.b});
  }
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.bytes), 0) << c.what;
    EXPECT_FALSE(Boxes().empty()) << c.what;
    Clean();
  }
}

TEST_F(BadInputTest, TypeStringsThatNestWithoutEnd) {
  Program p = Small();
  p.units[0].globals = {{"deep", 0x2000, std::string(5000, '*') + "i", 2},
                        {"arrays", 0x2002, std::string(200, '['), 2},
                        {"named", 0x2004, "/unterminated", 2},
                        {"badref", 0x2006, StructRef(99), 2}};
  WriteProgram(dir, p);
  EXPECT_EQ(Run(AbsoluteFile(p), 2), 1);
  EXPECT_NE(symbols::FindModule("main"), 0u);
}

TEST_F(BadInputTest, TruncatedFileThroughTheLoadCommand) {
  const Program p = Small();
  WriteProgram(dir, p);
  std::vector<uint8_t> abs = AbsoluteFile(p);
  abs.resize(abs.size() - 5);
  const std::string path = dir + "/cut.abs";
  WriteFile(path, abs);
  std::string out;
  Console("load", {path}, &out);
  const auto boxes = Boxes();
  bool reported = false;
  for (const std::string& b : boxes) reported = reported || b.find("[Load error] Error") == 0;
  EXPECT_TRUE(reported) << out;
  EXPECT_EQ(Ram(0x1000, 2), (std::vector<uint8_t>{0x27, 0x4C}));  // the code came before
}

}  // namespace
