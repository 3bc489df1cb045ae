// The objects the server has a character carry or throw: made from the item's
// physics-object row, keyed in the battle, held and let go.
#include <gtest/gtest.h>

#include "CharacterFixture.h"
#include "battle/context/SceneObjectFactory.h"
#include "character/core/CharacterComponents.h"
#include "character/core/Equipment.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/PackedIdUtil.h"
#include "session/AssetProvider.h"
#include "support/AssetTableSource.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

// Checks what a character does with the objects the server has it carry or throw. The fixture
// installs two makers in SceneObjectFactory, and both hand back the same Carried double, so a test
// reads from its fields what was done to it. An attach goes through the unplaced maker and a throw
// through the placed one, while the slot inside an object's id leads the character to the item.
// The battle context has separate lookups for item objects and world objects, and the tests tell
// carried, undone, released and thrown objects apart by which lookup still finds them.
struct Carried final : battle::IWorldObject, ISpawnedItemObject, battle::ICarriedObject {
  ecs::PackedId id;
  bool held = false;
  bool active = false;
  engine::Vector3 placedAt;
  battle::ICarrier* holder = nullptr;
  battle::ISourceItem* source = nullptr;
  ecs::PackedId GetId() const override { return id; }
  // placedAt is written only here, as SetPosition and SetPose ignore their arguments. A matching
  // placedAt therefore proves that the attach passed its position through Init.
  void Init(const engine::Vector3& p, const engine::Quaternion&) override { placedAt = p; }
  battle::ISourceItem* GetSourceItem() const override { return source; }
  void SetId(ecs::PackedId i) override { id = i; }
  void SetPosition(const engine::Vector3&) override {}
  void SetRotation(const engine::Quaternion&) override {}
  void SetActive(bool on) override { active = on; }
  // The double does not keep this up to date itself. It stays null for made even while the
  // character carries it, and a test that needs another holder assigns the field by hand.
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
  // Null until DetachCarried is called, then the last object passed to it.
  battle::IItemObject* detached = nullptr;
};

class CharacterCarrier : public testing::AgentWorld {
 protected:
  static constexpr uint16_t kParcelSlot = 9;  // entry 65: the parcel, equipment 1008

  void SetUp() override {
    // The asset source gets a reference to a fixture member, so kit_ has to outlive every load.
    // The source is installed before AgentWorld::SetUp, so the character made there and the one
    // made below both load through it.
    kitAssets_->assets["Characters/Entries/parcel_kit"] = engine::Ref<engine::Object>(&kit_);
    session::AssetProvider::GetInstance().SetSource(kitAssets_);
    AgentWorld::SetUp();
    // AgentWorld::SetUp has already made a character. It is destroyed while its own spawn record
    // still exists, because the next line replaces that record with one that lists entry 65.
    c_->Destroy();
    spawn_ = Spawn(4, 1001, 1002, {65});
    c_ = Character::Create(*spawn_, false);
    ASSERT_NE(c_, nullptr);
    // This maker serves CreateThrown. It is told the id and the position, so the object has its
    // key from the start.
    battle::SceneObjectFactory::SetMaker([this](ecs::PackedId id, const engine::Vector3& p, const engine::Quaternion&,
                                                int32_t row, int32_t) -> battle::IWorldObject* {
      made.id = id;
      position = p;
      physicsRow = row;
      return &made;
    });
    // This maker serves AttachCarried. It receives no id and no pose, so made keeps its old id
    // until the character calls SetId and Init.
    battle::SceneObjectFactory::SetUnplacedMaker([this](int kind, int32_t row, int32_t) -> battle::IWorldObject* {
      unplacedKind = kind;
      physicsRow = row;
      // The item is looked up at each call because the attach needs the object to name the item
      // that made it. The cast gives null if slot 9 holds nothing of that type.
      made.source = dynamic_cast<battle::ISourceItem*>(c_->GetItem(kParcelSlot));
      return &made;
    });
  }
  void TearDown() override {
    // Each removal checks its own lookup first, because the tests end in different states: a
    // thrown object is in the world only, a carried one is in both lookups, and a refused attach
    // leaves neither.
    if (Context().FindItemObject(made.id)) Context().RemoveItemObject(made.id);
    if (Context().FindWorldObject(made.id)) Context().RemoveWorldObject(made.id);
    // Both makers capture this, so they are emptied before the fixture goes away.
    battle::SceneObjectFactory::SetMaker({});
    battle::SceneObjectFactory::SetUnplacedMaker({});
    AgentWorld::TearDown();
    // The source goes last, the reverse of SetUp, so the base teardown still runs with it in
    // place.
    session::AssetProvider::GetInstance().SetSource(nullptr);
  }
  TraitAsset5 kit_;
  std::shared_ptr<kestrel::testing::AssetTableSource> kitAssets_ =
      std::make_shared<kestrel::testing::AssetTableSource>();
  // The 16 comes back as the kind that the unplaced maker receives, and the last argument is the
  // slot that chooses the item. ItemObject(9) therefore names an object of the parcel.
  ecs::PackedId ItemObject(uint16_t slot) const { return ecs::PackedId(PackedIdUtil::Compose(16, 4, 0, slot)); }
  ecs::PackedId ItemObject(const Equipment* item) const { return ItemObject(item->GetSlotId()); }
  // Both makers return this one object, so a test that needs a second object builds its own
  // Carried.
  Carried made;
  engine::Vector3 position;
  // Starts at -1 and not 0, because 0 is the row the attach test expects for an item without a
  // config B.
  int32_t physicsRow = -1;
  int unplacedKind = -1;
};

TEST_F(CharacterCarrier, TheParcelSpawnsItsObjectWhichIsKeyedHeldAndLetGo) {
  const Equipment* item = c_->GetItem(kParcelSlot);
  ASSERT_NE(item, nullptr);
  ASSERT_NE(dynamic_cast<const IItemObjectSource*>(item), nullptr) << "the parcel is an item-object source";
  const ecs::PackedId id = ItemObject(kParcelSlot);
  EXPECT_EQ(c_->FindItemByObjectId(id), item);
  c_->AttachCarried(id, 3, std::nullopt, {1, 2, 3}, {0, 90, 0});
  EXPECT_EQ(unplacedKind, 16);
  EXPECT_EQ(physicsRow, item->GetConfigB() ? item->GetConfigB()->GetPhysicsObjectId() : 0);
  EXPECT_EQ(made.id, id) << "made first, its id set after";
  EXPECT_EQ(made.placedAt, engine::Vector3(1, 2, 3));
  EXPECT_TRUE(made.active);
  EXPECT_EQ(Context().FindItemObject(id), &made);
  EXPECT_EQ(Context().FindWorldObject(id), &made);
  EXPECT_TRUE(made.held);
  EXPECT_EQ(c_->FindCarried(id), &made);

  c_->ReleaseCarried(&made, 2);
  EXPECT_FALSE(made.held);
  EXPECT_EQ(c_->FindCarried(id), nullptr);
  // The flag is raised by hand so that a stray SetHeld(false) would show. The release above
  // already emptied the slot, so the detach has to leave the object untouched.
  made.held = true;
  c_->DetachCarried(&made);
  EXPECT_TRUE(made.held) << "an object no longer carried is left alone";
}

// Before a replay the attach is undone: the object is switched off and unkeyed but stays in the world, and
// the replayed attach takes it up again.
TEST_F(CharacterCarrier, AReplayDespawnsTheCarriedObjectAndTheReplayedAttachSwitchesItOnAgain) {
  const ecs::PackedId id = ItemObject(kParcelSlot);
  c_->AttachCarried(id, 0, std::nullopt, {}, {});
  c_->UndoCarried(&made);
  EXPECT_FALSE(made.held);
  EXPECT_FALSE(made.active);
  EXPECT_EQ(Context().FindItemObject(id), nullptr);
  EXPECT_EQ(Context().FindWorldObject(id), &made);
  // Reset so that a second call of the unplaced maker would show up as 16. The attach below has to
  // find the object in the world by its id.
  unplacedKind = -1;
  c_->AttachCarried(id, 0, std::nullopt, {4, 0, 0}, {});
  EXPECT_EQ(unplacedKind, -1) << "one id, one object";
  EXPECT_TRUE(made.active);
  EXPECT_TRUE(made.held);
  EXPECT_EQ(Context().FindItemObject(id), &made);
}

// The battle's end gives every item object back to its item: the parcel's holder lets go, the world keeps it.
TEST_F(CharacterCarrier, TheBattlesEndHasTheParcelsHolderLetGo) {
  const ecs::PackedId id = ItemObject(kParcelSlot);
  c_->AttachCarried(id, 0, std::nullopt, {}, {});
  Context().ReleaseAllItemObjects();
  EXPECT_EQ(c_->FindCarried(id), nullptr);
  EXPECT_FALSE(made.held);
  EXPECT_EQ(Context().FindWorldObject(id), &made);
}

TEST_F(CharacterCarrier, AnItemThatMakesNoObjectsCarriesNothing) {
  // The first loadout item is no item-object source, so the attach logs an error and stops before
  // it asks a maker for anything.
  const ecs::PackedId id = ItemObject(c_->GetLoadoutEquipment1());
  kestrel::testing::LogCapture log;
  c_->AttachCarried(id, 0, std::nullopt, {}, {});
  EXPECT_TRUE(log.Contains("that makes object")) << log.Dump();
  EXPECT_EQ(unplacedKind, -1);
  EXPECT_EQ(c_->FindCarried(id), nullptr);
  EXPECT_EQ(Context().FindItemObject(id), nullptr);
}

// A pick-up's release left the object in the world; before a replay the character takes it back, so the
// undo of the carry before it finds it carried again.
TEST_F(CharacterCarrier, AnObjectLetGoIsTakenBackFromTheWorldForAReplay) {
  const ecs::PackedId id = ItemObject(kParcelSlot);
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
  const ecs::PackedId id = ItemObject(kParcelSlot);
  c_->AttachCarried(id, 0, std::nullopt, {}, {});
  // Only the third argument differs from id, so both ids lead to slot 9 but name different
  // objects.
  const ecs::PackedId sameSlot(PackedIdUtil::Compose(16, 4, 1, PackedIdUtil::GetSlot(id.value)));
  EXPECT_EQ(c_->TakeBackCarried(sameSlot), nullptr) << "another object of the item, in the world under no id";
  EXPECT_EQ(c_->FindCarried(id), &made);

  OtherHolder holder;
  Carried other;
  other.id = sameSlot;
  other.holder = &holder;
  other.held = true;
  // The second object enters the world by hand with another holder set. Taking it back has to
  // detach it from that holder, let go of made, and only then fill the slot.
  Context().AddWorldObject(&other);
  EXPECT_EQ(c_->TakeBackCarried(sameSlot), &other);
  EXPECT_EQ(holder.detached, &other) << "one holder per object";
  EXPECT_FALSE(made.held) << "one object per slot";
  EXPECT_EQ(c_->FindCarried(sameSlot), &other);
  // other is a local, so it has to leave both the character and the world before the test returns.
  // TearDown only looks after made.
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
  // The cast selects the IThrower base of the character, so that both sides of the comparison are
  // addresses of the same interface.
  EXPECT_EQ(link->GetOwner(), static_cast<const battle::IThrower*>(c_.get()));
  EXPECT_EQ(link->GetValue(), slot);
  EXPECT_EQ(link->GetReference(), id);
  c_->StartThrow();
  EXPECT_EQ(c_->GetActionId(), Character::kThrowAction);

  kestrel::testing::LogCapture log;
  // Slot 999 has no item, so the throw fails before an object is made: it returns null, logs the
  // slot and leaves no link.
  EXPECT_EQ(c_->CreateThrown(ecs::PackedId(PackedIdUtil::Compose(16, 4, 0, 999)), {}, engine::Quaternion::identity()),
            nullptr);
  EXPECT_TRUE(log.Contains("no item 999")) << log.Dump();
  EXPECT_EQ(c_->GetThrownLink(999), nullptr) << "no object, no link";
}

}  // namespace
}  // namespace kestrel::character
