// A 40-step throw preview (0.05 s steps over 2 s, a sphere cast per step, into a room of boxes it never
// meets) beside a plain loop stepping the same flight and making the same sphere casts in the same room.
// Each reports its heap allocations per flight.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "character/items/TrajectoryPredictor.h"
#include "core/ListPool.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "support/CountingAllocator.h"

namespace kestrel::character {
namespace {

using engine::Vector3;

// Flies one throw by two routes and compares their cost. The baseline advances position and
// velocity with TrajectoryPredictor::Step and casts a sphere along each segment, while the other
// benchmark leaves the whole flight to TrajectoryPredictor::Simulate, whose step interval comes
// from the Step function here. Both report the number of points and the hit flag of their last
// flight, which shows whether the two did the same work.
constexpr float kStep = 0.05f;
const Vector3 kStart(0, 1.5f, 0), kVelocity(0, 6, 12), kGravity(0, -9.81f, 0);
constexpr float kDrag = 0.2f;

float Step() { return kStep; }

// Expects the count read just before the loop, so that building the room and the list stays out of
// the figure.
void ReportAllocations(benchmark::State& state, long before) {
  state.counters["allocs_per_flight"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

// The room of 20 boxes below and beside the flight.
void BuildRoom() {
  for (int i = 0; i < 20; ++i) {
    auto go = engine::GameObject::Create("box" + std::to_string(i));
    // Columns stand at x from -12 to 12 and rows at z from -3 to -21. The throw starts at z 0 and
    // flies towards positive z, away from them all.
    go->transform()->SetPosition({static_cast<float>(i % 5) * 6 - 12, 0.5f, static_cast<float>(i / 5) * -6 - 3});
    go->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
  }
}

void Trajectory_Baseline(benchmark::State& state) {
  engine::Player player;
  BuildRoom();
  std::vector<Vector3> points;
  // Room for 64 points covers the 40 steps and the end point, so the loop never has to grow the
  // list.
  points.reserve(64);
  bool hit = false;
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    points.clear();
    hit = false;
    Vector3 p = kStart, v = kVelocity;
    for (float left = TrajectoryPredictor::kMaxFlightTime; left > 0 && !hit; left -= kStep) {
      const Vector3 previous = p;
      points.push_back(p);
      // Changes p and v in place, which is why the old position is saved first: the cast needs
      // both ends of the segment.
      TrajectoryPredictor::Step(p, v, kStep, kGravity, kDrag);
      const Vector3 segment = p - previous;
      engine::RaycastHit h;
      hit = engine::Physics::SphereCast(previous, TrajectoryPredictor::kCastRadius, segment.normalized(), h,
                                        segment.magnitude(), ~0);
    }
    // The loop stores the start of each step, so the end of the last one is added here.
    points.push_back(p);
    benchmark::DoNotOptimize(points.data());
  }
  ReportAllocations(state, before);
  state.counters["points"] = static_cast<double>(points.size());
  state.counters["hit"] = hit ? 1 : 0;
}
BENCHMARK(Trajectory_Baseline);

void Trajectory_Simulate(benchmark::State& state) {
  engine::Player player;
  // The source is static state of the predictor, so it is set before the first flight and put back
  // to null at the end.
  TrajectoryPredictor::SetStepIntervalSource(&Step);
  BuildRoom();
  std::unique_ptr<std::vector<Vector3>> points = ListPool::Get<std::vector<Vector3>>();
  bool hit = false;
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    hit = TrajectoryPredictor::Simulate(*points, ~0, kStart, kVelocity, kGravity, kDrag,
                                        TrajectoryPredictor::kCastRadius, TrajectoryPredictor::kMaxFlightTime);
    benchmark::DoNotOptimize(points->data());
  }
  ReportAllocations(state, before);
  state.counters["points"] = static_cast<double>(points->size());
  state.counters["hit"] = hit ? 1 : 0;
  // Gives the list back to the pool only after its size has been read, as the move leaves the
  // pointer empty.
  ListPool::Release(std::move(points));
  TrajectoryPredictor::SetStepIntervalSource(nullptr);
}
BENCHMARK(Trajectory_Simulate);

}  // namespace
}  // namespace kestrel::character
