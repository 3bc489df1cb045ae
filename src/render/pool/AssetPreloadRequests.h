#pragma once
// Config rows turned into preload requests before a battle, so prefabs and
// effects are loaded ahead of use: pooled prefabs, plain assets, the three
// quality variants of an effect, a timed operation's assets; and the lookups
// the battle preloader makes across tables, and a bot's player record.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/battle/messages/data.gen.h"
#include "session/PreloadList.h"

namespace kestrel::config {
class EffectRow;
}

namespace kestrel::render {

/// A prefab loaded ahead and registered under its path with a pool of
/// `poolCount` instances, so it is spawned by name without loading.
class PooledPrefabPreloadRequest final : public session::PreloadRequest {
 public:
  PooledPrefabPreloadRequest(std::string path, int poolCount, int weight)
      : PreloadRequest(std::move(path), weight), poolCount_(poolCount) {}
  int GetPoolCount() const { return poolCount_; }
  const std::type_info& GetAssetType() const override { return typeid(engine::GameObject); }
  void Load() override;

 private:
  int poolCount_;
};

/// A plain asset, loaded and kept by the asset provider.
struct PlainAsset {};

class PlainAssetPreloadRequest final : public session::PreloadRequest {
 public:
  explicit PlainAssetPreloadRequest(std::string path) : PreloadRequest(std::move(path), 1) {}
  const std::type_info& GetAssetType() const override { return typeid(PlainAsset); }
  void Load() override;
};

class AssetPreloadRequests {
 public:
  /// Nothing for an empty path, a path the list holds a prefab request for,
  /// or a prefab the provider has loaded.
  static void RequestPooledPrefab(const std::string& path, session::PreloadList& list, int poolCount, int flag);
  /// Nothing for an empty path or one requested as a plain asset already; the provider is not asked.
  static void RequestAsset(const std::string& path, session::PreloadList& list);
  /// Every quality variant of the effect, whatever the quality; no row, nothing.
  static void RequestEffectPrefabsById(session::PreloadList& list, int32_t effectId);
  static void RequestEffectPrefabs(session::PreloadList& list, const config::EffectRow& row);
  static void RequestEffectPath(session::PreloadList& list, const std::string& path);
  /// Id 0 nothing; a missing row or an empty asset path is logged with the id.
  static void RequestTimedOperationAssets(session::PreloadList& list, int32_t operationId);
  /// The two effect ids of the throwable an item launches, zeros included.
  static void CollectThrowableEffectIds(std::vector<int32_t>& ids, int32_t id);
  /// The equipment's second row's object, else the launched object's, else 0.
  static int32_t GetPhysicsObjectIdForEquipment(int32_t equipmentId);
  /// The object of the item's equipment; 0 without an item row.
  static int32_t GetPhysicsObjectIdForItem(int32_t itemId);
  /// The bot's character, the equipment of its two loadout slots and its two
  /// items; null without a bot row.
  static std::unique_ptr<net::BattlePlayerRecord> CreateBotPlayerRecord(int32_t botId);
};

/// The config walks' model and pool preloads: model descriptions through the
/// model loader (battle source), pooled prefabs as above.
class ModelPreloads final : public session::IModelPreloader {
 public:
  /// Installs one for every preload.
  static void Install();
  void PreloadModel(const std::string& path, session::PreloadList& list) override;
  void PreloadPooledModel(const std::string& path, session::PreloadList& list, int poolCount) override;
  void RequestPooledPrefab(const std::string& path, session::PreloadList& list, int poolCount) override;
};

}  // namespace kestrel::render
