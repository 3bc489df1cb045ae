/*
 * Makes the second model once, inactive, then places and shows it by way of two bits in pending_.
 * Changes of character, view, item or action set bits; Step works them off in the frame update,
 * the attach before the visibility. ApplyPendingWhenInactive settles visibility at once when the
 * object is inactive and gets no frame update.
 */
#include "presentation/items/SecondaryModelView.h"

#include "character/core/Character.h"
#include "character/core/ICharacterView.h"
#include "core/GameObjectUtil.h"
#include "core/TransformUtil.h"
#include "presentation/items/ItemViewCounts.h"

namespace kestrel::presentation {

void SecondaryModelView::Awake() {
  EquipmentView::Awake();
  if (!SecondaryPrefab) return;
  model_ = engine::Object::Instantiate(SecondaryPrefab);
  if (model_) model_->SetActive(false);
}

void SecondaryModelView::OnEnable() {
  EquipmentView::OnEnable();
  if (pending_ & kPendingVisibility) UpdateSecondaryVisibility();
}

void SecondaryModelView::OnDestroy() {
  EquipmentView::OnDestroy();
  if (model_) engine::Object::Destroy(engine::Ref<engine::Object>(model_.get()));
  model_ = nullptr;
}

bool SecondaryModelView::IsActionVisible() const {
  if (!EquipmentView::IsActionVisible()) return false;
  character::Character* c = GetCharacter();
  const uint8_t id = c ? c->GetActionId() : 0;
  return id != 32 && id != 33;
}

void SecondaryModelView::DetachModel() {
  // The world pose is kept, so the model stays where it was until Reattach puts it under the
  // current anchor.
  if (model_) model_->transform()->SetParent(nullptr, true);
}

void SecondaryModelView::ApplyPendingWhenInactive() {
  if (gameObject()->activeInHierarchy()) return;  // the frame's step does it
  // Only visibility is settled here; kPendingAttach stays set for the first Step after the object
  // becomes active.
  UpdateSecondaryVisibility();
}

void SecondaryModelView::Resubscribe(character::Character* previous) {
  EquipmentView::Resubscribe(previous);
  DetachModel();
  pending_ |= kPendingVisibility | kPendingAttach;
  ApplyPendingWhenInactive();
}

void SecondaryModelView::AttachToView() {
  EquipmentView::AttachToView();
  DetachModel();
  pending_ |= kPendingAttach;
  ApplyPendingWhenInactive();
}

void SecondaryModelView::OnEquipmentChanged() {
  ApplyControllerOverride();
  pending_ |= kPendingVisibility;
  ApplyPendingWhenInactive();
}

void SecondaryModelView::OnActionChanged() {
  EquipmentView::OnActionChanged();
  pending_ |= kPendingVisibility;
  ApplyPendingWhenInactive();
}

void SecondaryModelView::Step() {
  if (pending_ & kPendingAttach) Reattach();
  if (pending_ & kPendingVisibility) UpdateSecondaryVisibility();
}

void SecondaryModelView::Reattach() {
  character::Character* c = GetCharacter();
  // Returning early leaves kPendingAttach set, so Step tries again each frame until character,
  // view, model and anchor all exist.
  if (!c || !c->GetView() || !model_) return;
  engine::Ref<engine::Transform> anchor = c->GetViewItemRootB();
  if (!anchor) return;
  model_->transform()->SetParent(anchor, true);
  // SetParent kept the world pose, so without this reset the model would hang at its old offset
  // from the anchor.
  TransformUtil::ResetLocal(model_->transform());
  GameObjectUtil::SetLayerRecursively(model_, anchor->gameObject()->layer());
  pending_ &= ~kPendingAttach;
  ++ItemViewCounters().secondModelsAttached;
}

void SecondaryModelView::UpdateSecondaryVisibility() {
  character::Character* c = GetCharacter();
  if (!c) {
    if (model_ && model_->activeSelf()) model_->SetActive(false);
    pending_ &= ~kPendingVisibility;
    return;
  }
  const uint8_t id = c->GetActionId();
  const bool hide = c->GetSelectedEquipment() != GetItem() || !(id == 0 || id == 3 || id == 32 || id == 33);
  // activeSelf equal to hide means the model is in the wrong state: active though it should hide,
  // or inactive though it should show. Acting only then makes the counter count real appearances,
  // not repeated calls.
  if (model_ && model_->activeSelf() == hide) {
    model_->SetActive(!hide);
    if (!hide) ++ItemViewCounters().secondModelsShown;
  }
  pending_ &= ~kPendingVisibility;
}

}  // namespace kestrel::presentation
