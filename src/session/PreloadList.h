#pragma once
// Assets to preload, at most one request per (name, type). Requests are
// appended by PreloadList::Request<T> and loaded a few a frame by Update,
// within a 0.1 s budget of the list's clock; what they find goes to the asset
// provider. The progress weighs every request, done or not, against a total
// that starts at 1, so it reaches 1 only on the update after the last load.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "engine/AnimatorController.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/ScriptableObject.h"
#include "engine/ui/Graphic.h"
#include "session/AssetProvider.h"

namespace kestrel::config {
class EffectRow;
class EquipmentRow;
}

namespace kestrel::net {
struct BattleMessage1006Fields;
}

namespace kestrel::session {

class PreloadRequest {
 public:
  PreloadRequest(std::string path, int weight) : path_(std::move(path)), weight_(weight) {}
  virtual ~PreloadRequest() = default;

  const std::string& GetPath() const { return path_; }
  /// The request's share of the list's progress.
  int GetWeight() const { return weight_; }
  bool IsDone() const { return done_; }
  float GetProgress() const { return progress_; }

  virtual const std::type_info& GetAssetType() const = 0;
  /// What a message names the request by.
  virtual std::string Describe() const;
  /// Every kind finishes within its load (a failed one too).
  virtual void Load() {}
  /// After each update's loads; no kind needs it yet.
  virtual void Tick() {}

 protected:
  void Finish() {
    done_ = true;
    progress_ = 1.0f;
  }

 private:
  std::string path_;
  int weight_;
  bool done_ = false;
  float progress_ = 0.0f;
};

/// Loads a T by path through the provider's resources and records it there.
template <class T>
class AssetPreloadRequest : public PreloadRequest {
 public:
  static constexpr const char* kMissingNotice = "preload found no asset: ";

  AssetPreloadRequest(std::string path, int weight) : PreloadRequest(std::move(path), weight) {}
  const std::type_info& GetAssetType() const override { return typeid(T); }

  void Load() override {
    AssetProvider& provider = AssetProvider::GetInstance();
    engine::Ref<T> asset = provider.LoadResource<T>(GetPath());
    Finish();
    if (asset) {
      provider.Record(GetPath(), typeid(T), asset);
    } else {
      Log::Notice(kMissingNotice + GetPath() + " (" + Describe() + ")");
    }
  }
};

class PreloadList {
 public:
  /// The wall-clock seconds one update may spend loading (at least one request loads).
  static constexpr float kBudgetSeconds = 0.1f;

  /// The budget's clock for every list (a steady clock by default; null restores it).
  static void SetClock(std::shared_ptr<const engine::IClock> clock);

  /// Whether a request for (name, type) is in the list.
  bool Contains(const std::string& name, const std::type_info& type) const {
    return keys_.count({name, std::type_index(type)}) != 0;
  }
  /// Enters the request under its (path, type) and appends it to the pending
  /// ones; a null request is ignored. Callers check Contains first.
  void Add(std::unique_ptr<PreloadRequest> request);

  /// Appends a request for a T unless the name is empty, the list holds one
  /// for (name, T) already or the provider has the asset loaded.
  template <class T>
  static void Request(const std::string& name, PreloadList& list, int weight) {
    if (name.empty() || list.Contains(name, typeid(T)) || AssetProvider::GetInstance().IsLoaded<T>(name)) return;
    list.Add(std::make_unique<AssetPreloadRequest<T>>(name, weight));
  }

  /// Adds the pending requests' weights to the total; the number pending.
  int ComputeTotalWeight();
  /// One frame's loading: pending requests in turn until the budget is spent
  /// (a load that raises is logged and the next goes on), then the finished
  /// ones leave the pending list and the progress is recomputed. With nothing
  /// pending the list is done, at progress 1.
  void Update();
  /// Loads every pending request at once, without a budget.
  void LoadPending();
  bool IsDone() const { return done_; }
  float GetProgress() const { return progress_; }
  int GetTotalWeight() const { return totalWeight_; }
  /// Every request added, finished or not, in the order added.
  int GetCount() const { return static_cast<int>(requests_.size()); }
  const PreloadRequest& At(int index) const { return *requests_.at(static_cast<size_t>(index)); }
  int GetPendingCount() const { return static_cast<int>(pending_.size()); }
  void Clear() {
    pending_.clear();
    requests_.clear();
    keys_.clear();
  }

 private:
  void Step(bool budgeted);

  std::vector<std::unique_ptr<PreloadRequest>> requests_;
  std::set<std::pair<std::string, std::type_index>> keys_;
  std::vector<PreloadRequest*> pending_;
  int totalWeight_ = 1;
  bool done_ = false;
  float progress_ = 0.0f;
};

/// A sound bank to load into the sound engine, named without a prefix.
struct SoundBankAsset {};

class BankPreloadRequest final : public PreloadRequest {
 public:
  explicit BankPreloadRequest(std::string bank) : PreloadRequest(std::move(bank), 1) {}
  const std::type_info& GetAssetType() const override { return typeid(SoundBankAsset); }
  void Load() override;
};

/// A screen effect's material, kept with the effect id it is for, so that
/// the effect's private copy can be made once it has loaded.
class MaterialPreloadRequest final : public AssetPreloadRequest<engine::Material> {
 public:
  MaterialPreloadRequest(std::string path, int32_t materialId)
      : AssetPreloadRequest<engine::Material>(std::move(path), 1), materialId_(materialId) {}
  int32_t GetMaterialId() const { return materialId_; }

 private:
  int32_t materialId_;
};

/// What the collectors read a battle's assets from: its start data (null
/// before a battle has one).
struct BattleLoadContext {
  const net::BattleMessage1006Fields* start = nullptr;
};

/// One of the battle preload's collectors: adds the requests of what it walks.
class PreloadCollector {
 public:
  virtual ~PreloadCollector() = default;
  virtual void Collect(PreloadList& list, const BattleLoadContext& context) = 0;
};

/// Model and pool preloads of the layer that knows model descriptions and
/// pools; installed at start-up. Without one the walks request each model
/// path as a plain prefab.
class IModelPreloader {
 public:
  virtual ~IModelPreloader() = default;
  /// The parts a model description at the path lists, else the path itself.
  virtual void PreloadModel(const std::string& path, PreloadList& list) = 0;
  /// As PreloadModel, with the model's prefab registered for pooling (a path
  /// without a description is requested as a pooled prefab).
  virtual void PreloadPooledModel(const std::string& path, PreloadList& list, int poolCount) = 0;
  /// A prefab loaded ahead and registered with a pool; nothing for an empty
  /// path or one the list or the provider has.
  virtual void RequestPooledPrefab(const std::string& path, PreloadList& list, int poolCount) = 0;
};

/// Preloads the assets that config rows name. Each operation walks one row
/// and what hangs off it and adds requests to a list; the folder prefixes are
/// constants of the class.
class ConfigAssetPreloader {
 public:
  static constexpr const char* kFolderPrefix = "battle/";
  static constexpr const char* kModelFolder = "models/";          // item models and their assets
  static constexpr const char* kMaterialFolder = "materials/";    // item and part materials
  static constexpr const char* kIconFolder = "icons/items/";      // equipment icons
  static constexpr const char* kSmallIconFolder = "icons/";       // operation, object and marker icons
  static constexpr const char* kOperationAssetFolder = "operations/";
  static constexpr const char* kObjectFolder = "Prefabs/SceneObjects/";  // scene objects' views and bodies
  static constexpr const char* kMarkerFolder = "ui/markers/";     // object marker assets
  static constexpr const char* kBuffDisplayFolder = "ui/buffs/";  // buff interface elements
  static constexpr const char* kPartModelFolder = "parts/";       // weapon part models
  static constexpr const char* kBehaviourFolder = "items/behaviours/";
  static constexpr const char* kEffectFolder = "effects/";
  static constexpr const char* kSkinModelFolder = "models/skins/";        // appearance part models
  static constexpr const char* kSkinMaterialFolder = "materials/skins/";  // appearance part materials
  static constexpr const char* kWeaponPictureFolder = "ui/weapons/";      // lobby weapon pictures

  /// The model and pool preloads the walks use (null restores plain prefab requests).
  static void SetModelPreloader(std::shared_ptr<IModelPreloader> preloader);
  /// Folder + name through the installed model preload; nothing for an empty name.
  static void RequestModel(const char* folder, const std::string& name, PreloadList& list);
  static void RequestPooledModel(const char* folder, const std::string& name, PreloadList& list, int poolCount);
  static void RequestPooledPrefab(const char* folder, const std::string& name, PreloadList& list, int poolCount);
  /// The pool size of the objects the walks preload for pooling.
  static constexpr int kObjectPoolCount = 2;

  // ---- one battle's preload ----
  using CollectorFactory = std::function<std::unique_ptr<PreloadCollector>()>;
  /// The collectors every preload runs, in order (the world installs them).
  static void SetCollectors(std::vector<CollectorFactory> collectors);

  ConfigAssetPreloader();
  ~ConfigAssetPreloader();
  /// Collects, then totals the weights; the number of pending requests.
  int Start(const BattleLoadContext& context);
  /// One instance of each collector, in order, over the list; then the map's
  /// banks of the start data (and, without collectors, its set-up row's assets).
  void Collect(const BattleLoadContext& context);
  /// The list's budgeted step while it is not done.
  void Update();
  bool IsDone() const;
  float GetProgress() const;
  /// Drops the list (the loaded assets stay with the provider); done from then on.
  void Release();
  PreloadList* GetList() const { return list_.get(); }

  // The asset types of the requests.
  using ModelAsset = engine::GameObject;
  using IconAsset = engine::Sprite;
  using MaterialAsset = engine::Material;
  using PresentationAssetA = engine::AnimationClip;  // the items load them as animations
  using PresentationAssetB = engine::AnimatorController;
  using ToolConfigAsset = engine::ScriptableObject;
  using BehaviourAsset = engine::ScriptableObject;

  template <class T>
  static void RequestPrefixed(const std::string& name, PreloadList& list) {
    if (name.empty()) return;
    PreloadList::Request<T>(kFolderPrefix + name, list, 1);
  }

  /// A sound bank, once per list; nothing for an empty name.
  static void RequestBank(const std::string& name, PreloadList& list);
  /// A timed operation's icon and second asset. Id 0 is skipped; a missing row
  /// or an empty icon path is logged with the id and preloads nothing.
  static void PreloadTimedOperation(PreloadList& list, int32_t operationId);
  /// An item's model and materials: the pieces after the renderer name of each
  /// per-renderer entry, or, without such entries, every shared material. A
  /// missing row is logged with the id.
  static void PreloadItem(PreloadList& list, int32_t itemConfigId);
  /// An equipment and its item: the timed operations of columns 33 to 43, the
  /// icon, the presentation assets, the item (0 or below: the default item),
  /// the tool asset and the sound banks, the object it launches or places,
  /// its sweep effects, its linked-weapon assets and its weapon's effects.
  /// Nothing for ids below 1; a missing equipment row is logged with the id.
  static void PreloadEquipment(PreloadList& list, int32_t equipmentId, int32_t itemConfigId);
  /// A weapon part variant's model and materials (as an item's); a missing row does nothing.
  static void PreloadVariant(PreloadList& list, int32_t variantId);
  /// The three prefabs of an effect; ids without a row do nothing.
  static void PreloadEffect(PreloadList& list, int32_t effectId);
  /// The row's three prefab paths, whatever the quality level; empty ones are skipped.
  static void PreloadEffectRow(PreloadList& list, const config::EffectRow& row);
  /// One effect prefab under the effect folder; nothing for an empty path.
  static void RequestEffectPath(PreloadList& list, const std::string& path);
  /// A thrown or placed object: its effects, prefab, companion equipment,
  /// icon, marker asset and buffs, then its throwable row's prefab, icon and effects.
  static void PreloadObject(PreloadList& list, int32_t objectId);
  /// A buff, the buffs it names and what its effect kind points to; a missing row is logged.
  static void PreloadBuff(PreloadList& list, int32_t buffId);
  /// A character item: its behaviour asset, its equipment and the items it
  /// grants; ids of 0 or below are skipped, a missing row is logged.
  static void PreloadCharacterItem(PreloadList& list, int32_t itemId);
  /// A character's two appearance parts as its cosmetics resolve them: each
  /// part's models and the entries of its material lists. A missing character
  /// or part row is logged with the id.
  static void PreloadAppearance(PreloadList& list, int32_t characterId, std::span<const int32_t> cosmeticIds);
  /// A screen effect's material (its path trimmed; a blank path preloads
  /// nothing), unless the list or the provider has it. A missing row is
  /// logged with the id.
  static void PreloadScreenEffect(PreloadList& list, int32_t effectId);
  /// What a player of the start data (or a bot) preloads.
  struct PlayerPreload {
    struct Slot {
      int32_t equipmentId = 0;
      int32_t itemId = 0;
      /// The weapon part variants of its attachments.
      std::vector<int32_t> variantIds;
    };
    int32_t characterId = 0;
    std::vector<int32_t> cosmeticIds;
    Slot slots[2];
    int32_t characterItems[2] = {0, 0};
  };
  /// One player: the character's sound bank, its appearance as the cosmetics
  /// resolve it and its effects; each loadout slot's equipment, weapon picture
  /// and part variants; with a character row, the two character items and the
  /// character's own; then the shared assets of every pair of the equipment
  /// walked (both orders, an id with itself too). Missing character rows are logged.
  static void PreloadPlayer(PreloadList& list, const PlayerPreload& player);
  /// The equipment without an item of its own (the battle's fixed kinds).
  static void PreloadEquipmentWalk(PreloadList& list, std::span<const int32_t> equipmentIds);
  /// The sound banks a battle's map names (after the loading step's own),
  /// each once; a missing map row is logged with the id.
  static void PreloadMapBanks(PreloadList& list, int32_t mapId);
  /// A weapon's lobby picture; nothing without a display row or with an empty picture name.
  static void PreloadWeaponDisplay(PreloadList& list, int32_t weaponId);

 private:
  std::unique_ptr<PreloadList> list_;

  struct Walk;
  static void Equipment(Walk& w, int32_t equipmentId, int32_t itemConfigId);
  static void EquipmentRow(Walk& w, const config::EquipmentRow& row, int32_t itemConfigId);
  static void EquipmentSideRows(Walk& w, int32_t equipmentId);
  static void Object(Walk& w, int32_t objectId);
  static void Buff(Walk& w, int32_t buffId);
  static void CharacterItem(Walk& w, int32_t itemId);
};

}  // namespace kestrel::session
