/*
 * Turns the character's motion state into one posture layer of the item's animator and hands
 * action changes to that animator. Start builds the fader over the layers the animator has; Bind
 * subscribes to the character, and from then on a state change, like Refresh, goes through
 * UpdateLayer, which sets the fader's target. Update steps the fader every frame. Until the fader
 * exists, UpdateLayer does nothing.
 */
#include "presentation/items/LayeredAttachedView.h"

#include "character/core/Character.h"
#include "presentation/items/ItemViewCounts.h"

namespace kestrel::presentation {

std::optional<int> LayeredAttachedView::PostureOf(int32_t motionState) {
  switch (motionState) {
    case 1: return 0;
    case 3: return 1;
    case 18: case 27: return 2;
    case 19: case 28: return 3;
    default: return std::nullopt;
  }
}

void LayeredAttachedView::OnMotionStateChanged(int32_t previous) {
  (void)previous;
  ++ItemViewCounters().postureFollows;
  UpdateLayer();
}

void LayeredAttachedView::InitLayers() {
  engine::Ref<engine::Animator> animator = GetAnimator();
  if (!animator) return;
  LayerIds().Resolve(*animator);
  // A layer the controller lacks (-1) gets no slot: the blender never addresses it.
  auto slots = std::make_shared<AnimatorLayerGroupList>();
  for (int i = 0; i < 4; ++i) {
    if (LayerIds().Get(i) >= 0) slots->push_back(std::make_shared<AnimatorLayerGroup1>(LayerIds().Get(i)));
  }
  blender_ = std::make_unique<AnimatorLayerFader>(animator, std::move(slots));
}

void LayeredAttachedView::Update() {
  if (blender_) blender_->Update();
}

void LayeredAttachedView::Bind(character::Equipment* item) {
  AttachedEquipmentView::Bind(item);
  Unlisten();
  if (character::Character* c = GetCharacter()) {
    c->MotionStateChanged.Add(Handler<int32_t>::Bind<&LayeredAttachedView::OnMotionStateChanged>(*this));
    listened_ = c;
  }
}

void LayeredAttachedView::Unlisten() {
  // Removes the handler from the character it was added to, which listened_ remembers, so it does
  // not matter what GetCharacter returns by now. A second call does nothing.
  if (listened_)
    listened_->MotionStateChanged.Remove(Handler<int32_t>::Bind<&LayeredAttachedView::OnMotionStateChanged>(*this));
  listened_ = nullptr;
}

void LayeredAttachedView::Release() {
  Unlisten();
  AttachedEquipmentView::Release();
}

void LayeredAttachedView::OnDestroy() {
  Unlisten();
  AttachedEquipmentView::OnDestroy();
}

void LayeredAttachedView::Refresh() {
  AttachedEquipmentView::Refresh();
  UpdateLayer();
  Reattach();
}

// A motion state without a posture, or a layer the animator lacks, leaves the fader's target as it
// was. State 27, for example, gives posture 2 and so the layer named MotionLayerC.
void LayeredAttachedView::UpdateLayer() {
  character::Character* c = GetCharacter();
  if (!blender_ || !c) return;
  const std::optional<int> posture = PostureOf(c->GetMotionState());
  if (!posture) return;
  const int layer = LayerIds().Get(*posture);
  if (layer < 0) return;
  blender_->SetTarget(layer, 0);
  ++ItemViewCounters().postureLayers;
}

void LayeredAttachedView::OnActionChanged() {
  AttachedEquipmentView::OnActionChanged();
  engine::Ref<engine::Animator> animator = GetActiveAnimator();
  character::Character* c = GetCharacter();
  if (!animator || !c) return;
  static const int actionId = engine::Animator::StringToHash(kActionIdName);
  static const int playbackScale = engine::Animator::StringToHash(kPlaybackScaleName);
  animator->SetInteger(actionId, c->GetActionId());
  animator->SetFloat(playbackScale, c->GetInverseScale());
  // An update of zero time makes the animator take in the two new parameters now without moving
  // its playback on.
  animator->Update(0);
  ++ItemViewCounters().actionPushes;
}

}  // namespace kestrel::presentation
