/*
 * Sends port reads and writes either to x86 port instructions or to mapped devices, as one shared
 * backend setting selects. On the simulated path inp, outp and inpw first charge the clock, then
 * find the device and hand it an offset from its base. Mappings survive a switch to hardware, so
 * switching back finds them again.
 */
#include "platform/portbus.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/clock.h"

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
#include <sys/io.h>
#define KORB16_HAVE_IOPERM 1
#endif

namespace platform {
namespace {

struct Mapping {
  uint16_t base;
  uint16_t count;
  // Borrowed: nothing here deletes it, so it must be unmapped before it is destroyed.
  PortDevice* device;
};

struct PortBusState {
  std::vector<Mapping> map;
  PortBackend backend = PortBackend::Simulated;
};
PortBusState g_bus;

const Mapping* Find(uint16_t port) {
  // Newest mapping first, so a remap over the same ports wins.
  for (auto it = g_bus.map.rbegin(); it != g_bus.map.rend(); ++it) {
    // Subtracting avoids a 16-bit end that would wrap: base 0xFFF0 with count 0x10 still matches
    // port 0xFFFF, as 15 < 16.
    if (port >= it->base && port - it->base < it->count) return &*it;
  }
  return nullptr;
}

}  // namespace

void MapPortDevice(uint16_t base, uint16_t count, PortDevice* device) {
  // A device holds one mapping at most; mapping it again moves it and makes it the newest.
  UnmapPortDevice(device);
  g_bus.map.push_back({base, count, device});
}

void UnmapPortDevice(PortDevice* device) {
  std::erase_if(g_bus.map, [device](const Mapping& m) { return m.device == device; });
}

void ClearPortDevices() { g_bus.map.clear(); }

uint8_t inp(uint16_t port) {
#ifdef KORB16_HAVE_IOPERM
  if (g_bus.backend == PortBackend::Hardware) return inb(port);
#endif
  ChargePortAccess();
  const Mapping* m = Find(port);
  return m ? m->device->Read(static_cast<uint16_t>(port - m->base)) : 0xFF;
}

void outp(uint16_t port, uint8_t value) {
#ifdef KORB16_HAVE_IOPERM
  if (g_bus.backend == PortBackend::Hardware) {
    // outb takes the value first, the reverse of outp.
    outb(value, port);
    return;
  }
#endif
  ChargePortAccess();
  const Mapping* m = Find(port);
  // A write to an unmapped port is dropped, but its time is already charged.
  if (m) m->device->Write(static_cast<uint16_t>(port - m->base), value);
}

uint16_t inpw(uint16_t port) {
#ifdef KORB16_HAVE_IOPERM
  if (g_bus.backend == PortBackend::Hardware) return inw(port);
#endif
  ChargePortAccess();
  const Mapping* m = Find(port);
  // One charge covers the whole word, even when ReadWord makes two byte reads.
  return m ? m->device->ReadWord(static_cast<uint16_t>(port - m->base)) : 0xFFFF;
}

uint32_t ShiftFrames(uint16_t port, uint32_t* steps, uint32_t count, uint32_t shiftPolls, uint32_t busyPolls) {
  if (g_bus.backend == PortBackend::Hardware) return 0;
  const Mapping* m = Find(port);
  return m ? m->device->ShiftFrames(steps, count, shiftPolls, busyPolls) : 0;
}

bool SelectPortBackend(PortBackend backend, uint16_t base, uint16_t count, std::string* error) {
  if (backend == PortBackend::Simulated) {
    g_bus.backend = PortBackend::Simulated;
    return true;
  }
#ifdef KORB16_HAVE_IOPERM
  // The kernel grants these rights to the calling thread.
  if (ioperm(base, count, 1) != 0) {
    if (error) {
      char text[160];
      std::snprintf(text, sizeof text, "No access to I/O ports 0x%X-0x%X: %s (real hardware needs root)",
                    base, base + count - 1, std::strerror(errno));
      *error = text;
    }
    return false;
  }
  g_bus.backend = PortBackend::Hardware;
  return true;
#else
  (void)base;
  (void)count;
  if (error) *error = "Real emulator hardware needs x86 Linux port I/O";
  return false;
#endif
}

PortBackend CurrentPortBackend() { return g_bus.backend; }

}  // namespace platform
