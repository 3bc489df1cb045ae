/*
 * Hands out, takes back and looks up the scene objects of one device kind. objects_ owns what was
 * made, free_ points at the objects waiting for reuse, and returned_ pairs returned objects with
 * the ids they had. Create draws on free_ before it makes anything new, and Return hides an object
 * and puts it there. Take and TakeRestored look for an object in use under the id before they turn
 * to the pool. The raw pointers stay valid because objects_ only grows while the source lives.
 */
#include "character/items/PlacedDeviceSource.h"

#include <algorithm>

#include "battle/ObjectOwner.h"
#include "core/Log.h"
#include "engine/Transform.h"

namespace kestrel::character {

PlacedDeviceObject::PlacedDeviceObject(int32_t kind, engine::Ref<engine::GameObject> object)
    : kind_(kind), object_(std::move(object)) {
  battle::ObjectOwner::Attach(object_, this);
}

PlacedDeviceObject::~PlacedDeviceObject() {
  battle::ObjectOwner::Detach(object_, this);
  // The scene may have destroyed the object already, so it is destroyed here only while still
  // alive.
  if (engine::IsAlive(object_.get())) engine::Object::Destroy(object_.get());
}

engine::Vector3 PlacedDeviceObject::GetPosition() const {
  return engine::IsAlive(object_.get()) ? object_->transform()->position() : engine::Vector3{};
}

engine::Quaternion PlacedDeviceObject::GetRotation() const {
  return engine::IsAlive(object_.get()) ? object_->transform()->rotation() : engine::Quaternion::identity();
}

engine::Ref<engine::Transform> PlacedDeviceObject::GetTransform() const {
  return engine::IsAlive(object_.get()) ? object_->transform() : nullptr;
}

void PlacedDeviceObject::SetVisible(bool visible) {
  if (engine::IsAlive(object_.get())) object_->SetActive(visible);
}

bool PlacedDeviceObject::IsVisible() const { return engine::IsAlive(object_.get()) && object_->activeSelf(); }

void PlacedDeviceObject::SetPose(const engine::Vector3& position, const engine::Quaternion& rotation) {
  if (engine::IsAlive(object_.get())) object_->transform()->SetPositionAndRotation(position, rotation);
}

engine::Vector3 PlacedDeviceObject::GetAimPoint() const { return GetPosition() + engine::Vector3{0, kAimHeight, 0}; }

PlacedDeviceSource::~PlacedDeviceSource() = default;

IPlaceableObject* PlacedDeviceSource::Create() {
  if (!free_.empty()) {
    // A reused object comes out still hidden and without an id, as Return left it; the caller sets
    // both.
    PlacedDeviceObject* o = free_.back();
    free_.pop_back();
    return o;
  }
  // Counts the objects made, not those in use: with capacity 10, a size of 9 still makes one and a
  // size of 10 gives null. The error is logged once per source.
  if (objects_.size() >= static_cast<size_t>(capacity_)) {
    if (!loggedFull_) {
      loggedFull_ = true;
      Log::ErrorFormat("placed devices: all {0} objects of kind {1} are in the world; no more is made", capacity_,
                       kind_);
    }
    return nullptr;
  }
  engine::Ref<engine::GameObject> object = prefab_ ? engine::Object::Instantiate(prefab_)
                                                   : engine::GameObject::Create("PlacedDevice");
  if (!object) return nullptr;
  // The suffix is the index the object is about to get, so the first of kind 7 is
  // "PlacedDevice_7_0".
  object->SetName("PlacedDevice_" + std::to_string(kind_) + "_" + std::to_string(objects_.size()));
  objects_.push_back(std::make_unique<PlacedDeviceObject>(kind_, object));
  return objects_.back().get();
}

PlacedDeviceObject* PlacedDeviceSource::Find(ecs::PackedId id) const {
  for (const auto& o : objects_) {
    // Returned objects have an empty id, so without the free_ test a search for the empty id would
    // find one of them.
    if (o->GetId() == id && std::find(free_.begin(), free_.end(), o.get()) == free_.end()) return o.get();
  }
  return nullptr;
}

void PlacedDeviceSource::Return(IPlaceableObject* object) {
  auto* own = dynamic_cast<PlacedDeviceObject*>(object);
  if (!own) return;
  auto it = std::find_if(objects_.begin(), objects_.end(), [own](const auto& o) { return o.get() == own; });
  // A second return of the same object is ignored; listed twice in free_, it would be handed to
  // two callers.
  if (it == objects_.end() || std::find(free_.begin(), free_.end(), own) != free_.end()) return;
  own->SetVisible(false);
  // Drops the object's older entry, so each object has at most one remembered id.
  returned_.erase(std::remove_if(returned_.begin(), returned_.end(), [own](const auto& r) { return r.second == own; }),
                  returned_.end());
  // The id must be recorded before the next line clears it.
  returned_.emplace_back(own->GetId(), own);
  own->SetId({});
  free_.push_back(own);
}

IPlaceableObject* PlacedDeviceSource::Take(ecs::PackedId id) {
  if (PlacedDeviceObject* placed = Find(id)) return placed;
  IPlaceableObject* o = Create();
  if (o) o->SetId(id);
  return o;
}

IPlaceableObject* PlacedDeviceSource::TakeRestored(ecs::PackedId id) {
  if (PlacedDeviceObject* placed = Find(id)) return placed;
  for (auto it = returned_.begin(); it != returned_.end(); ++it) {
    if (it->first != id) continue;
    // Copied out first, because the erase invalidates the iterator.
    PlacedDeviceObject* o = it->second;
    returned_.erase(it);
    // Left in free_, the object would be handed out again by a later Create.
    free_.erase(std::remove(free_.begin(), free_.end(), o), free_.end());
    o->SetId(id);
    return o;
  }
  return Take(id);
}

}  // namespace kestrel::character
