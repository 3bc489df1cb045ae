// The battle's visibility manager with 1,000 members: a frame of add and
// remove churn (50 members leave and come back) with the moved-sphere
// refresh and the group's evaluation, beside a plain loop that copies the
// moved spheres and tests them against the same camera.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "render/culling/VisibilityManager.h"

using namespace kestrel;
using namespace kestrel::engine;

namespace {

constexpr int kMembers = 1000;
constexpr int kChurn = 50;

struct Member : render::ICullable {
  BoundingSphere sphere;
  bool moved = false;
  int index = -1;
  int visible = 0;
  bool HasMoved() const override { return moved; }
  void SetMoved(bool m) override { moved = m; }
  BoundingSphere GetBoundingSphere() const override { return sphere; }
  int GetCullIndex() const override { return index; }
  void SetCullIndex(int i) override { index = i; }
  void OnVisibilityEvent(const CullingGroupEvent& e) override { visible = e.isVisible; }
};

struct Scene {
  Scene() : player(std::make_shared<ManualClock>()), members(kMembers) {
    camera = GameObject::Create("eye")->AddComponent<Camera>();
    camera->SetAspect(1);
    for (int i = 0; i < kMembers; ++i)
      members[static_cast<size_t>(i)].sphere = {{static_cast<float>(i % 40 - 20), 0, static_cast<float>(i % 50)}, 1};
  }
  /// Every fourth member moves a little each frame.
  void Move(int frame) {
    for (int i = frame % 4; i < kMembers; i += 4) {
      Member& m = members[static_cast<size_t>(i)];
      m.sphere.position.z += (frame & 1) ? 0.5f : -0.5f;
      m.moved = true;
    }
  }
  Player player;
  Ref<Camera> camera;
  std::vector<Member> members;
};

void Visibility_Baseline(benchmark::State& state) {
  Scene scene;
  std::vector<BoundingSphere> spheres(kMembers);
  std::vector<bool> visible(kMembers);
  int frame = 0;
  for (auto _ : state) {
    scene.Move(frame++);
    const CullingGroup::Frustum frustum = CullingGroup::FrustumOf(*scene.camera);
    for (int i = 0; i < kMembers; ++i) {
      Member& m = scene.members[static_cast<size_t>(i)];
      if (m.moved) {
        m.moved = false;
        spheres[static_cast<size_t>(i)] = m.sphere;
      }
      visible[static_cast<size_t>(i)] = CullingGroup::InFrustum(frustum, spheres[static_cast<size_t>(i)]);
    }
    benchmark::DoNotOptimize(visible);
  }
}
BENCHMARK(Visibility_Baseline);

void Visibility_ChurnAndRefresh(benchmark::State& state) {
  Scene scene;
  Ref<GameObject> go = GameObject::Create("visibility");
  render::VisibilityManager* manager = go->AddComponent<render::VisibilityManager>().get();
  for (Member& m : scene.members) manager->AddCullable(&m);
  manager->SetTargetCamera(scene.camera);
  int frame = 0;
  for (auto _ : state) {
    for (int k = 0; k < kChurn; ++k) {
      Member& m = scene.members[static_cast<size_t>((frame * kChurn + k * 7) % kMembers)];
      manager->RemoveCullable(&m);
      manager->AddCullable(&m);
    }
    scene.Move(frame++);
    scene.player.Tick();  // the manager's late update, then the group's evaluation
  }
}
BENCHMARK(Visibility_ChurnAndRefresh);

}  // namespace
