/*
 * Keeps the zones by object id and tests segments against them. CreateVolume builds a zone's
 * colliders from the pool, a TriggerZoneEntry takes ownership of that volume, and Add hands the
 * entry to the set. Remove and Clear dispose entries, returning their colliders; destroying the
 * set does not, so Clear has to come first. Switching the set off stops the tests but keeps the
 * zones.
 */
#include "battle/volumes/TriggerZoneSet.h"

#include "config/ConfigTables.h"
#include "config/tables/SceneObjectRules.h"
#include "config/tables/scene_object_tables.gen.h"
#include "core/Log.h"
#include "engine/Geometry.h"
#include "engine/Transform.h"

namespace kestrel::battle {

// ---- TriggerZoneEntry ----

bool TriggerZoneEntry::Test(engine::Vector3 from, engine::Vector3 to) const {
  if (!volume_) return false;
  const engine::Vector3 d = to - from;
  // The length limits the ray to the segment: from (0, 0, 0) to (0, 0, 5) it reaches 5 and no zone
  // beyond.
  return volume_->TestRay(engine::Ray(from, d), d.magnitude());
}

void TriggerZoneEntry::VisitParts() const {
  if (volume_) volume_->VisitParts();
}

void TriggerZoneEntry::Dispose() {
  // The volume object stays but has no parts, so Test returns false from here on.
  if (volume_) volume_->ReleaseParts();
}

// ---- TriggerZoneSet ----

TriggerZoneSet::~TriggerZoneSet() = default;

void TriggerZoneSet::Add(std::unique_ptr<TriggerZoneEntry> entry) {
  if (!entry) {
    Log::Error("TriggerZoneSet: a null zone entry was not added");
    return;
  }
  const ecs::PackedId id = entry->GetId();
  if (zones_.count(id)) {
    Log::ErrorFormat("TriggerZoneSet: a zone of object {0} is registered already; the first stays", id.value);
    // The refused entry would otherwise be destroyed with its colliders still out of the pool.
    entry->Dispose();
    return;
  }
  zones_.emplace(id, std::move(entry));
}

void TriggerZoneSet::Remove(ecs::PackedId id) {
  auto it = zones_.find(id);
  if (it == zones_.end()) return;
  // Moved out first, since erasing the map node would destroy the entry before it could be
  // disposed.
  std::unique_ptr<TriggerZoneEntry> entry = std::move(it->second);
  zones_.erase(it);
  entry->Dispose();
}

void TriggerZoneSet::Clear() {
  auto zones = std::move(zones_);
  zones_.clear();
  for (auto& [id, entry] : zones) entry->Dispose();
}

bool TriggerZoneSet::IsBlocked(const IZoneBlocker* object, engine::Vector3 from, engine::Vector3 to) const {
  if (!object || !enabled_) return false;
  // The object's own test can block the segment even when the set holds no zones.
  if (object->IsInsideOwnZone(from, to)) return true;
  return AnyZoneHit(from, to);
}

bool TriggerZoneSet::AnyZoneHit(engine::Vector3 from, engine::Vector3 to) const {
  if (!enabled_) return false;
  for (const auto& [id, entry] : zones_)
    if (entry->Test(from, to)) return true;
  return false;
}

std::unique_ptr<CompositeVolume> TriggerZoneSet::CreateVolume(int32_t configId, engine::Vector3 position,
                                                              engine::Quaternion rotation) {
  const std::optional<config::ZoneShape> zone =
      config::BuildZone(config::ConfigTables::GetConfigTable68().get(), configId, position, rotation);
  // Checked before any collider is taken, so a failed lookup leaves the pool untouched.
  if (!zone) return nullptr;
  auto sphere = ColliderPool::Get<engine::SphereCollider>();
  sphere->transform()->SetPosition(zone->SphereCentre);
  sphere->transform()->SetRotation(zone->Rotation);
  // A pooled collider keeps the centre its last user set.
  sphere->SetCenter(engine::Vector3());
  sphere->SetRadius(zone->Radius);
  auto box = ColliderPool::Get<engine::BoxCollider>();
  box->transform()->SetPosition(zone->BoxCentre);
  box->transform()->SetRotation(zone->Rotation);
  box->SetCenter(engine::Vector3());
  // With radius 2 the box is 4 by 2 by 4, centred 1 above, so it spans heights 0 to 2 and the
  // point test passes only in the sphere's upper half.
  box->SetSize(zone->BoxSize);
  auto volume = std::make_unique<CompositeVolume>();
  volume->AddPart(sphere);
  volume->AddPart(box);
  return volume;
}

}  // namespace kestrel::battle
