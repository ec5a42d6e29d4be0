// The DDE server's conversations and the messages of its server windows (class "ServerDDE"):
// initiate, advise, unadvise, request, poke, execute, acknowledgements and terminate. Every
// refused request gets a negative acknowledgement carrying its item atom. The sampling timer,
// shutdown and the status dialog are in their own files.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dde/dde_server.h"
#include "platform/appdirs.h"
#include "platform/atoms.h"
#include "platform/dde.h"
#include "platform/globalmem.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "shell/frame.h"
#include "target/misc_setup.h"

namespace dde {

using namespace platform;

DdeState& Dde() {
  static DdeState state;
  return state;
}

void ResetDde() {
  DdeState& d = Dde();
  if (d.timer) KillTimer(0, d.timer);
  d = DdeState{};
  SetItemNameHook(nullptr);
}

std::string ProgramServiceName() {
  std::string path = ProgramFilePath();
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos) path.erase(0, slash + 1);
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && dot > 0) path.erase(dot);
  return path.empty() ? "HC16" : path;
}

int ConversationIndex(HWND server) {
  const auto& c = Dde().conversations;
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i].server == server) return static_cast<int>(i);
  return -1;
}

void RemoveLink(size_t index) {
  DdeState& d = Dde();
  Link& l = d.links[index];
  if (l.item) GlobalDeleteAtom(l.item);
  if (l.pendingMs > 0 || l.pendingAtom || l.pendingData) {
    if (l.pendingData) GlobalFree(l.pendingData);
    if (l.pendingAtom) GlobalDeleteAtom(l.pendingAtom);
  }
  d.links.erase(d.links.begin() + static_cast<long>(index));
  d.listsChanged = true;
}

std::string ValueText(uint32_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%ld\r\n", static_cast<long>(static_cast<int32_t>(value)));
  return text;
}

namespace {

std::string AtomText(ATOM atom) {
  char name[256];
  if (atom == 0 || GlobalGetAtomName(atom, name, sizeof name) == 0) return "";
  return name;
}

void StartTimer() {
  DdeState& d = Dde();
  if (d.timer) return;
  if (d.interval <= 0) d.interval = target::DdeInterval();
  if (d.interval < 100) d.interval = 100;
  d.timer = SetTimer(0, 0, static_cast<UINT>(d.interval), TIMERPROCDDE);
}

void StopTimer() {
  DdeState& d = Dde();
  if (d.timer) KillTimer(0, d.timer);
  d.timer = 0;
}

// Answers a request; the atom goes with the answer, or is deleted when it cannot be posted.
bool Ack(HWND client, HWND server, bool positive, ATOM atom) {
  if (PostMessage(client, WM_DDE_ACK, server, MAKELPARAM(positive ? DDE_FACK : 0, atom))) return true;
  if (atom) GlobalDeleteAtom(atom);
  return false;
}

LRESULT Advise(HWND server, HWND client, HGLOBAL options, ATOM atom) {
  DdeState& d = Dde();
  DdeBlockHeader h;
  Item item;
  if (!ReadDdeHeader(options, &h) || h.format != CF_TEXT || !ParseItem(AtomText(atom), false, &item)) {
    if (!Ack(client, server, false, atom)) GlobalFree(options);
    return 0;
  }
  if (static_cast<int>(d.links.size()) >= kMaxLinks) {
    MessageBox(0, "Maximum advisories exceeded", "Server", MB_OK | MB_ICONEXCLAMATION);
    if (!Ack(client, server, false, atom)) GlobalFree(options);
    return 0;
  }
  for (const Link& l : d.links) {
    if (l.server == server && l.address == item.address && l.size == item.size) {
      char text[64];
      std::snprintf(text, sizeof text, "Link already established for %lX ", static_cast<unsigned long>(item.address));
      MessageBox(0, text, "DDE Server", MB_OK);
      if (!Ack(client, server, false, atom)) GlobalFree(options);
      return 0;
    }
  }
  Link l;
  l.server = server;
  l.client = client;
  l.item = GlobalAddAtom(AtomText(atom).c_str());
  l.address = item.address;
  l.size = item.size;
  uint32_t value = 0;
  ReadItemValue(item, &value);  // an unreadable value sends whatever the first good read gives
  l.lastValue = ~value;
  l.ackReq = (h.flags & DDE_FACKREQ) != 0;
  l.deferUpd = (h.flags & DDE_FDEFERUPD) != 0;
  d.links.push_back(l);
  d.listsChanged = true;
  Ack(client, server, true, atom);
  GlobalFree(options);
  return 0;
}

LRESULT Unadvise(HWND server, HWND client, ATOM atom) {
  DdeState& d = Dde();
  bool removed = false;
  Item item;
  const bool all = atom == 0;
  if (!all && !ParseItem(AtomText(atom), false, &item)) {
    Ack(client, server, false, atom);
    return 0;
  }
  for (size_t i = d.links.size(); i-- > 0;) {
    const Link& l = d.links[i];
    if (l.server != server) continue;
    if (!all && l.address != item.address) continue;
    RemoveLink(i);
    removed = true;
  }
  Ack(client, server, removed, atom);
  return 0;
}

LRESULT Request(HWND server, HWND client, WORD format, ATOM atom) {
  DdeState& d = Dde();
  Item item;
  uint32_t value = 0;
  if (format != CF_TEXT || !ParseItem(AtomText(atom), false, &item) || !ReadItemValue(item, &value)) {
    Ack(client, server, false, atom);
    return 0;
  }
  for (Link& l : d.links) {
    if (l.server == server && l.item == atom) {
      ++l.requestsReceived;
      l.lastValue = value;
    }
  }
  HGLOBAL data = NewDdeBlock(DDE_FRELEASE | DDE_FRESPONSE, CF_TEXT, ValueText(value).c_str());
  if (!data) {
    Ack(client, server, false, atom);
    return 0;
  }
  if (!PostMessage(client, WM_DDE_DATA, server, MAKELPARAM(data, atom))) {
    GlobalFree(data);
    GlobalDeleteAtom(atom);
  }
  return 0;
}

// The poke's text as a decimal number up to the first "\r"; text that is no number is
// refused rather than written as 0.
bool PokeValue(HGLOBAL data, uint32_t* value) {
  char text[64];
  if (!ReadDdeText(data, text, sizeof text)) return false;
  if (char* cr = std::strchr(text, '\r')) *cr = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text) return false;
  while (*end == ' ' || *end == '\n' || *end == '\t') ++end;
  if (*end) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

LRESULT Poke(HWND server, HWND client, HGLOBAL data, ATOM atom) {
  DdeBlockHeader h;
  Item item;
  uint32_t value = 0;
  if (!ParseItem(AtomText(atom), true, &item) || !ReadDdeHeader(data, &h) || h.format != CF_TEXT ||
      !PokeValue(data, &value) || !target::queuePoke(item.address, value, item.size)) {
    Ack(client, server, false, atom);
    return 0;
  }
  if (h.flags & DDE_FRELEASE) GlobalFree(data);
  Ack(client, server, true, atom);
  return 0;
}

LRESULT Execute(HWND server, HWND client, HGLOBAL commands) {
  DdeState& d = Dde();
  const char* p = static_cast<const char*>(GlobalLock(commands));
  if (!p) {
    PostMessage(client, WM_DDE_ACK, server, MAKELPARAM(0, commands));
    return 0;
  }
  const DWORD size = GlobalSize(commands);
  std::string text;
  for (DWORD i = 0; i < size && p[i] && text.size() < static_cast<size_t>(kMaxExecuteText); ++i) text += p[i];
  GlobalUnlock(commands);
  if (!PostMessage(client, WM_DDE_ACK, server, MAKELPARAM(DDE_FACK, commands))) GlobalFree(commands);
  if (d.executeBoxOpen) return 0;
  d.executeBoxOpen = true;
  MessageBox(0, text.c_str(), "Emulator Received DDE Execute Command", MB_OK);
  Dde().executeBoxOpen = false;
  return 0;
}

LRESULT ClientAck(HWND server, WORD status, ATOM atom) {
  for (Link& l : Dde().links) {
    if (l.server != server || l.item != atom) continue;
    if (status & DDE_FACK) ++l.acksReceived;
    if (l.pendingMs > 0 || l.pendingAtom || l.pendingData) {
      // The data stays with the server until acknowledged (the client never frees data it
      // was asked to acknowledge), so it is freed here either way.
      if (l.pendingAtom) GlobalDeleteAtom(l.pendingAtom);
      if (l.pendingData) GlobalFree(l.pendingData);
      l.pendingMs = 0;
      l.pendingAtom = 0;
      l.pendingData = 0;
    }
    break;
  }
  return 0;
}

}  // namespace

// Ends the conversation of a server window: its links, the window, and the timer with the last.
void EndConversation(HWND server) {
  DdeState& d = Dde();
  for (size_t i = d.links.size(); i-- > 0;)
    if (d.links[i].server == server) RemoveLink(i);
  const int c = ConversationIndex(server);
  if (c >= 0) d.conversations.erase(d.conversations.begin() + c);
  if (IsWindow(server)) DestroyWindow(server);
  if (d.conversations.empty()) StopTimer();
}

namespace {
LRESULT Terminate(HWND server, HWND client) {
  const int c = ConversationIndex(server);
  if (c >= 0 && !Dde().conversations[static_cast<size_t>(c)].terminateSent)
    PostMessage(client, WM_DDE_TERMINATE, server, 0);
  EndConversation(server);
  return 0;
}
}  // namespace

LRESULT acceptConversation(HWND client, ATOM application, ATOM topic) {
  DdeState& d = Dde();
  std::string service = ProgramServiceName();
  const std::string wanted = AtomText(application);
  if (strcasecmp(wanted.c_str(), service.c_str()) != 0) service = "HC16";
  if (application && strcasecmp(wanted.c_str(), service.c_str()) != 0) return 0;
  if (topic && strcasecmp(AtomText(topic).c_str(), "shadow") != 0) return 0;
  const HWND parent = shell::Frame().mdiClient;
  HWND server = CreateWindow("ServerDDE", "", WS_CHILD, 0, 0, 0, 0, parent, 0, shell::Frame().instance, nullptr);
  if (!server) return 0;
  if (static_cast<int>(d.conversations.size()) >= kMaxConversations || ConversationIndex(server) >= 0) {
    DestroyWindow(server);
    return 0;
  }
  Conversation c;
  c.server = server;
  c.client = client;
  d.conversations.push_back(c);
  SendMessage(client, WM_DDE_ACK, server, MAKELPARAM(GlobalAddAtom(service.c_str()), GlobalAddAtom("shadow")));
  StartTimer();
  return 0;
}

bool SamplingTimerRunning() { return Dde().timer != 0; }

void setSamplingInterval(int ms) {
  DdeState& d = Dde();
  if (ms < 100) ms = 100;
  if (ms == d.interval) return;
  d.interval = ms;
  if (d.timer) {
    StopTimer();
    StartTimer();
  }
}

LRESULT DDEWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND client = static_cast<HWND>(wParam);
  const WORD lo = LOWORD(static_cast<uintptr_t>(lParam));
  const WORD hi = HIWORD(static_cast<uintptr_t>(lParam));
  const bool ours = ConversationIndex(window) >= 0;
  switch (message) {
    case WM_DDE_TERMINATE: return Terminate(window, client);
    case WM_DDE_ADVISE: return ours ? Advise(window, client, lo, hi) : (Ack(client, window, false, hi), 0);
    case WM_DDE_UNADVISE: return ours ? Unadvise(window, client, hi) : (Ack(client, window, false, hi), 0);
    case WM_DDE_ACK: return ClientAck(window, lo, hi);
    case WM_DDE_REQUEST: return ours ? Request(window, client, lo, hi) : (Ack(client, window, false, hi), 0);
    case WM_DDE_POKE: return ours ? Poke(window, client, lo, hi) : (Ack(client, window, false, hi), 0);
    case WM_DDE_EXECUTE: return ours ? Execute(window, client, hi) : 0;
    // The frame's "close all" leaves the server windows to the DDE shutdown at exit, so each
    // client still gets its terminate from the window it talked to.
    case WM_QUERYENDSESSION: return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace dde
