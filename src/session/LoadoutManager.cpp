/*
 * Keeps the loadouts in a map by character id, with a list in id order and a filter result that
 * share the same objects. Server messages enter through OnLobbyMessage and replace the whole map
 * or change one slot; Equip and ResetSlotOneVariant change the stored loadout first and then send
 * it. That order matters, because SendChange reads the slot-one variant from the stored loadout
 * rather than taking it as an argument.
 */
#include "session/LoadoutManager.h"

#include <algorithm>
#include <array>

#include "config/ConfigTables.h"
#include "config/tables/DisplayRules.h"
#include "config/tables/TableRules.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/presentation_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"
#include "session/SceneHelpers.h"

namespace kestrel::session {

namespace {
constexpr int kAllTag = 1121;
constexpr int kSlotTag = 1123;

// A missing table and a missing row both come back as null, so callers need just one test.
const config::CharacterRow* CharacterOf(int32_t id) {
  auto table = config::ConfigTables::GetCharacterTable();
  return table ? table->GetRow(id) : nullptr;
}

bool Contains(const config::IntArray& list, int32_t id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}
}  // namespace

int32_t CharacterLoadout::GetVariant(int32_t itemId) const {
  auto it = variants.find(itemId);
  return it == variants.end() ? 0 : it->second;
}

// An id of 0 matches an empty slot, and also a slot-one item without a variant, since GetVariant
// gives 0 for that.
bool CharacterLoadout::Uses(int32_t itemId) const {
  return itemId == slotOne || itemId == slotTwo || itemId == GetSlotOneVariant() || itemId == slotThree ||
         itemId == slotFour;
}

void LoadoutManager::RequestAll() { net::NetSend::Send(1120, std::make_shared<net::Lobby1120Request>(), true); }

void LoadoutManager::SendChange(int32_t characterId, int32_t slotIndex, int32_t itemId) {
  auto request = std::make_shared<net::Lobby1122Request>();
  request->SetField0(characterId);
  request->SetField1(slotIndex);
  request->SetField2(itemId);
  // Only slot 0 carries a variant record. It is looked up under the slot-one item stored now, so a
  // caller that changes the item or variant must store it before calling; an unknown character
  // sends variant 0.
  if (slotIndex == 0) {
    auto variant = std::make_shared<net::LobbyRecord103>();
    auto it = loadouts_.find(characterId);
    variant->SetField0(it == loadouts_.end() ? 0 : it->second->GetSlotOneVariant());
    variant->SetField1(0);
    request->SetField3({variant});
  }
  net::NetSend::Send(1122, std::move(request), true);
}

int32_t LoadoutManager::DefaultVariant(int32_t itemId) {
  return config::DefaultPartOf(config::ConfigTables::GetConfigTable90().get(), itemId);
}

void LoadoutManager::PlayState(const engine::Ref<engine::GameObject>& object, const std::string& state) {
  PlayAnimatorState(object, state);
}

std::shared_ptr<CharacterLoadout> LoadoutManager::GetOrCreate(int32_t characterId) {
  if (auto it = loadouts_.find(characterId); it != loadouts_.end()) return it->second;
  const config::CharacterRow* row = CharacterOf(characterId);
  if (!row) return nullptr;
  // A row with an empty choice list gives no default loadout.
  if (row->GetLoadoutList1().empty() || row->GetLoadoutList2().empty() || row->GetColumn23().empty() ||
      row->GetColumn27().empty()) {
    return nullptr;
  }
  // The new loadout is stored and listed before it is returned, so later calls give the same
  // object and a caller's changes to it are kept.
  auto loadout = std::make_shared<CharacterLoadout>();
  loadout->characterId = characterId;
  const std::array<int32_t, 4> defaults = config::DefaultLoadout(*row);
  loadout->slotOne = defaults[0];
  loadout->slotTwo = defaults[1];
  loadout->slotThree = defaults[2];
  loadout->slotFour = defaults[3];
  loadout->variants[loadout->slotOne] = DefaultVariant(loadout->slotOne);
  loadouts_[characterId] = loadout;
  RebuildList();
  return loadout;
}

// The map iterates by ascending id, which gives the list its order. It must be rebuilt whenever an
// entry is added or replaced; changes inside a loadout show through the shared pointers without
// it. The filter result is left alone until the next FilterByItem.
void LoadoutManager::RebuildList() {
  sorted_.clear();
  for (const auto& [id, loadout] : loadouts_) sorted_.push_back(loadout);
}

void LoadoutManager::Clear() {
  loadouts_.clear();
  sorted_.clear();
  filtered_.clear();
}

void LoadoutManager::OnLobbyMessage(int tag, net::TaggedMessage& message) {
  if (tag == kAllTag) ApplyAll(message);
  if (tag == kSlotTag) ApplySlotChange(message);
}

void LoadoutManager::ApplyAll(const net::TaggedMessage& message) {
  auto* all = dynamic_cast<const net::Lobby1121Request*>(&message);
  // A message of another type leaves before the map is cleared, so the known loadouts survive it.
  if (!all) return;
  loadouts_.clear();
  for (const auto& record : all->GetField0()) {
    if (!record) continue;
    auto loadout = std::make_shared<CharacterLoadout>();
    loadout->characterId = static_cast<int32_t>(record->GetField0());
    loadout->slotOne = static_cast<int32_t>(record->GetField1());
    loadout->slotTwo = static_cast<int32_t>(record->GetField3());
    loadout->slotThree = static_cast<int32_t>(record->GetField5());
    loadout->slotFour = static_cast<int32_t>(record->GetField7());
    for (const auto& item : record->GetField2()) {
      if (!item || item->GetField1().empty()) continue;
      const auto& list = item->GetField1();
      const bool chosen = std::any_of(list.begin(), list.end(), [](const auto& v) { return v && v->GetField1() == 0; });
      if (chosen && list[0]) {
        loadout->variants[static_cast<int32_t>(item->GetField0())] = static_cast<int32_t>(list[0]->GetField0());
      }
    }
    // Each record becomes a new object, so a pointer obtained before this message no longer
    // follows the stored loadout. If a character is listed twice, the later record wins.
    loadouts_[loadout->characterId] = std::move(loadout);
  }
  RebuildList();
}

void LoadoutManager::ApplySlotChange(const net::TaggedMessage& message) {
  auto* change = dynamic_cast<const net::Lobby1123Request*>(&message);
  if (!change) return;
  // A change for a character not yet stored is applied on top of its default loadout, so the other
  // three slots hold defaults. Without a default the change is dropped.
  std::shared_ptr<CharacterLoadout> loadout = GetOrCreate(static_cast<int32_t>(change->GetField0()));
  if (!loadout) return;
  const auto item = static_cast<int32_t>(change->GetField3());
  switch (change->GetField2()) {
    case 0: {
      // The item must be set before the variant, because SetSlotOneVariant files the variant under
      // the current slotOne. An empty list stores 0 over any variant remembered for that item.
      loadout->slotOne = item;
      const auto& list = change->GetField4();
      loadout->SetSlotOneVariant(!list.empty() && list[0] ? static_cast<int32_t>(list[0]->GetField0()) : 0);
      break;
    }
    case 1:
      loadout->slotTwo = item;
      break;
    case 2:
      loadout->slotThree = item;
      break;
    case 3:
      loadout->slotFour = item;
      break;
    default:
      break;
  }
}

// Every call refills the one shared vector, so the returned reference shows the latest filter
// only; copy it to keep a result.
const std::vector<std::shared_ptr<CharacterLoadout>>& LoadoutManager::FilterByItem(int32_t itemId) {
  filtered_.clear();
  for (const auto& loadout : sorted_) {
    if (loadout->Uses(itemId)) filtered_.push_back(loadout);
  }
  return filtered_;
}

void LoadoutManager::ResetSlotOneVariant(int32_t characterId) {
  auto it = loadouts_.find(characterId);
  if (it == loadouts_.end()) return;
  // The entry is set to 0 before sending, so that SendChange puts 0 into the request.
  it->second->SetSlotOneVariant(0);
  SendChange(characterId, 0, it->second->slotOne);
}

void LoadoutManager::Equip(int32_t characterId, int32_t itemId) {
  std::shared_ptr<CharacterLoadout> loadout = GetOrCreate(characterId);
  const config::CharacterRow* row = CharacterOf(characterId);
  if (!loadout || !row) return;
  struct Slot {
    const config::IntArray& list;
    int32_t& held;
    int32_t index;
  };
  // The first of the two slots whose list holds the id and which holds another id takes it.
  auto intoPair = [&](Slot first, Slot second) {
    for (Slot* slot : {&first, &second}) {
      // An id the first slot already holds moves on to the second. If both lists contain 7 and the
      // slots hold 7 and 9, the second slot takes 7 and its index is sent.
      if (Contains(slot->list, itemId) && itemId != slot->held) {
        // held refers into the stored loadout, so for slot 0 the request carries the variant
        // remembered for the new item, or 0 if there is none.
        slot->held = itemId;
        SendChange(characterId, slot->index, itemId);
        return true;
      }
    }
    return false;
  };
  // The first rule that applies wins: a weapon that takes neither weapon slot is left to the later rules.
  const auto parts = config::ConfigTables::GetConfigTable36();
  const auto items = config::ConfigTables::GetConfigTable77();
  if (config::IsDisplayWeapon(config::ConfigTables::GetConfigTable90().get(), itemId) &&
      intoPair({row->GetLoadoutList1(), loadout->slotOne, 0}, {row->GetLoadoutList2(), loadout->slotTwo, 1}))
    return;
  if (parts && parts->GetRow(itemId)) {
    // The part becomes the variant and the slot keeps its item: with item 300 in slot one,
    // equipping part 45 stores 45 under 300 and sends item 300 with variant 45.
    loadout->SetSlotOneVariant(itemId);
    SendChange(characterId, 0, loadout->slotOne);
    return;
  }
  if (!items || !items->GetRow(itemId)) return;
  // Nothing is stored or sent when neither slot takes the item.
  intoPair({row->GetColumn23(), loadout->slotThree, 2}, {row->GetColumn27(), loadout->slotFour, 3});
}

}  // namespace kestrel::session
