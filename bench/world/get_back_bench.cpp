// The retrieve check of a frame over 10, 50 and 200 objects (half in the
// reach-and-sight check, half in the reach, stand point and path check, each
// with its view's colliders switched around the tests) beside the same
// physics queries called directly, on a floor with a few boxes about.
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/context/SceneObjectInterfaces.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "core/PackedIdUtil.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "world/queries/PhysicsQuery.h"
#include "world/scene_objects/GetBackChecker.h"
#include "world/scene_objects/PhysicsObjectView.h"

using namespace kestrel;
using engine::Vector3;

namespace {

// Runs the retrieve checks on a small physics scene and repeats their underlying queries by hand
// for comparison. A Scene installs the battle context and session, builds the floor and boxes, and
// Make then adds matching pairs of check input and target. Both benchmarks walk those pairs by
// index and choose the check by whether the index is even or odd. The switch passed to the checker
// only counts, so the collider toggling costs next to nothing; its count is zero whenever disables
// and enables balance.
struct Switch final : world::IColliderSwitch {
  int off = 0;
  void EnableColliders() override { --off; }
  void DisableColliders() override { ++off; }
};

// Carries just an entity, an id and a position. It has no data row and no owner, so both getters
// return null, and spawning, despawning or destroying it has no effect.
struct Model final : battle::ISceneObject {
  ecs::EntityId entity;
  ecs::PackedId id;
  Vector3 position;
  ecs::EntityId& GetEntityRef() override { return entity; }
  ecs::PackedId GetId() const override { return id; }
  Vector3 GetPosition() const override { return position; }
  const config::PhysicsObjectRow* GetData() const override { return nullptr; }
  void Spawn(const Vector3&, const engine::Quaternion&) override {}
  battle::IBattleCharacter* GetOwnerCharacter() override { return nullptr; }
  void Destroy() override {}
  void Despawn() override {}
};

// The id comes from the model, so the two cannot disagree. GetModel is const but must return a
// mutable pointer; the cast is sound for targets that are not const objects themselves, as those
// in Scene::targets are.
struct Target final : battle::IWorldObject {
  Model model;
  ecs::PackedId GetId() const override { return model.id; }
  battle::ISceneObject* GetModel() const override { return const_cast<Model*>(&model); }
};

// The context and session are process-wide, and the destructor clears them, so two scenes must not
// be alive at once.
struct Scene {
  Scene() {
    engine::Debug::SetLogEnabled(false);
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    // The session is built on the context, which therefore has to be set first.
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    floor = engine::GameObject::Create("Floor");
    floor->AddComponent<engine::BoxCollider>()->SetSize({100, 1, 100});
    // The floor is one unit thick and centred at -0.5, so its top lies at y = 0, where the unit
    // boxes centred at 0.5 stand.
    floor->transform()->SetPosition({0, -0.5f, 0});
    for (int i = 0; i < 8; ++i) {
      auto box = engine::GameObject::Create("Box");
      box->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
      // The eight boxes run from x = -12 to x = 9 in steps of 3, at z = 6, beyond the check points
      // that Make lays out.
      box->transform()->SetPosition({static_cast<float>(i * 3 - 12), 0.5f, 6});
      boxes.push_back(box);
    }
    // Brings the physics side up to date with the positions just set, as no simulation step runs
    // before the queries.
    engine::Physics::SyncTransforms();
  }
  ~Scene() {
    for (auto& t : checkTransforms) engine::Object::DestroyImmediate(t);
    for (auto& b : boxes) engine::Object::DestroyImmediate(b);
    engine::Object::DestroyImmediate(floor);
    battle::ActiveBattle::Clear();
  }
  void Make(int n) {
    for (int i = 0; i < n; ++i) {
      auto t = engine::GameObject::Create("Check");
      // Twenty points to a row, 0.2 apart, with rows 0.1 apart. The integer division picks the
      // row: i = 45 gives x = -1.0 and z = 1.2.
      t->transform()->SetPosition({(i % 20) * 0.2f - 2.0f, 1.5f, 1.0f + (i / 20) * 0.1f});
      checkTransforms.push_back(t);
      world::GetBackCheckInput in;
      in.EyePos = {0, 1.6f, 0};
      in.EyeDir = {0, 0, 1};
      in.StandPos = {0, 0, 0.5f};
      in.TargetPos = t->transform()->position();
      // The input refers to the object's transform, so checkTransforms keeps the object for the
      // life of the scene.
      in.GetbackCheckTrans = t->transform();
      in.CharHeight = 1.8f;
      inputs.push_back(in);
      // One target is added per input; both benchmarks rely on the same index naming a pair.
      targets.emplace_back();
      targets.back().model.id = ecs::PackedId(PackedIdUtil::Compose(24, 4, 1, 2));
      targets.back().model.position = t->transform()->position();
    }
  }
  engine::Ref<engine::GameObject> floor;
  std::vector<engine::Ref<engine::GameObject>> boxes;
  std::vector<engine::Ref<engine::GameObject>> checkTransforms;
  std::vector<world::GetBackCheckInput> inputs;
  std::deque<Target> targets;
};

void RetrieveCheck(benchmark::State& state) {
  Scene scene;
  scene.Make(static_cast<int>(state.range(0)));
  Switch colliders;
  for (auto _ : state) {
    for (size_t i = 0; i < scene.inputs.size(); ++i) {
      // Working on a copy keeps a change made by a check out of the next pass. The baseline copies
      // too, so both pay for it.
      world::GetBackCheckInput in = scene.inputs[i];
      if (i % 2) {
        world::GetBackChecker::CheckReachStandPath(in, scene.targets[i], colliders);
      } else {
        world::GetBackChecker::CheckReachSight(in, scene.targets[i], colliders);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RetrieveCheck)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

void RetrieveCheck_Baseline(benchmark::State& state) {
  Scene scene;
  scene.Make(static_cast<int>(state.range(0)));
  // The baseline takes its widths and probe distance from the checker's own tuning, so both ask
  // the physics for the same shapes.
  const world::GetBackTuning& tuning = world::GetBackChecker::Tuning();
  for (auto _ : state) {
    for (size_t i = 0; i < scene.inputs.size(); ++i) {
      world::GetBackCheckInput in = scene.inputs[i];
      bool ok = world::PhysicsQuery::IsTargetInReach(in.EyePos, in.EyeDir, *in.GetbackCheckTrans,
                                                     in.CheckData.GetBackCheckBox, std::nullopt,
                                                     in.CheckData.GetBackDisSqr(),
                                                     in.CheckData.GetBackDisToEyeLineSqr(),
                                                     in.CheckData.GetBackEdgeAngle);
      if (i % 2) {
        // The && chain stops at the first query that fails, so the order of the queries affects
        // the cost. The last one tests the stretch from the stand point along the eye direction:
        // from z = 0.5 to 0.5 + ProbeAhead here.
        ok = ok && world::PhysicsQuery::CanWalkTo(in.CharPos, in.StandPos, in.CharHeight, tuning.PathWidthScale) &&
             world::PhysicsQuery::HasLineOfSight(in.EyePos, in.TargetPos) &&
             world::PhysicsQuery::IsPathFree(in.CharPos, in.StandPos, in.CharHeight, tuning.PathWidthScale) &&
             world::PhysicsQuery::IsPathFree(in.StandPos, in.StandPos + in.EyeDir * tuning.ProbeAhead, in.CharHeight,
                                             tuning.PathWidthScale);
      } else {
        ok = ok && world::PhysicsQuery::HasLineOfSight(in.EyePos, in.TargetPos);
      }
      benchmark::DoNotOptimize(ok);
    }
  }
  // Counts one item per object checked, so the rates for 10, 50 and 200 objects can be compared
  // directly.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RetrieveCheck_Baseline)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
