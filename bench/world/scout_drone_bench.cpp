// Nine remote scout drones, each receiving 20 poses a second, played for
// 10,000 frames of 1/60 s through their controllers (segments, the catch-up
// clock, the submitted commands), beside the same poses written straight to
// the cars.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>

#include "engine/Debug.h"
#include "world/objects/ScoutDroneFixture.h"

using namespace kestrel;
using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr int kCars = 9;
constexpr int kFrames = 10000;
constexpr float kFrame = 1.0f / 60;

using Car = world::testing::PoseCar;

struct Battle : world::testing::LiveCarBattle {
  Battle() { engine::Debug::SetLogEnabled(false); }
};

Vector3 PoseAt(int car, int frame) {
  const float t = static_cast<float>(frame) * kFrame;
  return {std::sin(t + static_cast<float>(car)), 0, std::cos(t)};
}

void ScoutDrones_Baseline(benchmark::State& state) {
  std::array<Car, kCars> cars;
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      if (f % 3 != 0) continue;  // 20 a second at 60 frames
      for (int c = 0; c < kCars; ++c) {
        cars[static_cast<size_t>(c)].position = PoseAt(c, f);
        cars[static_cast<size_t>(c)].aim = Quaternion::Euler(0, static_cast<float>(f % 360), 0);
      }
    }
    benchmark::DoNotOptimize(cars);
  }
}
BENCHMARK(ScoutDrones_Baseline)->Unit(benchmark::kMillisecond);

void ScoutDrones_Controllers(benchmark::State& state) {
  Battle battle;
  for (auto _ : state) {
    std::array<Car, kCars> cars;
    std::vector<std::unique_ptr<world::SceneItemRemoteController>> remotes;
    for (Car& car : cars) remotes.push_back(std::make_unique<world::SceneItemRemoteController>(car));
    for (auto& r : remotes) r->OnActivate();
    for (int f = 0; f < kFrames; ++f) {
      Battle::Session().GetClock().SetTime(static_cast<float>(f) * kFrame);
      if (f % 3 == 0) {
        for (int c = 0; c < kCars; ++c) {
          const Vector3 p = PoseAt(c, f);
          remotes[static_cast<size_t>(c)]->ReceivePose(p.x, p.y, p.z, 0, static_cast<float>(f % 360), 0, 0);
        }
      }
      for (auto& r : remotes) r->Update(kFrame);
    }
    benchmark::DoNotOptimize(cars);
  }
}
BENCHMARK(ScoutDrones_Controllers)->Unit(benchmark::kMillisecond);

}  // namespace
