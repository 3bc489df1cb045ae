/*
 * Keeps an item's model in step with the character that carries it. Bind stores the item,
 * subscribes to the character's events, hangs the model under the character view, refreshes it and
 * registers for replay notices; Release and OnDestroy undo the character subscriptions and the
 * registration. The event handlers lead to virtual steps that set visibility, the animator
 * controller and sounds. The character is looked up through item_ on each use, so item_ must still
 * be set when unsubscribing. Awake has to run before Bind, because attaching uses the cached
 * transform and renderers.
 */
#include "presentation/items/EquipmentView.h"

#include <cmath>
#include <limits>

#include "battle/audio/BattleAudio.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "character/core/ICharacterView.h"
#include "config/tables/sound_tables.gen.h"
#include "core/AnimatorUtil.h"
#include "core/GameObjectUtil.h"
#include "core/Log.h"
#include "ecs/EntityWorldHost.h"
#include "engine/Material.h"
#include "engine/SkinnedMesh.h"
#include "platform/SoundEngine.h"
#include "platform/SoundIds.h"
#include "settings/LodTargets.h"
#include "ui/AudioHelper.h"

namespace kestrel::presentation {

namespace {

// The view-mode switch (first view, other view) and the item switch.
constexpr int kViewModeSwitchGroup = 3;
constexpr int kItemSwitchGroup = 1;

int TintId() {
  static const int id = engine::Shader::PropertyToID(EquipmentView::kThirdViewTint);
  return id;
}

/// The item's view sounds as the battle audio posts them.
class ViewSounds final : public battle::IItemSoundSource {
 public:
  explicit ViewSounds(character::Equipment& item) : item_(item) {}
  std::vector<const config::ConfigRow80*> GetItemSoundRows(bool firstView) const override {
    return item_.GetSoundSet().GetViewSounds(firstView);
  }

 private:
  character::Equipment& item_;
};

}  // namespace

EquipmentView::EquipmentView() { playingSounds_.reserve(8); }

EquipmentView::~EquipmentView() = default;

character::Character* EquipmentView::GetCharacter() const { return item_ ? item_->GetCharacter() : nullptr; }

engine::Vector3 EquipmentView::GetWorldPosition() const {
  return cachedTransform_ ? cachedTransform_->position() : engine::Vector3();
}

engine::Quaternion EquipmentView::GetWorldRotation() const {
  return cachedTransform_ ? cachedTransform_->rotation() : engine::Quaternion::identity();
}

character::HandProfile& EquipmentView::DesignerHandProfile(int index, const char* field, int& reported) const {
  if (index < 0 || index >= character::HandProfiles::kCount) {
    // The getters run every frame: report each bad value once, then keep the neutral profile quietly.
    if (reported != index) {
      Log::ErrorFormat("EquipmentView: {0} is {1}, outside 0 to {2}; the hand uses the default profile", field, index,
                       character::HandProfiles::kCount - 1);
      // Only the last bad index is remembered per hand, so a steady -1 gives one log line while
      // -1, -2, -1 gives three.
      reported = index;
    }
    return character::HandProfiles::Default(0);
  }
  return character::HandProfiles::Default(index);
}

character::HandProfile& EquipmentView::GetFirstHandProfile() const {
  return DesignerHandProfile(FirstHandProfileIndex, "FirstHandProfileIndex", reportedFirstIndex_);
}

character::HandProfile& EquipmentView::GetSecondHandProfile() const {
  return DesignerHandProfile(SecondHandProfileIndex, "SecondHandProfileIndex", reportedSecondIndex_);
}

bool EquipmentView::ShouldShow() const { return item_ && item_->IsViewShown(); }

void EquipmentView::Awake() {
  entity_ = ecs::EntityWorldHost::GetWorld().CreateEntity();
  animator_ = GetComponent<engine::Animator>();
  cachedTransform_ = transform();
  cachedGameObject_ = gameObject();
  CollectRenderers();
}

// Before an item is bound there is no character, so IsActionVisible is true but
// PlayTransitionSounds posts nothing.
void EquipmentView::OnEnable() {
  if (IsActionVisible()) PlayTransitionSounds();
}

// After Release, item_ is null and registered_ is false, so the first two steps are skipped and
// the entity is what remains to destroy.
void EquipmentView::OnDestroy() {
  if (character::Character* c = GetCharacter()) Unsubscribe(c);
  if (registered_) battle::ReplayListeners::GetInstance().Unregister(this);
  registered_ = false;
  if (ecs::EntityWorldHost::IsAlive(entity_)) ecs::EntityWorldHost::GetWorld().DestroyEntity(entity_);
  entity_ = {};
}

void EquipmentView::Bind(character::Equipment* item) {
  item_ = item;
  // Passing the item's own character as the previous one removes the handlers before adding them,
  // so binding the same item again under the same owner does not subscribe twice.
  Resubscribe(item ? item->GetCharacter() : nullptr);
  AttachToView();
  RefreshGuarded();
  character::Character* c = GetCharacter();
  if (c && c->GetView()) c->GetView()->OnItemBound(item);
  if (!registered_) battle::ReplayListeners::GetInstance().Register(this);
  registered_ = true;
  OnBound();
}

void EquipmentView::Release() {
  // Has to come before item_ is cleared, since GetCharacter finds the character through it.
  if (character::Character* c = GetCharacter()) Unsubscribe(c);
  if (registered_) battle::ReplayListeners::GetInstance().Unregister(this);
  registered_ = false;
  // The item may go before the object's destruction runs.
  item_ = nullptr;
  engine::Object::Destroy(engine::Ref<engine::Object>(gameObject().get()));
}

void EquipmentView::RefreshVisibility() {
  if (item_ && cachedGameObject_) UpdateVisibility();
}

void EquipmentView::OnRefresh() {
  if (item_) RefreshGuarded();
}

void EquipmentView::OnOwnerChanged(character::Character* previousOwner) {
  // The item must already name its new owner here: the handlers leave previousOwner and go to
  // whatever GetCharacter returns now.
  if (item_) Resubscribe(previousOwner);
}

void EquipmentView::RefreshAndUpdateAnimator() {
  if (!item_) return;
  RefreshGuarded();
  engine::Ref<engine::Animator> animator = GetAnimator();
  if (animator && animator->isActiveAndEnabled()) animator->Update(0);
}

void EquipmentView::DestroyView() {
  if (!cachedGameObject_) return;
  cachedGameObject_->SetActive(false);
  engine::Object::Destroy(engine::Ref<engine::Object>(cachedGameObject_.get()));
}

void EquipmentView::Resubscribe(character::Character* previous) {
  if (previous) Unsubscribe(previous);
  if (character::Character* c = GetCharacter()) Subscribe(c);
}

// Selection and active-item changes share one handler. Unsubscribe must mirror these three pairs,
// and an override that adds a handler needs the matching removal.
void EquipmentView::Subscribe(character::Character* c) {
  c->ActionChanged.Add(Handler<>::Bind<&EquipmentView::OnActionChangedHandler>(*this));
  c->SelectedEquipmentChanged.Add(Handler<>::Bind<&EquipmentView::OnEquipmentChangedHandler>(*this));
  c->ActiveEquipmentChanged.Add(Handler<>::Bind<&EquipmentView::OnEquipmentChangedHandler>(*this));
}

void EquipmentView::Unsubscribe(character::Character* c) {
  c->ActionChanged.Remove(Handler<>::Bind<&EquipmentView::OnActionChangedHandler>(*this));
  c->SelectedEquipmentChanged.Remove(Handler<>::Bind<&EquipmentView::OnEquipmentChangedHandler>(*this));
  c->ActiveEquipmentChanged.Remove(Handler<>::Bind<&EquipmentView::OnEquipmentChangedHandler>(*this));
}

void EquipmentView::Refresh() {
  OnActionChanged();
  OnEquipmentChanged();
}

// While refreshing_ is set, a nested call returns at once and OnActionChanged leaves out the
// action sounds, so a refresh does not replay the current action. Overrides of Refresh get the
// same protection when they are reached through here.
void EquipmentView::RefreshGuarded() {
  if (refreshing_) return;
  refreshing_ = true;
  Refresh();
  refreshing_ = false;
}

void EquipmentView::DetachFromView() {
  if (cachedTransform_) cachedTransform_->SetParent(nullptr, false);
}

// Serves both the action event and the refresh. Slot ids are compared, not pointers, so a
// different item object in the same slot passes. item_ is not null past the first check, because a
// character is only found through it. Transition sounds may play in a refresh or a rewind; action
// sounds are held back in both.
void EquipmentView::OnActionChanged() {
  character::Character* c = GetCharacter();
  character::Equipment* shown = c ? c->GetSelectedEquipment() : nullptr;
  if (!shown || shown->GetSlotId() != item_->GetSlotId()) return;
  const battle::ActionRecord& record = c->GetActionRef();
  // The transition goes first: PlayTransitionSounds stops the tracked sounds, so in the other
  // order it would cut off the action sounds just started.
  if (ShouldPlayTransition(record.PreviousActionId, record.ActionId)) PlayTransitionSounds();
  if (refreshing_) return;
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  if (IsCurrentItem() && !(session && session->IsRewinding())) PlayActionSounds(record.ActionId);
}

// Here variant is the previous action id and id the new one; the table picks out the pairs that
// stay silent. From 45 the silent targets are 46, 47 and 50: 47 fails each test, while 48 passes
// by id == 48. From 2 they are 56, 57 and 59, and from 60 they are 46, 47 and 61. If the character
// has another item object selected, the answer is true before the table is read.
bool EquipmentView::ShouldPlayTransition(uint8_t variant, uint8_t id) const {
  character::Character* c = GetCharacter();
  if (!c || c->GetSelectedEquipment() != item_) return true;
  switch (variant) {
    case 1: return id != 58;
    case 2: return id < 56 || id > 59 || id == 58;
    case 45: return id < 46 || id > 50 || id == 48 || id == 49;
    case 48: return id < 46 || id > 49 || id == 48;
    case 56: return id != 57;
    case 60: return id < 46 || id > 61 || (id >= 48 && id <= 60);
    default: return true;
  }
}

void EquipmentView::UpdateVisibility() {
  if (!ShouldShow()) {
    cachedGameObject_->SetActive(false);
    return;
  }
  cachedGameObject_->SetActive(true);
  character::Character* c = GetCharacter();
  // A true GetItemRenderFlag means hide: the renderers get its negation, which GetRendererEnabled
  // may change one by one. The object itself stays active.
  const bool hidden = c && c->GetView() && c->GetView()->GetItemRenderFlag();
  for (const auto& r : renderers_) {
    if (r) r->SetEnabled(GetRendererEnabled(r, !hidden));
  }
  // ApplyControllerOverride refuses while the item is not shown, so it is tried again now that it
  // is.
  ApplyControllerOverride();
}

engine::Ref<engine::Transform> EquipmentView::GetAttachParent() const {
  character::Character* c = GetCharacter();
  return c && c->GetView() ? c->GetView()->GetItemRoot() : nullptr;
}

void EquipmentView::AttachToView() {
  character::Character* c = GetCharacter();
  character::ICharacterView* view = c ? c->GetView() : nullptr;
  if (!view) return;
  engine::Ref<engine::Transform> parent = GetAttachParent();
  cachedTransform_->SetParent(parent, false);
  if (parent && gameObject()->layer() != parent->gameObject()->layer())
    GameObjectUtil::SetLayerRecursively(gameObject(), parent->gameObject()->layer());
  if (!c->IsViewInFirstMode()) {
    engine::MaterialPropertyBlock block;
    block.SetVector(TintId(), engine::Vector4(0, 1, 0, std::numeric_limits<float>::infinity()));
    for (const auto& r : renderers_) {
      if (r) r->SetPropertyBlock(block);
    }
  }
  // Forced like its character's view: the body view's items are, the first-person view's are not.
  settings::LodTargets::Set(entity_, c->IsViewInFirstMode() ? settings::LodTargets::FindGroup(*gameObject()) : nullptr);
  if (engine::Ref<engine::GameObject> emitter = GetSoundEmitter()) SetViewModeSwitch(emitter);
  const Handler<> handler = Handler<>::Bind<&EquipmentView::UpdateVisibilityHandler>(*this);
  // Removing first keeps a single registration on this view when AttachToView runs again.
  view->RemoveViewChanged(handler);
  view->AddViewChanged(handler);
  UpdateVisibility();
}

// Value 0 is for first mode and 1 for everything else, a missing character included.
void EquipmentView::SetViewModeSwitch(const engine::Ref<engine::GameObject>& emitter) {
  character::Character* c = GetCharacter();
  const platform::SoundGroup& group = platform::SoundSwitchGroups::Get(kViewModeSwitchGroup);
  ui::AudioHelper::SetSwitch(group.Group, group.Value(c && c->IsViewInFirstMode() ? 0 : 1), emitter);
}

void EquipmentView::ApplyControllerOverride() {
  engine::Ref<engine::Animator> animator = GetAnimator();
  if (!animator || !ShouldShow()) return;
  engine::Ref<engine::RuntimeAnimatorController> controller = item_ ? item_->GetAnimatorController() : nullptr;
  // A controller already applied is skipped, so repeated refreshes neither set it again nor send
  // another OnControllerApplied. A non-null controller also implies that item_ is set.
  if (!controller || controller == appliedController_) return;
  AnimatorUtil::SetController(animator, controller);
  appliedController_ = controller;
  item_->OnControllerApplied();
}

// Both lists are snapshots and must be collected again when the model's renderers change.
// subMeshes_ gets one entry per renderer and submesh index: a mesh with 3 submeshes gives (r, 0),
// (r, 1) and (r, 2). A renderer without a mesh stays in renderers_ but adds no entry.
void EquipmentView::CollectRenderers() {
  renderers_ = gameObject()->GetComponentsInChildren<engine::Renderer>(false);
  subMeshes_.clear();
  for (const auto& r : renderers_) {
    engine::Ref<engine::Mesh> mesh;
    if (auto skinned = r.As<engine::SkinnedMeshRenderer>()) {
      mesh = skinned->sharedMesh;
    } else if (r.As<engine::MeshRenderer>()) {
      if (auto filter = r->GetComponent<engine::MeshFilter>()) mesh = filter->sharedMesh;
    }
    if (!mesh) continue;
    for (int i = 0; i < mesh->subMeshCount(); ++i) subMeshes_.emplace_back(r, i);
  }
}

bool EquipmentView::IsCurrentItem() const {
  character::Character* c = GetCharacter();
  character::Equipment* shown = c ? c->GetSelectedEquipment() : nullptr;
  return shown && item_ && shown->GetSlotId() == item_->GetSlotId();
}

bool EquipmentView::IsActionVisible() const {
  character::Character* c = GetCharacter();
  if (!c) return true;
  const uint8_t id = c->GetActionId();
  return id != 13 && id != 23;
}

void EquipmentView::PlayTransitionSounds() {
  engine::Ref<engine::GameObject> emitter = GetSoundEmitter();
  character::Character* c = GetCharacter();
  if (emitter && c) battle::BattleAudio::PostItemSounds(ViewSounds(*item_), emitter, c->IsViewInFirstMode());
  // Ends the action sounds listed in playingSounds_, even when nothing was posted; the sounds
  // posted above are not in that list.
  StopPlayingSounds();
}

void EquipmentView::PostViewSounds(bool firstView) {
  engine::Ref<engine::GameObject> emitter = GetSoundEmitter();
  if (emitter && item_) battle::BattleAudio::PostItemSounds(ViewSounds(*item_), emitter, firstView);
}

engine::Ref<engine::GameObject> EquipmentView::GetSoundEmitter() {
  // A found emitter is kept; a failed lookup stores null, so a later call tries again once the
  // character has a view.
  if (soundEmitter_) return soundEmitter_;
  character::Character* c = GetCharacter();
  engine::Ref<engine::Transform> root = c && c->GetView() ? c->GetView()->GetItemRoot() : nullptr;
  soundEmitter_ = root ? root->gameObject() : nullptr;
  return soundEmitter_;
}

void EquipmentView::PlayActionSounds(uint8_t kind) {
  character::Character* c = GetCharacter();
  if (!c || !item_) return;
  item_->GetSoundSet().EachActionSound(
      c->IsViewInFirstMode(), kind, 1.0f / c->GetInverseScale(),
      [&](const config::ConfigRow80& row, const settings::EquipmentSoundSet::Play& play) {
        engine::Ref<engine::GameObject> emitter = GetSoundEmitter();
        if (row.GetColumn1() == kViewModeEvent && emitter) SetViewModeSwitch(emitter);
        // Both switches are set on the emitter before the sound is posted, so they are in place
        // when it starts. For kinds 3 and 4 a negative state logs an error and leaves before the
        // post.
        if ((kind == 3 || kind == 4) && emitter) {
          const int32_t index = item_->GetSwitchState(item_->GetSwitchKind());
          if (index < 0) {
            Log::ErrorFormat("EquipmentView: item {0} names sound switch kind {1}; its sound is not played",
                             item_->GetEquipmentId(), item_->GetSwitchKind());
            return false;
          }
          const platform::SoundGroup& group = platform::SoundSwitchGroups::Get(kItemSwitchGroup);
          ui::AudioHelper::SetSwitch(group.Group, group.Value(index), emitter);
        }
        playingSounds_.push_back(battle::BattleAudio::PlayWithValue(play.EventId, emitter, play.Value));
        return true;
      });
}

void EquipmentView::StopPlayingSounds() {
  for (int32_t id : playingSounds_) battle::BattleAudio::ReleasePlaying(id);
  playingSounds_.clear();
}

void EquipmentView::Resync(float t) {
  engine::Ref<engine::Animator> animator = GetAnimator();
  character::Character* c = GetCharacter();
  if (!animator || !animator->isActiveAndEnabled() || !gameObject()->activeInHierarchy() || !c) return;
  // PrepareResync lets an override set animator state first; the zero-time step then evaluates it
  // before the elapsed time is played. With t at 12.5 and an action started at 12.0 the second
  // step is 0.5; with t at 11.0 it is 0.
  PrepareResync();
  animator->Update(0);
  // A replay starting before the action gives no backward step.
  animator->Update(std::max(0.0f, t - c->GetActionRef().StartTime));
}

}  // namespace kestrel::presentation
