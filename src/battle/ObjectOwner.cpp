/*
 * Finds the battle object behind a collider through an owner component, which Attach adds or
 * reuses and Detach empties but leaves in place.
 */
#include "battle/ObjectOwner.h"

namespace kestrel::battle {

IBattleObject* ObjectOwner::FromCollider(const engine::Ref<engine::Collider>& collider) {
  const engine::Collider* c = collider.get();
  if (!c) return nullptr;
  // The search ends at the nearest owner even when its object is null; an owner higher up is not
  // asked instead.
  engine::Ref<ObjectOwner> owner = c->GetComponentInParent<ObjectOwner>(true);
  return owner ? owner->GetOwnedObject(*c) : nullptr;
}

void ObjectOwner::Attach(const engine::Ref<engine::GameObject>& on, IBattleObject* object) {
  if (!object || !engine::IsAlive(on.get())) return;
  engine::Ref<ObjectOwner> owner = on->GetComponent<ObjectOwner>();
  if (!owner) owner = on->AddComponent<ObjectOwner>();
  if (owner) owner->SetObject(object);
}

void ObjectOwner::Detach(const engine::Ref<engine::GameObject>& on, const IBattleObject* object) {
  if (!engine::IsAlive(on.get())) return;
  engine::Ref<ObjectOwner> owner = on->GetComponent<ObjectOwner>();
  if (owner && owner->GetObject() == object) owner->SetObject(nullptr);
}

}  // namespace kestrel::battle
