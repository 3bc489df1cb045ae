// The emitters' floor relation to the battle camera over real line casts, the
// map's floor heights and the sound engine stand-in.

#include "battle/audio/EmitterFloorTracker.h"

#include <gtest/gtest.h>

#include "battle/BattleManager.h"
#include "battle/audio/BattleAudio.h"
#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "config/tables/map_tables.gen.h"
#include "engine/Resources.h"
#include "engine/physics/PhysicsFixture.h"
#include "platform/SoundIds.h"
#include "platform/SoundStandIn.h"
#include "settings/ThresholdList.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::battle {
namespace {

using engine::GameObject;
using engine::Vector3;
using settings::ThresholdList;

// Places a camera, emitters and sometimes a wall in a physics scene and checks which floor
// relation the tracker reports for each emitter. Relation 0 means no floor between them that
// matters, 1 one floor below the camera, 2 one floor above, and 3 two floors away in either
// direction. A test registers emitters, moves things and calls the fixture's Update, which returns
// just the parameter settings added by that one pass. Floor heights, resource root and tracker are
// global, so the fixture sets them up and puts them back.
class EmitterFloorTrackerTest : public engine::testing::PhysicsTest {
 protected:
  // The old resource root is saved in the initialiser, before the body replaces it. The settings
  // file must lie under the new root before a sight query needs its layer mask; mask 1 stands for
  // layer 0 alone.
  EmitterFloorTrackerTest() : previousRoot_(engine::Resources::Root()) {
    engine::Resources::SetRoot(dir_.path());
    dir_.Write("settings/BattleSettings.asset",
               R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
                   "PhysicsQuerySettings": {"SightBlockingLayers": 1}}})");
    // Floors start at 3 and 6; heights less than 1 apart count as one floor.
    config::ConfigRow54* map = config::ConfigTables::GetConfigTable54()->GetRow(11);
    // The heights are given out of order on purpose of the case that the row need not be sorted.
    // Row 11 is filled before ThresholdList loads map 11.
    map->SetFloorHeights("[6, 3]");
    map->SetFloorTolerance(1.0f);
    ThresholdList::Load(11);
    BattleManager::Begin();
    camera_ = Object("camera", {0, 1, 0});
    BattleManager::GetInstance()->SetCameraTransform(camera_->transform());
  }
  // Resources are unloaded while the temporary directory still exists, and only then does the
  // previous root return.
  ~EmitterFloorTrackerTest() override {
    Tracker().Clear();
    BattleManager::End();
    ThresholdList::Reset();
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot_);
  }
  static EmitterFloorTracker& Tracker() { return EmitterFloorTracker::GetInstance(); }
  /// The floor parameter settings made by one update of the tracker.
  std::vector<platform::ParameterSetting> Update() {
    const size_t before = engine.parameters().size();
    Tracker().Update();
    const std::vector<platform::ParameterSetting> all = engine.parameters();
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
  }
  // Builds the expected setting: parameter 15 for an emitter registered with the flag, 14
  // otherwise, with the relation as a float and bound to that emitter.
  static platform::ParameterSetting Report(const engine::Ref<GameObject>& emitter, int relation, bool flag = false) {
    return {platform::SoundParameterIds::Get(flag ? 15 : 14), static_cast<float>(relation), emitter->GetInstanceID()};
  }

  config::testing::ScopedSampleTables tables;
  kestrel::testing::TempDir dir_;
  std::filesystem::path previousRoot_;
  platform::testing::ScopedSoundStandIn sound;
  platform::SoundEngineStandIn& engine = *sound.standIn;
  engine::Ref<GameObject> camera_;
};

TEST_F(EmitterFloorTrackerTest, TheRelationComesFromHeightSightAndFloors) {
  struct Case {
    const char* what;
    Vector3 camera;
    float emitterY;
    bool walled;
    int relation;
  };
  // A clear line of sight gives 0 at any height, as the fourth case shows. Behind the wall,
  // heights 1 and 1.5 differ by less than the tolerance of 1. Heights 1 and 4 have the floor start
  // at 3 between them, giving 2, and 1 and 7 have both 3 and 6, giving 3. The last two cases pin
  // the lift: 2.95 reaches 3 and 2.9 does not, so it lies between about 0.05 and 0.1.
  const Case cases[] = {
      {"within the tolerance behind a wall", {0, 1, 0}, 1.5f, true, 0},
      {"beyond the tolerance on the same floor", {0, 0, 0}, 2.5f, true, 0},
      {"one floor above", {0, 1, 0}, 4, true, 2},
      {"one floor above but in sight", {0, 1, 0}, 4, false, 0},
      {"two floors above", {0, 1, 0}, 7, true, 3},
      {"one floor below", {0, 4, 0}, 0, true, 1},
      {"two floors below", {0, 7, 0}, 1, true, 3},
      {"lifted onto the boundary counts as the floor above", {0, 0, 0}, 2.95f, true, 2},
      {"lifted just short of the boundary", {0, 0, 0}, 2.9f, true, 0},
  };
  auto wall = Box("wall", {5, 0, 0}, {1, 100, 100});
  for (const Case& c : cases) {
    camera_->transform()->SetPosition(c.camera);
    // The wall stands between camera and emitter in every case. Layer 3 is outside the sight mask,
    // so moving it there opens the view without removing the box.
    wall->gameObject()->SetLayer(c.walled ? 0 : 3);
    auto emitter = Object("emitter", {10, c.emitterY, 0});
    // The line casts work on the physics scene, so moved transforms are passed on to it before the
    // tracker runs.
    engine::Physics::SyncTransforms();
    Tracker().Register({emitter, false});
    EXPECT_EQ(Update(), std::vector{Report(emitter, c.relation)}) << c.what;
    // Taken out so that the next case's Update reports a single emitter.
    Tracker().Unregister(emitter.get());
    engine::Object::DestroyImmediate(emitter.get());
  }
}

TEST_F(EmitterFloorTrackerTest, ReportsOnlyChangesAndAgainAfterEveryRegistration) {
  auto wall = Box("wall", {5, 0, 0}, {1, 100, 100});
  auto plain = Object("plain", {10, 1, 0});
  auto flagged = Object("flagged", {10, 4, 0});
  engine::Physics::SyncTransforms();
  BattleAudio::RegisterEmitter(plain, false);
  BattleAudio::RegisterEmitter(flagged, true);
  EXPECT_TRUE(Tracker().Contains(plain.get()));
  EXPECT_EQ(Update(), (std::vector{Report(plain, 0), Report(flagged, 2, true)})) << "the first update reports 0 too";
  // Nothing moved since the last pass, so nothing is sent.
  EXPECT_TRUE(Update().empty());

  // Height 7 passes the floor start at 6 as well, so the relation goes from 2 to 3. The unmoved
  // emitter is not reported again.
  flagged->transform()->SetPosition({10, 7, 0});
  EXPECT_EQ(Update(), std::vector{Report(flagged, 3, true)});

  // A caller's fresh entry claims 0 was reported; the parameter is set anyway.
  Tracker().Register({plain, false, 0});
  EXPECT_EQ(Update(), std::vector{Report(plain, 0)});

  BattleAudio::UnregisterEmitter(plain);
  EXPECT_FALSE(Tracker().Contains(plain.get()));
  // One entry is left, which shows that registering plain a second time replaced its entry and did
  // not add another.
  EXPECT_EQ(Tracker().Count(), 1);
  BattleAudio::UnregisterEmitter(plain);  // no longer there: nothing
  EXPECT_EQ(Tracker().Count(), 1);
}

TEST_F(EmitterFloorTrackerTest, GoneEmittersAndAMissingCameraReportNothing) {
  kestrel::testing::LogCapture log;
  // A missing emitter is refused with key 0 and one logged error, and no entry is made.
  EXPECT_EQ(Tracker().Register({nullptr, false}), 0);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(Tracker().Count(), 0);

  auto emitter = Object("emitter", {10, 7, 0});
  auto gone = Object("gone", {10, 7, 0});
  Tracker().Register({emitter, false});
  Tracker().Register({gone, false});
  // Destroyed without being unregistered, so the tracker itself has to cope with the dead entry.
  engine::Object::DestroyImmediate(gone.get());
  BattleManager::GetInstance()->SetCameraTransform(nullptr);
  EXPECT_TRUE(Update().empty());

  BattleManager::GetInstance()->SetCameraTransform(camera_->transform());
  // The pass without a camera did not use up the first report. There is no wall in this test, so
  // the relation is 0 although the emitter is 6 units higher.
  EXPECT_EQ(Update(), std::vector{Report(emitter, 0)}) << "only the live emitter (in sight), once a camera is there";
}

}  // namespace
}  // namespace kestrel::battle
