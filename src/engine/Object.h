#pragma once
// Engine objects and the handles through which they are reached.
//
// Every Object takes a slot in a process-wide table; a `Ref<T>` is the slot's
// index and generation, so a handle to a destroyed object resolves to null
// (the engine's "destroyed counts as missing" test) without owning anything.
// Objects are owned by the engine: game objects by their Player, components by
// their game object. Destroy is deferred to the end of the frame, and until
// then the object still resolves; DestroyImmediate kills the handle at once.
// Memory of killed objects is freed at the end of the frame, so a hook that
// destroys its own object can still return safely. Main thread only.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::engine {

class Object;
class GameObject;
class Component;
class Transform;

namespace detail {
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
/// The slot table. Index 0 is never used, so a zero handle is null.
inline std::vector<Slot>& Slots() {
  static auto* slots = new std::vector<Slot>(1);  // never freed: handles may outlive statics
  return *slots;
}
inline Object* Resolve(uint32_t index, uint32_t generation) {
  const auto& s = Slots();
  if (index == 0 || index >= s.size()) return nullptr;
  const Slot& slot = s[index];
  return slot.generation == generation ? slot.object : nullptr;
}
}  // namespace detail

/// Raised when a handle to a destroyed (or never set) object is dereferenced.
class MissingReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Weak handle to an engine object; null once the object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object);
  template <class U>
    requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>)
  Ref(const Ref<U>& other) : index_(other.slotIndex()), generation_(other.slotGeneration()) {}

  /// The object, or null when it is gone.
  T* get() const { return static_cast<T*>(detail::Resolve(index_, generation_)); }
  /// Throws MissingReferenceError when the object is gone.
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  explicit operator bool() const { return get() != nullptr; }

  /// The same object as another type (null when it is not one).
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

  uint32_t slotIndex() const { return index_; }
  uint32_t slotGeneration() const { return generation_; }

  /// Handles compare as the engine compares objects: two dead handles are equal (both null).
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return static_cast<const Object*>(get()) == static_cast<const Object*>(o.get());
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }

 private:
  T* Checked() const {
    T* p = get();
    if (!p) throw MissingReferenceError("The object has been destroyed but you are still trying to access it.");
    return p;
  }
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

/// Null-safe test on a raw pointer: false when null or destroyed.
bool IsAlive(const Object* object);

/// Flags that keep an object out of the editor's views and out of saved scenes.
namespace HideFlags {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kHideInHierarchy = 1;
inline constexpr uint32_t kHideInInspector = 2;
inline constexpr uint32_t kDontSaveInEditor = 4;
inline constexpr uint32_t kNotEditable = 8;
inline constexpr uint32_t kDontSaveInBuild = 16;
inline constexpr uint32_t kDontUnloadUnusedAsset = 32;
inline constexpr uint32_t kDontSave = 52;
inline constexpr uint32_t kHideAndDontSave = 61;
}  // namespace HideFlags

class Object {
 public:
  virtual ~Object();

  /// HideFlags bits; only kept (a copy takes them).
  uint32_t hideFlags = HideFlags::kNone;

  int GetInstanceID() const { return instanceId_; }
  virtual std::string name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }
  /// The type's registered (or class) name.
  std::string TypeName() const;
  std::string ToString() const;

  /// Destroys at the end of the frame (or `delaySeconds` of game time later).
  /// A game object takes its components and children with it.
  static void Destroy(Ref<Object> object, float delaySeconds = 0.0f);
  static void Destroy(Object* object, float delaySeconds = 0.0f);
  /// Destroys now: the hooks run and every handle reads null on return.
  static void DestroyImmediate(Ref<Object> object);
  static void DestroyImmediate(Object* object);
  /// Keeps a root game object (or the root of a component's object) across scene loads.
  static void DontDestroyOnLoad(Ref<Object> object);

  /// Clones a game object tree; the root is named "<name>(Clone)". Active clones
  /// wake up (Awake, OnEnable) before this returns.
  static Ref<GameObject> Instantiate(Ref<GameObject> original);
  static Ref<GameObject> Instantiate(Ref<GameObject> original, Ref<Transform> parent,
                                     bool instantiateInWorldSpace = false);
  static Ref<GameObject> Instantiate(Ref<GameObject> original, Vector3 position, Quaternion rotation,
                                     Ref<Transform> parent = nullptr);
  /// Clones the component's game object and returns the matching component of the clone.
  template <class T>
    requires std::is_base_of_v<Component, T>
  static Ref<T> Instantiate(Ref<T> original, Ref<Transform> parent = nullptr) {
    return Ref<T>(static_cast<T*>(InstantiateComponent(original.get(), parent)));
  }

 protected:
  Object();
  explicit Object(std::string name);
  /// A copy is a new object: new id and slot, same name.
  Object(const Object& other);
  Object& operator=(const Object&) = delete;

 private:
  friend class GameObject;
  friend class Component;
  friend class Player;
  template <class T>
  friend class Ref;

  static Component* InstantiateComponent(Component* original, Ref<Transform> parent);
  void AcquireSlot();
  /// Invalidates every handle (the object reads as null from now on).
  void KillSlot();

  std::string name_;
  int instanceId_ = 0;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

template <class T>
Ref<T>::Ref(T* object) {
  if (object) {
    const Object* o = object;
    if (detail::Resolve(o->slot_, o->generation_) == o) {
      index_ = o->slot_;
      generation_ = o->generation_;
    }
  }
}

inline bool IsAlive(const Object* object) { return object && Ref<const Object>(object).get() != nullptr; }

/// Maps objects of an original tree to their clones while instantiating.
class CloneMap {
 public:
  void Add(const Object* original, Object* clone) { pairs_.push_back({original, clone}); }
  Object* Find(const Object* original) const;
  const std::vector<std::pair<const Object*, Object*>>& pairs() const { return pairs_; }
  /// The clone of what `r` points at when it was in the cloned tree, else `r` itself.
  template <class T>
  Ref<T> Remap(const Ref<T>& r) const {
    Object* c = Find(r.get());
    return c ? Ref<T>(static_cast<T*>(c)) : r;
  }

 private:
  std::vector<std::pair<const Object*, Object*>> pairs_;
};

}  // namespace kestrel::engine
