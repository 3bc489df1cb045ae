// The distance marker and the thrown-object marker in a fixture battle: the
// distance text, the label by team and scene state, and the thrown object's
// direction, range bands and expiry.
#include <gtest/gtest.h>

#include "BattleHudFixture.h"
#include "battle/context/SceneObjectInterfaces.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/item_tables.gen.h"
#include "support/LogCapture.h"
#include "ui/UIHelper.h"
#include "ui/battle/BattleWorldMarkers.h"
#include "ui/battle/DistanceMarkers.h"
#include "ui/panels/widgets/AtlasImage.h"

namespace kestrel::ui::testing {
namespace {

using kestrel::testing::HudChild;

// A marked object whose fields the test changes between updates. The marker is given its address
// and asks it again on each Update, so the object has to outlive the marker.
struct Marked final : IDistanceMarked {
  engine::Vector3 position;
  bool visible = true, removed = false;
  engine::Vector3 GetWorldPosition() const override { return position; }
  bool IsVisible() const override { return visible; }
  bool IsRemoved() const override { return removed; }
};

// A thrown model lying in the world, as the spawned models' table holds it.
struct Thrown final : battle::ISceneObject {
  ecs::PackedId id;
  engine::Vector3 position;
  ecs::EntityId entity;
  ecs::EntityId& GetEntityRef() override { return entity; }
  ecs::PackedId GetId() const override { return id; }
  engine::Vector3 GetPosition() const override { return position; }
  // The model itself offers no row. The marker's icon and ranges come from the throwable table
  // instead, reached through the entry that names row 7.
  const config::PhysicsObjectRow* GetData() const override { return nullptr; }
  void Spawn(const engine::Vector3&, const engine::Quaternion&) override {}
  battle::IBattleCharacter* GetOwnerCharacter() override { return nullptr; }
  void Destroy() override {}
  void Despawn() override {}
};

// Fixture that swaps in its own throwable and colour tables and puts one thrown object into the
// battle. The destructor undoes all of it, since the config tables are static and outlast the
// test.
class DistanceMarkers : public BattleHudTest {
 protected:
  DistanceMarkers() {
    context().SetRootObject(battle.cameraObject);
    local = &AddLocal(1, "Rook");
    auto throwables = std::make_shared<config::ThrowableTable>();
    config::ThrowableRow row;
    // The 7 here is the one the entry below refers to. The tests show the other columns at work:
    // 20 is the far range with colour 1, and 5 the near range with colour 2.
    row.SetColumn0(7);
    row.SetColumn13("grenade");
    row.SetColumn16(20);
    row.SetColumn17(1);
    row.SetColumn18(5);
    row.SetColumn19(2);
    throwables->SetRows({row});
    // The table in place before is kept so the destructor can put it back.
    savedThrowables = config::ConfigTables::GetThrowableTable();
    config::ConfigTables::SetThrowableTable(throwables);
    auto colours = std::make_shared<config::ConfigTable25>();
    config::ConfigRow25 far, near;
    // Colour 1 has 255 in columns 2 and 5 and comes out as opaque red; colour 2 has it in columns
    // 3 and 5 and comes out as opaque green.
    far.SetColumn0(1);
    far.SetColumn2(255);
    far.SetColumn5(255);
    near.SetColumn0(2);
    near.SetColumn3(255);
    near.SetColumn5(255);
    colours->SetRows({far, near});
    savedColours = config::ConfigTables::GetConfigTable25();
    config::ConfigTables::SetConfigTable25(colours);
    // A throw files the entry under the thrown model's id; the model is spawned under the same id.
    thrown.id = ecs::PackedId(200);
    // A marker needs both tables: the entry in A leads to the data row and the model in B gives
    // the position. B is handed the address of a fixture member, so the destructor must take it
    // out before that member is gone.
    context().GetObjectTableA().Add(std::make_shared<battle::ThrowableEntry>(thrown.id, 7));
    context().GetObjectTableB().Add(&thrown);
  }
  ~DistanceMarkers() override {
    context().GetObjectTableA().Remove(thrown.id);
    context().GetObjectTableB().Remove(thrown.id);
    config::ConfigTables::SetThrowableTable(savedThrowables);
    config::ConfigTables::SetConfigTable25(savedColours);
  }
  // One prefab serves both marker types, so it holds the label and distance texts as well as the
  // arrow and icon images. Its parent layer has a fixed size of 1920 by 1080.
  engine::Ref<engine::GameObject> MarkerObject() {
    auto layer = HudChild(canvas, "Layer");
    engine::RectTransform::Of(layer)->SetSizeDelta({1920, 1080});
    auto root = HudChild(layer, "Marker");
    HudChild(root, "Arrow")->AddComponent<engine::Image>();
    HudChild(root, DistanceMarker::kLabelPath)->AddComponent<engine::Text>();
    HudChild(root, DistanceMarker::kDistancePath)->AddComponent<engine::Text>();
    HudChild(root, ThrowableMarker::kIconPath)->AddComponent<engine::Image>();
    return root;
  }
  FakeCharacter* local = nullptr;
  Thrown thrown;
  std::shared_ptr<config::ThrowableTable> savedThrowables;
  std::shared_ptr<config::ConfigTable25> savedColours;
};

TEST_F(DistanceMarkers, TheDistanceShowsInWholeUnitsRoundedUpFromTheFirstRefresh) {
  // The marked object starts where the local character stands, so the first distance is 0 and must
  // still be written. At 12.01 the text is rounded up to 13, not to the nearest whole number.
  Marked marked;
  marked.position = {0, 0, 0};
  DistanceMarker marker(MarkerObject(), &marked);
  ASSERT_TRUE(marker.Update());
  EXPECT_EQ(marker.distance()->text(), "0") << "the first refresh writes the text";
  marked.position = {0, 0, 12.01f};
  marker.Update();
  EXPECT_EQ(marker.distance()->text(), "13");
  // The text is overwritten by hand so that a refresh would be noticed: while the object is
  // invisible, Update must leave "kept" in place.
  marked.visible = false;
  marker.distance()->SetText("kept");
  marker.Update();
  EXPECT_EQ(marker.distance()->text(), "kept") << "an invisible object only hides the marker";
  // A false result from Update is how the marker tells its owner that it has expired.
  marked.removed = true;
  EXPECT_FALSE(marker.Update());
}

TEST_F(DistanceMarkers, TheLabelFollowsTheLocalTeamAndTheSceneState) {
  struct Case {
    int team, state;
    std::optional<int> text;
  };
  // For team 1, states 0 and 5 share one text, 2 and 3 another, and 1, 4 and 6 have none. Team 2
  // is given its own text in states 1 and 4, where team 1 shows nothing.
  for (const Case& c : {Case{1, 0, 51910}, Case{1, 5, 51910}, Case{1, 2, 51911}, Case{1, 3, 51911}, Case{1, 1, std::nullopt},
                        Case{1, 4, std::nullopt}, Case{1, 6, std::nullopt}, Case{2, 1, 51912}, Case{2, 4, 51912}}) {
    EXPECT_EQ(DistanceMarker::LabelTextId(c.team, c.state), c.text) << c.team << " " << c.state;
  }
  kestrel::testing::LogCapture log;
  // States past 6 give no label. Two such calls may log one line at most, so an error repeated on
  // each call would fail here.
  EXPECT_EQ(DistanceMarker::LabelTextId(1, 7), std::nullopt);
  EXPECT_EQ(DistanceMarker::LabelTextId(1, 9), std::nullopt);
  EXPECT_LE(log.Count(engine::LogType::Error, "outside 0 to 6"), 1u) << "logged once";

  Marked marked;
  DistanceMarker marker(MarkerObject(), &marked);
  BattleSceneState::GetInstance()->state = 4;
  // The old text proves that Update clears the label itself and does not merely leave an empty one
  // alone.
  marker.label()->SetText("old");
  marker.Update();
  EXPECT_EQ(marker.label()->text(), "") << "team 1 in state 4: no label";
}

TEST_F(DistanceMarkers, AThrownObjectIsPointedAtWithinItsRangeBands) {
  ThrowableMarker marker(MarkerObject(), thrown.id);
  EXPECT_EQ(marker.icon()->spriteName(), std::string(ThrowableMarker::kIconFolder) + "grenade");
  EXPECT_FLOAT_EQ(marker.data().farRange, 20);
  struct Case {
    float distance;
    bool parked;
    engine::Color colour;
  };
  // Each distance tests one band: 25 is beyond the far range of 20, 10 lies within it, and 5 sits
  // exactly on the near range, which still counts as near.
  for (const Case& c : {Case{25, true, {}}, Case{10, false, {1, 0, 0, 1}}, Case{5, false, {0, 1, 0, 1}}}) {
    thrown.position = {c.distance, 0, 0};  // to the camera's right, the local character at the origin
    ASSERT_TRUE(marker.Update());
    // Out of range the marker is parked at a fixed y while Update goes on returning true, so it
    // can come back when the object gets closer. Its place on the circle and its colour are not
    // checked then.
    if (c.parked) {
      EXPECT_EQ(marker.rect()->gameObject()->transform()->localPosition().y, ThrowableMarker::kParkedY) << c.distance;
      continue;
    }
    const engine::Vector3 p = marker.rect()->gameObject()->transform()->localPosition();
    // An object to the right sits at (230, 0) on the circle. The arrow is turned by -90 degrees,
    // which the euler angles report as 270.
    EXPECT_NEAR(p.x, 230, 1e-3) << c.distance;
    EXPECT_NEAR(p.y, 0, 1e-3);
    EXPECT_NEAR(marker.arrow()->localEulerAngles().z, 270, 1e-3) << "the arrow at -90";
    EXPECT_EQ(marker.arrowImage()->color(), c.colour) << c.distance;
  }
  thrown.position = {0, 0, 10};
  marker.Update();
  EXPECT_NEAR(marker.rect()->gameObject()->transform()->localPosition().y, 230, 1e-3) << "ahead: the top";

  // Taking away the model alone is enough to expire a marker. It is then put back, and a second
  // marker is made for the opposite case, where the entry goes and the model stays.
  context().GetObjectTableB().Remove(thrown.id);
  EXPECT_FALSE(marker.Update()) << "the thrown model left the world";
  context().GetObjectTableB().Add(&thrown);
  ThrowableMarker released(MarkerObject(), thrown.id);
  ASSERT_TRUE(released.Update());
  context().GetObjectTableA().Remove(thrown.id);
  EXPECT_FALSE(released.Update()) << "released: its entry is gone, its model is not read again";
  // The entry is restored so that the fixture is whole again before the unknown id is tried.
  context().GetObjectTableA().Add(std::make_shared<battle::ThrowableEntry>(thrown.id, 7));

  ThrowableMarker unknown(MarkerObject(), ecs::PackedId(999));
  EXPECT_FALSE(unknown.Update()) << "an unknown key expires on its first update";
}

TEST_F(DistanceMarkers, TheMarkerOfAnAnnouncedThrownObjectIsTheThrownObjectMarker) {
  // This wrapper is driven by Init and Tick and passes on the inner marker's result. At distance
  // 10 the arrow is red as before, and once the model is removed Tick returns false.
  engine::Ref<engine::GameObject> object = MarkerObject();
  NetObjectMarker marker(object, thrown.id);
  marker.Init();
  thrown.position = {10, 0, 0};
  ASSERT_TRUE(marker.Tick(0.02f));
  EXPECT_EQ(marker.marker().arrowImage()->color(), engine::Color(1, 0, 0, 1)) << "within the far band";
  context().GetObjectTableB().Remove(thrown.id);
  EXPECT_FALSE(marker.Tick(0.02f)) << "removed once the thrown model is gone";
  context().GetObjectTableB().Add(&thrown);
}

}  // namespace
}  // namespace kestrel::ui::testing
