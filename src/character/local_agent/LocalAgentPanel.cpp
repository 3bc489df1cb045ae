// The operation panel's slots: the buttons the agent shows.
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/operations/PanelOperation.h"
#include "core/Log.h"

namespace kestrel::character {

void LocalCharacterAgent::ShowOperation(int32_t slot, AgentOperation& operation) {
  if (slot < 0 || slot > kLastPanelSlot) {
    Log::ErrorFormat("LocalCharacterAgent: panel slot {0} is outside the operation panel", slot);
    return;
  }
  auto shown = std::make_shared<PanelOperation>(operation);
  SetOperation(slot, shown.get());
  panel_[slot] = std::move(shown);
}

void LocalCharacterAgent::HideOperation(int32_t slot, const AgentOperation& operation) {
  auto it = panel_.find(slot);
  if (it == panel_.end() || &static_cast<PanelOperation&>(*it->second).GetButton() != &operation) return;
  if (GetOperation(slot) == it->second.get()) SetOperation(slot, nullptr);
  panel_.erase(it);
}

}  // namespace kestrel::character
