// The simulated trace board: a device on the layer's port bus, at the trace port, that
// the host's trace driver cannot tell from the real board. It has the frame memory planes,
// the page map, the qualifier memory, the data-qualification memory, the trigger repeat,
// frame and post-trigger counters, the status byte and the control register, all reached
// through the index register and the two data ports. While the host has it recording it
// listens to a CPU's bus cycles (its probe), stamps each with the CPU's cycle count,
// looks the address up in the qualifier memory and the data in the data-qualification
// memory, runs the trigger sequence and the post-trigger count, and stores the frames
// that pass the filter into the circular frame memory.
//
// What the board does inside is its own (the host sees ports only): the preset latches
// are shown in status bits 5 (event 1) and 4 (event 2), the final trigger in bit 0; in
// window mode event 1 opens and event 2 closes the recording window. A program fetch
// carries status bit 0 clear when it is the fetch two words after an instruction that
// starts (the pipeline flag the prefetch correction reads). Left out: the board's timing,
// the extended-recording option's extra samples (the switch is accepted and changes
// nothing) and the 32-bit bus.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/portbus.h"
#include "sim/cpu/core.h"

namespace sim {

struct TraceBoardConfig {
  uint32_t frameDepth = 131072;  // frames; a power of two below 2 M
  uint32_t mappingPages = 32;    // 8 KB qualifier pages
  bool dataOption = true;        // the data-qualification memory is fitted
};

struct TraceBoard : platform::PortDevice {
  TraceBoardConfig config;
  // Host-side registers.
  uint8_t indexReg = 0;   // bits 4-0 of the last index write
  uint8_t runMode = 0;    // bits 7-6 of the last index write
  uint32_t memAddress = 0;
  uint8_t control = 0;
  // Memories. A frame is 13 bytes in the order of the frame image: indexes 0-10, 15, 13.
  std::vector<uint8_t> frames;
  uint8_t* frameData = nullptr;   // frames.data()
  uint8_t pageMap[2048] = {};
  std::vector<uint8_t> qualifier;
  uint32_t qualifierMask = 0;     // qualifier.size() - 1
  const uint8_t* qualifierData = nullptr;  // qualifier.data()
  const uint8_t* dataQualData = nullptr;   // dataQual.data(), or all-pass without the option
  std::vector<uint8_t> dataQual;  // 4 bits per 16-bit data value
  // Per 8 KB address page, where its qualifier page starts (qualifierData plus the page
  // map's entry times 8 KB, under qualifierMask): kept with the page map, so a bus cycle
  // finds its qualifier byte with two loads.
  const uint8_t* qualifierPage[2048] = {};
  uint32_t frameMask = 0;         // config.frameDepth - 1
  // The filter and event decisions of the control register's mode, by cycle kind and
  // qualifier byte (kept with the control register).
  const uint8_t* hitTable = nullptr;
  // Counters.
  uint16_t repeatCounter = 0;  // 0 counts as 65536
  uint32_t frameCounter = 0;   // frames written (24 bits)
  uint32_t postCounter = 0;    // samples still to take after the trigger (24 bits)
  // Sequencer and status.
  bool latch1 = false, latch2 = false, triggered = false, finished = false;
  bool wrapped = false, stampOverflow = false, windowOpen = false;
  bool recording = false;      // in run mode 0x80 and not finished
  uint64_t startCycles = 0;
  uint8_t signals[2] = {};     // the external signal bytes (index 13, then 15)
  // The probe, and what to call before answering the host (the emulator board catching up
  // with the time that has passed, so that the cycles the host's access follows are seen).
  Cpu16* cpu = nullptr;
  void (*beforeAccess)(void* ctx) = nullptr;
  void* beforeAccessCtx = nullptr;
  uint64_t cyclesSeen = 0;     // bus cycles shown to the board while recording

  TraceBoard() = default;
  TraceBoard(const TraceBoard&) = delete;  // the CPU's listener points at this board
  TraceBoard& operator=(const TraceBoard&) = delete;

  uint8_t Read(uint16_t offset) override;
  void Write(uint16_t offset, uint8_t value) override;
};

inline constexpr uint16_t kTracePortCount = 8;
inline constexpr uint16_t kDefaultTracePort = 0x208;

// Power-on: memories cleared, counters 0, stopped, probe kept.
void TraceBoardPowerOn(TraceBoard& board, const TraceBoardConfig& config = TraceBoardConfig{});
// Clips the probe onto a CPU's bus (nullptr takes it off). The board listens only while
// it records, so an idle board costs the CPU nothing.
void ConnectTraceProbe(TraceBoard& board, Cpu16* cpu);
// One bus cycle as the probe sees it, at the given CPU cycle count (the listener calls this).
void TraceBoardCycle(TraceBoard& board, const BusCycle& cycle, uint64_t cpuCycles);

// The program's trace board, on the port bus at the trace port and probing the simulated
// emulator board's CPU.
TraceBoard& SimulatedTraceBoard();
TraceBoard* AttachSimulatedTraceBoard(uint16_t base = kDefaultTracePort);
void DetachSimulatedTraceBoard();
bool SimulatedTraceBoardAttached();
void ResetSimulatedTraceBoard();  // unmaps and discards the instance (tests)

}  // namespace sim
