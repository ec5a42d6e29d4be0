// The DDE server: up to 4 conversations on the topic "shadow" (service "HC16" or the
// program's base name), each with a hidden "ServerDDE" window, and up to 32 advise links
// sampled by a timer; requests are read from shadow memory over the pod bus while the
// target runs, pokes go to the miscellaneous setup's poke queue, execute commands are only
// shown. Messages follow the Windows DDE conventions of the windowing layer: lParam packs
// two 16-bit values (low word first), atoms name items, global blocks carry data.
//
// Left out: the socket transport that turns other processes' connections into client
// windows (platform/dde_transport.h), and the status dialog (dde_status.cpp).
#pragma once
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace dde {

inline constexpr int kMaxConversations = 4;
inline constexpr int kMaxLinks = 32;
inline constexpr int kAckTimeoutMs = 10000;
inline constexpr uint16_t kFormatText = 1;

// Data and option block flags (the first word of a block).
inline constexpr uint16_t kFlagResponse = 0x1000;
inline constexpr uint16_t kFlagRelease = 0x2000;
inline constexpr uint16_t kFlagDeferUpd = 0x4000;
inline constexpr uint16_t kFlagAckReq = 0x8000;
// Acknowledgement status word.
inline constexpr uint16_t kAckPositive = 0x8000;

struct Conversation {
  platform::HWND server = 0;
  platform::HWND client = 0;
  bool terminateSent = false;
};

struct Link {
  platform::HWND server = 0;
  platform::HWND client = 0;
  platform::ATOM item = 0;
  std::string itemName;
  uint32_t address = 0;
  uint8_t size = 1;  // 0 byte, 1 word, 2 long
  uint32_t lastValue = 0;
  bool ackReq = false;
  bool deferUpd = false;
  bool pending = false;  // a data message waits for its acknowledgement
  int pendingMs = 0;
  platform::ATOM pendingAtom = 0;
  platform::HGLOBAL pendingData = 0;
  int dataSent = 0;
  int acksReceived = 0;
  int requests = 0;
  int failedPosts = 0;
};

struct DdeState {
  Conversation conversations[kMaxConversations];
  int conversationCount = 0;
  Link links[kMaxLinks];
  int linkCount = 0;
  bool timerRunning = false;
  bool inTick = false;
  bool executeBoxOpen = false;
  int intervalMs = 250;
  unsigned linkGeneration = 0;  // changes when links are added or removed
  platform::HWND statusDialog = 0;
};

DdeState& Dde();
void ResetDde();

// An item "NAME[,B|W|L]" (poke: "NAME[.B|W|L]"): 1 with its address and size code.
int ParseItem(const char* text, bool poke, uint32_t* address, uint8_t* size);
// The value of an item on the pod bus: 1 on success.
int ReadItemValue(uint32_t address, uint8_t size, uint32_t* value);

platform::LRESULT acceptConversation(platform::HWND client, platform::ATOM application, platform::ATOM topic);
platform::LRESULT DDEWNDPROC(platform::HWND hwnd, platform::UINT msg, platform::WPARAM wParam,
                             platform::LPARAM lParam);
void TIMERPROCDDE(platform::HWND hwnd, platform::UINT msg, platform::UINT id, platform::DWORD time);
void setSamplingInterval(int ms);
void shutdownDde();

// The status dialog "DDE_Links" (command 542).
int StatusDialog(platform::HWND frame);
platform::BOOL DDE_STATUSDLGPROC(platform::HWND dialog, platform::UINT msg, platform::WPARAM wParam,
                                 platform::LPARAM lParam);
void RefreshStatusDialog();

// The service name this program answers besides "HC16".
std::string ServiceName();

// Frame command 542; and the socket other programs reach the server through: started for
// the interactive instance (or a batch run given KORB16_DDE_SOCKET), polled by a timer.
void InstallDdeServer();
bool StartDdeSocket(platform::HWND frame, const std::string& path, std::string* error);
void StopDdeSocket();

}  // namespace dde
