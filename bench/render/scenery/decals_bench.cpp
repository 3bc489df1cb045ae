// Collecting the instancing data of 100 decals for each of four materials
// beside copying as many matrices; 50 occlusion zones over 120 frames beside
// the same frames with none.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Renderer.h"
#include "engine/physics/Collider.h"
#include "render/culling/VisibilityProbe.h"
#include "render/scenery/Decals.h"
#include "render/scenery/OcclusionZone.h"

namespace kestrel::util {
namespace {

constexpr int kMaterials = 4;
constexpr int kDecals = 100;

void DecalCollect(benchmark::State& state) {
  engine::Player player;
  auto prefab = engine::GameObject::Create("Prefab");
  prefab->AddComponent<engine::MeshRenderer>();
  auto root = engine::GameObject::Create("Decals");
  auto manager = root->AddComponent<DecalManager>();
  manager->prefabs = {prefab};
  for (int i = 0; i < kMaterials; ++i) {
    manager->materials.push_back(engine::Material::Create(engine::Ref<engine::Shader>()));
    manager->capacities.push_back(kDecals);
  }
  player.Tick();
  for (int m = 0; m < kMaterials; ++m)
    for (int i = 0; i < kDecals; ++i)
      manager->PlaceDecal(m, 0, i, {static_cast<float>(i), 0, 0}, 1, engine::Vector3::up(), 0);
  for (auto _ : state) benchmark::DoNotOptimize(manager->CollectInstances());
  engine::Object::DestroyImmediate(root.get());
  engine::Object::DestroyImmediate(prefab.get());
}
BENCHMARK(DecalCollect);

void DecalCollect_Baseline(benchmark::State& state) {
  std::vector<engine::Matrix4x4> source(kMaterials * kDecals, engine::Matrix4x4::identity());
  std::vector<engine::Matrix4x4> target(source.size());
  for (auto _ : state) {
    for (size_t i = 0; i < source.size(); ++i) target[i] = source[i];
    benchmark::DoNotOptimize(target.data());
  }
}
BENCHMARK(DecalCollect_Baseline);

void ZoneFrames(benchmark::State& state, int zones) {
  render::VisibilityProbe::CullingDisabled = false;
  engine::Player player;
  auto viewerObject = engine::GameObject::Create("Viewer");
  auto viewer = viewerObject->AddComponent<OcclusionViewer>();
  OcclusionZone::SetViewerSource([&] { return viewer; });
  std::vector<engine::Ref<engine::GameObject>> made;
  for (int i = 0; i < zones; ++i) {
    auto rock = engine::GameObject::Create("Rock");
    rock->SetTag(OcclusionZone::kObjectTag);
    rock->transform()->SetPosition({static_cast<float>(i * 20), 0, 0});
    rock->AddComponent<engine::BoxCollider>();
    rock->AddComponent<engine::MeshRenderer>();
    auto zone = engine::GameObject::Create("Zone");
    zone->transform()->SetPosition({static_cast<float>(i * 20), 0, 0});
    zone->AddComponent<engine::BoxCollider>()->SetSize({10, 10, 10});
    zone->AddComponent<OcclusionZone>();
    made.push_back(rock);
    made.push_back(zone);
  }
  for (auto _ : state)
    for (int f = 0; f < 120; ++f) player.Tick();
  for (auto& o : made) engine::Object::DestroyImmediate(o.get());
  engine::Object::DestroyImmediate(viewerObject.get());
  OcclusionZone::SetViewerSource(nullptr);
  render::VisibilityProbe::CullingDisabled = true;
}
void OcclusionZones(benchmark::State& state) { ZoneFrames(state, 50); }
void OcclusionZones_Baseline(benchmark::State& state) { ZoneFrames(state, 0); }
BENCHMARK(OcclusionZones);
BENCHMARK(OcclusionZones_Baseline);

}  // namespace
}  // namespace kestrel::util
