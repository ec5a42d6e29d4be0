// The DDE server's conversations, links, requests, pokes, executes and the sampling timer;
// see dde_server.h. Data blocks are {uint16 flags, int16 format, text}; option blocks
// {uint16 flags, int16 format}.
#include "dde/dde_server.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/atoms.h"
#include "platform/clock.h"
#include "platform/appdirs.h"
#include "platform/globalmem.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "shell/frame.h"
#include "shell/messages.h"
#include "symbols/lookup.h"
#include "target/misc_setup.h"
#include "target/target_memory.h"

namespace dde {

using namespace platform;

namespace {

// The state that the window procedure, the timer and the shutdown share. The first
// conversationCount conversations and the first linkCount links are in use, without gaps; removal
// shifts later entries down, so an index or pointer into either array is good only until the next
// removal.
DdeState g_dde;
constexpr UINT kTimerId = 0xDDE;

LPARAM Pack(WORD low, WORD high) { return static_cast<LPARAM>(MAKELONG(low, high)); }

// Atom 0 yields an empty string, which callers rely on for a wildcard application or topic;
// ParseItem refuses an empty name.
std::string AtomName(ATOM atom) {
  char name[128] = "";
  if (atom) GlobalGetAtomName(atom, name, sizeof name);
  return name;
}

// The pointer goes into the conversation array, so it must not be used after EndConversation,
// which shifts the entries.
Conversation* FindConversation(HWND server) {
  for (int i = 0; i < g_dde.conversationCount; ++i)
    if (g_dde.conversations[i].server == server) return &g_dde.conversations[i];
  return nullptr;
}

// A posted acknowledgement hands the item atom to the client. When the post fails nobody else will
// delete it, so it is deleted here; callers must not touch the atom afterwards.
void Ack(HWND server, HWND client, bool positive, ATOM item) {
  if (!PostMessage(client, WM_DDE_ACK, server, Pack(positive ? kAckPositive : 0, item)) && item) GlobalDeleteAtom(item);
}

// Releases what the link owns: its own item atom and, while an acknowledgement is outstanding, the
// atom and data block of that message. Later links move down one place, so a caller that removes
// several must walk from the end.
void RemoveLink(int index) {
  Link& l = g_dde.links[index];
  if (l.item) GlobalDeleteAtom(l.item);
  if (l.pendingAtom) GlobalDeleteAtom(l.pendingAtom);
  if (l.pendingData) GlobalFree(l.pendingData);
  for (int i = index; i + 1 < g_dde.linkCount; ++i) g_dde.links[i] = g_dde.links[i + 1];
  g_dde.links[--g_dde.linkCount] = Link{};
  ++g_dde.linkGeneration;
}

HGLOBAL DataBlock(uint32_t value, uint16_t flags) {
  char text[24];
  // The value goes out as signed decimal: 0xFFFFFFFF becomes "-1", while a word item of 0xFFFF
  // becomes "65535" because ReadItemValue does not extend the sign.
  std::snprintf(text, sizeof text, "%ld\r\n", static_cast<long>(static_cast<int32_t>(value)));
  // The terminating zero is part of the block. For "-1" the text takes 5 bytes with CR, LF and
  // zero, so the block is 9 bytes long.
  const size_t n = std::strlen(text) + 1;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(4 + n));
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  if (!p) {
    if (h) GlobalFree(h);
    return 0;
  }
  std::memcpy(p, &flags, 2);
  const int16_t format = kFormatText;
  std::memcpy(p + 2, &format, 2);
  std::memcpy(p + 4, text, n);
  GlobalUnlock(h);
  return h;
}

// Sends a value on a link (step 10 of the sampling).
void SendValue(Link& l, uint32_t value) {
  // Each message carries its own atom reference, separate from the one in l.item, because the
  // receiver deletes the one it gets.
  const ATOM atom = GlobalAddAtom(l.itemName.c_str());
  HGLOBAL data = l.deferUpd ? 0 : DataBlock(value, static_cast<uint16_t>(kFlagRelease | (l.ackReq ? kFlagAckReq : 0)));
  bool ok = PostMessage(l.client, WM_DDE_DATA, l.server, Pack(data, atom)) != 0;
  if (!ok) {
    // A refused post is tried once more after a look at the queue that leaves its messages in
    // place.
    MSG msg;
    PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE);
    ok = PostMessage(l.client, WM_DDE_DATA, l.server, Pack(data, atom)) != 0;
  }
  if (ok) {
    // lastValue moves only after a successful post. After a failure it still differs from the
    // value read, so the next tick tries again.
    l.lastValue = value;
    l.failedPosts = 0;
    ++l.dataSent;
    // A deferred update carries no data block and so no acknowledgement request: the client
    // deletes its atom at once, and waiting for an answer would hold the link for 10 s.
    if (l.ackReq && data) {
      l.pending = true;
      l.pendingMs = kAckTimeoutMs;
      l.pendingAtom = atom;
      l.pendingData = data;
    }
    return;
  }
  // Neither block nor atom reached the client, so both are released here. The raised count puts
  // this link ahead of the others in the next tick.
  ++l.failedPosts;
  if (data) GlobalFree(data);
  GlobalDeleteAtom(atom);
}

void StartTimer() {
  if (g_dde.timerRunning) return;
  SetTimer(0, kTimerId, static_cast<UINT>(g_dde.intervalMs), TIMERPROCDDE);
  g_dde.timerRunning = true;
}

void StopTimer() {
  if (!g_dde.timerRunning) return;
  KillTimer(0, kTimerId);
  g_dde.timerRunning = false;
}

// Ends a conversation from either side: links first, then the table entry, then the window. The
// timer stops with the last conversation, since no link can exist without one.
void EndConversation(HWND server) {
  for (int i = g_dde.linkCount - 1; i >= 0; --i)
    if (g_dde.links[i].server == server) RemoveLink(i);
  for (int i = 0; i < g_dde.conversationCount; ++i) {
    if (g_dde.conversations[i].server != server) continue;
    for (int k = i; k + 1 < g_dde.conversationCount; ++k) g_dde.conversations[k] = g_dde.conversations[k + 1];
    g_dde.conversations[--g_dde.conversationCount] = Conversation{};
    break;
  }
  if (IsWindow(server)) DestroyWindow(server);
  if (g_dde.conversationCount == 0) StopTimer();
}

void OnAdvise(HWND server, HWND client, LPARAM lParam) {
  const HGLOBAL options = LOWORD(static_cast<uintptr_t>(lParam));
  const ATOM item = HIWORD(static_cast<uintptr_t>(lParam));
  const auto* p = static_cast<const uint8_t*>(GlobalLock(options));
  uint16_t flags = 0;
  int16_t format = 0;
  if (p) {
    std::memcpy(&flags, p, 2);
    std::memcpy(&format, p + 2, 2);
    GlobalUnlock(options);
  }
  uint32_t address = 0;
  uint8_t size = 1;
  const std::string name = AtomName(item);
  // On refusal the options block is not freed: it stays with the client, and only an accepted
  // advise passes it to the server.
  if (!p || format != kFormatText || !ParseItem(name.c_str(), false, &address, &size)) {
    Ack(server, client, false, item);
    return;
  }
  if (g_dde.linkCount >= kMaxLinks) {
    shell::MessageBoxCaption("Server", "Maximum advisories exceeded");
    Ack(server, client, false, item);
    return;
  }
  for (int i = 0; i < g_dde.linkCount; ++i) {
    const Link& l = g_dde.links[i];
    // Links are compared by address and size, not by name, so a symbol and the hexadecimal address
    // it stands for count as the same link within one conversation.
    if (l.server == server && l.address == address && l.size == size) {
      shell::MessageBoxCaption("DDE Server", "Link already established for %lX ", static_cast<unsigned long>(address));
      Ack(server, client, false, item);
      return;
    }
  }
  Link& l = g_dde.links[g_dde.linkCount++];
  l = Link{};
  l.server = server;
  l.client = client;
  // The link takes its own atom reference, because the one that came with the message goes back in
  // the acknowledgement.
  l.item = GlobalAddAtom(name.c_str());
  l.itemName = name;
  l.address = address;
  l.size = size;
  uint32_t value = 0;
  ReadItemValue(address, size, &value);
  // The complement can never equal the value just read, so the first tick sends even if nothing
  // changed: 5 is stored as 0xFFFFFFFA. If the read failed, value is still 0 and 0xFFFFFFFF is
  // stored.
  l.lastValue = ~value;
  l.ackReq = flags & kFlagAckReq;
  l.deferUpd = flags & kFlagDeferUpd;
  ++g_dde.linkGeneration;
  if (PostMessage(client, WM_DDE_ACK, server, Pack(kAckPositive, item))) {
    GlobalFree(options);
  } else {
    GlobalFree(options);
    GlobalDeleteAtom(item);
  }
}

void OnUnadvise(HWND server, HWND client, LPARAM lParam) {
  const ATOM item = HIWORD(static_cast<uintptr_t>(lParam));
  bool removed = false;
  uint32_t address = 0;
  uint8_t size = 1;
  // Item 0 ends all links of this conversation; otherwise the name must parse first.
  const bool all = item == 0;
  if (!all && !ParseItem(AtomName(item).c_str(), false, &address, &size)) {
    Ack(server, client, false, item);
    return;
  }
  // Backwards, because RemoveLink moves the later links down.
  for (int i = g_dde.linkCount - 1; i >= 0; --i) {
    if (g_dde.links[i].server != server || (!all && g_dde.links[i].address != address)) continue;
    RemoveLink(i);
    removed = true;
  }
  // The answer is negative when no link matched.
  Ack(server, client, removed, item);
}

void OnRequest(HWND server, HWND client, LPARAM lParam) {
  const WORD format = LOWORD(static_cast<uintptr_t>(lParam));
  const ATOM item = HIWORD(static_cast<uintptr_t>(lParam));
  uint32_t address = 0;
  uint8_t size = 1;
  uint32_t value = 0;
  if (format != kFormatText || !ParseItem(AtomName(item).c_str(), false, &address, &size) ||
      !ReadItemValue(address, size, &value)) {
    Ack(server, client, false, item);
    return;
  }
  for (int i = 0; i < g_dde.linkCount; ++i) {
    Link& l = g_dde.links[i];
    // Equal names share one global atom, so comparing atoms finds the link made under the same
    // name. Storing the value there keeps the timer from sending it again until it changes.
    if (l.server == server && l.item == item) {
      ++l.requests;
      l.lastValue = value;
    }
  }
  HGLOBAL data = DataBlock(value, kFlagRelease | kFlagResponse);
  // The reply reuses the atom that came with the request. If the post fails, both block and atom
  // are still the server's to release.
  if (!data || !PostMessage(client, WM_DDE_DATA, server, Pack(data, item))) {
    if (data) GlobalFree(data);
    GlobalDeleteAtom(item);
  }
}

void OnPoke(HWND server, HWND client, LPARAM lParam) {
  const HGLOBAL data = LOWORD(static_cast<uintptr_t>(lParam));
  const ATOM item = HIWORD(static_cast<uintptr_t>(lParam));
  uint32_t address = 0;
  uint8_t size = 1;
  const auto* p = static_cast<const uint8_t*>(GlobalLock(data));
  // Pokes use the dot syntax, such as "1000.B", where advise and request use a comma.
  if (!p || !ParseItem(AtomName(item).c_str(), true, &address, &size)) {
    if (p) GlobalUnlock(data);
    Ack(server, client, false, item);
    return;
  }
  uint16_t flags = 0;
  int16_t format = 0;
  std::memcpy(&flags, p, 2);
  std::memcpy(&format, p + 2, 2);
  const DWORD blockSize = GlobalSize(data);
  std::string text(reinterpret_cast<const char*>(p + 4), blockSize > 4 ? blockSize - 4 : 0);
  GlobalUnlock(data);
  // Cuts at the first CR or zero byte; the explicit length 2 makes the zero part of the search
  // set. "12\r\n" becomes "12".
  text = text.substr(0, text.find_first_of("\r\0", 0, 2));
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The whole remaining text must be a decimal number: empty text and "12x" are both refused.
  const bool number = !text.empty() && end && *end == 0;
  if (format != kFormatText || !number || !target::queuePoke(address, static_cast<uint32_t>(value), size)) {
    Ack(server, client, false, item);
    return;
  }
  // The block is freed only after the poke was queued and only if the client set the release flag;
  // otherwise it remains the client's.
  if (flags & kFlagRelease) GlobalFree(data);
  Ack(server, client, true, item);
}

void OnExecute(HWND server, HWND client, LPARAM lParam) {
  // An execute carries its command block in the high word, and the acknowledgement returns the
  // same handle there. That is why Ack is not used: on a failed post it would delete the handle as
  // if it were an atom.
  const HGLOBAL command = HIWORD(static_cast<uintptr_t>(lParam));
  const char* p = static_cast<const char*>(GlobalLock(command));
  if (!p) {
    PostMessage(client, WM_DDE_ACK, server, Pack(0, command));
    return;
  }
  const DWORD n = GlobalSize(command);
  // At most 64 characters are taken, fewer when the block is shorter or a zero comes first, so the
  // text need not be terminated.
  std::string text(p, strnlen(p, n < 64 ? n : 64));
  GlobalUnlock(command);
  // The acknowledgement goes out before the message box opens, so the client does not wait for the
  // user to close it.
  PostMessage(client, WM_DDE_ACK, server, Pack(kAckPositive, command));
  // Further commands that arrive while the box is open are acknowledged but not shown.
  if (g_dde.executeBoxOpen) return;
  g_dde.executeBoxOpen = true;
  shell::MessageBoxCaption("Emulator Received DDE Execute Command", "%s", text.c_str());
  g_dde.executeBoxOpen = false;
}

void OnAck(HWND server, LPARAM lParam) {
  const WORD status = LOWORD(static_cast<uintptr_t>(lParam));
  const ATOM item = HIWORD(static_cast<uintptr_t>(lParam));
  const std::string name = AtomName(item);
  for (int i = 0; i < g_dde.linkCount; ++i) {
    Link& l = g_dde.links[i];
    // The link is found by server window and item name, the name being exactly the one given at
    // the advise.
    if (l.server != server || l.itemName != name) continue;
    if (status & kAckPositive) ++l.acksReceived;
    // Any answer, positive or negative, ends the wait, so the next tick samples this link again.
    l.pending = false;
    l.pendingMs = 0;
    if (l.pendingAtom) GlobalDeleteAtom(l.pendingAtom);
    l.pendingAtom = 0;
    // The client never frees data it was asked to acknowledge (see the transport), so the
    // block goes here whatever the answer.
    if (l.pendingData) GlobalFree(l.pendingData);
    l.pendingData = 0;
    break;
  }
}

void OnTerminate(HWND server, HWND client) {
  Conversation* c = FindConversation(server);
  // When shutdownDde has already sent a terminate, this message is the client's answer and gets no
  // reply. The flag must be read before EndConversation removes the entry.
  if (c && !c->terminateSent) PostMessage(client, WM_DDE_TERMINATE, server, 0);
  EndConversation(server);
}

void SampleLink(Link& l) {
  uint32_t value = 0;
  if (ReadItemValue(l.address, l.size, &value) && value != l.lastValue) SendValue(l, value);
}

}  // namespace

DdeState& Dde() { return g_dde; }

void ResetDde() {
  // Must come before the state is cleared: StopTimer does nothing once timerRunning is false.
  StopTimer();
  g_dde = DdeState{};
}

// The program's file name without directory and last extension: "/opt/korb16.bin" gives "korb16".
// A dot in first place is kept, so a name like ".tool" does not become empty.
std::string ServiceName() {
  std::string path = ProgramFilePath();
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos) path.erase(0, slash + 1);
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && dot > 0) path.resize(dot);
  return path.empty() ? "HC16" : path;
}

// Returns 1 on success. "1000,L" gives address 0x1000 and size 2; without a suffix the size is 1,
// a word. The size may already be written when 0 is returned, so callers use the results only
// after success.
int ParseItem(const char* text, bool poke, uint32_t* address, uint8_t* size) {
  if (!text) return 0;
  std::string t = text;
  *size = 1;
  const char separator = poke ? '.' : ',';
  const size_t at = t.rfind(separator);
  if (at != std::string::npos) {
    const std::string suffix = t.substr(at + 1);
    if (suffix.size() != 1) return 0;
    switch (std::toupper(static_cast<unsigned char>(suffix[0]))) {
      case 'B': *size = 0; break;
      case 'W': *size = 1; break;
      case 'L': *size = 2; break;
      default: return 0;
    }
    t.resize(at);
  }
  if (t.empty() || t.size() > 31) return 0;
  // A leading decimal digit decides for an address, so a hexadecimal one that begins with a letter
  // needs a zero in front: "0FF00", since "FF00" is looked up as a symbol.
  if (std::isdigit(static_cast<unsigned char>(t[0]))) {
    unsigned long v = 0;
    char extra = 0;
    // The extra %c catches trailing characters: "10G" converts two fields instead of one and is
    // refused.
    if (std::sscanf(t.c_str(), "%lx%c", &v, &extra) != 1) return 0;
    *address = static_cast<uint32_t>(v);
    return 1;
  }
  uint32_t v = 0;
  if (!symbols::LookupName(t.c_str(), &v)) return 0;
  *address = v;
  return 1;
}

// Size codes are 0 for a byte, 1 for a word, otherwise a long. Returns 0, leaving *value alone,
// when a read fails or a word address is odd.
int ReadItemValue(uint32_t address, uint8_t size, uint32_t* value) {
  uint16_t word = 0;
  switch (size) {
    case 0:
      // The even address holds the high byte. For a byte at 0x1235 the word at 0x1234 is read, and
      // 0xABCD gives 0xCD; address 0x1234 gives 0xAB.
      if (!target::ReadTargetWord(target::kSpaceShadow, address & ~1u, &word)) return 0;
      *value = address & 1 ? word & 0xFF : word >> 8;
      return 1;
    case 1:
      if ((address & 1) || !target::ReadTargetWord(target::kSpaceShadow, address, &word)) return 0;
      *value = word;
      return 1;
    default: {
      // The word at the lower address is the high half: 0x1234 followed by 0x5678 gives
      // 0x12345678.
      uint16_t low = 0;
      if (!target::ReadTargetWord(target::kSpaceShadow, address, &word) ||
          !target::ReadTargetWord(target::kSpaceShadow, address + 2, &low))
        return 0;
      *value = static_cast<uint32_t>(word) << 16 | low;
      return 1;
    }
  }
}

LRESULT acceptConversation(HWND client, ATOM application, ATOM topic) {
  std::string service = ServiceName();
  const std::string app = AtomName(application);
  // Two names are accepted, the program's own and "HC16". Any other request, including application
  // 0 as a wildcard, switches to "HC16", which a wildcard client then gets as the service name.
  if (app != service) service = "HC16";
  if ((application && app != service) || (topic && AtomName(topic) != "shadow")) return 0;
  HWND server = CreateWindow("ServerDDE", "", WS_CHILD, 0, 0, 0, 0, shell::Frame().mdiClient, 0, shell::Frame().instance, nullptr);
  if (!server) return 0;
  if (g_dde.conversationCount >= kMaxConversations || FindConversation(server)) {
    DestroyWindow(server);
    return 0;
  }
  // The entry is made before the acknowledgement is sent, so the conversation is already known if
  // the client reacts at once.
  g_dde.conversations[g_dde.conversationCount++] = {server, client, false};
  SendMessage(client, WM_DDE_ACK, server, Pack(GlobalAddAtom(service.c_str()), GlobalAddAtom("shadow")));
  StartTimer();
  return 1;
}

LRESULT DDEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // In DDE messages wParam is the sender's window, here the client's.
  const HWND client = static_cast<HWND>(wParam);
  switch (msg) {
    case WM_DDE_TERMINATE: OnTerminate(hwnd, client); return 0;
    case WM_DDE_ADVISE: OnAdvise(hwnd, client, lParam); return 0;
    case WM_DDE_UNADVISE: OnUnadvise(hwnd, client, lParam); return 0;
    case WM_DDE_ACK: OnAck(hwnd, lParam); return 0;
    case WM_DDE_REQUEST: OnRequest(hwnd, client, lParam); return 0;
    case WM_DDE_POKE: OnPoke(hwnd, client, lParam); return 0;
    case WM_DDE_EXECUTE: OnExecute(hwnd, client, lParam); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void TIMERPROCDDE(HWND, UINT, UINT, DWORD) {
  // A tick that arrives while another is still running is dropped, so the link table is not walked
  // twice at once.
  if (g_dde.inTick) return;
  g_dde.inTick = true;
  int most = 0;
  // The first pass serves only the links with the highest count of failed posts. With counts 0, 3
  // and 1 the second link goes first, the others follow in table order; when all are 0 the first
  // pass does nothing.
  for (int i = 0; i < g_dde.linkCount; ++i) most = std::max(most, g_dde.links[i].failedPosts);
  bool served[kMaxLinks] = {};
  for (int i = 0; i < g_dde.linkCount; ++i) {
    Link& l = g_dde.links[i];
    if (l.pending || l.failedPosts != most || most == 0) continue;
    SampleLink(l);
    served[i] = true;
  }
  for (int i = 0; i < g_dde.linkCount; ++i) {
    Link& l = g_dde.links[i];
    if (!l.pending) {
      // A link tried in the first pass is not sampled twice in one tick, even if its post failed
      // again.
      if (!served[i]) SampleLink(l);
      continue;
    }
    l.pendingMs -= g_dde.intervalMs;
    // The wait ends only below zero. With an interval of 1000 ms, ten ticks bring 10000 to 0 and
    // the eleventh releases the block and atom; sampling resumes on the tick after that.
    if (l.pendingMs < 0) {
      l.pending = false;
      l.pendingMs = 0;
      if (l.pendingData) GlobalFree(l.pendingData);
      if (l.pendingAtom) GlobalDeleteAtom(l.pendingAtom);
      l.pendingData = 0;
      l.pendingAtom = 0;
    }
  }
  RefreshStatusDialog();
  g_dde.inTick = false;
}

void setSamplingInterval(int ms) {
  // Intervals below 100 ms are raised to 100 before the comparison, so asking for 50 when 100 is
  // set changes nothing.
  if (ms < 100) ms = 100;
  if (ms == g_dde.intervalMs) return;
  g_dde.intervalMs = ms;
  if (g_dde.timerRunning) {
    // StartTimer returns at once while the flag is set, so it is cleared to have SetTimer called
    // with the new interval.
    g_dde.timerRunning = false;
    StartTimer();
  }
}

void shutdownDde() {
  StopTimer();
  for (int i = 0; i < g_dde.conversationCount; ++i) {
    Conversation& c = g_dde.conversations[i];
    PostMessage(c.client, WM_DDE_TERMINATE, c.server, 0);
    // Marks the client's coming terminate as an answer, so OnTerminate does not send another.
    c.terminateSent = true;
  }
  const uint32_t start = GetTickCount();
  // Each dispatched terminate reaches OnTerminate, which lowers the count this loop tests. The
  // unsigned difference stays right when the tick counter wraps.
  while (g_dde.conversationCount > 0 && GetTickCount() - start < static_cast<uint32_t>(kAckTimeoutMs)) {
    MSG msg;
    // Only DDE messages are taken out; other messages stay in the queue.
    if (!PeekMessage(&msg, 0, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE)) break;
    DispatchMessage(&msg);
  }
}

}  // namespace dde
