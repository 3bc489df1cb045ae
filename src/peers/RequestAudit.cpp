/*
 * Sorts the client's requests into a tally of good ones and a count of malformed ones. OnDecoded
 * and OnUndecodable feed it, and the getters hand out copies taken under the one mutex that guards
 * all the state.
 */
#include "peers/RequestAudit.h"

#include "core/Log.h"
#include "net/battle/messages/catalog.gen.h"
#include "net/battle/runtime/IBattleMessage.h"

namespace kestrel::peers {

namespace {
constexpr uint32_t kLoginId = 1005;
constexpr uint32_t kHeartbeatId = 2000;
}  // namespace

void RequestAudit::SetLoginFirst(bool on) {
  std::lock_guard lock(mutex_);
  loginFirst_ = on;
}

void RequestAudit::OnConnection() {
  std::lock_guard lock(mutex_);
  loggedIn_ = false;
}

bool RequestAudit::OnDecoded(uint32_t id, const net::IBattleMessage& message) {
  const net::BattleMessageInfo* info = net::FindBattleMessage(id);
  // An id the catalogue does not know passes this check.
  if (info && info->direction == net::BattleDirection::ServerToClient) {
    // Reject locks the mutex itself, so it has to be called before the lock below is taken:
    // std::mutex is not recursive.
    Reject(id, std::string("it is ") + info->name + ", which only a server sends");
    return false;
  }
  std::lock_guard lock(mutex_);
  // Noted before the order check, so the login passes it, and noted even while that check is off.
  if (id == kLoginId) loggedIn_ = true;
  if (loginFirst_ && !loggedIn_ && id != kHeartbeatId) {
    Log::Error("battle peer: request " + std::to_string(id) + " came before the client's login");
    ++malformed_;
    return false;
  }
  tally_.Count(message);
  return true;
}

void RequestAudit::OnUndecodable(uint32_t id, const std::string& why) { Reject(id, why); }

void RequestAudit::Reject(uint32_t id, const std::string& why) {
  // Logged before it is counted, so whoever waits on the count also sees the line.
  Log::Error("battle peer: cannot take the client's request " + std::to_string(id) + ": " + why);
  std::lock_guard lock(mutex_);
  ++malformed_;
}

size_t RequestAudit::Decoded() const {
  std::lock_guard lock(mutex_);
  return tally_.Total();
}

size_t RequestAudit::Malformed() const {
  std::lock_guard lock(mutex_);
  return malformed_;
}

net::RequestTally RequestAudit::Tally() const {
  std::lock_guard lock(mutex_);
  return tally_;
}

}  // namespace kestrel::peers
