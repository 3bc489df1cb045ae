#pragma once
// Assets to preload, at most one request per (name, type). Requests are
// appended by PreloadList::Request<T> and loaded later by LoadPending, which
// hands what it found to the asset provider.

#include <cstdint>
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
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/ScriptableObject.h"
#include "engine/ui/Graphic.h"
#include "session/AssetProvider.h"

namespace kestrel::config {
class EffectRow;
}

namespace kestrel::session {

class PreloadRequest {
 public:
  PreloadRequest(std::string path, int argument) : path_(std::move(path)), argument_(argument) {}
  virtual ~PreloadRequest() = default;

  const std::string& GetPath() const { return path_; }
  int GetArgument() const { return argument_; }
  bool IsDone() const { return done_; }
  float GetProgress() const { return progress_; }

  virtual const std::type_info& GetAssetType() const = 0;
  /// What a message names the request by.
  virtual std::string Describe() const;
  virtual void Load() = 0;

 protected:
  void Finish() {
    done_ = true;
    progress_ = 1.0f;
  }

 private:
  std::string path_;
  int argument_;
  bool done_ = false;
  float progress_ = 0.0f;
};

/// Loads a T by path through the provider's resources and records it there.
template <class T>
class AssetPreloadRequest : public PreloadRequest {
 public:
  static constexpr const char* kMissingNotice = "preload found no asset: ";

  AssetPreloadRequest(std::string path, int argument) : PreloadRequest(std::move(path), argument) {}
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
  /// Whether a request for (name, type) is in the list.
  bool Contains(const std::string& name, const std::type_info& type) const {
    return keys_.count({name, std::type_index(type)}) != 0;
  }
  /// Appends the request and enters it under its (path, type); a null request is ignored.
  void Add(std::unique_ptr<PreloadRequest> request);

  /// Appends a request for a T unless the name is empty, the list holds one
  /// for (name, T) already or the provider has the asset loaded.
  template <class T>
  static void Request(const std::string& name, PreloadList& list, int argument) {
    if (name.empty() || list.Contains(name, typeid(T)) || AssetProvider::GetInstance().IsLoaded<T>(name)) return;
    list.Add(std::make_unique<AssetPreloadRequest<T>>(name, argument));
  }

  /// Loads every request not done yet, in list order.
  void LoadPending();
  int GetCount() const { return static_cast<int>(requests_.size()); }
  const PreloadRequest& At(int index) const { return *requests_.at(static_cast<size_t>(index)); }
  /// Done requests over all requests; 1 for an empty list.
  float GetProgress() const;
  void Clear() {
    requests_.clear();
    keys_.clear();
  }

 private:
  std::vector<std::unique_ptr<PreloadRequest>> requests_;
  std::set<std::pair<std::string, std::type_index>> keys_;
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
  static constexpr const char* kObjectFolder = "objects/";        // thrown and placed object prefabs
  static constexpr const char* kMarkerFolder = "ui/markers/";     // object marker assets
  static constexpr const char* kBuffDisplayFolder = "ui/buffs/";  // buff interface elements
  static constexpr const char* kPartModelFolder = "parts/";       // weapon part models
  static constexpr const char* kBehaviourFolder = "items/behaviours/";
  static constexpr const char* kEffectFolder = "effects/";
  static constexpr const char* kSkinModelFolder = "models/skins/";        // appearance part models
  static constexpr const char* kSkinMaterialFolder = "materials/skins/";  // appearance part materials
  static constexpr const char* kWeaponPictureFolder = "ui/weapons/";      // lobby weapon pictures
  static constexpr const char* kScoreLineFolder = "ui/score/";            // score feed line views

  // The asset types of the requests.
  using ModelAsset = engine::GameObject;
  using IconAsset = engine::Sprite;
  using MaterialAsset = engine::Material;
  using PresentationAssetA = engine::GameObject;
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
  /// A portrait's base prefab, icon sprite and frame prefab, as the portrait
  /// shows them; nothing when an id it looks up has no row.
  static void PreloadPortrait(PreloadList& list, int32_t iconId, int32_t frameId, const std::string& pictureAddress);
  /// A character with its default look: its sound bank, its two appearance
  /// parts' models and materials, its effects and its fixed and further items.
  /// A missing row is logged with the id.
  static void PreloadCharacter(PreloadList& list, int32_t characterId);
  /// A battle's set-up row (the start message's optional id, 0 when absent):
  /// its preload path as it stands, then each listed bot as a player (its
  /// character, the equipment of its two loadout items and its two items).
  static void PreloadSetup(PreloadList& list, std::optional<int32_t> setupId);
  /// The sound banks a battle's map names (after the loading step's own),
  /// each once; a missing map row is logged with the id.
  static void PreloadMapBanks(PreloadList& list, int32_t mapId);
  /// A weapon's lobby picture; nothing without a display row or with an empty picture name.
  static void PreloadWeaponDisplay(PreloadList& list, int32_t weaponId);
  /// The line view of every score event that names one, so that showing a line does not wait.
  static void PreloadScoreEvents(PreloadList& list);

 private:
  struct Walk;
  static void Equipment(Walk& w, int32_t equipmentId, int32_t itemConfigId);
  static void Object(Walk& w, int32_t objectId);
  static void Buff(Walk& w, int32_t buffId);
  static void CharacterItem(Walk& w, int32_t itemId);
  static void Character(Walk& w, int32_t characterId);
};

}  // namespace kestrel::session
