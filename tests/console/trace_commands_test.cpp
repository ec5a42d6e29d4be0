// The trace commands through the built program: F10's toggle one way each ("trace on",
// "trace off"), a Go recorded as it runs, the lines of "trace show" in both modes, the text
// save, and the usage error.
#include "tests/console/program_runner.h"

namespace consoletest {
namespace {

class TraceCommandsTest : public ProgramTest {};

// LDD #5; STD $3000; NOP; BGND at 0400.
const char* const kProgram = "write 400 37 B5 00 05 37 FA 30 00 27 4C 37 A6; setreg PC 400; ";

TEST_F(TraceCommandsTest, RecordShowAndSave) {
  const std::string file = dir + "/trace.txt";
  Result r = Script(std::string(kProgram) + "trace on; go; wait 100; trace; trace show; trace show -8 2 raw; trace save " +
                    file);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "Trace busy. Got 0 trig events, 0 frames\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Trace stopped:  9 frames recorded (-8,0)\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "      -6,      400:  37b50005      LDD #$0005")) << r.out;
  EXPECT_TRUE(Has(r.out, "      -3,     3000:  0005    -- w2")) << r.out;
  EXPECT_TRUE(Has(r.out, "      -7,      402:  0005    -- o2")) << r.out;  // raw: the prefetched operand
  EXPECT_TRUE(Has(r.out, "5 lines saved between frame -8 and 0.\n(Corrected mode)\n")) << r.out;
  EXPECT_TRUE(Has(ReadFile(file), "       0,      40A:  37a6          BGND")) << ReadFile(file);
  r = Script("trace sideways");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "usage: trace")) << r.err;
}

}  // namespace
}  // namespace consoletest
