// The volume grid's pass over 10 walking observers, 500 still and 20 moving
// box volumes, beside testing every pair. Both sides run the same volumes'
// tests; the grid's figure includes choosing the pairs.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/CountingAllocator.h"
#include "world/grid/VolumeGrid.h"

namespace kestrel::world {
namespace {

using engine::Vector3;

constexpr int kObservers = 10, kStatic = 500, kDynamic = 20;
constexpr float kArea = 200;

// An observer with three body points and empty zone callbacks, so a pass spends no time on
// reactions.
struct Walker : IGridObserver {
  int index = 0;
  std::vector<std::string> tags{"player"};
  Vector3 position, last, heading;
  std::vector<Vector3> points;
  const std::vector<std::string>& GetTags() const override { return tags; }
  void OnZoneEntered(TagList&) override {}
  void OnZoneExited(TagList&) override {}
  Vector3 GetPosition() const override { return position; }
  Vector3 GetLastPosition() const override { return last; }
  void SetLastPosition(Vector3 p) override { last = p; }
  const std::vector<Vector3>* GetWorldPoints() override { return &points; }
  // Turns the heading round after a crossing and does not clamp the position: x = 199.9 with
  // heading.x = 0.4 goes to 200.3, flips to -0.4 and is back at 199.9 on the next step. The points
  // are written by index, so the vector must already hold three.
  void Step() {
    position += heading;
    if (position.x < 0 || position.x > kArea) heading.x = -heading.x;
    if (position.z < 0 || position.z > kArea) heading.z = -heading.z;
    points[0] = position;
    points[1] = position + Vector3(0, 1.7f, 0);
    points[2] = position + Vector3(0.3f, 0.9f, 0);
  }
};

struct Box : IGridVolume {
  Vector3 lo, hi;
  bool still = true;
  std::vector<Vector3> corners;
  std::array<bool, kObservers> inside{};
  long changes = 0;
  bool IsStatic() const override { return still; }
  const std::vector<Vector3>& GetPoints() const override { return corners; }
  void AddObserver(IGridObserver*) override {}
  void ForgetObserver(IGridObserver*) override {}
  // A walker is inside when at least one of its points lies in the box, faces included. The boxes
  // span y from -1 to 3 and the points sit at 0, 0.9 and 1.7, so here x and z decide. The cast
  // needs the observer to be a Walker.
  void TestObserver(IGridObserver* o) override {
    auto* w = static_cast<Walker*>(o);
    bool in = false;
    for (const Vector3& p : *w->GetWorldPoints())
      in = in || (p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z);
    // Compared before the flag is overwritten; flags start false, so a first test inside counts as
    // a change.
    if (in != inside[static_cast<size_t>(w->index)]) ++changes;
    inside[static_cast<size_t>(w->index)] = in;
  }
};

struct Scene {
  std::vector<std::unique_ptr<Walker>> walkers;
  std::vector<std::unique_ptr<Box>> boxes;
  Scene() {
    // The fixed seed gives both benchmarks the same starting boxes and walkers.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> place(0, kArea), size(1, 8), speed(-0.4f, 0.4f);
    for (int i = 0; i < kStatic + kDynamic; ++i) {
      auto b = std::make_unique<Box>();
      const Vector3 c(place(rng), 1, place(rng)), h(size(rng), 2, size(rng));
      b->lo = c - h;
      b->hi = c + h;
      b->still = i < kStatic;
      b->corners = {b->lo, b->hi};
      boxes.push_back(std::move(b));
    }
    for (int i = 0; i < kObservers; ++i) {
      auto w = std::make_unique<Walker>();
      w->index = i;
      w->position = {place(rng), 0, place(rng)};
      w->heading = {speed(rng), 0, speed(rng)};
      // Sized before Step, which writes points[0] to points[2] and so fills them before the first
      // test reads them.
      w->points.resize(3);
      w->Step();
      walkers.push_back(std::move(w));
    }
  }
  void Step() {
    for (auto& w : walkers) w->Step();
  }
};

void VolumeGridPass(benchmark::State& state) {
  Scene scene;
  // The grid is a shared instance given plain pointers, while the scene keeps ownership, so
  // Release has to come before the scene goes out of scope.
  VolumeGrid& grid = VolumeGrid::GetInstance();
  for (auto& b : scene.boxes) grid.AddVolume(b.get());
  for (auto& w : scene.walkers) grid.AddObserver(w.get());
  for (int i = 0; i < 200; ++i) {  // warm: every scratch at its size
    scene.Step();
    grid.RunPass();
  }
  // Read after the warm-up, so buffers that grew during it do not count towards allocs_per_pass.
  const long before = testing::AllocationCount();
  for (auto _ : state) {
    scene.Step();
    grid.RunPass();
  }
  state.counters["allocs_per_pass"] = benchmark::Counter(
      static_cast<double>(testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
  grid.Release();
}
BENCHMARK(VolumeGridPass);

// Calls the test for 10 walkers against 520 boxes, 5,200 times an iteration.
void VolumeGridPass_Baseline(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.Step();
    for (auto& w : scene.walkers)
      for (auto& b : scene.boxes) b->TestObserver(w.get());
  }
  benchmark::DoNotOptimize(scene.boxes.front()->changes);
}
BENCHMARK(VolumeGridPass_Baseline);

}  // namespace
}  // namespace kestrel::world
