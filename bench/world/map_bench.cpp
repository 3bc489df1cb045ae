// One battle frame on the sample map (data/bundles/maps/Maps/depot) with eight
// characters moving: each character controller walks its loop around the
// warehouse, with the path box, ground probe and a sight line to the next
// character that the movement states ask for, then one physics step; beside
// the same frame with those queries made as the raw box and line checks they
// wrap (the same controller moves and step). Then the same frame with agents: the local character's agent
// walks the ring on its controller with the level's movement sources (obstacle,
// rope, anchor searches) while seven other players' agents follow the ring by
// their commanders, beside the physics step of that scene.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CharacterBenchWorld.h"
#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/RenderComponents.h"
#include "engine/Resources.h"
#include "engine/SerializedAsset.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "render/culling/RayCulledRenderer.h"
#include "settings/BattleSettings.h"
#include "world/GameLayers.h"
#include "world/level/LevelCensus.h"
#include "world/level/LevelComponents.h"
#include "world/level/LevelMovementSources.h"
#include "character/core/CharacterAgent.h"
#include "character/core/CharacterCommander.h"
#include "engine/Clock.h"
#include "world/queries/PhysicsQuery.h"
#include "world/walls/WallSegment.h"

using namespace kestrel;
using namespace kestrel::engine;

namespace {

constexpr int kCharacters = 8;
constexpr float kFrame = 1.0f / 30;
constexpr float kSpeed = 3.0f;

// A body's step along the ring for one frame, on the level's plane.
Vector3 RingStep(Vector3 p) {
  const float a = std::atan2(p.x, p.z) + 0.02f;
  Vector3 step = Vector3{std::sin(a) * 14, p.y, std::cos(a) * 12} - p;
  step.y = 0;
  const float len = step.magnitude();
  return len > 0 ? step * (kSpeed * kFrame / len) : step;
}

struct MapWorld {
  MapWorld() : player(std::make_unique<Player>(std::make_shared<ManualClock>())) {
    Resources::SetRoot(std::string(KESTREL_DATA_DIR) + "/Resources");
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    render::RegisterCullingComponents();
    world::RegisterWallComponents();
    world::RegisterLevelComponents();
    Physics::SetAutoSimulation(false);
    world::GameLayers::ApplyCollisionMatrix();
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    auto scene = SerializedAsset::ReadFile(std::string(KESTREL_DATA_DIR) + "/bundles/maps/Maps/depot/depot.scene");
    // A missing map would measure an empty world: stop instead.
    if (!scene) throw std::runtime_error("map bench: the sample map is missing");
    roots = scene->Instantiate();
    // Eight bodies on a ring around the warehouse, each walking it in turn.
    for (int i = 0; i < kCharacters; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / kCharacters;
      Ref<GameObject> body = GameObject::Create("Character" + std::to_string(i));
      body->transform()->SetPosition({std::sin(a) * 14, 0.1f, std::cos(a) * 12});
      Ref<CharacterController> c = body->AddComponent<CharacterController>();
      c->SetHeight(1.8f);
      c->SetRadius(0.4f);
      c->SetCenter({0, 0.9f, 0});
      controllers.push_back(c);
    }
    player->Tick();
    Physics::SyncTransforms();
    census = world::LevelCensus::Of(roots.empty() ? Scene() : roots.front()->scene());
  }
  ~MapWorld() {
    for (auto& root : roots)
      if (root) Object::Destroy(root);
    for (auto& c : controllers)
      if (c) Object::Destroy(c->gameObject());
    player->Tick();
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
    player.reset();
    Resources::UnloadAll();
  }

  /// The characters' share of a frame: walk a step along the ring, the queries the states make.
  int MoveCharacters(float t) {
    int answers = 0;
    for (int i = 0; i < kCharacters; ++i) {
      CharacterController& c = *controllers[static_cast<size_t>(i)];
      const Vector3 p = c.transform()->position();
      const Vector3 step = RingStep(p);
      answers += world::PhysicsQuery::IsPathFree(p, p + step * 4, 0.9f, 1.0f);
      answers += world::PhysicsQuery::HasGroundAlong(p, p + step * 4, 1.8f, 0.8f, 0.3f, 1.0f);
      const Vector3 other = controllers[static_cast<size_t>((i + 1) % kCharacters)]->transform()->position();
      answers += world::PhysicsQuery::HasLineOfSight(p + Vector3(0, 1.6f, 0), other + Vector3(0, 1.6f, 0));
      c.Move(step + Vector3(0, -9.81f * kFrame * kFrame, 0));
    }
    (void)t;
    return answers;
  }

  std::unique_ptr<Player> player;
  std::vector<Ref<GameObject>> roots;
  std::vector<Ref<CharacterController>> controllers;
  world::LevelCensus census;
};

void MapFrame(benchmark::State& state) {
  MapWorld w;
  float t = 0;
  int answers = 0;
  for (auto _ : state) {
    answers += w.MoveCharacters(t);
    Physics::Simulate(kFrame);
    t += kFrame;
  }
  benchmark::DoNotOptimize(answers);
  state.counters["colliders"] = w.census.colliders;
}
BENCHMARK(MapFrame);

// The same frame with the queries written as the raw checks they make: the
// path box, the five ground probe boxes and the sight line worked out inline
// from the same settings, then the same controller moves (the controller's own
// cost beside raw sweeps is the physics bench's `Move` pair) and the step.
struct PlainFrame {
  const settings::BattleSettings& settings = settings::BattleSettings::GetInstance();

  bool Box(Vector3 origin, Quaternion rotation, Vector3 center, Vector3 extents, int32_t mask) const {
    return Physics::CheckBox(rotation * center + origin, extents, rotation, mask, QueryTriggerInteraction::Ignore);
  }

  int Move(std::vector<Ref<CharacterController>>& controllers) const {
    const auto& q = settings.PhysicsQuerySettings;
    int answers = 0;
    for (int i = 0; i < kCharacters; ++i) {
      CharacterController& c = *controllers[static_cast<size_t>(i)];
      const Vector3 p = c.transform()->position();
      const Vector3 step = RingStep(p);
      const Vector3 ahead = step * 4;
      const float length = ahead.magnitude();
      if (length > 0) {
        const Quaternion r = Quaternion::LookRotation(ahead, Vector3::up());
        // The path box, lifted off uneven ground.
        float top = 0.9f, bottom = -0.9f;
        if (top > q.GroundUnevenness && bottom <= q.GroundUnevenness) bottom = q.GroundBoxLift + q.GroundUnevenness;
        answers += !Box(p, r, {0, (top + bottom) / 2, length / 2},
                        {settings.ControllerRadius, (top - bottom) / 2, length / 2}, q.CharacterLayers);
        // The ground probes: the step box's centre and its four top corners.
        const Vector3 e{(0.8f - 2 * q.ProbeWidth) / 2, 0.9f, length / 2};
        const Vector3 centre = r * Vector3(0, 0, length / 2) + p;
        const Vector3 half(1.0f, centre.y - p.y + 0.3f, 1.0f);
        int hits = Physics::CheckBox(centre, half, Quaternion::identity(), q.GroundLayers, QueryTriggerInteraction::Ignore);
        for (const Vector3 corner : {Vector3(-e.x, e.y, length / 2 + e.z), Vector3(e.x, e.y, length / 2 + e.z),
                                     Vector3(-e.x, e.y, length / 2 - e.z), Vector3(e.x, e.y, length / 2 - e.z)}) {
          const Vector3 at = r * corner + p;
          hits += Physics::CheckBox(Vector3(at.x, centre.y, at.z), half, Quaternion::identity(), q.GroundLayers,
                                    QueryTriggerInteraction::Ignore);
        }
        answers += hits > 4;
      } else {
        answers += 2;
      }
      const Vector3 other = controllers[static_cast<size_t>((i + 1) % kCharacters)]->transform()->position();
      answers += !Physics::Linecast(other + Vector3(0, 1.6f, 0), p + Vector3(0, 1.6f, 0), q.SightBlockingLayers,
                                    QueryTriggerInteraction::Ignore);
      c.Move(step + Vector3(0, -9.81f * kFrame * kFrame, 0));
    }
    return answers;
  }
};

void MapFrame_Baseline(benchmark::State& state) {
  MapWorld w;
  const PlainFrame plain;
  int answers = 0;
  for (auto _ : state) {
    answers += plain.Move(w.controllers);
    Physics::Simulate(kFrame);
  }
  benchmark::DoNotOptimize(answers);
  state.counters["colliders"] = w.census.colliders;
}
BENCHMARK(MapFrame_Baseline);

/// A point of the ring, `a` radians round.
Vector3 Ring(float a) { return {std::sin(a) * 14, 0.05f, std::cos(a) * 12}; }

/// The map with a battle's agents on it: the local agent on a controller and seven other players'.
struct AgentMap : character::testing::LocalAgentBenchWorld {
  static constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {}})";
  explicit AgentMap(std::shared_ptr<ManualClock> manual = std::make_shared<ManualClock>())
      : LocalAgentBenchWorld(kSettings, manual), clock(std::move(manual)) {
    // The map's assets and the sample battle settings (layer masks, movement) from the data folder.
    Resources::UnloadAll();
    Resources::SetRoot(std::string(KESTREL_DATA_DIR) + "/Resources");
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    render::RegisterCullingComponents();
    world::RegisterWallComponents();
    world::RegisterLevelComponents();
    Physics::SetAutoSimulation(false);
    world::GameLayers::ApplyCollisionMatrix();
    auto scene = SerializedAsset::ReadFile(std::string(KESTREL_DATA_DIR) + "/bundles/maps/Maps/depot/depot.scene");
    // A missing map would measure an empty world: stop instead.
    if (!scene) throw std::runtime_error("map bench: the sample map is missing");
    roots = scene->Instantiate();
    character->SetPositionMoveViewPoint(Ring(0));
    controller = agent->gameObject()->AddComponent<CharacterController>();
    controller->SetRadius(0.3f);
    world::LevelMovementSources::AttachTo(*agent);
    for (int i = 1; i < kCharacters; ++i) {
      const Vector3 p = Ring(6.2831853f * static_cast<float>(i) / kCharacters);
      spawns.push_back(SpawnAt(static_cast<uint8_t>(i + 1), p.x, p.y, p.z));
      characters.push_back(character::Character::Create(*spawns.back(), false));
      auto* other = dynamic_cast<character::CharacterAgent*>(battle::BattleSession::GetCharacterHooks().createAgent(
          battle::CharacterHooks::AgentKind::kRemote, characters.back().get(), {}, "Other"));
      other->Initialise();
      others.push_back(other);
      battle::ActiveBattle::GetContext()->GetPlayers()[static_cast<uint8_t>(i + 1)] = other;
    }
    player.Tick();
    Physics::SyncTransforms();
    census = world::LevelCensus::Of(roots.empty() ? Scene() : roots.front()->scene());
  }
  ~AgentMap() {
    for (character::CharacterAgent* a : others) a->Release();
    for (auto& c : characters) c->Destroy();
    for (auto& root : roots)
      if (root) Object::Destroy(root);
    player.Tick();
  }
  void Step() {
    clock->AdvanceSeconds(kFrame);
    player.Tick();
  }
  /// One frame: the local agent walks on (the stick turns it round the ring), the others step along the
  /// ring, then the physics step.
  void Frame(int frame) {
    Step();
    battle::InputState& in = battle::InputState::GetInstance();
    in.Move = {std::sin(0.02f * static_cast<float>(frame)), 1};
    in.MoveMode = 2;
    const Vector3 before = character->GetPosition();
    agent->TickAgent();
    in.ResetFrame();
    for (size_t i = 0; i < others.size(); ++i) {
      const float a = 6.2831853f * static_cast<float>(i + 1) / kCharacters + 0.01f * static_cast<float>(frame);
      if (character::CharacterCommander* c = others[i]->GetCommander()) c->SetPositionTarget(Ring(a));
      others[i]->TickAgent();
    }
    Physics::Simulate(kFrame);
    walked += (character->GetPosition() - before).magnitude();
  }
  std::shared_ptr<ManualClock> clock;
  float walked = 0;
  std::vector<Ref<GameObject>> roots;
  Ref<CharacterController> controller;
  std::vector<std::unique_ptr<character::Character>> characters;
  std::vector<character::CharacterAgent*> others;
  world::LevelCensus census;
};

void MapFrameWithAgents(benchmark::State& state) {
  AgentMap w;
  for (int i = 0; i < 10; ++i) w.Frame(i);
  int frame = 10;
  for (auto _ : state) w.Frame(frame++);
  benchmark::DoNotOptimize(w.channels.sent);
  state.counters["colliders"] = w.census.colliders;
  // The local character really walks: metres a frame.
  state.counters["walk_per_frame"] = w.walked / static_cast<float>(frame);
}
BENCHMARK(MapFrameWithAgents);

void MapFrameWithAgents_Baseline(benchmark::State& state) {
  AgentMap w;
  for (auto _ : state) {
    w.Step();
    Physics::Simulate(kFrame);
  }
  state.counters["colliders"] = w.census.colliders;
}
BENCHMARK(MapFrameWithAgents_Baseline);

}  // namespace
