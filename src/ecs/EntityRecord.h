#pragma once
// The data of one entity: a mask of the component types present, the slots of
// its value components in their pools and its class components by type index.
// Records are reused in place by the world: their maps and mask keep their
// memory, so creating entities and changing components does not allocate once
// warm.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "ecs/ComponentBitSet.h"
#include "ecs/ComponentPool.h"
#include "ecs/ComponentTypes.h"
#include "engine/Object.h"

namespace kestrel::ecs {

/// Type index -> pool slot; the first few entries live inline. One cache
/// line, kept apart from the rest of the record so that systems walking a
/// group read a dense array of these.
class alignas(64) SlotMap {
 public:
  struct Entry {
    int32_t type;
    int32_t slot;
  };

  /// The slot of a type, or -1.
  int32_t Find(int32_t type) const {
    for (int i = 0; i < inlineCount_; ++i)
      if (inline_[static_cast<size_t>(i)].type == type) return inline_[static_cast<size_t>(i)].slot;
    if (more_)
      for (const Entry& e : *more_)
        if (e.type == type) return e.slot;
    return -1;
  }
  /// Adds an entry for a type that has none.
  void Put(int32_t type, int32_t slot) {
    if (inlineCount_ < kInline) inline_[static_cast<size_t>(inlineCount_++)] = {type, slot};
    else {
      if (!more_) more_ = std::make_unique<std::vector<Entry>>();
      more_->push_back({type, slot});
    }
  }
  /// Removes the type's entry; returns its slot or -1.
  int32_t Erase(int32_t type);
  template <class F>
  void ForEach(F&& f) const {
    for (int i = 0; i < inlineCount_; ++i) f(inline_[static_cast<size_t>(i)]);
    if (more_)
      for (const Entry& e : *more_) f(e);
  }
  int Size() const { return inlineCount_ + (more_ ? static_cast<int>(more_->size()) : 0); }
  void Clear() {
    inlineCount_ = 0;
    if (more_) more_->clear();
  }

 private:
  static constexpr int kInline = 6;
  int inlineCount_ = 0;
  std::array<Entry, kInline> inline_{};
  std::unique_ptr<std::vector<Entry>> more_;
};

class EntityRecord {
 public:
  /// A class component: owned jointly (plain classes) or by weak handle (engine
  /// objects, which the engine owns; a destroyed one reads as null).
  struct ObjectEntry {
    int32_t type;
    std::shared_ptr<void> owned;
    engine::Ref<engine::Object> handle;
    void* Get() const { return owned ? owned.get() : static_cast<void*>(handle.get()); }
  };

  EntityRecord() = default;
  EntityRecord(const EntityRecord&) = delete;
  EntityRecord& operator=(const EntityRecord&) = delete;

  const ComponentBitSet& Mask() const { return mask_; }
  ComponentBitSet& Mask() { return mask_; }
  bool Active() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  const SlotMap& ValueSlots() const { return *slots_; }
  /// Used by the world: where this record's slot map lives.
  void BindSlots(SlotMap* slots) { slots_ = slots; }
  const std::vector<ObjectEntry>& Objects() const { return objects_; }

  bool HasComponent(int32_t typeIndex) const { return mask_.Get(typeIndex); }
  template <class T>
  bool Has() const {
    return mask_.Get(ComponentTypeRegistry::GetIndex<T>());
  }

  /// The class component of a type; throws std::out_of_range naming the type index when there is none.
  void* GetComponentObject(int32_t typeIndex) const;
  /// The class component of a type, or null.
  const ObjectEntry* FindComponentObject(int32_t typeIndex) const;
  /// Adds an engine object under a type index (its dynamic type, for collected components).
  void AddObjectAt(int32_t typeIndex, engine::Ref<engine::Object> handle);

  // Typed operations. Value types go to their pools, tag types only set their
  // bit, class types (ComponentBase or polymorphic) are kept by reference.

  /// Adds or overwrites a value or tag component.
  template <class T>
  void AddOrReplace(const T& value);
  /// Adds a value or tag component; one already present is an error and nothing changes.
  template <class T>
  void Add(const T& value);
  /// Adds a class component; one already present is an error and nothing changes.
  template <class T>
  void AddObject(std::shared_ptr<T> object);
  template <class T>
    requires std::is_base_of_v<engine::Object, T>
  void AddObject(engine::Ref<T> object) {
    AddObjectAt(ComponentTypeRegistry::GetIndex<T>(), engine::Ref<engine::Object>(object.get()));
  }
  /// Adds or replaces a class component.
  template <class T>
  void SetObject(std::shared_ptr<T> object);
  /// The value component of T. Missing: error logged and a scratch default
  /// (writes to it go nowhere). A tag type has no value: throws std::logic_error.
  template <class T>
  T& GetRef();
  /// The value component of T, or null.
  template <class T>
  T* TryGet();
  /// The class component of T, or null.
  template <class T>
  T* TryGetObject() const;
  /// Removes a component of any kind; a missing one is an error.
  template <class T>
  void Remove();

  /// Frees the value slots, drops the class components and empties the mask.
  /// Releasing a record twice is an error and does nothing.
  void Release();

  /// Used by the world.
  bool Live() const { return live_; }
  void SetLive(bool live) { live_ = live; }

 private:
  void PutObject(int32_t type, std::shared_ptr<void> owned, engine::Ref<engine::Object> handle);
  static void MissingError(const char* op, int32_t typeIndex);
  static void DuplicateError(int32_t typeIndex);
  [[noreturn]] static void TagReadError(int32_t typeIndex);

  SlotMap* slots_ = nullptr;
  std::vector<ObjectEntry> objects_;
  ComponentBitSet mask_;
  bool active_ = true;
  bool live_ = false;
};

template <class T>
void EntityRecord::AddOrReplace(const T& value) {
  static_assert(!IsClassComponent<T>, "use SetObject for class components");
  const int32_t type = ComponentTypeRegistry::GetIndex<T>();
  mask_.Set(type, true);
  if (ComponentTypeRegistry::IsTag<T>()) return;
  int32_t slot = slots_->Find(type);
  if (slot >= 0) ComponentPool<T>::Instance().Set(slot, value);
  else slots_->Put(type, ComponentPool<T>::Instance().Add(value));
}

template <class T>
void EntityRecord::Add(const T& value) {
  static_assert(!IsClassComponent<T>, "use AddObject for class components");
  const int32_t type = ComponentTypeRegistry::GetIndex<T>();
  if (mask_.Get(type)) return DuplicateError(type);
  AddOrReplace(value);
}

template <class T>
void EntityRecord::AddObject(std::shared_ptr<T> object) {
  const int32_t type = ComponentTypeRegistry::GetIndex<T>();
  if (mask_.Get(type)) return DuplicateError(type);
  SetObject(std::move(object));
}

template <class T>
void EntityRecord::SetObject(std::shared_ptr<T> object) {
  PutObject(ComponentTypeRegistry::GetIndex<T>(), std::move(object), {});
}

template <class T>
T& EntityRecord::GetRef() {
  static_assert(!IsClassComponent<T>, "class components are read with TryGetObject");
  const int32_t type = ComponentTypeRegistry::GetIndex<T>();
  int32_t slot = slots_->Find(type);
  if (slot >= 0) return ComponentPool<T>::Instance().Get(slot);
  if (mask_.Get(type)) TagReadError(type);
  MissingError("GetRef", type);
  return ComponentPool<T>::MissingValue();
}

template <class T>
T* EntityRecord::TryGet() {
  static_assert(!IsClassComponent<T>, "class components are read with TryGetObject");
  int32_t slot = slots_->Find(ComponentTypeRegistry::GetIndex<T>());
  return slot >= 0 ? &ComponentPool<T>::Instance().Get(slot) : nullptr;
}

template <class T>
T* EntityRecord::TryGetObject() const {
  const ObjectEntry* e = FindComponentObject(ComponentTypeRegistry::GetIndex<T>());
  if (!e) return nullptr;
  if constexpr (std::is_base_of_v<engine::Object, T>) {
    if (!e->owned) return dynamic_cast<T*>(e->handle.get());
  }
  return static_cast<T*>(e->owned.get());
}

template <class T>
void EntityRecord::Remove() {
  const int32_t type = ComponentTypeRegistry::GetIndex<T>();
  if (!mask_.Get(type)) return MissingError("Remove", type);
  mask_.Set(type, false);
  if constexpr (IsClassComponent<T>) {
    for (size_t i = 0; i < objects_.size(); ++i) {
      if (objects_[i].type == type) {
        objects_[i] = std::move(objects_.back());
        objects_.pop_back();
        break;
      }
    }
  } else {
    int32_t slot = slots_->Erase(type);
    if (slot >= 0) ComponentPool<T>::Instance().Free(slot);
  }
}

}  // namespace kestrel::ecs
