// The register image against the simulated board: the pipeline correction, the breakpoint
// move-back, access by name (two-row and overlapping registers), invalid propagation, the
// state machine and the reset vector.
#include "tests/target_model/fixture.h"

namespace target_model_test {
namespace {

using namespace target;

void WritePointers(uint32_t pkpc, uint32_t sksp) {
  BdmPointers p;
  p.pc = static_cast<uint16_t>(pkpc);
  p.pk = static_cast<uint8_t>(pkpc >> 16);
  p.sp = static_cast<uint16_t>(sksp);
  p.sk = static_cast<uint8_t>(sksp >> 16);
  ASSERT_EQ(BdmWritePcSp(&p), 0);
}

TEST_F(TargetModelTest, PipelineCorrectionWithoutBreakpointCheckNearZero) {
  WritePointers(0x00006, 0x0FFE);
  EXPECT_EQ(ReadCpuRegisters(), 0);
  EXPECT_EQ(GetPC(), 0x00000u);
  EXPECT_TRUE(Log().stopChecks.empty());
  EXPECT_EQ(GetSP(), 0x0FFEu);
}

TEST_F(TargetModelTest, PipelineCorrectionBorrowsIntoPk) {
  WritePointers(0x10004, 0x20100);
  EXPECT_EQ(ReadCpuRegisters(), 0);
  EXPECT_EQ(GetPC(), 0x0FFFEu);
  EXPECT_EQ(GetSP(), 0x20100u);
  ASSERT_EQ(Log().stopChecks.size(), 1u);
  EXPECT_EQ(Log().stopChecks[0], 0x0FFFCu);
}

TEST_F(TargetModelTest, StopOnPlantedBreakpointMovesPcBack) {
  PutRam(0x400, {0x37, 0xA6});
  Log().stopBreakpoint = 0x400;
  WritePointers(0x402 + 6, 0x1000);
  EXPECT_EQ(ReadCpuRegisters(), 1);
  EXPECT_EQ(GetPC(), 0x400u);
  EXPECT_EQ(EnsureRegistersRead(), 0);  // already read: nothing to do

  // The same address without the opcode in memory stays where the CPU stopped.
  PutRam(0x400, {0x27, 0xF7});
  WritePointers(0x402 + 6, 0x1000);
  EXPECT_EQ(ReadCpuRegisters(), 0);
  EXPECT_EQ(GetPC(), 0x402u);
}

TEST_F(TargetModelTest, AccessByName) {
  ResetRegisterModel();
  SetRegister("D", 0x1234, 0, 0);
  EXPECT_EQ(GetRegister("A"), 0x12);
  EXPECT_EQ(GetRegister("B"), 0x34);

  SetRegister("CCR", 0x8005, 0, 0);
  EXPECT_EQ(GetRegBuf(0)->pk & 0x0F, 5);
  EXPECT_EQ(GetRegBuf(0)->ccr, 0x800);
  EXPECT_EQ(GetRegister("CCR"), 0x8005);
  EXPECT_EQ(GetRegister("SMHE"), 0x8);
  EXPECT_EQ(GetRegister("NZVC"), 0x0);

  SetRegister("Z", 0xABCD, 0x3, 0);
  EXPECT_EQ(GetRegBuf(0)->iz, 0xABCD);
  EXPECT_EQ(GetRegBuf(0)->k & 0x0F, 3);
  EXPECT_EQ(GetRegister("Z"), 0x3ABCD);

  SetRegister("Y", 0x1111, 0x5, 0);
  SetRegister("X", 0x2222, 0x6, 0);
  EXPECT_EQ(GetRegister("K"), 0x0653);
  EXPECT_EQ(GetRegister("Y"), 0x51111);
  EXPECT_EQ(GetRegister("X"), 0x62222);

  SetRegister("AM:MSB", 0xFFFF, 0xF, 0);
  EXPECT_EQ(GetRegister("AM:MSB"), 0xFFFFF);
  SetRegister("SL", 1, 0, 0);
  EXPECT_EQ(GetRegBuf(0)->sl, 1);
  EXPECT_EQ(GetRegBuf(0)->xyMask, 0);  // SL's 32-bit field does not spill into XM/YM

  EXPECT_EQ(GetRegister("nope"), -1);
  EXPECT_EQ(SetRegister("nope", 1, 0, 0), 0);
  EXPECT_EQ(CountListedRegisters(), 19);
  // The result is whether the last field write changed the image.
  EXPECT_EQ(SetRegister("D", 0x1234, 0, 0), 0);
  EXPECT_EQ(SetRegister("D", 0x1235, 0, 0), 1);
}

TEST_F(TargetModelTest, InvalidPropagatesToOverlappingRows) {
  ResetRegisterModel();
  for (int row = 0; row < kRegisterRows; ++row) RegisterModel().rows[row].state = kRegStateValid;
  SetRegister("D", 0, 0, 1);
  EXPECT_EQ(RegisterIsValid("D"), 0);
  EXPECT_EQ(RegisterIsValid("A"), 0);
  EXPECT_EQ(RegisterIsValid("B"), 0);
  EXPECT_EQ(RegisterIsValid("E"), 1);
  EXPECT_EQ(RegisterIsValid("HR"), 1);
  // A changed row keeps its state.
  RegisterModel().rows[14].state = kRegStateChanged;  // NZVC
  SetRegister("CCR", 0, 0, 1);
  EXPECT_EQ(RegisterModel().rows[14].state, kRegStateChanged);
  EXPECT_EQ(RegisterIsValid("SMHE"), 0);
  // A value given later makes the register and the parts it holds known again, but a
  // part does not make the whole known.
  SetRegister("A", 0x42, 0, 0);
  EXPECT_EQ(RegisterIsValid("A"), 1);
  EXPECT_EQ(RegisterIsValid("D"), 0);
  EXPECT_EQ(RegisterIsValid("B"), 0);
  SetRegister("D", 0x4242, 0, 0);
  EXPECT_EQ(RegisterIsValid("B"), 1);
  EXPECT_EQ(RegisterIsValid("D"), 1);
}

TEST_F(TargetModelTest, RegistersRoundTripThroughTheCpu) {
  ASSERT_EQ(EnsureRegistersRead(), kImageClean);
  SetRegister("D", 0x1234, 0, 0);
  SetRegister("E", 0x5678, 0, 0);
  SetRegister("X", 0xABCD, 0x5, 0);
  SetRegister("Z", 0x0102, 0xC, 0);
  SetRegister("HR", 0x1111, 0, 0);
  SetRegister("AM:MSB", 0x89AB, 0x7, 0);
  SetRegister("AM:LSB", 0xCDEF, 0, 0);
  SetRegister("XM/YM", 0x0F0F, 0, 0);
  SetPcInImage(0x12000, 1);
  SetSP(0x3FFE, 0x1);
  EXPECT_EQ(GetRegisterState(), kImageModified);
  ASSERT_EQ(Log().broadcasts.size(), 1u);
  EXPECT_EQ(Log().broadcasts[0], 650);

  EXPECT_EQ(WriteCpuRegisters(0), 1);
  EXPECT_EQ(GetPC(), 0x12006u);  // the image keeps the written value until the next read
  EXPECT_EQ(board->cpu.r.d, 0x1234);
  EXPECT_EQ(board->cpu.r.e, 0x5678);
  EXPECT_EQ(board->cpu.r.ix, 0xABCD);
  EXPECT_EQ(board->cpu.r.xk, 0x5);
  EXPECT_EQ(board->cpu.r.zk, 0xC);
  EXPECT_EQ(board->cpu.r.pc, 0x12000u);
  EXPECT_EQ(board->cpu.r.sp, 0x3FFE);
  EXPECT_EQ(board->cpu.r.sk, 0x1);
  EXPECT_EQ(board->cpu.r.am, 0x789ABCDEFull);

  ResetRegisterModel();
  EXPECT_EQ(ReadCpuRegisters(), 0);
  EXPECT_EQ(GetPC(), 0x12000u);
  EXPECT_EQ(GetRegister("D"), 0x1234);
  EXPECT_EQ(GetRegister("X"), 0x5ABCD);
  EXPECT_EQ(GetRegister("Z"), 0xC0102);
  EXPECT_EQ(GetRegister("AM:MSB"), 0x789AB);
  EXPECT_EQ(GetAddressRegister(0), 0x5ABCDu);
  EXPECT_EQ(GetAddressRegister(2), 0xC0102u);
  EXPECT_EQ(GetAddressRegister(3), 0x5678u);
  // Everything read differs from the zeroed previous image, so the rows show changes.
  EXPECT_EQ(RegisterModel().rows[12].state, kRegStateChanged);
  EXPECT_EQ(GetRegBuf(1)->d, 0);
}

TEST_F(TargetModelTest, ImageStateMachine) {
  EXPECT_EQ(GetRegisterState(), kImageStale);
  EXPECT_EQ(EnsureRegistersRead(), kImageClean);
  SetPcInImage(0x200, 0);
  EXPECT_EQ(GetRegisterState(), kImagePointersChanged);
  EXPECT_TRUE(Log().broadcasts.empty());
  SetRegister("E", 7, 0, 0);
  EXPECT_EQ(GetRegisterState(), kImageModified);
  SetRegisterState(kImagePointersChanged);
  EXPECT_EQ(GetRegisterState(), kImageModified);

  // Pointers only: the E change stays in the image but never reaches the CPU.
  InvalidateRegisters();
  EnsureRegistersRead();
  SetPcInImage(0x300, 0);
  SetRegister("E", 9, 0, 0);
  RegisterModel().imageState = kImagePointersChanged;  // as if only the PC had moved
  FlushRegisters();
  EXPECT_EQ(GetRegisterState(), kImageStale);
  EXPECT_EQ(board->cpu.r.pc, 0x300u);
  EXPECT_EQ(board->cpu.r.e, 0);
  RefreshRegisters();
  EXPECT_EQ(GetRegisterState(), kImageClean);
  EXPECT_EQ(GetPC(), 0x300u);
  EXPECT_EQ(GetRegister("E"), 0);
}

TEST_F(TargetModelTest, ResetVector) {
  PutRam(0, {0x03, 0x21, 0x04, 0x00, 0x2F, 0xFE, 0x12, 0x34});
  EXPECT_EQ(LoadResetVector(), 8);
  EXPECT_EQ(GetPC(), 0x10400u);
  EXPECT_EQ(GetSP(), 0x22FFEu);
  EXPECT_EQ(GetRegister("Z"), 0x31234);
  EXPECT_EQ(RegisterIsValid("Z"), 1);
  EXPECT_EQ(GetRegisterState(), kImageModified);

  board->faults.targetStuckBusy = true;
  EXPECT_EQ(LoadResetVector(), 0);
  EXPECT_EQ(RegisterIsValid("Z"), 0);
}

}  // namespace
}  // namespace target_model_test
