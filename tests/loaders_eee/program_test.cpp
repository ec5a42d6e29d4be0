// A C program as a conforming compiler describes it in IEEE-695 (built by the writer from the
// published record layouts), loaded through the console on the simulated target: a structure,
// a union, a 2-byte enumeration, bit fields, a subrange, a typedef of the structure, long and
// short pointers, a 2-D array, parameters and locals in Z's frame and two levels of nested
// blocks. eval, inspect and line must show each as the compiler declared it.
#include <fstream>
#include <sstream>

#include "console/runner.h"
#include "loaders/eee.h"
#include "loaders/load_state.h"
#include "symbols/modules.h"
#include "symbols/functions.h"
#include "symbols/records.h"
#include "tests/loaders_eee/writer.h"
#include "tests/views/views_fixture.h"

namespace {

using namespace eeewriter;

constexpr uint32_t kPoint = 256, kVal = 257, kColor = 258, kThree = 259, kFive = 260, kFlags = 261,
                   kSmall = 262, kPointT = 263, kPointPtr = 264, kShortPtr = 265, kRow = 266, kGrid = 267,
                   kMain = 268, kName = 269;

std::string Program() {
  Module m;
  m.name = "big";
  // Reset vector (PC 0x1000, SP 0x7FFE) and NOPs through main.
  std::vector<uint8_t> code;
  for (int i = 0; i < 0x40; ++i) {
    code.push_back(0x27);
    code.push_back(0x4C);
  }
  m.data = Code(0, {0x00, 0x00, 0x10, 0x00, 0x7F, 0xFE, 0x00, 0x00}) + Code(0x1000, code) + Asg();
  m.external = Public(0x20, "_main", kCode, 0x1000) + Public(0x21, "_pt", kUnknown, 0x2000);
  m.debug =
      Bb1("big") +
      NamedTy(kPoint, 0x20, "point", 'S', Members(4, {{"x", kShort, 0}, {"y", kShort, 2}})) +
      NamedTy(kVal, 0x21, "val", 'U', Members(4, {{"l", kLong, 0}, {"s", kShort, 0}})) +
      NamedTy(kColor, 0x22, "color", 'N', Enumerators(2, {{"RED", 0}, {"GREEN", 5}, {"BLUE", 7}})) +
      Nn(0x23, "") + Ty(kThree, 0x23, 'g', BitField(false, 3, kUShort)) + Ty(kFive, 0x23, 'g', BitField(true, 5, kShort)) +
      NamedTy(kFlags, 0x24, "flags", 'S', Members(4, {{"a", kThree, 0}, {"b", kFive, 3}, {"c", kShort, 2}})) +
      NamedTy(kSmall, 0x25, "small", 'R', Subrange(0, 10, true, 2)) +
      NamedTy(kPointT, 0x26, "point_t", 'T', Num(kPoint)) +
      Ty(kPointPtr, 0x23, 'P', Num(kPoint)) + Ty(kShortPtr, 0x23, 'O', Num(kShort)) +
      Ty(kRow, 0x23, 'Z', Nums({kShort, 2})) + Ty(kGrid, 0x23, 'Z', Nums({kRow, 1})) +
      NamedTy(kMain, 0x27, "main", 'x', Procedure(kShort, {kShort, kPointPtr})) +
      Ty(kName, 0x23, 'A', Nums({kChar, 0, 7})) + Be() +
      Bb3("big") + Global(0x30, "pt", kPoint, 0x2000) + Static(0x31, "v", kVal, 0x2004) +
      Static(0x32, "col", kColor, 0x2008) + Static(0x33, "fl", kFlags, 0x200A) + Static(0x34, "sr", kSmall, 0x200E) +
      Static(0x35, "tp", kPointT, 0x2010) + Static(0x36, "pp", kPointPtr, 0x2014) +
      Static(0x37, "sp", kShortPtr, 0x2018) + Static(0x38, "grid", kGrid, 0x2020) + Static(0x39, "c", kChar, 0x202C) +
      Static(0x3A, "name", kName, 0x2030) +
      Bb4("main", kMain, 0x1000) + Auto(0x40, "argc", kShort, 4) + Auto(0x41, "p", kPointPtr, 6) +
      Auto(0x42, "loc", kShort, -2) +
      Block(0x1010) + Auto(0x43, "inner", kShort, -4) +
      Block(0x1014) + Auto(0x44, "deep", kColor, -6) + Be(0x101B) + Be(0x101F) + Be(0x107F) + Be() +
      Bb5("big.c") + Nn(0x50, "") + Line(0x50, 10, 0x1000) + Line(0x50, 11, 0x1010) + Line(0x50, 12, 0x1014) +
      Line(0x50, 13, 0x1020) + Be();
  return File({m});
}

class IeeeProgramTest : public viewstest::ViewsTest {
 protected:
  void SetUp() override {
    viewstest::ViewsTest::SetUp();
    loaders::InstallIeee695Reader();
  }
  void TearDown() override {
    loaders::ResetLoaders();
    symbols::ResetSymbolDatabase();
    viewstest::ViewsTest::TearDown();
  }
  std::string Run(const std::string& script, int* status = nullptr) {
    std::ostringstream out, err;
    int r = console::RunScript(script, out, err);
    if (status) *status = r;
    return out.str() + err.str();
  }
};

TEST_F(IeeeProgramTest, EveryKindOfTypeShowsAsDeclared) {
  const char* base = std::getenv("KORB16_TEST_TMP");
  const std::string path = std::string(base && *base ? base : "/tmp") + "/big-ieee695.abs";
  { std::ofstream(path, std::ios::binary) << Program(); }
  int status = 0;
  std::string loaded = Run("load " + path + "\n", &status);
  ASSERT_EQ(status, 0) << loaded;
  EXPECT_EQ(loaded.find("[Attention]"), std::string::npos) << loaded;  // no renamed type
  // The program's data, as it would be after running to line 12.
  PutRam(0x2000, {0x00, 0x01, 0x00, 0x02});              // pt = {1, 2}
  PutRam(0x2004, {0x12, 0x34, 0x56, 0x78});              // v.l
  PutRam(0x2008, {0x00, 0x05});                          // col = GREEN
  PutRam(0x200A, {0xBA, 0x00, 0x12, 0x34});              // fl: a = 5, b = -6, c = 0x1234
  PutRam(0x200E, {0x00, 0x07});                          // sr = 7
  PutRam(0x2010, {0x00, 0x03, 0x00, 0x04});              // tp = {3, 4}
  PutRam(0x2014, {0x00, 0x00, 0x20, 0x00});              // pp = &pt
  PutRam(0x2018, {0x20, 0x02});                          // sp = &pt.y
  PutRam(0x2020, {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6});  // grid
  PutRam(0x202C, {'A'});
  PutRam(0x2030, {'b', 'i', 'g', 0});
  // Z's frame at 0x7F00: argc 2 at +4, p = &tp at +6, loc -1 at -2, inner 9 at -4, deep BLUE at -6.
  PutRam(0x7EFA, {0x00, 0x07, 0x00, 0x09, 0xFF, 0xFF, 0, 0, 0, 0, 0x00, 0x02, 0x00, 0x00, 0x20, 0x10});
  ASSERT_EQ(Run("setreg Z 7F00\nsetreg PC 1016\n", &status), "");

  struct Case {
    std::string command, out;
  };
  const Case cases[] = {
      {"eval pt", "struct point 2000(size 4) {1,2}\n"},
      {"eval pt.y", "short 2 (0x2)\n"},
      {"eval c", "char 'A' 65 (0x41)\n"},
      {"eval v.s", "short 4660 (0x1234)\n"},
      {"eval v", "union val 2004(size 4) {305419896,4660}\n"},
      {"eval col", "enum color GREEN (5 (0x5))\n"},
      {"eval fl.a", "unsigned short bit: 2, width:3 =  5 (0x5)\n"},
      {"eval fl.b", "short bit: 7, width:5 =  -6 (0x1A)\n"},
      {"eval fl.c", "short 4660 (0x1234)\n"},
      {"eval sr", "small 7 (0x7)\n"},
      {"eval tp", "struct point 2010(size 4) {3,4}\n"},
      {"eval pp->y", "short 2 (0x2)\n"},
      {"eval *sp", "short 2 (0x2)\n"},
      {"eval grid[1][2]", "short 6 (0x6)\n"},
      {"eval name", "char [8] 0x2030 (size 8) \"big\"\n"},
      {"eval argc", "short 2 (0x2)\n"},
      {"eval &argc", "short * 7F04 \n"},
      {"eval p->x", "short 3 (0x3)\n"},
      {"eval loc", "short -1 (0xffff)\n"},
      {"eval inner", "short 9 (0x9)\n"},
      {"eval deep", "enum color BLUE (7 (0x7))\n"},
      {"inspect fl", "struct flags 200A(size 4) \n 0: a\tunsigned short bit: 2, width:3 =  5 (0x5)\n"
                     " 0: b\tshort bit: 7, width:5 =  -6 (0x1A)\n 2: c\tshort 4660 (0x1234)\n"},
      {"inspect tp", "struct point 2010(size 4) \n 0: x\tshort 3 (0x3)\n 2: y\tshort 4 (0x4)\n"},
      {"inspect grid", "short [2][3] 0x2020 (size 12) \n  0:\tshort [3] 0x2020 (size 6) \n"
                       "  1:\tshort [3] 0x2026 (size 6) \n"},
      {"inspect pp", "struct point * 2000 (size 4) \n 0: x\tshort 1 (0x1)\n 2: y\tshort 2 (0x2)\n"},
      {"inspect sr", "small 7 (0x7)\n"},
      {"line 1016", "big 12\n"},
      {"line 1012", "big 11\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(Run(c.command + "\n", &status), c.out);
    EXPECT_EQ(status, 0);
  }
  // Assignments through the types: a member of the typed variable (not the linker's public of
  // the same name), a bit field, a subrange inside and outside its bounds.
  const Case writes[] = {
      {"eval pt.y = 3", "short 3 (0x3)\n"},
      {"eval fl.b = 4", "short bit: 7, width:5 =  4 (0x4)\n"},
      {"eval sr = 10", "small 10 (0xa)\n"},
      {"eval col = 7", "enum color BLUE (7 (0x7))\n"},
  };
  for (const Case& c : writes) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(Run(c.command + "\n", &status), c.out);
  }
  EXPECT_EQ(board->ram[0x2003], 3);
  EXPECT_EQ(board->ram[0x2008], 0);  // a 2-byte enumeration writes two bytes
  EXPECT_EQ(board->ram[0x2009], 7);
  EXPECT_EQ(board->ram[0x200A], 0xA4);  // a = 5, b = 4
  Run("eval sr = 11\n", &status);
  EXPECT_NE(status, 0);
}

// Outside every function (the program has run off its code), a plain name finds the typed
// variable, not the linker's untyped public of the same name and address. A class's
// constructor is named Cls::Cls and obj.Cls finds it; the class's inspect lists it.
TEST_F(IeeeProgramTest, TypedVariableBeatsThePublicAndConstructorsKeepTheirClass) {
  Module m;
  m.name = "cls";
  m.external = Public(0x20, "_pt", kUnknown, 0x2000) + Public(0x21, "_obj", kUnknown, 0x2040);
  m.debug = Bb1("cls") + NamedTy(256, 0x20, "point", 'S', Members(4, {{"x", kShort, 0}, {"y", kShort, 2}})) +
            NamedTy(257, 0x21, "Cls", 'S', Members(2, {{"n", kShort, 0}})) + Be() + Bb3("cls") +
            Static(0x22, "pt", 256, 0x2000) + Static(0x23, "obj", 257, 0x2040) + Bb4("__ct__3ClsFv", kVoid, 0x1100) +
            ClassRecord({Value('T'), Value('h'), NameItem("Cls"), Value('m'), Value(0), NameItem("__ct"),
                         NameItem("__ct__3ClsFv"), Value(0), Value('m'), Value(0), NameItem("__dt"),
                         NameItem("__dt__3ClsFv"), Value(0)}) +
            Be(0x110F) + Bb4("__dt__3ClsFv", kVoid, 0x1110) + Be(0x111F) + Be();
  const char* base = std::getenv("KORB16_TEST_TMP");
  const std::string path = std::string(base && *base ? base : "/tmp") + "/cls-ieee695.abs";
  { std::ofstream(path, std::ios::binary) << File({m}); }
  int status = 0;
  std::string loaded = Run("load " + path + "\n", &status);
  ASSERT_EQ(status, 0) << loaded;
  EXPECT_EQ(loaded.find("[Load error]"), std::string::npos) << loaded;
  PutRam(0x2000, {0x00, 0x01, 0x00, 0x02});
  PutRam(0x2040, {0x00, 0x2A});
  ASSERT_EQ(Run("setreg PC 3000\n", &status), "");
  EXPECT_NE(symbols::FindFunctionByName("Cls::Cls"), 0u);
  EXPECT_NE(symbols::FindFunctionByName("Cls::~Cls"), 0u);
  struct Case {
    std::string command, out;
  };
  const Case cases[] = {
      {"eval pt.y = 3", "short 3 (0x3)\n"},
      {"eval pt", "struct point 2000(size 4) {1,3}\n"},
      {"eval obj.n", "short 42 (0x2a)\n"},
      {"eval obj.Cls", "UNDEFINED 4352 (0x1100)\n"},
      {"eval obj.~Cls", "UNDEFINED 4368 (0x1110)\n"},
      {"inspect obj", "class Cls 2040(size 2) \n 0: n\tshort 42 (0x2a)\nCls::Cls  void 1100\nCls::~Cls  void 1110\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(Run(c.command + "\n", &status), c.out);
    EXPECT_EQ(status, 0);
  }
}

}  // namespace
