/*
 * Ties an entity's life to a scene object's callbacks: Awake creates the entity and files the
 * object's components with it, enabling and disabling switch its activity, and destruction removes
 * it.
 */
#include "ecs/EntityBehaviour.h"

#include <typeinfo>
#include <vector>

namespace kestrel::ecs {

void EntityBehaviour::AddComponent(engine::Component* component) {
  if (!component) {
    Log::Error("EntityBehaviour::AddComponent: no component");
    return;
  }
  // Filed under its own class, so game code finds it by the class it knows.
  EntityWorldHost::AddComponent<engine::Component>(entity_, engine::Ref<engine::Component>(component));
}

// Looks up by the object's runtime class, then compares addresses, so a different object of the
// same class gives false and AttachComponent goes on to AddComponent.
bool EntityBehaviour::Holds(const engine::Component* component) {
  const EntityRecord* record = EntityWorldHost::HasInstance() ? EntityWorldHost::GetWorld().FindRecord(entity_) : nullptr;
  if (!record) return false;
  const EntityRecord::ObjectEntry* entry = record->FindComponentObject(ComponentTypeRegistry::IndexOfClass(typeid(*component)));
  return entry && entry->handle.get() == static_cast<const engine::Object*>(component);
}

void EntityBehaviour::Awake() {
  cachedObject_ = gameObject();
  entity_ = EntityWorldHost::GetWorld().CreateEntity();
  // Needs entity_ already set, since components are filed under it.
  CollectComponents();
}

void EntityBehaviour::CollectComponents() {
  engine::GameObject* object = cachedObject_.get();
  if (!object) return;
  for (engine::Component* c : object->CollectComponents(nullptr)) {
    // Carriers are engine components too, so they are tested first; the fallback would file the
    // carrier instead of what it carries.
    if (auto* v = dynamic_cast<EcsValueBehaviourBase*>(c)) v->AddToEntity(entity_);
    else if (auto* b = dynamic_cast<EcsBehaviourBase*>(c)) b->AddToEntity(entity_);
    else AddComponent(c);
  }
}

void EntityBehaviour::OnEnable() { EntityWorldHost::Activate(entity_); }

void EntityBehaviour::OnDisable() {
  if (EntityWorldHost::HasInstance()) EntityWorldHost::Deactivate(entity_);
}

void EntityBehaviour::OnDestroy() {
  if (EntityWorldHost::HasInstance()) EntityWorldHost::GetWorld().DestroyEntity(entity_);
}

}  // namespace kestrel::ecs
