/*
 * Turns a battle character's state into animator parameters, layer weights, sounds and a display
 * effect for the local view. Tick handles continuous values such as aim weight and locomotion
 * kind, OnPoseSynced smooths the planar vector, and the other On handlers react to single changes.
 * Several paths share memory: the last planar target and two time stamps decide whether a stop
 * transition may play, and the bits of layerFlags_, set by different handlers, select the object
 * layer. Init has to find the pose driver before the anchor is first requested, or the anchor is
 * parented to the view itself.
 */
#include "presentation/views/CharacterLocalView.h"

#include <algorithm>

#include "battle/BattleManager.h"
#include "battle/DelayedCall.h"
#include "battle/effects/EffectSpawner.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/character_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/GameObjectUtil.h"
#include "core/Log.h"
#include "core/TransformUtil.h"
#include "ecs/EntityWorldHost.h"
#include "engine/AnimatorController.h"
#include "engine/Mathf.h"
#include "engine/SkinnedMesh.h"
#include "engine/Time.h"
#include "platform/SoundIds.h"
#include "render/quality/QualityManager.h"
#include "settings/BattleSettings.h"
#include "settings/GameLayers.h"
#include "settings/ViewObjectComponent.h"
#include "ui/AudioHelper.h"

namespace kestrel::presentation {

using character::Equipment;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// The order is a contract: Get stores the hash of name i in the i-th int field, and
// DefaultController pairs name i with type i. An entry moved or added here needs the same change
// in both places.
const char* const CharacterLocalView::ParamIds::kNames[kCount] = {
    "LocomotionKind", "ActionId",      "TransitionKind",    "AimWeight",         "AimState",       "Moving",
    "MoveX",          "MoveY",         "StopX",             "StopY",             "SignalHold",     "ActionTrigger",
    "TransitionTrigger", "MoveSpeed",  "Dead",              "PlaybackScale",     "MotionState",    "LayerBlend",
    "WeaponPartFlag", "ReactionTrigger", "ReactionKind",    "ActionEndTrigger",  "SignalTrigger"};

const CharacterLocalView::ParamIds& CharacterLocalView::ParamIds::Get() {
  static const ParamIds ids = [] {
    ParamIds p{};
    int* fields = &p.LocomotionKind;
    // Treats the struct as a row of kCount ints starting at LocomotionKind, so a field of another
    // type in between would shift the ids after it. The static local makes this run once, on the
    // first call.
    for (int i = 0; i < kCount; ++i) fields[i] = engine::Animator::StringToHash(kNames[i]);
    return p;
  }();
  return ids;
}

// The resolved indices are read through static accessors, so local views share one set and depend
// on controllers with the same layer layout.
void CharacterLocalView::AnimatorLayerIds::Resolve(const engine::Animator& animator) {
  // Looked up in the order second, first, fourth, third.
  ids().Resolve(animator, {1, 0, 3, 2});
}

// Builds one controller in code that has the parameters and layers this view addresses. The static
// pointer keeps it alive, and callers get a reference to that same object.
engine::Ref<engine::RuntimeAnimatorController> CharacterLocalView::DefaultController() {
  static const std::shared_ptr<engine::AnimatorController> controller = [] {
    using Type = engine::AnimatorControllerParameterType;
    auto c = engine::AnimatorController::Create("LocalView");
    // Parallel to kNames: entry 10 makes SignalHold a Bool and entry 11 makes ActionTrigger a
    // Trigger. The type must fit the setter used, for instance Moving is a Float although it is
    // written as 0 or 1.
    static constexpr Type kTypes[ParamIds::kCount] = {
        Type::Int,   Type::Int,     Type::Int,     Type::Float,   Type::Int,   Type::Float,   Type::Float,
        Type::Float, Type::Float,   Type::Float,   Type::Bool,    Type::Trigger, Type::Trigger, Type::Float,
        Type::Bool,  Type::Float,   Type::Int,     Type::Float,   Type::Bool,  Type::Trigger, Type::Int,
        Type::Trigger, Type::Trigger};
    for (int i = 0; i < ParamIds::kCount; ++i) c->AddParameter(ParamIds::kNames[i], kTypes[i]);
    // Each layer gets a state named kBlockedState, the one RefreshPresentation cross-fades to.
    for (const char* layer : AnimatorLayerIds::kNames) c->AddState(c->AddLayer(layer, 1.0f), kBlockedState);
    return c;
  }();
  return engine::Ref<engine::RuntimeAnimatorController>(controller.get());
}

namespace {

const CharacterLocalView::ParamIds& P() { return CharacterLocalView::ParamIds::Get(); }

const settings::BattleSettings::CharacterViewGroup& ViewSettings() {
  return settings::BattleSettings::GetInstance().CharacterViews;
}

// Both ends are included.
bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }
bool InList(int v, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), v) != list.end(); }

// Motion states in which the planar target is taken as zero.
bool StillTarget(int s) {
  // Applied in UpdatePlanarMotion alone. UpdateLocomotionKind tests the raw move target, so state
  // 35 can still count as moving there while its planar target is zero.
  return InRange(s, 6, 11) || InRange(s, 20, 26) || InRange(s, 29, 35) || InRange(s, 37, 40) ||
         InRange(s, 42, 45) || InRange(s, 47, 50);
}
// Motion states without a stop transition.
bool NoStopState(int s) {
  return s == 6 || InRange(s, 9, 21) || InRange(s, 27, 30) || InRange(s, 37, 41) || s == 50;
}
bool StateLoopState(int s) { return InRange(s, 42, 46) || s == 48; }

}  // namespace

CharacterLocalView::CharacterLocalView() : layerFlags_(0) { (void)P(); }

CharacterLocalView::Tally& CharacterLocalView::GetTally() {
  static Tally tally;
  return tally;
}

CharacterLocalView::~CharacterLocalView() {
  // The pending call holds a raw this pointer, so it must not outlive the view.
  if (!ProcessExiting()) battle::DelayedCall::Cancel(signalHandle_);
}

// ---- animator writes (a missing or inactive animator skips the step) ----

void CharacterLocalView::SetInt(int id, int v) {
  // A skipped write is not queued for later, which is why Attach activates the object before it
  // writes.
  if (AnimatorReady()) animator_->SetInteger(id, v);
}
void CharacterLocalView::SetFloat(int id, float v) {
  if (AnimatorReady()) animator_->SetFloat(id, v);
}
void CharacterLocalView::SetBool(int id, bool v) {
  if (AnimatorReady()) animator_->SetBool(id, v);
}
void CharacterLocalView::Trigger(int id) {
  if (AnimatorReady()) animator_->SetTrigger(id);
}

// ---- lifecycle ----

void CharacterLocalView::Init() {
  poseTarget_ = GetComponent<PoseOffsetDriver>();
  // Passing true includes inactive children, so parts hidden at this moment are found too.
  SetRenderers(GetComponentsInChildren<engine::Renderer>(true));
  std::vector<engine::Ref<engine::Renderer>> skinned;
  for (const auto& r : GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) skinned.emplace_back(r);
  SetSkinnedRenderers(std::move(skinned));
  for (const auto& t : GetComponentsInChildren<engine::Transform>(true)) {
    const std::string& name = t->name();
    if (name == kEmitterBone) {
      SetEmitterBone(t);
    } else if (name == kFourthBone) {
      SetFourthBone(t);
    } else if (name == kHeldBone) {
      SetHeldBone(t);
    } else if (name == kSecondBone) {
      SetSecondBone(t);
    }
  }
}

void CharacterLocalView::Awake() {
  CharacterViewBase::Awake();
  SetAnimator(GetComponentInChildren<engine::Animator>(true));
  if (animator_) {
    // Without this, disabling the object would reset the animator's parameters and states, while
    // values such as Dead are written only when they change.
    animator_->SetKeepAnimatorControllerStateOnDisable(true);
    AnimatorLayerIds::Resolve(*animator_);
  }
  // The anchor is made on first use under the pose target (found by Init); it starts turned around.
  defaultAnchorRotation_ = anchor_ ? anchor_->localRotation() : Quaternion::Euler(0, 180, 0);
}

void CharacterLocalView::OnEnable() {
  // One entity lives per enabled period. It is created before the base class enables and destroyed
  // after the base class disables.
  if (!ProcessExiting()) entity_ = ecs::EntityWorldHost::GetWorld().CreateEntity();
  CharacterViewBase::OnEnable();
  layerFlags_.AddChanged(Callback<>::Bind<&CharacterLocalView::ApplyLayerFlags>(*this));
}

void CharacterLocalView::OnDisable() {
  layerFlags_.RemoveChanged(Callback<>::Bind<&CharacterLocalView::ApplyLayerFlags>(*this));
  CharacterViewBase::OnDisable();
  if (!ProcessExiting() && ecs::EntityWorldHost::IsAlive(entity_)) ecs::EntityWorldHost::GetWorld().DestroyEntity(entity_);
  entity_ = {};
  // A loop still playing is ended here, since OnMotionStateSound may not run again to stop it.
  if (stateLoopPlaying_ && !ProcessExiting()) StopStateLoop();
}

// Creates the anchor once and then returns the same transform. Its parent is chosen at that moment
// and is not revised if the pose target changes.
engine::Ref<engine::Transform> CharacterLocalView::GetAnchor() {
  if (!anchor_) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create(kAnchorName);
    engine::Ref<engine::Transform> parent = poseTarget_ ? poseTarget_->transform() : transform();
    go->transform()->SetParent(parent, false);
    TransformUtil::ResetLocal(go->transform());
    go->transform()->SetLocalRotation(Quaternion::Euler(0, 180, 0));
    anchor_ = go->transform();
  }
  return anchor_;
}

engine::Vector3 CharacterLocalView::GetEyePosition() { return GetAnchor()->position(); }
engine::Quaternion CharacterLocalView::GetEyeRotation() { return GetAnchor()->rotation(); }

std::vector<character::BoneRef> CharacterLocalView::GetBones() {
  Log::Error("CharacterLocalView: hit transforms are not supported by the local view");
  return {};
}

int32_t CharacterLocalView::GetHitPart(engine::Ref<engine::Component>) {
  Log::Error("CharacterLocalView: hit zones are not supported by the local view");
  return 0;
}

void CharacterLocalView::ApplyLayerFlags() {
  // Bit 2 comes from the motion state, bit 1 from the action and bit 4 from the selected item. The
  // whole hierarchy is moved, because layers are a property of each object and are not inherited.
  const bool normal = layerFlags_.Has(2) || layerFlags_.Has(1 | 4);
  GameObjectUtil::SetLayerRecursively(gameObject(), settings::GameLayers::Get(normal ? 0 : 2));
}

void CharacterLocalView::Attach(character::Character* character) {
  // Activation comes first: OnEnable creates the entity used at the end of this method, and the
  // parameter write below is skipped on an inactive animator.
  gameObject()->SetActive(true);
  layerFlags_.ClearAll();
  // The cache and the parameter are zeroed together. UpdateLocomotionKind writes only when the
  // kind differs from the cache, so resetting just one would leave the animator on a stale kind.
  locomotionCache_ = 0;
  SetInt(P().LocomotionKind, 0);
  CharacterViewBase::Attach(character);
  // The planar step and the locomotion kind read the move target; its own still states zero it.
  SetMoveTargetTracking(true);
  ++GetTally().attached;
  // Entity systems reach the view through its animator, the fixed component of every local view prefab.
  if (ecs::EntityWorldHost::IsAlive(entity_))
    ecs::EntityWorldHost::SetComponent(entity_, std::make_shared<settings::ViewObjectComponent>(
                                                    engine::Ref<engine::Component>(animator_.get())));
}

void CharacterLocalView::Detach() {
  CharacterViewBase::Detach();
  // Undoes the screen state that Tick keeps writing while a character is attached; 1 is also the
  // strength Tick uses above the threshold.
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) {
    manager->SetOverlayEnabled(false);
    manager->SetTintStrength(1);
  }
}

void CharacterLocalView::RefreshPresentation() {
  CharacterViewBase::RefreshPresentation();
  UpdateAimWeight();
  if (character_->IsBlocked() && AnimatorReady()) {
    // A zero fade with a start offset puts the animation straight at the current progress: at 0.6
    // it enters the state 60 percent in, not from the beginning. Needs an attached character, as
    // character_ is read unchecked.
    animator_->CrossFade(engine::Animator::StringToHash(kBlockedState), 0, animator_->GetLayerIndex(kBlockedLayer),
                         character_->GetDownProgress());
  }
}

void CharacterLocalView::Tick() {
  CharacterViewBase::Tick();
  if (!character_) return;
  ++GetTally().ticks;
  // The move target is refreshed before UpdateLocomotionKind, which reads it to tell moving from
  // standing.
  UpdateMoveTarget();
  UpdateAimWeight();
  UpdateLocomotionKind();
  // The ramp moves a little every frame, so its layer blend is written every frame too.
  UpdateLayerWeights(character_->GetRampValue());
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) {
    manager->SetOverlayEnabled(character_->GetExposedFlag());
    const auto& s = ViewSettings();
    // A display value equal to the threshold already gets the configured intensity.
    manager->SetTintStrength(character_->GetDisplayPair().First <= s.ScreenEffectThreshold ? s.ScreenEffectIntensity
                                                                                            : 1.0f);
  }
}

// ---- aim ----

void CharacterLocalView::UpdateAimWeight() {
  if (!character_) return;
  const float w = character_->GetWeight();
  if (w != storedAimWeight_) {
    // The old weight picks the sound, so it plays on leaving an end, not on reaching one. Going 0,
    // 0.3, 1, 0.8 posts kAimSounds[1] at 0.3, nothing at 1 and kAimSounds[0] at 0.8.
    if (storedAimWeight_ >= 1) {
      ui::AudioHelper::PostEvent(kAimSounds[0], gameObject());
    } else if (storedAimWeight_ <= 0) {
      ui::AudioHelper::PostEvent(kAimSounds[1], gameObject());
    }
    storedAimWeight_ = w;
    UpdateAimPose();
  }
  // Written on each call, not just on a change, so an animator that was not ready earlier catches
  // up. AimState compares exactly: 0 at weight 0, 2 at weight 1, and 1 for anything else, such as
  // 0.4.
  SetFloat(P().AimWeight, w);
  SetInt(P().AimState, w == 0 ? 0 : (w == 1 ? 2 : 1));
}

void CharacterLocalView::UpdateAimPose() {
  if (!poseTarget_ || !character_) return;
  const float w = character_->GetWeight();
  Equipment* item = character_->GetActiveEquipment();
  const std::optional<engine::Matrix4x4> pose = item ? item->GetAimPose() : std::nullopt;
  // No weight, no item or an item without a pose clears the offset, so the previous item's pose
  // does not linger.
  if (w > 0 && pose) {
    engine::Matrix4x4 m = engine::Matrix4x4::identity();
    for (int i = 0; i < 16; ++i) {
      float& e = (&m.m00)[i];
      // Blends each element from identity toward the item's pose: at weight 0.25 an offset of 0.2
      // becomes 0.05. The rotation part is blended the same way, so it is exact at 0 and 1 and
      // approximate in between. The loop needs the 16 floats to lie in a row from m00.
      e = engine::Mathf::LerpUnclamped(e, (&pose->m00)[i], w);
    }
    poseTarget_->ApplyOffset(m);
  } else {
    poseTarget_->ClearOffset();
  }
}

// ---- locomotion ----

int CharacterLocalView::LocomotionKindOf(int s, int action, bool moving) {
  if (s == 1 || s == 26) {
    if (InList(action, {7, 8, 9, 43})) return 2;
    if (InList(action, {12, 13, 22, 32, 33})) return 0;
    return moving ? 2 : 0;
  }
  if (s == 2) return action == 3 || action == 4 ? 0 : 1;
  if (s == 3) return moving ? 3 : 0;
  if (InList(s, {4, 5, 35, 36})) return moving ? 4 : 0;
  if (s == 7 || s == 8) return 6;
  if (s == 9) return 7;
  if (s == 10) return 8;
  if (s == 11) return 9;
  // These two states use their own number as the kind; states 13, 15 and 16 share kind 12 with the
  // first.
  if (s == 12 || s == 50) return s;
  if (InList(s, {13, 15, 16})) return 12;
  if (s == 14 || s == 17) return 11;
  if (InRange(s, 18, 21)) return 10;
  if (InRange(s, 27, 30)) return 22;
  switch (s) {
    case 37: return 13;
    case 38: return 14;
    case 39: return 15;
    case 40: return 16;
    case 41: return 17;
    case 46: return moving ? 20 : 19;
    case 47: return 21;
    case 48: return 19;
    default: break;
  }
  if (InRange(s, 42, 45)) return 18;
  return 0;
}

void CharacterLocalView::UpdateLocomotionKind() {
  // The squared limit corresponds to a length of 0.00001, which filters out rounding noise.
  const bool moving = GetMoveTarget().sqrMagnitude() >= 1e-10f;
  const int kind = LocomotionKindOf(character_->GetMotionState(), character_->GetActionId(), moving);
  if (kind == locomotionCache_) return;
  locomotionCache_ = kind;
  SetInt(P().LocomotionKind, kind);
}

void CharacterLocalView::UpdatePlanarMotion() {
  if (!character_) return;
  const int s = character_->GetMotionState();
  const int action = character_->GetActionId();
  Vector2 target = StillTarget(s) ? Vector2() : GetMoveTarget();
  const float now = BattleNow();
  // Detects the step in which a clear movement ends: the target is now zero, the last one was
  // longer than about 0.71 (0.5 squared), the aim weight is zero, and over a second has passed
  // since the last stop and since leaving state 2.
  if (!NoStopState(s) && !InList(action, {3, 4, 12, 22, 32, 33, 51, 52}) && now - stopTime_ > 1 &&
      now - transitionTime_ > 1 && target.sqrMagnitude() < 1e-10f && lastPlanarTarget_.sqrMagnitude() > 0.5f &&
      engine::Mathf::Approximately(character_->GetWeight(), 0)) {
    // The time is stamped even when the item plays no stop transition, so the one-second pause
    // applies either way.
    stopTime_ = now;
    SetFloat(P().StopX, lastPlanarTarget_.x);
    SetFloat(P().StopY, lastPlanarTarget_.y);
    if (Equipment* item = character_->GetActiveEquipment(); item && item->PlaysStopTransition()) {
      SetInt(P().TransitionKind, 5);
      Trigger(P().TransitionTrigger);
    }
  }
  // Covers a share of the remaining distance per step. At 0.02 seconds the share is 0.2, so a
  // target of 1 is approached as 0.2, then 0.36. The cap makes steps of 0.1 seconds or longer land
  // on the target instead of overshooting.
  const float t = std::min(1.0f, engine::Time::deltaTime() * 10);
  const Vector2 v = character_->GetPlanarVectorRef();
  character_->SetPlanarVector(v + (target - v) * t);
  // Two zero targets in a row are needed, so a single empty step does not drop Moving to 0.
  const bool still = target.sqrMagnitude() < 1e-10f && lastPlanarTarget_.sqrMagnitude() < 1e-10f;
  SetFloat(P().Moving, still ? 0.0f : 1.0f);
  // Must stay last, because the stop test and the still test above both need the previous step's
  // target.
  lastPlanarTarget_ = target;
}

void CharacterLocalView::OnPoseSynced() {
  Note("OnPoseSynced");
  UpdatePlanarMotion();
}

void CharacterLocalView::OnPlanarVectorChanged() {
  Note("OnPlanarVectorChanged");
  if (!character_) return;
  const Vector2 v = character_->GetPlanarVectorRef();
  const int s = character_->GetMotionState();
  // The factor scales the direction parameters, not the speed: a vector of (0.5, 0) gives MoveX
  // 1.0, or 0.4 in states 18 to 21 and 27 to 30, and MoveSpeed 0.5 in both cases.
  const float k = InRange(s, 18, 21) || InRange(s, 27, 30) ? 0.8f : 2.0f;
  SetFloat(P().MoveX, k * v.x);
  SetFloat(P().MoveY, k * v.y);
  SetFloat(P().MoveSpeed, v.magnitude());
  GetTally().peakMoveSpeed = std::max(GetTally().peakMoveSpeed, v.magnitude());
}

void CharacterLocalView::OnFlagCChanged() {
  Note("OnFlagCChanged");
  // Shares the MoveSpeed parameter with OnPlanarVectorChanged, so the later of the two calls wins.
  if (character_) SetFloat(P().MoveSpeed, character_->GetFlagC() ? 0.5f : 1.0f);
}

void CharacterLocalView::OnMotionStateChanged(int32_t p) {
  CharacterViewBase::OnMotionStateChanged(p);
  if (!character_) return;
  const int c = character_->GetMotionState();
  SetInt(P().MotionState, c);
  ++GetTally().motionStates;
  // Holds back the stop transition in UpdatePlanarMotion for one second after leaving state 2.
  if (p == 2 && c != 2) transitionTime_ = BattleNow();
  if (c == 37 || c == 38 || c == 41) {
    layerFlags_.Set(2);
  } else {
    layerFlags_.Clear(2);
  }
  int kind = 0;
  const char* sound = nullptr;
  if (InList(c, {1, 2, 6, 26})) {
    if (p == 3) {
      sound = kSoundG;
      kind = 2;
    }
  } else if (c == 3) {
    if (InList(p, {1, 2, 6, 26})) {
      sound = kSoundH;
      kind = 1;
    }
  } else if (c == 22 || c == 32) {
    sound = kSoundA;
    kind = 3;
  } else if (c == 23 || c == 31) {
    sound = kSoundB;
    kind = 3;
  } else if (c == 24 || c == 34) {
    sound = kSoundC;
    kind = 4;
  } else if (c == 25 || c == 33) {
    sound = kSoundD;
    kind = 4;
  }
  if (sound) ui::AudioHelper::PostEvent(sound, gameObject());
  // Overrides the kind but keeps the sound chosen above: going from 6 to 3 plays kSoundH with kind
  // 6, not 1.
  if (p == 6 && InList(c, {1, 2, 3, 25, 33})) kind = 6;
  if (kind != 0) {
    // The kind is set before the trigger, so that it is in place when the animator acts on the
    // trigger.
    SetInt(P().TransitionKind, kind);
    Trigger(P().TransitionTrigger);
  }
}

void CharacterLocalView::OnActionChanged() {
  if (!character_) {
    CharacterViewBase::OnActionChanged();
    return;
  }
  // The animator parameter serves as the memory of the last action, so it must be read before it
  // is overwritten. An animator that is not ready counts as 0.
  const int previous = AnimatorReady() ? animator_->GetInteger(P().ActionId) : 0;
  const int action = character_->GetActionId();
  ++GetTally().actions;
  if (previous != 0 || action != 0) {
    // Action 37 is stored as 0. Entering it fires the trigger with id 0, and going from 37 to 0
    // then looks like no change and fires nothing.
    SetInt(P().ActionId, action == 37 ? 0 : action);
    Trigger(P().ActionTrigger);
  }
  if (previous == 54 && action == 0) Trigger(P().ActionEndTrigger);
  SetFloat(P().PlaybackScale, character_->GetInverseScale());
  if (InList(action, {10, 12, 13, 17, 22, 23, 32, 33})) {
    layerFlags_.Set(1);
  } else {
    layerFlags_.Clear(1);
  }
  CharacterViewBase::OnActionChanged();
  if (action == 5) ui::AudioHelper::PostEvent(kSoundE, gameObject());
  if (action == 6) ui::AudioHelper::PostEvent(kSoundF, gameObject());
}

// Fades two pairs of layers against each other: at 0.25 the first and third get 0.25, the second
// and fourth 0.75. A negative index marks a layer that was not found and is skipped.
void CharacterLocalView::UpdateLayerWeights(float a) {
  if (!AnimatorReady()) return;
  auto set = [&](int layer, float w) {
    if (layer >= 0) animator_->SetLayerWeight(layer, w);
  };
  set(AnimatorLayerIds::Second(), 1 - a);
  set(AnimatorLayerIds::First(), a);
  set(AnimatorLayerIds::Fourth(), 1 - a);
  set(AnimatorLayerIds::Third(), a);
  SetFloat(P().LayerBlend, a);
}

// ---- reactions ----

void CharacterLocalView::UpdateAttachedObjectVisibility() {
  if (!attachment_ || !character_) return;
  // Visible just for the opening DisplayWindow of action 5, end included, and hidden at once when
  // the character is blocked.
  const bool shown = !character_->IsBlocked() && character_->GetActionId() == 5 &&
                     BattleNow() - character_->GetActionRef().StartTime <= ViewSettings().DisplayWindow;
  if (attachment_->activeSelf() != shown) attachment_->SetActive(shown);
}

void CharacterLocalView::UpdateHeldItemController() {
  if (!character_ || !character_->GetFlagB() || !animator_) return;
  Equipment* item = character_->GetActiveEquipment();
  engine::Ref<engine::RuntimeAnimatorController> controller = item ? item->GetLocalController() : nullptr;
  // Assigning a controller restarts the animator's state machine, so it is done only for a
  // different one. An item without a controller leaves the current one in place.
  if (controller && controller != controller_) {
    animator_->SetRuntimeAnimatorController(controller);
    controller_ = controller;
  }
}

void CharacterLocalView::OnSelectedItemChanged() {
  CharacterViewBase::OnSelectedItemChanged();
  // Matches no weight from 0 to 1, so the next UpdateAimWeight sees a change and rebuilds the pose
  // for the new item even if the weight stood still. It also takes the branch for stored values up
  // to 0 and posts kAimSounds[1].
  storedAimWeight_ = -1;
  Equipment* item = character_ ? character_->GetActiveEquipment() : nullptr;
  // Without an active item, bit 4 and WeaponPartFlag keep their last values.
  if (!item) return;
  if (item->UsesLocalLayer()) {
    layerFlags_.Set(4);
  } else {
    layerFlags_.Clear(4);
  }
  SetBool(P().WeaponPartFlag, item->GetAimPose().has_value());
}

void CharacterLocalView::OnDownStarted() {
  CharacterViewBase::OnDownStarted();
  SetBool(P().Dead, true);
}

void CharacterLocalView::OnRevived() {
  CharacterViewBase::OnRevived();
  SetBool(P().Dead, false);
}

void CharacterLocalView::PlayReaction() {
  SetInt(P().ReactionKind, 5);
  Trigger(P().ReactionTrigger);
}

void CharacterLocalView::OnShot(int32_t signal, bool local) {
  CharacterViewBase::OnShot(signal, local);
  if (signal != 2) return;
  Trigger(P().SignalTrigger);
  StartSignalHold(local);
}

void CharacterLocalView::StartSignalHold(bool local) {
  Equipment* item = character_ ? character_->GetActiveEquipment() : nullptr;
  // With an item hold time of 0.2 the hold lasts 0.27 for a local shot and 0.3 otherwise; without
  // an item just the base delay counts.
  const float delay = (local ? 0.07f : 0.1f) + (item ? item->GetSignalHoldTime() : 0.0f);
  // Replacing the pending end lets a repeated signal extend the hold instead of having it cut off
  // by the earlier call.
  battle::DelayedCall::Cancel(signalHandle_);
  if (!signalHold_) {
    signalHold_ = true;
    SetBool(P().SignalHold, true);
  }
  battle::DelayedCall::Request request;
  request.Delay = delay;
  request.Call = [this] { EndSignalHold(); };
  signalHandle_ = battle::DelayedCall::Schedule(request);
}

void CharacterLocalView::EndSignalHold() {
  signalHold_ = false;
  SetBool(P().SignalHold, false);
  // Drops a trigger the animator has not consumed, so it cannot start the animation after the hold
  // has ended.
  if (AnimatorReady()) animator_->ResetTrigger(P().SignalTrigger);
}

// ---- sounds ----

void CharacterLocalView::SetSoundSurface(int32_t t) {
  CharacterViewBase::SetSoundSurface(t);
  SetSurfaceSwitch(t);
}

void CharacterLocalView::StopStateLoop() {
  ui::AudioHelper::PostEvent(kStateLoopStop, gameObject());
  stateLoopPlaying_ = false;
  // Back to 0 so the level reached by this loop does not carry over.
  ui::AudioHelper::SetObjectRtpcValue(platform::SoundParameterIds::Get(3), 0, gameObject());
}

void CharacterLocalView::OnMotionStateSound() {
  CharacterViewBase::OnMotionStateSound();
  if (!character_) return;
  // Three outcomes follow: entering starts the loop, staying updates its parameter, and leaving or
  // being blocked stops it. The flag keeps the start event from being posted again on repeated
  // calls.
  const bool inLoop = StateLoopState(character_->GetMotionState()) && !character_->IsBlocked();
  if (inLoop && !stateLoopPlaying_) {
    if (const config::CharacterSoundRow* row = character_->GetSoundRow()) {
      // The switch is set before the start event, so the loop begins with the right variant.
      // Without a sound row the earlier switch value stays.
      const platform::SoundGroup& group = platform::SoundSwitchGroups::Get(0);
      ui::AudioHelper::SetSwitch(group.Group, group.Value(row->GetColumn9()), gameObject());
    }
    ui::AudioHelper::SetObjectRtpcValue(platform::SoundParameterIds::Get(3), 0, gameObject());
    ui::AudioHelper::PostEvent(kStateLoopStart, gameObject());
    stateLoopPlaying_ = true;
  } else if (inLoop) {
    const float share = config::GaugeFraction(static_cast<int32_t>(character_->GetCounterA()),
                                              character::Character::GetCounterAMax());
    // The parameter rises as the counter falls: a share of 0.25 sends 0.75. The counter loses its
    // fractional part before the share is taken.
    ui::AudioHelper::SetObjectRtpcValue(platform::SoundParameterIds::Get(3), 1 - share, gameObject());
  } else if (stateLoopPlaying_) {
    StopStateLoop();
  }
}

void CharacterLocalView::PlayCharacterSound() {
  if (const config::CharacterSoundRow* row = character_ ? character_->GetSoundRow() : nullptr)
    ui::AudioHelper::PostEvent(row->GetColumn4(), gameObject());
}

void CharacterLocalView::PlayCue() {
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance())
    ui::AudioHelper::PostEvent(kCueEvent, manager->GetSoundAnchor());
}

// ---- following the character ----

void CharacterLocalView::OnPositionSet() {
  Note("OnPositionSet");
  if (!character_) return;
  // Listeners receive the plain position, while the view itself is placed at the leaned view point
  // below.
  EventMessenger::Broadcast<Vector3>(EventIds::At(68), character_->GetPosition());
  if (own_) own_->SetPosition(character_->GetLeanedViewPoint());
}

void CharacterLocalView::OnRotationSet() {
  Note("OnRotationSet");
  if (!character_) return;
  EventMessenger::Broadcast<Vector3>(EventIds::At(34), character_->GetAimDirection());
  const int s = character_->GetMotionState();
  // In states 39 to 41 body and eye part ways: the body follows the look rotation and the anchor
  // gets the aim in world space. It is set after the body, because turning a parent later would
  // carry it along. Elsewhere the body follows the aim, and the anchor must return to its default
  // or it would keep the last world rotation's offset.
  if (InRange(s, 39, 41)) {
    if (own_) own_->SetRotation(character_->GetLookRotation());
    GetAnchor()->SetRotation(character_->GetAimRotationValue());
  } else {
    if (own_) own_->SetRotation(character_->GetAimRotationValue());
    GetAnchor()->SetLocalRotation(defaultAnchorRotation_);
  }
}

engine::Vector3 CharacterLocalView::GetFocusPoint() {
  return character_ ? character_->GetViewPoint() : Vector3();
}

void CharacterLocalView::OnDisplayPairChanged(character::IdPair previous, std::optional<int32_t> reason,
                                              const ViewHitRecord* record) {
  CharacterViewBase::OnDisplayPairChanged(previous, reason, record);
  if (!character_ || !reason || *reason != 6) return;
  const int quality = render::QualityManager::GetInstance().GetQualityOption();
  if (quality == 0 || quality == 1) return;
  // Real time keeps the interval independent of the game's time scale. The stamp and the counter
  // are updated even when no effect id is configured.
  const float now = engine::Time::realtimeSinceStartup();
  if (now - effectTime_ < ViewSettings().DisplayEffectInterval) return;
  effectTime_ = now;
  ++displayEffects_;
  const int id = ViewSettings().DisplayEffectId;
  if (id == 0) return;
  const Quaternion aim = character_->GetAimRotationValue();
  // Placed 0.1 units ahead of the view point along the aim, and turned with it.
  battle::EffectSpawner::PlayConfiguredEffect(id, character_->GetViewPoint() + aim * Vector3(0, 0, 0.1f), aim);
}

}  // namespace kestrel::presentation
