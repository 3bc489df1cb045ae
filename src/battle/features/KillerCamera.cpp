/*
 * Chooses and computes the camera pose shown after a death. A set-up classifies the killer's id
 * into a mode and a status and may search for a clear offset; each focus update then looks the
 * killer up again and refreshes the stored pose, which the camera rig reads through GetPose.
 * Whether the killer has been found since the set-up decides what happens when it is missing. A
 * set-up of the delegate kind also creates a clip shot that borrows the battle camera for a while,
 * and a separate timer returns the focus to the local character.
 */
#include "battle/features/KillerCamera.h"

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/RequestSender.h"
#include "battle/manager/CameraShakeSettings.h"
#include "battle/ports/Views.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/Camera.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"

namespace kestrel::settings {

namespace {
// The line from the victim's head to a camera candidate (mask 3 of the layer masks).
constexpr size_t kSightMask = 3;

// True when something on the sight mask lies between the two points. Coinciding points count as
// clear, which also keeps the division by the length below from dividing by zero.
bool Blocked(engine::Vector3 from, engine::Vector3 to) {
  const engine::Vector3 d = to - from;
  const float length = d.magnitude();
  if (length <= 0) return false;
  return engine::Physics::Raycast(from, d / length, length, BattleSettings::GetInstance().LayerMasks.Masks[kSightMask],
                                  engine::QueryTriggerInteraction::Ignore);
}
}  // namespace

// The status selects the pose in ComputePose. Mode 1 lets the camera show the death place while
// the killer has not been found yet; mode 0 has no pose of its own until then. For example, kind
// 17 gives mode 1 with kBehind, and kind 7 gives mode 0 with kAtOffset.
void KillerCamera::Classify(ecs::PackedId killer) {
  switch (PackedIdUtil::GetKind(killer.ToUInt64())) {
    case 7: case 15: case 16: case 22: case 24:
      mode_ = 0, status_ = kAtOffset;
      break;
    case 17:
      mode_ = 1, status_ = kBehind;
      break;
    case 23: case 32:
      mode_ = 1, status_ = kAtOffset;
      break;
    case 33:
      mode_ = 0, status_ = kBehind;
      break;
    default:
      mode_ = 0, status_ = kNoPose;
      break;
  }
}

void KillerCamera::Setup(ecs::PackedId killer, engine::Vector3 a, engine::Vector3 b, engine::Vector3 c,
                         std::function<std::optional<engine::Vector3>()> look) {
  // A new kill starts as not found, so PoseWithoutKiller may act again.
  resolved_ = false;
  killer_ = killer;
  pointA_ = a, pointB_ = b, pointC_ = c;
  look_ = std::move(look);
  Classify(killer);
  // Only the offset pose needs the search below; kBehind is worked out afresh on each update.
  if (status_ != kAtOffset) return;
  const engine::Vector3 head = pointC_ + engine::Vector3{0, 1, 0};
  const engine::Vector3 d = head - pointA_;
  const engine::Vector3 unit = d.normalized();
  // The offset runs from point A through the head and beyond it. Under 2 units apart (squared 4)
  // it is 3 long, otherwise the distance plus 2: a head 5 units away gives 7, one 1.5 units away
  // gives 3.
  const engine::Vector3 offset = d.sqrMagnitude() < 4 ? unit * 3.0f : d + unit * 2.0f;
  lookFrom_ = engine::Quaternion::LookRotation(pointA_ - head);
  // This axis is perpendicular to the offset and lies in the vertical plane through it, so for a
  // level offset it points straight up and the angles swing the camera sideways.
  const engine::Vector3 axis = engine::Vector3::Cross(offset, engine::Vector3::Cross(offset, engine::Vector3::down()));
  for (float angle : kAngles) {
    offset_ = engine::Quaternion::AngleAxis(angle, axis) * offset;
    // The first clear angle wins, and 0 comes first, so the unturned offset is preferred. The test
    // is made here around point A; ComputePose later adds the chosen offset to the killer's
    // current position.
    if (!Blocked(head, pointA_ + offset_)) return;
  }
  // All the angles were blocked: ComputePose now places the camera at point A, looking at point B.
  status_ = kBlocked;
}

// Looks the killer up on each call instead of keeping a pointer, so a killer that disappears
// between frames simply comes back as null.
IKillerTarget* KillerCamera::FindKiller() const {
  return lookup_ && killer_ != ecs::PackedId() ? lookup_(killer_) : nullptr;
}

KillerCamera::Tally& KillerCamera::GetTally() {
  static Tally tally;
  return tally;
}

void KillerCamera::Update() {
  if (killer_ == ecs::PackedId()) return;
  IKillerTarget* killer = FindKiller();
  if (!killer || !killer->IsValid()) {
    // Same condition as in PoseWithoutKiller, so just the frames that really get the death place
    // pose are counted.
    if (viewOpen_ && !resolved_ && mode_ == 1) ++GetTally().deathPlaceFrames;
    PoseWithoutKiller();
    return;
  }
  // From here on a lost killer leaves the last computed pose standing instead of jumping to the
  // death place.
  resolved_ = true;
  if (viewOpen_ && status_ != kNoPose) ++GetTally().followedFrames;
  ComputePose(*killer);
}

void KillerCamera::ComputePose(const IKillerTarget& killer) {
  engine::Vector3 target;
  switch (status_) {
    case kBlocked:
      cameraPosition_ = pointA_;
      target = pointB_;
      break;
    case kBehind: {
      const auto& view = BattleSettings::GetInstance().InterfaceSettings;
      const engine::Vector3 lift{0, view.ItemViewHeight, 0};
      const std::optional<engine::Vector3> looked = look_ ? look_() : std::nullopt;
      // Without a look agent, or when it has no character at present, the victim's point C is
      // looked at.
      const engine::Vector3 t = looked.value_or(pointC_);
      const engine::Vector3 p = killer.GetKillerPosition() + lift;
      // Puts the camera on the far side of the killer from the target. With the killer at x 0, the
      // target at x 10 and a radius of 3, the camera stands at x -3, so the killer is between it
      // and the target.
      cameraPosition_ = p + (p - (t + lift)).normalized() * view.ItemViewRadius;
      target = t + lift;
      break;
    }
    case kAtOffset:
      cameraPosition_ = killer.GetKillerPosition() + offset_;
      target = pointA_;
      break;
    default:
      // With kNoPose the previous position and rotation stay as they are.
      return;
  }
  cameraRotation_ = engine::Quaternion::LookRotation(target - cameraPosition_);
}

void KillerCamera::PoseWithoutKiller() {
  if (resolved_ || mode_ != 1) return;
  cameraPosition_ = pointA_;
  cameraRotation_ = engine::Quaternion::LookRotation(pointB_ - pointA_);
}

void KillerCamera::GetPose(battle::CameraPose& pose) const {
  pose.position = cameraPosition_;
  pose.rotation = cameraRotation_;
}

// Decides who supplies the picture: the delegate for the delegate kind, this camera while it has a
// pose to show, otherwise the fallback or, without one, the owner.
battle::IFocusTarget* KillerCamera::GetFocusObject() {
  if (kind_ == kDelegate) return delegate_;
  if (kind_ == kFollow && killer_ != ecs::PackedId()) {
    IKillerTarget* killer = FindKiller();
    const bool gone = !killer || !killer->IsValid();
    // A killer that was never found leaves only mode 1 with a pose. Once it has been found the
    // status decides, even if it has vanished since, because the last pose is still valid.
    const bool own = gone && !resolved_ ? mode_ == 1 : (status_ == kAtOffset || status_ == kBehind || status_ == kBlocked);
    if (own) return this;
  }
  return fallback_ ? fallback_ : owner_;
}

// Mirrors the choice in GetFocusObject. If the killer has not been found, kind 7 (mode 0) is
// finished at once while kind 23 (mode 1) goes on showing the death place.
bool KillerCamera::IsFinished() const {
  if (killer_ == ecs::PackedId()) return true;
  IKillerTarget* killer = FindKiller();
  if ((killer && killer->IsValid()) || resolved_) return status_ == kNoPose || status_ > kBlocked;
  return mode_ != 1;
}

void KillerCamera::End() {
  killer_ = ecs::PackedId();
  fallback_ = nullptr;
  // A shot still running lets the battle camera go (the shot object stays: the session may still hold it).
  if (shot_) shot_->Stop();
  battle::Views::ClosePrompt(battle::PromptView::KillerCamera);
  // Counted only while a view is open, so calling End twice does not count twice.
  if (viewOpen_) ++GetTally().closed;
  viewOpen_ = false;
}

KillerCamera::KillerCamera(battle::IFocusTarget* owner, KillerLookup lookup)
    : owner_(owner), lookup_(std::move(lookup)) {}

KillerCamera::~KillerCamera() = default;

void KillerCamera::SetupKill(ecs::PackedId killer, engine::Vector3 a, engine::Vector3 b, engine::Vector3 c,
                             battle::IBattleAgent* look, int kind, battle::IFocusTarget* fallback) {
  fallback_ = fallback;
  SetKind(kind);
  // Destroying the previous shot frees the battle camera if that shot still held it, before a new
  // one can take it.
  shot_.reset();
  delegate_ = nullptr;
  if (kind == kDelegate) {
    // Equal points give no direction to look in, hence the identity rotation.
    const engine::Vector3 towards = b - a;
    const engine::Quaternion rotation =
        towards.sqrMagnitude() > 0 ? engine::Quaternion::LookRotation(towards) : engine::Quaternion::identity();
    // Its end hands the camera back to the fallback (the shot is kept until the next set-up).
    shot_ = std::make_unique<CameraClipShot>(a, rotation, killer, [this] {
      // Runs from inside the shot's own Update, so the shot must not be destroyed here. Back on
      // kFollow, GetFocusObject weighs the killer's state again.
      kind_ = kFollow;
      delegate_ = nullptr;
    });
    if (const battle::CameraShakeSettings* settings = battle::CameraShakeSettings::GetInstance()) {
      shot_->clip = settings->SequenceClip;
    }
    delegate_ = shot_.get();
  }
  std::function<std::optional<engine::Vector3>()> looked;
  if (look) {
    // The position is read anew on each call. The agent is captured as a plain pointer and must
    // outlive the updates for this kill.
    looked = [look]() -> std::optional<engine::Vector3> {
      battle::IBattleCharacter* character = look->GetCharacter();
      return character ? std::optional<engine::Vector3>(character->GetPosition()) : std::nullopt;
    };
  }
  Setup(killer, a, b, c, std::move(looked));
}

battle::ICameraTarget* KillerCamera::GetCameraTarget() {
  battle::IFocusTarget* focus = GetFocusObject();
  // The comparison with this camera stops the call below from recursing into itself.
  if (!focus || focus == this) return this;
  battle::ICameraTarget* target = focus->GetCameraTarget();
  return target ? target : this;
}

void KillerCamera::OnFocusUpdate() {
  Update();
  // The shot advances only while it is the delegate; its finish action clears that and so ends
  // these updates.
  if (shot_ && delegate_ == shot_.get()) shot_->Update(engine::Time::deltaTime());
}

void KillerCamera::OnFocusEnter() {
  std::vector<HighlightRecord> highlights;
  HighlightKiller(highlights);
  battle::Views::OpenPrompt(battle::PromptView::KillerCamera, std::any(std::move(highlights)));
  // Regaining the focus before End opens the prompt again but is tallied and logged once.
  if (!viewOpen_) {
    ++GetTally().opened;
    GetTally().lastKillerKind = static_cast<int>(PackedIdUtil::GetKind(killer_.ToUInt64()));
    Log::InfoFormat("battle: the killer camera shows the death from killer {0} (kind {1}, mode {2}, status {3})",
                    killer_.ToString(), GetTally().lastKillerKind, mode_, status_);
  }
  viewOpen_ = true;
}

void KillerCamera::HighlightKiller(std::vector<HighlightRecord>& list) const {
  IKillerTarget* killer = FindKiller();
  if (!killer || !killer->IsValid()) return;
  for (const void* entry : killer->GetHighlights()) list.push_back({entry, 2, 1});
}

CameraClipShot::~CameraClipShot() {
  if (holder_) {
    // Unparented first, so that the battle camera does not go down with the holder.
    if (camera_) camera_->SetParent(nullptr, true);
    engine::Object::Destroy(holder_);
  }
}

void CameraClipShot::Update(float deltaTime) {
  // A negative remainder marks the shot as over, so the request and the finish action happen at
  // most once.
  if (remaining_ < 0) return;
  if (!started_) {
    started_ = true;
    battle::BattleManager* manager = battle::BattleManager::GetInstance();
    engine::Camera* camera = manager ? manager->viewCamera.get() : nullptr;
    Log::InfoFormat("battle: the killer camera's clip shot starts ({0})", camera ? "the battle camera held" : "no battle camera");
    if (camera) {
      holder_ = engine::GameObject::Create(kHolderName);
      camera_ = camera->transform();
      camera_->SetParent(holder_->transform(), false);
      camera_->SetLocalPositionAndRotation(engine::Vector3(), engine::Quaternion::identity());
    }
  }
  remaining_ -= deltaTime;
  // Zero still counts as running: with steps of exactly 1 second, the third update leaves 0 and
  // the fourth finishes.
  if (remaining_ < 0) {
    auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
    if (sender) sender->SendMessage86(killer_.ToUInt64());
    // The camera is let go before the finish action, which may pass the picture on to another
    // target.
    ReleaseCamera();
    if (finish_) finish_();
    return;
  }
  // Without a battle camera there is no holder; the time still runs down and GetPose reports the
  // fixed pose.
  if (!holder_) return;
  holder_->transform()->SetPositionAndRotation(position_, rotation_);
  const float elapsed = kDuration - remaining_;
  // The clip is sampled on the camera, beneath the holder, so its motion is relative to the shot's
  // pose. A clip shorter than the shot is no longer sampled after its end, and the camera rests
  // where it was.
  if (clip && camera_ && clip->length() > elapsed) clip->SampleAnimation(*camera_->gameObject(), elapsed);
}

void CameraClipShot::Stop() {
  if (remaining_ < 0) return;
  // Set without running the finish action, and it turns later updates into no-ops.
  remaining_ = -1;
  ReleaseCamera();
}

void CameraClipShot::ReleaseCamera() {
  // Both callers have made the remainder negative by now, so GetPose no longer reads the camera
  // reference that is kept here.
  if (camera_) {
    camera_->SetParent(nullptr, true);
    camera_->SetPositionAndRotation(engine::Vector3(), engine::Quaternion::identity());
  }
  if (holder_) engine::Object::Destroy(holder_);
  holder_ = nullptr;
}

void CameraClipShot::GetPose(battle::CameraPose& pose) const {
  if (remaining_ <= 0) return;
  const engine::Quaternion turn = engine::Quaternion::AngleAxis(180, engine::Vector3::up());
  // A half turn about the up axis is applied to both poses. The live camera is preferred because
  // it carries the clip's motion.
  if (camera_) {
    pose.position = camera_->position();
    pose.rotation = camera_->rotation() * turn;
    return;
  }
  pose.position = position_;
  pose.rotation = rotation_ * turn;
}

// Without a session the start stays empty, and Update then does nothing.
void FocusReturnTimer::Start() {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  if (session) start_ = session->GetElapsed();
  else start_.reset();
}

void FocusReturnTimer::Update() {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  // Strictly more than one second must pass: started at 12.0, it still waits at 13.0 and acts on
  // the first update after that.
  if (!start_ || !session || session->GetElapsed() <= *start_ + 1) return;
  // Cleared before the lookup, so a missing local character is logged once and not on every
  // update.
  start_.reset();
  auto* local = dynamic_cast<battle::IFocusTarget*>(battle::BattleSession::GetLocalAgent());
  if (!local) {
    Log::Error("FocusReturnTimer: no local character to give the focus back to");
    return;
  }
  local->PrepareFocus();
  session->SetFocus(local);
}

}  // namespace kestrel::settings
