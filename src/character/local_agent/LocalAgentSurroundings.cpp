// What the local agent tells the interface about its surroundings: hints by
// reference and by owner, the context hint, the disabling strength and the
// team zone, the view values it publishes on change, and the item messages it
// hands to the items' controllers.

#include <algorithm>

#include "battle/RequestSender.h"
#include "battle/buffs/BuffSet.h"
#include "battle/buffs/StatusBoard.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/ActionState.h"
#include "character/core/Character.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "core/Log.h"
#include "net/lobby/NetworkManager.h"
#include "ui/panels/hints/HintCenter.h"

namespace kestrel::character {

namespace {
/// The blocked-action report's kind for an action refused under a disabling effect.
constexpr int kBlockedActionKind = 2;
}  // namespace

void LocalCharacterAgent::ShowHintRef(int32_t id) {
  if (id <= 0) return;
  auto [it, added] = hintRefCounts_.emplace(id, 1);
  if (!added) {
    ++it->second;
    return;
  }
  ui::HintCenter::Show(id);
}

void LocalCharacterAgent::HideHintRef(int32_t id) {
  if (id <= 0) return;
  auto it = hintRefCounts_.find(id);
  if (it == hintRefCounts_.end()) {
    Log::ErrorFormat("LocalCharacterAgent: hint {0} is not shown; nothing to hide", id);
    return;
  }
  if (it->second < 2) {
    hintRefCounts_.erase(it);
    ui::HintCenter::Hide(id);
  } else {
    --it->second;
  }
}

int32_t LocalCharacterAgent::GetHintRefCount(int32_t id) const {
  auto it = hintRefCounts_.find(id);
  return it == hintRefCounts_.end() ? 0 : it->second;
}

void LocalCharacterAgent::SetOwnerHint(const void* owner, int32_t id) {
  auto it = hintsByOwner_.find(owner);
  if (id == 0) {
    if (it == hintsByOwner_.end()) return;
    HideHintRef(it->second);
    hintsByOwner_.erase(it);
    return;
  }
  if (it != hintsByOwner_.end()) {
    if (it->second == id) return;
    HideHintRef(it->second);
    it->second = id;
  } else {
    hintsByOwner_.emplace(owner, id);
  }
  ShowHintRef(id);
}

void LocalCharacterAgent::SetContextHint(int32_t id) {
  if (id == currentContextHint_) return;
  if (currentContextHint_ != 0) ui::HintCenter::Hide(currentContextHint_);
  if (id != 0) ui::HintCenter::Show(id);
  currentContextHint_ = id;
}

void LocalCharacterAgent::UpdateContextHint() {
  Character* c = GetCharacter();
  const battle::BuffSet* buffs = c ? c->GetBuffSet() : nullptr;
  SetContextHint(buffs ? buffs->GetFirstStateValue() : 0);
}

bool LocalCharacterAgent::TryReportDisabledAction(int32_t action, uint64_t target) {
  if (!HasDisablingEffect()) return false;
  ui::HintCenter::Show(kDisabledActionHint);
  if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
    sender->SendMessage142(target, static_cast<uint16_t>(action), kBlockedActionKind);
  return true;
}

float LocalCharacterAgent::GetDisablingStrength() const {
  const Character* c = GetCharacterRef();
  if (!c) return 0;
  const battle::StatusBoard& s = c->GetAttributes();
  return std::max(s.GetValue(battle::StatusBoard::kDisabling, 0), s.GetValue(battle::StatusBoard::kDisablingB, 0));
}

bool LocalCharacterAgent::IsInOwnTeamZone() const {
  const Character* c = GetCharacterRef();
  const RemoteCharacterAgent::TeamZoneTest test = RemoteCharacterAgent::GetTeamZoneTest();
  if (!c || c->IsBlocked() || !test) return false;
  const battle::CharacterSpawnInfo* spawn = c->GetSpawnInfo();
  return test(spawn ? spawn->GetTeamId() : c->GetTeamId(), c->GetPosition());
}

bool LocalCharacterAgent::HeldHidesViewFlag() const {
  const ActionState* s = held_ ? held_->GetStateMachine().GetCurrent() : nullptr;
  return s && s->GetRule4();
}

void LocalCharacterAgent::SetViewIntParam(int32_t value) {
  if (value == viewIntParam_) return;
  ViewIntChanged.Raise(value);
  viewIntParam_ = value;
}

void LocalCharacterAgent::SetViewBoolParam(bool value) {
  if (value == viewBoolParam_) return;
  ViewBoolChanged.Raise(value);
  viewBoolParam_ = value;
}

void LocalCharacterAgent::OnShotOnTarget() { ShotOnTargetChanged.Raise(false); }
void LocalCharacterAgent::OnShotOffTarget() { ShotOnTargetChanged.Raise(true); }

void LocalCharacterAgent::ForwardToItem(uint16_t slotId, int32_t value, const std::any& object) {
  CharacterAgent::ForwardToItem(slotId, value, object);
  if (value != 2 && value != 3) return;
  if (EquipmentController* controller = FindController(slotId)) controller->HandleInputPhase(kItemEventPhase);
}

void LocalCharacterAgent::ForwardToItemB(uint16_t slotId, int32_t value, const std::any& object) {
  if (value < 1 || value > 4) {
    Log::ErrorFormat("LocalCharacterAgent: item {0} got a message of kind {1} (1 to 4 are known); ignored", slotId,
                     value);
    return;
  }
  CharacterAgent::ForwardToItemB(slotId, value, object);
  if (value != 2 && value != 3) return;
  if (EquipmentController* controller = FindController(slotId)) controller->HandleInputPhase(kItemEventPhase);
}

void LocalCharacterAgent::OnItemEventFailed(uint16_t slotId, const std::string& data, bool handled) {
  if (handled) return;
  EquipmentController* controller = FindController(slotId);
  const ActionState* state = controller ? controller->GetStateMachine().GetCurrent() : nullptr;
  Log::ErrorFormat("LocalCharacterAgent: item message '{0}' for item {1} failed (controller {2}, state {3})", data,
                   slotId, controller ? "present" : "none", state ? typeid(*state).name() : "none");
  if (controller) controller->HandleInputPhase(kItemEventPhase);
}

void LocalCharacterAgent::OnHeldItemEvent() {
  if (held_) held_->HandleInputPhase(kHeldItemEventPhase);
}

}  // namespace kestrel::character
