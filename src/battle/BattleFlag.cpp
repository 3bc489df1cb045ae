/*
 * Holds the flag state and sends it to the handlers on each Set. Set stores the state first, so a
 * handler that reads the broadcaster sees the new value, then walks the list current at that
 * moment. Listener objects use the same list: Subscribe wraps one in a handler and keeps the token
 * that Unsubscribe needs.
 */
#include "battle/BattleFlag.h"

#include <algorithm>

#include "battle/BattleManager.h"
#include "engine/GameObject.h"

namespace kestrel::battle {

BattleFlagBroadcaster* BattleFlagBroadcaster::OfManager() {
  BattleManager* manager = BattleManager::GetInstance();
  return manager ? manager->gameObject()->GetComponent<BattleFlagBroadcaster>().get() : nullptr;
}

void BattleFlagBroadcaster::Set(int on, int team) {
  on_ = on;
  state_ = {on, team};
  // This local pointer keeps the list alive when a handler swaps in another one.
  std::shared_ptr<const List> handlers = handlers_;
  if (!handlers) return;
  for (const auto& [token, handler] : *handlers) {
    if (handler) handler(state_);
  }
}

int BattleFlagBroadcaster::AddHandler(Handler handler) {
  auto next = std::make_shared<List>(handlers_ ? *handlers_ : List());
  int token = nextToken_++;
  next->emplace_back(token, std::move(handler));
  handlers_ = std::move(next);
  return token;
}

void BattleFlagBroadcaster::RemoveHandler(int token) {
  if (!handlers_) return;
  auto next = std::make_shared<List>(*handlers_);
  next->erase(std::remove_if(next->begin(), next->end(), [&](const auto& e) { return e.first == token; }),
              next->end());
  handlers_ = std::move(next);
}

void BattleFlagBroadcaster::Subscribe(IBattleFlagListener* listener) {
  if (!listener || listeners_.count(listener) != 0) return;
  // The lambda keeps a raw pointer, so a listener must unsubscribe before it is destroyed.
  listeners_[listener] = AddHandler([listener](const BattleFlagState& s) { listener->OnBattleFlag(s); });
}

void BattleFlagBroadcaster::Unsubscribe(IBattleFlagListener* listener) {
  auto it = listeners_.find(listener);
  if (it == listeners_.end()) return;
  RemoveHandler(it->second);
  listeners_.erase(it);
}

}  // namespace kestrel::battle
