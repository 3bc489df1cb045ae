/*
 * Moves an item's model between its character's attach point and the world; a refresh ends with
 * Reattach, so one that follows DetachAt or DetachInPlace pulls the item back under the attach
 * parent.
 */
#include "presentation/items/AttachedEquipmentView.h"

#include "core/GameObjectUtil.h"

namespace kestrel::presentation {

void AttachedEquipmentView::Reattach() {
  engine::Ref<engine::Transform> own = GetCachedTransform();
  if (!own) return;
  engine::Ref<engine::Transform> parent = GetAttachParent();
  own->SetParent(parent, false);
  own->SetLocalPosition(engine::Vector3());
  own->SetLocalRotation(engine::Quaternion::identity());
  // The root's layer stands for the whole model: the children are relabelled only when it differs.
  if (parent && gameObject()->layer() != parent->gameObject()->layer())
    GameObjectUtil::SetLayerRecursively(gameObject(), parent->gameObject()->layer());
}

void AttachedEquipmentView::Refresh() {
  OnActionChanged();
  OnEquipmentChanged();
  Reattach();
}

void AttachedEquipmentView::DetachAt(engine::Vector3 position, engine::Quaternion rotation) {
  engine::Ref<engine::Transform> own = GetCachedTransform();
  if (!own) return;
  own->SetParent(nullptr, false);
  own->SetPosition(position);
  own->SetRotation(rotation);
}

void AttachedEquipmentView::TurnAround() {
  // The half turn is multiplied on the right, so it goes about the item's own Y axis; a second
  // call turns it back.
  if (engine::Ref<engine::Transform> own = GetCachedTransform())
    own->SetRotation(own->rotation() * engine::Quaternion::Euler(0, 180, 0));
}

void AttachedEquipmentView::DetachInPlace() {
  if (engine::Ref<engine::Transform> own = GetCachedTransform()) own->SetParent(nullptr, true);
}

}  // namespace kestrel::presentation
