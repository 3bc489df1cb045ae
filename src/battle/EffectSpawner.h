#pragma once
// The battle effect spawner. Effect assets come from the effect's own factory
// when its description has one, else from the asset provider under the
// effects folder.

#include <functional>
#include <string>
#include <utility>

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
  static constexpr const char* kAssetPrefix = "effects/";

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
