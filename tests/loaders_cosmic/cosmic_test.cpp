// The Cosmic reader: byte-order twins, the line-table texts and kinds, the prologue frame
// sizes read back from the simulated target, parameter and local values, structures with
// members, derivations, the low-level symbols, the "debug" section never written, the end
// to end run with `line` of the PC and a member evaluated, and damaged files.
#include "expr/expr.h"
#include "loaders/cosmic.h"
#include "loaders/load_state.h"
#include "loaders/object_readers.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/lookup.h"
#include "symbols/modules.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "tests/loaders/loader_fixture.h"
#include "tests/support/console_call.h"
#include "tests/support/cosmic_writer.h"

namespace {

using namespace cosmicwriter;
using symbols::ElementHandle;

// Load calls loadCosmic directly, without the dispatcher, so the compiler name is checked in the
// end to end test only.
class CosmicTest : public loadertest::LoaderTest {
 protected:
  int Load(const std::string& content, int mode = loaders::kModeAll) {
    return LoadFrom(content, false, [mode](std::FILE* f) { return loaders::loadCosmic(f, mode); });
  }
};

// Code: the reset vector at 0 (PC 0x200, SP 0x0F00), NOPs from 0x200 and three functions:
// main at 0x210 with AIS #-16, big at 0x230 with AIS #-256 in its 16-bit form behind a
// PSHM without bit 3, and tiny at 0x240 with a PSHM of bit 3. The code section is linked
// at 0 and loaded at 0x200. A data section at 0x3000 holds the structure pr = {5, 7}.
File Program(bool little, const std::string& sourceName = "C:\\SRC\\MAIN.C") {
  File f;
  f.little = little;
  std::vector<uint8_t> code;
  // 40 NOPs of two bytes make 80 bytes, 0x200 to 0x24F once loaded. The indexes patched below
  // count from 0x200, so code[0x10] is the first instruction of main.
  for (int i = 0; i < 40; ++i) code.insert(code.end(), {0x27, 0x4C});
  code[0x10] = 0x3F, code[0x11] = 0xF0;
  // The reader has to step over the PSHM to reach the AIS. The operand FF00 is -256 as a signed
  // 16-bit number, which gives the frame size 256.
  code[0x30] = 0x34, code[0x31] = 0x01, code[0x32] = 0x37, code[0x33] = 0x3F, code[0x34] = 0xFF, code[0x35] = 0x00;
  code[0x40] = 0x34, code[0x41] = 0x08;
  Debug d(little);
  // The members are written before the module because the variables refer to the list by the
  // position that Run returns. Their class byte is a tab, and type 16 is a short.
  const uint32_t members = d.Run({{"lo", '\t', 0, 16}, {"hi", '\t', 2, 16}});
  const uint32_t module = d.Module(
      "C:\\SRC\\MAIN.C",
      {{"pr", 8, 0x3000, 72, 0, {members}}, {"tab", 8, 0x3004, 16, Steps({kArray}), {4}},
       {"pp", 1, 0x3010, 72, Steps({kPointer}), {members}}},
      {{"main", {{"argc", 2, 0, 16}, {"loc", 3, 4, 16}, {"reg", 4, 3, 8}}},
       {"big", {{"first", 7, 0, 16}, {"second", 2, 2, 32}}},
       {"tiny", {}}});
  // The first address is where the section is loaded, the second where it is linked. For .text
  // these are 0x200 and 0, so 0x200 is added to its line and symbol addresses. The debug section
  // has to stay last, because the damage cases reach it with back() and pop_back().
  f.sections = {Section{"vectors", 0, 0, {0x00, 0x00, 0x02, 0x00, 0x0F, 0x00, 0x00, 0x00}},
                Section{".text", 0x200, 0, code},
                Section{".data", 0x3000, 0x3000, {0x00, 0x05, 0x00, 0x07}},
                Section{"debug", 0x8000, 0, d.b.data}};
  const std::string src = sourceName;
  // The first entry holds no code address but the position of the module in the debug section, so
  // a case that rebuilds the debug data must set it again. The others name section 2, counted from
  // 1, which is .text: 0x10 becomes 0x10 + 0x200 = 0x210.
  f.lines = {{static_cast<uint16_t>(module), 64, 0, src},
             {0x10, 32, 2, src + "~main:12"},
             {0x14, 8, 2, src + "~main:13"},
             {0x2F, 4, 2, src + "~main:14"},
             {0x30, 32, 2, src + "~big:20"},
             {0x3F, 16, 2, src + "~big:21"},
             {0x40, 32, 2, src + "~tiny:30"},
             {0x48, 16, 2, src + "~tiny:31"}};
  // A name that starts with a tab opens a module, here START. The entry before it is dropped, and
  // _start gets 0x4 + 0x200 = 0x204.
  f.low = {{0x0000, 3, "skipped"}, {0, 0, "\tC:\\SRC\\START.S"}, {0x0004, 2, "_start"}};
  return f;
}

std::string Summary() {
  std::string out;
  for (const char* fn : {"main", "big", "tiny"}) out += symbols::FunctionDumpLine(symbols::FindFunctionByName(fn)) + "|";
  for (const char* name : {"argc", "loc", "reg", "first", "second", "pr", "tab", "pp", "main"}) {
    // The first letter chooses the function to search from: names with f or s are looked up in big
    // at 0x232, the others in main at 0x212. A new name with one of these letters would go to big
    // as well.
    ElementHandle s = symbols::FindSymbolByName(name[0] == 'f' || name[0] == 's' ? 0x232 : 0x212, name);
    char line[120];
    // main prints the type class -1 although its symbol exists, because it has no type; the type
    // handle is checked before it is used.
    std::snprintf(line, sizeof line, "%s:%d/%X/%x/%d;", name, s ? symbols::GetSymbolKind(s) : -1,
                  s ? symbols::GetSymbolValue(s) : 0, s ? symbols::GetSymbolClass(s) : 0,
                  s && symbols::GetSymbolType(s) ? symbols::GetTypeClass(symbols::GetSymbolType(s)) : -1);
    out += line;
  }
  for (uint32_t a : {0x210u, 0x214u, 0x230u}) out += std::to_string(symbols::FindLineForAddress(a, 0, 1, nullptr)) + ",";
  return out;
}

TEST_F(CosmicTest, ByteOrderTwinsLoadTheSame) {
  std::string summaries[2];
  for (bool little : {false, true}) {
    ASSERT_EQ(Load(Program(little).Build()), 0) << AllBoxes();
    EXPECT_EQ(AllBoxes(), "");
    summaries[little] = Summary();
    symbols::ResetSymbolDatabase();
  }
  // A class 2 parameter lies 6 bytes above the frame: 16 + 0 + 6 = 22 and 256 + 2 + 6 = 264. The
  // class 7 parameter is at 256 + 0 + 2 = 258, and a local counts down from the frame size: 16 - 4
  // = 12. The summary prints these numbers in hexadecimal.
  EXPECT_EQ(summaries[0], summaries[1]);
  // main: frame 16 from AIS #-16: argc (class 2, offset 0) = 22, loc (offset 4) = 12.
  // big: frame 256 from the 16-bit AIS: first (class 7) = 258, second (class 2) = 264.
  EXPECT_NE(summaries[0].find("argc:3/16/30/0;loc:2/C/30/0;reg:2/3/40/0;first:3/102/30/0;second:3/108/30/0;"),
            std::string::npos)
      << summaries[0];
  EXPECT_NE(summaries[0].find("pr:0/3000/20/8;tab:0/3004/20/10;pp:0/3010/20/4;main:0/210/20/-1;"), std::string::npos)
      << summaries[0];
  EXPECT_NE(summaries[0].find("12,13,20,"), std::string::npos) << summaries[0];
}

TEST_F(CosmicTest, FramesLinesAndFunctions) {
  ASSERT_EQ(Load(Program(false).Build()), 0) << AllBoxes();
  // The line-table text names module MAIN, function main and line 12.
  ElementHandle main = symbols::FindFunctionByName("main");
  ASSERT_NE(main, 0u);
  ElementHandle module = symbols::GetFunctionModule(main);
  EXPECT_EQ(module, symbols::FindModule("MAIN"));
  char file[80] = "";
  symbols::GetModuleFullFile(module, file, sizeof file);
  EXPECT_STREQ(file, "C:\\SRC\\MAIN.C");
  EXPECT_EQ(symbols::GetFunctionStart(main), 0x210u);
  // The kind 4 entry at 0x2F gives the quit address without a correction: 0x2F + 0x200 = 0x22F.
  EXPECT_EQ(symbols::GetFunctionQuit(main), 0x22Fu);
  EXPECT_EQ(symbols::GetFunctionEnd(main), 0x22Fu);
  // Frame 16: old frame pointer at 14; the return offset is the first parameter's value
  // (22) plus its size.
  EXPECT_EQ(symbols::GetFunctionOldFpOffset(main), 14);
  EXPECT_EQ(symbols::GetFunctionReturnOffset(main), 24);
  ElementHandle big = symbols::FindFunctionByName("big");
  // The kind 16 entry lies at 0x23F, and the end of the function is the address before it.
  EXPECT_EQ(symbols::GetFunctionEnd(big), 0x23Eu);
  // The old frame pointer lies two bytes below the frame size, 256 - 2 = 254, just as 16 - 2 = 14
  // for main.
  EXPECT_EQ(symbols::GetFunctionOldFpOffset(big), 254);
  // The register parameter first (value 258, 2 bytes) ends where the return address lies.
  EXPECT_EQ(symbols::GetFunctionReturnOffset(big), 260);
  ElementHandle tiny = symbols::FindFunctionByName("tiny");
  // tiny has no AIS behind its PSHM, so its frame size is 0, and the offsets are 0 and 4.
  EXPECT_EQ(symbols::GetFunctionOldFpOffset(tiny), 0);
  EXPECT_EQ(symbols::GetFunctionReturnOffset(tiny), 4);
  // The low-level symbols: "skipped" comes before any module; _start in module START.
  EXPECT_EQ(symbols::FindSymbolByName(0, "skipped"), 0u);
  ElementHandle start = symbols::FindSymbolByName(0, "_start");
  ASSERT_NE(start, 0u);
  EXPECT_EQ(symbols::GetSymbolValue(start), 0x204u);
  EXPECT_NE(symbols::FindModule("START"), 0u);
}

TEST_F(CosmicTest, TypesOfStructuresArraysAndPointers) {
  ASSERT_EQ(Load(Program(true).Build()), 0) << AllBoxes();
  ElementHandle pr = symbols::GetSymbolType(symbols::FindSymbolByName(0, "pr"));
  EXPECT_EQ(symbols::GetTypeClass(pr), 8);
  EXPECT_EQ(symbols::GetTypeValue(pr), 4u);
  ElementHandle lo = symbols::GetTypeMember(pr);
  ElementHandle hi = symbols::GetTypeMember(lo);
  char name[80] = "";
  symbols::GetTypeName(hi, name, 0);
  EXPECT_STREQ(name, "hi");
  EXPECT_EQ(symbols::GetTypeClass(hi), 11);
  EXPECT_EQ(symbols::GetTypeValue(hi), 2u);
  ElementHandle tab = symbols::GetSymbolType(symbols::FindSymbolByName(0, "tab"));
  EXPECT_EQ(symbols::GetTypeClass(tab), 10);
  // Four elements of a 2-byte short: the extra value is the count, and the value is the size 4 x 2
  // = 8.
  EXPECT_EQ(symbols::GetTypeExtVal(tab), 4u);
  EXPECT_EQ(symbols::GetTypeValue(tab), 8u);
  ElementHandle pp = symbols::GetSymbolType(symbols::FindSymbolByName(0, "pp"));
  EXPECT_EQ(symbols::GetTypeClass(pp), 4);
  EXPECT_EQ(symbols::GetTypeValue(pp), 4u);
  // pp and pr refer to the same member list, and the reader has to use one structure type for
  // both: the handles are equal, not just the contents.
  EXPECT_EQ(symbols::GetTypeType(pp, 0), pr);
}

TEST_F(CosmicTest, ModesAndTheDebugSection) {
  const std::string file = Program(false).Build();
  ASSERT_EQ(Load(file, loaders::kModeCode), 0) << AllBoxes();
  EXPECT_EQ(Ram(0x210, 2), (std::vector<uint8_t>{0x3F, 0xF0}));
  EXPECT_EQ(Ram(0x3000, 4), (std::vector<uint8_t>{0, 5, 0, 7}));
  EXPECT_EQ(Ram(0x8000, 4), (std::vector<uint8_t>{0, 0, 0, 0})) << "debug is never written";
  EXPECT_EQ(symbols::FindFunctionByName("main"), 0u);
  // These are the sizes of vectors, .text and .data, 92 bytes together; the debug section is not
  // counted.
  EXPECT_EQ(loaders::Loaders().stats.bytes, 8u + 80u + 4u);
  symbols::ResetSymbolDatabase();
  // Without this the 92 bytes of the first load would still be in the counter and the zero check
  // would fail.
  loaders::ResetStatistics();
  ASSERT_EQ(Load(file, loaders::kModeSymbols), 0) << AllBoxes();
  EXPECT_EQ(loaders::Loaders().stats.bytes, 0u);
  EXPECT_NE(symbols::FindFunctionByName("main"), 0u);
}

TEST_F(CosmicTest, DamagedFilesStopWithTheirMessage) {
  const std::string good = Program(false).Build();
  File badSection = Program(false);
  // The file has four sections, so number 9 refers to none of them.
  badSection.lines[1].section = 9;
  File noDebug = Program(false);
  noDebug.sections.pop_back();
  File undefined = Program(false);
  {
    Debug d(false);
    // ghost is described in the debug section, but no line entry names it, so its address is not
    // known.
    const uint32_t module = d.Module("MAIN.C", {}, {{"ghost", {}}});
    undefined.sections.back().data = d.b.data;
    // The position has to match the new debug data; the old value would send the reader to the
    // wrong place.
    undefined.lines[0].address = static_cast<uint16_t>(module);
  }
  File longLow = Program(false);
  longLow.low.push_back({0, 0, std::string(80, 'x')});
  File cutLow = Program(false);
  cutLow.low.push_back({0, 0, "name"});
  std::string cutLowFile = cutLow.Build();
  // The low-level symbols stand at the end of the file, so taking away two bytes cuts the last one
  // short.
  cutLowFile.resize(cutLowFile.size() - 2);
  File extraLines = Program(false);
  // The file announces ten line entries more than it has, so the reader takes the bytes behind
  // them for entries.
  extraLines.lineCountDelta = 10;
  // A register parameter after a stack one.
  File secondRegister = Program(false);
  {
    Debug d(false);
    // Class 7 loads as the first parameter, as in big; here it comes second and stops the load.
    const uint32_t module = d.Module("MAIN.C", {}, {{"main", {{"a", 2, 0, 16}, {"b", 7, 2, 16}}}});
    secondRegister.sections.back().data = d.b.data;
    secondRegister.lines[0].address = static_cast<uint16_t>(module);
  }
  // A member whose class byte is not a tab.
  File badMember = Program(false);
  {
    Debug d(false);
    const uint32_t members = d.Run({{"m", 3, 0, 16}});
    const uint32_t module = d.Module("MAIN.C", {{"v", 8, 0x3000, 72, 0, {members}}}, {});
    badMember.sections.back().data = d.b.data;
    badMember.lines[0].address = static_cast<uint16_t>(module);
  }
  struct Case {
    std::string file;
    const char* text;
  };
  // The first two files are cut inside the file header and inside the section headers. The others
  // are complete but contradict themselves or end too early.
  const Case cases[] = {
      {good.substr(0, 20), "Missing object file header."},
      {good.substr(0, 60), "Missing object section header."},
      {badSection.Build(), "# sections > MAX # in object file."},
      {noDebug.Build(), "No C debug information in file."},
      {undefined.Build(), "Object file error. Function was not defined in debug section."},
      {longLow.Build(), "Lowlevel symbolname too long."},
      {cutLowFile, "Error when reading lowlevel symbol table."},
      {extraLines.Build(), "in reading object file."},
      {secondRegister.Build(), "Illegal class of first argument in function."},
      {badMember.Build(), "Illegal storage type found in object file."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.file), 1) << c.text;
    const std::string boxes = AllBoxes();
    EXPECT_NE(boxes.find(c.text), std::string::npos) << c.text << " got " << boxes;
    symbols::ResetSymbolDatabase();
  }
  // A structure without a member list warns and the load goes on.
  File zero = Program(false);
  {
    Debug d(false);
    const uint32_t module = d.Module("MAIN.C", {{"v", 8, 0x3000, 72, 0, {0}}}, {});
    zero.sections.back().data = d.b.data;
    zero.lines[0].address = static_cast<uint16_t>(module);
  }
  EXPECT_EQ(Load(zero.Build()), 0);
  EXPECT_NE(AllBoxes().find("Warning! A type index is 0000."), std::string::npos);
}

TEST_F(CosmicTest, EndToEndLineOfThePcAndAMember) {
  loaders::InstallObjectReaders();
  const std::string path = Write("demo.o", Program(false).Build());
  std::string out;
  ASSERT_TRUE(consolecall::Console("load", {path}, &out)) << out;
  EXPECT_STREQ(symbols::GetCompilerName(), "Cosmic");
  // The reset takes the PC 0x200 and the stack pointer from the vectors, so it has to come after
  // the load.
  ASSERT_TRUE(consolecall::Console("reset", {}, &out)) << out;
  ASSERT_TRUE(consolecall::Console("goto", {"214"}, &out)) << out;
  ASSERT_TRUE(consolecall::Console("pc", {}, &out)) << out;
  const size_t next = out.find("next=");
  ASSERT_NE(next, std::string::npos) << out;
  // Skips the five characters of "next=" and takes the five digits behind them, which go to the
  // line command unchanged.
  const std::string address = out.substr(next + 5, 5);
  ASSERT_TRUE(consolecall::Console("line", {address}, &out)) << out;
  EXPECT_NE(out.find("MAIN 13"), std::string::npos) << out;
  char value[256] = "";
  expr::EvalExpression(0, "pr.hi", expr::kModeEvaluate, value);
  EXPECT_FALSE(expr::ExprFailed()) << value;
  // pr is at 0x3000 and hi at offset 2, where the data section holds 00 07. The text also names
  // the type.
  EXPECT_EQ(std::string(value), "short 7 (0x7)");
}

}  // namespace
