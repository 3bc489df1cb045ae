#pragma once
// An item a character carries, made from an item config id: it keeps its item
// row and its equipment's rows of the five equipment tables for its whole
// life, and registers with its owner under the row's 16-bit slot id.
// The item kinds derive from it. Main thread only.

#include <cstdint>
#include <memory>

#include "config/tables/LoadoutRules.h"
#include "settings/EquipmentSoundSet.h"

namespace kestrel::character {

class Character;

class Equipment {
 public:
  /// Reads the rows of the item config id (which must have an item row). A
  /// missing sound row or main row is logged with the equipment id; without a
  /// main row the item is not registered. A slot id already taken is logged
  /// and the item stays unregistered; a main row whose loadout kind is not 0
  /// makes the item its owner's linked item.
  Equipment(int32_t itemConfigId, Character* owner);
  virtual ~Equipment();
  Equipment(const Equipment&) = delete;
  Equipment& operator=(const Equipment&) = delete;

  /// Runs last when an item is made by equipment id.
  virtual void Init() {}

  int32_t GetItemConfigId() const { return rows_.ItemConfigId; }
  int32_t GetEquipmentId() const { return rows_.EquipmentId; }
  Character* GetOwner() const { return owner_; }
  const config::EquipmentRows& GetRows() const { return rows_; }
  const config::ItemRow* GetItemRow() const { return rows_.Item; }
  const config::EquipmentRow* GetConfig() const { return rows_.Main; }
  const config::EquipmentRowB* GetConfigB() const { return rows_.B; }
  const config::EquipmentRowC* GetConfigC() const { return rows_.C; }
  const config::EquipmentRowD* GetConfigD() const { return rows_.D; }
  const config::EquipmentRowE* GetConfigE() const { return rows_.E; }
  /// Column 7 as a 16-bit value; 255 without an owner.
  uint16_t GetSlotId() const { return slotId_; }
  bool IsRegistered() const { return registered_; }
  /// Column 10 / 100; 1 without a main row.
  float GetFactor() const { return config::FactorOf(rows_.Main); }
  /// The sound set of the equipment id (empty, and logged, without its row);
  /// item kinds with a sound set of their own answer theirs.
  virtual settings::EquipmentSoundSet& GetSoundSet() { return *soundSet_; }

 private:
  config::EquipmentRows rows_;
  std::unique_ptr<settings::EquipmentSoundSet> soundSet_;
  Character* owner_;
  uint16_t slotId_ = config::kNoSlot;
  bool registered_ = false;
};

/// The local controller of an item (the character's agent drives it).
class EquipmentController {
 public:
  /// Keeps the item's equipment controller row; a missing row is logged with the equipment id.
  EquipmentController(Character& agent, Equipment& item);
  virtual ~EquipmentController() = default;
  Character& GetAgent() const { return agent_; }
  Equipment& GetItem() const { return item_; }
  const config::EquipmentControllerRow* GetConfigRow() const { return row_; }

 private:
  Character& agent_;
  Equipment& item_;
  const config::EquipmentControllerRow* row_ = nullptr;
};

/// What a remote character keeps for one of its items.
class RemoteEquipmentModule {
 public:
  RemoteEquipmentModule(Character& owner, Equipment& item) : owner_(owner), item_(item) {}
  virtual ~RemoteEquipmentModule() = default;
  Character& GetOwner() const { return owner_; }
  Equipment& GetItem() const { return item_; }

 private:
  Character& owner_;
  Equipment& item_;
};

}  // namespace kestrel::character
