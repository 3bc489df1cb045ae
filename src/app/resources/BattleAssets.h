#pragma once
// Two scopes of assets loaded through the resource manager, each released in
// one call: the battle's (recorded by battle code once loaded; released when a
// battle ends and when the next one's loading begins) and the scene utilities'
// (assets the model and scene helpers load by name; the scripts release them).
// Both are process-wide singletons. Main thread only.

#include <string>

#include "app/resources/ResourceHolder.h"
#include "core/Singleton.h"

namespace kestrel::app {

/// A scope of assets released together.
class AssetScope {
 public:
  /// Records the asset under (path, type) for the next release; a pair recorded twice logs an error and keeps
  /// the new asset.
  void Track(const std::string& path, const AssetType& type, engine::Ref<engine::Object> asset) {
    assets_.Record(path, type, asset);
  }
  /// Unloads every recorded pair once and empties the record.
  void ReleaseAll() { assets_.ReleaseAll(); }
  int GetCount() const { return assets_.Count(); }

 protected:
  AssetScope() = default;
  ResourceHolder assets_;
};

class BattleAssetHolder final : public Singleton<BattleAssetHolder>, public AssetScope {
 private:
  friend class Singleton<BattleAssetHolder>;
  BattleAssetHolder() = default;
};

class SceneAssetHolder final : public Singleton<SceneAssetHolder>, public AssetScope {
 public:
  /// The recorded asset, else a load through the resource manager that is then recorded.
  template <class T>
  engine::Ref<T> Load(const std::string& path) {
    return assets_.Load<T>(path);
  }
  engine::Ref<engine::Object> Load(const std::string& path, const AssetType& type) { return assets_.Get(path, type); }

 private:
  friend class Singleton<SceneAssetHolder>;
  SceneAssetHolder() = default;
};

}  // namespace kestrel::app
