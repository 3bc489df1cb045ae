/*
 * Sends lobby messages either at once or through a pending list that a per-frame flush drains. The
 * list and the sign-in callback are function-local statics without a lock, so their callers must
 * share one thread; the timeout flag alone is atomic. Both routes end in a helper that turns a
 * standard exception into a log line and false.
 */
#include "net/lobby/NetSend.h"

#include <atomic>

#include <string>
#include <utility>

#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/LobbyProtocolRegistry.h"

namespace kestrel::net {

namespace {

std::atomic<bool> gTimeoutsSuspended{false};

struct Pending {
  int tag;
  std::shared_ptr<TaggedMessage> message;
};

std::vector<Pending>& PendingList() {
  static std::vector<Pending> list;
  return list;
}

std::function<bool()>& SignedInSource() {
  static std::function<bool()> source;
  return source;
}

// SendNow with its errors logged; false when the message did not go out.
bool SendLogged(int tag, TaggedMessage* message) {
  try {
    return LobbyConnectionManager::GetInstance().SendNow(tag, message);
  } catch (const std::exception& e) {
    Log::ErrorFormat("Lobby message of tag {0} dropped: {1}", tag, e.what());
    return false;
  }
}

}  // namespace

// Queuing checks neither the connection nor the sign-in, and the list has no bound, so messages
// pile up until a flush or ClearPending.
void NetSend::Send(int tag, std::shared_ptr<TaggedMessage> message, bool queueIfNotReady) {
  if (queueIfNotReady) {
    PendingList().push_back({tag, std::move(message)});
    return;
  }
  if (!IsLobbyConnected()) {
    Log::Notice("Lobby message of tag " + std::to_string(tag) + " dropped: the lobby is not connected");
    return;
  }
  if (!SendLogged(tag, message.get())) {
    Log::ErrorFormat("Lobby message of tag {0} was not sent", tag);
  }
}

// An attempted message is not retried: a failed send is logged and the loop moves on.
void NetSend::FlushPendingMessages() {
  const std::function<bool()>& signedIn = SignedInSource();
  if (!signedIn || !signedIn()) return;
  std::vector<Pending>& list = PendingList();
  if (list.empty()) return;
  LobbyConnectionManager& manager = LobbyConnectionManager::GetInstance();
  // The size is read afresh, so a message queued during the flush goes in it too.
  for (size_t i = 0; i < list.size(); ++i) {
    // Checked before each item, since the connection may drop midway. With five queued and the
    // drop seen at i = 2, items 0 and 1 are erased and three stay in order.
    if (!manager.IsConnected()) {
      // Keep the rest for a later frame instead of losing them to a closed connection.
      list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
    // A copy, because a message queued during the send may reallocate the list and invalidate a
    // reference into it.
    Pending item = list[i];
    if (!SendLogged(item.tag, item.message.get())) {
      Log::ErrorFormat("Queued lobby message of tag {0} was not sent", item.tag);
    }
  }
  list.clear();
}

void NetSend::ClearPending() { PendingList().clear(); }
size_t NetSend::PendingCount() { return PendingList().size(); }

void NetSend::SetTimeoutsSuspended(bool suspended) { gTimeoutsSuspended.store(suspended); }
bool NetSend::TimeoutsSuspended() { return gTimeoutsSuspended.load(); }

bool NetSend::IsLobbyConnected() { return LobbyConnectionManager::GetInstance().IsConnected(); }
// The stage checks are cumulative: stage 2 counts as started and logged in, but not as round
// started.
bool NetSend::IsStageStarted() { return ConnectionHolder::GetInstance().GetStage() >= 1; }
bool NetSend::IsBattleLoggedIn() { return ConnectionHolder::GetInstance().GetStage() > 1; }
bool NetSend::IsRoundStarted() { return ConnectionHolder::GetInstance().GetStage() > 2; }

bool NetSend::ExpectsResponse(int tag) {
  const LobbyProtocolTable& table = LobbyProtocolRegistry::Instance().Table();
  // Contains comes first, so GetEntry is asked only for tags the table knows.
  return table.Contains(tag) && static_cast<bool>(table.GetEntry(tag).response);
}

void NetSend::SetSignedInSource(std::function<bool()> source) { SignedInSource() = std::move(source); }

}  // namespace kestrel::net
