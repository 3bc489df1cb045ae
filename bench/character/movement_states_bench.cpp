// The local agent's movement frame for 10,000 frames: the input step (stance
// buttons and sprint mode on a fixed schedule, look input every frame), the
// movement state's update with its look driver and the body's moves through its
// character controller, and the one pending report sent. Beside it, the same
// motion commands, reports, look sums and body moves made directly.
// Both report nanoseconds and heap allocations per frame (over the run and
// over its second half).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "CharacterBenchWorld.h"
#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "battle/util/SessionScheduler.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementStates.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/physics/CharacterController.h"
#include "net/channels/IMessageChannelSet.h"
#include "net/lobby/NetworkManager.h"
#include "settings/GameLayers.h"

namespace kestrel::character {
namespace {

constexpr int kFrames = 10000;
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {}})";

using FrameWindow = testing::FrameWindow<kFrames>;

/// The agent's object carries a character controller on the local player's
/// layer, as a started battle gives it: without one every controller lookup of
/// the frame searches the object in vain and no fall moves the body.
struct Movement : testing::LocalAgentBenchWorld {
  Movement() : LocalAgentBenchWorld(kSettings) {
    engine::GameObject* object = agent->gameObject().get();
    object->SetLayer(settings::GameLayers::Get(2));
    object->AddComponent<engine::CharacterController>();
    agent->ApplyCapsuleShape();
  }
};

/// The fixed input schedule of a 120-frame cycle: crouch, stand, sprint, run.
void Schedule(battle::InputState& in, int frame) {
  const int f = frame % 120;
  in.CrouchRequest = f == 0;
  in.StandRequest = f == 30;
  in.MoveMode = f >= 60 && f < 90 ? 3 : 2;
  in.Move = {0, 1};
  in.TouchDelta = {0.5f, f % 2 ? 0.2f : -0.2f};
}

void AgentMovementFrames(benchmark::State& state) {
  Movement world;
  battle::InputState& in = battle::InputState::GetInstance();
  FrameWindow w;
  for (auto _ : state) {
    w.Next();
    Schedule(in, w.frame);
    world.agent->TickAgent();
  }
  benchmark::DoNotOptimize(world.channels.sent);
  w.Report(state);
  state.counters["sent"] = benchmark::Counter(static_cast<double>(world.channels.sent));
}
BENCHMARK(AgentMovementFrames)->Iterations(kFrames);

/// The baseline: the same schedule's work by plain means: the motion commands
/// and state reports issued directly, the look added up, and the frame's two
/// body moves (the walk with its fall, then the late fall) made straight on the
/// same controller.
void AgentMovementFrames_Baseline(benchmark::State& state) {
  Movement world;
  Character& c = *world.character;
  engine::Ref<engine::CharacterController> controller = world.agent->gameObject()->GetComponent<engine::CharacterController>();
  constexpr float kGravity = -9.81f;
  constexpr float kSpeeds[] = {0, 1.5f, 3.5f, 5.5f};  // by motion: crouch walk, run, sprint
  float fall = 0, yaw = 0, pitch = 0;
  FrameWindow w;
  for (auto _ : state) {
    w.Next();
    const int f = w.frame % 120;
    const int motion = f < 30 ? 3 : f >= 60 && f < 90 ? 2 : 1;
    if (f == 0 || f == 30 || f == 60 || f == 90) {
      battle::CommandCenter::SetMotionState(&c, motion);
      world.agent->QueueStateReport(motion);
    }
    yaw += 0.5f;
    pitch = std::clamp(pitch + (f % 2 ? 0.2f : -0.2f), -80.0f, 80.0f);
    const float dt = engine::Time::deltaTime();
    fall += -kGravity * dt;
    const float speed = kSpeeds[motion == 3 ? 1 : motion == 2 ? 3 : 2];
    controller->Move(engine::Vector3{0, -fall, speed} * dt);
    if (controller->isGrounded()) fall = 0;
    fall += -kGravity * dt;
    controller->Move(engine::Vector3{0, -fall * dt, 0});
    if (controller->isGrounded()) fall = 0;
    world.agent->GetReports().SendPending(*world.agent);
  }
  benchmark::DoNotOptimize(yaw);
  benchmark::DoNotOptimize(pitch);
  benchmark::DoNotOptimize(world.channels.sent);
  w.Report(state);
  state.counters["sent"] = benchmark::Counter(static_cast<double>(world.channels.sent));
}
BENCHMARK(AgentMovementFrames_Baseline)->Iterations(kFrames);

}  // namespace
}  // namespace kestrel::character
