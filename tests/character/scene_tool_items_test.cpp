// The tool kinds that number or drive scene objects: launch data, the
// companion found through rows, the operator of a mounted weapon, the range
// indicator and placed devices.

#include <gtest/gtest.h>

#include <optional>
#include <typeinfo>
#include <vector>

#include "character/InertPlaceable.h"
#include "character/ToolItemWorld.h"
#include "character/core/WeaponItem.h"
#include "character/items/SceneToolItems.h"
#include "config/tables/physics_tables.gen.h"
#include "core/PackedIdUtil.h"
#include "platform/SoundIds.h"
#include "settings/BattleSettings.h"
#include "settings/ToolAssets.h"

namespace kestrel::character::testing {
namespace {

using SceneTools = ToolItemWorld;
// Checks how the scene-related tool items find, make and drive the objects behind them, using a
// test world that supplies an owner, a battle context and config tables. Items reach their objects
// in different ways: launches by slot index, a companion through a chain of config rows, a mounted
// weapon through a linked object id. The range indicator is made from a prefab on first use, and
// placed devices are handed in by the test. Links, rows and assets must be in place before the
// call that reads them, so the setup order inside each test matters.
constexpr int32_t kGrenadeItem = 10020;  // its second equipment row names physics object 301

// The launch list grows only as far as the index asked for, and only that slot is filled. The next
// index is the first slot that is empty or ready, unless a finite count has run out.
TEST_F(SceneTools, LaunchDataIsMadeOnFirstAskAndTheNextIndexSkipsLaunchesInFlight) {
  auto& launcher = Make<LaunchDataToolItem>(kGrenadeItem);
  LaunchData* third = launcher.GetLaunchData(3);
  ASSERT_NE(third, nullptr);
  // Held by reference, so the later size and readiness checks see the launcher's list as it is at
  // that moment.
  const auto& launches = launcher.GetLaunches();
  ASSERT_EQ(launches.size(), 4u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(launches[i], nullptr) << "slots before it stay empty: " << i;
  // The id packs kind 15, the owner's character id, the launch index 3 and the item's slot id, so
  // two launches of one item differ by their index.
  EXPECT_EQ(third->GetId().ToUInt64(),
            PackedIdUtil::Compose(15, static_cast<uint32_t>(owner_->GetCharacterId()), 3, launcher.GetSlotId()));
  ASSERT_NE(third->GetPhysicsObjectRow(), nullptr);
  EXPECT_EQ(third->GetPhysicsObjectRow()->GetId(), 301);
  EXPECT_EQ(third->GetTeamId(), owner_->GetTeamId());
  EXPECT_TRUE(third->IsReady()) << "a new launch starts ready";
  EXPECT_EQ(launcher.GetLaunchData(3), third) << "kept";

  EXPECT_EQ(launcher.GetNextLaunchIndex(), 0) << "unlimited: the first empty slot";
  // Asking for 0 to 2 fills the empty slots, and stage 2 makes each of them not ready. Slot 3 is
  // then the only ready one.
  for (int32_t i = 0; i < 3; ++i) launcher.GetLaunchData(i)->Set(battle::prop::SetStage{}, 2u);
  EXPECT_EQ(launcher.GetNextLaunchIndex(), 3) << "the first ready launch";
  third->Set(battle::prop::SetStage{}, 2u);
  EXPECT_EQ(launcher.GetNextLaunchIndex(), 4) << "every launch in flight: the number of slots";
  // The count is looked at before the slots: with all four in flight the answer changes from 4 to
  // -1.
  launcher.SetCount(0);
  EXPECT_EQ(launcher.GetNextLaunchIndex(), -1) << "a finite count of 0";

  Live(1);
  // The reset keeps the four launch objects and makes them ready again; the loop below
  // dereferences every slot, so none may be emptied.
  launcher.ResetLaunches();
  for (const auto& launch : launches) EXPECT_TRUE(launch->IsReady());
  kestrel::testing::LogCapture log;
  // Growing to fit index 256 would leave 257 slots, which is why the size is checked again after
  // both refused calls.
  EXPECT_EQ(launcher.GetLaunchData(256), nullptr);
  EXPECT_EQ(launcher.GetLaunchData(-1), nullptr);
  EXPECT_EQ(launches.size(), 4u) << "a slot out of range makes nothing";
}

// Prepare follows item 10020 to physics object 301 and from there to equipment 1021, which belongs
// in slot 21. An item the owner already has in that slot is used; otherwise one is made.
TEST_F(SceneTools, TheCompanionIsFoundThroughTheRowsOrMadeOnce) {
  // The rows are edited in place, and this has to happen before Prepare reads them.
  auto physics = config::ConfigTables::GetPhysicsObjectTable();
  for (auto& row : physics->Rows()) {
    if (row.GetId() == 301) row.SetColumn6(1021);  // the companion's equipment id
  }
  // Slot 21 must start empty, or the first item would pick up an existing companion and the making
  // of one would go untested.
  ASSERT_EQ(owner_->GetItem(21), nullptr);
  auto& first = Make<SubItemToolItem>(kGrenadeItem);
  {
    kestrel::testing::LogCapture quiet;  // the sample item has no model files
    first.Prepare();
  }
  ASSERT_NE(first.GetCompanion(), nullptr);
  EXPECT_EQ(first.GetCompanion()->GetEquipmentId(), 1021);
  EXPECT_EQ(owner_->GetItem(21), first.GetCompanion()) << "made for the owner";
  EXPECT_EQ(first.GetLinkedItem(), first.GetCompanion());

  // The second kind finds what the first one made and offers it through the second link only,
  // leaving the first link null.
  auto& second = Make<SecondSubItemToolItem>(kGrenadeItem);
  {
    kestrel::testing::LogCapture quiet;
    second.Prepare();
  }
  EXPECT_EQ(second.GetSecondLinkedItem(), first.GetCompanion()) << "the owner's item in that slot";
  EXPECT_EQ(second.GetLinkedItem(), nullptr);
}

struct MountFake : IMountedObject {};

// The operator holds only an object id. The battle context turns it into the gun, and the gun's
// handler is the weapon that answers. Linking also makes the operator's character the weapon's
// owner, and unlinking undoes that.
TEST_F(SceneTools, TheOperatorForwardsToTheMountedWeaponOrAnswersDefaults) {
  auto& op = Make<OperatorItem>(10010);
  EXPECT_EQ(op.GetViewComponent(), nullptr);
  EXPECT_EQ(op.GetTextA(), "");
  EXPECT_EQ(op.GetSoundIdA(), platform::SoundEventIds::Get(1));
  EXPECT_FLOAT_EQ(op.GetFieldOfView(), op.GetDefaultFieldOfView());
  EXPECT_EQ(op.GetAnchorPosition(), engine::Vector3{});
  EXPECT_EQ(op.GetWeaponRow(), nullptr);
  EXPECT_FALSE(op.IsColumn87Off());
  op.Attach();
  op.ConsumeRound();  // nothing without a handler

  // Declared before the weapon that gets its address, so it is destroyed after it.
  MountFake mount;
  std::unique_ptr<MountedWeaponItem> weapon;
  {
    kestrel::testing::LogCapture quiet;  // no ConfigTable92 row for equipment 1001
    weapon = std::make_unique<MountedWeaponItem>(&mount, 10010);
  }
  FakeOperable gun(0x500);
  gun.handler = weapon.get();
  // The gun must be tracked before the link is set, since the link carries nothing but its id.
  Context().AddTrackedObject(&gun);
  // The counters belong to the class, not to one item, so the test compares against a snapshot
  // instead of fixed numbers.
  const OperatorItem::HandOvers before = OperatorItem::GetHandOvers();
  op.Set(battle::prop::SetLinkedObject{}, gun.id);
  EXPECT_EQ(op.GetOperableView(), &gun);
  EXPECT_EQ(op.GetViewComponent(), weapon.get());
  EXPECT_EQ(op.GetWeaponRow(), weapon->GetWeaponRow());
  EXPECT_EQ(weapon->GetOwner(), owner_.get()) << "the link takes the gun over";
  EXPECT_EQ(weapon->GetMountSlotId(), op.GetSlotId());
  EXPECT_TRUE(MountedWeaponItem::IsHandlerTaken(weapon.get())) << "nobody else is offered it";
  auto& stranger = Make<OperatorItem>(10011);
  {
    kestrel::testing::LogCapture quiet;
    stranger.SetOwner(nullptr);
  }
  stranger.Set(battle::prop::SetLinkedObject{}, gun.id);
  EXPECT_EQ(weapon->GetOwner(), owner_.get()) << "an item with no character takes nothing over";
  // Neither detaching nor unlinking an operator that does not hold the gun may release it from its
  // real owner.
  stranger.Detach();
  stranger.Set(battle::prop::SetLinkedObject{}, ecs::PackedId());
  EXPECT_EQ(weapon->GetOwner(), owner_.get()) << "only the holder's own operator lets go";
  op.Set(battle::prop::SetLinkedObject{}, ecs::PackedId());
  EXPECT_EQ(weapon->GetOwner(), nullptr) << "the unlink lets it go";
  // 255 is the mount slot of a weapon that nobody operates.
  EXPECT_EQ(weapon->GetMountSlotId(), 255);
  // One take and one release in total: the stranger's link and unlink counted as neither.
  EXPECT_EQ(OperatorItem::GetHandOvers().taken, before.taken + 1);
  EXPECT_EQ(OperatorItem::GetHandOvers().letGo, before.letGo + 1);

  op.Set(battle::prop::SetLinkedObject{}, gun.id);
  ASSERT_EQ(weapon->GetOwner(), owner_.get());
  // Erasing the entry destroys the operator while it is still linked. The reference op is dead
  // from here on, so the remaining checks use the stranger.
  std::erase_if(items_, [&](const auto& item) { return item.get() == &op; });
  EXPECT_EQ(weapon->GetOwner(), nullptr) << "an item that goes while linked lets its gun go";
  // Seeing the weapon needs only the link; a character is needed just for taking it over.
  stranger.Set(battle::prop::SetLinkedObject{}, gun.id);
  ASSERT_NE(stranger.GetViewComponent(), nullptr);
  Context().RemoveTrackedObject(gun.id);
  EXPECT_EQ(stranger.GetViewComponent(), nullptr) << "the object is gone";
}

TEST_F(SceneTools, TheRangeIndicatorStretchesFromTheOwnerToTheTarget) {
  engine::Ref<engine::GameObject> prefab = engine::GameObject::Create("indicator prefab");
  // The prefab must be registered under the configured key before the first indicator is made.
  assets_->assets[settings::BattleSettings::GetInstance().CharacterCore.RemoteItems.RangeIndicatorPrefab] =
      engine::Ref<engine::Object>(prefab.get());
  auto& item = Make<RangeIndicatorItem>();
  settings::ToolAssetK notRange;
  item.SetAsset(RefOf(notRange));
  // Settings of another kind make ShowRange do nothing, while asking for the typed settings
  // directly throws.
  item.ShowRange({0, 0, 5}, engine::Quaternion::identity());
  EXPECT_FALSE(item.GetIndicator()) << "without range settings nothing is placed";
  EXPECT_THROW(item.GetKindSettings(), std::bad_cast);

  settings::ToolAssetC range;
  // Three different sizes, so that swapped axes would show. Each grows by 0.1, giving 1.1, 2.1 and
  // the 3.1 used in the length below.
  range.Bounds.Size = {1, 2, 3};
  item.SetAsset(RefOf(range));
  const engine::Vector3 o = owner_->GetPosition();
  const engine::Quaternion q = engine::Quaternion::Euler(0, 30, 0);
  item.ShowRange(o + engine::Vector3{0, 0, 5}, q);
  engine::Ref<engine::GameObject> indicator = item.GetIndicator();
  ASSERT_TRUE(indicator);
  EXPECT_TRUE(indicator->activeSelf());
  EXPECT_EQ(indicator->name(), "RangeIndicator_1021");
  EXPECT_EQ(indicator->transform()->parent()->gameObject()->name(), RangeIndicatorItem::kIndicatorRoot);
  // L = 5 + 3.1 / 2 + 0.3 = 6.85, centred L / 2 - 0.15 along the direction.
  const engine::Vector3 p = indicator->transform()->position();
  // The 30 degree rotation does not move the centre sideways, because the offset follows the line
  // from owner to target. The box runs from 0.15 behind the owner to 6.7 ahead, 0.15 past the
  // target's far edge at 6.55.
  EXPECT_NEAR(p.x, o.x, 1e-4);
  EXPECT_NEAR(p.z, o.z + 3.275f, 1e-4);
  const engine::Vector3 s = indicator->transform()->localScale();
  EXPECT_NEAR(s.x, 1.1f, 1e-5);
  EXPECT_NEAR(s.y, 2.1f, 1e-5);
  EXPECT_NEAR(s.z, 6.85f, 1e-4);
  // The offset (3, 0, 4) is also 5 long, so the length stays 6.85 although the direction changed.
  item.ShowRange(o + engine::Vector3{3, 0, 4}, q);
  EXPECT_EQ(item.GetIndicator(), indicator) << "made once";
  EXPECT_NEAR(item.GetIndicator()->transform()->localScale().z, 6.85f, 1e-4);
}

// Records what the item does to a device: the state set, the attach target given and the number of
// activations.
struct FakeDevice final : IPlacedDeviceObject {
  ecs::PackedId id{0x77};
  int32_t state = 1;
  int activations = 0;
  std::optional<ecs::PackedId> attach;
  void Attach(PlaceableItemBase*) override {}
  int32_t GetState() const override { return state; }
  void SetState(int32_t s) override { state = s; }
  int32_t GetObjectKind() const override { return 30; }
  void OnCreated() override {}
  void OnPlaced() override {}
  void OnApplied() override {}
  void OnRemoved() override {}
  ecs::PackedId GetId() const override { return id; }
  void SetId(ecs::PackedId v) override { id = v; }
  engine::Vector3 GetPosition() const override { return {}; }
  engine::Quaternion GetRotation() const override { return engine::Quaternion::identity(); }
  engine::Ref<engine::Transform> GetTransform() const override { return {}; }
  void SetVisible(bool) override {}
  ecs::PackedId GetTargetId() const override { return id; }
  std::optional<ecs::PackedId> GetAttachTarget() const override { return attach; }
  void SetAttachTarget(std::optional<ecs::PackedId> v) override { attach = v; }
  void Activate() override { ++activations; }
};

using PlainPlaced = testing::InertPlaceable;

// An attach id of kind 21 or 28 is used as it is. With another kind the first listed id takes its
// place, and if the list is empty there is no target and a log entry.
TEST_F(SceneTools, APlacedDeviceTakesItsAttachTargetByTheIdsKind) {
  auto& item = Make<PlacedDeviceItem>();
  const ecs::PackedId wall(PackedIdUtil::Compose(21, 0, 4, 0));
  const ecs::PackedId door(PackedIdUtil::Compose(28, 0, 5, 0));
  const ecs::PackedId other(PackedIdUtil::Compose(5, 0, 6, 0));
  const ecs::PackedId first(0x1234);
  // The last case shows that a missing attach id is not replaced from the list: the target stays
  // empty and is logged even though an id is listed.
  struct Case {
    std::optional<ecs::PackedId> attach;
    std::vector<ecs::PackedId> ids;
    std::optional<ecs::PackedId> expected;
    bool logged;
  } cases[] = {
      {wall, {first}, wall, false},
      {door, {}, door, false},
      {other, {first}, first, false},
      {other, {}, std::nullopt, true},
      {std::nullopt, {first}, std::nullopt, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    FakeDevice device;
    device.id = ecs::PackedId(0x100 + i);
    kestrel::testing::LogCapture log;
    item.OnPlaced(&device, cases[i].ids, cases[i].attach);
    EXPECT_EQ(device.attach, cases[i].expected);
    EXPECT_EQ(log.Contains("PlacedDeviceItem"), cases[i].logged);
    // Activation does not depend on a target; the two cases that end without one still activate
    // once.
    EXPECT_EQ(device.activations, 1);
    EXPECT_EQ(Context().FindInteraction(device.id), &device) << "the battle finds it by its id";
    // The device is local to this pass of the loop, so the context must drop its pointer before
    // the device goes.
    Context().RemoveInteraction(device.id);
  }
  FakeDevice held;
  held.state = 2;
  item.OnPlaced(&held, {}, wall);
  EXPECT_EQ(held.activations, 0) << "an object in state 2 stays as it is";
  Context().RemoveInteraction(held.id);
  // A null object is accepted and ignored.
  item.OnPlaced(nullptr, {}, wall);

  FakeDevice added;
  item.AddPlaced(&added);
  // Adding resets the state from 1 to 0, unlike OnPlaced, and appends the device to the list.
  EXPECT_EQ(added.state, 0);
  EXPECT_EQ(item.GetPlacedObjects().back(), &added);
  PlainPlaced plain;
  // Adding needs a device, so a placeable of another kind throws.
  EXPECT_THROW(item.AddPlaced(&plain), std::bad_cast);
  kestrel::testing::LogCapture log;
  // No asset was set, so the answer is null and a log entry naming the item, not an exception.
  EXPECT_EQ(item.GetKindSettings(), nullptr);
  EXPECT_TRUE(log.Contains("1021"));
}

}  // namespace
}  // namespace kestrel::character::testing
