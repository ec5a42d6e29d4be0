// The port bus: mapped devices, the empty-bus value, and the virtual clock cost of an access.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/portbus.h"

namespace {

// Keeps the last byte written to each register. Offsets count from the mapped base, so port 0x203
// is regs[3], and a mapping longer than eight ports would index past the array.
struct Latch : platform::PortDevice {
  uint8_t regs[8] = {};
  uint8_t Read(uint16_t offset) override { return regs[offset]; }
  void Write(uint16_t offset, uint8_t value) override { regs[offset] = value; }
};

TEST(PortBus, MappedDeviceAndEmptyBus) {
  // Clock and device table are shared by the whole process, so both start afresh here.
  platform::ResetClock(true);
  platform::ClearPortDevices();
  Latch latch;
  platform::MapPortDevice(0x200, 8, &latch);
  platform::outp(0x203, 0x5A);
  EXPECT_EQ(latch.regs[3], 0x5A);
  EXPECT_EQ(platform::inp(0x203), 0x5A);
  latch.regs[0] = 0x34;
  latch.regs[1] = 0x12;
  // A word is read low byte first: 0x34 at 0x200 and 0x12 at 0x201.
  EXPECT_EQ(platform::inpw(0x200), 0x1234);
  EXPECT_EQ(platform::inp(0x208), 0xFF);   // nothing mapped
  EXPECT_EQ(platform::inpw(0x1F0), 0xFFFF);
  EXPECT_GT(platform::ClockNanos(), 0u);   // accesses cost virtual time
  // The bus holds a pointer to this local object, so it must be unmapped before the test returns.
  platform::UnmapPortDevice(&latch);
  EXPECT_EQ(platform::inp(0x203), 0xFF);
}

TEST(PortBus, HardwareBackendRefusedWithoutRights) {
  if (geteuid() == 0) GTEST_SKIP() << "root may be granted port access";
  std::string error;
  EXPECT_FALSE(platform::SelectPortBackend(platform::PortBackend::Hardware, 0x200, 8, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(platform::CurrentPortBackend(), platform::PortBackend::Simulated);
}

}  // namespace
