// The scout car in a running battle: destroying and restoring it, its view
// from the scene prefab pool, retrieval, speed and disabling statuses, the
// camera shake under the server's control and the view timer's event.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "battle/session/CameraRig.h"
#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "core/Callback.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/PackedIdUtil.h"
#include "ecs/EntityWorldHost.h"
#include "settings/ScenePrefabPool.h"
#include "support/LogCapture.h"
#include "ui/panels/hints/HintCenter.h"
#include "world/level/LevelFixture.h"
#include "world/objects/SceneItem.h"

namespace kestrel::world::testing {
namespace {

struct Hints final : ui::HintHandler {
  std::vector<int> shown;
  void Show(const ui::HintRequest& r, bool) override { shown.push_back(r.Id); }
};

struct Operator final : IDroneOperator {
  int index = 3;
  bool busy = false;
  int GetPlayerIndex() const override { return index; }
  bool IsOperatorBusy() const override { return busy; }
};

class CarTest : public LevelTest {
 protected:
  static constexpr int kConfig = 301;  // a physics-object and a throwable row
  CarTest() {
    config::testing::LoadSampleTables();
    dir_.Write("settings/SceneSettings.asset",
               R"({"kind": "settings", "type": "SceneSettings", "name": "Scene", "fields": {"Effects": {"DestructionEffects": [{"Name": "", "Value": 1}]}}})");
    ui::HintCenter::RegisterHandler(hints, 0, false);
    for (int i : {23, 67}) EventMessenger::AddListener(EventIds::kValues[i], counters[i == 23 ? 0 : 1]);
    Context().ObjectDestroyed.Add(destroyed);
    LiveAt(1);
  }
  ~CarTest() override {
    Session().SetFocus(nullptr);
    car.reset();
    for (int i : {23, 67}) EventMessenger::RemoveListener(EventIds::kValues[i], counters[i == 23 ? 0 : 1]);
    ui::HintCenter::ClearHandlers();
    settings::ScenePrefabPool::Clear();
    config::ConfigTables::Clear();
  }
  void Build() {
    car = std::make_unique<SceneItem>(0, 1, ecs::PackedId(PackedIdUtil::Compose(9, 3, 0, 7)), kConfig, &tool);
  }
  void View() {
    Session().SetFocus(car.get());
    car->Attach(pose);
  }

  settings::ScoutDroneSettings tool;
  Hints hints_;
  std::shared_ptr<Hints> hints = std::shared_ptr<Hints>(&hints_, [](Hints*) {});
  int events[2] = {0, 0};
  Callback<> counters[2] = {Callback<>([this] { ++events[0]; }), Callback<>([this] { ++events[1]; })};
  std::vector<std::pair<int32_t, ecs::PackedId>> destroyedEvents;
  battle::ContextEvent<int32_t, ecs::PackedId>::HandlerType destroyed{
      [this](int32_t code, ecs::PackedId id) { destroyedEvents.emplace_back(code, id); }};
  battle::CameraPose pose;
  std::unique_ptr<SceneItem> car;
};

TEST_F(CarTest, AMissingRowOrToolLeavesTheCarUnbuilt) {
  kestrel::testing::LogCapture log;
  SceneItem noRow(0, 1, ecs::PackedId(1), 999, &tool);
  SceneItem noTool(0, 1, ecs::PackedId(2), kConfig, nullptr);
  EXPECT_FALSE(noRow.IsBuilt());
  EXPECT_FALSE(noTool.IsBuilt());
  EXPECT_EQ(log.Count(engine::LogType::Error, "not built"), 2u) << log.Dump();
  Build();
  EXPECT_TRUE(car->IsBuilt());
  EXPECT_EQ(car->GetOwnerSlot(), 3);
  EXPECT_EQ(GameMain::GetInstance().FindObject(car->GetId()), car.get());
  ecs::EntityWorld& world = ecs::EntityWorldHost::GetWorld();
  const ecs::EntityId entity = car->GetEntity();
  EXPECT_TRUE(world.IsAlive(entity)) << "the car's entity";
  car->Release();
  EXPECT_FALSE(world.IsAlive(entity));
  car.reset();
  EXPECT_EQ(GameMain::GetInstance().FindObject(ecs::PackedId(PackedIdUtil::Compose(9, 3, 0, 7))), nullptr)
      << "the car leaves the registry when it goes";
}

TEST_F(CarTest, DestroyingWhileViewedHintsAndRestoringBringsTheViewBackHidden) {
  Build();
  car->Activate(0.5f);
  ASSERT_NE(car->GetViewComponent(), nullptr);
  EXPECT_TRUE(car->GetViewComponent()->shown);
  EXPECT_EQ(car->GetController(), &car->GetRemoteController());

  car->SetDestroyed(false);
  EXPECT_TRUE(destroyedEvents.empty()) << "the same value does nothing";

  car->SetDestroyed(true);  // nobody looks through it
  EXPECT_TRUE(hints_.shown.empty());
  EXPECT_EQ(events[0], 0);
  EXPECT_EQ(car->GetViewComponent(), nullptr);
  EXPECT_EQ(car->GetController(), nullptr);
  EXPECT_EQ(destroyedEvents, (std::vector<std::pair<int32_t, ecs::PackedId>>{{0, car->GetId()}}));
  EXPECT_EQ(settings::ScenePrefabPool::Parked(std::hash<std::string>()("objects/grenade")), 1u) << "the view is pooled";

  car->SetDestroyed(false);
  ASSERT_NE(car->GetViewComponent(), nullptr) << "the pooled view comes back";
  EXPECT_FALSE(car->GetViewComponent()->shown) << "hidden";
  EXPECT_EQ(car->GetController(), &car->GetRemoteController());

  View();
  car->SetDestroyed(true);
  EXPECT_EQ(hints_.shown, std::vector<int>{SceneItem::kDestroyedHint});
  EXPECT_EQ(events[0], 1);
  car->SetDestroyed(true);
  EXPECT_EQ(events[0], 1) << "no second time";
}

TEST_F(CarTest, OnlyTheOwnerRetrievesAnActiveCarInReachAndInSight) {
  Build();
  car->SetPosition({0, 0, 1.5f});
  EXPECT_FALSE(car->CanRetrieve(3, {}, {0, 0, 1})) << "stowed";
  car->Activate(0);
  car->SetPosition({0, 0, 1.5f});
  EXPECT_TRUE(car->CanRetrieve(3, {}, {0, 0, 1}));
  EXPECT_FALSE(car->CanRetrieve(4, {}, {0, 0, 1})) << "another player";
  EXPECT_FALSE(car->CanRetrieve(3, {}, {0, 0, -1})) << "looking away";
  Ref<BoxCollider> wall = Box("wall", {0, 0, 0.75f}, {2, 2, 0.1f});
  EXPECT_FALSE(car->CanRetrieve(3, {}, {0, 0, 1})) << "behind a wall";
  engine::Object::DestroyImmediate(wall->gameObject().get());
  car->SetDestroyed(true);
  EXPECT_FALSE(car->CanRetrieve(3, {}, {0, 0, 1})) << "destroyed";
}

TEST_F(CarTest, StatusesSlowAndDisableTheCar) {
  Build();
  Operator owner;
  car->Activate(0);
  car->TakeLocalControl(SceneItem::kModeC);
  EXPECT_TRUE(car->GetLocalController().GetFirstMode());
  car->SetOperator(&owner, 1);
  EXPECT_TRUE(car->CanUseAction());
  EXPECT_FLOAT_EQ(car->GetMaxSpeed(), tool.MaxSpeed);
  car->GetStatus().SetValue(41, 1);
  EXPECT_FLOAT_EQ(car->GetMaxSpeed(), tool.MaxSpeed / 2);
  for (int key : {7, 26}) {
    car->GetStatus().SetValue(key, 1);
    EXPECT_TRUE(car->IsDisabled()) << key;
    EXPECT_FALSE(car->CanUseAction()) << key;
    car->GetStatus().SetValue(key, 0);
  }
  Operator other;
  other.index = 4;
  car->SetOperator(&other, 0);
  EXPECT_EQ(car->GetOperator(), &owner) << "only the operator clears itself";
  car->SetOperator(&other, 1);
  EXPECT_FALSE(car->CanUseAction()) << "not the owner";
}

TEST_F(CarTest, TheShakeRunsOnlyUnderTheServersControlForAFifthOfASecond) {
  Build();
  car->Activate(0);
  View();
  car->SetAimRotation(engine::Quaternion::Euler(0, 0, 5));
  car->TakeLocalControl(SceneItem::kModeA);
  car->LateUpdatePose(pose);
  EXPECT_FALSE(car->IsShaking()) << "not while driven here";
  car->ReleaseToRemoteControl();
  car->LateUpdatePose(pose);
  EXPECT_TRUE(car->IsShaking());
  EXPECT_EQ(car->GetViewComponent()->shakes, 1);
  EXPECT_LE(std::fabs(pose.rotation.eulerAngles().z - 360 * (pose.rotation.eulerAngles().z > 180)), 2.0f);
  car->SetAimRotation(engine::Quaternion::identity());
  for (int i = 0; i < 3; ++i) {
    Frame(0.1);
    car->LateUpdatePose(pose);
  }
  EXPECT_FALSE(car->IsShaking()) << "over after 0.2 s";
  EXPECT_EQ(car->GetViewComponent()->shakes, 1);
}

TEST_F(CarTest, TheViewEventComesOnceSevenSecondsIntoTheView) {
  Build();
  car->Activate(0);
  View();
  EXPECT_FALSE(car->GetViewComponent()->bodyVisible) << "hidden from its own viewer";
  EXPECT_TRUE(pose.ownSettings);
  LiveAt(7.5f);
  car->UpdatePose(pose);
  EXPECT_EQ(events[1], 0);
  LiveAt(8.5f);
  car->UpdatePose(pose);
  car->UpdatePose(pose);
  EXPECT_EQ(events[1], 1);
  car->Detach(pose);
  EXPECT_TRUE(car->GetViewComponent()->bodyVisible);
  EXPECT_EQ(car->GetViewComponent()->leaves, 1);
}

}  // namespace
}  // namespace kestrel::world::testing
