// The DDE sampling timer and the shutdown. Each tick reads every hot link's value over the
// pod bus and sends the ones that changed; links whose posts failed most often go first, so
// a client that was refused last time is not starved by the others. A message that asked for
// an acknowledgement holds its link back until the acknowledgement comes or 10000 ms pass.
#include "dde/dde_server.h"
#include "platform/atoms.h"
#include "platform/clock.h"
#include "platform/dde.h"
#include "platform/globalmem.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "platform/dde_transport.h"

namespace dde {

using namespace platform;

namespace {

bool Pending(const Link& l) { return l.pendingMs > 0 || l.pendingAtom || l.pendingData; }

void SendValue(Link& l, uint32_t value) {
  char name[256];
  if (GlobalGetAtomName(l.item, name, sizeof name) == 0) return;
  const ATOM atom = GlobalAddAtom(name);
  HGLOBAL data = 0;
  if (!l.deferUpd) {
    data = NewDdeBlock(static_cast<WORD>(DDE_FRELEASE | (l.ackReq ? DDE_FACKREQ : 0)), CF_TEXT,
                       ValueText(value).c_str());
    if (!data) {
      ++l.failedPosts;
      GlobalDeleteAtom(atom);
      return;
    }
  }
  bool posted = PostMessage(l.client, WM_DDE_DATA, l.server, MAKELPARAM(data, atom));
  if (!posted) {
    MSG peek;
    PeekMessage(&peek, 0, 0, 0, PM_NOREMOVE);
    posted = PostMessage(l.client, WM_DDE_DATA, l.server, MAKELPARAM(data, atom));
  }
  if (!posted) {
    ++l.failedPosts;
    if (data) GlobalFree(data);
    GlobalDeleteAtom(atom);
    return;
  }
  l.lastValue = value;
  l.failedPosts = 0;
  ++l.dataSent;
  // A deferred update carries no data block, and so no acknowledgement request.
  if (l.ackReq && data) {
    l.pendingMs = kAckTimeoutMs;
    l.pendingAtom = atom;
    l.pendingData = data;
  }
}

void SampleAndSend(Link& l) {
  Item item;
  item.address = l.address;
  item.size = l.size;
  uint32_t value = 0;
  if (ReadItemValue(item, &value) && value != l.lastValue) SendValue(l, value);
}

}  // namespace

void TIMERPROCDDE(HWND, UINT, UINT, DWORD) {
  DdeState& d = Dde();
  if (d.inTick) {
    ++d.ticksSkipped;
    return;
  }
  d.inTick = true;
  ++d.ticks;
  uint32_t most = 0;
  for (const Link& l : d.links)
    if (l.failedPosts > most) most = l.failedPosts;
  for (Link& l : d.links)
    if (!Pending(l) && l.failedPosts == most) SampleAndSend(l);
  for (Link& l : d.links) {
    if (!Pending(l)) {
      SampleAndSend(l);
      continue;
    }
    l.pendingMs -= d.interval;
    if (l.pendingMs < 0) {
      if (l.pendingData) GlobalFree(l.pendingData);
      if (l.pendingAtom) GlobalDeleteAtom(l.pendingAtom);
      l.pendingMs = 0;
      l.pendingAtom = 0;
      l.pendingData = 0;
    }
  }
  if (d.statusDialog) RefreshDdeStatus();
  Dde().inTick = false;
}

void shutdownDde() {
  DdeState& d = Dde();
  if (d.timer) KillTimer(0, d.timer);
  d.timer = 0;
  for (Conversation& c : d.conversations) {
    PostMessage(c.client, WM_DDE_TERMINATE, c.server, 0);
    c.terminateSent = true;
  }
  const uint32_t start = GetTickCount();
  MSG msg;
  while (!Dde().conversations.empty() && GetTickCount() - start < static_cast<uint32_t>(kAckTimeoutMs)) {
    if (!PeekMessage(&msg, 0, WM_DDE_INITIATE, WM_DDE_LAST, PM_REMOVE)) {
      // The socket peers answer through the transport; give it one more round.
      if (PollDdeTransport() == 0 && !PeekMessage(&msg, 0, WM_DDE_INITIATE, WM_DDE_LAST, PM_NOREMOVE)) break;
      continue;
    }
    DispatchMessage(&msg);
  }
  // Whatever did not answer in time ends without it.
  while (!Dde().conversations.empty()) EndConversation(Dde().conversations.front().server);
  if (d.statusDialog && IsWindow(d.statusDialog)) DestroyWindow(d.statusDialog);
  d.statusDialog = 0;
  StopDdeTransport();
}

}  // namespace dde
