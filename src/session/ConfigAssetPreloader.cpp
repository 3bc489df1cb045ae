/*
 * Turns config row ids into asset requests on a PreloadList, following the ids that rows hold to
 * further rows. Equipment, objects, buffs and character items can lead back to one another, so
 * their walkers share a Walk that remembers the ids already visited. For one battle, an instance
 * owns the list: Start runs the installed collectors and adds the map's sound banks, Update drives
 * the loading and Release drops the list. The collectors and the model preloader are shared by the
 * whole process and take effect only for requests made after they are installed.
 */
#include <functional>
#include <set>

#include "config/ConfigTables.h"
#include "config/tables/CosmeticRules.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/buff_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/interface_tables.gen.h"
#include "config/tables/item_tables.gen.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/map_tables.gen.h"
#include "config/tables/operation_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "config/tables/presentation_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "platform/SoundEngine.h"
#include "net/battle/messages/messages_world.gen.h"
#include "session/PreloadList.h"

namespace kestrel::session {

using config::ConfigTables;

// One walk over the rows that hang off a preloaded id. Rows may name each
// other in a circle (an object's companion item launching the object, a buff
// naming itself), so each object, buff and character item is walked once.
struct ConfigAssetPreloader::Walk {
  // Held by reference, so a Walk must not outlive the list it fills.
  PreloadList& list;
  // The equipment set has a second use: PreloadPlayer reads it back to find which pieces are
  // carried together.
  std::set<int32_t> objects, buffs, items, equipment;
};

namespace {
// Requests folder plus name as an asset of type T. An empty name means the row names no asset;
// without the check the bare folder would be requested.
template <class T>
void Prefixed(const char* prefix, const std::string& name, PreloadList& list) {
  if (!name.empty()) PreloadList::Request<T>(prefix + name, list, 1);
}

// Cuts blanks, tabs and line ends from both ends and keeps those inside. For " a b\n" the first
// kept index is 1 and the last is 3, so 3 characters, "a b", are returned.
std::string Trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  // Text of nothing but whitespace ends here; substr would throw if it were given npos as its
  // start.
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// Materials of a model row: the pieces after the renderer name of each
// per-renderer entry, or, without such entries, every shared material.
void Materials(PreloadList& list, const config::StringArray& shared, const config::StringArray& perRenderer) {
  // A non-empty perRenderer list wins over the shared one, even when none of its entries names a
  // material.
  if (!perRenderer.empty()) {
    for (const std::string& entry : perRenderer) {
      // For "body,red,blue" the commas are at 4 and 8: the first piece starts at 5 with length 8 -
      // 4 - 1 = 3, "red", and the last runs to the end, "blue". An entry without a comma gives
      // nothing, and an empty piece between two commas is dropped by Prefixed.
      size_t at = entry.find(',');
      while (at != std::string::npos) {
        const size_t next = entry.find(',', at + 1);
        const std::string piece = entry.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        Prefixed<ConfigAssetPreloader::MaterialAsset>(ConfigAssetPreloader::kMaterialFolder, piece, list);
        at = next;
      }
    }
    return;
  }
  for (const std::string& material : shared) {
    Prefixed<ConfigAssetPreloader::MaterialAsset>(ConfigAssetPreloader::kMaterialFolder, material, list);
  }
}
// A function-local static is built on first use, so it can be set or read during static
// initialisation too. It holds null until SetModelPreloader is called.
std::shared_ptr<IModelPreloader>& ModelPreloader() {
  static std::shared_ptr<IModelPreloader> preloader;
  return preloader;
}
}  // namespace

// Replaces the preloader for all later requests; passing null brings back the plain prefab
// requests of ThroughModelPreloader.
void ConfigAssetPreloader::SetModelPreloader(std::shared_ptr<IModelPreloader> preloader) {
  ModelPreloader() = std::move(preloader);
}

namespace {
// Folder + name through the installed model preloads, else as a plain prefab.
template <class F>
void ThroughModelPreloader(const char* folder, const std::string& name, PreloadList& list, F&& preload) {
  // Checked before the folder is joined on, so neither the preloader nor the list sees a bare
  // folder path.
  if (name.empty()) return;
  if (IModelPreloader* preloader = ModelPreloader().get()) {
    preload(*preloader, folder + name);
  } else {
    // The callback is not run here, so without a preloader a pooled request is the same as a plain
    // one and its pool count plays no part.
    PreloadList::Request<ConfigAssetPreloader::ModelAsset>(folder + name, list, 1);
  }
}
}  // namespace

void ConfigAssetPreloader::RequestModel(const char* folder, const std::string& name, PreloadList& list) {
  // The lambda captures the list by reference, which holds because it runs before this call
  // returns and is not stored.
  ThroughModelPreloader(folder, name, list, [&](IModelPreloader& p, const std::string& path) { p.PreloadModel(path, list); });
}

void ConfigAssetPreloader::RequestPooledModel(const char* folder, const std::string& name, PreloadList& list,
                                              int poolCount) {
  ThroughModelPreloader(folder, name, list, [&](IModelPreloader& p, const std::string& path) {
    p.PreloadPooledModel(path, list, poolCount);
  });
}

void ConfigAssetPreloader::RequestPooledPrefab(const char* folder, const std::string& name, PreloadList& list,
                                               int poolCount) {
  ThroughModelPreloader(folder, name, list, [&](IModelPreloader& p, const std::string& path) {
    p.RequestPooledPrefab(path, list, poolCount);
  });
}

// A bank that an earlier load already brought in counts as loaded. Finish is called whatever the
// result, so a bank that cannot be loaded still ends its request and leaves only a notice in the
// log.
void BankPreloadRequest::Load() {
  const int result = platform::SoundEngine::Get().LoadBank(GetPath());
  const bool loaded =
      result == platform::ISoundEngine::kBankLoaded || result == platform::ISoundEngine::kBankAlreadyLoaded;
  Finish();
  if (!loaded) Log::Notice("preload could not load the sound bank " + GetPath());
}

// Equipment rows, character sounds and maps may all name the same bank. The request is added
// directly to the list, so the duplicate check has to be made here.
void ConfigAssetPreloader::RequestBank(const std::string& name, PreloadList& list) {
  if (name.empty() || list.Contains(name, typeid(SoundBankAsset))) return;
  list.Add(std::make_unique<BankPreloadRequest>(name));
}

// Requests the operation's icon and its second asset. Id 0 means the column names no operation and
// is skipped silently; any other id without a row is logged.
void ConfigAssetPreloader::PreloadTimedOperation(PreloadList& list, int32_t operationId) {
  if (operationId == 0) return;
  auto table = ConfigTables::GetTimedOperationTable();
  const config::TimedOperationRow* row = table ? table->GetRow(operationId) : nullptr;
  if (!row) {
    Log::ErrorFormat("preload: no timed operation {0}", operationId);
    return;
  }
  // A row without an icon is given up as a whole: its second asset is not requested either.
  if (row->GetAssetPath().empty()) {
    Log::ErrorFormat("preload: timed operation {0} has no icon", operationId);
    return;
  }
  Prefixed<IconAsset>(kSmallIconFolder, row->GetAssetPath(), list);
  Prefixed<ModelAsset>(kOperationAssetFolder, row->GetAssetPathB(), list);
}

// Requests the item's model and materials. No id is treated as "none" here, so an id of 0 without
// a row is logged like any other.
void ConfigAssetPreloader::PreloadItem(PreloadList& list, int32_t itemConfigId) {
  auto table = ConfigTables::GetItemTable();
  const config::ItemRow* row = table ? table->GetRow(itemConfigId) : nullptr;
  if (!row) {
    Log::ErrorFormat("preload: no item {0}", itemConfigId);
    return;
  }
  RequestModel(kModelFolder, row->GetColumn3(), list);
  Materials(list, row->GetColumn4(), row->GetColumn5());
}

// Works as PreloadItem does but with the part model folder, and a variant without a row is passed
// over without a log line.
void ConfigAssetPreloader::PreloadVariant(PreloadList& list, int32_t variantId) {
  auto table = ConfigTables::GetConfigTable35();
  const config::ConfigRow35* row = table ? table->GetRow(variantId) : nullptr;
  if (!row) return;
  RequestModel(kPartModelFolder, row->GetColumn3(), list);
  Materials(list, row->GetColumn4(), row->GetColumn5());
}

// Unknown ids are ignored without a log line, so callers can hand over effect columns unchecked,
// unset ones included.
void ConfigAssetPreloader::PreloadEffect(PreloadList& list, int32_t effectId) {
  auto table = ConfigTables::GetEffectTable();
  const config::EffectRow* row = table ? table->GetRow(effectId) : nullptr;
  if (row) PreloadEffectRow(list, *row);
}

void ConfigAssetPreloader::PreloadEffectRow(PreloadList& list, const config::EffectRow& row) {
  // All three levels are requested, since nothing here knows which one will be shown. Levels left
  // empty drop out in Prefixed.
  for (const std::string* path : {&row.GetPrefabPathLevel3(), &row.GetPrefabPathLevel2(), &row.GetPrefabPathDefault()}) {
    RequestEffectPath(list, *path);
  }
}

void ConfigAssetPreloader::RequestEffectPath(PreloadList& list, const std::string& path) {
  Prefixed<ModelAsset>(kEffectFolder, path, list);
}

// Each call starts with an empty Walk, so repeats are recognised within one call only. To walk
// several pieces without repeating the rows they share, use PreloadEquipmentWalk.
void ConfigAssetPreloader::PreloadEquipment(PreloadList& list, int32_t equipmentId, int32_t itemConfigId) {
  Walk w{list, {}, {}, {}, {}};
  Equipment(w, equipmentId, itemConfigId);
}

void ConfigAssetPreloader::PreloadObject(PreloadList& list, int32_t objectId) {
  Walk w{list, {}, {}, {}, {}};
  Object(w, objectId);
}

void ConfigAssetPreloader::PreloadBuff(PreloadList& list, int32_t buffId) {
  Walk w{list, {}, {}, {}, {}};
  Buff(w, buffId);
}

void ConfigAssetPreloader::PreloadCharacterItem(PreloadList& list, int32_t itemId) {
  Walk w{list, {}, {}, {}, {}};
  CharacterItem(w, itemId);
}

// Requests everything an equipment id leads to. The first visit walks all its tables; a later
// visit in the same Walk can differ only in the item. If equipment 7 comes first with item 0 and
// then with item 12, the second visit requests just the item that ResolveItemConfigId gives for
// 12. Ids below 1 mean no equipment.
void ConfigAssetPreloader::Equipment(Walk& w, int32_t equipmentId, int32_t itemConfigId) {
  if (equipmentId < 1) return;
  PreloadList& list = w.list;
  auto equipment = ConfigTables::GetEquipmentTable();
  const config::EquipmentRow* row = equipment ? equipment->GetRow(equipmentId) : nullptr;
  // The requests of an equipment are the same each time; only the item may differ.
  const bool again = !w.equipment.insert(equipmentId).second;
  if (!row) {
    // The other tables of the id are still walked.
    Log::ErrorFormat("preload: no equipment {0}", equipmentId);
    // Nothing is left for a repeat: resolving the item needs the row, and the side tables were
    // walked on the first visit.
    if (again) return;
  } else if (again) {
    PreloadItem(list, config::ResolveItemConfigId(*row, itemConfigId));
    return;
  } else {
    EquipmentRow(w, *row, itemConfigId);
  }
  // Reached on the first visit only, whether or not the main row exists.
  EquipmentSideRows(w, equipmentId);
}

void ConfigAssetPreloader::EquipmentRow(Walk& w, const config::EquipmentRow& equipment, int32_t itemConfigId) {
  PreloadList& list = w.list;
  const config::EquipmentRow* row = &equipment;
  // Operation columns that hold 0 drop out in PreloadTimedOperation, so they need no check here.
  for (int32_t id : {row->GetOperationId39(), row->GetOperationId41(), row->GetOperationId34(),
                     row->GetOperationId33(), row->GetOperationId37(), row->GetOperationId36(),
                     row->GetOperationId43(), row->GetOperationId42(), row->GetOperationId35(),
                     row->GetOperationId40(), row->GetOperationId38()}) {
    PreloadTimedOperation(list, id);
  }
  Prefixed<IconAsset>(kIconFolder, row->GetIconName(), list);
  for (const std::string* path : {&row->GetAssetPath27(), &row->GetAssetPath28(), &row->GetAssetPath29(),
                                  &row->GetAssetPath30(), &row->GetAssetPath25()}) {
    Prefixed<PresentationAssetA>(kModelFolder, *path, list);
  }
  // Requested apart from the five paths above because it is loaded as a different asset type.
  Prefixed<PresentationAssetB>(kModelFolder, row->GetAssetPath26(), list);
  PreloadItem(list, config::ResolveItemConfigId(*row, itemConfigId));
}

// Looks the same equipment id up in several tables, each optional. A piece may have rows in any
// mix of them, so a missing table or row is normal and is not logged.
void ConfigAssetPreloader::EquipmentSideRows(Walk& w, int32_t equipmentId) {
  PreloadList& list = w.list;
  if (auto b = ConfigTables::GetEquipmentTableB()) {
    if (const config::EquipmentRowB* rowB = b->GetRow(equipmentId)) {
      Prefixed<ToolConfigAsset>(kModelFolder, rowB->GetToolConfigPath(), list);
      // The object's row may name this equipment again. That ends quickly, because the id was put
      // in the Walk before its rows were followed.
      Object(w, rowB->GetPhysicsObjectId());
    }
  }
  if (auto t93 = ConfigTables::GetConfigTable93()) {
    if (const config::ConfigRow93* projectile = t93->GetRow(equipmentId)) Object(w, projectile->GetColumn3());
  }
  if (auto t91 = ConfigTables::GetConfigTable91()) {
    if (const config::ConfigRow91* sweep = t91->GetRow(equipmentId)) {
      for (int32_t id : {sweep->GetEffectId5(), sweep->GetEffectId6(), sweep->GetEffectId7(), sweep->GetEffectId8()}) {
        PreloadEffect(list, id);
      }
    }
  }
  if (auto t95 = ConfigTables::GetConfigTable95()) {
    if (const config::ConfigRow95* linked = t95->GetRow(equipmentId)) {
      Prefixed<PresentationAssetA>(kModelFolder, linked->GetColumn11(), list);
      Prefixed<PresentationAssetA>(kModelFolder, linked->GetThirdPersonAssetPath(), list);
      Prefixed<PresentationAssetA>(kModelFolder, linked->GetFirstPersonAssetPath(), list);
      Prefixed<PresentationAssetB>(kModelFolder, linked->GetColumn12(), list);
    }
  }
  if (auto d = ConfigTables::GetEquipmentTableD()) {
    if (const config::EquipmentRowD* rowD = d->GetRow(equipmentId)) {
      for (const std::string& bank : rowD->GetSoundBanks()) RequestBank(bank, list);
    }
  }
  if (auto weapons = ConfigTables::GetWeaponTable()) {
    if (const config::WeaponRow* weapon = weapons->GetRow(equipmentId)) {
      // The effect ids of the row are passed on unchecked; unset ones find no row in PreloadEffect
      // and request nothing.
      for (int32_t id : {weapon->GetShotEffectId(), weapon->GetAimedShotEffectId(), weapon->GetSecondShotEffectId(),
                         weapon->GetFirstPersonShotEffectId(), weapon->GetFirstPersonSecondShotEffectId(),
                         weapon->GetAttachedEffectId()}) {
        PreloadEffect(list, id);
      }
    }
  }
}

// Requests what an object id leads to, looking in both the physics object and the throwable table,
// as an id may have a row in either. The id is recorded before its rows are followed, which ends
// circles: if object 5 names equipment 9 and equipment 9 names object 5, the second visit to 5
// returns at once.
void ConfigAssetPreloader::Object(Walk& w, int32_t objectId) {
  if (objectId < 1 || !w.objects.insert(objectId).second) return;
  PreloadList& list = w.list;
  if (auto objects = ConfigTables::GetPhysicsObjectTable()) {
    if (const config::PhysicsObjectRow* row = objects->GetRow(objectId)) {
      for (int32_t id : {row->GetEffectId16(), row->GetEffectId17(), row->GetEffectId18(), row->GetEffectId19()}) {
        PreloadEffect(list, id);
      }
      RequestPooledModel(kObjectFolder, row->GetAssetPath(), list, kObjectPoolCount);
      // The object row gives no item id, so 0 is passed and ResolveItemConfigId settles the item
      // from the equipment row.
      Equipment(w, row->GetColumn6(), 0);
      Prefixed<IconAsset>(kSmallIconFolder, row->GetAssetPathB(), list);
      Prefixed<ModelAsset>(kMarkerFolder, row->GetAssetPathC(), list);
      for (int32_t buff : row->GetBuffIds()) Buff(w, buff);
    }
  }
  if (auto throwables = ConfigTables::GetThrowableTable()) {
    if (const config::ThrowableRow* row = throwables->GetRow(objectId)) {
      RequestPooledPrefab(kObjectFolder, row->GetColumn12(), list, kObjectPoolCount);
      Prefixed<IconAsset>(kSmallIconFolder, row->GetColumn13(), list);
      PreloadEffect(list, row->GetEffectIdA());
      PreloadEffect(list, row->GetEffectIdB());
    }
  }
}

// Requests what a buff can bring up: first the buffs it lists, then whatever its effect kind
// points to. The kind decides how the parameter is read, so the parameter must not be taken for an
// id before the kind has been tested.
void ConfigAssetPreloader::Buff(Walk& w, int32_t buffId) {
  if (buffId <= 0 || !w.buffs.insert(buffId).second) return;
  PreloadList& list = w.list;
  auto buffs = ConfigTables::GetBuffTable();
  const config::BuffRow* row = buffs ? buffs->GetRow(buffId) : nullptr;
  if (!row) {
    Log::ErrorFormat("preload: no buff {0}", buffId);
    return;
  }
  // Done before the kind is looked at, so a buff without an effect of its own still has its listed
  // buffs walked.
  for (int32_t id : row->GetColumn22()) Buff(w, id);
  for (int32_t id : row->GetColumn18()) Buff(w, id);
  const int32_t kind = row->GetEffectId();
  // The parameter is stored as a number that may have a fraction; 1203.7 gives id 1203. Only kinds
  // 29, 32, 77 and 78 use it.
  const int32_t target = static_cast<int32_t>(row->GetEffectParam());  // truncated toward zero
  if (kind <= 0) return;
  // For kinds 29 and 32 the parameter is an equipment id, for 77 an object id and for 78 another
  // buff id. Each of these branches returns, so the buff effect table is not consulted for them.
  if (kind == 29 || kind == 32) {
    Equipment(w, target, 0);
    return;
  }
  if (kind == 77) {
    Object(w, target);
    return;
  }
  if (kind == 78) {
    Buff(w, target);
    return;
  }
  // For the remaining kinds the kind itself is the row id in the buff effect table. A kind without
  // a row there is passed over silently, while a row that names a missing display or look is
  // logged.
  auto effects = ConfigTables::GetBuffEffectTable();
  const config::BuffEffectRow* effect = effects ? effects->GetRow(kind) : nullptr;
  if (!effect) return;
  if (effect->GetColumn2() > 0) {
    auto displays = ConfigTables::GetConfigTable14();
    const config::ConfigRow14* display = displays ? displays->GetRow(effect->GetColumn2()) : nullptr;
    if (!display) {
      Log::ErrorFormat("preload: no buff display {0}", effect->GetColumn2());
    } else {
      // Whitespace around the cell's text would otherwise become part of the asset path. A cell of
      // blanks alone trims to empty and requests nothing.
      Prefixed<ModelAsset>(kBuffDisplayFolder, Trimmed(display->GetColumn2()), list);
    }
  }
  if (effect->GetColumn19() >= 1) {
    auto looks = ConfigTables::GetConfigTable15();
    const config::ConfigRow15* look = looks ? looks->GetRow(effect->GetColumn19()) : nullptr;
    if (!look) {
      Log::ErrorFormat("preload: no buff look {0}", effect->GetColumn19());
    } else {
      PreloadEffect(list, look->GetColumn1());
    }
  }
  // The display, the look and the screen effect are independent of one another: a missing row for
  // one does not stop the next.
  if (effect->GetColumn3() > 0) PreloadScreenEffect(list, effect->GetColumn3());
}

// Requests the item's behaviour asset, its equipment and, by recursion, the items it grants. Items
// that grant each other end at the insert, which refuses an id already in the Walk.
void ConfigAssetPreloader::CharacterItem(Walk& w, int32_t itemId) {
  if (itemId <= 0 || !w.items.insert(itemId).second) return;
  auto items = ConfigTables::GetConfigTable77();
  const config::ConfigRow77* row = items ? items->GetRow(itemId) : nullptr;
  if (!row) {
    Log::ErrorFormat("preload: no character item {0}", itemId);
    return;
  }
  Prefixed<BehaviourAsset>(kBehaviourFolder, row->GetAssetName(), w.list);
  Equipment(w, row->GetEquipmentId(), 0);
  for (int32_t granted : row->GetGrantedIds()) CharacterItem(w, granted);
}

// Requests the models and materials of the two skin parts that PickSkinParts chooses from the
// character's row and the cosmetic ids given. Without a character row there is nothing to choose
// from, so the call ends after one error.
void ConfigAssetPreloader::PreloadAppearance(PreloadList& list, int32_t characterId,
                                             std::span<const int32_t> cosmeticIds) {
  auto characters = ConfigTables::GetCharacterTable();
  const config::CharacterRow* character = characters ? characters->GetRow(characterId) : nullptr;
  if (!character) {
    Log::ErrorFormat("preload: no character {0}", characterId);
    return;
  }
  const config::SkinParts parts =
      config::PickSkinParts(*character, cosmeticIds, config::CosmeticKinds(ConfigTables::GetSkinItemTable()),
                            ConfigTables::GetSkinSetTable().get());
  // A part's models, then the entries of its material lists, in the order given.
  auto preload = [&](std::initializer_list<const std::string*> models,
                     std::initializer_list<const config::StringArray*> lists) {
    for (const std::string* path : models) RequestModel(kSkinModelFolder, *path, list);
    for (const config::StringArray* entries : lists) {
      for (const std::string& entry : *entries) Prefixed<MaterialAsset>(kSkinMaterialFolder, entry, list);
    }
  };
  auto partsA = ConfigTables::GetSkinTable();
  if (const config::SkinRow* a = partsA ? partsA->GetRow(parts.PartA) : nullptr) {
    preload({&a->GetColumn5(), &a->GetColumn3()}, {&a->GetColumn7(), &a->GetColumn8(), &a->GetColumn6()});
  } else {
    // A missing part A is only logged; part B is still looked up and requested.
    Log::ErrorFormat("preload: no appearance part A {0}", parts.PartA);
  }
  auto partsB = ConfigTables::GetSkinTableB();
  if (const config::SkinRowB* b = partsB ? partsB->GetRow(parts.PartB) : nullptr) {
    preload({&b->GetColumn3()}, {&b->GetColumn5(), &b->GetColumn7(), &b->GetColumn6()});
  } else {
    Log::ErrorFormat("preload: no appearance part B {0}", parts.PartB);
  }
}

// Requests the material of a screen effect. Unlike the other materials here, its path is used as
// the row gives it, without a folder in front.
void ConfigAssetPreloader::PreloadScreenEffect(PreloadList& list, int32_t effectId) {
  auto effects = ConfigTables::GetConfigTable65();
  const config::ConfigRow65* row = effects ? effects->GetRow(effectId) : nullptr;
  if (!row) {
    Log::ErrorFormat("preload: no screen effect {0}", effectId);
    return;
  }
  const std::string path = Trimmed(row->GetMaterialPath());
  // The request is added directly, so this line keeps out empty paths, paths already on the list
  // and materials already loaded. When two effects share a path, the request carries the id of the
  // one that asked first.
  if (path.empty() || list.Contains(path, typeid(MaterialAsset)) || AssetProvider::GetInstance().IsLoaded<MaterialAsset>(path)) return;
  list.Add(std::make_unique<MaterialPreloadRequest>(path, effectId));
}

// Requests all that one player brings into battle. A single Walk serves the slots and the
// character items, so shared rows are walked once and the Walk ends up holding every equipment id
// reached. A missing character row skips the sounds, the appearance, the effects and all character
// items, but the slots and the pairs are still handled.
void ConfigAssetPreloader::PreloadPlayer(PreloadList& list, const PlayerPreload& player) {
  Walk w{list, {}, {}, {}, {}};
  auto characters = ConfigTables::GetCharacterTable();
  const config::CharacterRow* row = characters ? characters->GetRow(player.characterId) : nullptr;
  if (!row) {
    Log::ErrorFormat("preload: no character {0}", player.characterId);
  } else {
    if (auto sounds = ConfigTables::GetCharacterSoundTable()) {
      if (const config::CharacterSoundRow* sound = sounds->GetRow(row->GetSoundId())) RequestBank(sound->GetColumn2(), list);
    }
    PreloadAppearance(list, player.characterId, player.cosmeticIds);
    for (int32_t effect : row->GetColumn30()) PreloadEffect(list, effect);
  }
  for (const PlayerPreload::Slot& slot : player.slots) {
    Equipment(w, slot.equipmentId, slot.itemId);
    // Called for the slots alone: equipment reached through objects, buffs or character items gets
    // no weapon picture request.
    PreloadWeaponDisplay(list, slot.equipmentId);
    for (int32_t variant : slot.variantIds) PreloadVariant(list, variant);
  }
  // The player's own character items are also left out when the character has no row.
  if (row) {
    for (int32_t item : player.characterItems) CharacterItem(w, item);
    for (int32_t item : {row->GetColumn24(), row->GetColumn25(), row->GetColumn26()}) CharacterItem(w, item);
    for (int32_t item : row->GetColumn28()) CharacterItem(w, item);
  }
  // The shared assets of two pieces of equipment carried together.
  auto pairs = ConfigTables::GetConfigTable27();
  // The pairs have to come last, because only then does the Walk hold all the equipment reached
  // above.
  if (!pairs) return;
  const std::vector<int32_t> walked(w.equipment.begin(), w.equipment.end());
  for (int32_t a : walked) {
    // The table is asked for both orders and for each id with itself: ids 3 and 8 give (3,3),
    // (3,8), (8,3) and (8,8). The number of lookups therefore grows with the square of the
    // equipment count.
    for (int32_t b : walked) {
      const config::ConfigRow27* pair = pairs->GetRow(a, b);
      if (!pair) continue;
      for (const std::string* path : {&pair->GetColumn3(), &pair->GetColumn5(), &pair->GetColumn6(), &pair->GetColumn7(),
                                      &pair->GetColumn8()}) {
        Prefixed<PresentationAssetA>(kModelFolder, *path, list);
      }
      Prefixed<PresentationAssetB>(kModelFolder, pair->GetColumn4(), list);
    }
  }
}

// Shares one Walk among all the ids, so an object or buff that several pieces lead to is followed
// once. Item 0 is passed for each.
void ConfigAssetPreloader::PreloadEquipmentWalk(PreloadList& list, std::span<const int32_t> equipmentIds) {
  Walk w{list, {}, {}, {}, {}};
  for (int32_t id : equipmentIds) Equipment(w, id, 0);
}

// Requests each sound bank the map's row lists; banks already on the list are skipped by
// RequestBank.
void ConfigAssetPreloader::PreloadMapBanks(PreloadList& list, int32_t mapId) {
  auto maps = ConfigTables::GetConfigTable54();
  const config::ConfigRow54* map = maps ? maps->GetRow(mapId) : nullptr;
  if (!map) {
    Log::ErrorFormat("preload: no map {0}", mapId);
    return;
  }
  for (const std::string& bank : map->GetSoundBanks()) RequestBank(bank, list);
}

// Weapons without a display row are passed over without a log line.
void ConfigAssetPreloader::PreloadWeaponDisplay(PreloadList& list, int32_t weaponId) {
  auto displays = ConfigTables::GetConfigTable90();
  if (const config::ConfigRow90* row = displays ? displays->GetRow(weaponId) : nullptr) {
    Prefixed<IconAsset>(kWeaponPictureFolder, row->GetColumn4(), list);
  }
}

// ---- one battle's preload ----

namespace {

std::vector<ConfigAssetPreloader::CollectorFactory>& Collectors() {
  static std::vector<ConfigAssetPreloader::CollectorFactory> collectors;
  return collectors;
}

}  // namespace

// Replaces the whole set rather than adding to it, so an empty vector removes all collectors.
// Lists already collected are not affected.
void ConfigAssetPreloader::SetCollectors(std::vector<CollectorFactory> collectors) {
  Collectors() = std::move(collectors);
}

// The list exists from construction until Release, so requests can be collected before any loading
// begins.
ConfigAssetPreloader::ConfigAssetPreloader() : list_(std::make_unique<PreloadList>()) {}

// Defined here, where PreloadList is a complete type, which unique_ptr needs in order to delete
// it.
ConfigAssetPreloader::~ConfigAssetPreloader() = default;

// The total weight is taken after collecting, so it covers the requests of every collector and the
// map's banks. After Release it is 0.
int ConfigAssetPreloader::Start(const BattleLoadContext& context) {
  Collect(context);
  return list_ ? list_->ComputeTotalWeight() : 0;
}

void ConfigAssetPreloader::Collect(const BattleLoadContext& context) {
  if (!list_) return;
  for (const CollectorFactory& make : Collectors()) {
    // An empty factory and one that returns null are both skipped. The collector is destroyed
    // right after its Collect, so the requests it adds must not refer back to it.
    if (std::unique_ptr<PreloadCollector> collector = make ? make() : nullptr) collector->Collect(*list_, context);
  }
  // A context without a start message keeps what the collectors added and only goes without the
  // map's banks.
  if (!context.start) return;
  PreloadMapBanks(*list_, static_cast<int32_t>(context.start->Field2.Value()));
}

void ConfigAssetPreloader::Update() {
  if (list_ && !list_->IsDone()) list_->Update();
}

// With the list released this reports done, in step with a progress of 1, so code that waits on it
// does not wait for a list that is gone.
bool ConfigAssetPreloader::IsDone() const { return !list_ || list_->IsDone(); }

float ConfigAssetPreloader::GetProgress() const { return list_ ? list_->GetProgress() : 1.0f; }

// Can be called twice; the second call finds no list and does nothing.
void ConfigAssetPreloader::Release() {
  if (list_) list_->Clear();
  list_.reset();
}

}  // namespace kestrel::session
