// The animation graph's hot reads and writes: a sampled curve beside the
// engine curve it was sampled from, and 16 graph owners ticking with 30
// parameters written per frame (and with none) beside the same writes into
// plain arrays. Neither allocates once warm.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "core/animgraph/GraphNode.h"
#include "core/animgraph/ParamName.h"
#include "presentation/jobs/SampledAnimationCurve.h"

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

void CurveEvaluateSampled(benchmark::State& state) {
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

void ParameterWrites_Baseline(benchmark::State& state) {
  const std::vector<int> ids = ParameterIds();
  std::vector<std::array<float, 64>> floats(kOwners);
  std::vector<std::array<bool, 64>> changed(kOwners);
  float v = 0;
  for (auto _ : state) {
    for (int o = 0; o < kOwners; ++o) {
      for (int id : ids) {
        floats[static_cast<size_t>(o)][static_cast<size_t>(id % 64)] = v;
        changed[static_cast<size_t>(o)][static_cast<size_t>(id % 64)] = true;
      }
      changed[static_cast<size_t>(o)].fill(false);
    }
    benchmark::DoNotOptimize(floats.data());
    v += 1;
  }
}

void ParameterWritesInOwnersTick(benchmark::State& state) {
  const bool write = state.range(0) != 0;
  const std::vector<int> ids = ParameterIds();
  std::vector<std::unique_ptr<GraphOwner>> owners;
  for (int o = 0; o < kOwners; ++o) owners.push_back(std::make_unique<GraphOwner>());
  float v = 0;
  for (auto _ : state) {
    for (auto& owner : owners) {
      if (write) {
        for (int id : ids) owner->SetFloat(id, v);
      }
      owner->Tick(1.0f / 30);
    }
    v += 1;
  }
}

BENCHMARK(CurveEvaluate_Baseline);
BENCHMARK(CurveEvaluateSampled);
BENCHMARK(ParameterWrites_Baseline)->Arg(1);  // the same writes as the owners' /1
BENCHMARK(ParameterWritesInOwnersTick)->Arg(1)->Arg(0);

}  // namespace
