#pragma once
// The scene settings asset: per-scene data tables read by the battle world,
// the character core, scene items, world volumes and the mesh renderers.
// Loaded through the asset provider once and kept; loaded again once the
// engine has unloaded it. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ScriptableObject.h"

namespace kestrel::settings {

/// A scene name with its value; empty when the text is.
struct SceneNameEntry {
  std::string Text;
  int64_t Value = 0;
  bool IsEmpty() const { return Text.empty(); }
  template <class A>
  void Fields(A& a) {
    a("Text", Text);
    a("Value", Value);
  }
};

/// A two-part entry of the scene tables: a reference (an asset name) and a value.
struct SceneEntry {
  std::string Reference;
  int64_t Value = 0;
  template <class A>
  void Fields(A& a) {
    a("Reference", Reference);
    a("Value", Value);
  }
};

/// An effect of the scene's effect tables: its name and the value handed to the effect spawner.
struct SceneEffectEntry {
  std::string Name;
  float Value = 0;
  template <class A>
  void Fields(A& a) {
    a("Name", Name);
    a("Value", Value);
  }
};

/// An impact effect: its prefab path, its seconds and (indexed impacts) whether it turns round.
struct ImpactEffectEntry {
  std::string Path;
  bool Turn = false;
  float Duration = 0;
  template <class A>
  void Fields(A& a) {
    a("Path", Path);
    a("Turn", Turn);
    a("Duration", Duration);
  }
};

/// The scene's effect tables: the two parallel lists of board break effects
/// (entries 17, 18, 28 and 29 by board kind), the destroyed devices' effects,
/// the impact effects by surface, thrown objects' hits, indexed impacts, and
/// the shot tracer.
struct SceneEffects {
  std::vector<SceneEffectEntry> BreakEffects;
  std::vector<SceneEffectEntry> BreakEffectsExtra;
  /// Entry 0 a scout drone destroyed, entry 1 a surveillance camera broken.
  std::vector<SceneEffectEntry> DestructionEffects;
  std::vector<ImpactEffectEntry> ImpactEffects;
  std::vector<ImpactEffectEntry> ProjectileHitEffects;
  std::vector<ImpactEffectEntry> IndexedImpactEffects;
  /// Metres each end of a tracer keeps clear; a shot shorter than twice this draws none.
  float TracerMinLength = 0.5f;
  std::string TracerEffect = "Effects/Tracer";
  float TracerDuration = 0.2f;
  float TracerFadeIn = 0.05f;
  float TracerFadeOut = 0.1f;
  /// Seconds a remote shooter keeps its recent-fire mark after a traced shot.
  float RecentFireDuration = 1.0f;
  template <class A>
  void Fields(A& a) {
    a("BreakEffects", BreakEffects);
    a("BreakEffectsExtra", BreakEffectsExtra);
    a("DestructionEffects", DestructionEffects);
    a("ImpactEffects", ImpactEffects);
    a("ProjectileHitEffects", ProjectileHitEffects);
    a("IndexedImpactEffects", IndexedImpactEffects);
    a("TracerMinLength", TracerMinLength);
    a("TracerEffect", TracerEffect);
    a("TracerDuration", TracerDuration);
    a("TracerFadeIn", TracerFadeIn);
    a("TracerFadeOut", TracerFadeOut);
    a("RecentFireDuration", RecentFireDuration);
  }
};

class SceneSettings final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "SceneSettings";
  // The asset's path, in three parts.
  static constexpr const char* kPathFolder = "settings/";
  static constexpr const char* kPathPrefix = "Scene";
  static constexpr const char* kPathName = "Settings";
  static std::string ResourcePath();

  struct Data {
    float ValueA = 0.25f;
    float ValueB = 0.25f;
    float ValueC = 0.25f;
    float ValueD = 0;
    int64_t PairA = 0;
    int64_t PairB = 0;
    /// Read at fixed indices (2 to 29).
    std::vector<SceneEntry> KindTable;
    std::vector<SceneEntry> VolumeTable;
    std::vector<SceneEntry> WorldTable;
    std::vector<SceneNameEntry> SceneNames;
    std::vector<SceneEntry> PropTable;
    std::vector<int32_t> IdTable;
    template <class A>
    void Fields(A& a) {
      a("ValueA", ValueA);
      a("ValueB", ValueB);
      a("ValueC", ValueC);
      a("ValueD", ValueD);
      a("PairA", PairA);
      a("PairB", PairB);
      a("KindTable", KindTable);
      a("VolumeTable", VolumeTable);
      a("WorldTable", WorldTable);
      a("SceneNames", SceneNames);
      a("PropTable", PropTable);
      a("IdTable", IdTable);
    }
  };

  static void Register();
  /// The loaded asset; null when there is none (the next call tries again).
  static SceneSettings* GetInstance();
  /// Kind 27: name 0, 20: 1, 21: 2, 22: 3; any other kind, or a table too
  /// short for the index (logged), an empty entry.
  SceneNameEntry GetSceneName(int kind) const;

  Data SceneData;
  SceneEffects Effects;

  template <class A>
  void Fields(A& a) {
    a("SceneData", SceneData);
    a("Effects", Effects);
  }
};

}  // namespace kestrel::settings
