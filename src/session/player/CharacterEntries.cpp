/*
 * Turns lobby records into two registry entries per player, one for owned characters and one for
 * their skins, and answers whether a character's time window is open. Character records arrive as
 * a whole list that replaces the map, whereas skins arrive for one character at a time and replace
 * only that character's slot. Lookups hand out shared pointers to the stored objects, so a window
 * or item changed in place is seen by whoever holds one, while a refill leaves earlier holders
 * with detached objects. Only the character list's Update raises a change event; windows and skins
 * change without one here.
 */
#include "session/player/CharacterEntries.h"

#include <algorithm>

#include "config/ConfigTables.h"
#include "config/tables/CosmeticRules.h"
#include "config/tables/TableRules.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "core/Log.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/lobby.gen.h"
#include "session/player/PlayerEntries.h"

namespace kestrel::session {

namespace {

DataRegistry& Registry() { return DataRegistry::GetInstance(); }

/// The character's config row, logged when missing; null for an unlisted or missing one.
const config::CharacterRow* ListedCharacter(int32_t characterId) {
  auto table = config::ConfigTables::GetCharacterTable();
  const config::CharacterRow* row = table ? table->GetRow(characterId) : nullptr;
  if (!row) {
    Log::Error("Owned character has no character row: " + std::to_string(characterId));
    return nullptr;
  }
  return config::IsListedCharacter(*row) ? row : nullptr;
}

}  // namespace

// --- OwnedCharacter

OwnedCharacter::OwnedCharacter(const net::LobbyRecord002& r)
    : CharacterId(static_cast<int32_t>(r.GetField0())),
      Field1(static_cast<int32_t>(r.GetField1())),
      Field2(r.GetField2()),
      Field3(r.GetField3()),
      Field4(r.GetField4()),
      Field5(r.GetField5()),
      Field6(r.GetField6()),
      Field7(static_cast<int32_t>(r.GetField7())),
      Field8(r.GetField8()),
      Field9(r.GetField9()),
      Field10(r.GetField10()),
      startTime_(r.GetField9()),
      endTime_(r.GetField10()) {}

// The cast drops the fraction towards zero, so 1.9 becomes 1. A start of -0.5 becomes 0 and counts
// as a valid start, while -1.0 stays negative and keeps the character inactive.
void OwnedCharacter::SetWindowFloat(float start, float end) {
  SetWindow(static_cast<int64_t>(start), static_cast<int64_t>(end));
}

bool OwnedCharacter::IsActive() const { return IsActiveAt(net::LobbyConnectionManager::GetInstance().GetTimeValue()); }

bool OwnedCharacter::IsActiveAt(int64_t now) const {
  // The start is inclusive and the end exclusive: with 100 and 200, the character is active from
  // 100 to 199 and inactive at 200. A default window of 0 and 0 has no end, so it is active at any
  // time from 0 on.
  const bool started = startTime_ >= 0 && startTime_ <= now;
  const bool notEnded = endTime_ <= 0 || endTime_ > now;
  return started && notEnded;
}

// --- CharacterCollection

std::shared_ptr<CharacterCollection> CharacterCollection::Get(int playerId) {
  return Registry().Get<CharacterCollection>(playerId);
}

std::shared_ptr<OwnedCharacter> CharacterCollection::GetCharacter(int playerId, int32_t characterId) {
  auto collection = Get(playerId);
  return collection ? collection->TryGet(characterId) : nullptr;
}

// Null records still go through Fill, which empties an existing collection and lets its event be
// raised.
void CharacterCollection::Update(int playerId, const Records* records) {
  RefreshEntry<CharacterCollection>(playerId, EntryEvents::Characters(),
                                    [&](CharacterCollection& c) { Fill(records, c); });
}

void CharacterCollection::Fill(const Records* records, CharacterCollection& collection) {
  collection.characters_.clear();
  if (!records) return;
  for (const auto& record : *records) {
    if (!record) continue;
    const auto id = static_cast<int32_t>(record->GetField0());
    if (!ListedCharacter(id)) continue;
    // Two records with the same id leave the later one. The key and the object's CharacterId come
    // from the same narrowed field, so they agree.
    collection.characters_[id] = std::make_shared<OwnedCharacter>(*record);
  }
}

std::shared_ptr<OwnedCharacter> CharacterCollection::TryGet(int32_t characterId) const {
  auto it = characters_.find(characterId);
  return it == characters_.end() ? nullptr : it->second;
}

bool CharacterCollection::IsActive(int32_t characterId) const {
  auto character = TryGet(characterId);
  return character && character->IsActive();
}

// Changes a present character's object in place and leaves its record fields, Field9 and Field10
// included, as they were.
void CharacterCollection::SetWindow(int32_t characterId, int64_t start, int64_t end) {
  if (auto character = TryGet(characterId)) {
    character->SetWindow(start, end);
    return;
  }
  if (!ListedCharacter(characterId)) return;
  // Made from the window alone, so the id must be set by hand and the other record fields stay 0
  // until a refill.
  auto character = std::make_shared<OwnedCharacter>(start, end);
  character->CharacterId = characterId;
  characters_[characterId] = std::move(character);
}

int32_t CharacterCollection::CountActive() const {
  // The time is read once, so every character is judged at the same moment even if the clock moves
  // on during the count.
  const int64_t now = net::LobbyConnectionManager::GetInstance().GetTimeValue();
  return static_cast<int32_t>(std::count_if(characters_.begin(), characters_.end(),
                                            [now](const auto& entry) { return entry.second->IsActiveAt(now); }));
}

// --- Skins

SkinItemGroup::SkinItemGroup(const net::LobbyRecord018& record) : GroupId(record.GetField0()) {
  for (int64_t id : record.GetField2()) ItemIds.push_back(static_cast<int32_t>(id));
}

void CharacterSkins::AddItem(int32_t itemId) {
  // EquipCosmetic edits ItemIds in place by the item's kind; Groups takes no part in it.
  config::EquipCosmetic(ItemIds, itemId, config::ConfigTables::GetSkinItemTable().get());
}

std::shared_ptr<CharacterSkinsEntry> CharacterSkinsEntry::Get(int playerId) {
  return Registry().Get<CharacterSkinsEntry>(playerId);
}

void CharacterSkinsEntry::Update(int playerId, const net::LobbyRecord003* record) {
  if (!record) return;
  // The new skins are built in full before the entry is touched, so the slot goes from the old set
  // to the complete new one.
  auto skins = std::make_shared<CharacterSkins>();
  skins->CharacterId = record->GetField0();
  for (int64_t id : record->GetField1()) skins->ItemIds.push_back(static_cast<int32_t>(id));
  for (const auto& group : record->GetField2()) {
    if (group) skins->Groups.push_back(std::make_shared<SkinItemGroup>(*group));
  }
  auto entry = Get(playerId);
  const bool existed = entry != nullptr;
  // A missing entry is made here but added to the registry only after its first skins are stored,
  // so it is never registered empty.
  if (!existed) entry = std::make_shared<CharacterSkinsEntry>();
  entry->skins_[record->GetField0()] = std::move(skins);
  if (!existed) Registry().Add(playerId, entry);
}

std::shared_ptr<CharacterSkins> CharacterSkinsEntry::GetSkins(int playerId, int64_t characterId) {
  auto entry = Get(playerId);
  return entry ? entry->TryGet(characterId) : nullptr;
}

void CharacterSkinsEntry::AddItem(int playerId, int64_t characterId, int32_t itemId) {
  auto entry = Get(playerId);
  if (!entry) {
    Log::Error("Character skins missing for player " + std::to_string(playerId) + "; item not put on");
    return;
  }
  entry->AddItem(characterId, itemId);
}

void CharacterSkinsEntry::AddItem(int64_t characterId, int32_t itemId) {
  // Indexing the map makes a null slot for a character without skins, so the slot has to be filled
  // before AddItem is called through it.
  auto& skins = skins_[characterId];
  if (!skins) skins = std::make_shared<CharacterSkins>();
  skins->AddItem(itemId);
}

std::shared_ptr<CharacterSkins> CharacterSkinsEntry::TryGet(int64_t characterId) const {
  // Uses find rather than indexing, so that asking for an unknown character does not leave a null
  // slot behind.
  auto it = skins_.find(characterId);
  return it == skins_.end() ? nullptr : it->second;
}

}  // namespace kestrel::session
