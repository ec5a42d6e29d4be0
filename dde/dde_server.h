// The DDE server: other programs read target values, hold hot links on them and queue writes
// into the target, on the topic "shadow". Values come from the emulator's shadow memory over
// the pod bus (space 6), which works while the target runs; hot links are sampled by their
// own timer; pokes go into the setup's poke queue, which the polling timer carries out when
// the target program signals through its flag word. The peers are client windows of the
// windowing layer (the socket transport makes one per connection).
//
// Deliberately left out: formats other than text, several topics, and register names as
// items beyond what the symbol lookup knows (ItemNameHook is the place for them).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace dde {

constexpr int kMaxConversations = 4;
constexpr int kMaxLinks = 32;
constexpr int32_t kAckTimeoutMs = 10000;
constexpr int kMaxItemName = 31;
constexpr int kMaxExecuteText = 64;

struct Conversation {
  platform::HWND server = 0;
  platform::HWND client = 0;
  bool terminateSent = false;
};

struct Link {
  platform::HWND server = 0;
  platform::HWND client = 0;
  platform::ATOM item = 0;
  uint32_t address = 0;
  uint8_t size = 1;  // 0 byte, 1 word, 2 long
  uint32_t lastValue = 0;
  bool ackReq = false;
  bool deferUpd = false;
  int32_t pendingMs = 0;  // > 0: a data message waits for its acknowledgement
  platform::ATOM pendingAtom = 0;
  platform::HGLOBAL pendingData = 0;
  uint32_t dataSent = 0;
  uint32_t acksReceived = 0;
  uint32_t requestsReceived = 0;
  uint32_t failedPosts = 0;
};

// What the status dialog shows now, so a tick rewrites only what changed.
struct StatusShown {
  int selected = -1;
  int linkCount = -1;
  int interval = -1;
  bool defer = false;
  bool ack = false;
  long lastValue = -1;
  uint32_t acks = 0xFFFFFFFF;
  uint32_t requests = 0xFFFFFFFF;
  uint32_t sent = 0xFFFFFFFF;
  bool valid = false;
};

struct DdeState {
  std::vector<Conversation> conversations;
  std::vector<Link> links;  // in order of creation
  platform::UINT timer = 0;
  int interval = 0;  // 0: the setup's "DDE interval" when the timer starts
  bool inTick = false;
  bool executeBoxOpen = false;
  bool listsChanged = false;  // links added or removed since the dialog last listed them
  platform::HWND statusDialog = 0;
  StatusShown shown;
  uint64_t ticks = 0;
  uint64_t ticksSkipped = 0;
};

DdeState& Dde();
// Forgets everything without messages (tests, after a layer reset).
void ResetDde();

// Item names: an address when the name starts with a decimal digit, else a symbol.
struct Item {
  uint32_t address = 0;
  uint8_t size = 1;
};
// ",B/W/L" for advise, unadvise and request (a word needs an even address); ".B/W/L" for poke.
bool ParseItem(const std::string& text, bool pokeSyntax, Item* item);
// The value of an item over the pod bus by the byte, word and long rules; 1 when read.
int ReadItemValue(const Item& item, uint32_t* value);
// Names the symbol lookup does not know (register names): 1 with the address when known.
using ItemNameHook = std::function<int(const char* name, uint32_t* address)>;
void SetItemNameHook(ItemNameHook hook);

// The service name: the program's file name without directory and extension.
std::string ProgramServiceName();

// WM_DDE_INITIATE from a client (frame message 992). Returns 0.
platform::LRESULT acceptConversation(platform::HWND client, platform::ATOM application, platform::ATOM topic);
platform::LRESULT DDEWNDPROC(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                             platform::LPARAM lParam);
void TIMERPROCDDE(platform::HWND, platform::UINT, platform::UINT, platform::DWORD);
void setSamplingInterval(int ms);
void shutdownDde();
// The sampling timer runs (started with the first conversation).
bool SamplingTimerRunning();

// Link bookkeeping shared by the message handlers and the sampling timer.
void RemoveLink(size_t index);
int ConversationIndex(platform::HWND server);
// Removes the conversation of a server window, its links and the window; the timer stops
// with the last conversation.
void EndConversation(platform::HWND server);
// The data text of a value: "%ld\r\n" of the value as a 32-bit signed number.
std::string ValueText(uint32_t value);

// The "DDE_Links" dialog (frame command 542), modeless; refreshed by each sampling tick.
platform::HWND OpenDdeStatusDialog(platform::HWND frame);
platform::BOOL DDE_STATUSDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam);
void RefreshDdeStatus();
// The lines of the link list, as the dialog shows them.
std::vector<std::string> LinkListLines();

// Starts the transport for the program's frame: at path, or the default path in the user's
// runtime directory when path is empty. False (with a note on stderr) when it cannot listen.
bool StartDdeServer(const std::string& path);

}  // namespace dde
