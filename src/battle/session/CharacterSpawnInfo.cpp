/*
 * Turns a player's battle record into what making the character needs: its config row, chosen skin
 * rows, spawn pose and display name. Create looks up the character row first, because the
 * appearance step takes its defaults from that row, and returns null when there is none. Missing
 * cosmetic rows are only logged. The getters read the record on each call and replace absent or
 * unusable values with fallbacks.
 */
#include "battle/session/CharacterSpawnInfo.h"

#include <cmath>

#include "battle/ports/Texts.h"
#include "config/ConfigTables.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/SetupRules.h"
#include "config/tables/setup_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"

namespace kestrel::battle {

namespace {

const config::CharacterRow* CharacterRowOf(int32_t id) {
  auto table = config::ConfigTables::GetCharacterTable();
  return table ? table->GetRow(id) : nullptr;
}

enum SkinItemKind { kSkinSet = 1, kSkinB = 2, kSkin = 3 };

}  // namespace

std::unique_ptr<CharacterSpawnInfo> CharacterSpawnInfo::Create(const PlayerBattleRecord& record, bool isEnemy,
                                                               std::vector<int32_t> entryIds) {
  const int32_t configId = static_cast<int32_t>(record.Field8.Value());
  const config::CharacterRow* row = CharacterRowOf(configId);
  if (!row) {
    Log::ErrorFormat("spawn info: player {0} names character config {1}, which has no row; no character is made",
                     static_cast<int>(record.Field3.Value()), configId);
    return nullptr;
  }
  // The object keeps the bare row pointer, as it later does for the skin rows, so the config
  // tables must outlive it.
  std::unique_ptr<CharacterSpawnInfo> info(new CharacterSpawnInfo(record, isEnemy, std::move(entryIds), row));
  info->ResolveAppearance();
  return info;
}

CharacterSpawnInfo::CharacterSpawnInfo(const PlayerBattleRecord& record, bool isEnemy, std::vector<int32_t> entryIds,
                                       const config::CharacterRow* row)
    : IsEnemy(isEnemy),
      ObjectId(PackedIdUtil::ComposeKindOwner(kCharacterKind, static_cast<uint32_t>(record.Field3.Value()))),
      EntryIds(std::move(entryIds)),
      record_(record),
      characterRow_(row) {}

void CharacterSpawnInfo::ResolveAppearance() {
  int32_t skinB = characterRow_->GetDefaultSkinBId();
  int32_t skin = characterRow_->GetDefaultSkinId();
  auto items = config::ConfigTables::GetSkinItemTable();
  auto sets = config::ConfigTables::GetSkinSetTable();
  // Items apply in record order over the character's defaults, and the last one wins: a set giving
  // skin 10 and B 20, followed by a single skin 11, ends as skin 11 and B 20.
  for (const auto& wireId : record_.Field9.Items()) {
    const int32_t id = static_cast<int32_t>(wireId.Value());
    const config::SkinItemRow* item = items ? items->GetRow(id) : nullptr;
    if (!item) {
      Log::ErrorFormat("spawn info: cosmetic item {0} has no row; it is ignored", id);
      continue;
    }
    switch (item->GetKind()) {
      case kSkin:
        skin = item->GetId();
        break;
      case kSkinB:
        skinB = item->GetId();
        break;
      case kSkinSet: {
        const config::SkinSetRow* set = sets ? sets->GetRow(item->GetId()) : nullptr;
        if (!set) {
          Log::ErrorFormat("spawn info: skin set {0} has no row; it is ignored", item->GetId());
          break;
        }
        // Reached only when the set has a row, so a set without one leaves the earlier choices
        // untouched.
        skinSetRow_ = set;
        skin = set->GetSkinId();
        skinB = set->GetSkinBId();
        break;
      }
      default:
        break;
    }
  }
  auto tableB = config::ConfigTables::GetSkinTableB();
  auto table = config::ConfigTables::GetSkinTable();
  // The rows are fetched after the whole list is applied, so a choice that was replaced causes no
  // lookup or error here. Either pointer can end up null, and Create still returns the object.
  skinRowB_ = tableB ? tableB->GetRow(skinB) : nullptr;
  skinRow_ = table ? table->GetRow(skin) : nullptr;
  if (!skinRowB_) Log::ErrorFormat("spawn info: appearance B {0} has no row", skinB);
  if (!skinRow_) Log::ErrorFormat("spawn info: appearance {0} has no row", skin);
}

uint32_t CharacterSpawnInfo::GetPlayerUid() const {
  // Zero stands for a record that lacks this optional field.
  return record_.Field1 ? static_cast<uint32_t>(record_.Field1->Value()) : 0;
}

engine::Vector3 CharacterSpawnInfo::GetSpawnPosition() const {
  const auto& p = record_.Field7.Position;
  return {p.X, p.Y, p.Z};
}

engine::Quaternion CharacterSpawnInfo::GetSpawnRotation() const {
  const auto& r = record_.Field7.Rotation;
  const float length = std::sqrt(r.X * r.X + r.Y * r.Y + r.Z * r.Z + r.W * r.W);
  // A record without a rotation (all zero) or a broken one would zero every rotation composed with it
  // (the character's aim and view never turn): it faces the default way instead.
  if (!std::isfinite(length) || length < 1e-4f) {
    Log::WarningFormat("spawn info: player {0} has no usable spawn rotation; it faces the default way",
                       static_cast<int>(record_.Field3.Value()));
    return engine::Quaternion::identity();
  }
  // Dividing by the length gives a unit quaternion: (0, 0, 0, 2) has length 2 and becomes (0, 0,
  // 0, 1).
  return engine::Quaternion(r.X / length, r.Y / length, r.Z / length, r.W / length);
}

std::string CharacterSpawnInfo::GetDisplayName() const {
  const std::string& name = record_.Field6;
  // This test comes before the one for an empty name, so a bot's empty name is passed on to
  // BotDisplayName instead of becoming the no-name text here.
  if (record_.Field2) {
    auto bots = config::ConfigTables::GetBotTable();
    return config::BotDisplayName(bots.get(), static_cast<int32_t>(record_.Field2->Value()), name, &battle::Texts::Get);
  }
  if (name.empty()) return battle::Texts::Get(kNoNameText);
  return name;
}

}  // namespace kestrel::battle
