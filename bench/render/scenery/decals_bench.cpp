// Collecting the instancing data of 100 decals for each of four materials
// beside the same matrices and atlas cells made from plain records; 50 occlusion zones over 120 frames beside
// the same frames with none.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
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

// Only CollectInstances is timed. The 400 decals are placed beforehand and never change, so each
// iteration collects the same set.
void DecalCollect(benchmark::State& state) {
  engine::Player player;
  auto prefab = engine::GameObject::Create("Prefab");
  prefab->AddComponent<engine::MeshRenderer>();
  auto root = engine::GameObject::Create("Decals");
  auto manager = root->AddComponent<DecalManager>();
  manager->prefabs = {prefab};
  for (int i = 0; i < kMaterials; ++i) {
    // Materials and capacities are parallel lists. Each capacity equals the number of decals
    // placed, so the slot indexes 0 to 99 just fit.
    manager->materials.push_back(engine::Material::Create(engine::Ref<engine::Shader>()));
    manager->capacities.push_back(kDecals);
  }
  // The manager gets a frame to start up after its lists are filled and before any decal is
  // placed.
  player.Tick();
  for (int m = 0; m < kMaterials; ++m)
    for (int i = 0; i < kDecals; ++i)
      manager->PlaceDecal(m, 0, i, {static_cast<float>(i), 0, 0}, 1, engine::Vector3::up(), 0);
  for (auto _ : state) benchmark::DoNotOptimize(manager->CollectInstances());
  // Destroyed by hand while the player, a local of this function, still exists.
  engine::Object::DestroyImmediate(root.get());
  engine::Object::DestroyImmediate(prefab.get());
}
BENCHMARK(DecalCollect);

// The same collection on plain records: each live decal's world matrix made
// from its parent's and its own position, rotation and scale, its atlas cell
// packed beside it, and each material's cells handed on as one array.
void DecalCollect_Baseline(benchmark::State& state) {
  struct PlainDecal {
    engine::Vector3 position;
    engine::Quaternion rotation;
    engine::Vector3 scale;
    engine::Vector4 atlas;
    bool live = true;
  };
  const engine::Quaternion facing = engine::Quaternion::LookRotation(engine::Vector3::up());
  std::vector<std::vector<PlainDecal>> decals(kMaterials);
  // Full-size arrays made before the loop, so the matrices and cells are written in place without
  // allocating.
  std::vector<std::vector<engine::Matrix4x4>> matrices(kMaterials, std::vector<engine::Matrix4x4>(kDecals));
  std::vector<std::vector<engine::Vector4>> atlas(kMaterials, std::vector<engine::Vector4>(kDecals));
  std::vector<std::vector<engine::Vector4>> handed(kMaterials);
  std::vector<int> counts(kMaterials);
  for (auto& list : decals)
    for (int i = 0; i < kDecals; ++i)
      list.push_back({{static_cast<float>(i), 0, 0}, facing, {1, 1, 1}, {1, 1, 0, 0}});
  const engine::Vector3 parentPosition{}, parentScale{1, 1, 1};
  const engine::Quaternion parentRotation = engine::Quaternion::identity();
  for (auto _ : state) {
    // Rebuilt in each iteration, so the parent's matrix is part of the measured work, although its
    // values stay the same here.
    const engine::Matrix4x4 parent = engine::Matrix4x4::TRS(parentPosition, parentRotation, parentScale);
    for (int m = 0; m < kMaterials; ++m) {
      int k = 0;
      for (const PlainDecal& d : decals[static_cast<size_t>(m)]) {
        // Skipped records don't advance k, so the output has no gaps: if record 3 were not live,
        // record 4 would land in slot 3.
        if (!d.live) continue;
        matrices[static_cast<size_t>(m)][static_cast<size_t>(k)] =
            parent * engine::Matrix4x4::TRS(d.position, d.rotation, d.scale);
        atlas[static_cast<size_t>(m)][static_cast<size_t>(k)] = d.atlas;
        ++k;
      }
      counts[static_cast<size_t>(m)] = k;
      // Copies only the k cells filled this time. After the first iteration assign reuses its
      // storage, so later ones copy without allocating.
      handed[static_cast<size_t>(m)].assign(atlas[static_cast<size_t>(m)].begin(),
                                            atlas[static_cast<size_t>(m)].begin() + k);
    }
    // Exposing the array pointers and then clobbering memory makes the compiler treat the writes
    // as observed; without both it could drop the work.
    benchmark::DoNotOptimize(matrices.data());
    benchmark::DoNotOptimize(handed.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DecalCollect_Baseline);

// Runs the same frames with any number of zones; with 0 only the viewer is left, which gives the
// baseline.
void ZoneFrames(benchmark::State& state, int zones) {
  render::VisibilityProbe::CullingDisabled = false;
  engine::Player player;
  auto viewerObject = engine::GameObject::Create("Viewer");
  auto viewer = viewerObject->AddComponent<OcclusionViewer>();
  // The lambda refers to a local variable, so the source has to be cleared before this function
  // returns.
  OcclusionZone::SetViewerSource([&] { return viewer; });
  std::vector<engine::Ref<engine::GameObject>> made;
  for (int i = 0; i < zones; ++i) {
    auto rock = engine::GameObject::Create("Rock");
    rock->SetTag(OcclusionZone::kObjectTag);
    // Each rock shares its zone's centre. Centres are 20 apart and zones 10 wide, so a rock lies
    // in just one zone: with i = 2 both are at x 40 and the zone spans 35 to 45.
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
  // One iteration is 120 frames, so the reported time covers 120 ticks, not one.
  for (auto _ : state)
    for (int f = 0; f < 120; ++f) player.Tick();
  for (auto& o : made) engine::Object::DestroyImmediate(o.get());
  engine::Object::DestroyImmediate(viewerObject.get());
  OcclusionZone::SetViewerSource(nullptr);
  // The flag is static and was switched off for this run, so it is set again for what runs next.
  render::VisibilityProbe::CullingDisabled = true;
}
void OcclusionZones(benchmark::State& state) { ZoneFrames(state, 50); }
void OcclusionZones_Baseline(benchmark::State& state) { ZoneFrames(state, 0); }
BENCHMARK(OcclusionZones);
BENCHMARK(OcclusionZones_Baseline);

}  // namespace
}  // namespace kestrel::util
