/*
 * Reacts to action changes by writing the action id into the item's animator, and in some views by
 * forcing an update, showing a toggle or playing an effect. Each handler runs a base step first
 * and then stops at the first thing it lacks. The animator parameter ids are hashed on first use
 * and shared through static getters, also with a view outside the class that declares them.
 */
#include "presentation/items/ActionItemViews.h"

#include "character/core/Character.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/WeaponItem.h"
#include "config/tables/weapon_tables.gen.h"
#include "presentation/items/ItemViewCounts.h"

namespace kestrel::presentation {

int ActionIdAttachedView::ItemAction() {
  static const int id = engine::Animator::StringToHash(kItemActionName);
  return id;
}

// Calls EquipmentView's step by name, not that of the direct base. The result tells a derived view
// whether the animator has a new id to act on.
bool ActionIdAttachedView::PushAction() {
  EquipmentView::OnActionChanged();
  character::Character* c = GetCharacter();
  if (!c) return false;
  engine::Ref<engine::Animator> animator = GetActiveAnimator();
  if (!animator) return false;
  animator->SetInteger(ItemAction(), c->GetActionId());
  ++ItemViewCounters().actionPushes;
  return true;
}

void ActionIdAttachedView::OnActionChanged() { PushAction(); }

void FlippedActionView::OnActionChanged() {
  if (!PushAction()) return;
  engine::Ref<engine::Animator> animator = GetAnimator();
  // Zero-length updates let the animator process the id just pushed within this call, without
  // advancing its time.
  animator->Update(0);
  animator->Update(0);
}

namespace {

void RollHalfTurn(const engine::Ref<engine::Transform>& own) {
  // Multiplying on the right turns about the transform's own z axis. The turn adds to the present
  // rotation, so a second call brings the model back: 180 + 180 = 360 degrees.
  if (own) own->SetRotation(own->rotation() * engine::Quaternion::Euler(0, 0, 180));
}

}  // namespace

void FlippedActionView::TurnAround() { RollHalfTurn(GetCachedTransform()); }

void FlippedActionView::SetStretch(float x) {
  if (!StretchTransform) return;
  engine::Vector3 scale = StretchTransform->localScale();
  // Replaces x and does not multiply it: a scale of (2, 1, 1) given 3 becomes (3, 1, 1).
  scale.x = x;
  StretchTransform->SetLocalScale(scale);
}

void FlippedProfileActionView::OnActionChanged() {
  EquipmentView::OnActionChanged();
  character::Character* c = GetCharacter();
  engine::Ref<engine::Animator> animator = GetActiveAnimator();
  if (!c || !animator) return;
  animator->SetInteger(ActionIdAttachedView::ItemAction(), c->GetActionId());
  animator->Update(0);
  animator->Update(0);
}

void FlippedProfileActionView::TurnAround() { RollHalfTurn(GetCachedTransform()); }

character::WeaponItem* HandProfileAttachedView::GetTypedItem() const {
  character::Equipment* item = GetItem();
  return item ? &dynamic_cast<character::WeaponItem&>(*item) : nullptr;
}

int ToggleStateView::StateAction() {
  static const int id = engine::Animator::StringToHash(kStateActionName);
  return id;
}

int ToggleStateView::ToggleOn() {
  static const int id = engine::Animator::StringToHash(kToggleOnName);
  return id;
}

void ToggleStateView::Bind(character::Equipment* item) {
  LaunchPointEquipmentView::Bind(item);
  // Read after the base has bound the item. An item without a toggle leaves the object as it was.
  auto* toggle = dynamic_cast<character::ItemToggle*>(GetItem());
  if (ToggleObject && toggle) ToggleObject->SetActive(toggle->GetToggleState());
}

// The object follows the argument, but the animator gets the state read from the item, so the item
// has to hold its new state before this is called.
void ToggleStateView::SetToggle(bool on) {
  if (ToggleObject) ToggleObject->SetActive(on);
  ApplyParameters();
}

void ToggleStateView::OnActionChanged() {
  LaunchPointEquipmentView::OnActionChanged();
  ApplyParameters();
}

void ToggleStateView::ApplyParameters() {
  engine::Ref<engine::Animator> animator = GetActiveAnimator();
  if (!animator) return;
  auto* toggle = dynamic_cast<character::ItemToggle*>(GetItem());
  if (!toggle) return;
  character::Character* c = GetCharacter();
  // Without a character the action is written as 0, and the toggle state still goes through.
  animator->SetInteger(StateAction(), c ? c->GetActionId() : 0);
  animator->SetBool(ToggleOn(), toggle->GetToggleState());
}

void ActionEffectView::OnActionChanged() {
  StowingEquipmentView::OnActionChanged();
  character::Character* c = GetCharacter();
  character::Equipment* item = GetItem();
  if (!c || c->GetActionId() != kEffectAction || c->GetActiveEquipment() != item) return;
  const battle::BattleSession* session = battle::ActiveBattle::GetSession();
  // A rewinding session replays no effects or sounds; with no session at all the effect goes on.
  if (session && session->IsRewinding()) return;
  if (Particles) Particles->Play();
  const config::WeaponRow* row = GetPartsItem()->GetLinkedWeaponRow();
  // An empty anchor falls back to the view's own transform. A missing weapon row skips only the
  // configured effect, while the particles and the sounds still play.
  const engine::Ref<engine::Transform> anchor = EffectAnchor ? EffectAnchor : GetCachedTransform();
  if (row && anchor)
    battle::EffectSpawner::PlayConfiguredEffect(row->GetFirstPersonShotEffectId(), anchor->position(),
                                                anchor->rotation());
  PlayActionSounds(kEffectAction);
}

}  // namespace kestrel::presentation
