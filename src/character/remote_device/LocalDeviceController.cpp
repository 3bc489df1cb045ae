/*
 * Drives and aims a device for the local player. Input picks a movement state, the state shapes
 * the shared velocity, and Move pushes a pooled character controller with it, then copies the
 * resulting position to the item through the command center. Ground contact and falling found in
 * Move switch the state in turn. Look input goes a separate way: it turns the aim, and outside
 * fixed mode the body too, after the weapon's kick has had its chance to absorb it. The body is
 * taken on activation, needed at launch for the flight helper, and given back on deactivation; the
 * pose reporter sends on whatever has changed enough.
 */
#include "character/remote_device/LocalDeviceController.h"

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "battle/BattleManager.h"
#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "character/input/LookInput.h"
#include "character/remote_device/ControlLock.h"
#include "character/remote_device/DeviceFlightHelper.h"
#include "character/remote_device/DeviceMagazine.h"
#include "character/remote_device/DeviceWeapon.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "net/lobby/NetworkManager.h"
#include "session/AssetProvider.h"
#include "settings/ToolAssets.h"

namespace kestrel::character {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

// Stick input at or below this on an axis counts as none for the drag and the moving cue.
constexpr float kInputDeadZone = 0.1f;
// A squared speed: anything slower than about 0.45 units per second is treated as standing.
constexpr float kStopSpeedSqr = 0.2f;

const settings::ScoutDroneSettings& Tool(const IRemoteDevice& item) {
  // Static because a reference to it is returned; items without settings share these defaults.
  static const settings::ScoutDroneSettings defaults;
  const settings::ScoutDroneSettings* tool = item.GetToolSettings();
  return tool ? *tool : defaults;
}

// Both the component and its game object must still exist, since a scene unload can destroy a body
// that is still referenced here.
bool Alive(const engine::Ref<engine::CharacterController>& body) { return body && body->gameObject(); }

// One local axis of the drive step: accelerate by the input, drag toward 0 without crossing it, clamp.
float DriveAxis(float v, float input, float accel, float friction, float maxSpeed, float dt) {
  // With speed 2, input 0.5, acceleration 10, friction 4 and a step of 0.1 s, the speed rises to
  // 2.5 and a drag of 0.2 brings it to 2.3.
  v += accel * input * dt;
  // Drag scales with the stick while it is in use, but a released stick gets the full friction, so
  // the device brakes harder than it drags at half input.
  float drag = std::fabs(input) > kInputDeadZone ? friction * std::fabs(input) : friction;
  drag *= dt;
  // Stopping at 0 keeps drag from reversing the motion: a speed of 0.1 with a drag of 0.4 ends at
  // 0, not at -0.3.
  v = v > 0 ? std::max(v - drag, 0.0f) : std::min(v + drag, 0.0f);
  return std::clamp(v, -maxSpeed, maxSpeed);
}

std::vector<engine::Ref<engine::CharacterController>>& PoolStack() {
  static std::vector<engine::Ref<engine::CharacterController>> stack = [] {
    std::vector<engine::Ref<engine::CharacterController>> s;
    s.reserve(1);
    return s;
  }();
  return stack;
}

}  // namespace

// ---- movement states ----

void DeviceMoveState::SwitchTo() { owner_->GetMoveStateMachine().ChangeState(this); }

void DeviceGroundIdleState::OnUpdate() {
  // Friction comes before Move so that this frame's step already uses the slowed velocity.
  GetOwner().ApplyGroundFriction();
  GetOwner().Move();
}
void DeviceGroundIdleState::OnMoveInput() { GetOwner().GetDriveState().SwitchTo(); }
void DeviceGroundIdleState::OnJump(float) { GetOwner().GetJumpState().SwitchTo(); }

void DeviceDriveState::OnUpdate() {
  GetOwner().MoveStep();
  GetOwner().Move();
}
void DeviceDriveState::OnNoMoveInput() { GetOwner().GetGroundIdleState().SwitchTo(); }
void DeviceDriveState::OnJump(float) { GetOwner().GetJumpState().SwitchTo(); }

// Only the vertical part is replaced, so a jump out of a drive keeps its horizontal speed.
void DeviceJumpState::OnEnter(DeviceMoveState*) {
  LocalDeviceController& owner = GetOwner();
  Vector3 v = owner.GetVelocity();
  v.y = Tool(owner.GetItem()).JumpSpeed;
  owner.SetVelocity(v);
  start_ = engine::Time::time();
  if (IDeviceCues* cues = owner.GetItem().GetCues()) cues->PlayJumpCue();
}

void DeviceJumpState::OnUpdate() {
  LocalDeviceController& owner = GetOwner();
  owner.Move();
  // Move may already have left this state through a ground, ceiling or falling result. Without the
  // check for the current state, the timeout would act on a jump that is over.
  if (owner.GetMoveState() == this && engine::Time::time() - start_ > kMaxJumpTime) {
    Vector3 v = owner.GetVelocity();
    v.y = 0;
    owner.SetVelocity(v);
    owner.GetFallState().SwitchTo();
  }
}

// Ground contact during a jump goes through the fall state rather than straight to idle, so the
// landing shake and cue stay in one place, the fall state's own ground contact.
void DeviceJumpState::OnGrounded() {
  LocalDeviceController& owner = GetOwner();
  Vector3 v = owner.GetVelocity();
  v.y = 0;
  owner.SetVelocity(v);
  owner.GetFallState().SwitchTo();
}

void DeviceFallState::OnUpdate() { GetOwner().Move(); }

void DeviceFallState::OnGrounded() {
  LocalDeviceController& owner = GetOwner();
  owner.StartLandingShake();
  owner.GetGroundIdleState().SwitchTo();
  if (IDeviceCues* cues = owner.GetItem().GetCues()) cues->PlayLandingCue();
}

// ---- pose reporter ----

void DevicePoseReporter::Reset(int mask) {
  mask_ = mask;
  lastSend_ = engine::Time::unscaledTime();
  const Vector3 p = owner_->GetPosePosition();
  const Vector3 a = owner_->GetPoseAimAngles();
  x_ = p.x, y_ = p.y, z_ = p.z;
  bodyYaw_ = owner_->GetPoseBodyYaw();
  aimX_ = a.x, aimY_ = a.y, aimZ_ = a.z;
}

void DevicePoseReporter::Update() {
  const float now = engine::Time::unscaledTime();
  if (now - lastSend_ < kInterval) return;
  const Vector3 p = owner_->GetPosePosition();
  const Vector3 a = owner_->GetPoseAimAngles();
  const float yaw = owner_->GetPoseBodyYaw();
  std::array<std::optional<float>, 7> values;
  bool changed = false;
  auto check = [&](float next, float& last, std::optional<float>& out) {
    // The comparison is with the last reported value, not the last frame's, so slow drift adds up:
    // a change of half the threshold waits, and a second one in the same direction sends both.
    if (std::fabs(next - last) < kThreshold) return;
    last = next;
    out = next;
    changed = true;
  };
  // The mask picks the groups: bit 1 covers position and body yaw in slots 0 to 3, bit 2 the aim
  // in slots 4 to 6, and 3 covers both. Slots left empty mean unchanged.
  if (mask_ & 1) {
    check(p.x, x_, values[0]);
    check(p.y, y_, values[1]);
    check(p.z, z_, values[2]);
    check(yaw, bodyYaw_, values[3]);
  }
  if (mask_ & 2) {
    // The aim slots run yaw, pitch, roll, so y comes before x. The order is part of the message.
    check(a.y, aimY_, values[4]);
    check(a.x, aimX_, values[5]);
    check(a.z, aimZ_, values[6]);
  }
  if (!changed) return;
  // The clock restarts on a send, not on a check, so after a quiet spell the first change goes out
  // at the next update.
  lastSend_ = now;
  ++sends_;
  if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
    sender->SendMessage92(owner_->GetPoseId().value, values);
}

// ---- body pool ----

engine::Ref<engine::CharacterController> DeviceBodyPool::Acquire() {
  auto& stack = PoolStack();
  while (!stack.empty()) {
    engine::Ref<engine::CharacterController> body = stack.back();
    // The entry is popped before it is tested, so destroyed bodies drop out of the pool and the
    // loop ends.
    stack.pop_back();
    if (!Alive(body)) continue;
    body->gameObject()->SetActive(true);
    return body;
  }
  engine::Ref<engine::GameObject> prefab =
      session::AssetProvider::GetInstance().LoadFromParts<engine::GameObject>(kFolder, kSubfolder, kFile);
  if (!prefab) {
    Log::Error(std::string("DeviceBodyPool: the device body ") + kFolder + "/" + kSubfolder + "/" + kFile +
               " does not load; the device stays where it is");
    return nullptr;
  }
  engine::Ref<engine::GameObject> instance = engine::Object::Instantiate(prefab);
  if (!instance) return nullptr;
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) {
    // A new body is moved to the battle manager's scene so that it goes away with that scene.
    // Comparing handles skips the move when it is already there.
    const engine::Scene scene = manager->gameObject()->scene();
    if (scene.isLoaded() && instance->scene().handle() != scene.handle())
      engine::SceneManager::MoveGameObjectToScene(instance, scene);
  }
  return instance->GetComponent<engine::CharacterController>();
}

// A null or destroyed body is ignored. A live one must be released once per acquire, or two
// devices could be handed the same body.
void DeviceBodyPool::Release(const engine::Ref<engine::CharacterController>& body) {
  if (!Alive(body)) return;
  body->gameObject()->SetActive(false);
  PoolStack().push_back(body);
}

void DeviceBodyPool::Clear() { PoolStack().clear(); }
size_t DeviceBodyPool::Count() { return PoolStack().size(); }

// ---- the controller ----

LocalDeviceController::LocalDeviceController(IRemoteDevice& item) : DeviceController(item) {
  // The machine needs a state from the start, because input and ground contact are passed to
  // whichever one is current.
  groundIdleState_.SwitchTo();
  // A weapon exists just for items with a magazine, hence the null checks on it below. It keeps
  // pointers to both this controller and the magazine.
  if (DeviceMagazine* magazine = item.GetGauge()) weapon_ = std::make_unique<DeviceWeapon>(*this, *magazine);
}

LocalDeviceController::~LocalDeviceController() {
  // Deactivation sets the body to null, so a controller that was deactivated first does not
  // release it twice.
  if (body_) DeviceBodyPool::Release(body_);
}

// Read on every use, not kept: the model belongs to the heads-up panel and goes when it closes.
DevicePanelModel* LocalDeviceController::GetPanelModel() { return DevicePanel::GetModel(); }

void LocalDeviceController::ResetPanel() {
  if (DevicePanelModel* model = GetPanelModel()) {
    DevicePanelState reset;
    reset.resetFlag = true;
    model->Set(reset);
  }
}

void LocalDeviceController::OnActivate() {
  DeviceController::OnActivate();
  body_ = DeviceBodyPool::Acquire();
  // A reused body still stands where the last device left it. Move copies the body's position to
  // the item, so without this the device would jump there.
  if (body_) body_->transform()->SetPositionAndRotation(GetItem().GetPosition(), GetItem().GetRotation());
}

void LocalDeviceController::OnDeactivate() {
  DeviceController::OnDeactivate();
  DeviceBodyPool::Release(body_);
  body_ = nullptr;
}

void LocalDeviceController::OnLaunch() {
  DeviceController::OnLaunch();
  if (!Alive(body_)) return;
  // The argument true includes inactive children. The helper is kept until the first ground
  // contact.
  flightHelper_ = body_->gameObject()->GetComponentInChildren<DeviceFlightHelper>(true);
  if (flightHelper_) flightHelper_->Activate();
}

void LocalDeviceController::EnterControl() {
  DeviceController::EnterControl();
  controlling_ = true;
  groundIdleState_.SwitchTo();
  // The aim starts along the body, so a view direction left from earlier control does not carry
  // over.
  battle::CommandCenter::SetAimRotation(&GetItem(), GetItem().GetRotation());
  if (weapon_) {
    weapon_->OnEnterControl();
  } else {
    ResetPanel();
  }
}

void LocalDeviceController::ExitControl() {
  // The base's steps too: without them the control view stayed up over the player's own view after a leave.
  DeviceController::ExitControl();
  controlling_ = false;
  // Switching the weapon off can publish a status, so the reset follows as the last thing the
  // panel gets.
  if (weapon_) weapon_->SetStatusMode(DeviceWeapon::kOff);
  ResetPanel();
}

void LocalDeviceController::HandleControlInput() {
  DeviceController::HandleControlInput();
  if (GetItem().IsDestroyed() || !GetItem().IsInteractable()) return;
  // Movement comes first and so uses the heading from before this frame's look input.
  HandleMoveInput();
  UpdateLook();
}

void LocalDeviceController::UpdateControl() {
  if (!GetItem().IsInteractable()) return;
  if (weapon_) weapon_->Update();
  DeviceController::UpdateControl();
  if (GetItem().IsDestroyed()) return;
  if (battle::BattleSession* session = battle::ActiveBattle::GetSession()) session->TickLocalTeam(GetItem().GetTeamId());
  poseReporter_.Update();
}

void LocalDeviceController::TickUncontrolled() {
  DeviceController::TickUncontrolled();
  if (weapon_) weapon_->Tick();
  const IRemoteDevice& item = GetItem();
  // A device in free mode is still simulated while nobody looks through it. CanMove then gives no
  // input, so it falls, slows down and comes to rest. While it is controlled, HandleControlInput
  // does this step, and the check avoids a second one in the same frame.
  if (!item.IsInteractable() || controlling_ || !freeMode_ || item.IsDestroyed()) return;
  HandleMoveInput();
  poseReporter_.Update();
}

// With both flags off the player can drive; CanMove demands it. The two setters keep the flags
// from being on together.
void LocalDeviceController::ClearModes() { freeMode_ = fixedMode_ = false; }

void LocalDeviceController::SetFreeMode() {
  freeMode_ = true;
  fixedMode_ = false;
  if (weapon_) weapon_->OnModeChanged();
}

void LocalDeviceController::SetFixedMode() {
  fixedMode_ = true;
  freeMode_ = false;
  if (weapon_) weapon_->OnModeChanged();
}

bool LocalDeviceController::IsOnGround() const {
  const DeviceMoveState* state = GetMoveState();
  return state && state->IsOnGround();
}

bool LocalDeviceController::CanMove() const {
  return controlling_ && !freeMode_ && !fixedMode_ && !ControlLock::IsLocked(GetItem());
}

Vector2 LocalDeviceController::ReadMoveInput(bool* jump) const {
  if (!CanMove()) {
    // The flag is written on this path too, so the caller never reads a stale jump.
    if (jump) *jump = false;
    return {};
  }
  const battle::InputState& input = battle::InputState::GetInstance();
  if (jump) *jump = input.JumpRelease;  // the climb-target request: the jump button of the device
  return input.GetMoveVector();
}

void LocalDeviceController::HandleMoveInput() {
  bool jump = false;
  const Vector2 move = ReadMoveInput(&jump);
  // The input reaches the state before the machine updates at the end, and that update runs
  // without input as well, since friction and gravity depend on it.
  if (DeviceMoveState* state = GetMoveState()) {
    if (move.x != 0 || move.y != 0) {
      state->OnMoveInput();
    } else {
      state->OnNoMoveInput();
    }
  }
  if (IDeviceCues* cues = GetItem().GetCues())
    cues->SetMoving(std::fabs(move.x) > kInputDeadZone || std::fabs(move.y) > kInputDeadZone);
  const float jumpSpeed = Tool(GetItem()).JumpSpeed;
  // A jump speed of 0 in the settings turns jumping off.
  if (jump && !ControlLock::IsLocked(GetItem()) && jumpSpeed > 0) {
    if (DeviceMoveState* state = GetMoveState()) state->OnJump(jumpSpeed);
  }
  moveStateMachine_.Update();
}

void LocalDeviceController::MoveStep() {
  const float dt = engine::Time::deltaTime();
  const settings::ScoutDroneSettings& tool = Tool(GetItem());
  const float maxSpeed = GetItem().GetMaxSpeed();
  const Vector2 input = ReadMoveInput(nullptr);
  Vector3 f = GetItem().GetRotation() * Vector3::forward();
  f = {f.x, 0, f.z};
  // A device facing straight up or down has no flat heading. The zero vector gives an angle of 0,
  // so driving falls back to the world's forward axis.
  f = f.magnitude() < 1e-5f ? Vector3::zero() : f.normalized();
  const float angle = Vector3::Angle(Vector3::forward(), f);
  // Angle has no sign, so the cross product tells the side: facing +x gives +90 degrees and facing
  // -x gives -90.
  const float sign = Vector3::Cross(Vector3::forward(), f).y < 0 ? -1.0f : 1.0f;
  const Quaternion yawRot = Quaternion::AngleAxis(angle * sign, Vector3::up());
  // In the heading's own frame x is sideways and z is forward, so each stick axis acts on one
  // component, with the speed limit applied per axis. The yaw rotation leaves the vertical speed
  // alone.
  Vector3 v = Quaternion::Inverse(yawRot) * velocity_;
  v.x = DriveAxis(v.x, input.x, tool.EngineAcceleration, tool.GroundFriction, maxSpeed, dt);
  v.z = DriveAxis(v.z, input.y, tool.EngineAcceleration, tool.GroundFriction, maxSpeed, dt);
  velocity_ = yawRot * v;
}

void LocalDeviceController::ApplyGroundFriction() {
  if (!Alive(body_) || !body_->isGrounded()) return;
  const float dt = engine::Time::deltaTime();
  const Vector3 n = velocity_.normalized();
  velocity_ = velocity_ - Vector3(n.x, 0, n.z) * (Tool(GetItem()).GroundFriction * dt);
  // Snapping to zero ends the slowdown: a speed of 0.4 squares to 0.16, under the limit, and the
  // device stands still.
  if (velocity_.sqrMagnitude() < kStopSpeedSqr) velocity_ = Vector3::zero();
}

void LocalDeviceController::Move() {
  if (!Alive(body_)) return;
  const float dt = engine::Time::deltaTime();
  // Gravity also acts on the ground. The controller reports ground contact from its last move, so
  // it needs this small push down to stay grounded.
  velocity_.y += -kGravity * dt;
  if (flightHelper_ && flightHelper_->gameObject()) flightHelper_->FaceDirection(velocity_);
  const engine::CollisionFlags flags = body_->Move(velocity_ * dt);
  // The velocity is read back after the collision, so speed blocked by a wall is lost instead of
  // building up against it.
  velocity_ = body_->velocity();
  if (body_->isGrounded()) {
    velocity_.y = 0;
    NotifyGrounded();
    if (flightHelper_ && flightHelper_->gameObject()) flightHelper_->Deactivate();
    flightHelper_ = nullptr;
  } else if (velocity_.y < 0) {
    // Driving off an edge arrives here too, so a fall needs no jump before it.
    fallState_.SwitchTo();
  } else if (engine::HasFlag(flags, engine::CollisionFlags::Above)) {
    // The vertical speed is zero or more at this point, so the flip can only turn a rise into a
    // drop: 3 becomes -3.
    velocity_.y = -velocity_.y;
    fallState_.SwitchTo();
  }
  const Vector3 p = body_->transform()->position();
  // A resting device issues no position command, because the body has not moved away from the
  // item.
  if (p != GetItem().GetPosition()) battle::CommandCenter::SetPosition(&GetItem(), p);
  if (engine::HasFlag(flags, engine::CollisionFlags::Sides)) GetItem().OnBump();
}

void LocalDeviceController::NotifyGrounded() {
  if (DeviceMoveState* state = GetMoveState()) state->OnGrounded();
}

// Corrects by a single turn: -30 becomes 330 and 400 becomes 40, while 360 itself stays.
float LocalDeviceController::WrapAngle(float angle) {
  if (angle < 0) angle += 360;
  if (angle > 360) angle -= 360;
  return angle;
}

float LocalDeviceController::ClampAngle(float angle, float min, float max) {
  min = WrapAngle(min);
  max = WrapAngle(max);
  // The allowed arc crosses zero. For 10 plus or minus 30 the limits are 340 and 40: 350 passes,
  // 100 lies in the gap and goes to the nearer limit 40, and 300 goes to 340.
  if (min > max) {
    if (angle < min && angle > max) return (min - angle) <= (angle - max) ? min : max;
    return angle;
  }
  return std::clamp(angle, min, max);
}

Vector2 LocalDeviceController::ReadLookDelta() const {
  return LookInput::GetDelta(battle::InputState::GetInstance(), false, 1, 1, 0);
}

void LocalDeviceController::UpdateLook() {
  IRemoteDevice& item = GetItem();
  if (ControlLock::IsLocked(item)) return;
  const settings::ScoutDroneSettings& tool = Tool(item);
  const Vector2 d = ReadLookDelta();
  if (d.x != 0 || d.y != 0) {
    const Vector3 a = item.GetAimRotation().eulerAngles();
    float yaw = a.y + d.x;
    // Made signed so that it fits the limits around zero: 350 becomes -10, which is upward.
    float pitch = a.x > 180 ? a.x - 360 : a.x;
    // A negative y looks down. At pitch 10 with a step of -2, a kick that absorbs it leaves the
    // pitch at 10, otherwise it becomes 12. The yaw part applies either way.
    const bool absorbed = weapon_ && !fixedMode_ && d.y < 0 && weapon_->TryAbsorbRecoil(-d.y);
    if (!absorbed) pitch = std::clamp(pitch - d.y, -tool.PitchUpLimit, tool.PitchDownLimit);
    // In fixed mode the body stays put and the aim turns within an arc around it; otherwise the
    // body follows the yaw.
    if (fixedMode_) {
      const float bodyYaw = item.GetRotation().eulerAngles().y;
      yaw = ClampAngle(yaw, bodyYaw - tool.FixedYawHalfRange, bodyYaw + tool.FixedYawHalfRange);
    } else {
      battle::CommandCenter::SetRotation(&item, Quaternion::Euler(0, yaw, 0));
    }
    battle::CommandCenter::SetAimRotation(&item, Quaternion::Euler(pitch, yaw, 0));
  }
  if (!landingShake_) return;
  // The aim is read again so that the shake keeps the look change just made and replaces the roll
  // alone.
  const Vector3 a = item.GetAimRotation().eulerAngles();
  const float range = shakeTimer_ > kLandingShakeStrongPart ? 1.0f : 2.0f;
  const float r = engine::Random::Range(-range, range);
  shakeTimer_ += engine::Time::deltaTime();
  float roll = r;
  // The last step sets the roll to 0, leaving the view level, and clears the timer for the next
  // landing.
  if (shakeTimer_ > kLandingShakeTime) {
    shakeTimer_ = 0;
    landingShake_ = false;
    roll = 0;
  }
  battle::CommandCenter::SetAimRotation(&item, Quaternion::Euler(a.x, a.y, roll));
}

}  // namespace kestrel::character
