#pragma once
// The baked lighting that travels with a piece of scene content: when the
// content comes alive its lightmaps are appended to the global list behind
// the slots in use, its lights get their bake results back and the ambient
// probe is set; when it is destroyed the slots it filled are emptied and
// unreferenced assets are unloaded. The filling operations (capture, the
// record setters, compaction, clearing) serve the content's authoring.
// Main thread only.

#include <array>
#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Lighting.h"
#include "engine/Renderer.h"

namespace kestrel::render {

class LightmapSet final : public engine::Behaviour {
 public:
  struct Lightmap {
    engine::Ref<engine::Object> lightmap;
    engine::Ref<engine::Object> shadowMask;
  };
  struct LightBakingData {
    engine::Ref<engine::Light> light;
    bool isBaked = false;
    int32_t lightmapBakeType = 0;
    int32_t occlusionMaskChannel = -1;
    int32_t mixedLightingMode = 0;
  };
  struct MeshBakingData {
    engine::Ref<engine::Terrain> terrain;
    engine::Ref<engine::Renderer> renderer;
    /// Into this set's lightmaps; -1 and 65534 and above use none of them.
    int32_t lightmapIndex = -1;
    engine::Vector4 lightmapScaleOffset{1, 1, 0, 0};
  };
  static constexpr int32_t kReservedIndex = 65534;
  static constexpr int32_t kNoLightmap = 65535;

  /// Put into global slot 0 when the set releases that slot.
  engine::Ref<engine::Object> fallbackLightmap;
  std::unique_ptr<std::vector<MeshBakingData>> meshes;
  std::unique_ptr<std::vector<LightBakingData>> lights;
  std::shared_ptr<std::vector<Lightmap>> lightmaps;
  std::array<float, 9> ambientRed{};
  std::array<float, 9> ambientGreen{};
  std::array<float, 9> ambientBlue{};
  /// Where the last apply placed the first lightmap in the global list.
  int32_t firstSlot = 0;

  LightmapSet() = default;
  /// The component and its fields by name for scene files (the engine's light with it, when missing).
  static void Register();
  std::unique_ptr<engine::Component> Clone() const override;
  /// A copy of the content bakes its own lights and renderers, not the original's.
  void RemapReferences(const engine::CloneMap& map) override;

  void Apply();
  /// Appends the set's lightmaps behind the last used global slot and gives
  /// up the set's references to them; returns the first slot (0 without lightmaps).
  int AppendLightmaps();
  void ApplyAmbientProbe() const;
  void CaptureAmbientProbe(const engine::SphericalHarmonicsL2& probe);
  void SetMeshes(const std::vector<MeshBakingData>& list);
  void SetLights(const std::vector<LightBakingData>& list);
  void SetLightmaps(std::shared_ptr<std::vector<Lightmap>> array) { lightmaps = std::move(array); }
  /// Drops lightmaps no mesh record uses and renumbers the records; an index
  /// outside the lightmaps (below the reserved values) is left as it is.
  void CompactLightmaps();
  /// Removes every trace of baked lighting from the global list, the lights,
  /// renderers and terrains, and empties the three record lists.
  void ClearAll();
  /// Empties the slots this set filled (slots past a shortened global list
  /// are skipped) and unloads unreferenced assets.
  void Release();

 protected:
  void Awake() override {
    applied_ = true;
    Apply();
  }
  /// Only a set that came alive filled slots to give back.
  void OnDestroy() override {
    if (applied_) Release();
  }

 private:
  bool applied_ = false;
};

}  // namespace kestrel::render
