#pragma once
// Named assets for the session and battle code. The provider does not load
// by itself: the application installs an asset source (its resource manager
// behind IAssetSource) at start-up. Without a source nothing is loaded:
// loads give null with an error, IsLoaded says false.

#include <memory>
#include <string>
#include <typeinfo>

#include "core/Singleton.h"
#include "engine/Object.h"
#include "session/AssetPath.h"

namespace kestrel::session {

/// What the provider asks of the application's resources. Types are engine
/// object types, named by their type_info.
class IAssetSource {
 public:
  virtual ~IAssetSource() = default;
  /// The provider's asset of a type by name; null when there is none.
  virtual engine::Ref<engine::Object> Load(const std::string& name, const std::type_info& type) = 0;
  /// Whether an asset of the type with the name is loaded already.
  virtual bool IsLoaded(const std::string& name, const std::type_info& type) = 0;
  /// A synchronous load by resource path; null when nothing of the type is there.
  virtual engine::Ref<engine::Object> LoadResource(const std::string& path, const std::type_info& type) = 0;
  /// Enters an asset loaded elsewhere in the resource cache under (path, type).
  virtual void Record(const std::string& path, const std::type_info& type, engine::Ref<engine::Object> asset) = 0;
};

class AssetProvider final : public Singleton<AssetProvider> {
 public:
  static constexpr const char* kNoSource = "asset provider has no asset source: ";

  /// Replaces the source; null removes it.
  void SetSource(std::shared_ptr<IAssetSource> source) { source_ = std::move(source); }
  bool HasSource() const { return source_ != nullptr; }

  engine::Ref<engine::Object> Load(const std::string& name, const std::type_info& type);
  bool IsLoaded(const std::string& name, const std::type_info& type);
  engine::Ref<engine::Object> LoadResource(const std::string& path, const std::type_info& type);
  void Record(const std::string& path, const std::type_info& type, engine::Ref<engine::Object> asset);

  /// Soft: an asset of another type gives null.
  template <class T>
  engine::Ref<T> Load(const std::string& name) {
    return Load(name, typeid(T)).template As<T>();
  }
  /// Load<T> of AssetPath::Combine(folder, subfolder, file).
  template <class T>
  engine::Ref<T> LoadFromParts(const std::string& folder, const std::string& subfolder, const std::string& file) {
    return Load<T>(AssetPath::Combine(folder, subfolder, file));
  }
  template <class T>
  bool IsLoaded(const std::string& name) {
    return IsLoaded(name, typeid(T));
  }
  template <class T>
  engine::Ref<T> LoadResource(const std::string& path) {
    return LoadResource(path, typeid(T)).template As<T>();
  }

 private:
  friend class Singleton<AssetProvider>;
  AssetProvider() = default;
  std::shared_ptr<IAssetSource> source_;
};

}  // namespace kestrel::session
