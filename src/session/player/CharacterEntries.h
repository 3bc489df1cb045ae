#pragma once
// Registry entries of a player's characters: the characters the player owns,
// each with an optional validity window in server seconds, and the cosmetic
// items put on each character under the item kinds' replacement rules.
//
// Windows are kept and compared in whole seconds: present-day timestamps in a
// 32-bit float come in 128-second steps and misjudge a window's edges. The
// float setters stay for the scripts. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "session/DataRegistry.h"

namespace kestrel::net {
class LobbyRecord002;
class LobbyRecord003;
class LobbyRecord018;
}  // namespace kestrel::net

namespace kestrel::session {

class OwnedCharacter {
 public:
  OwnedCharacter() = default;
  OwnedCharacter(int64_t start, int64_t end) : startTime_(start), endTime_(end) {}
  explicit OwnedCharacter(const net::LobbyRecord002& record);

  void SetWindow(int64_t start, int64_t end) {
    startTime_ = start;
    endTime_ = end;
  }
  /// The scripts' form, in server seconds.
  void SetWindowFloat(float start, float end);
  /// Started (a start at or before now, never for a negative start) and not
  /// ended (no end, 0 or below, or an end after now), in lobby server time.
  bool IsActive() const;
  bool IsActiveAt(int64_t now) const;
  int64_t GetStartTime() const { return startTime_; }
  int64_t GetEndTime() const { return endTime_; }

  int32_t CharacterId = 0;
  int32_t Field1 = 0;
  int64_t Field2 = 0, Field3 = 0, Field4 = 0, Field5 = 0, Field6 = 0;
  int32_t Field7 = 0;
  int64_t Field8 = 0, Field9 = 0, Field10 = 0;

 private:
  int64_t startTime_ = 0;
  int64_t endTime_ = 0;
};

class CharacterCollection final : public DataEntry {
 public:
  using Records = std::vector<std::shared_ptr<net::LobbyRecord002>>;
  static std::shared_ptr<CharacterCollection> Get(int playerId);
  static std::shared_ptr<OwnedCharacter> GetCharacter(int playerId, int32_t characterId);
  /// Refills an existing collection and notifies; a new one is added silently.
  static void Update(int playerId, const Records* records);
  /// Empties the collection, then keeps each record whose character is
  /// listed (column 29 not 0); a character without a config row is logged.
  static void Fill(const Records* records, CharacterCollection& collection);

  std::shared_ptr<OwnedCharacter> TryGet(int32_t characterId) const;
  bool Contains(int32_t characterId) const { return characters_.count(characterId) != 0; }
  bool IsActive(int32_t characterId) const;
  /// Sets the window of a present character; an absent listed one is added with it.
  void SetWindow(int32_t characterId, int64_t start, int64_t end);
  int32_t CountActive() const;
  int32_t Count() const { return static_cast<int32_t>(characters_.size()); }
  const std::map<int32_t, std::shared_ptr<OwnedCharacter>>& Characters() const { return characters_; }

 private:
  std::map<int32_t, std::shared_ptr<OwnedCharacter>> characters_;
};

struct SkinItemGroup {
  SkinItemGroup() = default;
  explicit SkinItemGroup(const net::LobbyRecord018& record);
  std::vector<int32_t> ItemIds;
  int64_t GroupId = 0;
};

class CharacterSkins {
 public:
  /// Kind 1 (a set) replaces the list; kinds 2 and 3 replace the first set
  /// or item of their kind in place, else append; kinds 4 and 5 are refused
  /// with an error; other kinds change nothing. An item without a row is logged.
  void AddItem(int32_t itemId);

  std::vector<int32_t> ItemIds;
  int64_t CharacterId = 0;
  std::vector<std::shared_ptr<SkinItemGroup>> Groups;
};

class CharacterSkinsEntry final : public DataEntry {
 public:
  static std::shared_ptr<CharacterSkinsEntry> Get(int playerId);
  /// Stores the record's skins under its character, replacing; null does nothing.
  static void Update(int playerId, const net::LobbyRecord003* record);
  static std::shared_ptr<CharacterSkins> GetSkins(int playerId, int64_t characterId);
  /// A player without an entry is logged and nothing is made.
  static void AddItem(int playerId, int64_t characterId, int32_t itemId);

  void AddItem(int64_t characterId, int32_t itemId);
  std::shared_ptr<CharacterSkins> TryGet(int64_t characterId) const;

 private:
  std::map<int64_t, std::shared_ptr<CharacterSkins>> skins_;
};

}  // namespace kestrel::session
