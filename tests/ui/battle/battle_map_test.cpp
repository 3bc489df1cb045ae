// The battle map over a small physics scene: the floor of a point indoors
// and outdoors, the shared top floors, the round-robin ticks, removals, the
// modes and the mini layout around the followed marker.
#include <gtest/gtest.h>

#include "BattleHudFixture.h"
#include "core/PackedIdUtil.h"
#include "engine/LayerMask.h"
#include "engine/physics/Collider.h"
#include "support/LogCapture.h"
#include "ui/UIHelper.h"
#include "ui/battle/BattleMapPanel.h"

namespace kestrel::ui::testing {
namespace {

using kestrel::testing::HudChild;

struct Tracked final : IMapMarkerData {
  engine::Vector3 position;
  ecs::PackedId id;
  bool flag = false;
  engine::Vector3 GetPosition() const override { return position; }
  ecs::PackedId GetId() const override { return id; }
  bool GetFlag() const override { return flag; }
};

struct Ticking final : MapMarker {
  using MapMarker::MapMarker;
  bool NeedsTicks() const override { return true; }
  void Tick() override { ++ticks; }
  int ticks = 0;
};

constexpr int kIndoorLayer = 30;

class BattleMap : public BattleHudTest {
 protected:
  BattleMap() {
    savedLayer = engine::LayerMask::LayerToName(kIndoorLayer);
    engine::LayerMask::SetLayerName(kIndoorLayer, BattleMapPanel::kIndoorLayer);
    // An indoor volume round the origin, 20 units high.
    indoor = HudChild(nullptr, "Indoor");
    indoor->SetLayer(kIndoorLayer);
    indoor->AddComponent<engine::BoxCollider>()->SetSize({10, 20, 10});
    // Floors 0 to 3 with bases 0, 3, 6, 9: floor 2 is the alias of floor 3, the top height 6.
    for (int i = 0; i < 4; ++i) {
      MapFloorEntry f;
      f.id = i;
      f.baseHeight = 3.0f * i;
      f.sizeA = 100;
      f.sizeB = 2;
      f.image = HudChild(canvas, "Floor" + std::to_string(i));
      asset.floors.push_back(f);
    }
    asset.topHeight = 6;
    asset.aliasFloorId = 2;
    asset.topFloorId = 3;
    root = engine::RectTransform::Of(HudChild(canvas, "Map"));
    root->gameObject()->AddComponent<engine::CanvasGroup>();
    dock = engine::RectTransform::Of(HudChild(canvas, "Dock"));
    dock->SetSizeDelta({300, 300});
    content = engine::RectTransform::Of(HudChild(root->gameObject(), "Content"));
    content->SetSizeDelta({2160, 1080});
    HudChild(content->gameObject(), BattleMapPanel::kFullModeChild);
  }
  ~BattleMap() override { engine::LayerMask::SetLayerName(kIndoorLayer, savedLayer); }

  std::unique_ptr<BattleMapPanel> Make(MapMarkerFactory::Maker maker = nullptr) {
    return std::make_unique<BattleMapPanel>(root, dock, content, asset, MapMarkerFactory(std::move(maker)));
  }
  std::shared_ptr<MapMarker> Marker(engine::Vector3 at, uint8_t owner = 0) {
    auto t = std::make_shared<Tracked>();
    t->position = at;
    t->id = ecs::PackedId(PackedIdUtil::ComposeKindOwner(10, owner));
    tracked.push_back(t);
    return std::make_shared<MapMarker>(t, HudChild(content->gameObject(), "Icon")->transform());
  }
  std::string savedLayer;
  engine::Ref<engine::GameObject> indoor;
  MapAsset asset;
  engine::Ref<engine::RectTransform> root, dock, content;
  std::vector<std::shared_ptr<Tracked>> tracked;
};

TEST_F(BattleMap, FloorsComeFromTheIndoorVolumesAndTheBaseHeights) {
  struct Case {
    engine::Vector3 p;
    int floor;
  };
  const int mask = 1 << kIndoorLayer;
  for (const Case& c : {Case{{0, -1, 0}, 0}, Case{{0, 0, 0}, 0}, Case{{0, 3, 0}, 0}, Case{{0, 5, 0}, 1},
                        Case{{0, 6, 0}, 1}, Case{{0, 7, 0}, 2}, Case{{50, 7, 0}, 2}, Case{{50, 5, 0}, 3}}) {
    EXPECT_EQ(BattleMapPanel::FindFloor(asset, c.p, mask), c.floor) << c.p.x << " " << c.p.y;
  }
  kestrel::testing::LogCapture log;
  MapAsset empty;
  empty.topFloorId = 4;
  EXPECT_EQ(BattleMapPanel::FindFloor(empty, {0, 1, 0}, mask), 4) << "no floors: the top floor";
  EXPECT_EQ(BattleMapPanel::FindFloor(empty, {0, 2, 0}, mask), 4);
  EXPECT_LE(log.Count(engine::LogType::Error, "battle map"), 1u) << "logged once";

  auto map = Make();
  map->ShowFloor(2);
  EXPECT_TRUE(asset.floors[3].image->activeSelf()) << "the alias floor shows the top floor's image";
  EXPECT_FALSE(asset.floors[2].image->activeSelf());
  EXPECT_FALSE(asset.floors[0].image->activeSelf());
}

TEST_F(BattleMap, TickingMarkersShareOneTickPerFrame) {
  auto map = Make();
  std::vector<std::shared_ptr<Ticking>> ticking;
  for (int i = 0; i < 3; ++i) {
    auto t = std::make_shared<Tracked>();
    ticking.push_back(std::make_shared<Ticking>(t, HudChild(content->gameObject(), "T")->transform()));
  }
  map->AddIcon(ticking[0]);
  for (int i = 0; i < 3; ++i) map->Update(0.1f);
  EXPECT_EQ(ticking[0]->ticks, 3) << "one ticking marker every frame";
  map->AddIcon(ticking[1]);
  map->AddIcon(ticking[2]);
  for (int i = 0; i < 6; ++i) map->Update(0.1f);
  EXPECT_EQ(ticking[0]->ticks, 5);
  EXPECT_EQ(ticking[1]->ticks, 2);
  EXPECT_EQ(ticking[2]->ticks, 2) << "three: each every third frame";

  map->Update(0.1f);
  ASSERT_FALSE(map->iconsDirty());
  map->RemoveIcons(nullptr);
  map->RemoveIcons([](IMapMarker&) { return false; });
  EXPECT_FALSE(map->iconsDirty()) << "a removal that takes nothing leaves the list clean";
  map->RemoveIcons([&](IMapMarker& m) { return &m == ticking[1].get(); });
  EXPECT_TRUE(map->iconsDirty());
  EXPECT_EQ(map->icons().size(), 2u);
}

TEST_F(BattleMap, TheMiniMapCentresOnTheFollowedMarkerAndTheFullModeOnce) {
  auto map = Make();
  auto mine = Marker({50, 1, 10}, 1);
  mine->SetMap(map.get());
  map->AddIcon(mine);
  map->FollowPlayer(7);
  EXPECT_FALSE(map->followed()) << "no marker of player 7";
  map->FollowPlayer(1);
  ASSERT_EQ(map->followed(), mine);
  EXPECT_TRUE(mine->followed());
  map->SetDockFactors(0.5f, 2);
  map->Update(0.1f);  // the floor and the map position
  map->Update(0.1f);
  EXPECT_EQ(map->currentFloor(), 3) << "outdoors below the top height";
  EXPECT_EQ(mine->GetMapPosition().x, 100);
  EXPECT_EQ(mine->GetMapPosition().y, 20);
  EXPECT_EQ(root->sizeDelta().x, 600) << "the dock's size times its size factor";
  EXPECT_NEAR(content->pivot().x, 100.0f / 2160 + 0.5f, 1e-5);
  EXPECT_NEAR(content->pivot().y, 20.0f / 1080 + 0.5f, 1e-5);
  EXPECT_FLOAT_EQ(map->contentScale(), 600.0f / 200) << "root width over floor size A times B";
  EXPECT_FLOAT_EQ(root->gameObject()->GetComponent<engine::CanvasGroup>()->alpha(), 0.5f);
  EXPECT_TRUE(map->miniApplied());
  EXPECT_EQ(mine->root()->localPosition().x, 0) << "the followed marker sits at the pivot";

  map->EnterFullMode();
  EXPECT_EQ(map->mode(), 2);
  EXPECT_EQ(root->anchorMax().x, 1);
  content->transform()->SetLocalScale({2, 2, 1});
  map->EnterFullMode();
  EXPECT_EQ(content->transform()->localScale().x, 2) << "a second entry changes nothing";
  map->Update(0.1f);
  EXPECT_FALSE(map->miniApplied());
  EXPECT_EQ(root->gameObject()->GetComponent<engine::CanvasGroup>()->alpha(), 1);
  map->ExitFullMode();
  EXPECT_EQ(map->mode(), 1);
  EXPECT_FALSE(content->transform()->Find(BattleMapPanel::kFullModeChild)->gameObject()->activeSelf());
}

TEST_F(BattleMap, TheTwoTopFloorsShareOneImageForFloorPairMarkers) {
  auto map = Make();
  auto track = [&](engine::Vector3 at) {
    auto t = std::make_shared<Tracked>();
    t->position = at;
    tracked.push_back(t);
    auto m = std::make_shared<FloorPairMarker>(t, HudChild(content->gameObject(), "Pair")->transform());
    m->SetMap(map.get());
    return m;
  };
  auto top = track({50, 1, 0});    // outdoors: the top floor
  auto ground = track({0, 1, 0});  // indoors: floor 0
  for (auto& m : {top, ground}) m->UpdateOnMap(3, 0.1f);
  ASSERT_EQ(top->GetFloor(), 3);
  ASSERT_EQ(ground->GetFloor(), 0);
  for (auto& m : {top, ground}) m->UpdateOnMap(2, 0.1f);
  EXPECT_TRUE(UIHelper::IsShownByScale(top->root())) << "the top floor's marker while the alias floor shows";
  EXPECT_FALSE(UIHelper::IsShownByScale(ground->root()));

  info().SetSide(1);
  tracked.back()->flag = true;  // the ground marker's object is flagged
  ground->UpdateOnMap(0, 0.1f);
  EXPECT_FALSE(UIHelper::IsShownByScale(ground->root())) << "a flagged object shows only to side 2";
  info().SetSide(2);
  ground->UpdateOnMap(0, 0.1f);
  EXPECT_TRUE(UIHelper::IsShownByScale(ground->root()));
  info().SetSide(0);
}

TEST_F(BattleMap, NamedDimmableAndTrackedObjectMarkers) {
  struct Source final : IMapObjectSource {
    engine::Vector3 GetPosition() const override { return {1, 0, 2}; }
    ecs::PackedId GetId() const override { return ecs::PackedId(77); }
    bool IsMarked() const override { return false; }
  } source;
  auto tracker = std::make_shared<ObjectTracker>(&source);
  EXPECT_TRUE(tracker->GetFlag()) << "an object's flag answer is always true";
  EXPECT_FALSE(tracker->IsMarked());
  NamedMapMarker named(tracker, HudChild(content->gameObject(), "N")->transform(), NamedMapMarker::kObjectFormat);
  EXPECT_EQ(named.root()->gameObject()->name(), "Object_77");
  auto g = [&](const char* n) { return HudChild(content->gameObject(), n)->AddComponent<engine::Image>(); };
  DimmableMapMarker dim(tracker, HudChild(content->gameObject(), "D")->transform());
  dim.graphics = {g("A"), g("B")};
  dim.third = g("C");
  dim.SetDimmed(true);
  EXPECT_EQ(dim.graphics[0]->color().a, 0.5f);
  EXPECT_EQ(dim.third->color().a, 0.5f);
  dim.SetDimmed(false);
  EXPECT_EQ(dim.third->color().a, 1);
  dim.SetShown(false);
  EXPECT_FALSE(dim.root()->gameObject()->activeSelf());
  dim.root()->gameObject()->SetActive(true);
  dim.SetShown(false);
  EXPECT_TRUE(dim.root()->gameObject()->activeSelf()) << "the shown flag changes the root only when it changes";
}

}  // namespace
}  // namespace kestrel::ui::testing
