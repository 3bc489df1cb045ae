// One aim-assist search over 10 enemy characters of 16 bones each and 20
// aimable objects of 4 points, all in view and in the cone (one enemy behind a
// wall), beside the bare viewport projections of the same points and beside
// those projections with the occlusion cast of each point. Characters are not
// preferred, so the objects are always searched too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CharacterBenchWorld.h"
#include "battle/session/BattleAgents.h"
#include "character/FakeAimable.h"
#include "character/queries/AimAssist.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "presentation/views/CharacterViewBase.h"

namespace kestrel::character {
namespace {

using engine::Ref;
using engine::Transform;
using engine::Vector3;

// These sizes give the list of points 10 * (16 + 1) + 20 * 4 = 250 entries, the extra one per
// enemy being its head, listed twice.
constexpr int kEnemies = 10;
constexpr int kBones = 16;
constexpr int kObjects = 20;
constexpr int kObjectPoints = 4;
constexpr float kDistance = 20;

// The occlusion ray meets every layer; characters do not end the search.
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields":)"
                                  R"( {"AimAssistSwitches": {"PreferCharacters": false},)"
                                  R"( "LayerMasks": {"Masks": [0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0,)"
                                  R"( 0, 0, 0, 0, 0]}}})";

/// A figure of 16 bones under its own transform; the first is the head.
struct BonedView final : presentation::CharacterViewBase {
  // Filled by World after the component is added, so until then GetMainBone returns an empty
  // reference.
  std::vector<BoneRef> bones;
  bool IsFirstMode() override { return false; }
  BoneRef GetMainBone() override { return bones.empty() ? BoneRef() : bones.front(); }
  // Returns a copy, so a caller pays for a new list of 16 references on each call.
  std::vector<BoneRef> GetBones() override { return bones; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<BonedView>(*this); }
};

// Lets a bare character stand in the context's player map, which holds agents. It does not own the
// character.
struct EnemyAgent final : battle::IBattleAgent {
  explicit EnemyAgent(Character* c) : character(c) {}
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return character; }
  Character* character;
};

struct World : testing::CharacterBenchWorld {
  Ref<engine::Camera> camera;
  // Declared before the characters made from these records: members are destroyed in reverse
  // order, so the records outlast them.
  std::vector<std::unique_ptr<battle::CharacterSpawnInfo>> enemySpawns;
  std::vector<std::unique_ptr<Character>> enemies;
  std::vector<std::unique_ptr<EnemyAgent>> agents;
  std::vector<std::unique_ptr<testing::FakeAimable>> objects;
  std::vector<Ref<Transform>> points;  // every point the search looks at, heads counted twice as it does

  // The base is asked for no characters, but its constructor has already installed the settings,
  // tables and item kinds by the time the enemies are created here. The context comes before the
  // session, whose constructor takes it.
  World() : CharacterBenchWorld(kSettings, 0) {
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    camera = engine::GameObject::Create("camera")->AddComponent<engine::Camera>();
    camera->SetFarClipPlane(200);
    for (int e = 0; e < kEnemies; ++e) {
      // Enemies stand 0.4 apart from x = -2 to x = 1.6, with ids 2 to 11.
      const float x = static_cast<float>(e) * 0.4f - 2;
      const auto id = static_cast<uint8_t>(e + 2);
      enemySpawns.push_back(Enemy(id, {x, -1, kDistance}));
      enemies.push_back(Character::Create(*enemySpawns.back(), true));
      Character& c = *enemies.back();
      auto figure = engine::GameObject::Create("enemy");
      figure->transform()->SetPosition({x, -1, kDistance});
      auto view = figure->AddComponent<BonedView>();
      for (int b = 0; b < kBones; ++b) {
        auto bone = engine::GameObject::Create("bone" + std::to_string(b));
        bone->transform()->SetParent(figure->transform(), false);
        // The figure stands at y = -1, so the bones run from 0.6 (b = 0, the head) down to -0.9 (b
        // = 15) in world height. Bone 6 of enemy 5 lies at about x = 0, y = 0.
        bone->transform()->SetLocalPosition({0, 1.6f - static_cast<float>(b) * 0.1f, 0});
        view->bones.push_back(bone->transform());
      }
      c.SetView(view.get());
      // The head goes in once here and again with the whole list below, making 17 entries per
      // enemy.
      points.push_back(view->bones.front());
      points.insert(points.end(), view->bones.begin(), view->bones.end());
      agents.push_back(std::make_unique<EnemyAgent>(&c));
      // The map keeps a raw pointer; it stays valid while `agents` grows because each agent is its
      // own heap object.
      battle::ActiveBattle::GetContext()->GetPlayers()[id] = agents.back().get();
    }
    for (int o = 0; o < kObjects; ++o) {
      auto object = std::make_unique<testing::FakeAimable>();
      object->type = o + 1;
      for (int p = 0; p < kObjectPoints; ++p) {
        auto go = engine::GameObject::Create("point");
        // Objects spread from x = -2 to x = 1.8 at heights 1.2 to 1.5, above the enemies' heads
        // and at the same depth.
        go->transform()->SetPosition(
            {static_cast<float>(o) * 0.2f - 2, 1.2f + static_cast<float>(p) * 0.1f, kDistance});
        object->points.push_back(go->transform());
      }
      object->own = object->points;
      points.insert(points.end(), object->points.begin(), object->points.end());
      object->List();
      objects.push_back(std::move(object));
    }
    auto wall = engine::GameObject::Create("wall");
    wall->transform()->SetPosition({-2, 0, 10});
    wall->AddComponent<engine::BoxCollider>()->SetSize({0.3f, 3, 0.2f});
    // The benchmark loops never tick the player, so the collider placement is synced here, before
    // the first cast.
    engine::Physics::SyncTransforms();
  }
  // The order matters: the player map is emptied while its agents still exist, the characters are
  // destroyed while the session is still set, and ActiveBattle is cleared last because GetContext
  // is needed above. The base then removes the tables and settings.
  ~World() {
    objects.clear();
    battle::ActiveBattle::GetContext()->GetPlayers().clear();
    for (auto& c : enemies) c->Destroy();
    battle::ActiveBattle::Clear();
  }
  // Fills the same fields as the base's SpawnAt, plus Field5 set to 2.
  static std::unique_ptr<battle::CharacterSpawnInfo> Enemy(uint8_t id, Vector3 at) {
    battle::PlayerBattleRecord r;
    r.Field3.SetValue(id);
    r.Field5 = static_cast<decltype(r.Field5)>(2);
    r.Field8.SetValue(1);
    r.Field10.Field1.SetValue(1001);
    r.Field11.Field1.SetValue(1002);
    r.Field7.Position.X = at.x;
    r.Field7.Position.Y = at.y;
    r.Field7.Position.Z = at.z;
    return battle::CharacterSpawnInfo::Create(r, {});
  }
};

// Returns the smallest squared viewport distance from the centre (0.5, 0.5); a point at (0.6, 0.5)
// scores 0.01. There is no cone, range or occlusion test, and returning the minimum keeps each
// projection in use.
float Project(const World& w) {
  float best = 1e30f;
  for (const Ref<Transform>& p : w.points) {
    const Vector3 v = w.camera->WorldToViewportPoint(p->position());
    best = std::min(best, (v.x - 0.5f) * (v.x - 0.5f) + (v.y - 0.5f) * (v.y - 0.5f));
  }
  return best;
}

// The reporter strips the name back to AimAssistSearch, so this too is printed as a ratio to
// AimAssistSearch_Baseline. The world is built before the loop and stays out of the timing.
void AimAssistSearch_Projections(benchmark::State& state) {
  World w;
  for (auto _ : state) benchmark::DoNotOptimize(Project(w));
  state.counters["points"] = static_cast<double>(w.points.size());
}
BENCHMARK(AimAssistSearch_Projections);

void AimAssistSearch_Baseline(benchmark::State& state) {
  World w;
  // Read once, since nothing moves the camera during the run.
  const Vector3 eye = w.camera->transform()->position();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Project(w));
    int hidden = 0;
    for (const Ref<Transform>& p : w.points) {
      const Vector3 d = p->position() - eye;
      engine::RaycastHit hit;
      // The ray is as long as the distance to the point, so a collider beyond it does not count as
      // hiding it. Each point is cast at, however poor its projection, so the cost does not depend
      // on which point is best.
      hidden += engine::Physics::Raycast(eye, d.normalized(), hit, d.magnitude(), -1,
                                         engine::QueryTriggerInteraction::Ignore);
    }
    benchmark::DoNotOptimize(hidden);
  }
}
BENCHMARK(AimAssistSearch_Baseline);

void AimAssistSearch(benchmark::State& state) {
  World w;
  const AimAssist::Params* params = nullptr;
  // Kept outside the loop so that the last result can be reported afterwards.
  Ref<Transform> found;
  for (auto _ : state) {
    found = AimAssist::FindTarget(w.camera, 1, params, {});
    benchmark::DoNotOptimize(found.get());
  }
  // A value of 0 shows that the last search returned no target, in which case the time is not that
  // of a successful search.
  state.counters["found"] = found ? 1 : 0;
}
BENCHMARK(AimAssistSearch);

}  // namespace
}  // namespace kestrel::character
