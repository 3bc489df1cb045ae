// A character's keyed status values, its two linear counters, the rope it is
// attached to with the rotations and plane derived from it, and small reads.

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/buffs/BuffSet.h"
#include "battle/buffs/StatusBoard.h"
#include "battle/context/BattleObjects.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "config/ConfigTables.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/character_tables.gen.h"
#include "engine/Time.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
Character::RopeLookup& Ropes() {
  static Character::RopeLookup lookup;
  return lookup;
}

// A gauge as the counters' unsigned value. The gauge rule saturates at the
// signed range; below zero it is an empty gauge, not a wrapped 4294967295
// that would fill every bar past its maximum.
uint32_t CounterValue(uint32_t base, float rate, float start, bool blocked) {
  const int32_t value = config::GaugeValue(static_cast<float>(base), rate, engine::Time::time(), start, blocked);
  return static_cast<uint32_t>(std::max(0, value));
}
}  // namespace

void Character::SetAttribute(int32_t key, float value) { attributes_->SetValue(key, value); }
float Character::GetAttribute(int32_t key, float defaultValue) const { return attributes_->GetValue(key, defaultValue); }
float Character::GetAttributeChangeTime(int32_t key) const { return attributes_->GetChangeTime(key); }
void Character::AddStatusSource(int32_t key, const Callback<float>& source) { attributes_->AddListener(key, source); }
void Character::RemoveStatusSource(int32_t key, const Callback<float>& source) {
  attributes_->RemoveListener(key, source);
}

void Character::SetCounters(uint32_t baseA, uint32_t baseB, float rateA, float rateB) {
  counterBaseA_ = baseA;
  counterBaseB_ = baseB;
  counterRateA_ = rateA;
  counterRateB_ = rateB;
  counterStart_ = engine::Time::time();
}

void Character::SetCounterRates(float rateA, float rateB) {
  counterRateA_ = rateA;
  counterRateB_ = rateB;
}

uint32_t Character::GetCounterA() const {
  return CounterValue(counterBaseA_, counterRateA_, counterStart_, blockedState_ != 0);
}

uint32_t Character::GetCounterB() const {
  return CounterValue(counterBaseB_, counterRateB_, counterStart_, blockedState_ != 0);
}

int Character::GetCounterAMax() { return config::ConfigTables::GetConstantValue8(); }
int Character::GetCounterBMax() { return config::ConfigTables::GetConstantValue6(); }

void Character::SetRopeLookup(RopeLookup lookup) { Ropes() = std::move(lookup); }

void Character::TrackObjectById(int32_t id) {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  trackedObject_ = engine::Ref<engine::Component>(context ? context->GetSceneProp<engine::Component>(id) : nullptr);
}

int32_t Character::GetTrackedObjectId() const {
  if (!engine::IsAlive(trackedObject_.get())) return 0;
  const auto* prop = dynamic_cast<const battle::IScenePropKey*>(trackedObject_.get());
  return prop ? prop->GetPropId() : 0;
}

IRopeObject* Character::GetRopeObject() const { return Ropes() ? Ropes()(ropeId_) : nullptr; }

engine::Vector3 Character::GetRopeEndA() const {
  const IRopeObject* rope = GetRopeObject();
  return rope ? rope->GetEndA() : engine::Vector3{};
}

engine::Vector3 Character::GetRopeEndB() const {
  const IRopeObject* rope = GetRopeObject();
  return rope ? rope->GetEndB() : engine::Vector3{};
}

float Character::GetRopePointHeight() const {
  const IRopeObject* rope = GetRopeObject();
  return rope ? rope->GetPointHeight(const_cast<Character*>(this)->GetPosition()) : 0.0f;
}

void Character::SetRopeRotation(const engine::Quaternion& q) {
  using engine::Quaternion;
  const auto& rope = settings::BattleSettings::GetInstance().RopeSettings;
  ropeRotation_ = q;
  // Euler(0, 1, 0) is a one-degree turn, not the identity.
  ropeRotationA_ = q * Quaternion::Euler(-90, 0, 0) * Quaternion::Euler(0, 1, 0);
  ropeRotationB_ = q * Quaternion::Euler(90, 180, 0);
  ropeUpright_ = q * Quaternion::Euler(rope.UprightBase) * Quaternion::Euler(0, 1, 0);
  ropeInverted_ = q * Quaternion::Euler(rope.InvertedBase);
  const engine::Vector3 normal = ((q * Quaternion::Euler(0, 180, 0)) * engine::Vector3(0, 0, 1)).normalized();
  const engine::Vector3 point = GetRopeEndA();
  ropePlane_ = {normal, -engine::Vector3::Dot(normal, point)};
}

bool Character::IsEnemy() const { return spawn_ && spawn_->IsEnemy; }

bool Character::HasBuffTag1() const { return buffSet_ && buffSet_->HasTag(1); }

bool Character::IsFocused() const {
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  battle::BattleSession* session = manager ? manager->GetSession() : nullptr;
  if (!session || !GetOwner()) return false;
  auto* own = static_cast<battle::IFocusTarget*>(GetOwner());
  battle::IFocusTarget* focus = session->GetFocusTarget();
  if (focus == own) return true;
  // A put-out player watching a mate focuses the spectator roster; the camera looks through the
  // watched mate's agent then. With no focus the camera's last target is stale and focuses nothing.
  if (!focus) return false;
  battle::ICameraTarget* camera = session->GetCameraTarget();
  return camera && camera == own->GetCameraTarget();
}

// One 16-bit value with the default display id: the battle's override, else the row's gauge maximum.
int32_t Character::GetMaxHealth() const { return GetDefaultDisplayId(); }

int32_t Character::GetEnergy() const {
  if (IsBlocked()) return 0;
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  battle::BattleSession* session = manager ? manager->GetSession() : nullptr;
  const float now = session ? session->GetNow() : energyStamp_;
  const float value = energyBase_ + energyRate_ * (now - energyStamp_);
  return std::clamp(static_cast<int32_t>(value), 0, std::max(energyMaximum_, 0));
}

const std::array<float, 7>& Character::GetReferenceSpeedSettings() {
  return settings::BattleSettings::GetInstance().MoveSpeedSettings.Speeds;
}

float Character::GetMoveAcceleration() {
  return settings::BattleSettings::GetInstance().AccelerationSettings.Acceleration;
}

}  // namespace kestrel::character
