// Markers of the battle's marked objects and of the battle marker view in a
// fixture battle (camera at the origin looking along +z): which objects get
// markers by side, the switch, the distance text, and the death, placed,
// counted and networked markers' lives.
#include <gtest/gtest.h>

#include "BattleHudFixture.h"
#include "MarkerPrefabs.h"
#include "battle/buffs/BuffTables.h"
#include "battle/context/SceneObjectInterfaces.h"
#include "battle/buffs/BuffSet.h"
#include "battle/ParticipantInfo.h"
#include "battle/session/BattlePlayerList.h"
#include "config/tables/physics_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/PackedIdUtil.h"
#include "engine/Quaternion.h"
#include "engine/ui/Canvas.h"
#include "render/SceneCaptureRig.h"
#include "render/pool/ObjectPool.h"
#include "render/pool/PrefabRegistry.h"
#include "settings/BattleSettings.h"
#include "ui/UIHelper.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/BattleMarkerView.h"
#include "ui/battle/ObjectMarkerView.h"
#include "ui/framework/UIColors.h"
#include "engine/LayerMask.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "battle/features/BattleFeatures.h"
#include "battle/features/RouteGuide.h"
#include "support/LogCapture.h"
#include "battle/features/Zones.h"
#include "support/TempDir.h"
#include "engine/Resources.h"
#include "ui/PointerEventListener.h"

namespace kestrel::ui::testing {
namespace {

using kestrel::testing::HudChild;

// A marked object whose answers a test changes between steps. It is not a route target, so its
// marker gets no click listener.
struct Target final : battle::IMarkerTarget {
  bool active = true, sideTwo = true, plain = true;
  engine::Vector3 position{0, 0, 10};
  bool IsActive() const override { return active; }
  bool IsPlain() const override { return plain; }
  std::string GetDisplayName() const override { return "Crate"; }
  engine::Vector3 GetWorldPosition() const override { return position; }
  bool IsShownToSideTwo() const override { return sideTwo; }
};

class ObjectMarkers : public BattleHudTest {
 protected:
  ObjectMarkers() {
    RegisterBattleHudViews();
    // Open markers are updated only while the context holds a value; 0 is enough for that.
    context().SetOptionalInt(0);
  }
  // Runs before the fixture's targets are destroyed, so the views close while the objects behind
  // their markers still exist. The marker switch and the side are shared state and go back to the
  // values the other tests start from.
  ~ObjectMarkers() override {
    vm.CloseAll();
    render::SceneCaptureRig::SetMarkersEnabled(1);
    info().SetSide(0);
  }
  // The view manager keeps the view; the returned pointer must not be used once the view is
  // closed.
  ObjectMarkerView* Open() {
    kestrel::testing::OpenViewById<ObjectMarkerView>(22, 0, std::any());
    return vm.GetView<ObjectMarkerView>();
  }
  ViewManager& vm = ViewManager::GetInstance();
  Target a, b, c;
};

TEST_F(ObjectMarkers, SideTwoSeesOnlyTheObjectsShownToItAndTheOtherSideSeesAll) {
  b.sideTwo = false;
  context().GetMarkedObjects() = {&a, &b, &c};
  for (int side : {1, 2}) {
    info().SetSide(side);
    EXPECT_EQ(Open()->markers().size(), side == 1 ? 3u : 2u) << "side " << side;
    // Closed inside the loop so that the next Open builds its markers anew for the other side.
    vm.Close<ObjectMarkerView>();
  }
}

TEST_F(ObjectMarkers, MarkersFollowTheContextValueTheSwitchAndTheirTargets) {
  info().SetSide(1);
  context().GetMarkedObjects() = {&a, &b};
  ObjectMarkerView* view = Open();
  // Refers to a marker the view holds, so it may be used only until that marker is removed further
  // down, when its target turns inactive.
  const WorldMarkerItem& item = *view->markers()[0];
  // The markers' canvas centred on the screen.
  engine::Vector3 centre = camera->WorldToScreenPoint({0, 0, 10});
  centre.z = 0;
  item.widget()->transform()->parent()->SetPosition(centre);
  EXPECT_EQ(item.pointerRect()->transform()->parent(), item.widget()->transform()->parent())
      << "the pointer is brought in front of the markers";
  Step();
  EXPECT_EQ(item.distanceLabel()->text(), "10m");
  // Half a millimetre further away: too little to change the label, which shows whole metres.
  a.position = {0, 0, 10.0005f};
  Step();
  EXPECT_EQ(item.distanceLabel()->text(), "10m");
  a.position = {0, 0, 12};
  Step();
  EXPECT_EQ(item.distanceLabel()->text(), "12m");

  a.position = {0, 0, -10};
  Step();
  EXPECT_TRUE(item.arrowRect()->gameObject()->activeSelf()) << "behind the camera: the arrow";
  EXPECT_FALSE(item.distanceLabel()->gameObject()->activeSelf());

  a.active = false;
  // The target is already inactive here, yet its marker stays because the step does not reach the
  // markers without a value. The next step with a value, 2, removes it and leaves the one of b.
  context().SetOptionalInt(std::nullopt);
  Step();
  EXPECT_EQ(view->markers().size(), 2u) << "no context value: neither updated nor removed";
  context().SetOptionalInt(2);
  Step();
  EXPECT_EQ(view->markers().size(), 1u) << "an inactive target ends its marker";

  // Switching the markers off drops them on the next step, and b is still active and listed when
  // they are switched on again, so the empty list afterwards is not due to the target.
  render::SceneCaptureRig::SetMarkersEnabled(0);
  Step();
  EXPECT_TRUE(view->markers().empty());
  render::SceneCaptureRig::SetMarkersEnabled(1);
  Step();
  EXPECT_TRUE(view->markers().empty()) << "not made again";
}

// A marked object that is also a route's end, which is what makes its marker clickable. Both
// position queries give the same place, and it never counts as reached, so arriving cannot end the
// route before the second click does.
struct RoutedTarget final : battle::IMarkerTarget, settings::IRouteTarget {
  bool IsActive() const override { return true; }
  engine::Vector3 GetWorldPosition() const override { return {0, 0, 10}; }
  bool IsReachedFrom(const engine::Vector3&) const override { return false; }
  engine::Vector3 GetPosition() const override { return GetWorldPosition(); }
};

/// What the battle camera follows, found among the buff owners.
struct Followed final : battle::IBattleObject {
  engine::Ref<engine::GameObject> object = engine::GameObject::Create("followed");
  // The scene object is made with this struct and has to go with it. The context is given the
  // struct's address, so the owner must be removed there before this runs.
  ~Followed() override { engine::Object::DestroyImmediate(object.get()); }
  ecs::PackedId GetId() const override { return ecs::PackedId(0x77); }
  battle::BuffSet* GetBuffSet() override { return nullptr; }
  engine::Ref<engine::Transform> GetTransform() const override { return object->transform(); }
};

TEST_F(ObjectMarkers, AClickOnARouteTargetsMarkerAsksTheRouteGuideAndTheMarkerShowsTheRoute) {
  info().SetSide(1);
  RoutedTarget routed;
  context().GetMarkedObjects() = {&a, &routed};
  ObjectMarkerView* view = Open();
  ASSERT_EQ(view->markers().size(), 2u);
  EXPECT_FALSE(view->markers()[0]->widget()->GetComponent<PointerEventListener>()) << "a plain target is no button";
  const engine::Ref<engine::GameObject> widget = view->markers()[1]->widget();
  const engine::Ref<engine::GameObject> mark = widget->transform()->Find(WorldMarkerItem::kRoutePath)->gameObject();
  engine::PointerEventData click;
  {
    kestrel::testing::LogCapture log;
    // Clicked before the battle features begin, so there is no route guide to ask; the click has
    // to pass without logging an error.
    widget->GetComponent<PointerEventListener>()->OnPointerClick(click);  // no battle features: nothing
    EXPECT_EQ(log.Errors(), 0u);
  }

  // A route guide, one wide node and a followed object: the route has no links.
  engine::LayerMask::SetLayerName(20, settings::RouteSearch::kLayerName);
  engine::Ref<engine::GameObject> node = HudChild(nullptr, "node");
  node->SetLayer(20);
  // A radius of 30 takes in both the followed object and the target 10 ahead, so one node serves
  // as start and end.
  node->AddComponent<engine::SphereCollider>()->SetRadius(30);
  node->AddComponent<settings::RouteNode>();
  // Brings the collider's new pose into the physics scene at once; otherwise a query before the
  // next physics step could miss it.
  engine::Physics::SyncTransforms();
  Followed followed;
  context().AddBuffOwner(&followed);
  // Names the followed object by its id, 0x77, so it has to be among the buff owners for the
  // lookup to find it.
  context().SetCameraTargetRecord(2, 0, followed.GetId(), false);
  settings::BattleFeatures::Begin();
  settings::BattleFeatures::Tick();
  widget->GetComponent<PointerEventListener>()->OnPointerClick(click);
  EXPECT_EQ(settings::BattleFeatures::GetRouteGuide()->GetTarget(), &routed);
  // The click only changes the guide's target; the marker picks up its look on the next step.
  Step();
  EXPECT_TRUE(mark->activeSelf()) << "the marker shows it is the route's end";
  widget->GetComponent<PointerEventListener>()->OnPointerClick(click);
  EXPECT_EQ(settings::BattleFeatures::GetRouteGuide()->GetTarget(), nullptr) << "a second click takes it away";
  Step();
  EXPECT_FALSE(mark->activeSelf());
  settings::BattleFeatures::End();
  // Done while followed still exists, since the context was given the address of this local
  // object.
  context().RemoveBuffOwner(followed.GetId());
  engine::Object::DestroyImmediate(node.get());
}

/// A marked object as its own data: read by the markers through a marker target.
struct Gate final : settings::IMarkedObject, settings::IRouteTarget {
  // GetMarkName returns a reference, so the name has to live in the object and not in a temporary.
  std::string name = "Gate";
  bool sideTwo = false;
  float GetMarkPercent() const override { return 40; }
  bool IsMarkPlain() const override { return false; }
  bool IsMarkActive() const override { return true; }
  const std::string& GetMarkName() const override { return name; }
  engine::Vector3 GetMarkPosition() const override { return {0, 0, 12}; }
  // Only side 2 can be refused; every other side passes whatever the flag says.
  bool IsMarkedFor(int32_t side) const override { return side != 2 || sideTwo; }
  bool IsActive() const override { return true; }
  bool IsReachedFrom(const engine::Vector3&) const override { return false; }
  engine::Vector3 GetPosition() const override { return GetMarkPosition(); }
};

TEST_F(ObjectMarkers, AMarkerTargetShowsItsObjectsFractionNameAndLiftedPlace) {
  kestrel::testing::TempDir dir;
  // The resource root is process-wide, so the old one is kept here and put back at the end.
  const std::filesystem::path previousRoot = engine::Resources::Root();
  dir.Write("settings/BattleSettings.asset", R"({"kind": "settings", "type": "BattleSettings", "name": "Battle",
    "fields": {"InterfaceSettings": {"MarkerHeightOffset": 5}}})");
  engine::Resources::SetRoot(dir.path());
  // Drops what was loaded from the old root, so that the settings are read again and the height
  // offset of 5 takes effect.
  engine::Resources::UnloadAll();
  Gate gate;
  // Holds a pointer to the gate, which is declared first and therefore outlives it.
  settings::MarkerTarget target(ecs::PackedId(9), &gate);
  context().GetMarkedObjects() = {&target};
  info().SetSide(2);
  EXPECT_TRUE(Open()->markers().empty()) << "the object's side query: not for side 2";
  vm.Close<ObjectMarkerView>();
  info().SetSide(1);
  context().SetOptionalInt(1);
  ObjectMarkerView* view = Open();
  ASSERT_EQ(view->markers().size(), 1u);
  const WorldMarkerItem& item = *view->markers()[0];
  EXPECT_TRUE(item.widget()->GetComponent<PointerEventListener>()) << "its object is a route's end";
  // The marker sits 5 above the object's own place, so the canvas is centred on (0, 5, 12) and not
  // on (0, 0, 12). The distance is then the root of 144 + 25, which is 13.
  engine::Vector3 centre = camera->WorldToScreenPoint({0, 5, 12});
  centre.z = 0;
  item.widget()->transform()->parent()->SetPosition(centre);
  Step();
  const auto fill = item.widget()->transform()->Find(WorldMarkerItem::kFillPath)->GetComponent<engine::Image>();
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.4f) << "the percentage as a fraction";
  EXPECT_EQ(item.nameLabel()->text(), "Gate");
  EXPECT_EQ(item.distanceLabel()->text(), "13m") << "12 ahead and 5 up";
  // The view goes first, while the gate and its target still exist. Unloading then drops the
  // settings with the offset of 5, so that later tests load theirs from the restored root.
  vm.CloseAll();
  engine::Resources::UnloadAll();
  engine::Resources::SetRoot(previousRoot);
}

// ---- the battle marker view

struct Participant final : battle::IBattleParticipant {
  ecs::PackedId id;
  engine::Vector3 position;
  ecs::PackedId GetPackedId() const override { return id; }
  std::string GetDisplayName() const override { return "mate"; }
  int32_t GetCharacterId() const override { return 1; }
  int32_t GetSide() const override { return 1; }
  std::pair<int32_t, int32_t> GetValues() const override { return {0, 0}; }
  int32_t GetValueMaximum() const override { return 0; }
  bool IsGone() const override { return false; }
  // The same code that a participant entry reports for a dead character.
  int32_t GetStateCode() const override { return 3; }
  engine::Vector3 GetPosition() const override { return position; }
};

// A placed object with its table row, owner, position and buffs open to the test. One such object
// can have two markers, an icon and, with a model path in its row, a model.
struct Placed final : battle::SceneObject, battle::ITeamPlacedObject {
  config::PhysicsObjectRow row;
  int owner = kestrel::testing::HudBattle::kLocal;
  bool gone = false, active = true;
  engine::Vector3 position{0, 0, 10};
  battle::BuffSet buffs;
  engine::Vector3 GetIconPosition() const override { return position; }
  engine::Vector3 GetModelPosition() const override { return position; }
  bool IsActive() const override { return active; }
  bool IsGone() const override { return gone; }
  // Returns a player's id and not a side: 2 is the teammate and 3 the foe added by the fixture,
  // and the marker goes by the team of that player.
  int GetTeamId() const override { return owner; }
  const config::PhysicsObjectRow* GetConfigRow() const override { return &row; }
  // The interface asks a const object for a set that can be changed, hence the cast; it is valid
  // because the tests never create a const Placed.
  battle::BuffSet* GetBuffSet() const override { return const_cast<battle::BuffSet*>(&buffs); }
};

// Unlike Placed, this one answers GetTeamId with the team itself, 1 for the local player's and 2
// for the other.
struct Counted final : battle::SceneObject, battle::ITeamCountedObject {
  int count = 3, team = 1;
  ecs::PackedId GetId() const override { return ecs::PackedId(77); }
  int GetCount() const override { return count; }
  engine::Vector3 GetPosition() const override { return {0, 0, 10}; }
  int GetTeamId() const override { return team; }
};

// The local player and player 2 are on side 1 and player 3 on side 2; the tests below use these
// ids for kills and owners.
class BattleMarkerViews : public BattleHudTest {
 protected:
  BattleMarkerViews() {
    RegisterBattleHudViews();
    // The prefabs of one test's scene go with it: made again for each.
    auto& assets = kestrel::testing::HudAssets()->assets;
    for (const char* path : BattleMarkerView::kMarkerPrefabs) {
      assets[path] = engine::Ref<engine::Object>(BattleMarkerPrefab(path).get());
    }
    auto model = HudChild(nullptr, "model");
    model->AddComponent<engine::CanvasGroup>();
    // The key is the model prefix plus the path in the object's row, so "drone" must match what
    // the test writes into that row.
    assets[std::string(PlacedObjectModelMarker::kModelPrefix) + "drone"] = engine::Ref<engine::Object>(model.get());
    info().SetSide(1);
    AddLocal(1, "Rook");
    AddPlayer(2, 1, "Mate");
    AddPlayer(3, 2, "Foe");
    // Carries owner 2, so that a kill of player 2 leads to this participant.
    mate.id = ecs::PackedId(PackedIdUtil::ComposeKindOwner(10, 2));
    context().GetListenerList() = {&mate};
  }
  // Views close before the registries are cleared, so no open marker view is left to react. Scene
  // objects and prefabs are held in static registries and would otherwise carry over into the next
  // test.
  ~BattleMarkerViews() override {
    vm.CloseAll();
    battle::SceneObjectRegistry::Clear();
    render::PrefabRegistry::Clear();
    info().SetSide(0);
  }
  BattleMarkerView* Open() {
    kestrel::testing::OpenViewById<BattleMarkerView>(39, 0, std::any());
    return vm.GetView<BattleMarkerView>();
  }
  // An index out of range throws, and a marker of another type gives a null pointer, so callers
  // check the result before using it.
  template <class T>
  T* Marker(BattleMarkerView* view, size_t i) {
    return dynamic_cast<T*>(view->markers().at(i).get());
  }
  ViewManager& vm = ViewManager::GetInstance();
  Participant mate;
};

// The kill replay closes the heads-up while the battle goes on and plays the
// kill again: a closed view no longer hears kills, and the one opened after
// it hears each kill once.
TEST_F(BattleMarkerViews, AViewClosedMidBattleStopsHearingKillsAndTheNextHearsEachOnce) {
  Open();
  EXPECT_EQ(context().KillReported.Count(), 1u);
  vm.Close<BattleMarkerView>();
  Step();  // the closed view is freed
  EXPECT_EQ(context().KillReported.Count(), 0u);
  // Reported while no view listens. The new view must not catch up on it, so the second report
  // leaves one marker and not two.
  context().ReportKill({2, 3, 0, {}});
  BattleMarkerView* view = Open();
  EXPECT_EQ(context().KillReported.Count(), 1u);
  context().ReportKill({2, 3, 0, {}});
  EXPECT_EQ(view->markers().size(), 1u);
}

TEST_F(BattleMarkerViews, KillsOfTheOwnSideLeaveADeathMarkerThatShrinksAndEnds) {
  BattleMarkerView* view = Open();
  // The first number is the player who died: 3 is the foe, so nothing is marked, while 2 is the
  // teammate and gets a marker.
  context().ReportKill({3, 2, 0, {}});
  EXPECT_TRUE(view->markers().empty()) << "an enemy's death";
  context().ReportKill({2, 3, 0, {}});
  ASSERT_EQ(view->markers().size(), 1u);
  auto* marker = Marker<TeammateDeathMarker>(view, 0);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->teammate(), &mate);
  context().ReportKill({kLocal, 3, 0, {}});
  EXPECT_EQ(view->markers().size(), 2u) << "the local player counts as the own side";
  // While the value is 1 the report stops short of the listeners, so the count stays at 2. It is
  // set back to 0 afterwards so that the battle runs normally again.
  context().SetStateValue(1);
  context().ReportKill({2, 3, 0, {}});
  EXPECT_EQ(view->markers().size(), 2u) << "no kills reach the listeners while the state value is set";
  context().SetStateValue(0);

  // The marker reads the participant's position on each step: 15 m away gives a scale of 0.9 and
  // 40 m gives 0.8.
  for (auto [distance, scale] : {std::pair{15.0f, 0.9f}, {40.0f, 0.8f}}) {
    mate.position = {0, 0, distance};
    Step();
    EXPECT_NEAR(marker->rect()->transform()->localScale().x, scale, 1e-4) << distance;
  }
  mate.position = {0, 0, -10};
  Step();
  EXPECT_EQ(marker->rect()->transform()->position(), UIColors::HiddenPosition) << "out of view: parked";

  const float lifetime = settings::BattleSettings::GetInstance().InterfaceSettings.TeammateDeathMarker.Lifetime;
  EXPECT_EQ(lifetime, 180);
  // Runs 179.5 s of the 180; the half second left over covers the three steps already taken. One
  // more second passes the limit for both markers, which were made without a step between them.
  Run(lifetime - 0.5);
  EXPECT_EQ(view->markers().size(), 2u);
  Run(1);
  EXPECT_TRUE(view->markers().empty()) << "removed on the first tick past the lifetime";
}

// The battle start's player entry over a participant record: the death marker
// follows the body the record reads; once the player left, the record lets go of it.
TEST_F(BattleMarkerViews, ADeathMarkerFollowsTheBodyThroughTheStartsPlayerEntry) {
  // Uses the same composed id as the fixture's teammate, so the record, the body and the kill all
  // speak of player 2.
  struct Body final : battle::IBattleCharacter {
    uint64_t GetPackedId() const override { return PackedIdUtil::ComposeKindOwner(10, 2); }
    int GetTeamId() const override { return 1; }
    bool IsDead() const override { return true; }
    engine::Vector3 GetPosition() const override { return position; }
    engine::Vector3 position{0, 0, 15};
  } body;
  auto record = std::make_shared<battle::ParticipantInfo>(nullptr);
  record->SetObjectId(battle::ParticipantInfo::ComposeObjectId(2));
  record->SetTeamId(1);
  record->SetCharacter(&body);
  battle::ParticipantEntry entry(record);
  // Replaces the fixture's teammate in the list, so the kill finds the entry and the marker reads
  // its position through the record.
  context().GetListenerList() = {&entry};
  BattleMarkerView* view = Open();
  context().ReportKill({2, 3, 0, {}});
  ASSERT_EQ(view->markers().size(), 1u);
  auto* marker = Marker<TeammateDeathMarker>(view, 0);
  EXPECT_EQ(marker->teammate(), &entry);
  EXPECT_EQ(entry.GetStateCode(), 3) << "dead";
  for (auto [distance, scale] : {std::pair{15.0f, 0.9f}, {40.0f, 0.8f}}) {
    body.position = {0, 0, distance};
    Step();
    EXPECT_NEAR(marker->rect()->transform()->localScale().x, scale, 1e-4) << distance;
  }
  entry.MarkGone();
  EXPECT_EQ(record->GetCharacter(), nullptr) << "the record no longer reaches the body";
  // The marker is still open here, so this step must get by without a body to read from.
  Step();
  // The list holds the address of a local entry, which is about to go out of scope.
  context().GetListenerList().clear();
}

TEST_F(BattleMarkerViews, PlacedObjectsOfTheOwnSideGetAnIconAndWithAModelPathAModel) {
  // The model marker needs a buff of its tag to be shown; this puts a row with 2 in column 5 into
  // the buff tables for the length of the test.
  battle::testing::ScopedBuffTables buffTables({{1, {0, [](config::BuffEffectRow& r) { r.SetColumn5(2); }}}});
  Placed plain, modelled, foreign;
  modelled.row.SetAssetPathC("drone");
  foreign.owner = 3;
  BattleMarkerView* view = Open();
  // Added after the view was opened, so the markers come from the registry's news and in this
  // order: the icon of plain at 0, then the icon and the model of modelled at 1 and 2.
  for (Placed* p : {&plain, &modelled, &foreign}) battle::SceneObjectRegistry::Add(p);
  ASSERT_EQ(view->markers().size(), 3u) << "an icon, an icon and a model; none for the other side";
  auto* icon = Marker<PlacedObjectIconMarker>(view, 0);
  auto* model = Marker<PlacedObjectModelMarker>(view, 2);
  ASSERT_TRUE(icon && model && model->fade());

  plain.position = {0, 0, -10};
  Step();
  EXPECT_EQ(icon->rect()->transform()->position(), UIColors::HiddenPosition) << "column 21 at 0: parked off screen";
  plain.row.SetColumn21(1);
  Step();
  EXPECT_NE(icon->rect()->transform()->position(), UIColors::HiddenPosition) << "column 21 at 1: kept at the edge";
  EXPECT_TRUE(UIHelper::IsShownByScale(icon->arrow()));
  // The owner is looked at again on each step: changing it to 2 keeps the existing marker, and
  // changing it to 3 only parks it off screen without removing it.
  plain.owner = 2;
  Step();
  EXPECT_NE(icon->rect()->transform()->position(), UIColors::HiddenPosition) << "a teammate's: the owner's team counts";
  plain.owner = 3;
  Step();
  EXPECT_EQ(icon->rect()->transform()->position(), UIColors::HiddenPosition) << "another team's: never shown";

  Step();
  EXPECT_EQ(model->rect()->transform()->position(), UIColors::HiddenPosition) << "no buff of the tag: parked";
  // The buff's value drives the alpha and is held within 0 and 1: 1.4 gives 1 and -0.2 gives 0.
  // Both passes use key 5, so the second value replaces the first.
  for (auto [value, alpha] : {std::pair{1.4f, 1.0f}, {-0.2f, 0.0f}}) {
    modelled.buffs.AddOrUpdate(5, battle::BuffData{1, 0, 10, value}, nullptr);
    Step();
    EXPECT_FLOAT_EQ(model->fade()->alpha(), alpha) << value;
  }
  // Takes away both markers of this object, which leaves the one icon of plain; model must not be
  // used after this step.
  modelled.gone = true;
  Step();
  EXPECT_EQ(view->markers().size(), 1u);
  modelled.buffs.Clear();
  // No step follows, so the marker has to go within the call itself.
  battle::SceneObjectRegistry::Remove(&plain);
  EXPECT_TRUE(view->markers().empty()) << "an object leaving the registry takes its markers at once";
}

TEST_F(BattleMarkerViews, CountedObjectsOfTheOwnTeamEndAtZeroAndThePausedBattleMarksNothing) {
  Counted own, foreign;
  foreign.team = 2;
  battle::SceneObjectRegistry::Add(&own);
  battle::SceneObjectRegistry::Add(&foreign);
  BattleMarkerView* view = Open();
  ASSERT_EQ(view->markers().size(), 1u) << "existing objects get markers when the view is made";
  auto* marker = Marker<TeamObjectMarker>(view, 0);
  EXPECT_EQ(marker->countLabel()->text(), "3");
  own.count = 2;
  Step();
  EXPECT_EQ(marker->countLabel()->text(), "2");
  // Taken before the marker ends, since the marker can no longer be asked afterwards; the
  // reference turns false once the object is destroyed.
  engine::Ref<engine::GameObject> object = marker->markerObject();
  own.count = 0;
  Step();
  EXPECT_TRUE(view->markers().empty());
  // The first step removes the marker from the view, and the object itself is gone only after
  // another one.
  Step();
  EXPECT_FALSE(object) << "destroyed, not returned to the pool";

  context().SetStateValue(1);
  Counted later;
  // Calls the view's handler directly, without the registry, so that only the state value of 1 can
  // keep the object from being marked.
  view->OnSceneObjectAdded(&later);
  EXPECT_TRUE(view->markers().empty());
  context().SetStateValue(0);
}

TEST_F(BattleMarkerViews, AThrownObjectsMarkerLeavesOnlyThroughItsOwnTick) {
  // A throw files its entry under the thrown model's id, which lies in the spawned models' table.
  struct Thrown final : battle::ISceneObject {
    // GetEntityRef hands out a reference, so the entity needs a place in the object.
    ecs::EntityId entity;
    ecs::EntityId& GetEntityRef() override { return entity; }
    ecs::PackedId GetId() const override { return ecs::PackedId(99); }
    engine::Vector3 GetPosition() const override { return {0, 0, 30}; }
    const config::PhysicsObjectRow* GetData() const override { return nullptr; }
    void Spawn(const engine::Vector3&, const engine::Quaternion&) override {}
    battle::IBattleCharacter* GetOwnerCharacter() override { return nullptr; }
    void Destroy() override {}
    void Despawn() override {}
  } thrown;
  // Both tables are filled under id 99 before the view opens: the entry of the throw in one, the
  // thrown model in the other.
  context().GetObjectTableA().Add(std::make_shared<battle::ThrowableEntry>(thrown.GetId(), 0));
  context().GetObjectTableB().Add(&thrown);
  BattleMarkerView* view = Open();
  // The explicit type keeps the payload a uint64_t, where a plain 99 would be an int. The first
  // event announces the throw and the second its removal, with no step between them.
  EventMessenger::Broadcast<uint64_t>(EventIds::kValues[48], 99);
  EventMessenger::Broadcast<uint64_t>(EventIds::kValues[49], 99);
  Step();
  EXPECT_EQ(view->markers().size(), 1u) << "the removal event does not remove it";
  // The marker looks its model up on its own tick and ends once the id is missing from this table.
  // Removing it also keeps the table from holding the address of a local object past the test.
  context().GetObjectTableB().Remove(thrown.GetId());
  Step();
  EXPECT_TRUE(view->markers().empty()) << "the thrown model left the world";
  context().GetObjectTableA().Remove(thrown.GetId());
}

}  // namespace
}  // namespace kestrel::ui::testing
