/*
 * Works out what scene objects need from their table rows: model controllers, zone shapes and the
 * durability of pieces. For a zone, ZoneIdOf goes from the object through its buff to a shape id,
 * and BuildZone turns that id into a sphere and a box. PieceDurability is the one part that holds
 * state: Of creates it from the object's row, Set changes it and ShaderValue reads it.
 */
#include "config/tables/SceneObjectRules.h"

#include "config/tables/buff_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "config/tables/scene_object_tables.gen.h"
#include "core/Log.h"

namespace kestrel::config {

namespace {
std::optional<std::string> NonEmpty(const std::string& path) {
  return path.empty() ? std::nullopt : std::optional<std::string>(path);
}
}  // namespace

std::optional<std::string> ItemModelController(bool ownControllerExists, const ConfigRow43* row) {
  if (ownControllerExists || !row) return std::nullopt;
  return NonEmpty(row->GetItemControllerPath());
}

HolderControllers HolderModelControllers(const ConfigRow43* first, const ConfigRow43* second,
                                         const EquipmentRow* firstEquipment, bool secondModelBuilt) {
  HolderControllers c;
  if (first) {
    c.FirstItem = NonEmpty(first->GetItemControllerPath());
    // Not tested for emptiness: an empty path is the bare model folder, which the loader refuses with an error.
    c.Character = first->GetCharacterControllerPath();
  }
  // The second item's controller hangs on the first item's equipment: a missing equipment row, or
  // a loadout kind of 0, leaves it out even when the second model is built.
  if (second && secondModelBuilt && firstEquipment && firstEquipment->GetLoadoutKind() != 0) {
    c.SecondItem = NonEmpty(second->GetItemControllerPath());
  }
  return c;
}

int32_t ZoneIdOf(const PhysicsObjectRow& object, const BuffTable* buffs) {
  const IntArray& ids = object.GetBuffIds();
  if (ids.empty()) return 0;
  // Buff ids after the first have no say in the zone. A missing table or row gives 0, the same
  // answer as an object without buffs.
  const BuffRow* buff = buffs ? buffs->GetRow(ids[0]) : nullptr;
  return buff ? buff->GetColumn9() : 0;
}

std::optional<ZoneShape> BuildZone(const ConfigTable68* zones, int32_t zoneId, engine::Vector3 position,
                                   engine::Quaternion rotation) {
  const ConfigRow68* row = zones ? zones->GetRow(zoneId) : nullptr;
  if (!row || row->GetRadii().empty()) {
    Log::ErrorFormat("ConfigTable68: zone {0} has no row or no radius; no zone is built", zoneId);
    return std::nullopt;
  }
  const float r = row->GetRadii()[0];
  ZoneShape z;
  z.SphereCentre = position;
  z.Radius = r;
  // Half the box's height along the rotated up axis puts its bottom face through the position.
  // With r = 4 the box is 8 by 4 by 8 and its centre lies 2 above the sphere's centre.
  z.BoxCentre = position + (rotation * engine::Vector3::up()) * (r / 2);
  z.BoxSize = {2 * r, r, 2 * r};
  z.Rotation = rotation;
  return z;
}

std::vector<float> DebugZoneRadii(const ConfigRow68* row) {
  std::vector<float> radii;
  if (!row || row->GetShapeKind() != 1 || row->GetRadii().empty()) return radii;
  const FloatArray& r = row->GetRadii();
  radii.push_back(r[0]);
  // A list of six values gives elements 0, 2 and 5; the bound on i lets a list of one or two
  // values give just its first.
  for (size_t i = 2; i < r.size(); i += 3) radii.push_back(r[i]);
  return radii;
}

std::optional<PieceDurability> PieceDurability::Of(const PhysicsObjectRow& object, const ConfigTable71* pieces) {
  const ConfigRow71* row = pieces ? pieces->GetRow(object.GetColumn15()) : nullptr;
  if (!row) {
    Log::ErrorFormat("ConfigTable71: object {0} names piece {1}, which has no row", object.GetId(),
                     object.GetColumn15());
    return std::nullopt;
  }
  return PieceDurability(row->GetMaxDurability());
}

PieceDurability::Effect PieceDurability::Set(float value) {
  // The effect has to be worked out before the new value is stored, since it compares the two.
  // From 10, setting 4 gives Damaged and then 0 gives Destroyed; an equal or higher value gives
  // None but is still stored.
  const Effect effect = value < current_ ? (value > 0 ? Effect::Damaged : Effect::Destroyed) : Effect::None;
  current_ = value;
  return effect;
}

// The result grows with damage: 25 left of 100 gives 0.75. Testing the maximum first avoids a
// division by zero.
float PieceDurability::ShaderValue() const { return maximum_ > 0 ? 1.0f - current_ / maximum_ : 1.0f; }

}  // namespace kestrel::config
