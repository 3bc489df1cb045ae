#pragma once
// The battle effect spawner: effects by prefab path or by effect table id, at
// a position and rotation, for a duration (negative: until stopped). Every
// spawn reuses one request record. Effect assets of a description come from
// the description's own factory when it has one, else from the asset provider
// under the effects folder. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "battle/effects/Effects.h"

#include "core/ReflectedSingleton.h"
#include "engine/Object.h"
#include "session/AssetProvider.h"

namespace kestrel::battle {

/// What an effect is made of: a name, and optionally a factory for its asset.
class EffectDescription {
 public:
  using AssetFactory = std::function<engine::Ref<engine::Object>()>;

  explicit EffectDescription(std::string name, AssetFactory factory = nullptr)
      : name_(std::move(name)), factory_(std::move(factory)) {}
  virtual ~EffectDescription() = default;

  const std::string& GetName() const { return name_; }
  /// The factory of the effect's asset; empty when the asset is loaded by name.
  virtual const AssetFactory& GetAssetFactory() const { return factory_; }

 private:
  std::string name_;
  AssetFactory factory_;
};

class EffectSpawner final : public ReflectedSingleton<EffectSpawner> {
 public:
  static constexpr const char* kAssetPrefix = EffectFactory::kPrefabPrefix;

  /// While false nothing is spawned.
  static inline bool Enabled = true;
  /// A second switch kept for the presentation code.
  static inline bool AltMode = true;

  /// Spawns an effect; its game object, or null (empty path, disabled, no
  /// manager, no prefab). `effect` (optional) gets the effect or null.
  static engine::Ref<engine::GameObject> SpawnEffect(const std::string& path, std::shared_ptr<EffectObject>* effect,
                                                     std::optional<int> layer, bool returnToPool,
                                                     engine::Vector3 position, engine::Quaternion rotation,
                                                     float duration);
  static void PlayEffect(const std::string& path, std::optional<int> layer, bool returnToPool,
                         engine::Vector3 position, engine::Quaternion rotation, float duration) {
    SpawnEffect(path, nullptr, layer, returnToPool, position, rotation, duration);
  }
  /// The effect table row's prefab for the quality option, for the row's lifetime.
  static engine::Ref<engine::GameObject> PlayConfiguredEffect(int effectId, engine::Vector3 position,
                                                              engine::Quaternion rotation,
                                                              std::optional<int> layer = std::nullopt);
  /// As PlayConfiguredEffect, endless when asked; whether an effect object exists.
  static bool TryPlayConfiguredEffect(int effectId, engine::Vector3 position, engine::Quaternion rotation,
                                      std::shared_ptr<EffectObject>* effect, bool endless);
  /// The record every spawn fills.
  static EffectParams& Request();

  /// Soft: an asset of another type than T gives null.
  template <class T>
  static engine::Ref<T> GetAsset(const EffectDescription& description) {
    if (const auto& factory = description.GetAssetFactory()) return factory().template As<T>();
    return session::AssetProvider::GetInstance().Load<T>(kAssetPrefix + description.GetName());
  }

 private:
  friend class ReflectedSingleton<EffectSpawner>;
  EffectSpawner() = default;
};

}  // namespace kestrel::battle
