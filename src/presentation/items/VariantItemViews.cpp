/*
 * Shows an item that has several variants, in two ways. VariantSoundView is a whole view tied to
 * one variant, and shows itself only while the item is on that variant. VariantGroupView holds one
 * VariantPartView child per key and passes binding, visibility, controllers and action flags down
 * to them, while its animator and target are those of the child whose key the item has selected.
 * The views keep no copy of the selection, so it is read from the item at each call.
 */
#include "presentation/items/VariantItemViews.h"

#include "character/core/Character.h"
#include "core/AnimatorUtil.h"
#include "core/GameObjectUtil.h"
#include "presentation/items/ItemViewCounts.h"

namespace kestrel::presentation {

namespace {

int Hash(const char* name) { return engine::Animator::StringToHash(name); }

}  // namespace

// ---- VariantPartView ----

void VariantPartView::Awake() {
  cachedGameObject_ = gameObject();
  animator_ = GetComponent<engine::Animator>();
}

void VariantPartView::Bind(character::Equipment* item) {
  // Null unbinds. An item of another type throws std::bad_cast, because the cast is to a
  // reference.
  item_ = item ? &dynamic_cast<character::SelectableVariantItem&>(*item) : nullptr;
  // Hidden on each bind, even when the item is already shown; UpdateActive must run afterwards to
  // bring the part back.
  if (cachedGameObject_) cachedGameObject_->SetActive(false);
}

void VariantPartView::UpdateAnimator() {
  // A step of zero time evaluates the animator at once without moving its animation on.
  if (animator_ && animator_->isActiveAndEnabled()) animator_->Update(0);
}

void VariantPartView::ApplyController() {
  if (!animator_ || !item_ || !item_->IsViewShown()) return;
  engine::Ref<engine::RuntimeAnimatorController> controller = item_->GetControllerForKey(Key);
  // applied_ remembers the last controller set, so repeated calls do not set it again. A null
  // controller leaves the current one in place.
  if (!controller || controller == applied_) return;
  AnimatorUtil::SetController(animator_, controller);
  applied_ = controller;
}

void VariantPartView::UpdateActive() {
  // All three must hold: an item is bound, its view is shown, and this part is the selected one.
  if (cachedGameObject_) cachedGameObject_->SetActive(item_ && item_->IsViewShown() && IsSelected());
}

void VariantPartView::SetActionFlag(int v) {
  static const int flag = Hash(kActionFlagName);
  if (animator_) animator_->SetInteger(flag, v);
}

void VariantPartView::SetActionFlagOn() { SetActionFlag(1); }
void VariantPartView::SetActionFlagOff() { SetActionFlag(0); }

void VariantPartView::UpdateActionFlag() {
  character::Character* c = item_ ? item_->GetCharacter() : nullptr;
  const uint8_t id = c ? c->GetActionId() : 0;
  bool on = false;
  // Keys 0 and 1 answer to action 10 and key 2 to action 17: a selected part with key 2 gets flag
  // 0 during action 10. A part that is not selected gets 0 whatever the action.
  if (IsSelected()) {
    if (Key == 0 || Key == 1) on = id == 10;
    if (Key == 2) on = id == 17;
  }
  SetActionFlag(on ? 1 : 0);
}

// ---- VariantSoundView ----

character::VariantItem* VariantSoundView::GetVariantItem() const {
  character::Equipment* item = GetItem();
  return item ? &dynamic_cast<character::VariantItem&>(*item) : nullptr;
}

bool VariantSoundView::MatchesVariant() const {
  const character::VariantItem* item = GetVariantItem();
  // No item matches no variant, so an unbound view is neither shown nor current.
  return item && item->GetCurrentVariant() == Variant;
}

bool VariantSoundView::ShouldShow() const {
  const character::VariantItem* item = GetVariantItem();
  return item && item->IsViewShown() && MatchesVariant();
}

bool VariantSoundView::IsCurrentItem() const { return EquipmentView::IsCurrentItem() && MatchesVariant(); }

void VariantSoundView::PlayActionSounds(uint8_t kind) {
  character::VariantItem* item = GetVariantItem();
  // The counterpart of PlayTransitionSounds: this one runs only while the item's view is shown and
  // raises the item's sound flag, the other only while it is hidden and lowers it.
  if (!item || !item->IsViewShown()) return;
  item->SetSoundFlag(true);
  ++ItemViewCounters().variantActionSounds;
  EquipmentView::PlayActionSounds(kind);
}

void VariantSoundView::PlayTransitionSounds() {
  character::VariantItem* item = GetVariantItem();
  if (!item || item->IsViewShown()) return;
  item->SetSoundFlag(false);
  EquipmentView::PlayTransitionSounds();
}

void VariantSoundView::PushAction(engine::Animator& animator) {
  static const int actionId = Hash(kActionIdName);
  static const int trigger = Hash(kActionTriggerName);
  character::Character* c = GetCharacter();
  animator.SetInteger(actionId, c ? c->GetActionId() : 0);
  // A trigger left over from an earlier action is cleared first, then set anew to go with the id
  // just written.
  animator.ResetTrigger(trigger);
  animator.SetTrigger(trigger);
}

void VariantSoundView::OnActionChanged() {
  EquipmentView::OnActionChanged();
  if (engine::Ref<engine::Animator> animator = GetActiveAnimator()) PushAction(*animator);
}

void VariantSoundView::PrepareResync() {
  // Uses the view's own animator, where OnActionChanged takes the active one.
  if (engine::Ref<engine::Animator> animator = GetAnimator()) PushAction(*animator);
}

// ---- VariantGroupView ----

character::SelectableVariantItem* VariantGroupView::GetVariantItem() const {
  character::Equipment* item = GetItem();
  return item ? &dynamic_cast<character::SelectableVariantItem&>(*item) : nullptr;
}

VariantPartView* VariantGroupView::Selected() const {
  const character::SelectableVariantItem* item = GetVariantItem();
  // Without an item the key is 0, so a child with key 0 still counts as selected. If two children
  // share a key, the first in the list wins.
  const int key = item ? item->GetSelectedKey() : 0;
  for (const auto& child : Children) {
    if (child && child->Key == key) return child.get();
  }
  return nullptr;
}

engine::Ref<engine::Animator> VariantGroupView::GetAnimator() const {
  VariantPartView* child = Selected();
  // Base code that asks for the animator gets the selected child's, so the answer changes with the
  // selection and should not be kept.
  return child ? child->GetAnimator() : nullptr;
}

engine::Ref<engine::Object> VariantGroupView::GetTarget() const {
  VariantPartView* child = Selected();
  return child ? engine::Ref<engine::Object>(child->GetCachedGameObject().get()) : nullptr;
}

void VariantGroupView::CopyParentLayer() {
  // Covers the whole subtree. Without a parent the layers stay as they are.
  if (engine::Ref<engine::Transform> parent = transform()->parent())
    GameObjectUtil::SetLayerRecursively(gameObject(), parent->gameObject()->layer());
}

void VariantGroupView::Bind(character::Equipment* item) {
  // The children come first, so whatever the base does in its own Bind finds them holding the new
  // item.
  for (const auto& child : Children) {
    if (child) child->Bind(item);
  }
  CopyParentLayer();
  EquipmentView::Bind(item);
}

void VariantGroupView::AttachToView() {
  // The local pose is kept, so the group takes the same place relative to whichever parent it
  // gets.
  if (engine::Ref<engine::Transform> parent = GetAttachParent()) transform()->SetParent(parent, false);
  UpdateVisibility();
  // Must follow SetParent, since the layer is read from the new parent.
  CopyParentLayer();
}

void VariantGroupView::SelectVariant() {
  for (const auto& child : Children) {
    // Goes by selection alone; UpdateActive also asks whether the item's view is shown.
    if (child && child->GetCachedGameObject()) child->GetCachedGameObject()->SetActive(child->IsSelected());
  }
}

void VariantGroupView::OnActionChanged() {
  EquipmentView::OnActionChanged();
  character::Character* c = GetCharacter();
  const uint8_t id = c ? c->GetActionId() : 0;
  for (const auto& child : Children) {
    if (!child) continue;
    if ((id == 10 || id == 17) && child->IsSelected()) {
      child->SetActionFlagOn();
    } else {
      // Children that are not selected are cleared too, so a part that was selected before does
      // not keep its flag.
      child->SetActionFlagOff();
    }
  }
}

void VariantGroupView::ApplyControllerOverride() {
  for (const auto& child : Children) {
    // Goes to each child, not just the selected one; every part looks up the controller for its
    // own key.
    if (child) child->ApplyController();
  }
}

void VariantGroupView::PrepareResync() {
  for (const auto& child : Children) {
    if (child) child->UpdateActionFlag();
  }
}

void VariantGroupView::UpdateVisibility() {
  EquipmentView::UpdateVisibility();
  for (const auto& child : Children) {
    // Runs after the base, so each child's own rule has the last word on whether its object is
    // active.
    if (child) child->UpdateActive();
  }
}

void VariantGroupView::RefreshAndUpdateAnimator() {
  EquipmentView::RefreshAndUpdateAnimator();
  ApplyProbeAnchor();
}

void VariantGroupView::ApplyProbeAnchor() {
  // One shared anchor makes the renderers take their probe lighting from the same point, so the
  // parts do not differ in brightness. Without a set anchor the group's own transform serves.
  const engine::Ref<engine::Transform> anchor = ProbeAnchor ? ProbeAnchor : transform();
  for (const engine::Ref<engine::Renderer>& r : GetRenderers()) {
    if (r) r->probeAnchor = anchor;
  }
}

}  // namespace kestrel::presentation
