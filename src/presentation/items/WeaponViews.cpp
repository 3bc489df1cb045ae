/*
 * Turns a gun's shots, actions, aim and stance into effects, sounds and animator parameters. Shots
 * enter through OnShot, which feeds the fire loop first and then the muzzle effects and the shell,
 * while actions, movement and aim arrive through character events and per-frame updates.
 * Subclasses call their base step and then add their own parameters, so burst and loop state stay
 * in the base view. The loop is ended by a delayed call that each further automatic shot pushes
 * back. Whatever a view starts or raises outside itself, such as that call, its event handlers or
 * the team's scope signal, must be withdrawn before the view goes.
 */
#include "presentation/items/WeaponViews.h"

#include "presentation/items/ItemViewCounts.h"

#include "battle/BattleFlag.h"
#include "battle/BattleManager.h"
#include "battle/DelayedCall.h"
#include "battle/audio/BattleAudio.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "character/core/WeaponItem.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/sound_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/GameObjectUtil.h"
#include "core/Log.h"
#include "core/TransformUtil.h"
#include "ecs/EntityWorldHost.h"
#include "engine/LayerMask.h"
#include "engine/Time.h"
#include "platform/SoundEngine.h"
#include "settings/GameLayers.h"
#include "settings/ViewObjectComponent.h"
#include "ui/AudioHelper.h"

namespace kestrel::presentation {

namespace {

int Hash(const char* name) { return engine::Animator::StringToHash(name); }

/// An effect kept where it was spawned under a new parent, on the parent's layer.
void Adopt(const engine::Ref<engine::GameObject>& effect, const engine::Ref<engine::Transform>& parent) {
  effect->transform()->SetParent(parent, true);
  // Reparenting does not change an object's layer, so without this the effect would still be drawn
  // on the layer it was spawned with.
  GameObjectUtil::SetLayerRecursively(effect, parent->gameObject()->layer());
}

}  // namespace

// ---- WeaponView ----

WeaponView::~WeaponView() {
  // A pending stop would call into a view that is gone (none is pending once the view was destroyed).
  if (stopHandle_ > 0) battle::DelayedCall::Cancel(stopHandle_);
}

character::WeaponItem* WeaponView::GetWeaponItem() const {
  character::AttachableItem* item = GetPartsItem();
  return item ? &dynamic_cast<character::WeaponItem&>(*item) : nullptr;
}

engine::Vector3 WeaponView::ToVector3(const config::FloatArray& values) {
  const std::array<float, 3> v = config::ThreeVector(values);
  return {v[0], v[1], v[2]};
}

// A match nested under an earlier child wins over a direct child that comes later: with children A
// and X, where A also holds an X, the result is the X inside A. Names are compared whole and
// case-sensitively.
engine::Ref<engine::Transform> WeaponView::FindChildRecursive(const engine::Ref<engine::Transform>& root,
                                                              std::string_view name) {
  if (!root) return nullptr;
  for (int i = 0; i < root->childCount(); ++i) {
    engine::Ref<engine::Transform> child = root->GetChild(i);
    if (child->name() == name) return child;
    if (engine::Ref<engine::Transform> hit = FindChildRecursive(child, name)) return hit;
  }
  return nullptr;
}

engine::Ref<engine::Transform> WeaponView::GetMuzzle() {
  if (muzzle_) return muzzle_;
  muzzle_ = TransformUtil::FindDeep(transform(), kMuzzleName);
  if (!muzzle_) Log::ErrorFormatWithContext(this, "WeaponView: {0} has no '{1}' child", gameObject()->name(), kMuzzleName);
  return muzzle_;
}

engine::Ref<engine::Transform> WeaponView::GetShellPoint() {
  if (shellPoint_) return shellPoint_;
  shellPoint_ = FindChildRecursive(transform(), kShellPointName);
  if (!shellPoint_) {
    Log::ErrorFormatWithContext(this, "WeaponView: {0} has no '{1}' child; shells leave from the weapon itself",
                                gameObject()->name(), kShellPointName);
    // Storing the fallback makes the early return above succeed from now on, which is what keeps
    // the search and the error to a single time.
    shellPoint_ = transform();
  }
  return shellPoint_;
}

// Without a muzzle the identity matrix leaves world coordinates as they are, so callers need no
// null check but get values that are not relative to the gun.
engine::Matrix4x4 WeaponView::GetMuzzleInverseMatrix() {
  engine::Ref<engine::Transform> muzzle = GetMuzzle();
  return muzzle ? muzzle->worldToLocalMatrix() : engine::Matrix4x4::identity();
}

WeaponView::ShownCounts& WeaponView::Shown() {
  static ShownCounts counts;
  return counts;
}

void WeaponView::OnShot(int kind, bool quick) {
  const int frame = engine::Time::frameCount();
  // The stored frame starts at -1, so a shot in frame 0 still passes.
  if (lastShotFrame_ >= frame) return;
  lastShotFrame_ = frame;
  // The sound comes before the effect checks, so a gun without an effect root, or with effects
  // switched off, still runs its fire loop.
  UpdateFireSound(kind, quick);
  if (!EffectRoot || !battle::EffectSpawner::Enabled) return;
  ++Shown().shots;
  lastShotTime_ = engine::Time::time();
  character::WeaponItem* item = GetWeaponItem();
  character::Character* c = GetCharacter();
  const config::WeaponRow* row = item ? item->GetWeaponRow() : nullptr;
  // EjectShell makes its own checks on row and character, so it can run ahead of the return below.
  EjectShell(row);
  if (!row || !c) return;
  const bool first = c->IsViewInFirstMode();
  // The first-person view takes its own effect whatever the aim weight. Seen from outside, a
  // weight of 0.85 picks the aimed effect, while exactly 0.8 still picks the plain one.
  const int muzzleId = first                            ? row->GetFirstPersonShotEffectId()
                       : c->GetWeight() > kAimedWeight ? row->GetAimedShotEffectId()
                                                        : row->GetShotEffectId();
  const int secondId = first ? row->GetFirstPersonSecondShotEffectId() : row->GetSecondShotEffectId();
  if (engine::Ref<engine::GameObject> effect =
          battle::EffectSpawner::PlayConfiguredEffect(muzzleId, engine::Vector3(), engine::Quaternion::identity())) {
    // The effect was spawned at the world origin and Adopt keeps that world pose, so the local
    // reset has to follow the reparenting. The second effect below is spawned at the root's own
    // pose and needs no reset.
    Adopt(effect, EffectRoot);
    TransformUtil::ResetLocal(effect->transform());
    ++Shown().muzzleEffects;
  }
  // The counter rises only when a second effect really spawned. Starting from 0, two shots spawn
  // one each and the third finds 2 and stops here, until ResetBurst sets the count back.
  if (shotCounter_ > 1) return;
  if (engine::Ref<engine::GameObject> effect =
          battle::EffectSpawner::PlayConfiguredEffect(secondId, EffectRoot->position(), EffectRoot->rotation())) {
    Adopt(effect, EffectRoot);
    ++shotCounter_;
  }
}

void WeaponView::ResetBurst() {
  if (shotCounter_ <= 1) return;
  character::WeaponItem* item = GetWeaponItem();
  const float interval = item ? item->GetShotInterval() : 0.0f;
  // With a shot interval of 0.1 s the count goes back to 0 once more than 0.2 s have passed since
  // the last shot. Without an item the interval counts as 0, leaving just the gap.
  if (engine::Time::time() - lastShotTime_ > interval + kBurstGap) shotCounter_ = 0;
}

// Works as a timer that each automatic shot restarts: the pending stop is cancelled and a new one
// scheduled. With an item delay of 0.05 s, a normal shot ends the loop 0.15 s later and a quick
// one 0.12 s later, unless another shot comes first.
void WeaponView::UpdateFireSound(int kind, bool quick) {
  character::WeaponItem* item = GetWeaponItem();
  character::Character* c = item ? item->GetCharacter() : nullptr;
  if (kind != kLoopShotKind || !c) return;
  const float delay = (quick ? kQuickStopDelay : kStopDelay) + item->GetLoopStopDelay();
  battle::DelayedCall::Cancel(stopHandle_);
  if (!loopStarted_) {
    // Set before the event and emitter are checked, so a gun with no loop event does not try again
    // on every shot, and its tail is still scheduled.
    loopStarted_ = true;
    const std::string& loop = c->IsViewInFirstMode() ? item->GetLoopEventA() : item->GetLoopEventB();
    if (!loop.empty()) {
      if (engine::Ref<engine::GameObject> emitter = GetSoundEmitter())
        loopPlayingId_ = ui::AudioHelper::PostEvent(loop, emitter);
    }
  }
  // Built once and reused for each shot. It holds a bare pointer to this view, so a scheduled call
  // must be cancelled before the view is gone.
  if (!stopCallback_) stopCallback_ = [this] { StopFireLoop(); };
  battle::DelayedCall::Request request;
  request.Delay = delay;
  request.Call = stopCallback_;
  stopHandle_ = battle::DelayedCall::Schedule(request);
}

void WeaponView::StopFireLoop() {
  // The call has just fired, so its handle is dropped first. From here HasPendingStop is false and
  // the destructor has nothing to cancel.
  stopHandle_ = -1;
  loopStarted_ = false;
  StopLoopSound();
  character::WeaponItem* item = GetWeaponItem();
  character::Character* c = item ? item->GetCharacter() : nullptr;
  if (!c) return;
  // The view mode is read again now, so the tail fits how the character is seen at this moment,
  // even if the mode changed since the loop began.
  const std::string& tail = c->IsViewInFirstMode() ? item->GetTailEventA() : item->GetTailEventB();
  if (tail.empty()) return;
  if (engine::Ref<engine::GameObject> emitter = GetSoundEmitter()) ui::AudioHelper::PostEvent(tail, emitter);
}

// An id of 0 means nothing is playing, so repeated calls do no harm. The scheduled stop is left
// alone and its tail can still play. A loop cut here is not posted again until StopFireLoop or
// AttachToView clears the started flag.
void WeaponView::StopLoopSound() {
  if (loopPlayingId_ == 0) return;
  ui::AudioHelper::StopPlayingId(loopPlayingId_);
  loopPlayingId_ = 0;
}

void WeaponView::EjectShell(const config::WeaponRow* row) {
  character::WeaponItem* item = GetWeaponItem();
  character::Character* c = item ? item->GetCharacter() : nullptr;
  if (!row || !c || c->IsViewInFirstMode() || row->GetAttachedEffectId() <= 0) return;
  engine::Ref<engine::Transform> point = GetShellPoint();
  const int layer = engine::LayerMask::NameToLayer(kEffectLayerName);
  engine::Ref<engine::GameObject> shell = battle::EffectSpawner::PlayConfiguredEffect(
      row->GetAttachedEffectId(), point->position(), point->rotation(),
      layer >= 0 ? std::optional<int>(layer) : std::nullopt);
  if (!shell) return;
  ++Shown().shells;
  shell->transform()->SetParent(point, true);
  // The configured offset and rotation are relative to the shell point, so they are written only
  // after the shell has become its child.
  shell->transform()->SetLocalPosition(ToVector3(row->GetAttachedEffectOffset()));
  shell->transform()->SetLocalRotation(engine::Quaternion::Euler(ToVector3(row->GetAttachedEffectRotation())));
}

void WeaponView::RegisterComponentRecord() {
  character::Character* c = GetCharacter();
  if (!c || c->IsViewInFirstMode()) return;
  engine::Ref<engine::Animator> animator = GetComponent<engine::Animator>();
  if (!animator || !ecs::EntityWorldHost::IsAlive(EntityRef())) return;
  ecs::EntityWorldHost::SetComponent(EntityRef(), std::make_shared<settings::ViewObjectComponent>(animator));
}

void WeaponView::UpdateVisibility() {
  if (!ShouldShow()) StopLoopSound();
  PartsEquipmentView::UpdateVisibility();
}

void WeaponView::AttachToView() {
  PartsEquipmentView::AttachToView();
  StopLoopSound();
  // Clearing the flag lets the next automatic shot post the loop afresh. Otherwise a loop stopped
  // by the line above would stay silent until the pending stop had run.
  loopStarted_ = false;
}

void WeaponView::Refresh() {
  OnActionChanged();
  OnEquipmentChanged();
  RegisterComponentRecord();
}

void WeaponView::OnEnable() {
  PartsEquipmentView::OnEnable();
  StopLoopSound();
}

void WeaponView::OnDestroy() {
  StopLoopSound();
  battle::DelayedCall::Cancel(stopHandle_);
  PartsEquipmentView::OnDestroy();
}

// ---- AnimatedWeaponView ----

const AnimatedWeaponView::Params& AnimatedWeaponView::P() {
  // The hashes are computed once, on first use. The values are matched to the fields of Params by
  // position alone, and since they are all ints, a swapped pair would compile and drive the wrong
  // parameter.
  static const Params p{Hash("ActionStart"), Hash("WeaponAction"), Hash("ItemEmpty"),  Hash("PlanarX"),
                        Hash("AimWeight"),   Hash("FireTrigger"),  Hash("ActionSpeed"), Hash("InAction")};
  return p;
}

// One set is shared by all views of this class. The index is the posture number that PostureOf
// returns, so the order of the names must match its cases.
SharedLayerIds<6>& AnimatedWeaponView::LayerIds() {
  static SharedLayerIds<6> ids({kLayerNames[0], kLayerNames[1], kLayerNames[2], kLayerNames[3], kLayerNames[4],
                                kLayerNames[5]});
  return ids;
}

// Two pairs of states share a posture: 18 and 27 both give 4, which LayerIds maps to the fifth
// layer name. A result of -1 tells BlendLayers to keep the current blend target.
int AnimatedWeaponView::PostureOf(int32_t s) {
  switch (s) {
    case 1: return 0;
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    case 18: case 27: return 4;
    case 19: case 28: return 5;
    default: return -1;
  }
}

bool AnimatedWeaponView::IsRestAction(int id) {
  return id == 1 || id == 2 || id == 6 || id == 29 || (id >= 45 && id <= 50) || (id >= 56 && id <= 61);
}

void AnimatedWeaponView::Awake() {
  WeaponView::Awake();
  if (engine::Ref<engine::Animator> animator = GetAnimator()) {
    LayerIds().Resolve(*animator);
    // A layer the controller lacks (-1) gets no slot: the blender never addresses it.
    auto slots = std::make_shared<AnimatorLayerGroupList>();
    for (int i = 0; i < 6; ++i) {
      if (LayerIds().Get(i) >= 0) slots->push_back(std::make_shared<AnimatorLayerGroup1>(LayerIds().Get(i)));
    }
    blender_ = std::make_unique<AnimatorLayerFader>(animator, std::move(slots));
  }
  if (EffectRoot) GetBones().push_back(EffectRoot);
}

bool AnimatedWeaponView::GetItemState() const {
  character::WeaponItem* item = GetWeaponItem();
  // Without an item the state counts as true, so ApplyItemState writes 0 to ItemEmpty and plays
  // nothing.
  return !item || !item->HasColumn22() || item->GetStateBlock().Flag;
}

void AnimatedWeaponView::Refresh() {
  OnActionChanged();
  OnEquipmentChanged();
  RegisterComponentRecord();
  ApplyPlanarX();
  BlendLayers(0);
  const bool state = GetItemState();
  // Passing the state as the notify flag too keeps a refresh silent: a true state has no empty
  // sound to play, and a false one arrives with notify off. The animator is still brought up to
  // date.
  ApplyItemState(state, state);
}

void AnimatedWeaponView::Subscribe(character::Character* c) {
  WeaponView::Subscribe(c);
  c->PlanarVectorChanged.Add(Handler<>::Bind<&AnimatedWeaponView::ApplyPlanarX>(*this));
  c->MotionStateChanged.Add(Handler<int32_t>::Bind<&AnimatedWeaponView::OnMotionStateChanged>(*this));
}

void AnimatedWeaponView::Unsubscribe(character::Character* c) {
  // The handlers added in Subscribe must be removed here one for one, with the same method and
  // object, or the character would go on calling a view that no longer follows it.
  WeaponView::Unsubscribe(c);
  c->PlanarVectorChanged.Remove(Handler<>::Bind<&AnimatedWeaponView::ApplyPlanarX>(*this));
  c->MotionStateChanged.Remove(Handler<int32_t>::Bind<&AnimatedWeaponView::OnMotionStateChanged>(*this));
}

void AnimatedWeaponView::OnActionChanged() {
  WeaponView::OnActionChanged();
  engine::Ref<engine::Animator> animator = GetAnimator();
  character::Character* c = GetCharacter();
  if (!animator || !c) return;
  const int id = c->GetActionId();
  const bool active = animator->isActiveAndEnabled();
  if (active) {
    animator->ResetTrigger(P().ActionStart);
    animator->SetInteger(P().WeaponAction, id);
    animator->SetTrigger(P().ActionStart);
    animator->SetBool(P().InAction, !IsRestAction(id));
  }
  // Rest is not enough here: action 1 seen from outside shows the objects, while 6 and 29 hide
  // them although they are rest actions. This also runs with an inactive animator, because the
  // objects do not depend on it.
  SetObjectsActive(!c->IsViewInFirstMode() && id != 6 && id != 29 && IsRestAction(id));
  if (active) animator->SetFloat(P().ActionSpeed, c->GetInverseScale());
}

void AnimatedWeaponView::OnShot(int kind, bool quick) {
  WeaponView::OnShot(kind, quick);
  // Raised even when the base ignored the call as a repeat within the frame. A trigger is a flag
  // and not a count, so such a repeat does not queue a second shot animation.
  if (engine::Ref<engine::Animator> animator = GetAnimator()) animator->SetTrigger(P().FireTrigger);
}

// The aim weight is read every frame, unlike the action, planar movement and motion state, which
// are pushed by events.
void AnimatedWeaponView::Update() {
  WeaponView::Update();
  character::Character* c = GetCharacter();
  if (engine::Ref<engine::Animator> animator = GetAnimator(); animator && c)
    animator->SetFloat(P().AimWeight, c->GetWeight());
  if (blender_) blender_->Update();
}

void AnimatedWeaponView::ApplyPlanarX() {
  engine::Ref<engine::Animator> animator = GetActiveAnimator();
  character::Character* c = GetCharacter();
  if (animator && c) animator->SetFloat(P().PlanarX, c->GetPlanarVectorRef().x);
}

void AnimatedWeaponView::BlendLayers(float duration) {
  character::Character* c = GetCharacter();
  if (!blender_ || !c) return;
  const int posture = PostureOf(c->GetMotionState());
  if (posture < 0) return;
  const int layer = LayerIds().Get(posture);
  // Awake made no slot for a layer the controller lacks, so such a posture must not reach the
  // blender.
  if (layer < 0) return;
  blender_->SetTarget(layer, duration);
  ++ItemViewCounters().weaponPostureBlends;
}

void AnimatedWeaponView::SetObjectsActive(bool active) {
  for (const engine::Ref<engine::GameObject>& o : Objects) {
    if (o) o->SetActive(active);
  }
}

void AnimatedWeaponView::ApplyItemState(bool notify, bool state) {
  engine::Ref<engine::Animator> animator = GetAnimator();
  if (!animator) return;
  animator->SetInteger(P().ItemEmpty, state ? 0 : 1);
  character::Equipment* item = GetItem();
  character::Character* c = GetCharacter();
  if (state || !notify || !item || !c) return;
  item->GetSoundSet().EachActionSound(
      c->IsViewInFirstMode(), settings::EquipmentSoundSet::kExtraKey, 1.0f,
      [this](const config::ConfigRow80&, const settings::EquipmentSoundSet::Play& play) {
        battle::BattleAudio::PlayWithValue(play.EventId, gameObject(), play.Value);
        return true;
      });
}

void AnimatedWeaponView::OnChamberChanged(bool previous, bool current) {
  // Repeated notices of the same state are dropped, so the empty sound plays on the change from
  // true to false and not again while the chamber stays empty. The change back only resets the
  // parameter.
  if (previous != current) ApplyItemState(true, current);
}

// ---- AimingWeaponView ----

const AimingWeaponView::Params& AimingWeaponView::P() {
  static const Params p{Hash("AimYaw"),        Hash("AimPitch"),    Hash("ActionId"),   Hash("FireTrigger"),
                        Hash("ActionTrigger"), Hash("SpecialPose"), Hash("ActionSpeed")};
  return p;
}

void AimingWeaponView::Bind(character::Equipment* item) {
  if (SubPart) {
    // RestoreSubPart writes this pose back, so the sub-part must sit at its resting place on the
    // gun when an item is bound.
    SubPartRestPosition = SubPart->localPosition();
    SubPartRestRotation = SubPart->localRotation();
  }
  WeaponView::Bind(item);
  // Needs the item that the base bind has just stored, since the controller is read from it.
  ApplyMainController();
}

void AimingWeaponView::Refresh() {
  OnActionChanged();
  OnEquipmentChanged();
  RegisterComponentRecord();
  UpdateSpecialPose();
  UpdateAimParameters();
}

void AimingWeaponView::OnShot(int kind, bool quick) {
  WeaponView::OnShot(kind, quick);
  if (engine::Ref<engine::Animator> animator = GetAnimator()) animator->SetTrigger(P().FireTrigger);
}

void AimingWeaponView::Resubscribe(character::Character* previous) {
  WeaponView::Resubscribe(previous);
  if (previous) {
    if (engine::Ref<engine::Animator> animator = GetAnimator()) {
      // The gun leaves its former character, so that character's pose and action are cleared. The
      // trigger makes the animator react to action 0.
      animator->SetBool(P().SpecialPose, false);
      animator->SetInteger(P().ActionId, 0);
      animator->SetTrigger(P().ActionTrigger);
    }
    if (HasSoundEmitter()) {
      PostViewSounds(false);
      PostViewSounds(true);
    }
  }
  // Without a character nothing would bring back a sub-part left under the former character's
  // view, so it returns to the gun here.
  if (!GetCharacter()) RestoreSubPart();
  else RefreshGuarded();
}

void AimingWeaponView::Subscribe(character::Character* c) {
  WeaponView::Subscribe(c);
  c->MotionStateChanged.Add(Handler<int32_t>::Bind<&AimingWeaponView::OnMotionStateChanged>(*this));
  c->AimOffsetChanged.Add(Handler<>::Bind<&AimingWeaponView::UpdateAimParameters>(*this));
}

void AimingWeaponView::Unsubscribe(character::Character* c) {
  WeaponView::Unsubscribe(c);
  c->MotionStateChanged.Remove(Handler<int32_t>::Bind<&AimingWeaponView::OnMotionStateChanged>(*this));
  c->AimOffsetChanged.Remove(Handler<>::Bind<&AimingWeaponView::UpdateAimParameters>(*this));
}

void AimingWeaponView::OnActionChanged() {
  WeaponView::OnActionChanged();
  character::Character* c = GetCharacter();
  engine::Ref<engine::Animator> animator = GetAnimator();
  if (!GetItem() || !c || !animator) return;
  animator->SetInteger(P().ActionId, c->GetActionId());
  animator->SetTrigger(P().ActionTrigger);
  animator->SetFloat(P().ActionSpeed, c->GetInverseScale());
  // An update by zero seconds makes the animator evaluate the new parameters at once, so action 3
  // begins in this call and not at the next animation update.
  if (c->GetActionId() == 3) animator->Update(0);
}

void AimingWeaponView::ApplyMainController() {
  character::WeaponItem* item = GetWeaponItem();
  engine::Ref<engine::Animator> animator = GetAnimator();
  if (item && animator) AnimatorUtil::SetController(animator, item->GetViewController());
}

void AimingWeaponView::ApplySpecialController() {
  character::WeaponItem* item = GetWeaponItem();
  engine::Ref<engine::Animator> animator = GetAnimator();
  if (item && animator) AnimatorUtil::SetController(animator, item->GetSpecialPoseController());
}

// Each case other than the special pose seen from outside leads to the restore, including a
// missing character and the first-person view.
void AimingWeaponView::PlaceSubPart() {
  character::Character* c = GetCharacter();
  if (c && c->GetMotionState() == kSpecialPoseState && !c->IsViewInFirstMode()) MoveSubPartToView();
  else RestoreSubPart();
}

void AimingWeaponView::MoveSubPartToView() {
  if (!SubPart) return;
  SubPart->SetParent(GetAttachParent(), true);
  SubPart->SetLocalRotation(engine::Quaternion::identity());
  SubPart->SetLocalPosition(engine::Vector3());
  ApplySpecialController();
  // The layer does not follow the parent, so the move sets it by hand and RestoreSubPart has to
  // set the gun's layer again.
  GameObjectUtil::SetLayerRecursively(SubPart->gameObject(), settings::GameLayers::Get(2));
}

void AimingWeaponView::RestoreSubPart() {
  if (!SubPart) return;
  // The parent must change before the pose is written. The rest values are local to the gun, and
  // reparenting with the world pose kept would recompute them if they were set first.
  SubPart->SetParent(GetCachedTransform(), true);
  SubPart->SetLocalPosition(SubPartRestPosition);
  SubPart->SetLocalRotation(SubPartRestRotation);
  ApplyMainController();
  GameObjectUtil::SetLayerRecursively(SubPart->gameObject(), settings::GameLayers::Get(1));
}

void AimingWeaponView::UpdateSpecialPose() {
  PlaceSubPart();
  character::Character* c = GetCharacter();
  engine::Ref<engine::Animator> animator = GetAnimator();
  if (GetItem() && c && animator) animator->SetBool(P().SpecialPose, c->GetMotionState() == kSpecialPoseState);
}

void AimingWeaponView::UpdateAimParameters() {
  character::Character* c = GetCharacter();
  if (!GetItem() || !c) {
    Log::ErrorFormatWithContext(this, "AimingWeaponView: {0} has no item to aim", gameObject()->name());
    return;
  }
  engine::Ref<engine::Animator> animator = GetAnimator();
  if (!animator) {
    Log::ErrorFormatWithContext(this, "AimingWeaponView: {0} has no animator to aim", gameObject()->name());
    return;
  }
  const engine::Vector3 e = c->GetAimRotationA().eulerAngles();
  // Euler angles come as 0 to 360, so the upper half is folded to negative values: a yaw of 270
  // becomes -90 and is sent as -1. Without the fold, a slight turn to one side would read as
  // almost a full circle.
  const float yaw = e.y > 180 ? e.y - 360 : e.y;
  const float pitch = e.x > 180 ? e.x - 360 : e.x;
  animator->SetFloat(P().AimYaw, yaw / 90);
  // The negative divisor flips the sign: an x angle of 330 folds to -30 and is sent as about 0.33,
  // while 30 is sent as about -0.33.
  animator->SetFloat(P().AimPitch, pitch / -90);
  ++ItemViewCounters().weaponAimFeeds;
}

void AimingWeaponView::StopLoopWhenHidden() {
  if (!ShouldShow()) StopLoopSound();
}

// ---- ScopedWeaponView ----

ScopedWeaponView::~ScopedWeaponView() { StopListening(); }

character::LinkedWeaponItem* ScopedWeaponView::GetScopedItem() const {
  character::WeaponItem* item = GetWeaponItem();
  return item ? &dynamic_cast<character::LinkedWeaponItem&>(*item) : nullptr;
}

// Removes the handler from the character it was added to, which may no longer be the one
// GetCharacter returns. Clearing the pointer makes later calls from Release, OnDestroy or the
// destructor do nothing.
void ScopedWeaponView::StopListening() {
  if (listened_) listened_->BlockedStateChanged.Remove(Handler<>::Bind<&ScopedWeaponView::OnBlockedChanged>(*this));
  listened_ = nullptr;
}

void ScopedWeaponView::Bind(character::Equipment* item) {
  AnimatedWeaponView::Bind(item);
  // Ends the earlier subscription before a new one is made, so binding again never leaves two
  // handlers or one on a former character.
  StopListening();
  if (character::Character* c = GetCharacter()) {
    c->BlockedStateChanged.Add(Handler<>::Bind<&ScopedWeaponView::OnBlockedChanged>(*this));
    listened_ = c;
  }
  const bool noSight = !item || item->GetThirdPart() == nullptr;
  for (const engine::Ref<engine::GameObject>& o : ScopeHiddenObjects) {
    if (o) o->SetActive(noSight);
  }
}

void ScopedWeaponView::Release() {
  StopListening();
  AnimatedWeaponView::Release();
}

void ScopedWeaponView::OnDestroy() {
  // A raised signal is dropped with the view that raised it.
  SetScopeSignal(false);
  StopListening();
  AnimatedWeaponView::OnDestroy();
}

void ScopedWeaponView::Update() {
  AnimatedWeaponView::Update();
  UpdateScope();
}

void ScopedWeaponView::UpdateVisibility() {
  WeaponView::UpdateVisibility();
  UpdateScope();
}

bool ScopedWeaponView::IsScoping() const {
  character::Character* c = GetCharacter();
  character::LinkedWeaponItem* item = GetScopedItem();
  if (!c || !item || c->IsBlocked() || c->IsViewInFirstMode()) return false;
  character::Equipment* shown = c->GetSelectedEquipment();
  // The selected equipment is matched by slot id and not by pointer, and the linked weapon must
  // also be in mode 1.
  if (!shown || shown->GetSlotId() != item->GetSlotId() || item->GetMode() != 1) return false;
  return item->IsViewShown();
}

void ScopedWeaponView::UpdateScope() {
  const bool scoping = IsScoping();
  // The character is known to exist here, because IsScoping returns false without one. At a weight
  // of 0.7 the sight part is hidden but no signal is up; from 0.9 on both apply. When scoping ends
  // the weight counts as 0 and both are undone.
  const float weight = scoping ? GetCharacter()->GetWeight() : 0.0f;
  SetScopeSignal(scoping && weight >= kSignalWeight);
  SetThirdPartHidden(scoping && weight >= kHideWeight);
}

void ScopedWeaponView::SetScopeSignal(bool on) {
  // Only changes pass, so the per-frame calls from UpdateScope do not set the shared signal again
  // and again.
  if (on == scopeSignalOn_) return;
  character::Character* c = GetCharacter();
  // The drop goes to the team the raise went to.
  if (on) signalTeam_ = c ? c->GetTeamId() : 0;
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) {
    manager->GetScopeSignal().Set(on, signalTeam_);
    // The battle-wide equipment flag stays on while any team still aims through a scope.
    if (battle::BattleFlagBroadcaster* flag = battle::BattleFlagBroadcaster::OfManager()) {
      // Read after this view's own change. If teams 1 and 2 are both up and team 1 drops, the
      // result is still 1 and the flag stays on.
      const int up = manager->GetScopeSignal().AnyUp() ? 1 : 0;
      // Must come before the Set below: it counts changes from off to on, and afterwards the flag
      // would already read as on.
      if (up && !flag->IsOn()) ++ItemViewCounters().scopeFlagsRaised;
      flag->Set(up, signalTeam_);
    }
  }
  scopeSignalOn_ = on;
}

void ScopedWeaponView::SetThirdPartHidden(bool hidden) {
  // Acting on changes alone means the part's active state is not written every frame. The new
  // state is noted below even when there is no part or its view is not a component.
  if (hidden == thirdPartHidden_) return;
  character::Equipment* item = GetItem();
  character::WeaponPart* third = item ? item->GetThirdPart() : nullptr;
  if (auto* model = third ? dynamic_cast<engine::Component*>(third->GetView()) : nullptr)
    model->gameObject()->SetActive(!hidden);
  thirdPartHidden_ = hidden;
}

void ScopedWeaponView::OnBlockedChanged() {
  character::Character* c = GetCharacter();
  // Drops the signal at once and does not wait for the next update. Nothing is raised when the
  // block ends, because UpdateScope does that if the character is still aiming.
  if (c && c->IsBlocked()) SetScopeSignal(false);
}

}  // namespace kestrel::presentation
