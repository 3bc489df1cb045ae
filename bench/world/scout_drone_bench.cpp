// Nine remote scout drones, each receiving 20 poses a second, played for
// 10,000 frames of 1/60 s through their controllers (segments, the catch-up
// clock, the submitted commands), beside a plain interpolator that eases
// each car from its pose to the last received one over the same segment
// every frame and writes the result to the car.
#include <benchmark/benchmark.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/Debug.h"
#include "engine/Mathf.h"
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

// A property written through the car's interface, as a command carries it out.
template <class Tag>
void Write(world::IScoutDronePose& car, const typename Tag::Value& value) {
  static_cast<battle::IProperty<Tag>&>(car).Set(Tag{}, value);
}

void ScoutDrones_Baseline(benchmark::State& state) {
  struct Ease {
    Vector3 fromPosition, toPosition;
    Vector3 fromCamera, toCamera;  // x pitch, y yaw, z roll
    float fromBodyYaw = 0, toBodyYaw = 0;
    float elapsed = 0;
    bool moving = false;
  };
  constexpr float kSegment = world::SceneItemRemoteController::kSegment;
  for (auto _ : state) {
    std::array<Car, kCars> cars;
    std::array<Ease, kCars> eases;
    for (int f = 0; f < kFrames; ++f) {
      for (int c = 0; c < kCars; ++c) {
        Car& car = cars[static_cast<size_t>(c)];
        world::IScoutDronePose& pose = car;
        Ease& e = eases[static_cast<size_t>(c)];
        const Vector3 position = pose.GetPosition();
        const Vector3 camera = pose.GetAimRotation().eulerAngles();
        const Vector3 body = pose.GetRotation().eulerAngles();
        if (f % 3 == 0) {  // 20 a second at 60 frames
          e = {position, PoseAt(c, f), camera, {0, static_cast<float>(f % 360), 0}, body.y, 0, 0, true};
        }
        if (!e.moving) continue;
        e.elapsed += kFrame;
        const float t = std::min(1.0f, e.elapsed / kSegment);
        e.moving = t < 1;
        const Vector3 p = e.fromPosition + (e.toPosition - e.fromPosition) * t;
        const float bodyYaw = engine::Mathf::LerpAngle(e.fromBodyYaw, e.toBodyYaw, t);
        const Vector3 aim(engine::Mathf::LerpAngle(e.fromCamera.x, e.toCamera.x, t),
                          engine::Mathf::LerpAngle(e.fromCamera.y, e.toCamera.y, t), e.toCamera.z);
        if (p != position) {
          Write<battle::prop::SetPosition>(pose, p);
          Write<battle::prop::SetRotation>(pose, Quaternion::Euler(body.x, bodyYaw, body.z));
        }
        if (aim != camera || bodyYaw != body.y)
          Write<battle::prop::SetAimRotation>(pose, Quaternion::Euler(aim.x, aim.y, aim.z));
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
