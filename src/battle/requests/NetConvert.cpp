/*
 * Holds what received messages are turned into: a process-wide map that owns one object per
 * message key, and a registry that only points at objects owned elsewhere. Lookups in both give
 * null for an unknown id. A separate step turns a trigger collider into a bounds volume on the
 * same scene object.
 */
#include "battle/requests/NetConvert.h"

#include "battle/util/BoundsVolume.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"

namespace kestrel::battle {

namespace {
std::unordered_map<uint64_t, std::unique_ptr<IMessageObject>>& MessageObjects() {
  static std::unordered_map<uint64_t, std::unique_ptr<IMessageObject>> objects;
  return objects;
}
}  // namespace

IMessageObject* MessageObjectRegistry::Find(uint64_t key) {
  auto it = MessageObjects().find(key);
  return it == MessageObjects().end() ? nullptr : it->second.get();
}

IMessageObject* MessageObjectRegistry::Set(uint64_t key, std::unique_ptr<IMessageObject> object) {
  IMessageObject* raw = object.get();
  if (!raw) {
    // Setting null amounts to a removal, so the map does not hold a key with an empty pointer and
    // Count stays the number of live objects.
    MessageObjects().erase(key);
    return nullptr;
  }
  MessageObjects().insert_or_assign(key, std::move(object));
  return raw;
}

bool MessageObjectRegistry::Remove(uint64_t key) { return MessageObjects().erase(key) != 0; }

size_t MessageObjectRegistry::Count() { return MessageObjects().size(); }

void MessageObjectRegistry::Clear() {
  // Destroyed outside the map, so a destructor that looks the registry up sees it empty.
  auto objects = std::move(MessageObjects());
  // A moved-from map is valid but its contents are unspecified, hence the explicit clear.
  MessageObjects().clear();
}

bool NetConvert::IsPointingDown(engine::Quaternion rotation) {
  const engine::Vector3 forward = rotation * engine::Vector3(0, 0, 1);
  // For unit rotations the dot product is the cosine of the angle to straight down: no rotation
  // gives 0 and false, exactly down gives 1 and true, and the limit lies at about 26 degrees.
  return engine::Vector3::Dot(forward, engine::Vector3(0, -1, 0)) > 0.9f;
}

void PendingObjectRegistry::Register(IPendingObject* object) {
  if (!object) return;
  const uint64_t id = object->GetPendingId();
  // emplace leaves an existing entry untouched, which is what keeps the first object.
  if (!objects_.emplace(id, object).second) {
    Log::Error("pending objects: the id " + std::to_string(id) + " is registered already; the first object stays");
  }
}

IPendingObject* PendingObjectRegistry::TryGet(uint64_t id) const {
  auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : it->second;
}

BoundsVolume* TriggerBoxVolume::FromCollider(engine::BoxCollider& collider, const std::vector<std::string>& tags) {
  engine::Ref<engine::GameObject> go = collider.gameObject();
  if (!collider.isTrigger()) {
    Log::Error("trigger box: the collider of " + (go ? go->name() : std::string("?")) + " is not a trigger");
    return nullptr;
  }
  engine::Ref<BoundsVolume> volume = go->GetComponent<BoundsVolume>();
  if (!volume) volume = go->AddComponent<BoundsVolume>();
  for (const std::string& tag : tags) {
    if (!tag.empty()) volume->AddTag(tag);
  }
  volume->SetCenter(collider.center());
  volume->SetSize(collider.size());
  volume->SetCollider(engine::Ref<engine::BoxCollider>(&collider));
  collider.SetEnabled(false);
  return volume.get();
}

}  // namespace kestrel::battle
