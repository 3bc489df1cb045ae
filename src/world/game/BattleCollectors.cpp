/*
 * Turns a battle's start data, settings and config tables into requests on one shared PreloadList.
 * Install hands the preloader a factory for each collector, and Collect then appends that
 * collector's requests to the list it is given. The helpers translate network messages into the
 * preloader's player form and look up rows. The pooled effect and the effect settings are also
 * loaded straight from the AssetProvider while collecting. The region effect source is static, so
 * it outlives any one collector.
 */
#include "world/game/BattleCollectors.h"

#include <memory>
#include <string>

#include "battle/BattleManager.h"
#include "battle/manager/BulletHolePool.h"
#include "battle/session/BattleSession.h"
#include "config/ConfigTables.h"
#include "config/tables/SetupRules.h"
#include "config/tables/battle_tables.gen.h"
#include "core/Log.h"
#include "config/tables/setup_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "render/pool/ObjectPool.h"
#include "session/AssetPath.h"
#include "session/AssetProvider.h"
#include "settings/BattleSettings.h"
#include "settings/EffectSettings.h"
#include "world/level/RegionVolume.h"

namespace kestrel::world {

using config::ConfigTables;
using session::ConfigAssetPreloader;
using session::PreloadList;

namespace {

// Collectors call this without checking the context first; a context with no start data answers
// null, and its set-up bank and bots are skipped.
const config::ConfigRow88* SetupRow(const session::BattleLoadContext& context) {
  if (!context.start) return nullptr;
  return config::SetupRowOf(static_cast<int32_t>(context.start->Field4.Value()), ConfigTables::GetConfigTable88().get());
}

// An attachment's part variant: its own id when it has one, else its kind's default.
int32_t VariantOf(const net::BattleData22& attachment) {
  if (attachment.Field2) return static_cast<int32_t>(attachment.Field2->Value());
  // Resolved through the attachment's kind; a missing table or kind row gives 0, which still goes
  // into the player's variant list.
  auto kinds = ConfigTables::GetConfigTable36();
  const config::ConfigRow36* kind = kinds ? kinds->GetRow(static_cast<int32_t>(attachment.Field1.Value())) : nullptr;
  return kind ? kind->GetDefaultVariantId() : 0;
}

// Narrows the message's ids to int32_t. One loop fills both equipment slots, so Field10 becomes
// slot 0 and Field11 slot 1.
ConfigAssetPreloader::PlayerPreload PlayerOf(const net::BattleData11& entry) {
  ConfigAssetPreloader::PlayerPreload player;
  player.characterId = static_cast<int32_t>(entry.Field8.Value());
  for (const auto& id : entry.Field9) player.cosmeticIds.push_back(static_cast<int32_t>(id.Value()));
  const net::BattleData24* slots[2] = {&entry.Field10, &entry.Field11};
  for (int i = 0; i < 2; ++i) {
    player.slots[i].equipmentId = static_cast<int32_t>(slots[i]->Field1.Value());
    player.slots[i].itemId = static_cast<int32_t>(slots[i]->Field2.Value());
    for (const net::BattleData22& attachment : slots[i]->Field3) player.slots[i].variantIds.push_back(VariantOf(attachment));
  }
  player.characterItems[0] = static_cast<int32_t>(entry.Field12.Value());
  player.characterItems[1] = static_cast<int32_t>(entry.Field13.Value());
  return player;
}

// The prefab gets its pool at once, outside the list, so the battle's first
// use spawns from it; a prefab that has a pool keeps it.
void PoolEffect(const std::string& path, int count) {
  session::AssetProvider& provider = session::AssetProvider::GetInstance();
  // Without a path or an asset source nothing can be loaded, so no pool is made here.
  if (path.empty() || !provider.HasSource()) return;
  engine::Ref<engine::GameObject> prefab = provider.Load<engine::GameObject>(path);
  if (!prefab) {
    Log::Notice("preload found no pooled effect " + path);
    return;
  }
  render::ObjectPool::EnsurePoolStatic(prefab, count);
}

// A function-local static is built on first use, so the source can be set however early. It starts
// empty, which Collect tests before calling it.
RegionEffectCollector::EffectSource& RegionEffects() {
  static RegionEffectCollector::EffectSource source;
  return source;
}

}  // namespace

const std::vector<const char*>& BankCollector::Banks() {
  static const std::vector<const char*> banks = {
      "BattleCommon", "BattleInterface", "Footsteps",  "Impacts", "Explosions", "Weapons",
      "Voices",       "Ambience",        "Vehicles",   "Devices", "Music",
  };
  return banks;
}

void BankCollector::Collect(PreloadList& list, const session::BattleLoadContext& context) {
  for (const char* bank : Banks()) ConfigAssetPreloader::RequestBank(bank, list);
  if (const config::ConfigRow88* setup = SetupRow(context)) ConfigAssetPreloader::RequestBank(setup->GetPreloadPath(), list);
}

void FixedAssetCollector::Collect(PreloadList& list, const session::BattleLoadContext&) {
  PreloadList::Request<ConfigAssetPreloader::ModelAsset>(battle::BattleSession::kHiddenPrefab, list, 1);
}

const std::vector<std::string>& BattleAssetCollector::FixedPrefabs() {
  static const std::vector<std::string> prefabs = {
      battle::BulletHolePool::kDecalPath,
      session::AssetPath::Combine(battle::BattleManager::kTrajectoryFolder, battle::BattleManager::kTrajectoryPrefab,
                                  battle::BattleManager::kTrajectoryPrefab),
  };
  return prefabs;
}

// The blocks run in list order: settings assets, fixed prefabs, players, bots, fixed equipment,
// effects, mode items, then the first fixed bank. Blocks that need start data are skipped without
// it, while the others still run.
void BattleAssetCollector::Collect(PreloadList& list, const session::BattleLoadContext& context) {
  const settings::BattleSettings& battleSettings = settings::BattleSettings::GetInstance();
  for (const std::string* path : {&battleSettings.AssetPathA, &battleSettings.AssetPathB}) {
    // An empty setting is skipped, since the folder alone would otherwise be requested as an
    // asset.
    if (!path->empty()) {
      PreloadList::Request<ConfigAssetPreloader::ModelAsset>(settings::BattleSettings::kSpawnAssetFolder + *path, list, 1);
    }
  }
  if (!battleSettings.AssetPathC.empty()) {
    PreloadList::Request<ConfigAssetPreloader::ModelAsset>(
        settings::BattleSettings::kCharacterAssetFolder + battleSettings.AssetPathC, list, 1);
  }
  for (const std::string& path : FixedPrefabs()) PreloadList::Request<ConfigAssetPreloader::ModelAsset>(path, list, 1);
  if (context.start) {
    for (const auto* side : {&context.start->Field6, &context.start->Field7}) {
      for (const net::BattleData11& entry : *side) ConfigAssetPreloader::PreloadPlayer(list, PlayerOf(entry));
    }
  }
  if (const config::ConfigRow88* setup = SetupRow(context)) {
    auto bots = ConfigTables::GetBotTable();
    for (int32_t botId : setup->GetBotIds()) {
      std::optional<config::BotLoadout> bot = config::BotLoadoutOf(bots.get(), botId);
      if (!bot) continue;
      // A fresh player for each bot, so nothing carries over from the one before. Only character,
      // equipment and item ids are filled; cosmetics, slot items and variants keep their defaults.
      ConfigAssetPreloader::PlayerPreload player;
      player.characterId = bot->CharacterId;
      player.slots[0].equipmentId = bot->Equipment1;
      player.slots[1].equipmentId = bot->Equipment2;
      player.characterItems[0] = bot->Item1;
      player.characterItems[1] = bot->Item2;
      ConfigAssetPreloader::PreloadPlayer(list, player);
    }
  }
  ConfigAssetPreloader::PreloadEquipmentWalk(list, kFixedEquipment);
  if (auto sweeps = ConfigTables::GetConfigTable91()) {
    if (const config::ConfigRow91* row = sweeps->GetRow(kFixedEffectRow)) {
      // Only effect columns 5 to 8 of the fixed row are requested; without the table or the row
      // this block adds nothing.
      for (int32_t id : {row->GetEffectId5(), row->GetEffectId6(), row->GetEffectId7(), row->GetEffectId8()}) {
        ConfigAssetPreloader::PreloadEffect(list, id);
      }
    }
  }
  if (context.start) {
    const uint32_t modeId = context.start->Field3.Value();
    auto modes = ConfigTables::GetBattleModeTable();
    const config::BattleModeRow* mode = modes ? modes->GetRow(static_cast<int32_t>(modeId)) : nullptr;
    // An absent mode table or a mode id with no row logs an error and adds no mode items; the
    // lines after this block still run.
    if (!mode) {
      Log::ErrorFormat("preload: no battle mode {0}", modeId);
    } else {
      for (int32_t item : mode->GetColumn22()) ConfigAssetPreloader::PreloadCharacterItem(list, item);
    }
  }
  ConfigAssetPreloader::RequestBank(BankCollector::Banks().front(), list);
  PoolEffect(battleSettings.PooledEffect.Prefab, kEffectPoolCount);
}

void RegionEffectCollector::SetEffectSource(EffectSource source) { RegionEffects() = std::move(source); }

std::vector<int32_t> RegionEffectCollector::RegionVolumeEffects() {
  std::vector<int32_t> ids;
  for (const RegionVolume* volume : RegionVolume::All()) {
    const RegionVolumeData* data = volume->GetData().get();
    if (!data) continue;
    for (int32_t id : {data->placementEffectId, data->placedEffectId, data->hitEffectId, data->destroyedEffectId}) {
      // Ids go in unfiltered and duplicates stay: three volumes, one of them without data, give 2
      // x 4 = 8 ids.
      ids.push_back(id);
    }
  }
  return ids;
}

void RegionEffectCollector::Collect(PreloadList& list, const session::BattleLoadContext&) {
  // Calling an empty std::function would throw, hence the check. The source runs at collection,
  // not at Install, so it sees the volumes that are there by then.
  if (!RegionEffects()) return;
  for (int32_t id : RegionEffects()()) ConfigAssetPreloader::PreloadEffect(list, id);
}

void EffectSettingsCollector::Collect(PreloadList& list, const session::BattleLoadContext&) {
  using settings::EffectSettings;
  EffectSettings::Register();
  PreloadList::Request<EffectSettings>(EffectSettings::kResourcePath, list, 1);
  session::AssetProvider& provider = session::AssetProvider::GetInstance();
  // The request above only puts the asset on the list, but its effect paths are needed now so that
  // they can be requested too; the asset is therefore also loaded here. Without a source or the
  // asset, only the effects below are added.
  if (provider.HasSource()) {
    if (engine::Ref<EffectSettings> effects = provider.LoadResource<EffectSettings>(EffectSettings::kResourcePath)) {
      effects->ForEachPath([&](const std::string& path) { ConfigAssetPreloader::RequestEffectPath(list, path); });
    }
  }
  for (int32_t id : kFixedEffects) ConfigAssetPreloader::PreloadEffect(list, id);
  const settings::BattleSettings::PreloadEffectGroup& preload = settings::BattleSettings::GetInstance().PreloadEffects;
  ConfigAssetPreloader::PreloadEffect(list, preload.EffectIdA);
  ConfigAssetPreloader::PreloadEffect(list, preload.EffectIdB);
}

void FixedListCollector::Collect(PreloadList& list, const session::BattleLoadContext&) {
  PreloadList::Request<ConfigAssetPreloader::ModelAsset>(battle::BattleSession::kPiecePrefab, list, 1);
  for (int32_t id : kTimedOperations) ConfigAssetPreloader::PreloadTimedOperation(list, id);
}

void BattleCollectors::Install() {
  // The source is set before the collectors are handed over. Each entry below is a factory that
  // makes a new collector, and their order is the order of collection.
  RegionEffectCollector::SetEffectSource(&RegionEffectCollector::RegionVolumeEffects);
  ConfigAssetPreloader::SetCollectors({
      [] { return std::make_unique<BankCollector>(); },
      [] { return std::make_unique<FixedAssetCollector>(); },
      [] { return std::make_unique<BattleAssetCollector>(); },
      [] { return std::make_unique<RegionEffectCollector>(); },
      [] { return std::make_unique<EffectSettingsCollector>(); },
      [] { return std::make_unique<FixedListCollector>(); },
  });
}

}  // namespace kestrel::world
