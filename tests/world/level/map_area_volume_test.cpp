// Map areas in a scene: their rows, the main game's area list that names a
// point's area, the area system's registration and the collider switched off.
#include <gtest/gtest.h>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "character/local_agent/AreaSystem.h"
#include "character/local_agent/CameraAreaTracker.h"
#include "config/ConfigTables.h"
#include "config/tables/equipment_tables.gen.h"
#include "config/tables/map_tables.gen.h"
#include "core/Log.h"
#include "engine/Clock.h"
#include "engine/Player.h"
#include "settings/ConfigText.h"
#include "support/LogCapture.h"
#include "world/GameMain.h"
#include "world/WorldFixture.h"
#include "world/level/MapAreaVolume.h"

namespace kestrel::world::testing {
namespace {

// Starts map areas in a scene with its own config tables and name texts, then checks what the name
// lookup, the area system and the battle camera's tracker make of them. An area is set up by
// Area() and takes its row only when StartAll() ticks the player. The tables, the text source and
// the area system are shared by the whole process, so the constructor saves or clears them and the
// destructor puts them back or clears them again.
class MapAreas : public WorldTest {
 protected:
  MapAreas() {
    auto areas = std::make_shared<config::ConfigTable06>();
    std::vector<config::ConfigRow06> rows;
    for (int id : {1, 2, 3}) {
      config::ConfigRow06 r;
      r.SetColumn0(id);
      // Row 1 holds 10, 11 and 12 in columns 2 to 4, and row 2 holds 20, 22 and 24. Row 3 has a
      // zero in column 2, which is the case where the area keeps its own values.
      r.SetColumn2(id == 3 ? 0 : 10 * id);
      r.SetColumn3(11 * id);
      r.SetColumn4(12 * id);
      rows.push_back(r);
    }
    areas->SetRows(rows);
    // Read before the new table is set, as the destructor needs the old one.
    previous06_ = config::ConfigTables::GetConfigTable06();
    config::ConfigTables::SetConfigTable06(areas);
    auto names = std::make_shared<config::ConfigTable53>();
    std::vector<config::ConfigRow53> nameRows;
    for (int id : {101, 102}) {
      config::ConfigRow53 r;
      r.SetId(id);
      // Name 101 leads to text 1010 and name 102 to text 1020, the two ids the text source below
      // answers. Other ids give an empty string.
      r.SetNameTextId(id * 10);
      nameRows.push_back(r);
    }
    names->SetRows(nameRows);
    previous53_ = config::ConfigTables::GetConfigTable53();
    config::ConfigTables::SetConfigTable53(names);
    character::AreaSystem::GetInstance().Clear();
    previousText_ = settings::ConfigText::GetTextSource();
    settings::ConfigText::SetTextSource(
        [](int id) { return std::string(id == 1010 ? "North" : id == 1020 ? "Yard" : ""); });
  }
  ~MapAreas() override {
    settings::ConfigText::SetTextSource(previousText_);
    // The areas go while the tables of the test are still set. Destroying an area also takes it
    // out of the name list and the area system.
    for (auto& go : objects_) Object::DestroyImmediate(go.get());
    config::ConfigTables::SetConfigTable06(previous06_);
    config::ConfigTables::SetConfigTable53(previous53_);
    character::AreaSystem::GetInstance().Clear();
  }
  // Without a collider the object gets no box and size is unused. The ids are set after the
  // component is added, so they must be in place before StartAll().
  Ref<MapAreaVolume> Area(const std::string& name, int id, int nameId, Vector3 centre, Vector3 size, bool collider = true) {
    Ref<GameObject> go = collider ? Box(name, centre, size)->gameObject() : Object(name, centre);
    objects_.push_back(go);
    Ref<MapAreaVolume> area = go->AddComponent<MapAreaVolume>();
    area->areaId = id;
    area->nameId = nameId;
    // A value that no row holds, so a test can tell whether the row has replaced it.
    area->zoneValue1 = 7;
    return area;
  }
  void StartAll() { player_.Tick(); }

  std::vector<Ref<GameObject>> objects_;
  std::shared_ptr<config::ConfigTable06> previous06_;
  std::shared_ptr<config::ConfigTable53> previous53_;
  settings::ConfigText::TextSource previousText_ = nullptr;
  engine::Player player_{std::make_shared<engine::ManualClock>()};
};

TEST_F(MapAreas, OfOverlappingAreasTheFirstToJoinNamesThePoint) {
  // North covers x = -5 to 5 and Yard x = -1 to 9. So x = 3 lies in both, x = 8 only in Yard and x
  // = 40 in neither.
  Ref<MapAreaVolume> first = Area("North", 1, 101, {0, 0, 0}, {10, 10, 10});
  Ref<MapAreaVolume> second = Area("Yard", 2, 102, {4, 0, 0}, {10, 10, 10});
  StartAll();
  const std::string northName = settings::ConfigText::GetNameText(config::ConfigTables::GetConfigTable53().get(), 101);
  const std::string yardName = settings::ConfigText::GetNameText(config::ConfigTables::GetConfigTable53().get(), 102);
  ASSERT_EQ(northName, "North");
  ASSERT_EQ(yardName, "Yard");
  EXPECT_EQ(GameMain::FindAreaName({3, 0, 0}), northName);
  EXPECT_EQ(GameMain::FindAreaName({8, 0, 0}), yardName);
  EXPECT_FALSE(GameMain::FindAreaName({40, 0, 0}));
  EXPECT_EQ(first->zoneValue1, 10) << "the row's values";
  // Column 4 of row 2, 12 * 2.
  EXPECT_EQ(second->zoneValue3, 24);

  const auto& registered = character::AreaSystem::GetInstance().GetAreas();
  ASSERT_EQ(registered.size(), 2u);
  EXPECT_EQ(registered[0].areaId, 1);
  EXPECT_EQ(registered[0].nameId, 101);
  EXPECT_FALSE(first->gameObject()->GetComponent<Collider>()->enabled()) << "the collider only gave the shape";

  Object::DestroyImmediate(first->gameObject().get());
  // Dropped from the list as well, so that the destructor does not destroy the same object again.
  objects_.erase(objects_.begin());
  EXPECT_EQ(GameMain::FindAreaName({3, 0, 0}), yardName) << "gone from the list";
  EXPECT_EQ(character::AreaSystem::GetInstance().GetAreas().size(), 1u);
}

// The battle camera walking through the scene's areas: the context, which the
// battle views read the area name from, follows the first area holding the camera.
TEST_F(MapAreas, TheBattleCamerasAreaIsWrittenToTheBattleContextWhenItChanges) {
  Area("North", 1, 101, {0, 0, 0}, {10, 10, 10});
  Area("Yard", 2, 102, {4, 0, 0}, {10, 10, 10});
  StartAll();
  battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
  battle::BattleManager& manager = battle::BattleManager::Begin();
  Ref<GameObject> camera = Object("BattleCamera", {40, 0, 0});
  objects_.push_back(camera);
  manager.SetCameraTransform(camera->transform());
  character::CameraAreaTracker& tracker = character::CameraAreaTracker::GetInstance();
  tracker.Init();

  struct Case {
    Vector3 at;
    int32_t area;
    int changes;
  } cases[] = {{{40, 0, 0}, 0, 0}, {{3, 0, 0}, 1, 1}, {{3, 1, 0}, 1, 1}, {{8, 0, 0}, 2, 2}, {{40, 0, 0}, 0, 3}};
  for (const Case& c : cases) {
    camera->transform()->SetPosition(c.at);
    tracker.Update();
    EXPECT_EQ(battle::ActiveBattle::GetContext()->GetAreaId(), c.area) << c.at.x;
    EXPECT_EQ(tracker.Changes(), c.changes) << c.at.x;
  }
  // An id written by another hand stays until the camera's area changes.
  battle::ActiveBattle::GetContext()->SetAreaId(7);
  // The camera is still at x = 40 with no area, as in the last case. The tracker goes by its own
  // last area and not by the id in the context, so the 7 is not overwritten.
  tracker.Update();
  EXPECT_EQ(battle::ActiveBattle::GetContext()->GetAreaId(), 7);

  battle::BattleManager::End();
  battle::ActiveBattle::Clear();
  tracker.Update();  // no battle: nothing to write, nothing fails
  EXPECT_EQ(tracker.Changes(), 3);
}

TEST_F(MapAreas, AZeroColumnKeepsThePrefabValuesAndAMissingColliderOnlyJoinsTheList) {
  kestrel::testing::LogCapture log;
  Ref<MapAreaVolume> zero = Area("Zero", 3, 101, {0, 0, 0}, {2, 2, 2});
  // The list and the registration are separate: without a collider there is no shape to register,
  // but the area can still join the list.
  Ref<MapAreaVolume> bare = Area("Bare", 1, 102, {20, 0, 0}, {}, false);
  StartAll();
  EXPECT_EQ(log.Count(LogType::Warning, "Zero"), Log::kVerbose ? 1u : 0u);
  EXPECT_EQ(zero->zoneValue1, 7) << "the prefab's value";
  EXPECT_NE(zero->GetRegistration(), 0) << "still registered";
  EXPECT_EQ(log.Count(LogType::Error, "Bare"), 1u);
  EXPECT_TRUE(bare->IsListed());
  EXPECT_EQ(bare->GetRegistration(), 0);

  // The reverse case: the row decides whether an area is listed and the collider whether it is
  // registered. The table is removed only after the first two areas have started.
  config::ConfigTables::SetConfigTable06(nullptr);
  Ref<MapAreaVolume> unloaded = Area("Unloaded", 1, 101, {40, 0, 0}, {2, 2, 2});
  StartAll();
  EXPECT_FALSE(unloaded->IsListed()) << "no table: not in the list";
  EXPECT_NE(unloaded->GetRegistration(), 0);
}

}  // namespace
}  // namespace kestrel::world::testing
