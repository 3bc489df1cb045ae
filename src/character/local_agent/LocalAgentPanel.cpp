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
  // A button shown over another (a charge's trigger over the charge's own button) gives the slot back to
  // it when it goes; the same button shown again keeps what it covered.
  if (auto it = panel_.find(slot); it != panel_.end()) {
    auto& current = static_cast<PanelOperation&>(*it->second);
    shown->Cover(&current.GetButton() == &operation ? current.TakeCovered() : it->second);
  }
  SetOperation(slot, shown.get());
  panel_[slot] = std::move(shown);
}

void LocalCharacterAgent::HideOperation(int32_t slot, const AgentOperation& operation) {
  auto it = panel_.find(slot);
  if (it == panel_.end() || &static_cast<PanelOperation&>(*it->second).GetButton() != &operation) return;
  std::shared_ptr<IOperationSource> covered = static_cast<PanelOperation&>(*it->second).TakeCovered();
  if (GetOperation(slot) == it->second.get()) SetOperation(slot, covered.get());
  if (covered)
    it->second = std::move(covered);
  else
    panel_.erase(it);
}

}  // namespace kestrel::character
