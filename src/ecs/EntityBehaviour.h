#pragma once
// Engine behaviours that tie scene objects to the entity world.
//
// EntityBehaviour gives its game object an entity: made on Awake, in the
// systems only while the behaviour is enabled (and its object active),
// destroyed with the object. On Awake it hands the object's components to the
// entity: the ones carried by EcsValueBehaviour<T> / EcsBehaviour<T> as their
// component, every other engine component as a class component under its own
// type (held by weak handle).

#include <memory>

#include "core/Log.h"
#include "ecs/EntityWorldHost.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace kestrel::ecs {

/// Base of the behaviours that carry one value component for their object's entity.
class EcsValueBehaviourBase : public engine::Behaviour {
 public:
  virtual void AddToEntity(const EntityId& entity) = 0;
};

/// Base of the behaviours that carry one class component for their object's entity.
class EcsBehaviourBase : public engine::Behaviour {
 public:
  virtual void AddToEntity(const EntityId& entity) = 0;
};

template <class T>
class EcsValueBehaviour : public EcsValueBehaviourBase {
 public:
  /// The carried value (the object's serialised field).
  T value{};
  void AddToEntity(const EntityId& entity) override {
    EntityWorldHost::SetComponentValue<T>(entity, value);
  }
};

template <class T>
class EcsBehaviour : public EcsBehaviourBase {
 public:
  /// The carried component object.
  std::shared_ptr<T> component;
  void AddToEntity(const EntityId& entity) override {
    if (!component) {
      Log::Error("EcsBehaviour: no component object to add");
      return;
    }
    EntityWorldHost::AddComponent<T>(entity, component);
  }
};

class EntityBehaviour : public engine::Behaviour {
 public:
  /// The entity as stored here (zero before Awake).
  EntityId& GetEntityRef() { return entity_; }
  engine::Ref<engine::GameObject> GetCachedObject() const { return cachedObject_; }
  void SetCachedObject(engine::Ref<engine::GameObject> object) { cachedObject_ = object; }

  /// Files an engine component with the entity as a class component, under
  /// its own class; one of that class already filed is refused with an error.
  void AddComponent(engine::Component* component);
  /// The object's component of class T (added when missing or destroyed),
  /// filed with the entity unless the entity holds it already. Only another
  /// live component of that class on the entity is refused, with an error.
  template <class T>
  engine::Ref<T> AttachComponent();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void CollectComponents();
  bool Holds(const engine::Component* component);

  EntityId entity_;
  engine::Ref<engine::GameObject> cachedObject_;
};

template <class T>
engine::Ref<T> EntityBehaviour::AttachComponent() {
  engine::Ref<T> found = GetComponent<T>();
  if (!found) {
    engine::GameObject* object = cachedObject_.get();
    if (!object) object = gameObject().get();
    if (!object) return {};
    found = object->AddComponent<T>();
  }
  if (!Holds(found.get())) AddComponent(found.get());
  return found;
}

}  // namespace kestrel::ecs
