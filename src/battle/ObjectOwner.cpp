#include "battle/ObjectOwner.h"

namespace kestrel::battle {

IBattleObject* ObjectOwner::FromCollider(const engine::Ref<engine::Collider>& collider) {
  const engine::Collider* c = collider.get();
  if (!c) return nullptr;
  engine::Ref<ObjectOwner> owner = c->GetComponentInParent<ObjectOwner>(true);
  return owner ? owner->GetOwnedObject(*c) : nullptr;
}

}  // namespace kestrel::battle
