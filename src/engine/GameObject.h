#pragma once
// Game objects: a named, tagged, layered holder of components, always with a
// Transform first. Active in hierarchy = active self and every parent active;
// changes cascade through the children and drive Awake, OnEnable, OnDisable
// and the stopping of coroutines. Created objects belong to the current
// Player, which owns their memory.
//
// A prefab asset is a game object tree that lives in no scene: the template
// that Resources and asset bundles load for a prefab file, owned by its asset
// (freed with it) instead of a player. Its objects never wake (activeInHierarchy
// stays false, so no hook runs), scene queries (Find, FindObjectsOfType, root
// lists) and scene loads pass it by, Destroy and re-parenting refuse it, and
// Object::Instantiate copies it into the current scene.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/KindOf.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

namespace kestrel::engine {

class Player;

/// The built-in shapes CreatePrimitive makes.
enum class PrimitiveType { Sphere, Cube };

class GameObject final : public Object {
 public:
  using TypeTest = bool (*)(const Component*);

  /// A new active root object in the current player.
  static Ref<GameObject> Create(std::string name = "New Game Object");
  /// A new active root object named after the shape ("Sphere", "Cube") with a
  /// unit-sized mesh (a new one each time), a mesh renderer with one empty
  /// material slot and the matching collider (sphere radius 0.5, cube size 1).
  static Ref<GameObject> CreatePrimitive(PrimitiveType type);
  /// Active root object by name or "a/b" path; null when none.
  static Ref<GameObject> Find(std::string_view path);
  /// Every active object carrying the tag, in hierarchy order.
  static std::vector<Ref<GameObject>> FindGameObjectsWithTag(std::string_view tag);

  ~GameObject() override;

  Ref<GameObject> self() const { return Ref<GameObject>(const_cast<GameObject*>(this)); }
  Ref<Transform> transform() const { return Ref<Transform>(transform_); }
  Player* player() const { return player_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  /// 0..31; out-of-range values are refused with an error.
  int layer() const { return layer_; }
  void SetLayer(int layer);
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  /// Kept across scene loads (DontDestroyOnLoad).
  bool persistent() const { return persistent_; }
  /// The scene the object's root belongs to (the persistent scene for persistent roots).
  Scene scene() const;
  bool isStatic() const { return isStatic_; }
  void SetStatic(bool s) { isStatic_ = s; }
  /// Part of a prefab asset (see above).
  bool isPrefabAsset() const { return prefabAsset_; }
  /// Every live component of the loaded prefab assets that `test` accepts
  /// (null: all), for scans that must see assets as well as scenes.
  static std::vector<Component*> CollectInPrefabAssets(TypeTest test);

  template <class T>
    requires std::is_base_of_v<Component, T>
  Ref<T> AddComponent() {
    if constexpr (std::is_base_of_v<Transform, T>) {
      return Ref<T>(static_cast<T*>(Attach(nullptr)));  // refused with an error
    } else {
      return Ref<T>(static_cast<T*>(Attach(std::unique_ptr<Component>(new T()))));
    }
  }
  /// By registered type name; null (with an error) when unknown.
  Ref<Component> AddComponent(std::string_view typeName);

  template <class T>
  Ref<T> GetComponent() const {
    return Ref<T>(static_cast<T*>(FindComponent(&IsA<T>)));
  }
  Ref<Component> GetComponent(std::string_view typeName) const;
  template <class T>
  bool TryGetComponent(Ref<T>& out) const {
    out = GetComponent<T>();
    return static_cast<bool>(out);
  }
  template <class T>
  std::vector<Ref<T>> GetComponents() const {
    return Cast<T>(CollectComponents(&IsA<T>));
  }
  /// Self first, then children depth first; inactive objects only when asked.
  template <class T>
  Ref<T> GetComponentInChildren(bool includeInactive = false) const {
    return Ref<T>(static_cast<T*>(FindInChildren(&IsA<T>, includeInactive)));
  }
  Ref<Component> GetComponentInChildren(std::string_view typeName, bool includeInactive = false) const;
  template <class T>
  std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const {
    return Cast<T>(CollectInChildren(&IsA<T>, includeInactive));
  }
  /// Self first, then the parents upwards; inactive objects only when asked.
  template <class T>
  Ref<T> GetComponentInParent(bool includeInactive = false) const {
    return Ref<T>(static_cast<T*>(FindInParent(&IsA<T>, includeInactive)));
  }
  template <class T>
  std::vector<Ref<T>> GetComponentsInParent(bool includeInactive = false) const {
    return Cast<T>(CollectInParent(&IsA<T>, includeInactive));
  }
  /// Every component in order, the Transform first.
  std::vector<Ref<Component>> GetAllComponents() const;

  // Non-template cores of the lookups (a null test matches every component).
  Component* FindComponent(TypeTest test) const;
  std::vector<Component*> CollectComponents(TypeTest test) const;
  Component* FindInChildren(TypeTest test, bool includeInactive) const;
  std::vector<Component*> CollectInChildren(TypeTest test, bool includeInactive) const;
  Component* FindInParent(TypeTest test, bool includeInactive) const;
  std::vector<Component*> CollectInParent(TypeTest test, bool includeInactive) const;

  // Component scans ask the same few types again and again: the answer is kept per type.
  template <class T>
  static bool IsA(const Component* c) {
    return IsKind<T>(c);
  }

 private:
  friend class Object;
  friend class Component;
  friend class Transform;
  friend class Player;
  friend class SceneManager;
  friend class SerializedAsset;
  struct PrefabStore;

  GameObject(std::string name, Player* player);
  /// Takes a tree that never woke (its root inactive) out of its player into a
  /// prefab asset owned by the caller; the root's activeSelf becomes `activeSelf`.
  static std::unique_ptr<GameObject> TakeAsPrefabAsset(GameObject* root, bool activeSelf);
  template <class T>
  static std::vector<Ref<T>> Cast(const std::vector<Component*>& in) {
    std::vector<Ref<T>> out;
    out.reserve(in.size());
    for (Component* c : in) out.emplace_back(static_cast<T*>(c));
    return out;
  }
  /// Takes ownership and wakes the component when the object is active.
  Component* Attach(std::unique_ptr<Component> component);
  /// Recomputes activeInHierarchy below this object and runs the hooks that follow.
  void RefreshActivation();
  void CollectSubtree(std::vector<GameObject*>& out);
  static GameObject* CloneTree(const GameObject* src, Transform* parent, CloneMap& map, bool dormant);
  /// Clones a tree (position/rotation: world pose of the clone, else the original's
  /// world pose when unparented or keepWorld, else its local pose under parent).
  static GameObject* InstantiateTree(const GameObject* original, Transform* parent, bool keepWorld,
                                     const Vector3* position, const Quaternion* rotation, CloneMap& map);

  Player* player_ = nullptr;
  int objectIndex_ = -1;  // slot in the player's object list
  int sceneHandle_ = 0;   // scene of a root object (children follow their root)
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  // The root of a prefab asset owns the rest of the tree here.
  std::unique_ptr<PrefabStore> prefabStore_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool persistent_ = false;
  bool isStatic_ = false;
  bool destroyPending_ = false;
  bool destroyed_ = false;
  bool prefabAsset_ = false;
};

struct GameObject::PrefabStore {
  std::vector<std::unique_ptr<GameObject>> parts;  // every object of the tree but the root, in build order
  std::vector<Transform*> roots;                   // the root's sibling list (itself alone)
};

// Component lookups forward to the game object.
template <class T>
Ref<T> Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : Ref<T>();
}
template <class T>
Ref<T> Component::GetComponentInChildren(bool includeInactive) const {
  return owner_ ? owner_->GetComponentInChildren<T>(includeInactive) : Ref<T>();
}
template <class T>
Ref<T> Component::GetComponentInParent(bool includeInactive) const {
  return owner_ ? owner_->GetComponentInParent<T>(includeInactive) : Ref<T>();
}
template <class T>
std::vector<Ref<T>> Component::GetComponents() const {
  return owner_ ? owner_->GetComponents<T>() : std::vector<Ref<T>>();
}
template <class T>
std::vector<Ref<T>> Component::GetComponentsInChildren(bool includeInactive) const {
  return owner_ ? owner_->GetComponentsInChildren<T>(includeInactive) : std::vector<Ref<T>>();
}

}  // namespace kestrel::engine
