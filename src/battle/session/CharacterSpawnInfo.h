#pragma once
// The record a character is made from and known by: the player's battle
// record, whether it is an enemy, its object id (kind 10, its character id),
// the entry ids its components come from, and the config rows resolved once
// from its character and cosmetic items. Never changed after it is made.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ecs/PackedId.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "net/battle/messages/data.gen.h"

namespace kestrel::config {
class CharacterRow;
class SkinSetRow;
class SkinRowB;
class SkinRow;
}  // namespace kestrel::config

namespace kestrel::battle {

/// The player's record in the battle messages.
using PlayerBattleRecord = net::BattleData11;

class CharacterSpawnInfo {
 public:
  static constexpr uint32_t kCharacterKind = 10;
  /// The text of a player without a name.
  static constexpr int kNoNameText = 10000;

  /// Null, with an error line, when the record's character config has no row
  /// (such a player gets no character). Cosmetic items without rows are logged and ignored.
  static std::unique_ptr<CharacterSpawnInfo> Create(const PlayerBattleRecord& record, bool isEnemy,
                                                    std::vector<int32_t> entryIds);
  /// A friendly player's record (IsEnemy false).
  static std::unique_ptr<CharacterSpawnInfo> Create(const PlayerBattleRecord& record, std::vector<int32_t> entryIds) {
    return Create(record, false, std::move(entryIds));
  }

  const bool IsEnemy;
  const ecs::PackedId ObjectId;
  const std::vector<int32_t> EntryIds;

  const PlayerBattleRecord& GetMessage() const { return record_; }
  uint32_t GetPlayerUid() const;
  uint8_t GetCharacterId() const { return static_cast<uint8_t>(record_.Field3.Value()); }
  int GetTeamId() const { return static_cast<int32_t>(record_.Field5); }
  int GetConfigId() const { return static_cast<int>(record_.Field8.Value()); }
  engine::Vector3 GetSpawnPosition() const;
  engine::Quaternion GetSpawnRotation() const;
  const net::BattleData24& GetLoadoutRecord1() const { return record_.Field10; }
  const net::BattleData24& GetLoadoutRecord2() const { return record_.Field11; }
  /// A bot's localized name when its bot row exists, else the record's name, or text 10000 for none.
  std::string GetDisplayName() const;

  const config::CharacterRow* GetCharacterRow() const { return characterRow_; }
  const config::SkinSetRow* GetSkinSetRow() const { return skinSetRow_; }
  const config::SkinRowB* GetSkinRowB() const { return skinRowB_; }
  const config::SkinRow* GetSkinRow() const { return skinRow_; }

 private:
  CharacterSpawnInfo(const PlayerBattleRecord& record, bool isEnemy, std::vector<int32_t> entryIds,
                     const config::CharacterRow* row);
  void ResolveAppearance();

  PlayerBattleRecord record_;
  const config::CharacterRow* characterRow_;
  const config::SkinSetRow* skinSetRow_ = nullptr;
  const config::SkinRowB* skinRowB_ = nullptr;
  const config::SkinRow* skinRow_ = nullptr;
};

/// The local player's record: never an enemy.
using LocalSpawnInfo = CharacterSpawnInfo;

}  // namespace kestrel::battle
