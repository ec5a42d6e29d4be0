// The batch console as a user meets it, through the built program: the exit status of
// failed loads, error boxes and partial saves, a refused Direct port access, "--batch FILE
// -x", "wait" and "wait-stop", "regs" and "go" while the target runs, "bp" beyond the
// address space, "asm" writing (and "asm -n" not), and "over" given before a stop was seen.
#include <dirent.h>

#include "tests/console/program_runner.h"

namespace consoletest {
namespace {

// A small firmware image, encoded by hand:
//   0000 reset vector: PK 0, PC 0400, SK 0, SP 07FE, IZ 0
//   0400 37B5 0000  LDD #$0000      0404 3735 0000  LDE #$0000
//   0408 FC01       ADDD #1         040A 7C02       ADDE #2
//   040C 274C x 8   NOP             041C FC01       ADDD #1
//   041E 274C       NOP             0420 37FA 0600  STD $0600
//   0424 B0DE       BRA $0408
const std::vector<testsupport::Block> kProgram = {
    {0x0000, {0x00, 0x00, 0x04, 0x00, 0x07, 0xFE, 0x00, 0x00}},
    {0x0400, {0x37, 0xB5, 0x00, 0x00, 0x37, 0x35, 0x00, 0x00, 0xFC, 0x01, 0x7C, 0x02, 0x27, 0x4C, 0x27, 0x4C,
              0x27, 0x4C, 0x27, 0x4C, 0x27, 0x4C, 0x27, 0x4C, 0x27, 0x4C, 0x27, 0x4C, 0xFC, 0x01, 0x27, 0x4C,
              0x37, 0xFA, 0x06, 0x00, 0xB0, 0xDE}},
};

class BatchTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    firmware = Write("p.s19", testsupport::SRecordFile(kProgram));
  }
  std::string firmware;
};

// Every failure a user can meet in a script ends the run with a non-zero status, and says
// what went wrong; a sound run ends with 0.
TEST_F(BatchTest, FailedLoadsAndErrorBoxesGiveANonZeroStatus) {
  Write("intel.hex", ":10010000214601360121470136007EFE09D2190140\n");
  Write("other.bin", std::string("\xAB\x01\x02", 3));
  std::string bad = testsupport::SRecordFile(kProgram);
  bad[bad.find("S2", bad.find("S2") + 2) + 12] ^= 1;  // a data digit of the second data record
  Write("bad.s19", bad);
  mkdir((dir + "/adir").c_str(), 0700);
  const struct {
    std::string script;
    int status;
    const char* says;
  } cases[] = {
      {"load p.s19", 0, "[p.s19] Bytes loaded: 46"},
      {"load intel.hex", 1, "[Error] Intel Hex file not accepted by this emulator"},
      {"load other.bin", 1, "[Load error] Not supported record type"},
      {"load adir", 1, "[Error] Can't open file"},
      {"load bad.s19", 1, "[Load error] S-record line 3: wrong checksum.\n8 bytes were loaded before it."},
      {"load p.s19; menu 530; windows", 0, "Program \"Program\""},
  };
  for (const auto& c : cases) {
    const Result r = Script(c.script);
    EXPECT_EQ(r.status, c.status) << c.script << "\n" << r.out << r.err;
    EXPECT_TRUE(Has(r.out, c.says)) << c.script << "\n" << r.out;
  }
}

TEST_F(BatchTest, ASaveThatFailsPartWayFailsAndLeavesNoFile) {
  Result r = Script("save 0 FFFFF all.s19");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "[Error] Can't read code memory at address FF000.")) << r.out;
  EXPECT_EQ(access((dir + "/all.s19").c_str(), F_OK), -1);
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr);
  while (dirent* e = readdir(d)) EXPECT_EQ(std::string(e->d_name).find("all.s19"), std::string::npos) << e->d_name;
  closedir(d);
  r = Script("load p.s19; save 400 425 part.s19");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Has(ReadFile(dir + "/part.s19"), "S804000400F7")) << ReadFile(dir + "/part.s19");
}

// An assembler that writes its S5 count record before the data: the whole file loads.
TEST_F(BatchTest, CountRecordsBeforeOrAfterTheDataLoad) {
  Write("before.s19", testsupport::SRecordFile(kProgram, testsupport::CountRecord::BeforeData));
  Write("after.s19", testsupport::SRecordFile(kProgram, testsupport::CountRecord::AfterData));
  for (const char* name : {"before.s19", "after.s19"}) {
    const Result r = Script(std::string("load ") + name + "; read 420 4");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "Bytes loaded: 46")) << r.out;
    EXPECT_FALSE(Has(r.out, "[Warning]")) << r.out;
    EXPECT_TRUE(Has(r.out, "37 FA 06 00")) << r.out;
  }
}

TEST_F(BatchTest, MessageBoxesOfTheCommandsAfterABatchFileArePrinted) {
  const std::string file = Write("script.txt", "windows\n");
  Result r = Run("--batch " + ShellQuote(file) + " -x " + ShellQuote("load p.s19"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "MdiFrame")) << r.out;
  EXPECT_TRUE(Has(r.out, "[p.s19] Bytes loaded: 46")) << r.out;
  r = Run("--batch " + ShellQuote(file) + " -x " + ShellQuote("load intel.hex"));
  EXPECT_EQ(r.status, 1);
}

// Direct port access asked for and refused: a script that meant the hardware must not seem
// to succeed on the simulated board; one that chooses the simulated board itself may.
TEST_F(BatchTest, RefusedDirectPortAccessFailsUnlessTheScriptChoosesTheSimulatedBoard) {
  std::string prefix;
  if (geteuid() == 0) {
    // Root could be granted the ports: run without the right to them.
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs setpriv to drop the port right as root";
    prefix = "/usr/bin/setpriv --bounding-set -sys_rawio --inh-caps -sys_rawio";
  }
  mkdir((dir + "/config").c_str(), 0700);
  Write("config/korb16.INI", "[Hardware]\nPort Access=Direct\n");
  Result r = Run("-x " + ShellQuote("windows"), prefix);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "The simulated emulator board is used instead.")) << r.out;
  EXPECT_TRUE(Has(r.err, "the start reported an error")) << r.err;
  r = Run("-x " + ShellQuote("port-access simulated; windows"), prefix);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "port access: simulated")) << r.out;
}

// "wait" lets the timers run for its whole time whatever the state, so an animation keeps
// stepping; "wait-stop" returns at the stop, and fails when there is none in time.
TEST_F(BatchTest, WaitRunsItsTimeAndWaitStopWaitsForTheStop) {
  Result r = Script("load p.s19; menu 557; wait 3000; menu 557; regs -raw");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const size_t at = r.out.find("PC=");
  ASSERT_NE(at, std::string::npos) << r.out;
  const unsigned long pc = std::strtoul(r.out.c_str() + at + 3, nullptr, 16);
  EXPECT_GE(pc, 0x40Cu) << "more than a few steps: " << r.out;

  r = Script("load p.s19; bp 41C; go; wait-stop 2000");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "RUNNING\nREADY PC=0041C\n")) << r.out;

  r = Script("load p.s19; go; wait-stop 500");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.out, "RUNNING\n")) << r.out;
  EXPECT_EQ(r.err, "wait-stop: the target did not stop within 500 ms\n");
}

// While the target runs the console prints nothing stale: no PC after "go", no registers.
TEST_F(BatchTest, NothingStaleWhileTheTargetRuns) {
  Result r = Script("load p.s19; go; regs");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.out, "loaded 46 bytes\nRUNNING\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "PC")) << r.out;
  EXPECT_TRUE(Has(r.err, "regs: the target is running")) << r.err;
  r = Script("load p.s19; go; regs -raw");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(Has(r.out, "PC=")) << r.out;
  // Once stopped on a breakpoint the registers show the breakpoint's address.
  r = Script("load p.s19; bp 41C; go; wait-stop 1000; regs -raw");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "RUNNING\nREADY PC=0041C\nPC=0041C\n")) << r.out;
}

// A step over given right after "go" onto a breakpoint (or "goto") starts at the
// breakpoint, not inside the instruction after it, and leaves the code as it was.
TEST_F(BatchTest, OverAfterGoOrGotoStepsFromTheStop) {
  for (const char* start : {"bp 41C; go", "goto 41C"}) {
    const Result r = Script(std::string("load p.s19; ") + start + "; over; over; read 41C 8");
    EXPECT_EQ(r.status, 0) << start << "\n" << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "READY PC=0041E\nREADY PC=00420\n")) << start << "\n" << r.out;
    EXPECT_TRUE(Has(r.out, "FC 01 27 4C 37 FA 06 00")) << start << "\n" << r.out;
  }
}

TEST_F(BatchTest, BreakpointsOutsideTheAddressSpaceAreRefused) {
  const struct {
    const char* script;
    int status;
    const char* err;
  } cases[] = {
      {"bp 1234567", 1, "bp: 1234567 is beyond the 20-bit address space (0-FFFFF)\n"},
      {"bp 100000", 1, "bp: 100000 is beyond the 20-bit address space (0-FFFFF)\n"},
      {"goto 100000", 1, "goto: 100000 is beyond the 20-bit address space (0-FFFFF)\n"},
      {"bp FFFFE", 0, ""},
  };
  for (const auto& c : cases) {
    const Result r = Script(c.script);
    EXPECT_EQ(r.status, c.status) << c.script;
    EXPECT_EQ(r.err, c.err) << c.script;
  }
}

TEST_F(BatchTest, AsmWritesAndAsmMinusNOnlyPrints) {
  const Result r = Script("asm 500 NOP; asm -n 502 RTS; read 500 4; disasm 500 1");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "27 4C\n27 F7\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "27 4C 00 00")) << r.out;
  EXPECT_TRUE(Has(r.out, "00500: 274C         NOP")) << r.out;
  EXPECT_EQ(Script("asm 500 FOO").status, 1);
}

// Firmware checks for CI: the image runs to a breakpoint on the simulated board; one check
// holds and one does not, so the run fails, says what was expected and what was found, and
// the JUnit report has a test case for each.
TEST_F(BatchTest, ChecksFailTheRunAndGoIntoTheJUnitReport) {
  const std::string script = Write("ci.txt",
                                   "load p.s19\n"
                                   "bp 41C\n"
                                   "go\n"
                                   "wait-stop 2000\n"
                                   "check _PC == 0x41C\n"
                                   "check _D == 2 # the first pass has added 1 only\n"
                                   "check _E\n");
  const Result r = Run("--junit report.xml --batch " + ShellQuote(script));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "check passed: _PC == 0x41C\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "check passed: _E\n")) << r.out;
  EXPECT_EQ(r.err, "check failed: _D == 2: found 1 (0x1), expected 2 (0x2)\n");
  const std::string xml = ReadFile(dir + "/report.xml");
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << xml;
  EXPECT_TRUE(Has(xml, "<testsuite name=\"korb16.ci.txt\" tests=\"3\" failures=\"1\" errors=\"0\"")) << xml;
  EXPECT_TRUE(Has(xml, "<testcase classname=\"korb16.ci.txt\" name=\"1: check _PC == 0x41C\" time=\"")) << xml;
  EXPECT_TRUE(Has(xml, "name=\"2: check _D == 2\"")) << xml;
  EXPECT_TRUE(Has(xml, "<failure message=\"found 1 (0x1), expected 2 (0x2)\">")) << xml;
  EXPECT_TRUE(Has(xml, "name=\"3: check _E\" time=")) << xml;
  EXPECT_EQ(xml.substr(xml.size() - 14), "</testsuites>\n");

  // All true: status 0; a check that cannot be evaluated is a failure with the reason.
  EXPECT_EQ(Script("load p.s19; goto 420; check _D == 2; check (_D & 3) == 2").status, 0);
  const Result bad = Script("check nosuchname == 1");
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(Has(bad.err, "check failed: nosuchname == 1: cannot evaluate nosuchname: ")) << bad.err;
}

// In a --gui run nobody answers a message box: "answer" works there as in batch runs, and a
// box with no answer scripted is shown for the screenshots that follow it, then taken down
// with its default button, so the script goes on.
TEST_F(BatchTest, GuiRunsAnswerBoxesAndCaptureThem) {
  gui = true;
  const Result r = Run("--gui -x " + ShellQuote("go; answer cancel; load p.s19; load p.s19; screenshot box.png; "
                                                "screenshot box2.png; windows; screenshot after.png; quit"));
  if (r.status == 2 && Has(r.err, "no GUI")) GTEST_SKIP() << "built without the GUI";
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Cancel: the first load is refused; the second box takes its default (reset), and loads.
  EXPECT_TRUE(Has(r.out, "loaded 0 bytes\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "[p.s19] Bytes loaded: 46")) << r.out;
  EXPECT_TRUE(Has(r.out, "loaded 46 bytes\n")) << r.out;
  const std::string box = ReadFile(dir + "/box.png");
  const std::string after = ReadFile(dir + "/after.png");
  ASSERT_EQ(box.rfind("\x89PNG", 0), 0u);
  ASSERT_EQ(after.rfind("\x89PNG", 0), 0u);
  EXPECT_EQ(ReadFile(dir + "/box2.png"), box);  // both taken while the same box was up
  EXPECT_NE(box, after);
}

// The GUI's command window takes the same commands: a line typed there runs, and the
// window shows up in the picture.
TEST_F(BatchTest, TheGuiCommandWindowRunsATypedLine) {
  gui = true;
  const Result r = Run("--gui -x " + ShellQuote("key Ctrl+K; key \"write 600 12 34; read 600 2\" Enter; windows; "
                                                "screenshot cw.png; quit"));
  if (r.status == 2 && Has(r.err, "no GUI")) GTEST_SKIP() << "built without the GUI";
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "Command \"Command\" normal active")) << r.out;
  EXPECT_EQ(ReadFile(dir + "/cw.png").rfind("\x89PNG", 0), 0u);
}

}  // namespace
}  // namespace consoletest
