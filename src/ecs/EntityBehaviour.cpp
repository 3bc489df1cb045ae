#include "ecs/EntityBehaviour.h"

#include <typeinfo>
#include <vector>

namespace kestrel::ecs {

void EntityBehaviour::AddComponentObject(engine::Component* component) {
  if (!component) {
    Log::Error("EntityBehaviour::AddComponentObject: no component");
    return;
  }
  // Each engine component goes in under its dynamic type, so game code finds
  // it with the type it knows.
  const std::type_info& type = typeid(*component);
  int32_t index = ComponentTypeRegistry::GetIndex(ComponentTypeInfo{type, type.name(), false, false, false, 8});
  EntityWorldHost::GetWorld().AddComponentObjectAt(entity_, index, engine::Ref<engine::Object>(component));
}

void EntityBehaviour::Awake() {
  cachedObject_ = gameObject();
  entity_ = EntityWorldHost::GetWorld().CreateEntity();
  CollectComponents();
}

void EntityBehaviour::CollectComponents() {
  engine::GameObject* object = cachedObject_.get();
  if (!object) return;
  for (engine::Component* c : object->CollectComponents(nullptr)) {
    if (auto* v = dynamic_cast<EcsValueBehaviourBase*>(c)) v->AddToEntity(entity_);
    else if (auto* b = dynamic_cast<EcsBehaviourBase*>(c)) b->AddToEntity(entity_);
    else AddComponentObject(c);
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
