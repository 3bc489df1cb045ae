#pragma once
// The local player's party: its name, five numbered slots (1 to 5) with their
// members, the local player's slot, and an active flag with its value and
// context that the party pushes set. The scripts load it from the seat table
// of the lobby and read and change it; the lobby session machine resets it
// when the session drops. Main thread only.

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "battle/match/PartySlot.h"
#include "battle/match/ScriptRecords.h"
#include "core/OneBasedArray.h"
#include "core/Singleton.h"

namespace kestrel::net {
class LobbyRecord250;
}

namespace kestrel::app {

class PartySlots final : public Singleton<PartySlots> {
 public:
  static constexpr int kSlotCount = 5;

  int SlotCount() const { return slots_.GetCount(); }
  int OccupiedCount() const;
  /// The slot's record; outside 1..SlotCount an error is logged and an empty record returned.
  battle::PartySlot GetSlot(int number) const;
  battle::PartySlot GetOwnSlot() const { return GetSlot(ownSlot_); }
  /// Nothing while the party has no name; outside 1..SlotCount the error of GetSlot.
  void SetSlot(int number, battle::PartySlot record);
  void ClearSlot(int number) { SetSlot(number, battle::PartySlot{}); }

  void SetActive(bool value);
  void Deactivate() { SetActive(false); }
  void Activate(int64_t value, std::any context);
  void ClearActiveFlag() { active_ = false; }

  /// Loads the seat table; see the source for the steps.
  void Load(const net::LobbyRecord250* table);
  void Reset();

  bool IsActive() const { return active_; }
  int64_t GetActiveValue() const { return activeValue_; }
  const std::any& GetActiveContext() const { return activeContext_; }
  const std::optional<std::string>& GetPartyName() const { return partyName_; }
  void SetPartyName(std::optional<std::string> name) { partyName_ = std::move(name); }
  void SetActiveValue(int64_t value) { activeValue_ = value; }
  int64_t GetValueA() const { return valueA_; }
  int64_t GetValueB() const { return valueB_; }
  int64_t GetValueC() const { return valueC_; }
  int64_t GetValueD() const { return valueD_; }
  int64_t GetValueE() const { return valueE_; }
  // Plain stores: only a load reports a change of valueB.
  void SetValueA(int64_t value) { valueA_ = value; }
  void SetValueB(int64_t value) { valueB_ = value; }
  void SetValueC(int64_t value) { valueC_ = value; }
  void SetValueD(int64_t value) { valueD_ = value; }
  void SetValueE(int64_t value) { valueE_ = value; }
  /// The seat's flag, member id and member record from the last load, by seat number; null for an empty seat.
  std::shared_ptr<battle::FlaggedIdRecord> GetSeatRecord(int64_t number) const;
  int GetOwnSlotNumber() const { return ownSlot_; }
  void SetOwnSlotNumber(int number) { ownSlot_ = number; }

 private:
  friend class Singleton<PartySlots>;
  PartySlots() : slots_(kSlotCount) {}
  bool InRange(int number) const { return number >= 1 && number <= SlotCount(); }

  int64_t valueA_ = 0;
  bool active_ = false;
  int64_t activeValue_ = 0;
  std::optional<std::string> partyName_;
  int64_t valueB_ = 0;
  int ownSlot_ = 0;
  OneBasedArray<std::optional<battle::PartySlot>> slots_;
  std::any activeContext_;
  int64_t valueC_ = 0, valueD_ = 0, valueE_ = 0;
  std::map<int64_t, std::shared_ptr<battle::FlaggedIdRecord>> seatRecords_;
};

}  // namespace kestrel::app
