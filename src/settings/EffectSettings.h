#pragma once
// The battle's effect settings asset ("settings/EffectSettings" below the
// resources folder): the effect prefabs the battle's effect configuration
// names, which the battle preload loads ahead. Main thread only.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/ScriptableObject.h"

namespace kestrel::settings {

class EffectSettings final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "EffectSettings";
  static constexpr const char* kResourcePath = "settings/EffectSettings";

  /// Lets settings files fill the asset's fields by name.
  static void Register();

  /// An effect named with what it is for.
  struct Entry {
    int32_t Key = 0;
    std::string Path;
    template <class A>
    void Fields(A& a) {
      a("Key", Key);
      a("Path", Path);
    }
  };

  /// Effect prefab paths, relative to the effect folder.
  struct EffectConfig {
    std::string SpawnEffect;
    std::string DeathEffect;
    std::string RescueEffect;
    std::string WarningEffect;
    /// Impacts by surface, trails, explosions, melee, destruction, carried items, markers and spare.
    std::array<std::vector<std::string>, 8> Lists;
    std::vector<Entry> Entries;
    template <class A>
    void Fields(A& a) {
      a("SpawnEffect", SpawnEffect);
      a("DeathEffect", DeathEffect);
      a("RescueEffect", RescueEffect);
      a("WarningEffect", WarningEffect);
      a("Lists", Lists);
      a("Entries", Entries);
    }
  };

  EffectConfig Effects;

  /// Every path the configuration names, empty ones too: the four single
  /// paths, the eight lists in order, then the entries.
  void ForEachPath(const std::function<void(const std::string&)>& visit) const;

  template <class A>
  void Fields(A& a) {
    a("Effects", Effects);
  }
};

}  // namespace kestrel::settings
