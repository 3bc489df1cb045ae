/*
 * Copies character state into the animators of items, partly on change events and partly once per
 * frame. Subscribe hooks a view to the character's motion state, while Refresh pushes the present
 * value, which no change event would report. An action change writes the action id, raises a flag
 * or sets a deadline, and the per-frame step compares that deadline with session time. Parameter
 * names are hashed once into function statics, and animator writes are left out when there is no
 * animator.
 */
#include "presentation/items/ActionAnimatorViews.h"

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "config/tables/loadout_tables.gen.h"
#include "presentation/items/ItemViewCounts.h"

namespace kestrel::presentation {

namespace {

// Without a session the time stands at 0, so a deadline with a positive delay stays pending.
float SessionNow() {
  const battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return session ? session->GetNow() : 0.0f;
}

int Hash(const char* name) { return engine::Animator::StringToHash(name); }

}  // namespace

void MotionActionAttachedView::Refresh() {
  AttachedEquipmentView::Refresh();
  ApplyMotionState();
}

void MotionActionAttachedView::Subscribe(character::Character* c) {
  AttachedEquipmentView::Subscribe(c);
  c->MotionStateChanged.Add(Handler<int32_t>::Bind<&MotionActionAttachedView::OnMotionStateChanged>(*this));
}

void MotionActionAttachedView::Unsubscribe(character::Character* c) {
  AttachedEquipmentView::Unsubscribe(c);
  // Has to bind the same method and object as Subscribe, since that pair identifies the handler to
  // remove.
  c->MotionStateChanged.Remove(Handler<int32_t>::Bind<&MotionActionAttachedView::OnMotionStateChanged>(*this));
}

void MotionActionAttachedView::ApplyMotionState() {
  static const int state = Hash(kMotionStateName);
  character::Character* c = GetCharacter();
  if (engine::Ref<engine::Animator> animator = GetAnimator(); animator && c)
    animator->SetInteger(state, c->GetMotionState());
}

void MotionActionAttachedView::OnActionChanged() {
  AttachedEquipmentView::OnActionChanged();
  character::Character* c = GetCharacter();
  engine::Ref<engine::Animator> animator = GetAnimator();
  // Only the view of the selected item pushes the action; the ramp and the motion state are sent
  // without this test.
  if (!c || !animator || c->GetSelectedEquipment() != GetItem()) return;
  static const int action = Hash(kActionName);
  static const int trigger = Hash(kTriggerName);
  const uint8_t id = c->GetActionId();
  // The id goes in before the trigger, so a transition started by the trigger already sees the new
  // action.
  animator->SetInteger(action, id);
  animator->SetTrigger(trigger);
  ++ItemViewCounters().actionPushes;
  // A zero-length update makes the animator take in the parameters now without moving time on; for
  // other ids that waits until its next regular update.
  if (id == 22 || id == 23) animator->Update(0);
}

void MotionActionAttachedView::ApplyRamp() {
  static const int ramp = Hash(kRampName);
  character::Character* c = GetCharacter();
  if (engine::Ref<engine::Animator> animator = GetAnimator(); animator && c) animator->SetFloat(ramp, c->GetRampValue());
}

// Sends the action again without testing the selected item, counting the push or forcing an
// update. The ramp is written as well, so the animator does not resume with the value of an
// earlier frame.
void MotionActionAttachedView::PrepareResync() {
  character::Character* c = GetCharacter();
  engine::Ref<engine::Animator> animator = GetAnimator();
  if (!c || !animator) return;
  static const int action = Hash(kActionName);
  static const int trigger = Hash(kTriggerName);
  ApplyRamp();
  animator->SetInteger(action, c->GetActionId());
  animator->SetTrigger(trigger);
}

// The static is shared by the instances of this class. The override below holds a separate one, so
// resolving the layers for one class leaves the other's indices alone.
SharedLayerIds<2>& TwoLayerAttachedView::Layers() const {
  static SharedLayerIds<2> ids({kLayerNames[0], kLayerNames[1]});
  return ids;
}

SharedLayerIds<2>& TwoLayerInstantView::Layers() const {
  static SharedLayerIds<2> ids({kLayerNames[0], kLayerNames[1]});
  return ids;
}

// Until this has run with an animator, blender_ stays null and both SelectLayer and Update do
// nothing. Layers() is virtual, so a derived view resolves its own set here.
void TwoLayerAttachedView::Start() {
  engine::Ref<engine::Animator> animator = GetAnimator();
  if (!animator) return;
  SharedLayerIds<2>& layers = Layers();
  layers.Resolve(*animator);
  auto slots = std::make_shared<AnimatorLayerGroupList>();
  for (int i = 0; i < 2; ++i) {
    // A layer with a negative index gets no group, and SelectLayer turns the same index away.
    if (layers.Get(i) >= 0) slots->push_back(std::make_shared<AnimatorLayerGroup1>(layers.Get(i)));
  }
  blender_ = std::make_unique<AnimatorLayerFader>(animator, std::move(slots));
}

void TwoLayerAttachedView::Subscribe(character::Character* c) {
  AttachedEquipmentView::Subscribe(c);
  c->MotionStateChanged.Add(Handler<int32_t>::Bind<&TwoLayerAttachedView::OnMotionStateChanged>(*this));
}

void TwoLayerAttachedView::Unsubscribe(character::Character* c) {
  AttachedEquipmentView::Unsubscribe(c);
  c->MotionStateChanged.Remove(Handler<int32_t>::Bind<&TwoLayerAttachedView::OnMotionStateChanged>(*this));
}

void TwoLayerAttachedView::Refresh() {
  AttachedEquipmentView::Refresh();
  SelectLayer();
}

void TwoLayerAttachedView::SelectLayer() {
  character::Character* c = GetCharacter();
  if (!blender_ || !c) return;
  const int32_t s = c->GetMotionState();
  // State 1 takes the first layer and state 3 the second. State 2, for example, gives -1, so the
  // fader keeps its earlier target.
  const int layer = s == 1 ? Layers().Get(0) : s == 3 ? Layers().Get(1) : -1;
  if (layer < 0) return;
  blender_->SetTarget(layer, kBlendTime);
  ++ItemViewCounters().postureLayers;
}

void TwoLayerAttachedView::OnActionChanged() {
  AttachedEquipmentView::OnActionChanged();
  character::Character* c = GetCharacter();
  engine::Ref<engine::Animator> animator = GetActiveAnimator();
  if (!c || !animator) return;
  static const int itemAction = Hash("ItemAction");
  animator->SetInteger(itemAction, c->GetActionId());
  ++ItemViewCounters().actionPushes;
  // The updates have zero length: they let the animator act on the new id within this call while
  // its time stands still.
  if (EntersAtOnce()) {
    animator->Update(0);
    animator->Update(0);
  }
}

void ActionFlagView::OnActionChanged() {
  EquipmentView::OnActionChanged();
  character::Character* c = GetCharacter();
  if (!c) return;
  const uint8_t id = c->GetActionId();
  // Other ids do not lower the flag; it stays at 2 until ClearActionFlag writes 0.
  if (id == 43 || id == 7 || id == 8 || id == 9) RaiseActionFlag();
}

void ActionFlagView::ClearActionFlag() {
  static const int flag = Hash(kActionFlagName);
  if (engine::Ref<engine::Animator> animator = GetAnimator()) animator->SetInteger(flag, 0);
}

void ActionFlagView::RaiseActionFlag() {
  static const int flag = Hash(kActionFlagName);
  if (engine::Ref<engine::Animator> animator = GetAnimator()) animator->SetInteger(flag, 2);
}

// Only action 16 touches the deadline, so a different action leaves a pending one running, and a
// second 16 before it is due replaces it and yields one trigger. With column values 2 and 0.3 at
// session time 10, the deadline is 10.6. It is set even when no animator is active.
void DelayedTriggerView::OnActionChanged() {
  EquipmentView::OnActionChanged();
  character::Character* c = GetCharacter();
  if (!c || c->GetActionId() != 16) return;
  character::Equipment* item = GetItem();
  const config::EquipmentRow* main = item->GetConfig();
  const config::EquipmentRowE* fifth = item->GetConfigE();
  // Without its rows the item has no delay: the trigger fires in the next frame.
  TriggerTime = SessionNow() + (main && fifth ? main->GetColumn13() * fifth->GetColumn3() : 0.0f);
  ++ItemViewCounters().delayedTriggersSet;
  if (engine::Ref<engine::Animator> animator = GetActiveAnimator()) {
    static const int scale = Hash(kPlaybackScaleName);
    animator->SetFloat(scale, c->GetInverseScale());
  }
}

void DelayedTriggerView::RefreshAndUpdateAnimator() {
  EquipmentView::RefreshAndUpdateAnimator();
  // Infinity stands for no deadline. One still ahead survives the refresh and is left to Step.
  if (TriggerTime <= SessionNow()) TriggerTime = std::numeric_limits<float>::infinity();
}

void DelayedTriggerView::Step() {
  if (!(TriggerTime <= SessionNow())) return;
  // Cleared before the animator is looked up, so a deadline that falls due without one is spent
  // and not tried again next frame.
  TriggerTime = std::numeric_limits<float>::infinity();
  static const int trigger = Hash(kTriggerName);
  if (engine::Ref<engine::Animator> animator = GetAnimator()) {
    animator->SetTrigger(trigger);
    ++ItemViewCounters().delayedTriggersFired;
  }
}

}  // namespace kestrel::presentation
