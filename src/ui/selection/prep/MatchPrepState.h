#pragma once
// The model of the match preparation screen: the room's mode and map, the
// steps reached, the local side with its slots and their members, the local
// player's loadout and a marked player. The preparation view builds it from
// the current match; the step views apply the lobby server's preparation
// messages to it and redraw from it. It sends nothing. Main thread only.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace kestrel::net {
class LobbyRecord103;
class LobbyRecord216;
class Lobby1023Request;
class Lobby1025Request;
class Lobby1021Request;
class Lobby1044Request;
class Lobby1072Request;
}  // namespace kestrel::net

namespace kestrel::ui {

/// One player of a slot: -1 until known.
struct SlotMember {
  int playerId = -1;
  int slotIndex = -1;
  int characterId = -1;
};

/// One choosable slot of the side; index 255 is the side's any-slot entry.
class SlotEntry {
 public:
  static constexpr int kAnySlot = 255;

  SlotEntry() { members.reserve(5); }

  int sideKind = 0;
  int mapId = -1;
  int modeId = 0;
  /// The mode row lets players choose slots (its int column 11 is non-zero).
  bool slotChoice = false;
  int slotIndex = -1;
  std::vector<std::shared_ptr<SlotMember>> members;

  /// Stores the mode and reads its slot-choice flag; a mode without a row is logged (no choice).
  void SetMode(int mode);
  void AddMember(std::shared_ptr<SlotMember> member) { members.push_back(std::move(member)); }
  bool RemoveMember(const std::shared_ptr<SlotMember>& member);
  /// Slots of side two cannot be chosen by clicking unless the mode allows it.
  bool IsLocked() const { return sideKind != 1 && !slotChoice; }
};

struct SlotList {
  SlotList() { entries.reserve(5); }
  int sideKind = 0;
  int modeId = 1;
  std::vector<std::shared_ptr<SlotEntry>> entries;

  /// The slot index of the entry holding the local player, -1 when none does.
  int FindLocalSlot() const;
};

/// A weapon with its option records.
struct LoadoutWeaponEntry {
  int weaponId = 0;
  std::vector<std::shared_ptr<net::LobbyRecord103>> options;
};

/// Item types 1 and 2 are weapons with options, 3 and 4 items by id; -1 is none.
struct LoadoutRecord {
  int characterId = -1;
  int selectedType = 0;
  int selectedId = -1;
  int type1Id = -1;
  std::vector<LoadoutWeaponEntry> type1Entries;
  int type2Id = -1;
  std::vector<LoadoutWeaponEntry> type2Entries;
  int type3Id = -1;
  std::vector<int> type3Ids;
  int type4Id = -1;
  std::vector<int> type4Ids;

  /// Back to none, keeping the character and the type-4 id.
  void Reset();
};

class PlayerIdHolder {
 public:
  static constexpr int64_t kNone = std::numeric_limits<int64_t>::min();
  bool HasValue() const { return value_ != kNone; }
  int64_t GetValue() const { return value_; }
  void SetValue(int64_t value) { value_ = value; }
  /// The value is the local player's id (as an unsigned 32-bit number).
  bool IsLocalPlayer() const;

 private:
  int64_t value_ = kNone;
};

class MatchPrepState {
 public:
  int modeId = 1;
  int mapId = -1;
  std::optional<int> highestStep;
  std::optional<int> currentStep;
  int sideKind = 0;
  SlotList slots;
  LoadoutRecord loadout;
  PlayerIdHolder markedPlayer;
  bool modeFlag = false;

  /// The loadout data: everything replaced, type 1 selected.
  void ApplyLoadout(const net::Lobby1023Request& message);
  /// The members' characters, then the parts of the loadout that are still empty.
  void ApplyRosterData(const net::Lobby1044Request& message);
  /// A loadout change the server accepted; true when the selection is the one it was.
  bool ApplyLoadoutChange(const net::Lobby1025Request& message);
  /// A player chose a character (and the local player's type-1 item with it).
  void ApplyCharacterChoice(const net::Lobby1021Request& message);
  /// The first member of the player gets the character; none is logged.
  void SetMemberCharacter(int64_t playerId, int characterId);
  /// Moves the player's member to the slot; a player in no entry or a slot no entry has is logged and ignored.
  void MoveMember(int64_t playerId, int slotIndex);
  /// Mode 0 marks the player, 1 clears the mark, any other changes nothing.
  void ApplyMarkedPlayer(const net::Lobby1072Request& message);
  bool IsSideOne() const { return sideKind == 1; }
  /// The local player's id from the session, -1 without one.
  static int64_t LocalPlayerId();

  static LoadoutWeaponEntry ToWeaponEntry(const net::LobbyRecord216& record);
  /// Appends (kind 0, id 0) when no record has option kind 0.
  static void EnsureKindZero(std::vector<std::shared_ptr<net::LobbyRecord103>>& options);
};

}  // namespace kestrel::ui
