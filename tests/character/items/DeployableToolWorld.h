#pragma once
// The thrown-items world for placed tools: the item's row gives it an
// operation (to recall through) and lets it be used in any motion state;
// hints and operations start and end empty; frames run the character's
// timers too.

#include <gtest/gtest.h>

#include <array>

#include "ThrownWorld.h"
#include "battle/systems/BattleHints.h"
#include "character/CharacterTimers.h"
#include "character/operations/OperationTargetArbiter.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"

namespace kestrel::character::testing {

class DeployableToolWorld : public ThrownWorld {
 protected:
  void SetUp() override {
    ThrownWorld::SetUp();
    row_ = config::ConfigTables::GetEquipmentTable()->GetRow(item_->GetConfig()->GetId());
    saved_ = {row_->GetMotionRuleId(), row_->GetOperationId40(), row_->GetLoadoutKind()};
    row_->SetMotionRuleId(1);
    row_->SetOperationId40(kOperation);
    row_->SetLoadoutKind(0);  // a loadout stand-in takes no timed switch
    battle::BattleHints::GetInstance().Init();
  }
  void TearDown() override {
    OperationTargetArbiter::GetInstance().Clear();
    battle::BattleHints::GetInstance().Init();
    row_->SetMotionRuleId(saved_[0]);
    row_->SetOperationId40(saved_[1]);
    row_->SetLoadoutKind(saved_[2]);
    if (inHands_) {
      c_->RemoveItem(inHands_->GetSlotId(), inHands_);
      c_->AddItem(inHands_->GetSlotId(), displaced_);
    }
    ThrownWorld::TearDown();
  }
  /// The item in the hands in place of the loadout item of its slot, as the hand switches read it.
  void PutInHands() { PutInHands(*item_); }
  void PutInHands(Equipment& item) {
    const uint16_t slot = item.GetSlotId();
    inHands_ = &item;
    displaced_ = c_->GetItem(slot);
    c_->RemoveItem(slot, displaced_);
    c_->AddItem(slot, &item);
    c_->SelectEquipmentById(slot);
  }
  /// The arbiter hands `target` to the item's operation, as the agent's input step does.
  void AimOperation(ecs::PackedId target) {
    OperationCandidate offer;
    offer.target = target;
    offer.operationId = kOperation;
    OperationTargetArbiter::GetInstance().Submit(offer);
    OperationTargetArbiter::GetInstance().Apply(agent_->GetRequestChannels());
  }
  /// A frame that also runs the character's timers.
  void Step(float dt = 0.05f) {
    Frame(dt);
    agent_->GetPresenter().Update();
  }
  /// Frames until the controller leaves the state (at most 5 s).
  void RunWhileIn(EquipmentController& t, ActionState* s) {
    for (int i = 0; i < 100 && Current(t) == s; ++i) Step();
  }
  size_t Count(uint32_t id) const { return Sent(id).size(); }

  static constexpr int32_t kOperation = 4040;
  config::EquipmentRow* row_ = nullptr;
  std::array<int32_t, 3> saved_{};
  Equipment* displaced_ = nullptr;
  Equipment* inHands_ = nullptr;
};

}  // namespace kestrel::character::testing
