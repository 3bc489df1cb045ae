/*
 * Swaps a box collider for a tagged bounds volume that takes over its centre, size and collider
 * reference.
 */
#include "world/level/BodyTrigger.h"

namespace kestrel::world {

void MakeBodyTrigger(battle::BoundsVolume& trigger, const engine::Ref<engine::BoxCollider>& box) {
  trigger.AddTag(kCharacterBodyTag);
  trigger.SetCenter(box->center());
  trigger.SetSize(box->size());
  trigger.SetCollider(box);
  box->SetEnabled(false);
}

}  // namespace kestrel::world
