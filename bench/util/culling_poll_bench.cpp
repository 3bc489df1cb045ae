// The visibility poll over 1,024 registered spheres (one culling-group query
// per slot into the visible and hidden lists, then the entries' flags)
// beside a plain loop over as many flags.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "util/VisibilityCullingManager.h"

namespace kestrel::util {
namespace {

// Measures one poll with every slot of the manager filled, half of the spheres on each side of the
// camera's starting point. The setup creates the manager, gives its group a camera and distances,
// adds one entry per object and ticks the player before timing starts. The baseline does the same
// split and flag writes on plain vectors, with no engine involved.
constexpr int kSpheres = VisibilityCullingManager::kCapacity;

void CullingPoll(benchmark::State& state) {
  engine::Player player;
  auto root = engine::GameObject::Create("Root");
  auto manager = root->AddComponent<VisibilityCullingManager>();
  player.Tick();
  auto cameraObject = engine::GameObject::Create("Camera");
  auto camera = cameraObject->AddComponent<engine::Camera>();
  manager->SetupGroup(camera, {10.0f, 50.0f});
  std::vector<engine::Ref<engine::GameObject>> objects;
  for (int i = 0; i < kSpheres; ++i) {
    auto go = engine::GameObject::Create("Entry");
    // Even entries get z = -20 and odd ones z = 20, over 64 columns: entry 65 stands at x = 1, z =
    // 20.
    go->transform()->SetPosition({static_cast<float>(i % 64), 0, static_cast<float>(i % 2 ? 20 : -20)});
    go->AddComponent<VisibilityCullingEntry>();
    objects.push_back(go);
  }
  player.Tick();
  for (auto _ : state) {
    manager->PollOnce();
    benchmark::DoNotOptimize(manager->GetVisibleCount());
  }
  // The entries go before the manager's object, and all of them before the local player is
  // destroyed on return.
  for (auto& go : objects) engine::Object::DestroyImmediate(go.get());
  engine::Object::DestroyImmediate(root.get());
  engine::Object::DestroyImmediate(cameraObject.get());
}
BENCHMARK(CullingPoll);

void CullingPoll_Baseline(benchmark::State& state) {
  std::vector<bool> groupVisible(kSpheres), entryVisible(kSpheres);
  // Odd indices count as visible, to match the entries placed at z = 20 above.
  for (int i = 0; i < kSpheres; ++i) groupVisible[static_cast<size_t>(i)] = i % 2 != 0;
  std::vector<int> visible(kSpheres), hidden(kSpheres);
  for (auto _ : state) {
    int v = 0, h = 0;
    // The conditional picks the slot to write, so each index lands in just one list and v + h ends
    // at kSpheres, 512 in each for 1,024.
    for (int i = 0; i < kSpheres; ++i) (groupVisible[static_cast<size_t>(i)] ? visible[static_cast<size_t>(v++)] : hidden[static_cast<size_t>(h++)]) = i;
    for (int i = 0; i < v; ++i) entryVisible[static_cast<size_t>(visible[static_cast<size_t>(i)])] = true;
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(entryVisible);
  }
}
BENCHMARK(CullingPoll_Baseline);

}  // namespace
}  // namespace kestrel::util
