// Faults on the link swept over every frame of a step, a go, a register write, a memory read
// and a memory write: one lost or one late frame at each position in turn. Each must end
// either with the right result or with the failure shown (an error box, registers marked
// invalid, a failed memory access), and the link must work again afterwards. A wrong state
// shown as good is the fault this sweep is after.
#include <functional>

#include "tests/run/run_fixture.h"

namespace runtest {
namespace {

enum class Op { Step, Go, SetReg, Read, Write };
const char* Name(Op op) {
  switch (op) {
    case Op::Step: return "step";
    case Op::Go: return "go";
    case Op::SetReg: return "setreg";
    case Op::Read: return "read";
    default: return "write";
  }
}

struct Result {
  bool reported = false;  // the failure was shown
  bool right = false;     // the operation did what it should, and the host shows the truth
  std::string why;
};

class LinkSweepTest : public RunTest {
 protected:
  bool AnyRegisterInvalid() {
    for (const char* name : {"PC", "SP", "D", "E", "X", "Y", "Z", "K", "CCR"}) {
      if (!target::RegisterIsValid(name)) return true;
    }
    return false;
  }

  bool ErrorShown() {
    for (const std::string& line : Boxes()) {
      if (line.rfind("[Error]", 0) == 0 || line.rfind("[Attention]", 0) == 0) return true;
    }
    return false;
  }

  Result Do(Op op) {
    Result r;
    const sim::Cpu16& cpu = board->cpu;
    switch (op) {
      case Op::Step: {
        run::StepInto(0, 1);
        const bool shownRight = Pc() == 0x402 && cpu.r.pc == 0x402 && cpu.state == sim::CpuRunState::Background;
        r.reported = ErrorShown() || AnyRegisterInvalid();
        r.right = shownRight && static_cast<uint16_t>(target::GetRegister("D")) == cpu.r.d &&
                  static_cast<uint16_t>(target::GetRegister("X")) == cpu.r.ix;
        r.why = "PC shown " + std::to_string(Pc()) + ", board " + std::to_string(cpu.r.pc);
        break;
      }
      case Op::Go: {
        run::Go();
        r.right = sim::BoardCpuRunning(*board) && run::GetEmulatorState() == run::kStateRunning;
        r.reported = ErrorShown() || run::GetEmulatorState() != run::kStateRunning;
        r.why = "running " + std::to_string(sim::BoardCpuRunning(*board)) + " state " +
                std::to_string(run::GetEmulatorState());
        break;
      }
      case Op::SetReg: {
        target::EnsureRegistersRead();
        target::SetRegister("D", 0x1234, 0, 0);
        target::SetRegister("X", 0x5678, 0, 0);
        const int ok = target::FlushRegisters();
        r.right = ok && cpu.r.d == 0x1234 && cpu.r.ix == 0x5678 && cpu.r.pc == kStart;
        r.reported = !ok || ErrorShown();
        r.why = "D " + std::to_string(cpu.r.d) + " X " + std::to_string(cpu.r.ix) + " PC " + std::to_string(cpu.r.pc);
        break;
      }
      case Op::Read: {
        uint16_t w = 0;
        const int ok = target::ReadTargetWord(target::kSpaceData, kStart, &w);
        r.right = ok && w == Word(kStart);
        r.reported = !ok;
        r.why = "read " + std::to_string(w);
        break;
      }
      case Op::Write: {
        const int ok = target::WriteTargetWord(target::kSpaceData, 0x2000, 0xBEEF);
        r.right = ok && Word(0x2000) == 0xBEEF;
        r.reported = !ok;
        r.why = "ram " + std::to_string(Word(0x2000));
        break;
      }
    }
    return r;
  }

  // After the fault: the link carries a read and a step again.
  bool LinkUsable() {
    board->faults = sim::BoardFaults{};
    if (run::GetEmulatorState() == run::kStateRunning || !target::TargetInBdm()) run::BreakEmulation();
    Boxes();
    uint16_t w = 0;
    if (!target::ReadTargetWord(target::kSpaceData, kStart, &w) || w != Word(kStart)) return false;
    target::InvalidateRegisters();
    target::EnsureRegistersRead();
    return !AnyRegisterInvalid() && target::GetPC() == board->cpu.r.pc;
  }

  void Fresh() {
    TearDown();
    SetUp();
    target::EnsureRegistersRead();
    Boxes();
  }
};

TEST_F(LinkSweepTest, EveryFrameLostOrLateEndsRightOrReported) {
  std::vector<std::string> wrong;
  for (Op op : {Op::Step, Op::Go, Op::SetReg, Op::Read, Op::Write}) {
    Fresh();
    const uint64_t before = board->frameCount;
    const Result clean = Do(op);
    ASSERT_TRUE(clean.right) << Name(op) << " without a fault: " << clean.why;
    const uint32_t frames = static_cast<uint32_t>(board->frameCount - before);
    ASSERT_GT(frames, 0u) << Name(op);
    for (int lose = 0; lose < 2; ++lose) {
      for (uint32_t n = 1; n <= frames + 1; ++n) {
        Fresh();
        board->faults.faultDelayFrames = n - 1;
        (lose ? board->faults.loseFrames : board->faults.slowFrames) = 1;
        const Result r = Do(op);
        const std::string where = std::string(Name(op)) + (lose ? " lost " : " late ") + std::to_string(n);
        if (!r.right && !r.reported) wrong.push_back(where + ": wrong and shown as good (" + r.why + ")");
        if (!LinkUsable()) wrong.push_back(where + ": link not usable afterwards");
      }
    }
  }
  EXPECT_TRUE(wrong.empty()) << [&] {
    std::string all;
    for (const std::string& w : wrong) all += w + "\n";
    return all;
  }();
}

}  // namespace
}  // namespace runtest
