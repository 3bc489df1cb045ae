// The objects the server has a character carry or throw: made from the item's
// physics-object row, keyed in the battle, held and let go.
#include <gtest/gtest.h>

#include "CharacterFixture.h"
#include "battle/context/SceneObjectFactory.h"
#include "character/core/Equipment.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/PackedIdUtil.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

struct Carried final : battle::IWorldObject, battle::IItemObject, battle::ICarriedObject {
  ecs::PackedId id;
  bool held = false;
  battle::ICarrier* holder = nullptr;
  ecs::PackedId GetId() const override { return id; }
  battle::ISourceItem* GetSourceItem() const override { return nullptr; }
  battle::ICarrier* GetHolder() const override { return holder; }
  void SetHeld(bool h) override { held = h; }
  void OnPicked(bool) override {}
  void Release(ecs::PackedId) override {}
  engine::Vector3 GetPosition() const override { return {}; }
  engine::Quaternion GetRotation() const override { return engine::Quaternion::identity(); }
  void SetPose(const engine::Vector3&, const engine::Quaternion&) override {}
};

/// Another character holding an object: it only learns that the object left it.
struct OtherHolder final : battle::ICarrier {
  void AttachCarried(ecs::PackedId, uint32_t, std::optional<ecs::IdIndexPair>, const engine::Vector3&,
                     const engine::Vector3&) override {}
  battle::ICarriedObject* FindCarried(ecs::PackedId) override { return nullptr; }
  void DetachCarried(battle::IItemObject* object) override { detached = object; }
  void ReleaseCarried(battle::IItemObject*, int32_t) override {}
  void SetHeldObject(battle::IWorldObject*) override {}
  battle::IItemObject* detached = nullptr;
};

class CharacterCarrier : public testing::AgentWorld {
 protected:
  void SetUp() override {
    AgentWorld::SetUp();
    battle::SceneObjectFactory::SetMaker([this](ecs::PackedId id, const engine::Vector3& p, const engine::Quaternion&,
                                                int32_t row, int32_t) -> battle::IWorldObject* {
      made.id = id;
      position = p;
      physicsRow = row;
      return &made;
    });
  }
  void TearDown() override {
    Context().RemoveItemObject(made.id);
    Context().RemoveWorldObject(made.id);
    battle::SceneObjectFactory::SetMaker({});
    AgentWorld::TearDown();
  }
  ecs::PackedId ItemObject(const Equipment* item) const {
    return ecs::PackedId(PackedIdUtil::Compose(16, 4, 0, item->GetSlotId()));
  }
  Carried made;
  engine::Vector3 position;
  int32_t physicsRow = -1;
};

TEST_F(CharacterCarrier, ACarriedObjectIsMadeKeyedHeldAndLetGo) {
  const Equipment* item = c_->GetLoadoutEquipment1();
  const ecs::PackedId id = ItemObject(item);
  c_->AttachCarried(id, 3, std::nullopt, {1, 2, 3}, {0, 90, 0});
  EXPECT_EQ(position, engine::Vector3(1, 2, 3));
  EXPECT_EQ(physicsRow, item->GetConfigB() ? item->GetConfigB()->GetPhysicsObjectId() : 0);
  EXPECT_EQ(Context().FindItemObject(id), &made);
  EXPECT_EQ(Context().FindWorldObject(id), &made);
  EXPECT_TRUE(made.held);
  EXPECT_EQ(c_->FindCarried(id), &made);

  c_->ReleaseCarried(&made, 2);
  EXPECT_FALSE(made.held);
  EXPECT_EQ(c_->FindCarried(id), nullptr);
  made.held = true;
  c_->DetachCarried(&made);
  EXPECT_TRUE(made.held) << "an object no longer carried is left alone";
}

// A pick-up's release left the object in the world; before a replay the character takes it back, so the
// undo of the carry before it finds it carried again.
TEST_F(CharacterCarrier, AnObjectLetGoIsTakenBackFromTheWorldForAReplay) {
  const ecs::PackedId id = ItemObject(c_->GetLoadoutEquipment1());
  c_->AttachCarried(id, 0, std::nullopt, {}, {});
  EXPECT_EQ(c_->TakeBackCarried(id), &made) << "still carried";
  c_->ReleaseCarried(&made, 1);
  ASSERT_EQ(c_->FindCarried(id), nullptr);
  EXPECT_EQ(c_->TakeBackCarried(id), &made);
  EXPECT_EQ(c_->FindCarried(id), &made);
  c_->DetachCarried(&made);
  EXPECT_FALSE(made.held) << "held again, so the carry's undo lets it go";
  EXPECT_EQ(c_->TakeBackCarried(ecs::PackedId(PackedIdUtil::Compose(16, 4, 1, 77))), nullptr)
      << "nothing in the world under the id";
}

// The slot names the item, not the object: the one taken back is the one asked for; it leaves the character
// that held it, and the slot's former object is let go.
TEST_F(CharacterCarrier, TheObjectTakenBackIsTheOneAskedForAndLeavesItsOtherHolder) {
  const ecs::PackedId id = ItemObject(c_->GetLoadoutEquipment1());
  c_->AttachCarried(id, 0, std::nullopt, {}, {});
  const ecs::PackedId sameSlot(PackedIdUtil::Compose(16, 4, 1, PackedIdUtil::GetSlot(id.value)));
  EXPECT_EQ(c_->TakeBackCarried(sameSlot), nullptr) << "another object of the item, in the world under no id";
  EXPECT_EQ(c_->FindCarried(id), &made);

  OtherHolder holder;
  Carried other;
  other.id = sameSlot;
  other.holder = &holder;
  other.held = true;
  Context().AddWorldObject(&other);
  EXPECT_EQ(c_->TakeBackCarried(sameSlot), &other);
  EXPECT_EQ(holder.detached, &other) << "one holder per object";
  EXPECT_FALSE(made.held) << "one object per slot";
  EXPECT_EQ(c_->FindCarried(sameSlot), &other);
  c_->DetachCarried(&other);
  Context().RemoveWorldObject(sameSlot);
}

TEST_F(CharacterCarrier, AThrownObjectJoinsTheWorldAndTheThrowPlaysItsAction) {
  const ecs::PackedId id = ItemObject(c_->GetLoadoutEquipment2());
  Live(1);
  EXPECT_EQ(c_->CreateThrown(id, {4, 0, 0}, engine::Quaternion::identity()), &made);
  EXPECT_EQ(Context().FindWorldObject(id), &made);
  EXPECT_EQ(Context().FindItemObject(id), nullptr) << "thrown objects are not carried";
  const auto slot = static_cast<uint16_t>(PackedIdUtil::GetSlot(id.value));
  const battle::ThrownObjectLink* link = c_->GetThrownLink(slot);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetOwner(), static_cast<const battle::IThrower*>(c_.get()));
  EXPECT_EQ(link->GetValue(), slot);
  EXPECT_EQ(link->GetReference(), id);
  c_->StartThrow();
  EXPECT_EQ(c_->GetActionId(), Character::kThrowAction);

  kestrel::testing::LogCapture log;
  EXPECT_EQ(c_->CreateThrown(ecs::PackedId(PackedIdUtil::Compose(16, 4, 0, 999)), {}, engine::Quaternion::identity()),
            nullptr);
  EXPECT_TRUE(log.Contains("no item 999")) << log.Dump();
  EXPECT_EQ(c_->GetThrownLink(999), nullptr) << "no object, no link";
}

}  // namespace
}  // namespace kestrel::character
