/*
 * Keeps the battle's zones by key, answers which zone holds a point, and turns zone and character
 * conditions into a screen effect. The registry stores plain pointers: removing a zone destroys
 * its shape object but not the zone itself. ApplyAtView looks up the zone at the main camera,
 * Apply combines its flags with those of the followed target into a mode, and SetMode drives the
 * effect's switch and amount. A small marker part supplies default captions and a raised world
 * position.
 */
#include "battle/features/Zones.h"

#include <algorithm>

#include "battle/BattleManager.h"
#include "battle/manager/SceneEffects.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Log.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "settings/BattleSettings.h"

namespace kestrel::settings {

// ---- ZoneShape ----

bool ZoneShape::Contains(const engine::Vector3& point) const {
  // The shape may be a collider itself or a game object carrying one; other kinds, a missing
  // collider or a disabled one contain no point.
  engine::Collider* collider = dynamic_cast<engine::Collider*>(shape_.get());
  if (!collider) {
    if (auto* object = dynamic_cast<engine::GameObject*>(shape_.get())) collider = object->GetComponent<engine::Collider>().get();
  }
  if (!collider || !collider->enabled()) return false;
  // A point inside the collider is its own closest point.
  return engine::Vector3::Distance(collider->ClosestPoint(point), point) < 1e-5f;
}

void ZoneShape::Destroy() {
  if (engine::IsAlive(shape_.get())) engine::Object::Destroy(shape_.get());
  shape_ = {};
}

// ---- BattleZoneRegistry ----

BattleZoneRegistry* BattleZoneRegistry::Ensure() {
  if (BattleZoneRegistry* registry = GetInstance()) return registry;
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  // The registry lives on the battle manager's game object, so there is none to create before that
  // exists and callers have to handle null.
  if (!manager || !manager->gameObject()) return nullptr;
  return manager->gameObject()->AddComponent<BattleZoneRegistry>().get();
}

void BattleZoneRegistry::Register(IBattleZone* zone) {
  if (!zone) {
    Log::Error("BattleZoneRegistry: a null zone was not registered");
    return;
  }
  // emplace leaves an existing entry untouched, so a second zone with the same key is not stored
  // and no point query asks it.
  if (!zones_.emplace(zone->GetKey(), zone).second) {
    Log::ErrorFormat("BattleZoneRegistry: zone key {0} is registered already; the first zone stays", zone->GetKey());
  }
}

namespace {
void DestroyShape(IBattleZone* zone) {
  engine::Ref<engine::Object> shape = zone->GetShapeObject();
  if (engine::IsAlive(shape.get())) engine::Object::Destroy(shape.get());
}
}  // namespace

bool BattleZoneRegistry::Remove(int32_t key) {
  auto it = zones_.find(key);
  if (it == zones_.end()) return false;
  // The pointer is copied out because erase invalidates the iterator. The entry goes first, so
  // lookups no longer find the zone while its shape is destroyed.
  IBattleZone* zone = it->second;
  zones_.erase(it);
  DestroyShape(zone);
  return true;
}

bool BattleZoneRegistry::IsInsideAny(int32_t ownerToSkip, const engine::Vector3& point) const {
  return std::any_of(zones_.begin(), zones_.end(), [&](const auto& entry) {
    return entry.second->GetOwnerId() != ownerToSkip && entry.second->Contains(point);
  });
}

IBattleZone* BattleZoneRegistry::ZoneAt(const engine::Vector3& point) const {
  // The map is walked in ascending key order, so where zones 3 and 7 overlap, zone 3 is returned.
  for (const auto& [key, zone] : zones_) {
    if (zone->Contains(point)) return zone;
  }
  return nullptr;
}

namespace {
BattleZoneRegistry::ClearedHook& Cleared() {
  // One hook shared by all registries, held in a function-local static; setting null turns it off.
  static BattleZoneRegistry::ClearedHook hook = nullptr;
  return hook;
}
}  // namespace

void BattleZoneRegistry::SetClearedHook(ClearedHook hook) { Cleared() = hook; }

bool BattleZoneRegistry::IsInsideOwn(int32_t owner, const engine::Vector3& point) const {
  return std::any_of(zones_.begin(), zones_.end(), [&](const auto& entry) {
    return entry.second->GetOwnerId() == owner && entry.second->Contains(point);
  });
}

void BattleZoneRegistry::DestroyAll() {
  std::map<int32_t, IBattleZone*> zones;
  // Emptying the registry first means the loop runs over a private map, so a change to the
  // registry during destruction cannot disturb it. The hook comes last, sees the zones gone, and
  // is called even if there were none.
  zones.swap(zones_);
  for (const auto& [key, zone] : zones) DestroyShape(zone);
  if (ClearedHook hook = Cleared()) hook();
}

IBattleZone* BattleZoneRegistry::Find(int32_t key) const {
  auto it = zones_.find(key);
  return it == zones_.end() ? nullptr : it->second;
}

bool ZoneQuery::IsInTeamZone(int32_t ownerId, const engine::Vector3& point) {
  const BattleZoneRegistry* registry = BattleZoneRegistry::GetInstance();
  // The id is the owner to skip: this is true for a point in a zone of a different owner, and a
  // point only in the owner's own zones gives false.
  return registry && registry->IsInsideAny(ownerId, point);
}

bool ZoneQuery::IsInOwnTeamZone(int32_t teamId, const engine::Vector3& point) {
  const BattleZoneRegistry* registry = BattleZoneRegistry::GetInstance();
  return registry && registry->IsInsideOwn(teamId, point);
}

// ---- ZoneScreenEffect ----

bool ZoneScreenEffect::FollowedHas(bool flagA) {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  battle::IFocusTarget* focus = session ? session->GetFocusTarget() : nullptr;
  if (!focus) return false;
  // The first matching type decides. A local agent answers from its own effects, and the two
  // interfaces are asked only when the focus is not one.
  if (auto* agent = dynamic_cast<const character::LocalCharacterAgent*>(focus)) {
    return flagA ? agent->HasDisablingEffect() : agent->HasSlowingEffect();
  }
  if (auto* followed = dynamic_cast<const IFollowedCondition*>(focus)) return followed->HasZoneCondition(flagA);
  if (auto* flags = dynamic_cast<const IZoneEffectFlags*>(focus)) return flagA ? flags->GetFlagA() : flags->GetFlagB();
  return false;
}

void ZoneScreenEffect::Apply(const IZoneEffectFlags* zone) {
  int32_t mode = 0;
  // Flag A wins over flag B whichever side it comes from: a zone with only B and a followed target
  // with A give mode 2. A null zone leaves the decision to the followed target.
  if ((zone && zone->GetFlagA()) || FollowedHas(true)) {
    mode = 2;
  } else if ((zone && zone->GetFlagB()) || FollowedHas(false)) {
    mode = 1;
  }
  if (ZoneScreenEffect* effect = GetInstance()) effect->SetMode(mode);
}

void ZoneScreenEffect::ApplyAtView() {
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  engine::Camera* camera = manager ? manager->mainCamera.get() : nullptr;
  const BattleZoneRegistry* zones = BattleZoneRegistry::GetInstance();
  // Only one zone is consulted, and one without effect flags casts to null, just as if the camera
  // stood in none.
  IBattleZone* zone = camera && zones ? zones->ZoneAt(camera->transform()->position()) : nullptr;
  Apply(dynamic_cast<const IZoneEffectFlags*>(zone));
}

void ZoneScreenEffect::SetMode(int32_t mode) {
  // Modes 1 and 2 both switch the effect on and differ in the amount, 0 or 1. Mode 0 leaves the
  // stored amount as it was, and other values change nothing.
  switch (mode) {
    case 0:
      SetEnabled(false);
      break;
    case 1:
      SetEnabled(true);
      SetAmount(0);
      break;
    case 2:
      SetEnabled(true);
      SetAmount(1);
      break;
    default:
      break;
  }
}

void ZoneScreenEffect::SetEnabled(bool on) {
  enabled_ = on;
  // The behaviour's own flag: one that starts enabled must still be switched off.
  if (engine::Behaviour* behaviour = effect.get(); engine::IsAlive(behaviour) && behaviour->enabled() != on) {
    behaviour->SetEnabled(on);
  }
}

bool ZoneScreenEffect::IsEnabled() const {
  const engine::Behaviour* behaviour = effect.get();
  // The live behaviour's own flag takes precedence; the stored one answers only while no behaviour
  // is bound or it has been destroyed.
  return engine::IsAlive(behaviour) ? behaviour->enabled() : enabled_;
}

void ZoneScreenEffect::SetAmount(float amount) {
  // Stored even without a target, so that SetTarget can apply it to a part bound later. Input is
  // limited to 0..1, so 1.5 becomes 1.
  amount_ = std::clamp(amount, 0.0f, 1.0f);
  if (render::SharedMaterialRef* part = target_.get(); engine::IsAlive(part)) part->SetFloat(propertyId_, amount_);
}

void ZoneScreenEffect::SetTarget(engine::Ref<render::SharedMaterialRef> part, const std::string& property) {
  target_ = part;
  propertyId_ = engine::Shader::PropertyToID(property);
  render::SharedMaterialRef* p = target_.get();
  if (!engine::IsAlive(p)) return;
  // The part needs a material before the amount can be written to it, so one is created where none
  // is assigned.
  if (!p->material) p->material = engine::Material::Create(engine::Ref<engine::Shader>());
  // An effect assigned beforehand is kept; otherwise the part serves as both the switch and the
  // amount's target.
  if (!effect) effect = target_;
  SetAmount(amount_);
}

bool ZoneScreenEffect::BindRigPart() {
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  engine::Ref<render::SharedMaterialRef> part = manager ? manager->GetPart(kPartName) : nullptr;
  // Nothing has been changed at this point, so a caller can try again once the manager has the
  // part.
  if (!part) return false;
  SetTarget(part, kAmountProperty);
  return true;
}

// ---- MarkerTarget ----

namespace {
const std::string& NoText() {
  // Static because the caption getters return a reference, which has to stay valid after the call.
  static const std::string empty;
  return empty;
}
}  // namespace

const std::string& IMarkedObject::GetMarkCaption() const { return NoText(); }
const std::string& IMarkedObject::GetMarkIconCaption() const { return NoText(); }
const std::string& IMarkedObject::GetMarkCaption2() const { return NoText(); }
const std::string& IMarkedObject::GetMarkName() const { return NoText(); }

engine::Vector3 MarkerTarget::GetWorldPosition() const {
  // Source has to be set, as it is not checked here. The height offset is read on each call, so a
  // changed setting shows at once.
  return Source->GetMarkPosition() +
         engine::Vector3{0, BattleSettings::GetInstance().InterfaceSettings.MarkerHeightOffset, 0};
}

}  // namespace kestrel::settings
