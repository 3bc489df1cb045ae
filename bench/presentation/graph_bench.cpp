// The animation graph's hot reads and writes: a sampled curve beside the
// engine curve it was sampled from; 16 graph owners ticking with 30
// parameters written per frame (and with none) beside plain owners storing
// the same writes by id and clearing the same change marks each tick; 16 characters' graphs posing small humanoids (a layer mixer
// over a 10-state machine whose states hold blends of 5, 9 and 8 entries,
// with a limb IK and a look-at layer above it) with every
// parameter changing, with none, and beside recomputing every weight each
// frame (the same values written again). Allocations are counted per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/animgraph/GraphNode.h"
#include "core/animgraph/ParamName.h"
#include "engine/Player.h"
#include "presentation/graph/IKNodes.h"
#include "presentation/graph/LookAtNode.h"
#include "presentation/graph/NodeAssets.h"
#include "anim-jobs/SampledAnimationCurve.h"
#include "support/CountingAllocator.h"
#include "support/HumanoidRig.h"

using namespace kestrel;

namespace {

constexpr int kOwners = 16;
constexpr int kParameters = 30;

const engine::AnimationCurve& Curve() {
  static const engine::AnimationCurve curve({{0, 0.3f, 0, 1}, {0.4f, 0.6f, 1, 1}, {1, 1, 0.5f, 0}});
  return curve;
}

void CurveEvaluate_Baseline(benchmark::State& state) {
  float t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Curve().Evaluate(t));
    t = t >= 1 ? 0 : t + 0.001f;
  }
}

void CurveEvaluate(benchmark::State& state) {
  SampledAnimationCurve sampled;
  sampled.Create(Curve(), 4);
  float t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sampled.Evaluate(t));
    t = t >= 1 ? 0 : t + 0.001f;
  }
  sampled.Dispose();
}

std::vector<int> ParameterIds() {
  std::vector<int> ids;
  for (int i = 0; i < kParameters; ++i) ids.push_back(ParamName::ToId("bench.param" + std::to_string(i)));
  return ids;
}

// The owners' part written plainly: per owner, floats and change marks stored
// by parameter id; a tick evaluates no graph (there is none), runs its empty
// update lists and clears the marks written so far.
struct PlainOwner {
  bool hasGraph = false;
  std::vector<float> floats;
  std::vector<uint8_t> changed;
  int changedCount = 0;
  std::vector<std::function<void(float)>> update, lateUpdate;
};

void ParameterWrites_Baseline(benchmark::State& state) {
  const bool write = state.range(0) != 0;
  const std::vector<int> ids = ParameterIds();
  const size_t capacity = static_cast<size_t>(*std::max_element(ids.begin(), ids.end()) + 1);
  std::vector<std::unique_ptr<PlainOwner>> owners;
  for (int o = 0; o < kOwners; ++o) {
    owners.push_back(std::make_unique<PlainOwner>());
    owners.back()->floats.assign(capacity, 0.0f);
    owners.back()->changed.assign(capacity, 0);
  }
  float v = 0;
  for (auto _ : state) {
    for (auto& owner : owners) {
      PlainOwner& o = *owner;
      if (write) {
        for (int id : ids) {
          o.floats[static_cast<size_t>(id)] = v;
          o.changed[static_cast<size_t>(id)] = 1;
          o.changedCount = std::max(o.changedCount, id + 1);
        }
      }
      if (o.hasGraph) benchmark::DoNotOptimize(o.floats.data());
      for (auto& callback : o.update) callback(1.0f / 30);
      for (auto& callback : o.lateUpdate) callback(1.0f / 30);
      std::fill(o.changed.begin(), o.changed.begin() + o.changedCount, uint8_t{0});
      benchmark::DoNotOptimize(o.floats.data());
    }
    v += 1;
  }
}

void AllocationsPerFrame(benchmark::State& state, long before) {
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

void ParameterWrites(benchmark::State& state) {
  const bool write = state.range(0) != 0;
  const std::vector<int> ids = ParameterIds();
  std::vector<std::unique_ptr<GraphOwner>> owners;
  for (int o = 0; o < kOwners; ++o) owners.push_back(std::make_unique<GraphOwner>());
  for (auto& owner : owners) owner->Tick(1.0f / 30);  // warm
  float v = 0;
  const long before = testing::AllocationCount();
  for (auto _ : state) {
    for (auto& owner : owners) {
      if (write) {
        for (int id : ids) owner->SetFloat(id, v);
      }
      owner->Tick(1.0f / 30);
    }
    v += 1;
  }
  AllocationsPerFrame(state, before);
}

/// One character graph's assets, shared by every character as assets are.
struct CharacterAssets {
  std::vector<std::shared_ptr<engine::AnimationClip>> clips;
  Blend1DAsset speed;
  Blend2DAsset strafe;
  DirectionalBlendAsset move;
  StateMachineAsset machine;
  LimbIKAsset reach;
  LookAtAsset look;
  LayerMixerAsset layers;

  MotionRef Clip(const std::string& name) {
    clips.push_back(engine::AnimationClip::Create(name, 1.0f, true));
    return MotionRef{engine::Ref<engine::Object>(clips.back().get())};
  }
  static MotionRef Of(const engine::Object& asset) {
    return MotionRef{engine::Ref<engine::Object>(const_cast<engine::Object*>(&asset))};
  }
  CharacterAssets() {
    speed.Parameter.Name = "bench.Speed";
    for (int i = 0; i < 5; ++i) speed.Entries.push_back({static_cast<float>(i), Clip("speed" + std::to_string(i))});
    strafe.ParameterX.Name = move.ParameterX.Name = "bench.X";
    strafe.ParameterY.Name = move.ParameterY.Name = "bench.Y";
    for (int i = 0; i < 9; ++i)
      strafe.Entries.push_back({engine::Vector2(static_cast<float>(i % 3 - 1), static_cast<float>(i / 3 - 1)),
                                Clip("strafe" + std::to_string(i))});
    for (int i = 0; i < 8; ++i) {
      const float a = static_cast<float>(i) * 0.785398f;
      move.Entries.push_back({engine::Vector2(std::cos(a), std::sin(a)), Clip("move" + std::to_string(i))});
    }
    machine.TimeParameter.Name = "bench.Time";
    machine.StateParameter.Name = "bench.State";
    machine.States.resize(10);
    for (int i = 0; i < 10; ++i) {
      MachineState& s = machine.States[static_cast<size_t>(i)];
      s.Values = {i};
      s.FadeDuration = FloatValue(0.2f);
      s.Motion = i == 0 ? Of(speed) : i == 1 ? Of(strafe) : i == 2 ? Of(move) : Clip("state" + std::to_string(i));
    }
    reach.Limb = 2;
    layers.Layers = {{Of(machine), false, nullptr},
                     {Clip("breathe"), true, nullptr},
                     {Of(reach), false, nullptr},
                     {Of(look), false, nullptr}};
    for (GraphNodeAsset* a :
         std::initializer_list<GraphNodeAsset*>{&speed, &strafe, &move, &machine, &reach, &look, &layers})
      a->OnEnable();
  }
};

/// 0: no parameter written; 1: every parameter changing; 2: the same values
/// written again every frame, so every weight is recomputed (the baseline).
void CharacterGraphs(benchmark::State& state, int mode) {
  static CharacterAssets assets;
  const int speed = assets.speed.Parameter.Id, x = assets.move.ParameterX.Id, y = assets.move.ParameterY.Id;
  const int time = assets.machine.TimeParameter.Id, stateId = assets.machine.StateParameter.Id;
  engine::Player player;
  std::vector<std::unique_ptr<testing::HumanoidRig>> rigs;
  std::vector<std::unique_ptr<GraphOwner>> owners;
  std::vector<std::unique_ptr<GraphNode>> roots;
  std::vector<LimbIKNode*> reaches;
  std::vector<LookAtNode*> looks;
  for (int o = 0; o < kOwners; ++o) {
    rigs.push_back(std::make_unique<testing::HumanoidRig>());
    owners.push_back(std::make_unique<GraphOwner>(rigs.back()->animator.get()));
    GraphOwner& owner = *owners.back();
    owner.SetInt(stateId, o % 3);
    roots.push_back(assets.layers.CreateNode(owner, nullptr, true));
    owner.GetRootMixer().AddInput(roots.back()->GetPlayable(), 0, 1.0f);
    reaches.push_back(dynamic_cast<LimbIKNode*>(roots.back()->GetChild(2)));
    looks.push_back(dynamic_cast<LookAtNode*>(roots.back()->GetChild(3)));
  }
  float now = 0;
  auto frame = [&](bool write, bool change) {
    for (int o = 0; o < kOwners; ++o) {
      GraphOwner& owner = *owners[static_cast<size_t>(o)];
      if (write) {
        const float v = change ? now : 0.5f;
        owner.SetFloat(time, change ? now : 1.0f);
        owner.SetInt(stateId, o % 3);
        owner.SetFloat(speed, std::fmod(v, 4.0f));
        owner.SetFloat(x, std::sin(v));
        owner.SetFloat(y, std::cos(v));
        const engine::Vector3 target{std::sin(v), 1.4f, 0.3f + 0.1f * std::cos(v)};
        if (LimbIKNode* reach = reaches[static_cast<size_t>(o)])
          reach->SetTarget(1, 0, target, engine::Quaternion::identity());
        if (LookAtNode* look = looks[static_cast<size_t>(o)]) look->SetTarget(0.5f, 0.5f, 0.5f, target * 10);
      }
      owner.Tick(1.0f / 30);
    }
    now += 1.0f / 30;
  };
  for (int i = 0; i < 30; ++i) frame(true, true);  // warm: every node built, pools filled
  const long before = testing::AllocationCount();
  for (auto _ : state) frame(mode != 0, mode == 1);
  AllocationsPerFrame(state, before);
  for (auto& root : roots) root->Teardown();
}

BENCHMARK(CurveEvaluate_Baseline);
BENCHMARK(CurveEvaluate);
BENCHMARK(ParameterWrites_Baseline)->Arg(1)->Arg(0);  // the owners' writes (/1) and ticks alone (/0)
BENCHMARK(ParameterWrites)->Arg(1)->Arg(0);
void CharacterGraphs_Baseline(benchmark::State& state) { CharacterGraphs(state, 2); }
void CharacterGraphs_Changing(benchmark::State& state) { CharacterGraphs(state, 1); }
void CharacterGraphs_Steady(benchmark::State& state) { CharacterGraphs(state, 0); }

BENCHMARK(CharacterGraphs_Baseline);
BENCHMARK(CharacterGraphs_Changing);
BENCHMARK(CharacterGraphs_Steady);

}  // namespace
