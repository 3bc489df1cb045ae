// Nine remote characters for 10,000 frames at 60 Hz: each receives a pose
// report every third frame (20 Hz), queued to fall due later, and a weapon
// notice once a second, dispatched to its rifle's module; every agent ticks
// each frame. Beside it, the same blends issued directly through the
// commanders. Then the queue walk alone (pooled entries in a ring) beside
// the same walk over a std::queue of entries allocated per report. All
// report nanoseconds and heap allocations per frame (over the run and over
// its second half).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <queue>
#include <vector>

#include "CharacterBenchWorld.h"
#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/util/SessionScheduler.h"
#include "character/core/CharacterCommander.h"
#include "character/core/RemoteModules.h"
#include "character/core/RemotePoseCommand.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "support/CountingAllocator.h"

namespace kestrel::character {
namespace {

constexpr int kCharacters = 9;
constexpr int kFrames = 10000;
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {}})";

using FrameWindow = testing::FrameWindow<kFrames>;

struct RemoteWorld : testing::CharacterBenchWorld {
  RemoteWorld() : CharacterBenchWorld(kSettings, kCharacters) {
    InstallCharacterHooks();
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    session().SetState(battle::BattleSession::kLive);
    RemoteMoveCommand::Prewarm(kCharacters * 4);
    for (auto& spawn : spawns) {
      characters.push_back(Character::Create(*spawn, false));
      Character& c = *characters.back();
      auto* agent = dynamic_cast<RemoteCharacterAgent*>(battle::BattleSession::GetCharacterHooks().createAgent(
          battle::CharacterHooks::AgentKind::kRemote, &c, {}, "RemoteAgent"));
      agent->Initialise();
      agents.push_back(agent);
    }
  }
  ~RemoteWorld() {
    for (RemoteCharacterAgent* a : agents) a->Release();
    for (auto& c : characters) c->Destroy();
    session().ClearTimeline();
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
    battle::SessionScheduler::Reset();
  }
  static battle::BattleSession& session() { return *battle::ActiveBattle::GetSession(); }
  /// The session clock at frame f; the timeline forgets what it no longer needs.
  static void Clock(int f) {
    const float t = 1 + static_cast<float>(f) * kFrameTime;
    session().GetClock().SetTime(t);
    session().GetTimeline().AdvanceTo(t);
    if (f % 600 == 0) session().ClearTimeline();
  }
  /// Every third frame (20 Hz) a pose report towards the frame's target.
  static void Report(RemoteCharacterAgent& agent, int f, size_t i) {
    if (f % 3 != 0) return;
    const engine::Vector3 p = Target(f, i);
    agent.EnqueuePose(p.x, p.y, p.z, static_cast<float>(f % 360), std::nullopt, std::nullopt);
  }
  static engine::Vector3 Target(int f, size_t i) {
    const float a = static_cast<float>(f) * 0.01f + static_cast<float>(i);
    return {std::cos(a) * 5, 0, std::sin(a) * 5};
  }
  std::vector<std::unique_ptr<Character>> characters;
  std::vector<RemoteCharacterAgent*> agents;
};

void RemotePoseFrames(benchmark::State& state) {
  RemoteWorld world;
  FrameWindow w;
  for (auto _ : state) {
    w.Next();
    const int f = w.frame;
    RemoteWorld::Clock(f);
    for (size_t i = 0; i < world.agents.size(); ++i) {
      RemoteCharacterAgent* agent = world.agents[i];
      RemoteWorld::Report(*agent, f, i);
      if (f % 60 == static_cast<int>(i)) {
        RemoteItemNotice n;
        n.NoticeKind = RemoteItemNotice::kWeaponEvent;
        n.Slot = world.characters[i]->GetLoadoutEquipment1()->GetSlotId();
        n.Value = f % 120 < 60 ? 8 : 0;
        n.Phase = 4;
        agent->Dispatch(n);
      }
      agent->TickAgent();
    }
  }
  w.Report(state);
}
BENCHMARK(RemotePoseFrames)->Iterations(kFrames);

void RemotePoseFrames_Baseline(benchmark::State& state) {
  RemoteWorld world;
  FrameWindow w;
  for (auto _ : state) {
    w.Next();
    const int f = w.frame;
    RemoteWorld::Clock(f);
    for (size_t i = 0; i < world.agents.size(); ++i) {
      CharacterCommander* commander = world.agents[i]->GetCommander();
      if (f % 3 == 0) {
        const engine::Quaternion q = engine::Quaternion::Euler(0, static_cast<float>(f % 360), 0);
        commander->BlendPositionToB(RemoteWorld::Target(f, i), 0.1f);
        commander->BlendAimRotationToB(0.1f, q.x, q.y, q.z, q.w);
      }
      world.agents[i]->TickAgent();
    }
  }
  w.Report(state);
}
BENCHMARK(RemotePoseFrames_Baseline)->Iterations(kFrames);

void ProcessQueueFrames(benchmark::State& state) {
  RemoteWorld world;
  PoseKindEntry::Prewarm(kCharacters * 4);
  FrameWindow w;
  for (auto _ : state) {
    w.Next();
    const int f = w.frame;
    RemoteWorld::Clock(f);
    for (size_t i = 0; i < world.agents.size(); ++i) {
      RemoteCharacterAgent* agent = world.agents[i];
      RemoteWorld::Report(*agent, f, i);
      agent->ProcessQueue();
    }
  }
  w.Report(state);
}
BENCHMARK(ProcessQueueFrames)->Iterations(kFrames);

// The same walk: begin the head that is not due, apply the due ones.
struct HeapEntry {
  float due = 0;
  engine::Vector3 position;
  engine::Quaternion aim;
  bool begun = false;
};

void ProcessQueueFrames_Baseline(benchmark::State& state) {
  RemoteWorld world;
  std::vector<std::queue<std::unique_ptr<HeapEntry>>> queues(world.agents.size());
  FrameWindow w;
  for (auto _ : state) {
    w.Next();
    const int f = w.frame;
    RemoteWorld::Clock(f);
    const float now = CharacterCommander::GetNow();
    for (size_t i = 0; i < world.agents.size(); ++i) {
      CharacterCommander* commander = world.agents[i]->GetCommander();
      auto& queue = queues[i];
      if (f % 3 == 0) {
        auto e = std::make_unique<HeapEntry>();
        e->due = now + 0.125f + 0.0625f;
        e->position = RemoteWorld::Target(f, i);
        e->aim = engine::Quaternion::Euler(0, static_cast<float>(f % 360), 0);
        queue.push(std::move(e));
      }
      while (!queue.empty()) {
        HeapEntry& head = *queue.front();
        if (now < head.due) {
          if (!head.begun) {
            head.begun = true;
            commander->BlendPositionToB(head.position, head.due - now);
            commander->BlendAimRotationToB(head.due - now, head.aim.x, head.aim.y, head.aim.z, head.aim.w);
          }
          break;
        }
        if (!head.begun) {
          commander->SetPositionTarget(head.position);
          commander->SetAimRotation(head.aim.x, head.aim.y, head.aim.z, head.aim.w);
        }
        queue.pop();
      }
    }
  }
  w.Report(state);
}
BENCHMARK(ProcessQueueFrames_Baseline)->Iterations(kFrames);

}  // namespace
}  // namespace kestrel::character
