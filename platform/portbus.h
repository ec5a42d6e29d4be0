// The PC's I/O port space, as the program's lowest layer sees it: inp, outp and inpw.
// Devices are mapped at a base port and answer a range of ports. The simulated emulator
// board and the simulated trace board are such devices. A port where nothing is mapped
// reads 0xFF, as an empty ISA bus does.
//
// The real-hardware back end (ioperm with inb/outb, x86 Linux, root only) replaces the
// device map as a whole when the setting selects it; see SelectPortBackend.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// A run of serial-link steps handed to a device in one call (ShiftFrames): each step is a
// 17-bit frame to exchange, or kLinkSettle, a wait for the target to finish its command.
inline constexpr uint32_t kLinkSettle = 0x80000000u;

// A device on the bus. Offsets are relative to the device's base port.
struct PortDevice {
  virtual ~PortDevice() = default;
  virtual uint8_t Read(uint16_t offset) = 0;
  virtual void Write(uint16_t offset, uint8_t value) = 0;
  // A 16-bit input; by default the low byte from offset, the high byte from offset + 1.
  virtual uint16_t ReadWord(uint16_t offset) {
    uint8_t lo = Read(offset);
    uint8_t hi = Read(static_cast<uint16_t>(offset + 1));
    return static_cast<uint16_t>(hi << 8 | lo);
  }
  // A device that shifts serial frames itself (the simulated board) takes steps from the
  // start of the run for as long as it can promise the outcome the port-by-port exchange
  // would have: every shift idle within shiftPolls status polls, every settle's busy bit
  // clear within busyPolls. Each frame step is replaced by its answer (status << 16 | data),
  // each settle by 0. Returns the steps taken; the caller drives the next one over the ports,
  // where a fault shows as it always does. Port devices in general take none.
  virtual uint32_t ShiftFrames(uint32_t* steps, uint32_t count, uint32_t shiftPolls, uint32_t busyPolls) {
    (void)steps;
    (void)count;
    (void)shiftPolls;
    (void)busyPolls;
    return 0;
  }
};

// Maps a device at [base, base + count). A later mapping over the same ports replaces it.
void MapPortDevice(uint16_t base, uint16_t count, PortDevice* device);
void UnmapPortDevice(PortDevice* device);
void ClearPortDevices();

uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);
uint16_t inpw(uint16_t port);
// The device mapped at port takes what it can of a run of link steps (PortDevice::ShiftFrames);
// 0 on the real-hardware back end, which has only its ports.
uint32_t ShiftFrames(uint16_t port, uint32_t* steps, uint32_t count, uint32_t shiftPolls, uint32_t busyPolls);

enum class PortBackend { Simulated, Hardware };
// Switches between the device map and real port instructions. Selecting Hardware asks
// the kernel for access to the ports [base, base + count); without the right (not root,
// or not x86) it stays on the simulated bus, returns false and says why in *error.
bool SelectPortBackend(PortBackend backend, uint16_t base, uint16_t count, std::string* error);
PortBackend CurrentPortBackend();

}  // namespace platform
