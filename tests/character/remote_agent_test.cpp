// The remote agent's queries about its character, on a live battle with
// character 4: special vision, attributes, the blocking buff and a linked
// weapon taken aim with.

#include <gtest/gtest.h>

#include <memory>

#include "RemoteAgentWorld.h"
#include "battle/buffs/BuffSet.h"
#include "battle/commands/CommandCenter.h"
#include "character/core/WeaponItem.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

using kestrel::testing::LogCapture;

// These tests query the agent for special vision, attributes, the blocking buff and linked-weapon
// aim after changing its character directly. The class adds nothing to its base, which supplies
// agent_, c_ and rifle_.
class RemoteAgentQueries : public testing::RemoteAgentWorld {};

TEST_F(RemoteAgentQueries, SpecialVisionNeedsAttribute26Or7AndIsNeverThereWhileBlocked) {
  const struct {
    int32_t attribute;
    bool blocked;
    bool vision;
  } cases[] = {{0, false, false}, {26, false, true}, {7, false, true}, {5, false, false},
               {26, true, false}, {7, true, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.attribute);
    // All cases share one character, so the three attributes are cleared before each one.
    // Otherwise the 7 set by the third case would still grant vision in the fourth, which expects
    // none for 5.
    for (int32_t id : {26, 7, 5}) c_->SetAttribute(id, 0);
    if (k.attribute) c_->SetAttribute(k.attribute, 1);
    c_->SetBlockedState(k.blocked ? 1 : 0);
    EXPECT_EQ(agent_->HasSpecialVision(), k.vision);
    EXPECT_EQ(agent_->HasAttribute(k.attribute), k.attribute != 0) << "whether blocked or not";
  }
  c_->SetBlockedState(0);
}

TEST_F(RemoteAgentQueries, TheBlockingBuffIsTheBuffSetsBlockingEffect) {
  EXPECT_FALSE(agent_->HasBlockingBuff());
  c_->GetStateTables().SetBlockingEffect(true);
  EXPECT_TRUE(agent_->HasBlockingBuff());
  c_->GetStateTables().SetBlockingEffect(false);
}

TEST_F(RemoteAgentQueries, AimingALinkedWeaponNeedsModeOneAndFullWeight) {
  EXPECT_FALSE(agent_->IsAimingLinkedWeapon()) << "a plain weapon or none";
  LogCapture quiet;
  auto linked = std::make_unique<LinkedWeaponItem>(rifle_->GetItemConfigId(), c_.get());
  const uint16_t slot = rifle_->GetSlotId();
  c_->RemoveItem(slot, rifle_);
  c_->AddItem(slot, linked.get());
  c_->SelectEquipmentById(slot);
  battle::CommandCenter::SetItemId(c_.get(), slot);
  ASSERT_EQ(c_->GetActiveEquipment(), linked.get());
  c_->SetWeight(1);
  EXPECT_FALSE(agent_->IsAimingLinkedWeapon()) << "mode 0";
  linked->SetMode(1);
  EXPECT_TRUE(agent_->IsAimingLinkedWeapon());
  c_->SetWeight(0.5f);
  EXPECT_FALSE(agent_->IsAimingLinkedWeapon()) << "weight below 1";
  // The slot was given a raw pointer while the unique_ptr owns the weapon, so it is taken out
  // before linked goes out of scope.
  c_->RemoveItem(slot, linked.get());
  c_->AddItem(slot, rifle_);
}

}  // namespace
}  // namespace kestrel::character
