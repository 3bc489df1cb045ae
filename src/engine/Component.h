#pragma once
// Components: parts of a game object. The engine drives their lifecycle:
// Awake once, the first time the object is active in the hierarchy; OnEnable /
// OnDisable in strict pairs as "enabled and active in hierarchy" turns on and
// off; OnDestroy once, when a woken component is destroyed. Hooks run inside
// guards: an exception is logged with the component as context and the frame
// goes on.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace kestrel::engine {

class Behaviour;
class Player;

class Component : public Object {
 public:
  ~Component() override;

  Ref<GameObject> gameObject() const;
  Ref<Transform> transform() const;
  /// A component is named after its game object.
  std::string name() const override;
  void SetName(std::string name) override;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  /// Whether the engine counts the component as enabled (behaviours can switch it).
  virtual bool IsEnabledSelf() const { return true; }

  template <class T>
  Ref<T> GetComponent() const;
  Ref<Component> GetComponent(std::string_view typeName) const;
  template <class T>
  Ref<T> GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  Ref<T> GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  std::vector<Ref<T>> GetComponents() const;
  template <class T>
  std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;

  /// A copy for Instantiate. The default uses the type's registered copier;
  /// override for types that are not registered or need a deep copy.
  virtual std::unique_ptr<Component> Clone() const;
  /// After a tree is cloned: point references into the original tree at the clones.
  virtual void RemapReferences(const CloneMap& map) { (void)map; }

 protected:
  Component() = default;
  Component(const Component& other);

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  /// Re-evaluates Awake / OnEnable / OnDisable after a change of enabled or activation.
  void RefreshEnabledState();

 private:
  friend class GameObject;
  friend class Player;
  friend class Object;
  friend class Behaviour;
  friend class Transform;

  GameObject* owner_ = nullptr;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyPending_ = false;
  bool destroyed_ = false;
};

}  // namespace kestrel::engine

// The member templates above forward to the game object and are defined with
// it, so every file that sees a component sees their bodies too.
#include "engine/GameObject.h"
