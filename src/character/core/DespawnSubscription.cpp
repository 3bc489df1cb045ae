/*
 * Ties a despawn handler to the context that is active at construction and takes it off again on
 * release.
 */
#include "character/core/DespawnSubscription.h"

#include <utility>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"

namespace kestrel::character {

DespawnSubscription::DespawnSubscription(const IdHandler& handler) : handler_(handler) {
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    context->ObjectDespawned.Add(handler_);
    // Set only once the handler is added, so a null context_ means there is nothing to remove.
    context_ = context;
  }
}

void DespawnSubscription::Release() {
  battle::BattleContext* context = std::exchange(context_, nullptr);
  if (context && context == battle::ActiveBattle::GetContext()) context->ObjectDespawned.Remove(handler_);
}

}  // namespace kestrel::character
