/*
 * Gives engine objects their identity and ends it. Construction takes a slot in the shared table,
 * and KillSlot bumps that slot's generation, which turns existing handles null without touching
 * the object's memory. The destroy calls first refuse dead objects and prefab assets, then pass
 * the object to its Player, or kill the slot directly when there is none.
 */
#include "engine/Object.h"

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"

namespace kestrel::engine {

namespace {
// Only counts up, so an object in a reused slot still gets a new id.
int gNextInstanceId = 1;
std::vector<uint32_t>& FreeSlots() {
  // Never freed, like the slot table, so objects destroyed during static teardown can still return
  // their slots.
  static auto* free = new std::vector<uint32_t>();
  return *free;
}
}  // namespace

Object::Object() { AcquireSlot(); }
Object::Object(std::string name) : name_(std::move(name)) { AcquireSlot(); }
Object::Object(const Object& other) : hideFlags(other.hideFlags), name_(other.name_) { AcquireSlot(); }

Object::~Object() { KillSlot(); }

void Object::AcquireSlot() {
  auto& slots = detail::Slots();
  auto& free = FreeSlots();
  if (!free.empty()) {
    slot_ = free.back();
    free.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(slots.size());
    slots.push_back({});
  }
  slots[slot_].object = this;
  // KillSlot has already raised the generation of a reused slot: if slot 7 died at generation 1,
  // its next object gets 2, and an old handle (7, 1) stays null.
  generation_ = slots[slot_].generation;
  instanceId_ = gNextInstanceId++;
}

void Object::KillSlot() {
  // Makes a second call harmless, as when the destructor runs after an explicit kill.
  if (slot_ == 0) return;
  auto& slot = detail::Slots()[slot_];
  if (slot.object == this && slot.generation == generation_) {
    slot.object = nullptr;
    // A generation that wrapped to 0 would let a zero handle resolve; skip it.
    if (++slot.generation == 0) slot.generation = 1;
    FreeSlots().push_back(slot_);
  }
  slot_ = 0;
}

// typeid on the dereferenced object yields its dynamic type, so subclasses need no override.
std::string Object::TypeName() const { return ComponentRegistry::NameOf(typeid(*this)); }

std::string Object::ToString() const { return name() + " (" + TypeName() + ")"; }

namespace {
Player* OwningPlayer(Object* o) {
  // Null means no frame loop owns the object, and callers then only kill its slot.
  if (auto* go = dynamic_cast<GameObject*>(o)) return go->player();
  if (auto* c = dynamic_cast<Component*>(o)) {
    Ref<GameObject> g = c->gameObject();
    return g ? g->player() : nullptr;
  }
  return nullptr;
}

/// Objects of a prefab asset go with their asset only (a copy may still be wanted).
bool RefusedAsAsset(Object* o) {
  auto* go = dynamic_cast<GameObject*>(o);
  if (!go) {
    if (auto* c = dynamic_cast<Component*>(o)) go = c->gameObject().get();
  }
  if (!go || !go->isPrefabAsset()) return false;
  Debug::LogError("Destroying assets is not permitted to avoid data loss; '" + o->name() +
                  "' is part of a prefab asset (unload the asset instead).");
  return true;
}
}  // namespace

void Object::Destroy(Ref<Object> object, float delaySeconds) { Destroy(object.get(), delaySeconds); }

void Object::Destroy(Object* object, float delaySeconds) {
  // IsAlive reads the slot stored in the object, so a raw pointer must still point at unfreed
  // memory, even if the object was killed.
  if (!IsAlive(object) || RefusedAsAsset(object)) return;
  if (Player* p = OwningPlayer(object)) {
    p->QueueDestroy(object, delaySeconds);
  } else {
    object->KillSlot();  // not owned by the frame loop: only the handles die
  }
}

void Object::DestroyImmediate(Ref<Object> object) { DestroyImmediate(object.get()); }

void Object::DestroyImmediate(Object* object) {
  if (!IsAlive(object) || RefusedAsAsset(object)) return;
  if (Player* p = OwningPlayer(object)) {
    p->DestroyNow(object);
  } else {
    object->KillSlot();
  }
}

void Object::DontDestroyOnLoad(Ref<Object> object) {
  Object* o = object.get();
  GameObject* go = dynamic_cast<GameObject*>(o);
  if (!go) {
    if (auto* c = dynamic_cast<Component*>(o)) go = c->gameObject().get();
  }
  // Also reached for a null or dead handle, since both casts then give null.
  if (!go) {
    Debug::LogWarning("DontDestroyOnLoad only works for game objects and components.");
    return;
  }
  if (go->isPrefabAsset()) {
    Debug::LogWarning("DontDestroyOnLoad: '" + go->name() + "' is part of a prefab asset, which no scene load touches.");
    return;
  }
  Transform* t = go->transform().get();
  if (t->parent_) {
    Debug::LogWarning("DontDestroyOnLoad only works for root game objects; '" + go->name() + "' has a parent.");
    return;
  }
  go->persistent_ = true;
}

Object* CloneMap::Find(const Object* original) const {
  if (!original) return nullptr;
  // A linear search in the order of adding: the first pair wins if an original was added twice.
  // Remap takes a null result as "outside the cloned tree" and keeps the old handle.
  for (const auto& [o, c] : pairs_) {
    if (o == original) return c;
  }
  return nullptr;
}

}  // namespace kestrel::engine
