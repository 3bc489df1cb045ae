#include "character/core/StateHandlers.h"

#include <algorithm>

#include "character/core/ActionState.h"
#include "character/local_agent/LocalCharacterAgent.h"

namespace kestrel::character {

void StateHandler::Handle() {
  if (target_) target_->Enter();
}

void EnterStateAction::Handle() {
  if (target_) target_->RequestEnter();
}

void SwitchAfterCallback::Handle() {
  if (after_) after_();
  if (agent_) agent_->SwitchToSlotEquipmentThen(1, {});
}

void StateHandlerTable::Add(int32_t key, HandlerPtr handler) { handlers_[key].push_back(std::move(handler)); }

bool StateHandlerTable::Remove(int32_t key, const HandlerPtr& handler) {
  auto it = handlers_.find(key);
  if (it == handlers_.end()) return false;
  auto& list = it->second;
  auto found = std::find(list.begin(), list.end(), handler);
  if (found == list.end()) return false;
  list.erase(found);
  return true;
}

void StateHandlerTable::Trigger(int32_t key) {
  auto it = handlers_.find(key);
  if (it == handlers_.end()) return;
  // A handler may add handlers while it runs: walk by index (the list itself
  // stays where it is when the table grows), keeping the handler alive.
  std::vector<HandlerPtr>& list = it->second;
  for (size_t i = 0; i < list.size(); ++i) {
    HandlerPtr h = list[i];
    if (h->CanHandle()) {
      h->Handle();
      return;
    }
  }
}

}  // namespace kestrel::character
