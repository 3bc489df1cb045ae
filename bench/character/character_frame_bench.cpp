// Ten characters with their agents for 10,000 frames at 60 fps on a live
// session: each frame the agents tick (blends, timers, the down sequence),
// the characters update (lean, fade) and sync their pose; every half second a
// character starts a blend and a timer, every ten seconds one goes down and is
// revived, and the lean side changes. Beside it, the same schedule on plain
// values (position and look blends, the down and the revive, the recorded
// velocities) where every blend and timer is a heap object of its own. Both report
// nanoseconds and heap allocations per frame, over the run and over its second
// half (once the recorded history has filled its replay window).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/util/SessionScheduler.h"
#include "character/SmallCharacterTables.h"
#include "character/core/CharacterAgent.h"
#include "character/core/CharacterCommander.h"
#include "character/core/ItemClasses.h"
#include "character/core/ItemKinds.h"
#include "core/Log.h"
#include "engine/Player.h"
#include "engine/Mathf.h"
#include "engine/Resources.h"
#include "engine/physics/Collider.h"
#include "presentation/CharacterViews.h"
#include "CharacterBenchWorld.h"
#include "support/CountingAllocator.h"

namespace kestrel::character {
namespace {

constexpr int kCharacters = 10;
// 10,000 frames are about 167 s of battle time, or some 16 rounds of the 600-frame schedule.
constexpr int kFrames = 10000;
constexpr float kFrame = 1.0f / 60;

constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
  "PoseBlendSettings": {"Times": [0.25, 0.4, 0.3, 0.5, 0.4, 0.3, 0.2, 0.4, 0.3], "FollowRates": [5, 5, 10],
    "SideOffsetScale": 0.5},
  "PhysicsQuerySettings": {"GroundLayers": 1}}})";

void ReportPerFrame(benchmark::State& state, long before) {
  testing::ReportAllocationsPerFrame(state, kestrel::testing::AllocationCount() - before);
}

// Once the recorded history has filled its replay window, its commands go back to their pools.
constexpr int kWarmFrames = kFrames / 2;
// Divides by the fixed 5,000 frames of the second half, not by the iterations run, so callers use
// it only when the run had exactly kFrames iterations.
void ReportWarm(benchmark::State& state, long warmStart) {
  state.counters["allocs_per_frame_warm"] =
      benchmark::Counter(static_cast<double>(kestrel::testing::AllocationCount() - warmStart) /
                         static_cast<double>(kFrames - kWarmFrames));
}

// A live session with its characters and one agent for each. The steps depend on each other: the
// session is built from the active context, BattleManager is given that session, and the loop
// takes createAgent from the hooks after they were installed. The destructor undoes it in roughly
// the reverse order.
struct Battle : testing::CharacterBenchWorld {
  Battle() : CharacterBenchWorld(kSettings, kCharacters, 1) {
    InstallCharacterHooks();
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    Session().SetState(battle::BattleSession::kLive);
    ground = engine::GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({100, 1, 100});
    for (auto& spawn : spawns) {
      characters.push_back(Character::Create(*spawn, true));
      auto* agent = dynamic_cast<CharacterAgent*>(battle::BattleSession::GetCharacterHooks().createAgent(
          battle::CharacterHooks::AgentKind::kRemote, characters.back().get(), {}, "RemoteAgent"));
      agent->Initialise();
      agents.push_back(agent);
    }
  }
  ~Battle() {
    // Agents are released before the characters they were created for. ClearTimeline has to come
    // before ActiveBattle::Clear, because Session() dereferences the active session.
    for (CharacterAgent* a : agents) a->Release();
    for (auto& c : characters) c->Destroy();
    Session().ClearTimeline();
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
    battle::SessionScheduler::Reset();
  }
  battle::BattleSession& Session() { return *battle::ActiveBattle::GetSession(); }
  // Moves the clock first, so whatever the timeline runs while advancing already sees time t.
  void At(float t) {
    Session().GetClock().SetTime(t);
    Session().GetTimeline().AdvanceTo(t);
  }

  engine::Ref<engine::GameObject> ground;
  std::vector<std::unique_ptr<Character>> characters;
  // Plain pointers, given back with Release and not deleted here.
  std::vector<CharacterAgent*> agents;
};

void Frames(benchmark::State& state) {
  Battle battle;
  int frame = 0;
  int fired = 0;
  long before = kestrel::testing::AllocationCount();
  long warmStart = before;
  for (auto _ : state) {
    ++frame;
    // Taken at the start of frame 5,001, before its work, so the difference covers frames 5,001 to
    // 10,000.
    if (frame == kWarmFrames + 1) warmStart = kestrel::testing::AllocationCount();
    const float t = static_cast<float>(frame) * kFrame;
    battle.At(t);
    for (int i = 0; i < kCharacters; ++i) {
      CharacterAgent& agent = *battle.agents[static_cast<size_t>(i)];
      Character& c = *agent.GetCharacter();
      // Each character runs the same 600-frame (10 s) schedule, 3 frames ahead of the one before
      // it. The offsets 0 to 27 stay below the 30 frames between starts, so no two characters
      // start blends on the same frame and the load is spread. Character 2 reaches phase 30 at
      // frame 24.
      const int phase = (frame + i * 3) % 600;
      if (phase % 30 == 0) {
        agent.GetCommander()->BlendPositionTo({static_cast<float>(i), 0, static_cast<float>(phase % 7)}, 0.4f);
        agent.GetCommander()->BlendLookRotationToB(engine::Quaternion::Euler(0, static_cast<float>(phase), 0), 0.3f);
        // Ends well before the next start half a second later, so these timers don't pile up.
        agent.GetPresenter().StartTimer(0.25f).OnComplete([&fired] { ++fired; });
        c.SetRequestedLeanSide(1 + phase % 3);
      }
      // 120 is also a multiple of 30, so the blends and the timer above start on the very frame
      // the character goes down. The revive comes 280 frames later, about 4.7 s, at a phase that
      // starts no blend.
      if (phase == 120) agent.EnterDown(0, 0, {});
      if (phase == 400) agent.Revive({}, 1, nullptr, {});
      agent.Tick();
      c.Update();
      c.UpdateLean(kFrame);
      // Last, so the pose is synced after this frame's tick, update and lean step.
      c.SyncPose();
    }
    benchmark::DoNotOptimize(fired);
  }
  ReportPerFrame(state, before);
  if (state.iterations() == kFrames) ReportWarm(state, warmStart);
}
// The count is fixed because the warm half is split off by frame number; a count chosen by running
// time would leave it undefined.
BENCHMARK(Frames)->Iterations(kFrames);

// The naive schedule: every blend start and every timer is a heap object. It
// blends position and look, goes down and is revived on the same phases
// (a height blend and a timer each way), and records each frame's linear and
// angular velocity into a plain ring of the history window.
struct NaiveBlend {
  // Serves positions and heights alike; a height uses x alone. Times are in seconds on the same
  // scale as t.
  engine::Vector3 from, to;
  float start = 0, duration = 0;
};
struct NaiveTurn {
  engine::Quaternion from, to;
  float start = 0, duration = 0;
};
struct NaiveTimer {
  // The absolute time at which it is due, not a length.
  float end = 0;
  std::function<void()> done;
};
struct NaiveRecord {
  float time = 0;
  engine::Vector3 velocity, angular;
};
// The last values are kept to derive velocities from the change over a frame. The history gets its
// full size here, 5,000 records or about 83 s, before the allocation count is first read, so
// writing records adds nothing to the reported figures.
struct NaiveCharacter {
  engine::Vector3 position, lastPosition, aim, lastAim;
  engine::Quaternion look = engine::Quaternion::identity();
  std::vector<std::unique_ptr<NaiveBlend>> blends, heights;
  std::vector<std::unique_ptr<NaiveTurn>> turns;
  std::vector<std::unique_ptr<NaiveTimer>> timers;
  std::vector<NaiveRecord> history = std::vector<NaiveRecord>(kWarmFrames);
  size_t historyNext = 0;
  float lean = 0, leanTarget = 0, height = 1;
  bool down = false;
};

// Starts from the height at this moment, so a blend begun before an earlier one ended would carry
// on without a jump.
void StartHeightBlend(NaiveCharacter& c, float t, float to, float duration) {
  auto blend = std::make_unique<NaiveBlend>();
  blend->from = {c.height, 0, 0};
  blend->to = {to, 0, 0};
  blend->start = t;
  blend->duration = duration;
  c.heights.push_back(std::move(blend));
}

void Frames_Baseline(benchmark::State& state) {
  std::vector<NaiveCharacter> characters(kCharacters);
  int frame = 0;
  int fired = 0;
  long before = kestrel::testing::AllocationCount();
  long warmStart = before;
  for (auto _ : state) {
    ++frame;
    if (frame == kWarmFrames + 1) warmStart = kestrel::testing::AllocationCount();
    const float t = static_cast<float>(frame) * kFrame;
    for (int i = 0; i < kCharacters; ++i) {
      NaiveCharacter& c = characters[static_cast<size_t>(i)];
      const int phase = (frame + i * 3) % 600;
      if (phase % 30 == 0) {
        auto blend = std::make_unique<NaiveBlend>();
        blend->from = c.position;
        blend->to = {static_cast<float>(i), 0, static_cast<float>(phase % 7)};
        blend->start = t;
        blend->duration = 0.4f;
        c.blends.push_back(std::move(blend));
        auto timer = std::make_unique<NaiveTimer>();
        timer->end = t + 0.25f;
        // The sum is compared, not added: i + phase > 0 gives 1, so each timer counts once, except
        // those character 0 starts at phase 0, which add nothing.
        timer->done = [&fired, i, phase] { fired += i + phase > 0 ? 1 : 0; };
        c.timers.push_back(std::move(timer));
        auto turn = std::make_unique<NaiveTurn>();
        turn->from = c.look;
        turn->to = engine::Quaternion::Euler(0, static_cast<float>(phase), 0);
        turn->start = t;
        turn->duration = 0.3f;
        c.turns.push_back(std::move(turn));
        c.leanTarget = static_cast<float>(phase % 3) - 1;
      }
      // Going down takes the height from 1 to 0.3 and the revive takes it back, each over 0.5 s.
      // Halfway down it is 1 - 0.7 * 0.5 = 0.65.
      if (phase == 120 || phase == 400) {
        c.down = phase == 120;
        StartHeightBlend(c, t, c.down ? 0.3f : 1.0f, 0.5f);
        auto timer = std::make_unique<NaiveTimer>();
        timer->end = t + 0.5f;
        timer->done = [&fired] { ++fired; };
        c.timers.push_back(std::move(timer));
      }
      // Runs in starting order, so where blends overlap the latest one decides the position. A
      // blend started this frame has f = 0 and leaves the position as it was; 0.1 s into its 0.4
      // s, f is 0.25. At the end the exact target is written.
      for (size_t b = 0; b < c.blends.size();) {
        const NaiveBlend& blend = *c.blends[b];
        const float f = (t - blend.start) / blend.duration;
        c.position = f >= 1 ? blend.to : blend.from + (blend.to - blend.from) * f;
        if (f >= 1) {
          // Destroys the object that blend refers to, so the position must be written before this.
          // The index stays, as the next blend has moved into this slot.
          c.blends.erase(c.blends.begin() + static_cast<std::ptrdiff_t>(b));
        } else {
          ++b;
        }
      }
      for (size_t k = 0; k < c.timers.size();) {
        if (t >= c.timers[k]->end) {
          // Called while the timer is still in the list, so a callback must not add to or remove
          // from c.timers; the ones here touch only fired.
          c.timers[k]->done();
          c.timers.erase(c.timers.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
          ++k;
        }
      }
      for (size_t b = 0; b < c.turns.size();) {
        const NaiveTurn& turn = *c.turns[b];
        const float f = (t - turn.start) / turn.duration;
        c.look = engine::Quaternion::Slerp(turn.from, turn.to, f);
        if (f >= 1) {
          c.turns.erase(c.turns.begin() + static_cast<std::ptrdiff_t>(b));
        } else {
          ++b;
        }
      }
      for (size_t b = 0; b < c.heights.size();) {
        const NaiveBlend& blend = *c.heights[b];
        const float f = (t - blend.start) / blend.duration;
        c.height = f >= 1 ? blend.to.x : blend.from.x + (blend.to.x - blend.from.x) * f;
        if (f >= 1) {
          c.heights.erase(c.heights.begin() + static_cast<std::ptrdiff_t>(b));
        } else {
          ++b;
        }
      }
      // Closes a fifth of the gap each frame: a gap of 1 becomes 0.8, then 0.64. The step counts
      // frames, not time.
      c.lean += (c.leanTarget - c.lean) * 0.2f;
      c.aim = c.look.eulerAngles();
      NaiveRecord& record = c.history[c.historyNext];
      // After slot 4,999 it returns to 0 and overwrites the oldest record.
      c.historyNext = (c.historyNext + 1) % c.history.size();
      record.time = t;
      record.velocity = (c.position - c.lastPosition) / kFrame;
      // Takes the difference the short way round, so a turn from 350 to 10 degrees counts as 20,
      // which is 1,200 degrees per second at this frame length, and not as a jump of -340.
      record.angular = {engine::Mathf::DeltaAngle(c.lastAim.x, c.aim.x) / kFrame,
                        engine::Mathf::DeltaAngle(c.lastAim.y, c.aim.y) / kFrame,
                        engine::Mathf::DeltaAngle(c.lastAim.z, c.aim.z) / kFrame};
      // Replaced only after both velocities have been worked out from the old values.
      c.lastPosition = c.position;
      c.lastAim = c.aim;
    }
    benchmark::DoNotOptimize(fired);
    benchmark::DoNotOptimize(characters.data());
  }
  ReportPerFrame(state, before);
  if (state.iterations() == kFrames) ReportWarm(state, warmStart);
}
BENCHMARK(Frames_Baseline)->Iterations(kFrames);

}  // namespace
}  // namespace kestrel::character
