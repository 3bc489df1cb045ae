// The tool kinds on the character: the typed settings accessors, the item of
// four variants, the target holder, the zone device, the linked view, the
// entity kinds and every kind's stem.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "character/ToolItemWorld.h"
#include "character/items/DeviceItems.h"
#include "character/items/SceneToolItems.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/AnimationClip.h"
#include "engine/GameObject.h"
#include "settings/InstalledChargeConfigs.h"
#include "settings/PlaceableDeviceConfig.h"
#include "settings/PlacedToolConfigs.h"
#include "settings/ToolAssets.h"

namespace kestrel::character::testing {
namespace {

using DeviceItems = ToolItemWorld;

TEST_F(DeviceItems, EachSettingsAccessorTakesItsClassAndRefusesAnother) {
  settings::InterceptorConfig interceptor;
  settings::SupplyPackConfig pack;
  settings::WireObstacleConfig wire;
  settings::ToolAssetC board;
  settings::ToolAssetG breaker;
  settings::ToolAssetH defuser;
  settings::ExplosiveConfig explosive;
  settings::ToolAssetI wall;
  settings::ScoutDroneSettings drone;
  settings::HeatChargeConfig heat;
  settings::ToolAssetF rope;
  settings::PlantedChargeConfig trap;
  settings::ToolAssetJ aimed;
  // A class that none of the accessors below takes, used for the refusal.
  settings::ToolAssetR unread;
  // Each row pairs an accessor with the one asset it must return. Results are compared by address,
  // so it has to be the very object that was set.
  const std::vector<std::pair<std::function<const void*(const Equipment&)>, engine::Object*>> cases = {
      {[](const Equipment& e) -> const void* { return e.GetInterceptorConfig(); }, &interceptor},
      {[](const Equipment& e) -> const void* { return e.GetSupplyPackConfig(); }, &pack},
      {[](const Equipment& e) -> const void* { return e.GetSupplyPackConfigB(); }, &pack},
      {[](const Equipment& e) -> const void* { return e.GetWireObstacleConfig(); }, &wire},
      {[](const Equipment& e) -> const void* { return e.GetBoardToolConfig(); }, &board},
      {[](const Equipment& e) -> const void* { return e.GetBarricadeConfig(); }, &breaker},
      {[](const Equipment& e) -> const void* { return e.GetToolConfigH(); }, &defuser},
      {[](const Equipment& e) -> const void* { return e.GetExplosiveConfig(); }, &explosive},
      {[](const Equipment& e) -> const void* { return e.GetToolConfigI(); }, &wall},
      {[](const Equipment& e) -> const void* { return e.GetAssetAsTypeA(); }, &wall},
      {[](const Equipment& e) -> const void* { return e.GetAssetAsTypeB(); }, &drone},
      {[](const Equipment& e) -> const void* { return e.GetHeatChargeConfig(); }, &heat},
      {[](const Equipment& e) -> const void* { return e.GetRopeConfig(); }, &rope},
      {[](const Equipment& e) -> const void* { return e.GetPlantedChargeConfig(); }, &trap},
      {[](const Equipment& e) -> const void* { return e.GetToolConfig(); }, &aimed},
  };
  // One plain item serves for all rows, as the accessors belong to Equipment and not to a tool's
  // own class.
  Equipment& item = Make<ToolItemNoOp>(10010);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& [get, asset] = cases[i];
    // The two failures differ: an item without an asset gives null, while an asset of the wrong
    // class throws and is not passed off as missing.
    item.SetAsset({});
    EXPECT_EQ(get(item), nullptr) << "no asset";
    item.SetAsset(RefOf(*asset));
    EXPECT_EQ(get(item), asset);
    item.SetAsset(RefOf(unread));
    EXPECT_THROW(get(item), std::bad_cast);
  }
  item.SetAsset(RefOf(aimed));
  EXPECT_EQ(item.GetToolConfig(), &aimed) << "the aimed tools share the base class";
}

TEST_F(DeviceItems, VariantsShowByModeAndRefreshInTheirOrders) {
  settings::VariantToolSettings settings;
  settings.CompanionEquipmentId = 1005;  // a free slot (6)
  settings.FirstPersonAnimationA = "first_a";
  settings.FirstPersonAnimationB = "first_b";
  engine::AnimationClip firstA("first_a"), firstB("first_b");
  // Stored under the path that combines the models folder with the clip name from the settings,
  // which is where the item will look for it.
  assets_->assets[session::AssetPath::Combine("models", "", "first_a")] = RefOf(firstA);
  assets_->assets[session::AssetPath::Combine("models", "", "first_b")] = RefOf(firstB);
  // Has to come before Make: the constructor reads the settings and makes the companion from them.
  ProvideToolConfig(settings);
  auto& item = Make<VariantToolItem>();
  ASSERT_NE(item.GetCompanion(), nullptr) << "made from the settings' equipment id";
  EXPECT_EQ(item.GetCompanion()->GetEquipmentId(), 1005);
  EXPECT_EQ(owner_->GetItem(6), item.GetCompanion()) << "for the same owner";

  FakeItemView* views[4] = {&View("1"), &View("2"), &View("3"), &View("4")};
  item.SetVariant1(RefOf(*views[0]));
  item.SetVariant2(RefOf(*views[1]));
  item.SetVariant3(RefOf(*views[2]));
  item.SetVariant4(RefOf(*views[3]));
  item.SetVariant4(RefOf(*views[3]));
  EXPECT_EQ(views[3]->attached, 1) << "the same view again changes nothing";

  // The modes do not follow the variants' numbers: modes 0, 1, 2 and 3 show variants 2, 4, 1 and
  // 3.
  for (auto [mode, view] : std::vector<std::pair<int, int>>{{0, 2}, {1, 4}, {2, 1}, {3, 3}}) {
    item.SetVariantMode(mode);
    EXPECT_EQ(item.GetActiveVariant(), views[view - 1]) << "mode " << mode;
    EXPECT_EQ(item.GetActivePrimaryObject(), RefOf(*views[view - 1]->gameObject())) << "mode " << mode;
  }
  // The loop ended in mode 3, so the first set below is a real change and the second, to the same
  // mode, must add no calls.
  recorder_.calls.clear();
  item.SetVariantMode(2);
  item.SetVariantMode(2);
  // Visibility is applied in the fixed order 2, 1, 4, 3, which differs from the order of the full
  // refresh further down.
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"visible 2", "visible 1", "visible 4", "visible 3"}))
      << "one refresh for two sets of one mode";
  EXPECT_EQ(item.GetModeAnimation(), RefOf(firstA)) << "mode 2 in first person";
  item.SetVariantMode(1);
  EXPECT_EQ(item.GetModeAnimation(), RefOf(firstB));
  // Valid modes are 0 to 3. The check comes before the mode is stored, so the item still has a
  // variant to show after the exception.
  EXPECT_THROW(item.SetVariantMode(4), std::out_of_range);
  EXPECT_EQ(item.GetVariantMode(), 1) << "a bad mode is refused and the mode kept";

  recorder_.calls.clear();
  item.RefreshAllVariants();
  // The full refresh goes through the variants in the order of their modes, 0 to 3.
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"refresh 2", "refresh 4", "refresh 1", "refresh 3"}));
  FakeItemView& other = View("other");
  // Setting another view in a filled place lets the old one go exactly once and attaches the new
  // one.
  item.SetVariant1(RefOf(other));
  EXPECT_EQ(views[0]->detached, 1);
  EXPECT_EQ(other.attached, 1);
}

TEST_F(DeviceItems, TheVariantViewsLetGoOfTheirItemWhenItGoes) {
  settings::VariantToolSettings settings;
  settings.CompanionEquipmentId = 1005;
  ProvideToolConfig(settings);
  // Held by a pointer of its own and not made by Make, so the case can destroy the item while the
  // views are still there to be asked.
  auto item = std::make_unique<VariantToolItem>(kToolItem, owner_.get());
  FakeItemView* views[4] = {&View("1"), &View("2"), &View("3"), &View("4")};
  item->SetVariant1(RefOf(*views[0]));
  item->SetVariant2(RefOf(*views[1]));
  item->SetVariant3(RefOf(*views[2]));
  item->SetVariant4(RefOf(*views[3]));
  item.reset();
  // The models outlive the item in the scene; a view still pointing at it reads freed memory later.
  for (FakeItemView* view : views) EXPECT_EQ(view->detached, 1) << view->name;
}

TEST_F(DeviceItems, AVariantItemWithoutItsSettingsIsLoggedAndHasNoCompanion) {
  kestrel::testing::LogCapture log;
  // No settings were provided, so the constructor logs the error and carries on. The item stays
  // usable, and each of its getters below answers null.
  VariantToolItem item(kToolItem, owner_.get());
  EXPECT_TRUE(log.Contains("1021")) << "the error names the equipment id";
  EXPECT_EQ(item.GetCompanion(), nullptr);
  EXPECT_EQ(item.GetActiveVariant(), nullptr);
  EXPECT_EQ(item.GetModeAnimation(), nullptr);
}

// Records the two hooks in the order they are called.
struct HookedHolder final : TargetHolderItem {
  using TargetHolderItem::TargetHolderItem;
  std::vector<std::string> hooks;
  void OnTargetLeaving() override { hooks.push_back("leaving"); }
  void OnTargetSet() override { hooks.push_back("set"); }
};

TEST_F(DeviceItems, TheTargetHolderFollowsTheBattlesTrackedObjects) {
  FakeOperable a(0x100), b(0x200);
  // A target set by id is looked up among the battle's tracked objects, so both have to be there
  // first.
  Context().AddTrackedObject(&a);
  Context().AddTrackedObject(&b);
  auto& holder = Make<HookedHolder>();
  int changed = 0;
  const battle::ContextEvent<>::HandlerType count([&] { ++changed; });
  holder.AddTargetChanged(count);
  holder.SetTargetById(a.id);
  // The same object as the one just found by its id. The object decides, not the way it was set,
  // so there is no second notice.
  holder.SetTarget(&a);
  EXPECT_EQ(holder.GetTarget(), &a);
  EXPECT_EQ(holder.GetTargetId(), a.id);
  EXPECT_EQ(changed, 1) << "the same object again changes nothing";
  // The leaving hook runs even for the first target, when there was none before. An override
  // cannot count on having an old target there.
  EXPECT_EQ(holder.hooks, (std::vector<std::string>{"leaving", "set"}));
  holder.SetTargetById(ecs::PackedId(0x999));
  EXPECT_EQ(holder.GetTarget(), nullptr) << "an id the battle does not know";
  holder.SetTargetById(b.id);
  Context().RemoveTrackedObject(b.id);
  EXPECT_EQ(holder.GetTarget(), nullptr) << "a target the battle dropped";
  // When the battle drops the object its id goes as well, so the holder cannot find it again by a
  // stale id.
  EXPECT_EQ(holder.GetTargetId(), ecs::PackedId());
  // Takes the same handler that was added, which is why it is kept in a variable. The target set
  // afterwards leaves the count at 3.
  holder.RemoveTargetChanged(count);
  holder.SetTargetById(a.id);
  EXPECT_EQ(changed, 3);
  holder.SetTargetById(ecs::PackedId());
  EXPECT_EQ(holder.GetTarget(), nullptr);
}

// Keeps the stage it was given and lets a case choose the flag that decides whether the device is
// used up.
struct FakeZone final : IDeviceZone {
  bool flag = false;
  uint32_t stage = 0;
  uint32_t Get(battle::prop::SetStage) const override { return stage; }
  void Set(battle::prop::SetStage, const uint32_t& s) override { stage = s; }
  bool IsDeviceFlagSet() const override { return flag; }
};
// The finder is a plain function and can capture nothing, so it reaches the zones through this
// static map. The map holds pointers to a case's locals and has to be cleared before they go.
std::map<int32_t, FakeZone*>& Zones() {
  static std::map<int32_t, FakeZone*> zones;
  return zones;
}
IDeviceZone* FindTestZone(int32_t id) {
  auto it = Zones().find(id);
  return it == Zones().end() ? nullptr : it->second;
}

// Both an item view and a zone device view, so the device can reach the second interface by a cast
// from the first.
struct FakeZoneView final : engine::Component, IItemView, IZoneDeviceView {
  std::vector<int32_t> stages;
  void OnStageChanged(int32_t stage) override { stages.push_back(stage); }
};

TEST_F(DeviceItems, TheZoneDeviceUsesOneChargeOnlyWhereTheZoneAsksForIt) {
  FakeZone open, flagged;
  flagged.flag = true;
  Zones() = {{7, &open}, {8, &flagged}};
  ZoneDeviceItem::SetZoneFinder(&FindTestZone);
  int used = 0;
  const Callback<> onUse([&] { ++used; });
  EventMessenger::AddListener(EventIds::At(ZoneDeviceItem::kUsedEventIndex), onUse);
  Live(1);
  auto& device = Make<ZoneDeviceItem>();
  device.SetCount(3);
  // The arguments are the stage and then the zone's id. The zone takes the stage and the call
  // returns true, but the flag keeps the count at 3 and the event silent.
  EXPECT_TRUE(device.ApplyZoneStage(4, 8));
  EXPECT_EQ(flagged.stage, 4u);
  EXPECT_EQ(device.GetUseCount(), 3) << "a flagged zone gets only the stage";
  EXPECT_EQ(used, 0);
  // The zone without the flag takes one charge, 3 to 2, and raises the used event once.
  EXPECT_TRUE(device.ApplyZoneStage(4, 7));
  EXPECT_EQ(device.GetUseCount(), 2);
  EXPECT_EQ(used, 1);
  EXPECT_TRUE(device.ApplyZoneStage(3, 7));
  EXPECT_EQ(open.stage, 3u);
  EXPECT_EQ(device.GetUseCount(), 2) << "only stage 4 uses the device";
  // A negative count means no limit. Taking a charge from it would make -2, and from 0 it would
  // make -1, which would turn an empty device into an unlimited one.
  device.SetCount(-1);
  device.ApplyZoneStage(4, 7);
  EXPECT_EQ(device.GetUseCount(), -1) << "unlimited stays unlimited";
  device.SetCount(0);
  device.ApplyZoneStage(4, 7);
  EXPECT_EQ(device.GetUseCount(), 0) << "never below 0";
  open.stage = 0;
  EXPECT_FALSE(device.ApplyZoneStage(4, 99)) << "no zone of the id";

  FakeZoneView& view = *engine::GameObject::Create("zone view")->AddComponent<FakeZoneView>();
  device.SetView(RefOf(view));
  // The view hears a stage only when it changes, so two sets of 2 give one entry.
  device.SetStage(2);
  device.SetStage(2);
  EXPECT_EQ(view.stages, (std::vector<int32_t>{2}));
  FakeItemView& plain = View("plain");
  device.SetView(RefOf(plain));
  // SetView accepts any item view. The cast comes only when a stage has to be passed on, so the
  // error shows here, and 5 is used because 2 again would not reach the view.
  EXPECT_THROW(device.SetStage(5), std::bad_cast);
  // Only 0 to 2 have a model. The range is checked even when there are no settings, so 3 throws
  // where 2 gives null.
  EXPECT_THROW(device.GetModelFor(3), std::out_of_range);
  EXPECT_EQ(device.GetModelFor(2), nullptr) << "no settings";

  // The messenger and the zone finder are shared beyond this case, and the callback refers to the
  // local counter, so both have to be undone before the case ends.
  EventMessenger::RemoveListener(EventIds::At(ZoneDeviceItem::kUsedEventIndex), onUse);
  ZoneDeviceItem::SetZoneFinder(nullptr);
  Zones().clear();
}

TEST_F(DeviceItems, TheZoneDevicesModelsFollowTheView) {
  settings::ZoneDeviceSettings settings;
  settings.ModelA = "a";
  settings.ModelB = "b";
  settings.ModelC = "c";
  settings.ModelD = "d";
  ProvideToolConfig(settings);
  std::map<std::string, engine::Ref<engine::GameObject>> models;
  for (const char* name : {"a", "b", "c", "d"}) {
    models[name] = engine::GameObject::Create(name);
    // Stored under the bare name, the same text the settings give for the model.
    assets_->assets[name] = engine::Ref<engine::Object>(models[name].get());
  }
  auto& device = Make<ZoneDeviceItem>();
  // Whether the owner is in first mode is asked, not assumed, and the expected names follow from
  // it. Arguments 0 and 1 share one pair of models, b or a, and 2 has its own, d or c.
  const bool first = owner_->IsViewInFirstMode();
  EXPECT_EQ(device.GetModelFor(0), models[first ? "b" : "a"]);
  EXPECT_EQ(device.GetModelFor(1), models[first ? "b" : "a"]);
  EXPECT_EQ(device.GetModelFor(2), models[first ? "d" : "c"]);
}

TEST_F(DeviceItems, TheEntityKindsJoinTheOwnersEntityWhileTheyLive) {
  const ecs::EntityId entity = owner_->GetEntityId();
  ASSERT_TRUE(ecs::EntityWorldHost::IsAlive(entity));
  {
    // Held by pointer so that it can be destroyed before the other item. Components are found by
    // their type, which lets both items sit on the owner's entity at once.
    auto gauge = std::make_unique<EntityFloatValueToolItem>(kToolItem, owner_.get());
    EntityToolItem tool(10010, owner_.get());
    EXPECT_EQ(ecs::EntityWorldHost::TryGetComponent<EntityFloatValueToolItem>(entity), gauge.get());
    EXPECT_EQ(ecs::EntityWorldHost::TryGetComponent<EntityToolItem>(entity), &tool);
    gauge.reset();
    EXPECT_EQ(ecs::EntityWorldHost::TryGetComponent<EntityFloatValueToolItem>(entity), nullptr);
  }
  // The block's end destroyed the second item, and its destructor has to take it off the entity,
  // or the lookup would return a dangling pointer.
  EXPECT_EQ(ecs::EntityWorldHost::TryGetComponent<EntityToolItem>(entity), nullptr);
  EntityToolItem unowned(10010, nullptr);  // no entity to join
}

// The two points differ, so a getter that returned the wrong one would be noticed.
struct PointsView final : engine::Component, IItemView, ILinkedToolView {
  engine::Vector3 GetViewPointA() const override { return {1, 2, 3}; }
  engine::Vector3 GetViewPointB() const override { return {4, 5, 6}; }
};

TEST_F(DeviceItems, TheLinkedViewGivesItsPointsAndEveryKindHasItsStem) {
  auto& linked = Make<LinkedViewToolItem>();
  // With no view the point is zero, while a view of the wrong kind throws below: an absent view is
  // a normal state and a wrong one is an error.
  EXPECT_EQ(linked.GetViewPointA(), engine::Vector3{}) << "no view";
  PointsView& points = *engine::GameObject::Create("points")->AddComponent<PointsView>();
  linked.SetView(RefOf(points));
  EXPECT_EQ(linked.GetViewPointB(), (engine::Vector3{4, 5, 6}));
  linked.SetView(RefOf(View("plain")));
  EXPECT_THROW(linked.GetLinkedToolView(), std::bad_cast);

  // Each stem is the name ItemClasses knows a kind by, paired with a check of the made object's
  // class. dynamic_cast also accepts a derived class, so a row proves that the item is of that
  // kind and not that it is exactly that class.
  const std::vector<std::pair<const char*, std::function<bool(Equipment*)>>> stems = {
      {"VariantTool", [](Equipment* e) { return dynamic_cast<VariantToolItem*>(e) != nullptr; }},
      {"TargetHolder", [](Equipment* e) { return dynamic_cast<TargetHolderItem*>(e) != nullptr; }},
      {"ZoneDevice", [](Equipment* e) { return dynamic_cast<ZoneDeviceItem*>(e) != nullptr; }},
      {"LinkedViewTool", [](Equipment* e) { return dynamic_cast<LinkedViewToolItem*>(e) != nullptr; }},
      {"NoOpTool", [](Equipment* e) { return dynamic_cast<ToolItemNoOp*>(e) != nullptr; }},
      {"EntityFloatValueTool", [](Equipment* e) { return dynamic_cast<EntityFloatValueToolItem*>(e) != nullptr; }},
      {"EntityTool", [](Equipment* e) { return dynamic_cast<EntityToolItem*>(e) != nullptr; }},
      {"LaunchDataTool", [](Equipment* e) { return dynamic_cast<LaunchDataToolItem*>(e) != nullptr; }},
      {"SubItemTool", [](Equipment* e) { return dynamic_cast<SubItemToolItem*>(e) != nullptr; }},
      {"SubItemToolB", [](Equipment* e) { return dynamic_cast<SecondSubItemToolItem*>(e) != nullptr; }},
      {"Operator", [](Equipment* e) { return dynamic_cast<OperatorItem*>(e) != nullptr; }},
      {"RangeIndicator", [](Equipment* e) { return dynamic_cast<RangeIndicatorItem*>(e) != nullptr; }},
      {"PlacedDevice", [](Equipment* e) { return dynamic_cast<PlacedDeviceItem*>(e) != nullptr; }},
  };
  // Takes in what the items log when they are made without settings, as the variant tool does.
  kestrel::testing::LogCapture quiet;
  for (const auto& [stem, is] : stems) {
    const ItemClass* c = ItemClasses::Find(stem);
    ASSERT_NE(c, nullptr) << stem;
    // Made with no owner, so each kind's constructor also has to cope with a null one.
    std::unique_ptr<Equipment> made = c->MakeItem(10010, nullptr);
    EXPECT_TRUE(is(made.get())) << stem;
  }
}

}  // namespace
}  // namespace kestrel::character::testing
