// The battle map over a small physics scene: floors indoors and outdoors and
// the floor build, the shared top floors, the round-robin ticks, removals,
// the modes and the mini layout around the focus, the marker base and kinds,
// reveals and reports from the battle context, focus by object type and the
// map view's messages.
#include <gtest/gtest.h>

#include "BattleHudFixture.h"
#include "MapPrefab.h"
#include "battle/ParticipantInfo.h"
#include "core/PackedIdUtil.h"
#include "engine/LayerMask.h"
#include "engine/physics/Collider.h"
#include "support/LogCapture.h"
#include "ui/UIHelper.h"
#include "ui/battle/map/BattleMapView.h"

namespace kestrel::ui::testing {
namespace {

using kestrel::testing::HudChild;

// Brings a signed angle into the 0 to 360 range in which Euler angles are read back, so an
// expected -90 is compared as 270. It adds a single turn, which is enough for inputs down to -360.
float Positive(float degrees) { return degrees < 0 ? degrees + 360 : degrees; }

// Player ids in these tests all come from here, so a marker made for index 1 is the one that
// FollowPlayer(1) must find by its id.
ecs::PackedId PlayerId(uint8_t index) { return ecs::PackedId(PackedIdUtil::ComposeKindOwner(10, index)); }

// A character whose state the test writes directly. The marker data gets a raw pointer to it and
// reads through that on later updates, so a field changed after the marker is made takes effect at
// its next update, and the source has to live as long as the marker is updated.
struct CharacterSource final : IMapCharacterSource {
  engine::Vector3 position;
  engine::Vector3 facing{0, 0, 1};
  ecs::PackedId id;
  int state = 0, icon = 0, life = 0;
  bool alternate = false;
  engine::Vector3 GetPosition() const override { return position; }
  engine::Vector3 GetFacing() const override { return facing; }
  ecs::PackedId GetId() const override { return id; }
  int GetState() const override { return state; }
  int GetIconId() const override { return icon; }
  int GetLifeState() const override { return life; }
  bool UsesAlternateIcon() const override { return alternate; }
};

// The object counterpart, again read through a raw pointer. It starts marked, so a test has to
// clear that flag to see the marker withheld.
struct ObjectSource final : IMapObjectSource {
  engine::Vector3 position;
  ecs::PackedId id;
  bool marked = true;
  uint64_t owner = 0;
  int modeValue = 0;
  engine::Vector3 GetPosition() const override { return position; }
  ecs::PackedId GetId() const override { return id; }
  bool IsMarked() const override { return marked; }
  int GetModeValue() const override { return modeValue; }
  uint64_t GetOwnerId() const override { return owner; }
};

// Data of a kind the marker factory has no marker for: CreateMarker gives null for it, and a
// marker over it has to be built by hand.
struct OtherData final : IMapMarkerData {
  OtherData() : IMapMarkerData(9) {}
  engine::Vector3 GetWorldPosition() const override { return {}; }
  ecs::PackedId GetId() const override { return {}; }
};

// Asks for ticks and counts those it gets, which makes the panel's sharing of ticks between
// markers measurable.
struct Ticking final : MapMarker {
  using MapMarker::MapMarker;
  bool NeedsTicks() const override { return true; }
  void Tick() override { ++ticks; }
  int ticks = 0;
};

// The game's indoor layer where the program has named its layers, else a free one the test names.
int IndoorLayer() {
  // NameToLayer answers a negative number for an unknown name. Layer 30 is then used, and the
  // fixture gives it the indoor name so that a lookup by name finds it.
  const int named = engine::LayerMask::NameToLayer(BattleMapPanel::kIndoorLayer);
  return named >= 0 ? named : 30;
}

class BattleMap : public BattleHudTest {
 protected:
  BattleMap() : prefab(canvas) {
    // Read before the rename on the next line, because the destructor needs the old name to put it
    // back; layer names outlive a single test.
    savedLayer = engine::LayerMask::LayerToName(kIndoorLayer);
    engine::LayerMask::SetLayerName(kIndoorLayer, BattleMapPanel::kIndoorLayer);
    // An indoor volume round the origin, 20 units high.
    indoor = HudChild(nullptr, "Indoor");
    indoor->SetLayer(kIndoorLayer);
    // The box reaches 5 units from the origin in x and z and 10 up and down. Test positions with x
    // = 0 are therefore indoors at the heights used, and those with x = 50 are outdoors.
    indoor->AddComponent<engine::BoxCollider>()->SetSize({10, 20, 10});
  }
  ~BattleMap() override {
    // The panel goes first. The source vectors are declared after it and would otherwise be
    // destroyed before it, leaving its markers with pointers to sources that are gone.
    map.reset();
    engine::LayerMask::SetLayerName(kIndoorLayer, savedLayer);
    // Team, side and battle value are reset because several tests set them and marker visibility
    // depends on them.
    info().SetTeamId(0);
    info().SetSide(0);
    context().SetOptionalInt(std::nullopt);
  }

  /// Floors 0 to 3 with bases 0, 3, 6, 9: floor 2 is shared with floor 3, the top height 6.
  BattleMapPanel& Make(int floors = 4) {
    map = std::make_unique<BattleMapPanel>(prefab.First(), prefab.Second(), kestrel::testing::MapFloors(floors));
    return *map;
  }
  // Needs Make first, since the marker is created through the panel. The source is kept in
  // characters, so characters.back() is the one behind the newest marker. The result is null if
  // the factory made another kind of marker.
  std::shared_ptr<CharacterMapMarker> Character(uint8_t player, engine::Vector3 at, int state = 0) {
    auto source = std::make_shared<CharacterSource>();
    source->position = at;
    source->id = PlayerId(player);
    source->state = state;
    characters.push_back(source);
    return std::dynamic_pointer_cast<CharacterMapMarker>(map->CreateMarker(std::make_shared<CharacterMarkerData>(source.get())));
  }
  // Builds a plain marker without the factory, so it does not come from CreateMarker and has to be
  // given its panel by hand before it can work out a floor.
  std::shared_ptr<MapMarker> Bare(engine::Vector3 at) {
    auto source = std::make_shared<ObjectSource>();
    source->position = at;
    objects.push_back(source);
    auto m = std::make_shared<MapMarker>(std::make_shared<ObjectMarkerData>(source.get()),
                                         engine::Object::Instantiate(IconTemplate("Object")));
    m->SetMap(map.get());
    return m;
  }
  // Returns the template in the prefab itself, not a copy, so callers instantiate it. The kind has
  // to name a child of Markers, because the result of Find is dereferenced unchecked.
  engine::Ref<engine::GameObject> IconTemplate(const char* kind) {
    return prefab.map->transform()->Find(std::string("Markers/") + kind)->gameObject();
  }
  std::string savedLayer;
  const int kIndoorLayer = IndoorLayer();
  engine::Ref<engine::GameObject> indoor;
  kestrel::testing::MapPrefab prefab;
  std::unique_ptr<BattleMapPanel> map;
  std::vector<std::shared_ptr<CharacterSource>> characters;
  std::vector<std::shared_ptr<ObjectSource>> objects;
};

TEST_F(BattleMap, FloorsComeFromTheIndoorVolumesAndTheBaseHeights) {
  auto& panel = Make();
  struct Case {
    engine::Vector3 p;
    int floor;
  };
  // Layer masks hold one bit per layer, so layer 30 becomes 1 << 30 and the floor query looks at
  // indoor volumes alone.
  const int mask = 1 << kIndoorLayer;
  // Indoors a floor begins just above its base: height 3 still gives floor 0 and 5 gives floor 1,
  // height 6 still gives 1 and 7 gives 2, while -1 is held at floor 0. Outdoors only the top
  // height 6 counts: 7 is above it and gives the shared floor 2, 5 is below it and gives the top
  // floor 3.
  for (const Case& c : {Case{{0, -1, 0}, 0}, Case{{0, 0, 0}, 0}, Case{{0, 3, 0}, 0}, Case{{0, 5, 0}, 1},
                        Case{{0, 6, 0}, 1}, Case{{0, 7, 0}, 2}, Case{{50, 7, 0}, 2}, Case{{50, 5, 0}, 3}}) {
    EXPECT_EQ(BattleMapPanel::FindFloor(panel.asset(), c.p, mask), c.floor) << c.p.x << " " << c.p.y;
  }
  kestrel::testing::LogCapture log;
  MapAsset empty;
  // Floor 4 is not among the 0 to 3 of the usual asset, so getting it back shows that the answer
  // came from topFloorId.
  empty.topFloorId = 4;
  EXPECT_EQ(BattleMapPanel::FindFloor(empty, {0, 1, 0}, mask), 4) << "no floors: the top floor";
  EXPECT_EQ(BattleMapPanel::FindFloor(empty, {0, 2, 0}, mask), 4);
  // An upper bound: two failed lookups must not write two errors, but a run that writes none
  // passes as well.
  EXPECT_LE(log.Count(engine::LogType::Error, "battle map"), 1u) << "logged once";
}

TEST_F(BattleMap, ThreeFloorsBuildTwoImagesAndTwoButtonsInReverseAndTheSharedFloorShowsTheTop) {
  auto& panel = Make(3);
  // The shared floor is the last but one and the top floor the last, so three floors give 1 and 2
  // where four give 2 and 3.
  EXPECT_EQ(panel.GetSharedFloorId(), 1);
  EXPECT_EQ(panel.GetTopFloorId(), 2);
  ASSERT_EQ(panel.floorImages().size(), 2u);
  EXPECT_TRUE(panel.floorImages().count(0) && panel.floorImages().count(2)) << "no image for the shared floor";
  EXPECT_EQ(panel.floorImages().at(2)->name(), "Floor_2");
  ASSERT_EQ(panel.floorButtons().size(), 2u);
  const auto row = prefab.content->transform()->Find("Buttons");
  // Buttons are laid out from the top floor down, so child 0 is floor 2 and child 1 is floor 0,
  // although the map that holds them is keyed by floor id.
  EXPECT_EQ(row->GetChild(0)->gameObject(), panel.floorButtons().at(2)->button()) << "the row ends reversed";
  EXPECT_EQ(row->GetChild(1)->gameObject(), panel.floorButtons().at(0)->button());
  EXPECT_EQ(panel.floorButtons().at(0)->button()->transform()->Find("Label")->gameObject()->GetComponent<engine::Text>()->text(),
            "F0");

  // Floor 1 has no image of its own. The panel remembers 1 as displayed but activates the image of
  // floor 2, so the displayed id must not be used directly as a key into floorImages.
  panel.ShowFloor(1);
  EXPECT_EQ(panel.displayedFloor(), 1) << "the displayed floor stays the shared one";
  EXPECT_TRUE(panel.floorImages().at(2)->activeSelf());
  EXPECT_FALSE(panel.floorImages().at(0)->activeSelf());
  panel.EnterFullMode();
  // The highlight follows the same substitution: with the shared floor displayed, the top floor's
  // button is the yellow one.
  EXPECT_EQ(panel.floorButtons().at(2)->image()->color(), engine::Color(1, 0.92156863f, 0.015686275f, 1));
  EXPECT_EQ(panel.floorButtons().at(0)->image()->color(), engine::Color::white());
  panel.floorButtons().at(0)->Click();
  EXPECT_EQ(panel.displayedFloor(), 0);
  EXPECT_TRUE(panel.floorImages().at(0)->activeSelf());

  kestrel::testing::LogCapture log;
  // A single floor cannot provide both a shared and a top floor. The build is refused with an
  // error, and what the earlier build left is cleared too, so no stale images or floor data
  // remain.
  panel.BuildFloors(kestrel::testing::MapFloors(1));
  EXPECT_EQ(log.Count(engine::LogType::Error, "needs two or more"), 1u);
  EXPECT_TRUE(panel.floorImages().empty());
  EXPECT_TRUE(panel.asset().floors.empty());
}

TEST_F(BattleMap, TickingMarkersShareOneTickPerFrame) {
  auto& panel = Make();
  std::vector<std::shared_ptr<Ticking>> ticking;
  for (int i = 0; i < 3; ++i) {
    // Made directly and handed to AddMarker, since the factory returns null for OtherData.
    ticking.push_back(std::make_shared<Ticking>(std::make_shared<OtherData>(), engine::Object::Instantiate(IconTemplate("Object"))));
  }
  panel.AddMarker(ticking[0]);
  for (int i = 0; i < 3; ++i) panel.Update(0.1f);
  EXPECT_EQ(ticking[0]->ticks, 3) << "one ticking marker every frame";
  panel.AddMarker(ticking[1]);
  panel.AddMarker(ticking[2]);
  // Six frames shared by three markers give two ticks each, so the first goes from 3 to 5. Were
  // every marker ticked each frame, it would reach 9.
  for (int i = 0; i < 6; ++i) panel.Update(0.1f);
  EXPECT_EQ(ticking[0]->ticks, 5);
  EXPECT_EQ(ticking[1]->ticks, 2);
  EXPECT_EQ(ticking[2]->ticks, 2) << "three: each every third frame";
}

TEST_F(BattleMap, TheMiniMapCentresOnTheFocusAndTheFullModeOnce) {
  auto& panel = Make();
  auto mine = Character(1, {50, 1, 10});
  ASSERT_TRUE(mine);
  // Following a player without a marker must leave the focus empty rather than fail, and must not
  // prevent the successful follow after it.
  panel.FollowPlayer(7);
  EXPECT_FALSE(panel.focusMarker()) << "no marker of player 7";
  panel.FollowPlayer(1);
  ASSERT_EQ(panel.focusMarker(), mine);
  EXPECT_EQ(panel.GetFocusMode(), 1);
  EXPECT_EQ(mine->instance()->name(), "FocusedCharacter_" + std::to_string(PlayerId(1).value));
  // The first factor becomes the map's opacity, 0.5, and the second multiplies the dock's size,
  // which gives the width of 600 expected below.
  panel.SetDockFactors(0.5f, 2);
  panel.Update(0.1f);
  panel.Update(0.1f);
  EXPECT_EQ(panel.displayedFloor(), 3) << "outdoors below the top height";
  // World x and z map to map x and y, here at two map units per world unit: 50 gives 100 and 10
  // gives 20. World height plays no part in the position, only in the floor.
  EXPECT_EQ(mine->GetMapPosition().x, 100);
  EXPECT_EQ(mine->GetMapPosition().y, 20);
  const auto rect = engine::RectTransform::Of(prefab.map);
  const auto content = engine::RectTransform::Of(prefab.content);
  EXPECT_EQ(rect->sizeDelta().x, 600) << "the dock's size times its size factor";
  // The content's pivot is moved onto the focused marker: its map position divided by the 2160 by
  // 1080 content size, shifted by the 0.5 of the centre. That is about 0.546 across and 0.519 up.
  EXPECT_NEAR(content->pivot().x, 100.0f / 2160 + 0.5f, 1e-5);
  EXPECT_NEAR(content->pivot().y, 20.0f / 1080 + 0.5f, 1e-5);
  EXPECT_FLOAT_EQ(panel.contentScale(), 600.0f / 200) << "the map width over floor size A times B";
  EXPECT_FLOAT_EQ(prefab.map->GetComponent<engine::CanvasGroup>()->alpha(), 0.5f);
  EXPECT_TRUE(panel.miniApplied());
  EXPECT_EQ(mine->root()->localPosition().x, 0) << "the focused marker sits at the pivot";
  EXPECT_FALSE(prefab.dock->GetComponent<engine::Image>()->enabled());

  panel.EnterFullMode();
  EXPECT_EQ(panel.mode(), 2);
  EXPECT_EQ(rect->anchorMax().x, 1);
  // This scale acts as a probe. Entering full mode again would overwrite it if the entry ran a
  // second time, so still reading 2 shows that the repeated call returned early.
  prefab.content->transform()->SetLocalScale({2, 2, 1});
  panel.EnterFullMode();
  EXPECT_EQ(prefab.content->transform()->localScale().x, 2) << "a second entry changes nothing";
  // The mini layout's flag and opacity are checked after a frame has run in full mode: the dock's
  // 0.5 opacity must not carry over into the full map.
  panel.Update(0.1f);
  EXPECT_FALSE(panel.miniApplied());
  EXPECT_EQ(prefab.map->GetComponent<engine::CanvasGroup>()->alpha(), 1);
  panel.ExitFullMode();
  EXPECT_EQ(panel.mode(), 1);
  EXPECT_FALSE(prefab.content->transform()->Find(BattleMapPanel::kFullModeChild)->gameObject()->activeSelf());
}

TEST_F(BattleMap, FloorArrowsDimmingFacingAndEdgePoints) {
  auto& panel = Make();
  panel.SelectFloorData(0);
  auto m = Bare({0, 4, 0});  // indoors on floor 1
  m->UpdateFloor();
  ASSERT_EQ(m->GetFloor(), 1);
  struct Case {
    int displayed;
    std::optional<bool> up;
    float alpha;
  };
  // The marker is on floor 1. Displayed floor 0 gives an up arrow and half opacity. Displayed
  // floor 2 is the shared one: it dims the marker as well but shows no arrow. An empty up
  // therefore means no arrow at all, not a down arrow.
  for (const Case& c : {Case{1, std::nullopt, 1}, Case{0, true, 0.5f}, Case{2, std::nullopt, 0.5f}}) {
    m->Refresh(c.displayed);
    m->UpdateFloorArrow(c.displayed, 0);
    EXPECT_EQ(UIHelper::IsShownByScale(m->floorArrow()), c.up.has_value()) << c.displayed;
    if (c.up) EXPECT_EQ(UIHelper::IsShownByScale(m->upArrow()->transform()), *c.up);
    EXPECT_FLOAT_EQ(m->upArrow()->color().a, c.alpha) << c.displayed;
  }
  m->SetFloor(0);
  m->UpdateFloorArrow(1, 0);
  EXPECT_TRUE(UIHelper::IsShownByScale(m->downArrow()->transform())) << "one floor below";

  auto owned = std::make_shared<ObjectSource>();
  owned->position = {0, 1, 0};
  auto facing = std::dynamic_pointer_cast<OwnedObjectMarker>(panel.CreateMarker(std::make_shared<OwnedObjectMarkerData>(owned.get())));
  ASSERT_TRUE(facing);
  struct Facing {
    engine::Vector3 forward;
    float degrees;
  };
  // Adds a forward vector that the test can turn, which ObjectSource does not override. The marker
  // reads it through the pointer, so changing d and calling UpdateFacing is enough to turn the
  // arrow.
  struct Dir final : IMapObjectSource {
    engine::Vector3 d;
    engine::Vector3 GetPosition() const override { return {}; }
    engine::Vector3 GetForward() const override { return d; }
    ecs::PackedId GetId() const override { return {}; }
  } dir;
  auto pointer = std::dynamic_pointer_cast<OwnedObjectMarker>(panel.CreateMarker(std::make_shared<OwnedObjectMarkerData>(&dir)));
  // Forward along +z leaves the arrow unrotated, and forward along +x turns it clockwise by 90
  // degrees, read back as 270.
  for (const Facing& f : {Facing{{0, 0, 1}, 0}, Facing{{1, 0, 0}, -90}}) {
    dir.d = f.forward;
    pointer->UpdateFacing();
    EXPECT_NEAR(pointer->facingArrow()->localRotation().eulerAngles().z, Positive(f.degrees), 1e-3) << f.degrees;
  }

  m->edgeExtent = {100, 50};
  struct Edge {
    float dx, dy;
    engine::Vector3 point;
  };
  // The direction is stretched until it meets a rectangle reaching 100 sideways and 50 up and
  // down. For (0.1, 1) the sides allow a factor of 1000 and the top 50, so the smaller one gives
  // (5, 50). For (1, -1) the factor is again 50, giving (50, -50). A zero component must not spoil
  // the result.
  for (const Edge& e : {Edge{1, 0, {100, 0, 0}}, Edge{0.1f, 1, {5, 50, 0}}, Edge{-1, 0, {-100, 0, 0}}, Edge{1, -1, {50, -50, 0}}}) {
    const engine::Vector3 p = m->GetEdgePoint(e.dx, e.dy);
    EXPECT_NEAR(p.x, e.point.x, 1e-3) << e.dx << "," << e.dy;
    EXPECT_NEAR(p.y, e.point.y, 1e-3) << e.dx << "," << e.dy;
  }
}

TEST_F(BattleMap, TheFactoryMakesTheKindOfEachDataClassOnly) {
  auto& panel = Make();
  // The templates are children of Markers too, so the count is compared with this starting value
  // and not with zero.
  const size_t before = prefab.map->transform()->Find("Markers")->childCount();
  EXPECT_FALSE(panel.CreateMarker(std::make_shared<OtherData>()));
  // PointMarkerData gets no marker, whereas PositionMarkerData below gets a timed one; the factory
  // tells the two apart.
  EXPECT_FALSE(panel.CreateMarker(std::make_shared<PointMarkerData>(PlayerId(1), engine::Vector3())));
  EXPECT_FALSE(panel.CreateMarker(nullptr));
  EXPECT_EQ(prefab.map->transform()->Find("Markers")->childCount(), before) << "nothing instantiated";
  EXPECT_TRUE(panel.markers().empty());
  auto source = std::make_shared<ObjectSource>();
  source->id = ecs::PackedId(42);
  EXPECT_TRUE(std::dynamic_pointer_cast<ObjectMarker>(panel.CreateMarker(std::make_shared<ObjectMarkerData>(source.get()))));
  EXPECT_TRUE(std::dynamic_pointer_cast<DeviceMarker>(panel.CreateMarker(std::make_shared<ObjectTracker>(source.get()))));
  EXPECT_TRUE(std::dynamic_pointer_cast<TimedPositionMarker>(
      panel.CreateMarker(std::make_shared<PositionMarkerData>(PlayerId(2), engine::Vector3()))));
  EXPECT_EQ(prefab.map->transform()->Find("Markers")->childCount(), before + 3);
  // Markers are listed in the order they were made, so index 1 is the device. Its instance is
  // named after the kind and the source's id, 42.
  const auto device = std::dynamic_pointer_cast<DeviceMarker>(panel.markers()[1]);
  EXPECT_EQ(device->instance()->name(), "Device_42");
}

TEST_F(BattleMap, TimedMarkersShowTenSecondsAndReportsTheirDurationAndAQuarter) {
  auto& panel = Make();
  // The position is outdoors and low, hence on floor 3, the floor passed to the updates. Hiding
  // can then be put down to the countdown and not to the floor.
  auto timed = std::dynamic_pointer_cast<TimedPositionMarker>(
      panel.CreateMarker(std::make_shared<PositionMarkerData>(PlayerId(2), engine::Vector3(50, 1, 0))));
  ASSERT_TRUE(timed);
  auto run = [&](float seconds) {
    // Time advances in steps of 0.1 s, and adding 0.5 rounds the step count, so 9.9 s is 99 steps
    // even if the product falls slightly short. Stopping one step before the limit keeps
    // accumulated float error from deciding the outcome.
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i) timed->UpdateOnMap(3, 0.1f);
  };
  run(9.9f);
  EXPECT_TRUE(UIHelper::IsShownByScale(timed->root()));
  run(0.3f);
  EXPECT_FALSE(UIHelper::IsShownByScale(timed->root())) << "hidden after ten seconds";
  timed->ResetCountdown();
  run(9.9f);
  EXPECT_TRUE(UIHelper::IsShownByScale(timed->root())) << "ten seconds again";

  battle::RevealReport report;
  report.playerIndex = 5;
  report.durationMs = 2000;
  report.position = {1, 2, 3};
  context().RaiseEnemyRevealed(report);
  // The second identical report must reuse the first one's marker. The panel receives reports
  // through the battle context, so it has to exist before they are raised.
  context().RaiseEnemyRevealed(report);
  std::shared_ptr<ReportedPositionMarker> reported;
  for (const auto& m : panel.markers()) {
    if (auto r = std::dynamic_pointer_cast<ReportedPositionMarker>(m)) {
      EXPECT_FALSE(reported) << "one marker per reported player";
      reported = r;
    }
  }
  ASSERT_TRUE(reported);
  // The 2000 ms become 2 s, and 0.15 s is added on top.
  EXPECT_FLOAT_EQ(reported->remaining(), 2.15f);
  EXPECT_EQ(reported->GetWorldPosition(), engine::Vector3(1, 2, 3));
  // 21 steps make 2.1 s, still inside 2.15. The two further updates reach 2.3 s, past the end by
  // more than rounding error.
  for (int i = 0; i < 21; ++i) reported->UpdateOnMap(3, 0.1f);
  EXPECT_TRUE(UIHelper::IsShownByScale(reported->root()));
  reported->UpdateOnMap(3, 0.1f);
  reported->UpdateOnMap(3, 0.1f);
  EXPECT_FALSE(UIHelper::IsShownByScale(reported->root())) << "gone after 2.15 s";
}

TEST_F(BattleMap, CharacterMarkersFollowTheLocalTeamsRules) {
  Make();
  auto enemy = Character(4, {50, 1, 0}, 2);
  // Writes to the newest source, which is the enemy's only until another character is made; calls
  // after that would change the wrong one.
  auto lifeOf = [&](int life) { characters.back()->life = life; };
  info().SetTeamId(1);
  context().SetOptionalInt(2);
  lifeOf(1);
  enemy->UpdateOnMap(3, 0.1f);
  EXPECT_FALSE(UIHelper::IsShownByScale(enemy->root())) << "team 1 sees a state-2 character only at life state 3";
  lifeOf(3);
  enemy->UpdateOnMap(3, 0.1f);
  EXPECT_TRUE(UIHelper::IsShownByScale(enemy->root()));
  EXPECT_EQ(enemy->iconImage()->color().r, 1);
  EXPECT_EQ(enemy->iconImage()->color().g, 0) << "tinted red";
  // Life state 3 is still set from before, so the battle value alone hides the marker here.
  context().SetOptionalInt(1);
  enemy->UpdateOnMap(3, 0.1f);
  EXPECT_FALSE(UIHelper::IsShownByScale(enemy->root())) << "battle value 1 hides them from team 1";

  auto quiet = Character(6, {50, 1, 0}, 1);
  info().SetTeamId(2);
  quiet->UpdateOnMap(3, 0.1f);
  EXPECT_FALSE(UIHelper::IsShownByScale(quiet->root())) << "another team hides state 1";
  // The battle value is still 1, yet the same state-2 character is visible to team 2: that value
  // hid it from team 1 only.
  enemy->UpdateOnMap(3, 0.1f);
  EXPECT_TRUE(UIHelper::IsShownByScale(enemy->root()));
}

TEST_F(BattleMap, ObjectAndOwnedObjectMarkersFollowTheTeamTheBattleValueAndTheFocus) {
  auto& panel = Make();
  struct Flags final : IMapObjectSource {
    bool activated = false, shown = true, marked = true;
    uint64_t owner = 0;
    engine::Vector3 GetPosition() const override { return {50, 1, 0}; }
    ecs::PackedId GetId() const override { return ecs::PackedId(500); }
    bool IsActivated() const override { return activated; }
    bool IsShownOnMap() const override { return shown; }
    bool IsMarked() const override { return marked; }
    uint64_t GetOwnerId() const override { return owner; }
  } source;
  auto shown = [](const engine::Ref<engine::Transform>& t) { return UIHelper::IsShownByScale(t); };
  struct Case {
    int team;
    bool activated, visible;
    bool a, b, root;
  };
  // After team, activated and visible come the expected icon, alternate icon and root. Once
  // activated, every team sees the alternate icon. Before that, team 1 sees neither icon, team 2
  // the alternate one and team 3 the plain one. In the one case with a hidden root the icon
  // columns are not checked.
  for (const Case& c : {Case{1, false, true, false, false, true}, Case{1, true, true, false, true, true},
                        Case{2, false, false, true, true, false}, Case{2, false, true, false, true, true},
                        Case{3, false, true, true, false, true}, Case{3, true, true, false, true, true}}) {
    source.activated = c.activated;
    source.shown = c.visible;
    // A new marker for each row, given its team directly, so no icon state carries over from the
    // row before.
    ObjectMarker m(std::make_shared<ObjectMarkerData>(&source), engine::Object::Instantiate(IconTemplate("Object")), c.team);
    m.SetMap(&panel);
    m.UpdateOnMap(3, 0.1f);
    EXPECT_EQ(shown(m.root()), c.root) << c.team << c.activated << c.visible;
    if (!c.root) continue;
    EXPECT_EQ(shown(m.icon()), c.a) << c.team << c.activated;
    EXPECT_EQ(shown(m.altIcon()), c.b) << c.team << c.activated;
  }

  source.owner = 77;
  auto owned = std::dynamic_pointer_cast<OwnedObjectMarker>(panel.CreateMarker(std::make_shared<OwnedObjectMarkerData>(&source)));
  ASSERT_TRUE(owned);
  context().SetOptionalInt(std::nullopt);
  owned->UpdateOnMap(3, 0.1f);
  EXPECT_FALSE(shown(owned->root())) << "no battle value";
  context().SetOptionalInt(1);
  owned->UpdateOnMap(3, 0.1f);
  EXPECT_TRUE(shown(owned->root()));
  EXPECT_FALSE(owned->facingEnabled) << "not focused";
  MapFocusTarget t;
  // A linked target is matched by owner: 77 is the owner the source reports, not the marker's own
  // id, which is 500.
  t.type = MapFocusTarget::Type::Linked;
  t.linkedOwner = 77;
  panel.SetFocus(t);
  owned->UpdateOnMap(3, 0.1f);
  EXPECT_TRUE(owned->facingEnabled);
  // Blue is the telling channel, close to 0 in this yellow and 1 in white.
  EXPECT_EQ(owned->iconImage()->color().b, engine::Color(1, 0.92156863f, 0.015686275f, 1).b) << "its owner is the focus key: yellow";
  context().SetOptionalInt(2);
  owned->UpdateOnMap(3, 0.1f);
  EXPECT_TRUE(shown(owned->root())) << "value 2 shows only the focused one";
  EXPECT_FALSE(shown(owned->floorArrow()));
  t.linkedOwner = 78;
  panel.SetFocus(t);  // a miss: the focus id stays, but the marker is no longer focused by mode and id
  t = {};
  t.type = MapFocusTarget::Type::Character;
  t.id = PlayerId(9);
  // No marker belongs to player 9, so this misses as well, but it still switches the focus mode to
  // 1, which is what stops the owned marker from counting as focused under battle value 2.
  panel.SetFocus(t);
  owned->UpdateOnMap(3, 0.1f);
  EXPECT_FALSE(shown(owned->root())) << "focus mode 1 now";
  source.marked = false;
  // Value 1 showed this marker without focus earlier, so with it restored the cleared mark is the
  // only reason left to hide it.
  context().SetOptionalInt(1);
  owned->UpdateOnMap(3, 0.1f);
  EXPECT_FALSE(shown(owned->root())) << "held: not visible";
}

TEST_F(BattleMap, RevealListsRestartTheirMarkersAndSkipTheLocalSide) {
  auto& panel = Make();
  info().SetTeamId(1);
  battle::RevealList list;
  list.entries.push_back({3, {50, 1, 0}});
  // The same list is raised for both sides. With the local team at 1, the side-one list adds
  // nothing and the side-two list adds a marker.
  context().RaiseSideOneRevealed(list);
  EXPECT_TRUE(panel.markers().empty()) << "the local side's own list marks no team mate";
  context().RaiseSideTwoRevealed(list);
  ASSERT_EQ(panel.markers().size(), 1u);
  auto timed = std::dynamic_pointer_cast<TimedPositionMarker>(panel.markers()[0]);
  ASSERT_TRUE(timed);
  // Fifty steps of 0.1 s use up 5 of the 10 seconds, leaving a countdown that a restart visibly
  // changes.
  for (int i = 0; i < 50; ++i) timed->UpdateOnMap(3, 0.1f);
  EXPECT_NEAR(timed->countdown(), 5, 1e-3);
  context().RaiseSideTwoRevealed(list);
  EXPECT_EQ(panel.markers().size(), 1u) << "a repeated reveal within ten seconds adds nothing";
  EXPECT_FLOAT_EQ(timed->countdown(), 10) << "and restarts the countdown";
}

TEST_F(BattleMap, FocusModesFollowTheObjectTypeAndAMissKeepsTheIds) {
  auto& panel = Make();
  auto character = Character(2, {50, 1, 0});
  auto ownedSource = std::make_shared<ObjectSource>();
  ownedSource->id = ecs::PackedId(300);
  ownedSource->owner = 77;
  auto owned = panel.CreateMarker(std::make_shared<OwnedObjectMarkerData>(ownedSource.get()));
  auto deviceSource = std::make_shared<ObjectSource>();
  deviceSource->id = ecs::PackedId(400);
  auto device = panel.CreateMarker(std::make_shared<ObjectTracker>(deviceSource.get()));

  MapFocusTarget t;
  t.type = MapFocusTarget::Type::Character;
  t.id = PlayerId(2);
  panel.SetFocus(t);
  EXPECT_EQ(panel.GetFocusMode(), 1);
  EXPECT_EQ(panel.GetFocusId(), PlayerId(2));
  EXPECT_EQ(panel.GetFocusKeyId(), PlayerId(2));

  // The target is cleared between cases so that an id from the previous case cannot influence the
  // next lookup.
  t = {};
  t.type = MapFocusTarget::Type::Linked;
  t.linkedOwner = 77;
  panel.SetFocus(t);
  EXPECT_EQ(panel.GetFocusMode(), 3);
  EXPECT_EQ(panel.focusMarker(), owned);
  EXPECT_EQ(panel.GetFocusKeyId(), ecs::PackedId(77));

  t = {};
  t.type = MapFocusTarget::Type::Linked;
  // A link to a controller finds the device marker by its own id and gives mode 4. The key id
  // becomes empty, replacing the 77 of the previous focus.
  t.linkedController = ecs::PackedId(400);
  panel.SetFocus(t);
  EXPECT_EQ(panel.GetFocusMode(), 4);
  EXPECT_EQ(panel.focusMarker(), device);
  EXPECT_EQ(panel.GetFocusKeyId(), ecs::PackedId());

  t = {};
  t.type = MapFocusTarget::Type::Owned;
  t.id = ecs::PackedId(999);
  // After a miss the mode is that of the new target while the ids are still those of the device
  // focused before. They no longer describe one marker, so focusMarker is what tells whether
  // anything is focused.
  panel.SetFocus(t);
  EXPECT_FALSE(panel.focusMarker());
  EXPECT_EQ(panel.GetFocusMode(), 3) << "a miss keeps the mode it chose";
  EXPECT_EQ(panel.GetFocusId(), ecs::PackedId(400)) << "and both ids";
  EXPECT_EQ(panel.GetFocusKeyId(), ecs::PackedId());
}

TEST_F(BattleMap, TheTwoTopFloorsShareOneImageForDeviceMarkers) {
  auto& panel = Make();
  auto track = [&](engine::Vector3 at, bool alternate) {
    auto source = std::make_shared<ObjectSource>();
    source->position = at;
    objects.push_back(source);
    std::shared_ptr<IMapMarkerData> data;
    if (alternate) data = std::make_shared<ObjectTracker>(source.get());
    else data = std::make_shared<ObjectMarkerData>(source.get());
    // Built by hand because the factory would turn ObjectMarkerData into an ObjectMarker, and the
    // floor rule of DeviceMarker is what is tested.
    auto m = std::make_shared<DeviceMarker>(data, engine::Object::Instantiate(IconTemplate("Device")));
    m->SetMap(&panel);
    return m;
  };
  auto top = track({50, 1, 0}, false);     // outdoors: the top floor
  auto ground = track({0, 1, 0}, false);   // indoors: floor 0
  // This first update lets the markers work out their floors, which the asserts below confirm
  // before the shared floor is displayed.
  for (auto& m : {top, ground}) m->UpdateOnMap(3, 0.1f);
  ASSERT_EQ(top->GetFloor(), 3);
  ASSERT_EQ(ground->GetFloor(), 0);
  // Floor 2 is displayed with the image of floor 3, so markers of floor 3 belong on it and those
  // of floor 0 do not.
  for (auto& m : {top, ground}) m->UpdateOnMap(2, 0.1f);
  EXPECT_TRUE(UIHelper::IsShownByScale(top->root())) << "the top floor's marker while the shared floor shows";
  EXPECT_FALSE(UIHelper::IsShownByScale(ground->root()));

  auto flagged = track({0, 1, 0}, true);
  info().SetSide(1);
  // Marker and displayed floor are both 0, so the side alone decides whether it shows.
  flagged->UpdateOnMap(0, 0.1f);
  EXPECT_FALSE(UIHelper::IsShownByScale(flagged->root())) << "a device's alternate icon shows only to side 2";
  info().SetSide(2);
  flagged->UpdateOnMap(0, 0.1f);
  EXPECT_TRUE(UIHelper::IsShownByScale(flagged->root()));
}

TEST_F(BattleMap, TheMapViewFocusesOnMessageCodeZeroOnceInitialised) {
  kestrel::testing::LogCapture log;  // the fixture battle has no map row
  auto* view = kestrel::testing::OpenViewById<BattleMapView>(11, 0);
  ASSERT_TRUE(view && view->panel());
  EXPECT_EQ(view->currentMap(), view->panel());
  auto source = std::make_shared<CharacterSource>();
  source->id = PlayerId(3);
  view->panel()->CreateMarker(std::make_shared<CharacterMarkerData>(source.get()));
  view->OnMessage(nullptr, ViewArgs{1, 3});
  EXPECT_FALSE(view->panel()->focusMarker()) << "code 1 changes nothing";
  // The first argument is the message code and the second the player index, which must lead to the
  // marker with the id PlayerId(3).
  view->OnMessage(nullptr, ViewArgs{0, 3});
  ASSERT_TRUE(view->panel()->focusMarker());
  EXPECT_EQ(view->panel()->focusMarker()->GetId(), PlayerId(3));
  // An empty message and one with a code but no player are both rejected with an error, one each,
  // before a missing argument is read.
  view->OnMessage(nullptr, ViewArgs{});
  view->OnMessage(nullptr, ViewArgs{0});
  EXPECT_EQ(log.Count(engine::LogType::Error, "battle map view"), 2u) << "short messages are logged";
  Step(0.1);

  // Opening initialises a view at once, so only an unopened one shows the update before initialisation.
  BattleMapView fresh;
  // An update before initialisation has to be harmless and must not set a current map.
  fresh.OnUpdate();
  EXPECT_FALSE(fresh.currentMap());
}

/// A participant's character: where the map reads it.
struct Walker final : battle::IBattleCharacter {
  engine::Vector3 position;
  int team = 1;
  bool dead = false;
  // Stays 0 for every walker, so the marker ids expected below must come from the participant
  // record and not from the character.
  uint64_t GetPackedId() const override { return 0; }
  int GetTeamId() const override { return team; }
  bool IsDead() const override { return dead; }
  engine::Vector3 GetPosition() const override { return position; }
};

// The map marks the local team's participants that the battle lists, once each
// however often it populates, and follows their characters.
TEST_F(BattleMap, TheLocalTeamsParticipantsGetOneCharacterMarkerEachThatFollowsThem) {
  // Declared ahead of the records, which keep its address, and so destroyed after these local
  // handles to them.
  battle::IParticipantQueries queries;
  std::vector<std::unique_ptr<Walker>> walkers;
  std::vector<std::shared_ptr<battle::ParticipantInfo>> records;
  auto add = [&](uint32_t character, int team, bool withCharacter) {
    auto record = std::make_shared<battle::ParticipantInfo>(&queries);
    record->SetObjectId(battle::ParticipantInfo::ComposeObjectId(character));
    record->SetTeamId(team);
    if (withCharacter) {
      walkers.push_back(std::make_unique<Walker>());
      // The x coordinate repeats the character number, which gives each walker a distinct
      // position.
      walkers.back()->position = {static_cast<float>(character), 1, 0};
      walkers.back()->team = team;
      record->SetCharacter(walkers.back().get());
    }
    records.push_back(record);
  };
  add(1, 1, true);
  add(2, 2, true);
  add(3, 1, true);
  add(4, 1, false);  // no character yet: nothing to place
  context().PublishParticipants(records);
  info().SetTeamId(1);
  // The counter is shared by the whole process and may already count markers from other tests, so
  // only its increase is compared.
  const int before = MapParticipants::MarkersMade();

  // The panel is made after the participants and the team are in place, so the markers checked
  // next were added without any further call from the test.
  BattleMapPanel& panel = Make();
  auto characterMarkers = [&] {
    std::vector<std::shared_ptr<CharacterMapMarker>> out;
    for (const auto& m : panel.markers()) {
      if (auto c = std::dynamic_pointer_cast<CharacterMapMarker>(m)) out.push_back(c);
    }
    return out;
  };
  ASSERT_EQ(characterMarkers().size(), 2u) << "the two of team 1 with a character";
  EXPECT_EQ(MapParticipants::MarkersMade() - before, 2);
  EXPECT_EQ(characterMarkers()[1]->GetId(), ecs::PackedId(battle::ParticipantInfo::ComposeObjectId(3)));
  // Index 2 is character 3, since walkers are stored in the order added and character 4 has none.
  // Its marker has index 1, because character 2 is on the other team.
  walkers[2]->position = {7, 1, 2};
  EXPECT_EQ(characterMarkers()[1]->GetWorldPosition(), engine::Vector3(7, 1, 2)) << "read live";
  walkers[2]->dead = true;
  // A dead character reports life state 3, the state at which team 1 gets to see a state-2
  // character.
  EXPECT_EQ(characterMarkers()[1]->characterData().GetLifeState(), 3);

  panel.ResetToMinimap();
  EXPECT_EQ(characterMarkers().size(), 2u) << "populating again adds none";
  // The walkers and the queries are locals that end before the fixture's destructor runs. The
  // published list is emptied and the panel dropped here, while the characters they point to still
  // exist.
  context().PublishParticipants({});
  map.reset();
}

}  // namespace
}  // namespace kestrel::ui::testing
