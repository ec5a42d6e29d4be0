// The miscellaneous setup (section "System"): reset at start-up and after a load, keeping
// watch points, the PC and SP forced after a reset, DDE pokes with their flag word, the DDE
// sampling interval, the code limits for breakpoints and the scroll range of the memory and
// program windows; and the queue of DDE writes (pokes) the polling timer carries out.
//
// The poke handshake: while the target runs, a queued write waits until the target program
// has put the ready value kPokeReady (0xA5A5) into the poke flag word; then the target is
// stopped, the value written, the flag word cleared to 0 and the target resumed. A halted
// target is written at once.
//
// Left out: the "Setup" dialog (shell/setup_dialog.cpp) and any message (the dialog shows
// its own); the DDE server that queues pokes.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

namespace target {

inline constexpr uint16_t kPokeReady = 0xA5A5;

enum MiscFlags : uint8_t {
  kMiscResetStartup = 0x01,
  kMiscResetAfterLoad = 0x02,
  kMiscCodeLimits = 0x04,
  kMiscKeepWatch = 0x08,
  kMiscForcePc = 0x10,
  kMiscForceSp = 0x20,
};

struct PokeRequest {
  uint32_t address = 0;
  uint32_t value = 0;
  uint8_t size = 0;  // 0 byte, 1 word, 2 long
};

struct MiscSetupState {
  uint8_t flags = kMiscResetStartup | kMiscResetAfterLoad | kMiscKeepWatch;
  uint32_t forcedPc = 0;
  uint32_t forcedSp = 0;
  bool pokeEnabled = false;
  uint32_t pokeFlag = 0;
  int ddeInterval = 250;
  uint32_t codeLow = 0;
  uint32_t codeHigh = 0;
  uint32_t scrollLimit = 0xFFFFF;
  std::deque<PokeRequest> pokes;
};

MiscSetupState& MiscSetup();
void ResetMiscSetup();

void LoadMiscSetup();
// "MemorySize" text to a scroll limit (0 when it does not parse).
uint32_t ParseMemorySize(const char* text);

int ResetAtStartup();
int ResetAfterLoad();
int KeepWatchpoints();
int ForcedPc(uint32_t* address);
int ForcedSp(uint32_t* address);
int GetCodeLimits(uint32_t* low, uint32_t* high);
int DdeInterval();
int PokeEnabled(uint32_t* flagAddress);
uint32_t ScrollLimit();

// 1 when queued; 0 when pokes are disabled.
int queuePoke(uint32_t address, uint32_t value, uint8_t size);
// At most one queued request per call (each polling tick).
void servicePokeQueue();

// The run-control hooks this setup answers (forced PC/SP, the poke queue).
void InstallMiscSetupHooks();

}  // namespace target
