/*
 * Applies the server's lobby messages to the match preparation state: the local player's loadout,
 * the slots with their members, and the marked player. A full loadout message replaces the item
 * lists, a change message touches one item type, and roster data fills only lists that are still
 * empty. Option records are copied out of the messages, so the state shares none with them.
 * Character ids live in two places, the loadout for the local player and the slot member for
 * everyone, and both are updated together.
 */
#include "ui/selection/prep/MatchPrepState.h"

#include <algorithm>
#include <string>

#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "core/Log.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/LobbyRequestBuilders.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::ui {

namespace {
constexpr const char* kTag = "match preparation: ";

// Answers -1 without session info, so callers can compare ids without a null check.
int64_t LocalId() {
  BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  return info ? static_cast<int64_t>(info->GetPlayerId()) : -1;
}

std::vector<LoadoutWeaponEntry> ToEntries(const std::vector<std::shared_ptr<net::LobbyRecord216>>& records) {
  std::vector<LoadoutWeaponEntry> entries;
  entries.reserve(records.size());
  for (const auto& record : records) {
    // Null records are dropped, so the result can be shorter than the message's list.
    if (record) entries.push_back(MatchPrepState::ToWeaponEntry(*record));
  }
  return entries;
}

// Narrows each 64-bit id of the message to int.
std::vector<int> ToIds(const std::vector<int64_t>& ids) { return {ids.begin(), ids.end()}; }

// The loadout data and the roster's record share one layout.
template <class M>
void FillAll(LoadoutRecord& l, const M& m) {
  l.selectedType = 1;
  // A full loadout starts with the equipped type-1 weapon selected.
  l.selectedId = l.type1Id = static_cast<int>(m.GetField0());
  l.type1Entries = ToEntries(m.GetField1());
  l.type2Id = static_cast<int>(m.GetField2());
  l.type2Entries = ToEntries(m.GetField3());
  // The fields do not run in type order: 4 and 5 carry type 4, 6 and 7 carry type 3.
  // ApplyRosterData reads them the same way.
  l.type3Id = static_cast<int>(m.GetField6());
  l.type3Ids = ToIds(m.GetField7());
  l.type4Id = static_cast<int>(m.GetField4());
  l.type4Ids = ToIds(m.GetField5());
}

std::vector<std::shared_ptr<net::LobbyRecord103>> CopyOptions(
    const std::vector<std::shared_ptr<net::LobbyRecord103>>& options) {
  std::vector<std::shared_ptr<net::LobbyRecord103>> copy;
  copy.reserve(options.size());
  for (const auto& o : options) {
    if (!o) continue;
    // A new record per option, since copying the pointers would let later edits of the state reach
    // into the message.
    auto c = std::make_shared<net::LobbyRecord103>();
    c->SetField0(o->GetField0());
    c->SetField1(o->GetField1());
    copy.push_back(std::move(c));
  }
  return copy;
}

void ReplaceOptions(std::vector<LoadoutWeaponEntry>& entries, int weaponId,
                    const std::vector<std::shared_ptr<net::LobbyRecord103>>& options) {
  for (LoadoutWeaponEntry& e : entries) {
    // The whole option list is replaced, not merged, so an empty list clears the weapon's options.
    // An id without an entry changes nothing.
    if (e.weaponId == weaponId) e.options = CopyOptions(options);
  }
}
}  // namespace

int64_t MatchPrepState::LocalPlayerId() { return LocalId(); }

void SlotEntry::SetMode(int mode) {
  modeId = mode;
  auto modes = config::ConfigTables::GetBattleModeTable();
  const config::BattleModeRow* row = modes ? modes->GetRow(mode) : nullptr;
  if (!row) {
    // The mode id is already stored at this point; without a row only the slot choice falls back
    // to false.
    Log::Error(std::string(kTag) + "no battle mode row " + std::to_string(mode));
    slotChoice = false;
    return;
  }
  slotChoice = row->GetColumn11() != 0;
}

bool SlotEntry::RemoveMember(const std::shared_ptr<SlotMember>& member) {
  // Compares pointers, so it finds this very member object, not another one with the same player
  // id.
  auto it = std::find(members.begin(), members.end(), member);
  if (it == members.end()) return false;
  members.erase(it);
  return true;
}

int SlotList::FindLocalSlot() const {
  const int64_t local = LocalId();
  for (const auto& entry : entries) {
    for (const auto& member : entry->members) {
      // Answers the entry's own slot index, which need not be its position in the list; -1 means
      // the local player is in no slot.
      if (member->playerId == local) return entry->slotIndex;
    }
  }
  return -1;
}

void LoadoutRecord::Reset() {
  selectedType = 0;
  selectedId = -1;
  type1Id = -1;
  type1Entries.clear();
  type2Id = -1;
  type2Entries.clear();
  type3Id = -1;
  type3Ids.clear();
  type4Ids.clear();
}

bool PlayerIdHolder::IsLocalPlayer() const { return value_ == LocalId(); }

void MatchPrepState::ApplyLoadout(const net::Lobby1023Request& message) {
  // Reset leaves characterId alone; the view reads it for the portrait right after this message.
  loadout.Reset();
  FillAll(loadout, message);
}

void MatchPrepState::ApplyRosterData(const net::Lobby1044Request& message) {
  const int64_t local = LocalId();
  for (const auto& member : message.GetField0()) {
    if (!member) continue;
    if (member->GetField0() == local) loadout.characterId = static_cast<int>(member->GetField1());
    SetMemberCharacter(member->GetField0(), static_cast<int>(member->GetField1()));
  }
  const std::shared_ptr<net::LobbyRecord110>& data = message.GetField1();
  if (!data) return;
  // Each list is checked by itself, so roster data never overwrites items already held. With three
  // type-1 entries present and no type-2 entries, only the type-2 id and list are taken from here.
  if (loadout.type1Entries.empty()) {
    loadout.selectedType = 1;
    loadout.type1Id = static_cast<int>(data->GetField0());
    loadout.type1Entries = ToEntries(data->GetField1());
  }
  if (loadout.type2Entries.empty()) {
    loadout.type2Id = static_cast<int>(data->GetField2());
    loadout.type2Entries = ToEntries(data->GetField3());
  }
  if (loadout.type3Ids.empty()) {
    loadout.type3Id = static_cast<int>(data->GetField6());
    loadout.type3Ids = ToIds(data->GetField7());
  }
  if (loadout.type4Ids.empty()) {
    loadout.type4Id = static_cast<int>(data->GetField4());
    loadout.type4Ids = ToIds(data->GetField5());
  }
}

bool MatchPrepState::ApplyLoadoutChange(const net::Lobby1025Request& message) {
  // True means the selection stayed as it was, which also holds for a refused change.
  if (!message.GetField0()) return true;
  const int oldId = loadout.selectedId;
  const int oldType = loadout.selectedType;
  const int id = static_cast<int>(message.GetField2());
  loadout.selectedId = id;
  // Message kinds 0, 1, 2 and 3 stand for types 1, 2, 4 and 3. With type 1, id 3 selected, a
  // message of kind 2 and id 7 sets type4Id to 7, selects type 4 and answers false. Only the
  // weapon kinds, 0 and 1, carry options.
  switch (message.GetField1()) {
    case 0:
      ReplaceOptions(loadout.type1Entries, id, message.GetField3());
      loadout.type1Id = id;
      loadout.selectedType = 1;
      break;
    case 1:
      ReplaceOptions(loadout.type2Entries, id, message.GetField3());
      loadout.type2Id = id;
      loadout.selectedType = 2;
      break;
    case 2:
      loadout.type4Id = id;
      loadout.selectedType = 4;
      break;
    case 3:
      loadout.type3Id = id;
      loadout.selectedType = 3;
      break;
    default: break;
  }
  // Compares the selection alone: new options for the selected weapon still answer true.
  return oldId == loadout.selectedId && oldType == loadout.selectedType;
}

void MatchPrepState::ApplyCharacterChoice(const net::Lobby1021Request& message) {
  // The loadout belongs to the local player, so another player's choice reaches only the slot
  // member.
  if (message.GetField0() == LocalId()) {
    loadout.characterId = static_cast<int>(message.GetField1());
    loadout.type1Id = static_cast<int>(message.GetField2());
  }
  SetMemberCharacter(message.GetField0(), static_cast<int>(message.GetField1()));
}

void MatchPrepState::SetMemberCharacter(int64_t playerId, int characterId) {
  for (const auto& entry : slots.entries) {
    for (const auto& member : entry->members) {
      if (member->playerId != playerId) continue;
      member->characterId = characterId;
      // Stops at the first match, as a player is expected in one slot only.
      return;
    }
  }
  Log::Error(std::string(kTag) + "no slot member for player " + std::to_string(playerId));
}

// Finds the member and the target slot in one pass, in whichever order they come, and changes
// nothing unless both exist. Moving a player from slot 0 to slot 2 sets the member's index to 2,
// then takes it out of the first entry's list and adds it to the other's.
void MatchPrepState::MoveMember(int64_t playerId, int slotIndex) {
  std::shared_ptr<SlotMember> member;
  SlotEntry* from = nullptr;
  SlotEntry* to = nullptr;
  for (const auto& entry : slots.entries) {
    if (!member) {
      for (const auto& m : entry->members) {
        if (m->playerId != playerId) continue;
        member = m;
        from = entry.get();
        break;
      }
    }
    if (!to && entry->slotIndex == slotIndex) to = entry.get();
    if (member && to) break;
  }
  // Server data: a move the slot list cannot take is logged, not applied.
  if (!member || !to) {
    Log::Error(std::string(kTag) + "cannot move player " + std::to_string(playerId) + " to slot " +
               std::to_string(slotIndex));
    return;
  }
  member->slotIndex = slotIndex;
  if (from == to) return;
  // The local shared pointer keeps the member alive while it is in neither list.
  from->RemoveMember(member);
  to->AddMember(member);
}

void MatchPrepState::ApplyMarkedPlayer(const net::Lobby1072Request& message) {
  switch (message.GetField0()) {
    case 0: markedPlayer.SetValue(message.GetField1()); return;
    case 1: markedPlayer.SetValue(PlayerIdHolder::kNone); return;
    // Other values leave the current mark in place.
    default: return;
  }
}

LoadoutWeaponEntry MatchPrepState::ToWeaponEntry(const net::LobbyRecord216& record) {
  return {static_cast<int>(record.GetField0()), CopyOptions(record.GetField1())};
}

void MatchPrepState::EnsureKindZero(std::vector<std::shared_ptr<net::LobbyRecord103>>& options) {
  net::EnsureSlotZero(options);  // the option kinds are the request's slots
}

}  // namespace kestrel::ui
