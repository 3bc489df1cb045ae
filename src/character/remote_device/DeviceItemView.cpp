/*
 * Turns a device's state into what the local player sees and hears of its model. Bind stores the
 * device and subscribes to the battle context; after that, change calls move the model and set
 * bits in one visibility mask, and only the full mask activates the object and lists the marker.
 * Tick drives the disabled effect and the sounds, which are paired start and stop channels
 * remembered per viewpoint, so that a stop plays only for a start that was heard. The animator
 * variant adds a body rotation derived from movement and feeds speed and aim to the animator.
 */
#include "character/remote_device/DeviceItemView.h"

#include <algorithm>
#include <cmath>

#include "battle/RequestSender.h"
#include "battle/audio/BattleAudio.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "character/remote_device/LocalDeviceController.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "net/lobby/NetworkManager.h"
#include "render/PrefabSpawner.h"
#include "render/pool/ObjectPool.h"
#include "render/pool/PrefabRegistry.h"
#include "session/AssetProvider.h"
#include "settings/ToolAssets.h"

namespace kestrel::character {

using engine::Vector2;
using engine::Vector3;

namespace {

// Events by position in the game's event ids: the looked-through device's position and aim.
constexpr int kPositionEvent = 68;
constexpr int kAimEvent = 34;
// The status that shows the disabled effect.
constexpr int32_t kDisabledStatus = 7;

float SessionNow() {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return session ? session->GetNow() : 0.0f;
}

battle::IBattleCharacter* LocalCharacter() {
  battle::IBattleAgent* local = battle::BattleSession::GetLocalAgent();
  return local ? local->GetCharacter() : nullptr;
}

}  // namespace

// Seeds six entries: three start channels, each heard from inside and from outside. PlayOnce and
// StopPair look entries up without adding any, so a new looping channel must be seeded here.
DeviceItemView::DeviceItemView() {
  for (int channel : {kTurnStart, kEngineStart, kMoveStart})
    for (bool outside : {false, true}) soundStates_[{channel, outside}] = false;
}

// Only the prefab's fields are copied. The binding, marker hooks, mask and sound states start
// fresh, so a clone needs its own hooks and Bind.
std::unique_ptr<engine::Component> DeviceItemView::Clone() const {
  auto copy = std::make_unique<DeviceItemView>();
  copy->markerOffset = markerOffset;
  copy->markerHeight = markerHeight;
  copy->anchor = anchor;
  copy->childObject = childObject;
  return copy;
}

void DeviceItemView::RemapReferences(const engine::CloneMap& map) {
  anchor = map.Remap(anchor);
  childObject = map.Remap(childObject);
}

Vector3 DeviceItemView::GetAnchorPosition() const { return anchor ? anchor->position() : transform()->position(); }

void DeviceItemView::SetUp() {
  // Both Awake and Bind call this; whichever comes first does the work, and the emitter is
  // registered once.
  if (setUp_) return;
  setUp_ = true;
  // The registry is keyed by name and shared between views, so the prefab is loaded only if no
  // earlier view has registered it.
  if (!render::PrefabRegistry::Contains(kDisabledEffectName)) {
    if (auto prefab = session::AssetProvider::GetInstance().Load<engine::GameObject>(kDisabledEffectPath)) {
      render::PrefabRegistry::Register(kDisabledEffectName, prefab, kDisabledEffectPreload);
    } else {
      Log::Error(std::string("DeviceItemView: no disabled effect prefab at ") + kDisabledEffectPath);
    }
  }
  battle::BattleAudio::RegisterEmitter(gameObject(), false);
}

void DeviceItemView::TearDownAudio() { battle::BattleAudio::UnregisterEmitter(gameObject()); }

// ---- binding ----

void DeviceItemView::Bind(IRemoteDevice* item) {
  // Rebinding lets go of the old device first, so its marker is removed and the handler is not
  // added twice.
  if (item_) Unbind();
  SetUp();
  item_ = item;
  if (!item_) return;
  SetVisibilityMask(0);
  impactHandler_ = decltype(impactHandler_)::Bind<&DeviceItemView::OnImpactEvent>(*this);
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    context->SideTwoRevealed.Add(impactHandler_);
    subscribed_ = true;
  }
  // Forgets the last device's place; otherwise the first move update would measure the distance
  // between two devices as speed.
  lastPosition_.reset();
  soundRowId_ = item_->GetSoundRowId();
  OnBound();
}

void DeviceItemView::OnBound() {
  if (!item_) return;
  transform()->SetPosition(item_->GetPosition());
  ApplyItemRotation();
  RefreshAliveBit();
  RefreshInteractableBit();
  RefreshOutsideBit();
  // Needed because the setter acts only on crossing the full mask. After Bind the mask goes from 0
  // to at most 7 (alive 2, interactable 1, outside 4), which never crosses 15, so this call is
  // what hides the model until it is placed.
  ApplyVisibility();
}

void DeviceItemView::Unbind() {
  if (subscribed_) {
    if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->SideTwoRevealed.Remove(impactHandler_);
    subscribed_ = false;
  }
  // The hook needs the device, so the marker goes before the pointer is cleared.
  if (registered_ && item_ && removeMarker_) removeMarker_(*item_);
  registered_ = false;
  item_ = nullptr;
}

void DeviceItemView::ApplyItemRotation() {
  if (item_) transform()->SetRotation(item_->GetRotation());
}

// ---- visibility ----

void DeviceItemView::SetVisibilityMask(int mask) {
  // The engine object is touched only when the full mask is gained or lost: 7 to 15 shows, 15 to
  // 11 hides, and 3 to 7 does nothing.
  const bool wasShown = visibilityMask_ == kShownMask;
  visibilityMask_ = mask;
  if (wasShown != (visibilityMask_ == kShownMask)) ApplyVisibility();
}

void DeviceItemView::ApplyVisibility() {
  if (visibilityMask_ == kShownMask) {
    Show();
  } else {
    Hide();
  }
}

void DeviceItemView::Show() {
  if (!registered_ && item_ && addMarker_) addMarker_(*item_);
  registered_ = item_ != nullptr;
  gameObject()->SetActive(true);
}

void DeviceItemView::Hide() {
  if (registered_ && item_ && removeMarker_) removeMarker_(*item_);
  // Cleared before the object is deactivated, so that OnDisabled, if it runs from that call, does
  // not remove the marker a second time.
  registered_ = false;
  gameObject()->SetActive(false);
}

static int WithBit(int mask, int bit, bool on) { return on ? (mask | bit) : (mask & ~bit); }

// Passing false does nothing; the placed bit comes back with a position change or from Tick.
void DeviceItemView::SetRepositioning(bool on) {
  if (on) SetVisibilityMask(visibilityMask_ & ~kPositionedBit);
}

void DeviceItemView::RefreshAliveBit() {
  const bool alive = item_ && !item_->IsDestroyed();
  if (childObject) childObject->SetActive(alive && item_->GetChildFlag());
  SetVisibilityMask(WithBit(visibilityMask_, kAliveBit, alive));
}

void DeviceItemView::RefreshInteractableBit() {
  SetVisibilityMask(WithBit(visibilityMask_, kInteractableBit, item_ && item_->IsInteractable()));
}

// An unbound view counts as seen from outside, while the alive and interactable bits are cleared
// without a device.
void DeviceItemView::RefreshOutsideBit() {
  SetVisibilityMask(WithBit(visibilityMask_, kOutsideBit, !item_ || item_->IsOutsideView()));
}

// The argument is ignored and the flag is read from the device again, so the device must hold its
// new value before it calls.
void DeviceItemView::OnBodyVisibilityChanged(bool) { RefreshOutsideBit(); }
void DeviceItemView::OnInteractableChanged(bool) { RefreshInteractableBit(); }

// ---- pose ----

bool DeviceItemView::IsLookedThroughLocally() const {
  return item_ && !item_->IsOutsideView() && dynamic_cast<LocalDeviceController*>(item_->GetActiveController());
}

void DeviceItemView::OnPositionChanged(Vector3 position) {
  if (IsLookedThroughLocally()) EventMessenger::Broadcast<Vector3>(EventIds::kValues[kPositionEvent], position);
  transform()->SetPosition(position);
  // Set after the move, so a model that becomes visible here appears at its new place.
  SetVisibilityMask(visibilityMask_ | kPositionedBit);
}

void DeviceItemView::OnAimChanged() {
  if (item_ && IsLookedThroughLocally())
    EventMessenger::Broadcast<Vector3>(EventIds::kValues[kAimEvent], item_->GetAimRotation() * Vector3(0, 0, 1));
}

// ---- per frame ----

void DeviceItemView::Tick() {
  UpdateDisabledEffect();
  UpdateSounds();
  // Shows a device that has not reported a position: one spawned at 12.0 gets the placed bit from
  // 12.5 on.
  if (item_ && !(visibilityMask_ & kPositionedBit) && SessionNow() >= item_->GetSpawnTime() + kPlacedShowDelay)
    SetVisibilityMask(visibilityMask_ | kPositionedBit);
}

// The effect reference doubles as the state, so it is spawned once when the status appears and
// returned to the pool once when it ends.
void DeviceItemView::UpdateDisabledEffect() {
  const bool disabled = item_ && item_->HasStatus(kDisabledStatus);
  if (disabled && !disabledEffect_) {
    disabledEffect_ =
        render::PrefabSpawner::SpawnObject(kDisabledEffectName, transform(), {}, engine::Quaternion::identity(), false);
  } else if (!disabled && disabledEffect_) {
    render::ObjectPool::DespawnStatic(disabledEffect_);
    disabledEffect_ = nullptr;
  }
}

void DeviceItemView::UpdateSounds() {
  UpdateMoveSound();
  UpdateTurnSound();
  UpdateImpactSound();
}

// ---- sounds ----

bool DeviceItemView::IsLocalViewerElsewhere() const {
  battle::IBattleCharacter* local = LocalCharacter();
  battle::ISceneItem* linked = local ? local->GetLinkedItem() : nullptr;
  // With no device, no local character or no linked item the answer is true, so the outside
  // version of a sound is the default.
  return !item_ || !linked || linked->GetId() != item_->GetId();
}

bool DeviceItemView::IsOwnersDevice() const {
  battle::IBattleCharacter* local = LocalCharacter();
  return item_ && local && item_->GetOwnerSlot() == local->GetCharacterId();
}

// Needs a bound device. Callers test IsOwnersDevice first, which is false without one.
void DeviceItemView::Report(uint32_t kind) const {
  net::NetArgLists data;
  data.IntArgs.emplace().Add(net::NetU64(item_->GetId().value));
  if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
    sender->SendMessage463(kind, data);
}

void DeviceItemView::PlayOnce(int channel) {
  const bool outside = IsLocalViewerElsewhere();
  auto it = soundStates_.find({channel, outside});
  if (it == soundStates_.end() || it->second) return;
  battle::BattleAudio::PlayGroup(soundRowId_, channel, outside, gameObject());
  it->second = true;
}

// Checks both viewpoints, not just the current one: a sound started from inside still gets its
// inside stop after the viewer has left the device. The result lets StopEngine report only a real
// stop.
bool DeviceItemView::StopPair(int start, int stop) {
  bool any = false;
  for (bool outside : {false, true}) {
    auto it = soundStates_.find({start, outside});
    if (it == soundStates_.end() || !it->second) continue;
    battle::BattleAudio::PlayGroup(soundRowId_, stop, outside, gameObject());
    it->second = false;
    any = true;
  }
  return any;
}

void DeviceItemView::PlayChannel(int channel) {
  battle::BattleAudio::PlayGroup(soundRowId_, channel, IsLocalViewerElsewhere(), gameObject());
  if ((channel == kJump || channel == kLanding) && IsOwnersDevice())
    Report(channel == kJump ? kJumpReport : kLandingReport);
}

void DeviceItemView::SetMoving(bool moving) {
  // Repeated false calls are harmless, since StopPair then finds nothing playing and no report is
  // sent.
  if (!moving) {
    StopEngine();
  } else if (!engineOn_) {
    StartEngine();
  }
  engineOn_ = moving;
}

void DeviceItemView::StartEngine() {
  battle::BattleAudio::SetGlobalParameter(kEngineParameter, 1);
  PlayOnce(kEngineStart);
  if (IsOwnersDevice()) Report(kEngineOnReport);
}

void DeviceItemView::StopEngine() {
  if (StopPair(kEngineStart, kEngineStop) && IsOwnersDevice()) Report(kEngineOffReport);
}

float DeviceItemView::SpeedToParameter(float speed) const {
  const settings::ScoutDroneSettings* tool = item_ ? item_->GetToolSettings() : nullptr;
  const float top = tool ? tool->MaxSpeed : 0.0f;
  // Without a positive top speed the parameter is just 0 or 1. Otherwise, with a top of 4, speed 3
  // gives 0.75 and speed 6 is clamped to 1.
  if (top <= 0) return speed > 0 ? 1.0f : 0.0f;
  return std::clamp(speed, 0.0f, top) / top;
}

void DeviceItemView::UpdateMoveSound() {
  if (!item_) return;
  const Vector3 p = item_->GetPosition();
  if (lastPosition_) {
    Vector3 d = p - *lastPosition_;
    // Height is dropped, so falling or being lifted makes no driving sound.
    d.y = 0;
    const bool wasStill = lastDisplacement_.sqrMagnitude() < 1e-10f;
    lastDisplacement_ = d;
    if (d.sqrMagnitude() < 1e-10f) {
      StopPair(kMoveStart, kMoveStop);
    } else {
      const float dt = engine::Time::deltaTime();
      // A step of 0.05 in 0.02 s gives a speed of 2.5. With no frame time the step itself is used,
      // which avoids a division by zero.
      const float speed = dt > 0 ? d.magnitude() / dt : d.magnitude();
      battle::BattleAudio::SetGlobalParameter(kSpeedParameter, SpeedToParameter(speed));
      if (wasStill) StartMoveSound(speed);
    }
  }
  lastPosition_ = p;
}

void DeviceItemView::StartMoveSound(float speed) {
  battle::BattleAudio::SetGlobalParameter(kSpeedParameter, SpeedToParameter(speed));
  PlayOnce(kMoveStart);
}

void DeviceItemView::UpdateTurnSound() {
  if (!item_ || item_->IsOutsideView()) return;
  turnTimer_ += engine::Time::deltaTime();
  // Touches are compared at intervals, not every tick. With ticks of 0.06 s the fourth one
  // samples, at 0.24 s, and the excess is dropped.
  if (turnTimer_ < turnInterval_) return;
  turnTimer_ = 0;
  const std::optional<Vector2> cur = battle::InputState::GetInstance().TouchPosition;
  if (lastLookTouch_) {
    if (cur) {
      const Vector2 delta = *cur - *lastLookTouch_;
      // A finger held still for a whole interval counts as the end of the turn, and moving it
      // again starts the sound anew.
      if (delta.x == 0 && delta.y == 0) {
        StopPair(kTurnStart, kTurnStop);
      } else if (previousLookDelta_.x == 0 && previousLookDelta_.y == 0) {
        PlayOnce(kTurnStart);
      }
      previousLookDelta_ = delta;
    } else {
      StopPair(kTurnStart, kTurnStop);
    }
  } else if (cur) {
    PlayOnce(kTurnStart);
  }
  lastLookTouch_ = cur;
}

void DeviceItemView::UpdateImpactSound() {
  // A bump or a roll above the threshold opens a window in which the sound plays once. With ticks
  // of 0.06 s the window closes on the fourth, at 0.24 s; further bumps before then add no sound,
  // and a roll that is still there opens the next window.
  if (item_ && item_->GetAimRotation().eulerAngles().z > kImpactRoll) impactPending_ = true;
  if (!impactPending_) return;
  impactTimer_ += engine::Time::deltaTime();
  if (!impactPlayed_) {
    impactPlayed_ = true;
    battle::BattleAudio::PlayGroup(soundRowId_, kImpact, IsLocalViewerElsewhere(), gameObject());
  }
  if (impactTimer_ > kImpactWindow) {
    impactTimer_ = 0;
    impactPending_ = impactPlayed_ = false;
  }
}

void DeviceItemView::OnImpactEvent(const battle::RevealList& message) {
  if (item_ && !item_->IsOutsideView() && !message.entries.empty()) PlayChannel(kContextHit);
}

void DeviceItemView::StopAllSounds() {
  StopPair(kTurnStart, kTurnStop);
  StopEngine();
  StopPair(kMoveStart, kMoveStop);
  // A finger still down is then taken as a new touch at the next sample.
  lastLookTouch_.reset();
  engineOn_ = false;
}

void DeviceItemView::OnDisabled() {
  // Covers a disable that did not come through Hide, which has already cleared the flag.
  if (registered_ && item_ && removeMarker_) removeMarker_(*item_);
  registered_ = false;
  // The context subscription stays until the view is unbound: the model is hidden while it is looked
  // through, which is when the context's hits are heard.
  StopAllSounds();
}

// ---- the animator variant ----

std::unique_ptr<engine::Component> DeviceItemAnimatorView::Clone() const {
  // The base Clone would create a plain view, so the base fields are copied here by hand; a prefab
  // field added to the base must be added here too.
  auto copy = std::make_unique<DeviceItemAnimatorView>();
  copy->markerOffset = markerOffset;
  copy->markerHeight = markerHeight;
  copy->anchor = anchor;
  copy->childObject = childObject;
  copy->animatorAnchor = animatorAnchor;
  return copy;
}

void DeviceItemAnimatorView::RemapReferences(const engine::CloneMap& map) {
  DeviceItemView::RemapReferences(map);
  animatorAnchor = map.Remap(animatorAnchor);
}

void DeviceItemAnimatorView::Awake() {
  SetUp();
  animator_ = gameObject()->GetComponentInChildren<engine::Animator>(true);
}

Vector3 DeviceItemAnimatorView::GetAnchorPosition() const {
  return animatorAnchor ? animatorAnchor->position() : transform()->position();
}

void DeviceItemAnimatorView::OnPositionChanged(Vector3 position) {
  DeviceItemView::OnPositionChanged(position);
  IRemoteDevice* item = GetItem();
  if (!item) return;
  const Vector3 p = item->GetPosition();
  Vector3 target = p - lastPosition_;
  target.y = 0;
  smoothed_ = Vector3::SmoothDamp(smoothed_, target, smoothingVelocity_, 0.1f);
  float speed = 0;
  if (smoothed_.sqrMagnitude() >= 1e-4f) {
    // Example: the front is +z and the smoothed step is (0, 0, -0.05). The look rotation faces -z,
    // the dot product is -0.05, and the half turn brings the body back to +z.
    engine::Quaternion facing = engine::Quaternion::LookRotation(smoothed_);
    // Backing up keeps the body's front.
    if (Vector3::Dot(bodyRotation_ * Vector3::forward(), smoothed_) < 0)
      facing = engine::Quaternion::AngleAxis(180, Vector3::up()) * facing;
    SetBodyRotation(facing);
    const float dt = engine::Time::deltaTime();
    speed = dt > 0 ? smoothed_.magnitude() / dt : 0.0f;
  }
  if (animator_) animator_->SetFloat(DeviceAnimatorParams::Speed(), speed);
  lastPosition_ = p;
  lastFrame_ = engine::Time::frameCount();
}

void DeviceItemAnimatorView::SetBodyRotation(engine::Quaternion rotation) {
  // Stored first, because the aim parameters are computed relative to this rotation.
  bodyRotation_ = rotation;
  transform()->SetRotation(rotation);
  UpdateAimParameters();
}

void DeviceItemAnimatorView::UpdateAimParameters() {
  IRemoteDevice* item = GetItem();
  if (!item || !animator_) return;
  Vector3 a = (engine::Quaternion::Inverse(bodyRotation_) * item->GetAimRotation()).eulerAngles();
  // Brings angles into a signed range around the body's front: 350 becomes -10.
  if (a.x > 180) a.x -= 360;
  if (a.y > 180) a.y -= 360;
  animator_->SetFloat(DeviceAnimatorParams::AimPitch(), a.x);
  animator_->SetFloat(DeviceAnimatorParams::AimYaw(), a.y);
}

void DeviceItemAnimatorView::OnAimChanged() {
  DeviceItemView::OnAimChanged();
  UpdateAimParameters();
}

void DeviceItemAnimatorView::Tick() {
  DeviceItemView::Tick();
  // Position changes stop arriving when the device stands still, so the speed is cleared here.
  // After a change in frame 100, frame 101 keeps the speed and frame 102 sets it to 0.
  if (animator_ && engine::Time::frameCount() - lastFrame_ > 1) animator_->SetFloat(DeviceAnimatorParams::Speed(), 0);
}

}  // namespace kestrel::character
