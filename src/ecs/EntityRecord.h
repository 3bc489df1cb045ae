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
  /// A class component: owned jointly (ComponentBase classes) or by weak
  /// handle (engine objects, which the engine owns; a destroyed one reads as null).
  struct ObjectEntry {
    int32_t type;
    std::shared_ptr<ComponentBase> owned;
    engine::Ref<engine::Object> handle;
    void* Get() const { return owned ? static_cast<void*>(owned.get()) : static_cast<void*>(handle.get()); }
    /// The object as T, or null (absent, destroyed or not a T).
    template <class T>
    T* As() const {
      if constexpr (std::is_base_of_v<engine::Object, T>) return dynamic_cast<T*>(handle.get());
      else return dynamic_cast<T*>(owned.get());
    }
    /// An engine object that has been destroyed since it was filed.
    bool Dead() const { return !owned && !handle; }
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
  bool HasComponent() const {
    return mask_.Get(ComponentTypeRegistry::IndexOf<T>());
  }

  /// The class component of a type; throws std::out_of_range naming the type index when there is none.
  void* GetComponentObject(int32_t typeIndex) const;
  /// The class component of a type, or null.
  const ObjectEntry* FindComponentObject(int32_t typeIndex) const;

  // Class components (ComponentBase classes, or engine objects held by weak
  // handle) are filed under the index of the object's own class: one added
  // as a base class is found only under its own class, not the base's.

  /// Adds a class component. Null: error, null. One of that class already
  /// present: error, and the one stored before is returned (an engine object
  /// destroyed since it was filed counts as absent and is replaced).
  template <class T>
  T* AddComponent(std::shared_ptr<T> object);
  template <class T>
    requires std::is_base_of_v<engine::Object, T>
  T* AddComponent(engine::Ref<T> object);
  /// Adds or overwrites a class component; null is an error.
  template <class T>
  T* SetComponent(std::shared_ptr<T> object);
  template <class T>
    requires std::is_base_of_v<engine::Object, T>
  T* SetComponent(engine::Ref<T> object);
  /// The class component of T; absent: error, null.
  template <class T>
  T* GetComponent() const;
  /// The class component of T, or null.
  template <class T>
  T* TryGetComponent() const;
  /// Removes the class component of T; absent: error.
  template <class T>
  void RemoveComponent();
  /// Removes the class component of T if there is one.
  template <class T>
  void TryRemoveComponent();

  // Value components live in the pool of their type (the record keeps the
  // slot); tags (types without data) only set their bit.

  /// Adds a value component; one already present: error, the stored value stays.
  template <class T>
  void AddComponentValue(const T& value = T{});
  /// Adds or overwrites a value component (in its slot).
  template <class T>
  void SetComponentValue(const T& value = T{});
  /// The stored value, changed in place by the caller. Absent: error and a
  /// scratch copy of the default (writes to it go nowhere). A tag has no
  /// value: throws std::logic_error naming T.
  template <class T>
  T& GetComponentValue();
  /// As GetComponentValue without the error; `exists` tells whether it is there.
  template <class T>
  T& TryGetComponentValue(bool& exists);
  /// Overwrites a value component that is present; never adds. Absent: error.
  template <class T>
  void ReplaceComponentValue(const T& value);
  /// Removes a value component, giving its slot back; absent: error.
  template <class T>
  void RemoveComponentValue();
  /// Removes a value component if there is one.
  template <class T>
  void TryRemoveComponentValue();

  /// Frees the value slots, drops the class components and empties the mask.
  /// Releasing a record twice is an error and does nothing.
  void Release();

  /// Used by the world.
  bool Live() const { return live_; }
  void SetLive(bool live) { live_ = live; }

 private:
  template <class T>
  void WriteValue(int32_t type, const T& value);
  template <class T>
  T* FileOwned(std::shared_ptr<T> object, const char* op, bool add);
  template <class T>
  T* FileHandle(engine::Ref<T> object, const char* op, bool add);
  template <class T>
  T* FileObject(std::shared_ptr<ComponentBase> owned, engine::Ref<engine::Object> handle, int32_t type, bool add);
  void PutObject(int32_t type, std::shared_ptr<ComponentBase> owned, engine::Ref<engine::Object> handle);
  void EraseObject(int32_t type);
  static void MissingError(const char* op, int32_t typeIndex);
  static void DuplicateError(int32_t typeIndex);
  static void NullObjectError(const char* op);
  static void NoValueError(const char* op, int32_t typeIndex);
  [[noreturn]] static void TagReadError(int32_t typeIndex);

  SlotMap* slots_ = nullptr;
  std::vector<ObjectEntry> objects_;
  ComponentBitSet mask_;
  bool active_ = true;
  bool live_ = false;
};

template <class T>
T* EntityRecord::FileObject(std::shared_ptr<ComponentBase> owned, engine::Ref<engine::Object> handle, int32_t type,
                            bool add) {
  if (add && mask_.Get(type)) {
    const ObjectEntry* old = FindComponentObject(type);
    if (old && !old->Dead()) {
      DuplicateError(type);
      return old->As<T>();
    }
  }
  PutObject(type, std::move(owned), handle);
  return FindComponentObject(type)->As<T>();
}

template <class T>
T* EntityRecord::FileOwned(std::shared_ptr<T> object, const char* op, bool add) {
  static_assert(std::is_base_of_v<ComponentBase, T>, "class components derive from ComponentBase");
  if (!object) return NullObjectError(op), nullptr;
  const int32_t type = ComponentTypeRegistry::IndexOfClass(typeid(*object));
  return FileObject<T>(std::move(object), {}, type, add);
}

template <class T>
T* EntityRecord::FileHandle(engine::Ref<T> object, const char* op, bool add) {
  T* o = object.get();
  if (!o) return NullObjectError(op), nullptr;
  return FileObject<T>(nullptr, engine::Ref<engine::Object>(o), ComponentTypeRegistry::IndexOfClass(typeid(*o)), add);
}

template <class T>
T* EntityRecord::AddComponent(std::shared_ptr<T> object) {
  return FileOwned(std::move(object), "AddComponent", true);
}

template <class T>
  requires std::is_base_of_v<engine::Object, T>
T* EntityRecord::AddComponent(engine::Ref<T> object) {
  return FileHandle(object, "AddComponent", true);
}

template <class T>
T* EntityRecord::SetComponent(std::shared_ptr<T> object) {
  return FileOwned(std::move(object), "SetComponent", false);
}

template <class T>
  requires std::is_base_of_v<engine::Object, T>
T* EntityRecord::SetComponent(engine::Ref<T> object) {
  return FileHandle(object, "SetComponent", false);
}

template <class T>
T* EntityRecord::GetComponent() const {
  static_assert(IsClassComponent<T>, "value components are reached through the ...ComponentValue operations");
  const int32_t type = ComponentTypeRegistry::IndexOf<T>();
  if (!mask_.Get(type)) return MissingError("GetComponent", type), nullptr;
  static_cast<void>(GetComponentObject(type));  // throws naming the index when the entry is missing
  return FindComponentObject(type)->As<T>();
}

template <class T>
T* EntityRecord::TryGetComponent() const {
  static_assert(IsClassComponent<T>, "value components are reached through the ...ComponentValue operations");
  const int32_t type = ComponentTypeRegistry::IndexOf<T>();
  if (!mask_.Get(type)) return nullptr;
  const ObjectEntry* e = FindComponentObject(type);
  return e ? e->As<T>() : nullptr;
}

template <class T>
void EntityRecord::RemoveComponent() {
  static_assert(IsClassComponent<T>, "value components are reached through the ...ComponentValue operations");
  const int32_t type = ComponentTypeRegistry::IndexOf<T>();
  if (!mask_.Get(type)) return MissingError("RemoveComponent", type);
  mask_.Set(type, false);
  EraseObject(type);
}

template <class T>
void EntityRecord::TryRemoveComponent() {
  static_assert(IsClassComponent<T>, "value components are reached through the ...ComponentValue operations");
  const int32_t type = ComponentTypeRegistry::IndexOf<T>();
  mask_.Set(type, false);
  EraseObject(type);
}

template <class T>
void EntityRecord::WriteValue(int32_t type, const T& value) {
  if (ComponentTypeRegistry::IsEmpty<T>()) return;
  int32_t slot = slots_->Find(type);
  if (slot >= 0) ComponentPool<T>::Instance().Set(slot, value);
  else slots_->Put(type, ComponentPool<T>::Instance().Add(value));
}

template <class T>
void EntityRecord::AddComponentValue(const T& value) {
  static_assert(!IsClassComponent<T>, "class components are added with AddComponent");
  const int32_t type = ComponentTypeRegistry::IndexOf<T>();
  if (mask_.Get(type)) return DuplicateError(type);
  mask_.Set(type, true);
  WriteValue(type, value);
}

template <class T>
void EntityRecord::SetComponentValue(const T& value) {
  static_assert(!IsClassComponent<T>, "class components are set with SetComponent");
  const int32_t type = ComponentTypeRegistry::IndexOf<T>();
  mask_.Set(type, true);
  WriteValue(type, value);
}

template <class T>
T& EntityRecord::GetComponentValue() {
  static_assert(!IsClassComponent<T>, "class components are read with GetComponent");
  const int32_t type = ComponentTypeRegistry::IndexOf<T>();
  int32_t slot = slots_->Find(type);
  if (slot >= 0) return ComponentPool<T>::Instance().Get(slot);
  if (mask_.Get(type)) TagReadError(type);
  MissingError("GetComponentValue", type);
  return ComponentPool<T>::MissingValue();
}

template <class T>
T& EntityRecord::TryGetComponentValue(bool& exists) {
  static_assert(!IsClassComponent<T>, "class components are read with TryGetComponent");
  const int32_t type = ComponentTypeRegistry::IndexOf<T>();
  int32_t slot = slots_->Find(type);
  exists = slot >= 0;
  if (exists) return ComponentPool<T>::Instance().Get(slot);
  if (mask_.Get(type)) TagReadError(type);
  return ComponentPool<T>::MissingValue();
}

template <class T>
void EntityRecord::ReplaceComponentValue(const T& value) {
  static_assert(!IsClassComponent<T>, "class components are set with SetComponent");
  const int32_t type = ComponentTypeRegistry::IndexOf<T>();
  if (!mask_.Get(type)) return MissingError("ReplaceComponentValue", type);
  if (ComponentTypeRegistry::IsEmpty<T>()) return;
  int32_t slot = slots_->Find(type);
  if (slot < 0) return NoValueError("ReplaceComponentValue", type);
  ComponentPool<T>::Instance().Set(slot, value);
}

template <class T>
void EntityRecord::RemoveComponentValue() {
  static_assert(!IsClassComponent<T>, "class components are removed with RemoveComponent");
  const int32_t type = ComponentTypeRegistry::IndexOf<T>();
  if (!mask_.Get(type)) return MissingError("RemoveComponentValue", type);
  TryRemoveComponentValue<T>();
}

template <class T>
void EntityRecord::TryRemoveComponentValue() {
  static_assert(!IsClassComponent<T>, "class components are removed with TryRemoveComponent");
  const int32_t type = ComponentTypeRegistry::IndexOf<T>();
  mask_.Set(type, false);
  int32_t slot = slots_->Erase(type);
  if (slot >= 0) ComponentPool<T>::Instance().Free(slot);
}

}  // namespace kestrel::ecs
