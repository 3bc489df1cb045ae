/*
 * Moves baked lighting between a set's own records and the engine's global lightmap list, lights
 * and ambient probe. Scene files fill the records through the registered fields, with object
 * references resolved only after the tree is built. Apply sets the probe, appends the lightmaps
 * and remembers the first slot; Release later uses that slot and the record count to empty the
 * same range. Global slots are emptied in place, not erased, because an index into the list must
 * keep its meaning for other content.
 */
#include "render/scene/LightmapSet.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "core/Log.h"
#include "engine/ComponentRegistry.h"
#include "engine/LightmapSettings.h"
#include "engine/Resources.h"
#include "engine/SerializedFields.h"
#include "engine/SerializedRefs.h"

namespace kestrel::render {
namespace {

bool UsesSetLightmap(int32_t index) { return index != -1 && index < LightmapSet::kReservedIndex; }

// The colour map alone decides: a slot holding just a shadow mask counts as free.
bool IsFree(const engine::LightmapData& entry) { return !entry.lightmapColor; }

using engine::FieldValue;

/// One channel's nine coefficients of an ambient probe.
bool ReadCoefficients(std::array<float, 9>& out, const FieldValue& v) {
  // The list must hold exactly nine numbers; with eight or ten the read fails and `out` keeps its
  // values.
  std::vector<float> c;
  if (!v.Get(c) || c.size() != out.size()) return false;
  std::copy(c.begin(), c.end(), out.begin());
  return true;
}

/// An optional member: a missing one keeps `out`, one of another shape fails the record.
template <class V>
bool Optional(const FieldValue& record, const char* key, V& out) {
  const FieldValue v = record.Member(key);
  return v.IsNull() || v.Get(out);
}

/// A list of records, each naming its scene object by a path from the set (its `key` member) beside values
/// read by `read`; the paths are resolved once the whole tree is built, and one that leads nowhere is
/// logged and leaves its record's reference empty.
template <class Rec, class R>
bool ReadBakingRecords(LightmapSet& set, const FieldValue& v, const char* field, const char* key,
                       engine::Ref<R> Rec::*ref, std::unique_ptr<std::vector<Rec>> LightmapSet::*list,
                       const std::function<bool(const FieldValue&, Rec&)>& read) {
  if (!v.IsArray()) return false;
  // Records are built aside and handed over only when the whole list has been read, so a bad
  // record leaves the set's earlier list in place.
  auto records = std::make_unique<std::vector<Rec>>();
  std::vector<std::string> paths;
  for (size_t i = 0; i < v.size(); ++i) {
    const FieldValue e = v.At(i);
    Rec r;
    std::string path;
    if (!e.IsObject() || !Optional(e, key, path) || !read(e, r)) return false;
    records->push_back(r);
    paths.push_back(path);
  }
  set.*list = std::move(records);
  // The callback runs later, so it holds an engine reference instead of a bare pointer and checks
  // again that the set and its list still exist. The loop is bounded by both sizes in case the
  // list was replaced meanwhile.
  engine::Ref<LightmapSet> self(&set);
  engine::SerializedFields::AfterBuild([self, paths, field, key, ref, list] {
    if (!self || !((*self).*list)) return;
    std::vector<Rec>& found = *((*self).*list);
    for (size_t i = 0; i < paths.size() && i < found.size(); ++i) {
      // An empty path means the record names no object; its reference stays empty without an
      // error.
      if (paths[i].empty()) continue;
      found[i].*ref = engine::ReferenceTarget<R>::At(engine::SerializedFields::ResolvePath(*self, paths[i]));
      if (!(found[i].*ref)) {
        Log::Error(std::string("LightmapSet.") + field + ": no " + key + " at '" + paths[i] + "' from '" +
                   self->gameObject()->name() + "'; left empty.");
      }
    }
  });
  return true;
}

}  // namespace

void LightmapSet::Register() {
  if (!engine::ComponentRegistry::Find("Light")) engine::ComponentRegistry::Register<engine::Light>("Light");
  engine::ComponentRegistry::Register<LightmapSet>("LightmapSet");
  engine::SerializedFields::Of<LightmapSet>("LightmapSet")
      .Field("firstSlot", &LightmapSet::firstSlot)
      .Custom("ambientRed", [](LightmapSet& s, const FieldValue& v) { return ReadCoefficients(s.ambientRed, v); })
      .Custom("ambientGreen", [](LightmapSet& s, const FieldValue& v) { return ReadCoefficients(s.ambientGreen, v); })
      .Custom("ambientBlue", [](LightmapSet& s, const FieldValue& v) { return ReadCoefficients(s.ambientBlue, v); })
      .Custom("lights",
              [](LightmapSet& s, const FieldValue& v) {
                return ReadBakingRecords<LightBakingData, engine::Light>(
                    s, v, "lights", "light", &LightBakingData::light, &LightmapSet::lights,
                    [](const FieldValue& e, LightBakingData& r) {
                      return Optional(e, "isBaked", r.isBaked) && Optional(e, "lightmapBakeType", r.lightmapBakeType) &&
                             Optional(e, "occlusionMaskChannel", r.occlusionMaskChannel) &&
                             Optional(e, "mixedLightingMode", r.mixedLightingMode);
                    });
              })
      .Custom("meshes", [](LightmapSet& s, const FieldValue& v) {
        return ReadBakingRecords<MeshBakingData, engine::Renderer>(
            s, v, "meshes", "renderer", &MeshBakingData::renderer, &LightmapSet::meshes,
            [](const FieldValue& e, MeshBakingData& r) {
              return Optional(e, "lightmapIndex", r.lightmapIndex) &&
                     Optional(e, "lightmapScaleOffset", r.lightmapScaleOffset);
            });
      });
}

std::unique_ptr<engine::Component> LightmapSet::Clone() const {
  auto copy = std::make_unique<LightmapSet>();
  copy->fallbackLightmap = fallbackLightmap;
  if (meshes) copy->meshes = std::make_unique<std::vector<MeshBakingData>>(*meshes);
  if (lights) copy->lights = std::make_unique<std::vector<LightBakingData>>(*lights);
  // The copy needs its own vector, not a share of this one: AppendLightmaps clears the references
  // inside the records, and with a shared vector one set's apply would empty the other's. The
  // lightmap objects themselves are still shared.
  if (lightmaps) copy->lightmaps = std::make_shared<std::vector<Lightmap>>(*lightmaps);
  copy->ambientRed = ambientRed;
  copy->ambientGreen = ambientGreen;
  copy->ambientBlue = ambientBlue;
  copy->firstSlot = firstSlot;
  return copy;
}

void LightmapSet::RemapReferences(const engine::CloneMap& map) {
  Behaviour::RemapReferences(map);
  if (lights)
    for (LightBakingData& r : *lights) r.light = map.Remap(r.light);
  if (meshes)
    for (MeshBakingData& r : *meshes) {
      r.renderer = map.Remap(r.renderer);
      r.terrain = map.Remap(r.terrain);
    }
}

void LightmapSet::Apply() {
  ApplyAmbientProbe();
  // Release depends on this value to find the slots again, so it must be stored with every append.
  firstSlot = AppendLightmaps();
  if (!lights) return;
  for (const LightBakingData& record : *lights) {
    engine::Light* light = record.light.get();
    if (!light) continue;
    engine::LightBakingOutput out;
    // The records don't carry this index, so the light's present value is taken over before the
    // whole output is replaced.
    out.probeOcclusionLightIndex = light->bakingOutput.probeOcclusionLightIndex;
    out.occlusionMaskChannel = record.occlusionMaskChannel;
    out.lightmapBakeType = record.lightmapBakeType;
    out.mixedLightingMode = record.mixedLightingMode;
    out.isBaked = record.isBaked;
    light->bakingOutput = out;
  }
}

// Searches from the end for the last used slot and starts right behind it; gaps before that slot
// are left alone. With global slots [A, free, B, free] and two lightmaps, the search stops at B,
// `start` is 3, and the new list has five slots with the set's lightmaps in 3 and 4. If no slot is
// used, it starts at 0.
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
  // The new list can be shorter than the current one: [A, free, free, free] plus one lightmap
  // gives two slots. Taking the smaller size keeps the copy inside both lists; only free slots are
  // cut off.
  std::copy_n(current.begin(), std::min(current.size(), next.size()), next.begin());
  for (size_t j = 0; j < lightmaps->size(); ++j) {
    Lightmap& record = (*lightmaps)[j];
    next[start + j] = engine::LightmapData{record.lightmap, record.shadowMask};
    // Only the references are given up. The records themselves stay, because Release counts them
    // to know how many slots to empty.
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

// Stores the probe in the three channel arrays and then applies it from there, so the scene shows
// exactly what was stored.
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

// Keeps used lightmaps in their order and maps old indices to new ones. With lightmaps 0, 1 and 2
// and mesh records using 2 and 0, lightmap 1 is dropped, 0 stays 0 and 2 becomes 1. Without mesh
// records nothing counts as used and the list ends up empty.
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
  // A new vector replaces the old one, so whoever else shares the vector passed to SetLightmaps
  // keeps it unchanged.
  lightmaps = kept;
  if (!meshes) return;
  for (MeshBakingData& m : *meshes) {
    if (!UsesSetLightmap(m.lightmapIndex)) continue;
    auto it = renumbered.find(m.lightmapIndex);
    if (it != renumbered.end()) m.lightmapIndex = it->second;
  }
}

// Empties every global slot, including those filled by other sets, but keeps the list's length.
// The lights and meshes must be reset before their lists are dropped, since the records are the
// only way from here to those objects.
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

// After ClearAll, or for a set without lightmaps, there is nothing to give back. This early return
// also protects slot 0, because firstSlot is 0 when nothing was appended.
void LightmapSet::Release() {
  if (!lightmaps || lightmaps->empty()) return;
  const std::vector<engine::LightmapData>& current = engine::LightmapSettings::lightmaps();
  if (current.empty()) return;
  std::vector<engine::LightmapData> next = current;
  for (size_t j = 0; j < lightmaps->size(); ++j) {
    const size_t slot = static_cast<size_t>(firstSlot) + j;
    if (slot >= next.size()) break;  // the list was shortened since the apply
    // With firstSlot 3 and two records, slots 3 and 4 are emptied. A fallback put into slot 0
    // makes that slot count as used, so a later append starts at 1 or higher.
    next[slot] = engine::LightmapData{slot == 0 ? fallbackLightmap : nullptr, nullptr};
  }
  engine::LightmapSettings::SetLightmaps(std::move(next));
  engine::LightmapSettings::SetLightmapsMode(engine::LightmapSettings::kNonDirectional);
  // Unloading comes after the list is replaced; until then the global list would still refer to
  // the lightmaps.
  engine::Resources::UnloadUnusedAssets();
}

}  // namespace kestrel::render
