/*
 * Turns paths and config ids into preload requests, and carries those requests out. The request
 * helpers add to a PreloadList, skipping empty paths and duplicates; each request's Load later
 * fetches its asset through the AssetProvider and records it there. Effects and timed operations
 * are forwarded to the ConfigAssetPreloader, which is given a ModelPreloads by Install so that it
 * can reach the model loader and the pooled prefab requests here. The remaining functions are
 * lookups across config tables that answer a missing row with 0, null or no change.
 */
#include "render/pool/AssetPreloadRequests.h"

#include "config/ConfigTables.h"
#include "config/tables/SetupRules.h"
#include "config/tables/WeaponPartRules.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/presentation_tables.gen.h"
#include "config/tables/setup_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "core/Log.h"
#include "render/ModelLoader.h"
#include "render/pool/PrefabRegistry.h"
#include "session/AssetProvider.h"

namespace kestrel::render {

using config::ConfigTables;
using session::AssetProvider;
using session::ConfigAssetPreloader;
using session::PreloadList;

void PooledPrefabPreloadRequest::Load() {
  AssetProvider& provider = AssetProvider::GetInstance();
  engine::Ref<engine::GameObject> prefab = provider.LoadResource<engine::GameObject>(GetPath());
  // Finished before the result is looked at, so a missing prefab completes its request too and
  // only leaves a notice.
  Finish();
  if (!prefab) {
    Log::Notice(std::string(session::AssetPreloadRequest<engine::GameObject>::kMissingNotice) + GetPath() +
                " (" + Describe() + ")");
    return;
  }
  provider.Record(GetPath(), typeid(engine::GameObject), prefab);
  // The first registration of a path wins: if it is already registered with a pool of 5, a request
  // for 10 leaves it at 5.
  if (!PrefabRegistry::Contains(GetPath())) PrefabRegistry::Register(GetPath(), prefab, poolCount_);
}

void PlainAssetPreloadRequest::Load() {
  AssetProvider& provider = AssetProvider::GetInstance();
  // Loaded and recorded as a general Object, although the request list knows the request by the
  // PlainAsset tag.
  engine::Ref<engine::Object> asset = provider.LoadResource(GetPath(), typeid(engine::Object));
  Finish();
  if (asset) {
    provider.Record(GetPath(), typeid(engine::Object), asset);
  } else {
    Log::Notice(std::string(session::AssetPreloadRequest<engine::Object>::kMissingNotice) + GetPath());
  }
}

void AssetPreloadRequests::RequestPooledPrefab(const std::string& path, PreloadList& list, int poolCount, int flag) {
  if (path.empty() || list.Contains(path, typeid(engine::GameObject)) ||
      AssetProvider::GetInstance().IsLoaded<engine::GameObject>(path))
    return;
  // The flag becomes the request's weight.
  list.Add(std::make_unique<PooledPrefabPreloadRequest>(path, poolCount, flag));
}

void ModelPreloads::Install() { ConfigAssetPreloader::SetModelPreloader(std::make_shared<ModelPreloads>()); }

void ModelPreloads::PreloadModel(const std::string& path, PreloadList& list) { ModelLoader::PreloadModel(path, list); }

void ModelPreloads::PreloadPooledModel(const std::string& path, PreloadList& list, int poolCount) {
  ModelLoader::PreloadAndRegister(path, list, poolCount);
}

void ModelPreloads::RequestPooledPrefab(const std::string& path, PreloadList& list, int poolCount) {
  AssetPreloadRequests::RequestPooledPrefab(path, list, poolCount, 1);
}

void AssetPreloadRequests::RequestAsset(const std::string& path, PreloadList& list) {
  // PlainAsset is only a key for the list, so a plain request and a prefab request for the same
  // path do not block each other.
  if (path.empty() || list.Contains(path, typeid(PlainAsset))) return;
  list.Add(std::make_unique<PlainAssetPreloadRequest>(path));
}

void AssetPreloadRequests::RequestEffectPrefabsById(PreloadList& list, int32_t effectId) {
  ConfigAssetPreloader::PreloadEffect(list, effectId);
}

void AssetPreloadRequests::RequestEffectPrefabs(PreloadList& list, const config::EffectRow& row) {
  ConfigAssetPreloader::PreloadEffectRow(list, row);
}

void AssetPreloadRequests::RequestEffectPath(PreloadList& list, const std::string& path) {
  ConfigAssetPreloader::RequestEffectPath(list, path);
}

void AssetPreloadRequests::RequestTimedOperationAssets(PreloadList& list, int32_t operationId) {
  ConfigAssetPreloader::PreloadTimedOperation(list, operationId);
}

// Follows item row to throwable row through the item's column 3. Ids are appended in the order A,
// B without clearing the list or dropping duplicates: {7} with effects 4 and 0 becomes {7, 4, 0}.
// If either row is missing, the list stays as it was.
void AssetPreloadRequests::CollectThrowableEffectIds(std::vector<int32_t>& ids, int32_t id) {
  auto items = ConfigTables::GetConfigTable93();
  const config::ConfigRow93* item = items ? items->GetRow(id) : nullptr;
  if (!item) return;
  auto throwables = ConfigTables::GetThrowableTable();
  const config::ThrowableRow* throwable = throwables ? throwables->GetRow(item->GetColumn3()) : nullptr;
  if (!throwable) return;
  ids.push_back(throwable->GetEffectIdA());
  ids.push_back(throwable->GetEffectIdB());
}

int32_t AssetPreloadRequests::GetPhysicsObjectIdForEquipment(int32_t equipmentId) {
  return config::ObjectIdOf(equipmentId);
}

int32_t AssetPreloadRequests::GetPhysicsObjectIdForItem(int32_t itemId) {
  auto t77 = ConfigTables::GetConfigTable77();
  const config::ConfigRow77* row = t77 ? t77->GetRow(itemId) : nullptr;
  // The item only names its equipment; the object id itself comes from the equipment lookup.
  return row ? GetPhysicsObjectIdForEquipment(row->GetEquipmentId()) : 0;
}

// Fills only the fields set below and leaves the rest of the record as constructed. The caller
// owns the result.
std::unique_ptr<net::BattlePlayerRecord> AssetPreloadRequests::CreateBotPlayerRecord(int32_t botId) {
  auto bots = ConfigTables::GetBotTable();
  std::optional<config::BotLoadout> bot = config::BotLoadoutOf(bots.get(), botId);
  if (!bot) return nullptr;
  auto record = std::make_unique<net::BattlePlayerRecord>();
  // The byte after the first number is a kind, not one of the record's numbers.
  record->Field1.value = static_cast<uint32_t>(bot->CharacterId);
  // Equipment ids sit one message deeper than the item ids. The casts wrap negative numbers, so -1
  // would be stored as 4294967295.
  record->Field6.Field1.value = static_cast<uint32_t>(bot->Equipment1);
  record->Field7.Field1.value = static_cast<uint32_t>(bot->Equipment2);
  record->Field4.value = static_cast<uint32_t>(bot->Item1);
  record->Field5.value = static_cast<uint32_t>(bot->Item2);
  return record;
}

}  // namespace kestrel::render
