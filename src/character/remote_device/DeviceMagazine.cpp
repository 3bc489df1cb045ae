/*
 * Counts a device weapon's loaded and spare rounds and decides when it may fire. Consume takes a
 * round and sets the next shot time; the last round also starts a timer whose completion calls
 * FinishRefill. TickReloadTimer must keep running for that refill to arrive.
 */
#include "character/remote_device/DeviceMagazine.h"

#include <algorithm>
#include <string>

#include "character/core/BattleTimer.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/Log.h"
#include "engine/Time.h"

namespace kestrel::character {

DeviceMagazine::DeviceMagazine(int32_t weaponId) {
  const auto weapons = config::ConfigTables::GetWeaponTable();
  const auto equipment = config::ConfigTables::GetEquipmentTable();
  weapon_ = weapons ? weapons->GetRow(weaponId) : nullptr;
  equipment_ = equipment ? equipment->GetRow(weaponId) : nullptr;
  if (!weapon_) {
    Log::Error("DeviceMagazine: no weapon row " + std::to_string(weaponId) + "; the magazine stays empty");
    return;
  }
  const int32_t chamber = weapon_->GetReloadKind();
  // Reload kinds 1 and 2 start with one extra round: a capacity of 10 and a total of 31 give 11
  // loaded and 20 spare.
  loaded_ = weapon_->GetColumn19() + ((chamber == 1 || chamber == 2) ? 1 : 0);
  spare_ = weapon_->GetTotalRounds() - loaded_;
}

DeviceMagazine::~DeviceMagazine() {
  // The timer's callback holds a raw pointer to this magazine, so it must not outlive it.
  if (refill_) BattleTimer::Stop(refill_);
}

bool DeviceMagazine::CanFire() const {
  const float now = engine::Time::time();
  return loaded_ > 0 && now >= reloadEndTime_ && now >= nextShotTime_;
}

bool DeviceMagazine::InCooldown() const { return engine::Time::time() < nextShotTime_; }

int32_t DeviceMagazine::GetCapacity() const { return weapon_ ? weapon_->GetColumn19() : 0; }
float DeviceMagazine::GetShotInterval() const { return weapon_ ? weapon_->GetShotInterval() : 0.0f; }
int32_t DeviceMagazine::GetSpeedPercent() const { return equipment_ ? equipment_->GetFactorPercent() : 100; }
int32_t DeviceMagazine::GetIconId() const { return equipment_ ? equipment_->GetColumn8() : 0; }

// Checks rounds but not timing, so callers ask CanFire first.
void DeviceMagazine::Consume() {
  if (!weapon_ || loaded_ <= 0) return;
  --loaded_;
  const float now = engine::Time::time();
  if (loaded_ != 0) {
    nextShotTime_ = now + GetShotInterval();
    return;
  }
  const int32_t count = std::min(GetCapacity(), spare_);
  if (count <= 0) return;  // an empty magazine without spare rounds stays empty
  nextShotTime_ = now + GetShotInterval();
  const float scale = weapon_->GetColumn33();
  // The rounds arrive before firing resumes: with times 2.0 and 0.5 at scale 1, the refill lands
  // after 2.0 s and CanFire allows a shot after 2.5 s.
  reloadEndTime_ = now + (weapon_->GetEmptyReloadTime() + weapon_->GetReloadTailTime()) * scale;
  const DeviceReloadDone done{this, count};
  BattleTimer::Start(refill_, std::nullopt, weapon_->GetEmptyReloadTime() * scale)->OnComplete([done] { done.Invoke(); });
}

void DeviceReloadDone::Invoke() const {
  if (magazine) magazine->FinishRefill(count);
}

void DeviceMagazine::FinishRefill(int32_t count) {
  loaded_ += count;
  spare_ -= count;
  BattleTimer::Stop(refill_);
}

void DeviceMagazine::TickReloadTimer() {
  if (refill_) refill_->Update();
}

}  // namespace kestrel::character
