// The scout drone's two hot paths. The driving frame (input, drive step, the
// body's move over a floor, the position command and the pose reporter)
// beside the body's bare Move of the same motion; and the device weapon's
// target search over 30 enemy characters in view beside the raw line casts
// from the camera to each character's bone. Time and heap allocations per
// frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CharacterBenchWorld.h"
#include "character/remote_device/FakeDevice.h"
#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "character/core/Character.h"
#include "character/remote_device/DeviceMagazine.h"
#include "character/remote_device/DeviceWeapon.h"
#include "character/remote_device/LocalDeviceController.h"
#include "config/ConfigTables.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/PackedIdUtil.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "presentation/views/CharacterBodyView.h"
#include "settings/ToolAssets.h"
#include "support/CountingAllocator.h"

namespace kestrel::character {
namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {}})";
constexpr int kCharacters = 30;
constexpr int kWeapon = 7001;

/// The test's bare car, standing on the floor; the bench's characters are all of team 0: enemies.
struct Car final : testing::FakeDevice {
  Car() {
    position = {0, 0.15f, 0};
    team = 1;
  }
  // The drive is measured without the weapon's kick on the aim.
  engine::Vector2 GetRecoil() const override { return {}; }
  void SetRecoil(engine::Vector2) override {}
};

struct Player final : battle::IBattleAgent {
  explicit Player(Character* c) : character(c) {}
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return character; }
  Character* character;
};

/// A battle with a floor and a car; for the weapon, 30 enemies in front of the battle camera.
struct Scene : testing::CharacterBenchWorld {
  explicit Scene(bool characters, std::shared_ptr<engine::ManualClock> manual = nullptr)
      : CharacterBenchWorld(kSettings, characters ? kCharacters : 0, 0, manual), clock(std::move(manual)) {
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    floor = engine::GameObject::Create("floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({1000, 1, 1000});
    camera = engine::GameObject::Create("camera");
    camera->AddComponent<engine::Camera>()->SetFarClipPlane(100);
    battle::BattleManager::GetInstance()->mainCamera = camera->GetComponent<engine::Camera>();
    tool.GroundFriction = 4;
    tool.EngineAcceleration = 6;
    car.tool = &tool;
    for (size_t i = 0; i < spawns.size(); ++i) {
      auto c = Character::Create(*spawns[i], true);
      auto* view = dynamic_cast<presentation::CharacterBodyView*>(c->GetView());
      auto zone = engine::GameObject::Create(presentation::CharacterBodyView::kHitZoneBones[2]);
      zone->AddComponent<engine::SphereCollider>();
      zone->transform()->SetParent(view->transform());
      for (const char* name : presentation::CharacterBodyView::kExtraBones)
        engine::GameObject::Create(name)->transform()->SetParent(zone->transform());
      view->Init();
      c->GetViewBones().at(0)->SetPosition({static_cast<float>(i % 10) - 5, 1, 5 + static_cast<float>(i / 10)});
      bones.push_back(c->GetViewBones().at(0));
      players.push_back(std::make_unique<Player>(c.get()));
      battle::ActiveBattle::GetContext()->GetPlayers()[static_cast<int>(i + 1)] = players.back().get();
      made.push_back(std::move(c));
    }
    engine::Physics::SyncTransforms();
  }
  ~Scene() {
    controller.reset();
    DeviceBodyPool::Clear();
    battle::ActiveBattle::GetContext()->GetPlayers().clear();
    for (auto& c : made) c->Destroy();
    engine::Object::DestroyImmediate(floor.get());
    engine::Object::DestroyImmediate(camera.get());
    if (body) engine::Object::DestroyImmediate(body->gameObject().get());
    battle::InputState::GetInstance().ResetAll();
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
  }
  engine::Ref<engine::CharacterController> Body() {
    auto go = engine::GameObject::Create("body");
    go->transform()->SetPosition(car.position);
    body = go->AddComponent<engine::CharacterController>();
    body->SetHeight(0.2f);
    body->SetRadius(0.1f);
    return body;
  }
  std::shared_ptr<engine::ManualClock> clock;  // null: the steady clock
  settings::ScoutDroneSettings tool;
  Car car;
  std::unique_ptr<LocalDeviceController> controller;
  engine::Ref<engine::GameObject> floor, camera;
  engine::Ref<engine::CharacterController> body;
  std::vector<std::unique_ptr<Character>> made;
  std::vector<std::unique_ptr<Player>> players;
  std::vector<engine::Ref<engine::Transform>> bones;
};

// Both run 60 Hz frames on a manual clock: on the steady clock a frame's
// delta is the few microseconds since the last, and the car would barely move.
void DrivingFrame(benchmark::State& state) {
  Scene scene(false, std::make_shared<engine::ManualClock>());
  DeviceBodyPool::Release(scene.Body());
  scene.controller = std::make_unique<LocalDeviceController>(scene.car);
  scene.controller->OnActivate();
  scene.controller->EnterControl();
  battle::InputState::GetInstance().Move = {0.3f, 1};
  testing::FrameWindow<20000> window;
  for (auto _ : state) {
    scene.clock->AdvanceSeconds(1.0 / 60);
    scene.player.Tick();
    scene.controller->HandleControlInput();
    scene.controller->UpdateControl();
    window.Next();
  }
  window.Report(state);
}
BENCHMARK(DrivingFrame)->Iterations(20000);

// The body's move alone: the car's top speed along the same input, pressed down.
void DrivingFrame_Baseline(benchmark::State& state) {
  Scene scene(false, std::make_shared<engine::ManualClock>());
  engine::Ref<engine::CharacterController> body = scene.Body();
  const Vector3 step = Vector3(0.3f, -0.1f, 1).normalized() * (scene.car.GetMaxSpeed() / 60.0f);
  testing::FrameWindow<20000> window;
  for (auto _ : state) {
    scene.clock->AdvanceSeconds(1.0 / 60);
    scene.player.Tick();
    benchmark::DoNotOptimize(body->Move(step));
    window.Next();
  }
  window.Report(state);
}
BENCHMARK(DrivingFrame_Baseline)->Iterations(20000);

void DeviceWeaponScan(benchmark::State& state) {
  Scene scene(true);
  config::WeaponRow row;
  row.SetId(kWeapon);
  row.SetColumn11(50);
  row.SetColumn19(5);
  row.SetTotalRounds(10);
  std::vector<config::WeaponRow> rows{row};
  config::ConfigTables::GetWeaponTable()->SetRows(std::move(rows));
  DeviceMagazine magazine(kWeapon);
  scene.car.gauge = &magazine;
  scene.controller = std::make_unique<LocalDeviceController>(scene.car);
  scene.controller->EnterControl();
  DeviceWeapon& weapon = *scene.controller->GetWeapon();
  testing::FrameWindow<5000> window;
  for (auto _ : state) {
    weapon.UpdateTargets();
    benchmark::DoNotOptimize(weapon.GetTargets().size());
    window.Next();
  }
  state.counters["targets"] = static_cast<double>(weapon.GetTargets().size());
  window.Report(state);
}
BENCHMARK(DeviceWeaponScan)->Iterations(5000);

void DeviceWeaponScan_Baseline(benchmark::State& state) {
  Scene scene(true);
  const Vector3 eye = scene.camera->transform()->position();
  testing::FrameWindow<5000> window;
  for (auto _ : state) {
    int clear = 0;
    for (const auto& bone : scene.bones) clear += engine::Physics::Linecast(eye, bone->position(), 0) ? 0 : 1;
    benchmark::DoNotOptimize(clear);
    window.Next();
  }
  window.Report(state);
}
BENCHMARK(DeviceWeaponScan_Baseline)->Iterations(5000);

}  // namespace
}  // namespace kestrel::character
