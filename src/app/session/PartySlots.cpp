/*
 * Holds the party's numbered slots and tells the scripts when they change. A load checks the seat
 * table, builds the new slots aside, swaps them in, and on the way fills the player cache, the
 * seat records and the member list of `RoomData`. Single changes through SetSlot or SetActive
 * raise their own script events. The event that ends a load goes out after everything is stored,
 * so its handlers read the finished state.
 */
#include "app/session/PartySlots.h"

#include <utility>
#include <vector>

#include "app/boot/RoomData.h"
#include "app/session/SessionNames.h"
#include "core/Log.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaCallbacks.h"
#include "session/PlayerData.h"
#include "session/ServerDataManagers.h"

namespace kestrel::app {

namespace {
constexpr int kLoadedEvent = 16;

void LogBadNumber(int number) { Log::ErrorFormat("Party slot {0} does not exist", number); }
}  // namespace

int PartySlots::OccupiedCount() const {
  int n = 0;
  for (int i = 1; i <= SlotCount(); ++i) {
    const std::optional<battle::PartySlot>& slot = slots_.GetAt(i);
    if (slot && slot->occupied) ++n;
  }
  return n;
}

battle::PartySlot PartySlots::GetSlot(int number) const {
  if (!InRange(number)) {
    LogBadNumber(number);
    return {};
  }
  const std::optional<battle::PartySlot>& slot = slots_.GetAt(number);
  return slot ? *slot : battle::PartySlot{};
}

// The name is checked first, so without a party even a bad number passes silently. Only the slot
// changes: the seat records and the members in `RoomData` stay as last loaded.
void PartySlots::SetSlot(int number, battle::PartySlot record) {
  if (!partyName_ || partyName_->empty()) return;
  if (!InRange(number)) {
    LogBadNumber(number);
    return;
  }
  slots_.SetAt(number, record);
  script::LuaCallbacks::Dispatch(SessionNames::kEventSlotChanged, {script::LuaValue(number)});
}

// Raises the event only on a real change; ClearActiveFlag and Reset write the flag directly and
// raise none.
void PartySlots::SetActive(bool value) {
  if (value == active_) return;
  active_ = value;
  script::LuaCallbacks::Dispatch(SessionNames::kScriptEventNames[2], {});
}

// Value and context are stored first, so that a handler of the event reads the new ones. If the
// flag is already set, they are replaced without an event.
void PartySlots::Activate(int64_t value, std::any context) {
  activeValue_ = value;
  activeContext_ = std::move(context);
  SetActive(true);
}

void PartySlots::Load(const net::LobbyRecord250* table) {
  if (!table) {
    Log::Error("Party slots: no seat table to load");
    return;
  }
  // Both checks come before the first store, so a missing or empty table leaves the previous party
  // untouched.
  const auto& seats = table->GetField1();
  if (seats.empty()) {
    Log::Error("Party slots: the seat table has no seats");
    return;
  }
  partyName_ = table->GetField0();
  // Compared before it is overwritten, as the event is due only on a change. It goes out while the
  // slots are still those of the previous load.
  if (table->GetField4() != valueB_) {
    valueB_ = table->GetField4();
    script::LuaCallbacks::Dispatch(SessionNames::kScriptEventNames[7], {script::LuaValue(valueB_)});
  }
  valueA_ = table->GetField2();
  std::vector<std::optional<battle::PartySlot>> fresh(kSlotCount);
  seatRecords_.clear();
  for (const auto& seat : seats) {
    if (!seat) continue;
    const int64_t number = seat->GetField0();
    // A seat the five-seat table cannot hold is left out rather than stored out of range.
    if (number < 1 || number > kSlotCount) {
      Log::ErrorFormat("Party slots: seat number {0} is outside 1 to {1}; seat skipped", number, kSlotCount);
      continue;
    }
    const std::shared_ptr<net::LobbyRecord252>& member = seat->GetField1();
    if (!member) {
      Log::ErrorFormat("Party slots: seat {0} carries no member; seat skipped", number);
      continue;
    }
    // Concerns the player cache alone; the seat still becomes an occupied slot below. A nonzero id
    // needs just one of Field2 and Field5 to be cached.
    if (member->GetField0() == 0 || (member->GetField2() == 0 && member->GetField5().empty())) {
      Log::ErrorFormat("Party slots: the member of seat {0} has no usable details; not stored", number);
    } else {
      session::PlayerInfoCache::Set(member->GetField0(), member->GetField1(), member->GetField3(), member->GetField2(),
                                    member->GetField5(), std::string(), member->GetField6());
    }
    battle::PartySlot slot;
    slot.playerId = member->GetField0();
    slot.slotValue = seat->GetField3() ? 1 : 0;
    slot.playerValue = member->GetField2();
    slot.ready = seat->GetField3();
    slot.occupied = true;
    // Seat numbers start at 1 and the vector at 0. If a seat number comes twice, the later seat
    // replaces the earlier one, here and in `seatRecords_`.
    fresh[static_cast<size_t>(number - 1)] = slot;
    auto record = std::make_shared<battle::FlaggedIdRecord>();
    record->Flag = seat->GetField3() ? 1 : 0;
    record->Id = static_cast<int32_t>(member->GetField0());
    record->Payload = member->GetField7();
    seatRecords_[number] = std::move(record);
  }
  slots_.SetItems(std::move(fresh));
  // The room's members in seat order, for the lobby's team models; an empty seat has none.
  std::vector<RoomData::Member> members;
  for (const auto& [number, record] : seatRecords_) {
    // The map runs in ascending seat order, so each resize only grows the list. Seats 2 and 4 give
    // four entries, with 1 and 3 left default-made.
    members.resize(static_cast<size_t>(number));
    members[static_cast<size_t>(number - 1)] = record->Payload;
  }
  RoomData::GetInstance().SetMembers(std::move(members));
  activeValue_ = 0;
  valueC_ = table->GetField5();
  valueD_ = table->GetField6();
  valueE_ = table->GetField7();
  const int64_t own = session::PlayerData::GetInstance().GetPlayerId();
  int found = 0;
  for (int i = 1; i <= SlotCount() && !found; ++i) {
    const std::optional<battle::PartySlot>& slot = slots_.GetAt(i);
    if (slot && slot->playerId == own) found = i;
  }
  if (found) {
    ownSlot_ = found;
  } else {
    Log::ErrorFormat("Party slots: the local player {0} has no seat", own);
  }
  script::LuaCallbacks::SendEvent(kLoadedEvent);
}

// Raises no script event and keeps the own slot number and values A to E. With the name gone,
// SetSlot does nothing until a load or SetPartyName supplies one.
void PartySlots::Reset() {
  activeContext_.reset();
  activeValue_ = 0;
  active_ = false;
  // The new array keeps the current size, or takes five if that is 0, so that slot numbers stay in
  // range after a reset.
  std::vector<std::optional<battle::PartySlot>> empty(static_cast<size_t>(SlotCount() > 0 ? SlotCount() : kSlotCount));
  slots_.SetItems(std::move(empty));
  partyName_.reset();
  seatRecords_.clear();
  RoomData::GetInstance().Clear();
}

std::shared_ptr<battle::FlaggedIdRecord> PartySlots::GetSeatRecord(int64_t number) const {
  auto it = seatRecords_.find(number);
  return it == seatRecords_.end() ? nullptr : it->second;
}

}  // namespace kestrel::app
