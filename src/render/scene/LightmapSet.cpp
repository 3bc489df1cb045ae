#include "render/scene/LightmapSet.h"

#include <algorithm>
#include <map>

#include "engine/LightmapSettings.h"
#include "engine/Resources.h"

namespace kestrel::render {
namespace {

bool UsesSetLightmap(int32_t index) { return index != -1 && index < LightmapSet::kReservedIndex; }

bool IsFree(const engine::LightmapData& entry) { return !entry.lightmapColor; }

}  // namespace

std::unique_ptr<engine::Component> LightmapSet::Clone() const {
  auto copy = std::make_unique<LightmapSet>();
  copy->fallbackLightmap = fallbackLightmap;
  if (meshes) copy->meshes = std::make_unique<std::vector<MeshBakingData>>(*meshes);
  if (lights) copy->lights = std::make_unique<std::vector<LightBakingData>>(*lights);
  if (lightmaps) copy->lightmaps = std::make_shared<std::vector<Lightmap>>(*lightmaps);
  copy->ambientRed = ambientRed;
  copy->ambientGreen = ambientGreen;
  copy->ambientBlue = ambientBlue;
  copy->firstSlot = firstSlot;
  return copy;
}

void LightmapSet::Apply() {
  ApplyAmbientProbe();
  firstSlot = AppendLightmaps();
  if (!lights) return;
  for (const LightBakingData& record : *lights) {
    engine::Light* light = record.light.get();
    if (!light) continue;
    engine::LightBakingOutput out;
    out.probeOcclusionLightIndex = light->bakingOutput.probeOcclusionLightIndex;
    out.occlusionMaskChannel = record.occlusionMaskChannel;
    out.lightmapBakeType = record.lightmapBakeType;
    out.mixedLightingMode = record.mixedLightingMode;
    out.isBaked = record.isBaked;
    light->bakingOutput = out;
  }
}

int LightmapSet::AppendLightmaps() {
  if (!lightmaps || lightmaps->empty()) return 0;
  const std::vector<engine::LightmapData>& current = engine::LightmapSettings::lightmaps();
  size_t start = 0;
  for (size_t i = current.size(); i > 0; --i) {
    if (!IsFree(current[i - 1])) {
      start = i;
      break;
    }
  }
  std::vector<engine::LightmapData> next(start + lightmaps->size());
  std::copy_n(current.begin(), std::min(current.size(), next.size()), next.begin());
  for (size_t j = 0; j < lightmaps->size(); ++j) {
    Lightmap& record = (*lightmaps)[j];
    next[start + j] = engine::LightmapData{record.lightmap, record.shadowMask};
    record.lightmap = nullptr;
    record.shadowMask = nullptr;
  }
  engine::LightmapSettings::SetLightmaps(std::move(next));
  engine::LightmapSettings::SetLightmapsMode(engine::LightmapSettings::kNonDirectional);
  return static_cast<int>(start);
}

void LightmapSet::ApplyAmbientProbe() const {
  engine::SphericalHarmonicsL2 probe;
  for (int c = 0; c < 9; ++c) {
    probe(0, c) = ambientRed[c];
    probe(1, c) = ambientGreen[c];
    probe(2, c) = ambientBlue[c];
  }
  engine::RenderSettings::SetAmbientProbe(probe);
}

void LightmapSet::CaptureAmbientProbe(const engine::SphericalHarmonicsL2& probe) {
  for (int c = 0; c < 9; ++c) {
    ambientRed[c] = probe(0, c);
    ambientGreen[c] = probe(1, c);
    ambientBlue[c] = probe(2, c);
  }
  ApplyAmbientProbe();
}

void LightmapSet::SetMeshes(const std::vector<MeshBakingData>& list) {
  meshes = std::make_unique<std::vector<MeshBakingData>>(list);
}

void LightmapSet::SetLights(const std::vector<LightBakingData>& list) {
  lights = std::make_unique<std::vector<LightBakingData>>(list);
}

void LightmapSet::CompactLightmaps() {
  if (!lightmaps) return;
  std::map<int32_t, int32_t> renumbered;
  auto kept = std::make_shared<std::vector<Lightmap>>();
  for (size_t u = 0; u < lightmaps->size(); ++u) {
    const bool used = meshes && std::any_of(meshes->begin(), meshes->end(), [u](const MeshBakingData& m) {
                        return m.lightmapIndex == static_cast<int32_t>(u);
                      });
    if (!used) continue;
    renumbered[static_cast<int32_t>(u)] = static_cast<int32_t>(kept->size());
    kept->push_back((*lightmaps)[u]);
  }
  lightmaps = kept;
  if (!meshes) return;
  for (MeshBakingData& m : *meshes) {
    if (!UsesSetLightmap(m.lightmapIndex)) continue;
    auto it = renumbered.find(m.lightmapIndex);
    if (it != renumbered.end()) m.lightmapIndex = it->second;
  }
}

void LightmapSet::ClearAll() {
  std::vector<engine::LightmapData> list = engine::LightmapSettings::lightmaps();
  for (engine::LightmapData& entry : list) entry = engine::LightmapData{};
  engine::LightmapSettings::SetLightmaps(std::move(list));
  engine::LightmapSettings::SetLightmapsMode(engine::LightmapSettings::kNonDirectional);
  lightmaps = nullptr;
  if (lights) {
    for (const LightBakingData& record : *lights)
      if (engine::Light* light = record.light.get()) light->bakingOutput.isBaked = false;
  }
  lights = nullptr;
  if (meshes) {
    const engine::Vector4 whole(1, 1, 0, 0);
    for (const MeshBakingData& m : *meshes) {
      if (engine::Renderer* r = m.renderer.get()) {
        r->lightmapIndex = kNoLightmap;
        r->lightmapScaleOffset = whole;
      }
      if (engine::Terrain* t = m.terrain.get()) {
        t->lightmapIndex = kNoLightmap;
        t->lightmapScaleOffset = whole;
      }
    }
  }
  meshes = nullptr;
}

void LightmapSet::Release() {
  if (!lightmaps || lightmaps->empty()) return;
  const std::vector<engine::LightmapData>& current = engine::LightmapSettings::lightmaps();
  if (current.empty()) return;
  std::vector<engine::LightmapData> next = current;
  for (size_t j = 0; j < lightmaps->size(); ++j) {
    const size_t slot = static_cast<size_t>(firstSlot) + j;
    if (slot >= next.size()) break;  // the list was shortened since the apply
    next[slot] = engine::LightmapData{slot == 0 ? fallbackLightmap : nullptr, nullptr};
  }
  engine::LightmapSettings::SetLightmaps(std::move(next));
  engine::LightmapSettings::SetLightmapsMode(engine::LightmapSettings::kNonDirectional);
  engine::Resources::UnloadUnusedAssets();
}

}  // namespace kestrel::render
