/*
 * Runs a breakable camera prop that a player can look through and turn, and that follows received
 * angles when someone else turns it. Setup prepares the states, listeners and loop effect, Start
 * registers the prop with the battle, and Teardown undoes the setup. The flag locallyControlled_
 * picks the source of the look: input, which is also sent out, or the look_ queue filled by
 * ReceiveLook. Both end in SetYaw and SetPitch, which keep the limits. UpdatePose handles input
 * first, then either the exit after a break or the disabled checks and the state machine.
 */
#include "world/objects/DestructibleProp.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/RequestSender.h"
#include "battle/audio/BattleAudio.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/ports/Hints.h"
#include "battle/ports/Views.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CameraRig.h"
#include "battle/session/InputState.h"
#include "battle/session/SpectateList.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/remote_device/DeviceController.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "net/lobby/NetworkManager.h"
#include "platform/SoundIds.h"
#include "render/PrefabSpawner.h"
#include "render/pool/ObjectPool.h"
#include "render/pool/PrefabRegistry.h"
#include "session/AssetProvider.h"
#include "settings/BattleSettings.h"
#include "settings/SceneSettings.h"
#include "world/GameMain.h"

namespace kestrel::world {

using engine::Quaternion;
using engine::Vector3;

namespace {

// Views by id: the camera's own control view, and the three it hides while used.
constexpr int kCameraView = 25;
constexpr int kPlayerControlsView = 12;
// View 12 is also kPlayerControlsView, which Detach opens again when the player is back in the own
// view.
constexpr int kHiddenViews[] = {16, 19, 12};
// Events by position in the game's event ids.
constexpr int kEnterViewEvent = 52;
constexpr int kLookEvent = 34;

// Null when there is no sender or it is of another type, so callers test the result before
// sending.
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

float SessionNow() {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return session ? session->GetNow() : 0.0f;
}

// An absent or non-finite value leaves the old one in place.
void Take(float& into, const std::optional<float>& value) {
  if (value && std::isfinite(*value)) into = *value;
}

// The limit's sign does not matter: a value of 45 with a limit of -30 gives 30. NaN and infinities
// become 0, so they never reach a rotation.
float Clamp(float value, float limit) {
  if (!std::isfinite(value)) return 0;
  const float l = std::fabs(limit);
  return std::clamp(value, -l, l);
}

}  // namespace

// The status board exists from construction, so IsDisabled can be asked before Setup has run.
DestructibleProp::DestructibleProp() : status_(std::make_unique<battle::StatusBoard>()) {}
DestructibleProp::~DestructibleProp() = default;

// Copies only the configured fields. User, angles, break state and status start fresh, and the
// copy needs its own Setup because the states and listeners are bound to one particular object.
std::unique_ptr<engine::Component> DestructibleProp::Clone() const {
  auto copy = std::make_unique<DestructibleProp>();
  copy->id = id;
  copy->yawLimit = yawLimit;
  copy->pitchLimit = pitchLimit;
  copy->indicator = indicator;
  copy->effectPoint = effectPoint;
  copy->breakPoint = breakPoint;
  copy->meshFilter = meshFilter;
  copy->brokenMesh = brokenMesh;
  copy->debris = debris;
  copy->extraComponent = extraComponent;
  return copy;
}

void DestructibleProp::Setup() {
  // A repeated call must not bind the listeners twice; Teardown clears the flag so that a later
  // Setup runs in full.
  if (setUp_) return;
  setUp_ = true;
  RunSetupHook();
  const engine::Ref<engine::Transform> t = transform();
  baseRotation_ = t->rotation();
  baseEuler_ = baseRotation_.eulerAngles();
  if (destroyed_) {
    destroyed_ = false;
    RefreshIndicator();
  }
  if (engine::GameObject* d = debris.get()) {
    d->SetActive(false);
  } else {
    Log::Error("DestructibleProp " + std::to_string(id) + ": no debris object; nothing shows on a break");
  }
  // Both states get their owner before the first change of state makes one of them current.
  idle_.SetOwner(this);
  inUse_.SetOwner(this);
  machine_.ChangeState(&idle_);
  motion_ = {};
  RefreshIndicator();
  look_.ResetClock();
  // Starting the interpolated angles at the current ones keeps UpdateRemoteLook from seeing a
  // difference and turning the camera before a look has arrived.
  interpolatedYaw_ = yaw_;
  interpolatedPitch_ = pitch_;

  // Emptied first, so a Setup after a Teardown does not list the same parts twice.
  parents_.clear();
  components_.clear();
  if (engine::Ref<engine::Transform> parent = t->parent()) parents_.push_back(parent);
  for (const engine::Ref<engine::Renderer>& r : gameObject()->GetComponentsInChildren<engine::Renderer>(true))
    components_.push_back(r);
  if (extraComponent) components_.push_back(extraComponent);

  revealHandler_ = decltype(revealHandler_)::Bind<&DestructibleProp::OnContextEvent>(*this);
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->SideOneRevealed.Add(revealHandler_);
  // SetLoopEffect is itself the listener: the value of the kDisabling status starts the effect
  // when it is non-zero and ends it at 0.
  loopSource_ = battle::StatusBoard::Listener::Bind<&DestructibleProp::SetLoopEffect>(*this);
  status_->AddListener(battle::StatusBoard::kDisabling, loopSource_);

  // The prefab is registered under one name shared by all these props, so the first to be set up
  // loads it and the rest skip this.
  if (!render::PrefabRegistry::Contains(kLoopEffectName)) {
    if (auto prefab = session::AssetProvider::GetInstance().Load<engine::GameObject>(kLoopEffectPath)) {
      render::PrefabRegistry::Register(kLoopEffectName, prefab, kLoopEffectPreload);
    } else {
      Log::Error(std::string("DestructibleProp: no looping effect prefab at ") + kLoopEffectPath);
    }
  }
}

void DestructibleProp::Start() {
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    context->AddWorldObject(this);
    registered_ = true;
  }
}

void DestructibleProp::Teardown() {
  if (!setUp_) return;
  setUp_ = false;
  status_->RemoveListener(battle::StatusBoard::kDisabling, loopSource_);
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->SideOneRevealed.Remove(revealHandler_);
  status_->Dispose();
  // The status listener is already removed, so a running effect has to be ended directly here.
  SetLoopEffect(0);
  RunTeardownHook();
}

void DestructibleProp::OnDestroy() {
  // The session must not keep looking through a camera that is gone.
  if (battle::BattleSession* session = battle::ActiveBattle::GetSession()) {
    if (session->GetFocusTarget() == this) session->SetFocus(nullptr);
    if (session->GetCameraTarget() == this) session->SetCameraTarget(nullptr);
  }
  if (registered_) {
    if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
      // Another object may hold this id by now; only the prop's own entry is removed.
      if (context->FindWorldObject(GetId()) == this) context->RemoveWorldObject(GetId());
    }
    registered_ = false;
  }
  Teardown();
}

void DestructibleProp::Update() {
  // Under local control the angles come from input, and replaying received looks would work
  // against it.
  if (!locallyControlled_) UpdateRemoteLook();
}

// Shown while somebody uses the intact prop, but not to the viewer looking through it. Code that
// changes one of these three values calls RefreshIndicator afterwards.
bool DestructibleProp::IsIndicatorShown() const { return !destroyed_ && user_ && !inView_; }

void DestructibleProp::RefreshIndicator() {
  if (engine::GameObject* i = indicator.get()) i->SetActive(IsIndicatorShown());
}

void DestructibleProp::SetDestroyed(bool destroyed) {
  if (destroyed == destroyed_) return;
  destroyed_ = destroyed;
  RefreshIndicator();
}

void DestructibleProp::SetUser(const void* character, int mode) {
  // Mode 1 takes the prop over even from another user. Any other mode releases it only for the
  // current user: if A uses it and B takes over, a late release by A leaves B in place.
  if (mode == 1) {
    if (user_ != character) user_ = character;
  } else if (character && user_ == character) {
    user_ = nullptr;
  }
  RefreshIndicator();
}

void DestructibleProp::Interact(battle::IBattleCharacter* character, int state) {
  // Counted before SetUser, since the comparison needs the previous user; a repeated start by the
  // same character adds nothing.
  if (state == 1 && character && user_ != character) ++usesBegun_;
  SetUser(character, state);
}

void DestructibleProp::SetUserRaw(const void* user) {
  if (user_ == user) return;
  user_ = user;
  RefreshIndicator();
}

// Either of the two statuses is enough to disable the prop.
bool DestructibleProp::IsDisabled() const {
  return status_->GetValue(battle::StatusBoard::kDisablingB, 0) != 0 ||
         status_->GetValue(battle::StatusBoard::kDisabling, 0) != 0;
}

bool DestructibleProp::IsInUseState() const { return !IsDisabled() && machine_.GetCurrent() == &inUse_; }

void DestructibleProp::EnterUseState(bool inUse) {
  machine_.ChangeState(inUse ? static_cast<character::PropScanStateBase*>(&inUse_) : &idle_);
}

bool DestructibleProp::IsFocusedView(const battle::IFocusTarget* object) {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  const battle::IFocusTarget* focus = session ? session->GetFocusTarget() : nullptr;
  // With no focus the answer is false even for a null object.
  return focus && focus == object;
}

bool DestructibleProp::IsInArea() const { return settings::BattleArea::Contains(2, transform()->position()); }

std::optional<Vector3> DestructibleProp::GetForward() const {
  const Vector3 e = transform()->rotation().eulerAngles();
  // Gives the same direction as GetLookRotation, but reads the transform afresh because a const
  // method cannot renew the cached base angles.
  return Quaternion::Euler(e.x + pitch_, e.y + yaw_, e.z) * Vector3(0, 0, 1);
}

Vector3 DestructibleProp::GetShakePosition() const { return transform()->position(); }

void DestructibleProp::PlayBreakSounds() {
  battle::BattleAudio::Play(platform::SoundEventIds::Get(kBreakSoundOnCamera), gameObject());
  battle::BattleAudio::PlayOnDefault(platform::SoundEventIds::Get(kBreakSoundDefault));
}

// ---- the break ----

void DestructibleProp::Break() {
  // Rearms LeaveAfterBreak and restarts its delay. A further call on a broken prop does this too
  // and plays the effect again, but does not raise the count.
  exitHandled_ = false;
  breakTime_ = engine::Time::time();
  if (!destroyed_) {
    destroyed_ = true;
    // A replay breaks it again after its rewind: counted when it happened.
    battle::BattleSession* session = battle::ActiveBattle::GetSession();
    if (!(session && (session->IsReplaying() || session->IsRewinding()))) ++brokenCount_;
    RefreshIndicator();
  }
  if (engine::MeshFilter* filter = meshFilter.get()) filter->sharedMesh = brokenMesh;
  if (engine::GameObject* d = debris.get()) d->SetActive(true);
  const settings::SceneSettings* scene = settings::SceneSettings::GetInstance();
  const auto* effects = scene ? &scene->Effects.DestructionEffects : nullptr;
  // The effect sits at index 1, as the error text below says, so the list needs at least two
  // entries.
  if (effects && effects->size() > kDestructionEffect) {
    const settings::SceneEffectEntry& e = (*effects)[kDestructionEffect];
    const engine::Transform* at = breakPoint ? breakPoint.get() : transform().get();
    battle::EffectSpawner::PlayEffect(e.Name, std::nullopt, true, at->position(), at->rotation(), e.Value);
  } else {
    Log::Error("DestructibleProp " + std::to_string(id) +
               ": the scene's destruction effects have no camera entry (1); the break plays no effect");
  }
  SetLoopEffect(0);
  // Only the viewer whose focus is this camera gets the hint.
  if (IsFocusedView(this)) battle::Hints::Show(kBrokenHint);
}

void DestructibleProp::OnContextEvent(const battle::RevealList& revealed) {
  // The sound is for the viewer looking through this camera, and an empty reveal list stays
  // silent.
  if (inView_ && !revealed.entries.empty())
    battle::BattleAudio::PlayOnDefault(platform::SoundEventIds::Get(kRevealSound));
}

void DestructibleProp::SetLoopEffect(float value) {
  if (value == 0) {
    if (loopEffect_) render::ObjectPool::DespawnStatic(loopEffect_);
    loopEffect_ = nullptr;
    return;
  }
  // One effect at a time: a change from one non-zero value to another keeps the running one.
  if (loopEffect_) return;
  const engine::Transform* at = effectPoint ? effectPoint.get() : transform().get();
  loopEffect_ = render::PrefabSpawner::SpawnObject(kLoopEffectName, transform(), at->position(), at->rotation(), true);
}

// ---- viewing ----

void DestructibleProp::Attach(battle::CameraPose& pose) {
  EventMessenger::Broadcast(EventIds::kValues[kEnterViewEvent]);
  // Set before the refresh, because IsIndicatorShown reads it; Detach keeps the same order.
  inView_ = true;
  RefreshIndicator();
  pose.SetFieldOfView(settings::BattleSettings::GetInstance().DefaultFieldOfView);
  pose.nearClipPlane = kNearClipPlane;
  pose.ownSettings = true;
}

void DestructibleProp::Detach(battle::CameraPose& pose) {
  inView_ = false;
  RefreshIndicator();
  pose.ownSettings = false;
  settings::CameraPostEffect::SetMode(settings::CameraPostEffect::kOff);
  // The control start hid the player's controls; back in the own view nothing else opens them before the
  // next round, so the player could no longer act.
  if (battle::BattleSession::IsLocalAgentFocused()) battle::Views::Open(kPlayerControlsView, 0, std::any());
}

void DestructibleProp::LateUpdatePose(battle::CameraPose& pose) {
  settings::CameraPostEffect::SetModeFor(*this);
  pose.shakeLevel = motion_.level;
  pose.shakeTime = motion_.time;
  pose.position = transform()->position();
  pose.rotation = GetLookRotation();
}

void DestructibleProp::OnControlStart() {
  // The present angles count as already sent, so taking control sends nothing until the look has
  // moved by the threshold and the send interval has passed.
  lastSendTime_ = engine::Time::unscaledTime();
  lastSentYaw_ = yaw_;
  lastSentPitch_ = pitch_;
  battle::Views::Open(kCameraView, 0, std::any());
  for (int view : kHiddenViews) battle::Views::Hide(view);
}

void DestructibleProp::SetControlViewActive(bool active) {
  // Start and end work runs only on a real change, so the views are not opened or hidden again by
  // a repeated call.
  if (active == locallyControlled_) return;
  locallyControlled_ = active;
  if (active) {
    OnControlStart();
  } else {
    OnControlEnd();
  }
}

void DestructibleProp::OnControlEnd() {
  // Releases whatever the current state was doing, as the player's own release will no longer
  // arrive through HandleInput once control is gone.
  if (character::PropScanStateBase* state = machine_.GetCurrent()) state->OnScanReleased();
  battle::Views::Hide(kCameraView);
  if (disabledHintShown_) {
    battle::Hints::Hide(kDisabledHint);
    disabledHintShown_ = false;
  }
}

void DestructibleProp::UpdatePose(battle::CameraPose&) {
  HandleInput();
  if (destroyed_) {
    LeaveAfterBreak();
    return;
  }
  // ForceOutWhenDisabled uses the local agent without a null test, so this check must stay ahead
  // of it.
  if (!battle::BattleSession::GetLocalAgent()) return;
  ForceOutWhenDisabled();
  UpdateDisabledHint();
  machine_.Update();
}

void DestructibleProp::LeaveAfterBreak() {
  const float delay = settings::BattleSettings::GetInstance().CameraPropSettings.BreakLeaveDelay;
  // Runs once per break and only after the delay: with a delay of 2 and a break at 10, the first
  // frame later than 12 leaves.
  if (exitHandled_ || engine::Time::time() - breakTime_ <= delay) return;
  exitHandled_ = true;
  battle::IBattleAgent* local = battle::BattleSession::GetLocalAgent();
  if (!local) return;
  battle::RequestSender* sender = Sender();
  battle::IBattleCharacter* character = local->GetCharacter();
  const bool blocked = character && character->IsBlocked();
  const bool access = battle::BattleSession::IsCameraAccessAllowed();
  // With the character blocked or camera access withdrawn, the next camera is tried first. If
  // there is none, the view is left only while access is allowed; without access nothing is sent.
  if (blocked || !access) {
    const int32_t next = NeighbourCamera(+1);
    if (next == 0) {
      if (access && sender) sender->SendMessage104();
    } else if (sender) {
      sender->SendMessage105(static_cast<uint32_t>(next));
    }
  } else if (sender) {
    sender->SendMessage104();
  }
}

int32_t DestructibleProp::NeighbourCamera(int step) {
  // The cameras of the spectate list, not its id entries: those are the scene items (drone cars) it also
  // lists, whose ids are no camera's.
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  auto* list = manager ? dynamic_cast<battle::SpectateList*>(manager->GetSpectateList().get()) : nullptr;
  battle::IViewingProp* other = list ? list->Select(this, step) : nullptr;
  // 0 stands for no other camera, which includes a list whose selection comes back to this prop.
  return other && other != this ? other->GetPropId() : 0;
}

void DestructibleProp::ForceOutWhenDisabled() {
  battle::IBattleAgent* local = battle::BattleSession::GetLocalAgent();
  // This concerns an effect on the viewer's own agent, not the prop's status that IsDisabled
  // reads.
  if (!local->HasDisablingEffect() || exitHandled_) return;
  const float limit = settings::BattleSettings::GetInstance().CameraPropSettings.DisabledLeaveTime;
  // Both times are on the session clock, unlike the break delay, which uses engine time.
  if (SessionNow() - local->GetDisablingEffectStart() <= limit) return;
  exitHandled_ = true;
  battle::Hints::Show(kForcedOutHint);
  if (battle::RequestSender* sender = Sender()) {
    // The report goes out ahead of the leave request and carries this prop's id packed together
    // with its kind.
    sender->SendMessage142(PackedIdUtil::ComposeKindOwner(kReportKind, static_cast<uint32_t>(id)),
                           local->GetHeldItemSlot(), kReportAction);
    sender->SendMessage104();
  }
}

void DestructibleProp::UpdateDisabledHint() {
  const bool disabled = IsDisabled();
  // Acts only when the state changes, so the hint is shown or hidden once and not every frame.
  if (disabled == disabledHintShown_) return;
  disabledHintShown_ = disabled;
  if (disabled) {
    battle::Hints::Show(kDisabledHint);
  } else {
    battle::Hints::Hide(kDisabledHint);
  }
}

void DestructibleProp::HandleInput() {
  // Where the local agent reads the keyboard, so does the camera looked through (its scan and leave keys).
  if (character::LocalCharacterAgent::IsEditorKeyboardEnabled()) character::DeviceController::UpdateEditorKeys();
  battle::InputState& input = battle::InputState::GetInstance();
  battle::IBattleAgent* local = battle::BattleSession::GetLocalAgent();
  battle::RequestSender* sender = Sender();
  // Leaving wins over switching, and next wins over previous. Both are handled before the
  // destroyed check, so a viewer can get out of a broken camera without waiting for the delay.
  if (input.LeaveViewRequested) {
    if (sender) sender->SendMessage104();
  } else if (input.NextViewRequested || input.PreviousViewRequested) {
    // A disabling effect on the local agent stops switching between cameras but not leaving.
    if (!(local && local->HasDisablingEffect())) {
      const int32_t other = NeighbourCamera(input.NextViewRequested ? +1 : -1);
      if (other != 0 && sender) sender->SendMessage105(static_cast<uint32_t>(other));
    }
  }
  if (destroyed_) return;
  if (locallyControlled_) {
    RotateByInput();
    SendLook();
  }
  if (input.CameraActionRequested && !IsDisabled()) {
    if (character::PropScanStateBase* state = machine_.GetCurrent()) state->OnScanPressed();
  }
  // Unlike the press above, a release passes even while the prop is disabled, so a started action
  // can still be ended.
  if (input.CameraSecondRequested) {
    if (character::PropScanStateBase* state = machine_.GetCurrent()) state->OnScanReleased();
  }
}

engine::Vector3 DestructibleProp::GetSensorAngles() const {
  const engine::Transform* sensor = effectPoint ? effectPoint.get() : transform().get();
  return sensor->rotation().eulerAngles();
}

// ---- the look ----

void DestructibleProp::SetYaw(float yaw) { yaw_ = Clamp(yaw, yawLimit); }
void DestructibleProp::SetPitch(float pitch) { pitch_ = Clamp(pitch, pitchLimit); }

Quaternion DestructibleProp::GetLookRotation() {
  const Quaternion now = transform()->rotation();
  // The Euler angles are worked out again only when the transform has turned. A base of (0, 90, 0)
  // with yaw 20 and pitch 10 gives (10, 110, 0).
  if (now != baseRotation_) {
    baseRotation_ = now;
    baseEuler_ = now.eulerAngles();
  }
  return Quaternion::Euler(baseEuler_.x + pitch_, baseEuler_.y + yaw_, baseEuler_.z);
}

void DestructibleProp::RotateByInput() {
  if (IsDisabled()) return;
  const engine::Vector2 drag = battle::InputState::GetInstance().TouchDelta;
  if (!std::isfinite(drag.x) || !std::isfinite(drag.y)) return;
  // Horizontal drag adds to yaw and vertical drag is subtracted from pitch: from yaw 10 and pitch
  // 5, a drag of (3, 2) gives 13 and 3, if the limits allow.
  SetYaw(yaw_ + drag.x);
  SetPitch(pitch_ - drag.y);
  // Sent after the angles are limited, and also for a zero drag, so listeners get the direction
  // really in use.
  EventMessenger::Broadcast<Vector3>(EventIds::kValues[kLookEvent], GetLookRotation() * Vector3(0, 0, 1));
}

void DestructibleProp::SendLook() {
  const float now = engine::Time::unscaledTime();
  if (now - lastSendTime_ < kSendInterval) return;
  std::optional<float> yaw, pitch;
  // Each angle is compared with its last sent value, so slow turning adds up. With a threshold of
  // 1, a yaw going from 10 to 10.6 sends nothing, and at 11.2 it is sent.
  if (std::fabs(yaw_ - lastSentYaw_) >= kSendThreshold) yaw = lastSentYaw_ = yaw_;
  if (std::fabs(pitch_ - lastSentPitch_) >= kSendThreshold) pitch = lastSentPitch_ = pitch_;
  // The send time stays as it was, so the first sufficient change afterwards goes out without
  // another wait.
  if (!yaw && !pitch) return;
  lastSendTime_ = now;
  if (battle::RequestSender* sender = Sender()) sender->SendMessage108(static_cast<uint32_t>(id), yaw, pitch);
}

void DestructibleProp::ReceiveLook(std::optional<float> yaw, std::optional<float> pitch) {
  // The controlling player's own input is ahead of anything received, so received looks are
  // dropped.
  if (locallyControlled_) return;
  ++looksReceived_;
  // An angle missing from the message keeps its last received value: after (10, 5), a message with
  // only yaw 12 queues a step ending at (12, 5).
  Take(receivedYaw_, yaw);
  Take(receivedPitch_, pitch);
  LookStep step;
  step.endAngleA = receivedYaw_;
  step.endAngleB = receivedPitch_;
  look_.Push(step, SessionNow());
}

void DestructibleProp::UpdateRemoteLook() {
  look_.Advance(engine::Time::unscaledDeltaTime());
  // With nothing queued, the angles stay as last set and a pending callback keeps waiting.
  if (look_.Empty()) return;
  // Playback works on a copy of the four angles, which are written back below so that the next
  // frame continues from them.
  character::PropAnglePlayback p{interpolatedYaw_, interpolatedPitch_, startYaw_, startPitch_, true, look_.GetClock()};
  look_.Play([&p](const LookStep& s) { s.Begin(p); }, [&p](const LookStep& s, float) { s.Apply(p); },
             [&p](const LookStep& s) { s.End(p); });
  interpolatedYaw_ = p.angleA;
  interpolatedPitch_ = p.angleB;
  startYaw_ = p.startA;
  startPitch_ = p.startB;
  if (pendingCallback_) {
    // Taken out of the member before the call, so the callback runs once and may store a new one.
    // The interpolated look is not applied in this frame.
    std::function<void()> callback = std::exchange(pendingCallback_, nullptr);
    callback();
    return;
  }
  if (interpolatedYaw_ != yaw_ || interpolatedPitch_ != pitch_) ApplyInterpolatedLook();
}

void DestructibleProp::ResetLook() {
  // Brings the interpolated angles back to the current look, so old playback values are not
  // applied as a difference.
  look_.ResetClock();
  interpolatedYaw_ = yaw_;
  interpolatedPitch_ = pitch_;
}

void DestructibleProp::ApplyInterpolatedLook() {
  // Goes through the setters, so received angles obey the same limits as local input.
  SetYaw(interpolatedYaw_);
  SetPitch(interpolatedPitch_);
}

}  // namespace kestrel::world
