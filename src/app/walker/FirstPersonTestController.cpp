/*
 * Drives a test character from polled input through a small posture state machine. Each update
 * fills the shared input record, turns it into posture events, then looks, turns and moves, and
 * finally resets the record. The current state decides which events change posture, and entering a
 * state sets postureType, on which the key bindings and speed limits depend. Move closes the loop
 * by telling the state when the ground is lost or reached. The states must exist before events
 * have an effect, so the start coroutine builds them first.
 */
#include "app/walker/FirstPersonTestController.h"

#include <algorithm>
#include <cmath>

#include "app/resources/ResourceManager.h"
#include "battle/session/InputState.h"
#include "config/ConfigTables.h"
#include "config/tables/motion_tables.gen.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "settings/BattleSettings.h"

namespace kestrel::app {

namespace {

using Walker = FirstPersonTestController;

/// A posture with its type and eye height on entry.
class Posture : public PostureState {
 public:
  Posture(Walker& owner, int type, float eye) : PostureState(owner), type_(type), eye_(eye) {}
  // The type is written here and not in ChangeState, so postureType follows whichever state was
  // entered last.
  void OnEnter(PostureState*) override {
    owner_.postureType = type_;
    owner_.TweenEyeHeight(0.15f, eye_);
  }

 private:
  int type_;
  float eye_;
};

class Stand final : public Posture {
 public:
  explicit Stand(Walker& o) : Posture(o, 1, Walker::kStandEye) {}
  void OnStanceA() override { owner_.ChangeState(Walker::kCrouch); }
  void OnStanceB() override { owner_.ChangeState(Walker::kProne); }
  void OnSprint() override { owner_.ChangeState(Walker::kSprint); }
  void OnLeftGround() override { owner_.ChangeState(Walker::kAirborne); }
};

// Crouch and prone events are not overridden, so they do nothing here; the walker has to return to
// Stand first.
class Sprint final : public Posture {
 public:
  explicit Sprint(Walker& o) : Posture(o, 2, Walker::kStandEye) {}
  void OnStandRequest() override { owner_.ChangeState(Walker::kStand); }
  void OnLeftGround() override { owner_.ChangeState(Walker::kAirborne); }
};

class Crouch final : public Posture {
 public:
  explicit Crouch(Walker& o) : Posture(o, 3, Walker::kCrouchEye) {}
  void OnStandRequest() override { owner_.ChangeState(Walker::kStand); }
  void OnStanceB() override { owner_.ChangeState(Walker::kProne); }
  // Sprinting from a crouch goes by way of Stand, and a later sprint event then starts the sprint.
  void OnSprint() override { OnStandRequest(); }
  void OnLeftGround() override { owner_.ChangeState(Walker::kAirborne); }
};

class Prone final : public Posture {
 public:
  explicit Prone(Walker& o) : Posture(o, 4, Walker::kProneEye) {}
  void OnStanceA() override { owner_.ChangeState(Walker::kCrouch); }
  void OnStandRequest() override { owner_.ChangeState(Walker::kStand); }
  void OnSprint() override { OnStandRequest(); }
  void OnLeftGround() override { owner_.ChangeState(Walker::kAirborne); }
};

// Ignores every stance and sprint event, so landing is the one way out, and it ends in Stand
// whatever the posture was before the fall.
class Airborne final : public Posture {
 public:
  explicit Airborne(Walker& o) : Posture(o, 6, Walker::kStandEye) {}
  void OnLanded() override { owner_.ChangeState(Walker::kStand); }
};

bool Pressed(int key) { return engine::Input::GetKeyDown(key); }

}  // namespace

FirstPersonTestController::FirstPersonTestController() = default;

// The tween's callbacks capture this, so it must not outlive the walker.
FirstPersonTestController::~FirstPersonTestController() {
  if (heightTween) heightTween->Kill();
}

void FirstPersonTestController::Awake() { characterController = GetComponent<engine::CharacterController>(); }

void FirstPersonTestController::Start() { StartCoroutine(StartRoutine()); }

// Slots follow PostureIndex, not the posture type: prone is slot 0 but type 4, stand is slot 4 but
// type 1. The machine gets raw pointers, while the array owns the states.
void FirstPersonTestController::MakeStates() {
  postureStates[kProne] = std::make_unique<Prone>(*this);
  postureStates[kCrouch] = std::make_unique<Crouch>(*this);
  postureStates[kAirborne] = std::make_unique<Airborne>(*this);
  postureStates[kSprint] = std::make_unique<Sprint>(*this);
  postureStates[kStand] = std::make_unique<Stand>(*this);
  ChangeState(kStand);
}

engine::Routine FirstPersonTestController::StartRoutine() {
  MakeStates();
  co_yield ResourceManager::GetInstance().Init();
  config::ConfigTables::LoadAllTables();
  auto table = config::ConfigTables::GetMotionSpeedTable();
  // Without a table the row stays null and GetMaxSpeed gives 0, so input cannot move the walker,
  // though gravity still does.
  speedRow = table ? table->GetRow(kSpeedRow) : nullptr;
  for (const engine::Ref<engine::Transform>& child : transform()->children())
    if (child->gameObject()->name() == kReadyChild) child->gameObject()->SetActive(true);
}

void FirstPersonTestController::TweenEyeHeight(float duration, float height) {
  // Two live tweens would both write eyeHeight, so the earlier one ends first.
  if (heightTween) heightTween->Kill();
  heightTween = engine::Tween::To([this] { return eyeHeight; }, [this](float v) { eyeHeight = v; }, height, duration);
}

// Sets the eye height and type directly without changing the machine's state, so Current() still
// handles events as the posture it had.
void FirstPersonTestController::SetPostureByMotionState(int id) {
  switch (id) {
    case 3: TweenEyeHeight(0.15f, kCrouchEye); break;
    case 4: TweenEyeHeight(0.15f, kProneEye); break;
    case 22: TweenEyeHeight(0.3f, kCrouchEye); break;
    case 23: TweenEyeHeight(0.3f, kStandEye); break;
    case 24:
    case 25: TweenEyeHeight(0.3f, kProneEye); break;
    default: TweenEyeHeight(0.15f, kStandEye); break;
  }
  postureType = id;
}

float FirstPersonTestController::GetReferenceSpeed() const {
  switch (postureType) {
    case 2: return postureSpeeds_.sprintSpeed;
    case 3: return postureSpeeds_.crouchSpeed;
    case 4: return postureSpeeds_.proneSpeed;
    default: return postureSpeeds_.standSpeed;
  }
}

float FirstPersonTestController::GetMaxSpeed() const {
  if (!speedRow) return 0;  // not loaded yet: no movement
  switch (postureType) {
    case 2: return speedRow->GetColumn3();
    case 3: return speedRow->GetColumn6();
    case 4: return speedRow->GetColumn9();
    default: return speedRow->GetColumn2();
  }
}

float FirstPersonTestController::MaxSpeed() const {
  return settings::BattleSettings::GetInstance().MoveSpeedSettings.MaxSpeedFor(postureType);
}

// A second ceiling on top of the speed row: a crouched walker whose row allows 3 still moves at 2.
float FirstPersonTestController::GetSpeedCap() const {
  switch (postureType) {
    case 1: return 4;
    case 2: return 5;
    case 3: return 2;
    case 4: return 1;
    default: return 5;
  }
}

void FirstPersonTestController::Update() {
  ReadInput();
  ApplyActions();
  Look();
  ApplyYaw();
  postureMachine.Update();
  Move();
  battle::InputState::GetInstance().ResetFrame();
}

void FirstPersonTestController::ReadInput() {
  battle::InputState& in = battle::InputState::GetInstance();
  // Each lean key is a toggle: Q asks for left unless leanState is already 2, in which case it
  // asks for none. E does the same with 3.
  if (Pressed(kKeyQ)) {
    in.LeanLeft = leanState != 2;
    in.LeanNone = leanState == 2;
    in.LeanRight = false;
  } else if (Pressed(kKeyE)) {
    in.LeanRight = leanState != 3;
    in.LeanNone = leanState == 3;
    in.LeanLeft = false;
  }
  const engine::Vector2 axes(engine::Input::GetAxis(kMoveX), engine::Input::GetAxis(kMoveY));
  if (axes.x != 0 || axes.y != 0) {
    in.Move = axes.normalized();
    // True within 45 degrees of straight ahead: (0.5, 0.7) may sprint, (0.7, 0.5) may not.
    const bool forward = axes.y >= axes.x && axes.y >= -axes.x;
    in.MoveMode = engine::Input::GetKey(kKeyLeftShift) && forward ? 3 : 2;
  }
  if (engine::Input::GetKey(kKeyEscape)) cursorLocked = false;
  // Tested after Escape, so the button wins when both are held, and the click that locks the
  // cursor also counts as a fire request below.
  if (engine::Input::GetMouseButton(kMouse0)) cursorLocked = true;
  if (cursorLocked) {
    if (in.LookDelta.x == 0 && in.LookDelta.y == 0)
      in.LookDelta = engine::Vector2(engine::Input::GetAxis(kLookX), engine::Input::GetAxis(kLookY)) * 2.0f;
    // As the editor reading: Mouse2 the first fire control, Mouse0 the second, Mouse1 the held third.
    in.Requests[battle::InputState::kFireA] |= engine::Input::GetMouseButton(kMouse2);
    in.Requests[battle::InputState::kFireB] |= engine::Input::GetMouseButton(kMouse0);
    in.Requests[battle::InputState::kFireHeld] |= engine::Input::GetMouseButton(kMouse1);
  }
  // C and Z change meaning with the posture: C stands a crouched walker up but crouches a standing
  // one. Types not listed, such as airborne 6, take no stance keys.
  switch (postureType) {
    case 4: case 5: case 24: case 25: case 33: case 34: case 35: case 36:
      in.CrouchRequest |= Pressed(kKeyC);
      in.StandRequest |= Pressed(kKeyZ);
      break;
    case 1: case 2: case 23:
      in.CrouchRequest |= Pressed(kKeyC);
      in.ProneRequest |= Pressed(kKeyZ);
      break;
    case 3: case 22: case 32:
      in.StandRequest |= Pressed(kKeyC);
      in.ProneRequest |= Pressed(kKeyZ);
      break;
    default:
      break;
  }
}

void FirstPersonTestController::ApplyActions() {
  PostureState* state = Current();
  if (!state) return;
  const battle::InputState& in = battle::InputState::GetInstance();
  if (in.MoveMode == 3) state->OnSprint();
  else if (postureType == 2) state->OnStandRequest();
  // Current() is read again for each request because the step before may have changed the state. A
  // sprinter that stops sprinting is sent to Stand first, which does accept the crouch event.
  if (in.CrouchRequest) Current()->OnStanceA();
  if (in.ProneRequest) Current()->OnStanceB();
  if (in.StandRequest) Current()->OnStandRequest();
  if (in.LeanLeft) leanState = 2;
  else if (in.LeanRight) leanState = 3;
  else if (in.LeanNone) leanState = 1;
}

void FirstPersonTestController::Look() {
  const engine::Vector2 d = battle::InputState::GetInstance().LookDelta;
  if (d.x == 0 && d.y == 0) return;
  // Brings an angle from the 0 to 360 range into a signed one before clamping: 350 becomes -10,
  // where a plain clamp would jump to 80.
  if (pitch > 180) pitch -= 360;
  pitch = std::clamp(pitch - d.y, -80.0f, 80.0f);
  yaw += d.x;
}

void FirstPersonTestController::ApplyYaw() { transform()->SetRotation(engine::Quaternion::Euler(0, yaw, 0)); }

void FirstPersonTestController::MoveBy(const engine::Vector3& motion) {
  if (motion.x == 0 && motion.y == 0 && motion.z == 0) return;
  if (engine::CharacterController* c = characterController.get()) c->Move(motion);
}

void FirstPersonTestController::Move() {
  engine::CharacterController* controller = characterController.get();
  if (!controller) return;
  const engine::Vector2 move = battle::InputState::GetInstance().Move;
  const bool moving = move.x != 0 || move.y != 0;
  const float limit = moving ? GetMaxSpeed() : 0;
  const float accel = moving ? settings::BattleSettings::GetInstance().AccelerationSettings.Acceleration : 0;
  const engine::Vector3 dir(move.x, 0, move.y);
  // A direction more than 90 degrees from the last one restarts from zero speed instead of
  // carrying it over.
  if (engine::Vector3::Dot(localVelocity, dir) < 0) speed = 0;
  const float dt = engine::Time::deltaTime();
  // With no input the limit is 0, so the walker stops at once. Otherwise speed builds up to the
  // lower ceiling: 3.9 plus a gain of 0.2, with limit 5 and cap 4, gives 4.
  speed = std::min(std::min(speed + accel * dt, limit), GetSpeedCap());
  localVelocity = dir * speed;
  const engine::Vector3 world = engine::Quaternion::Euler(0, yaw, 0) * localVelocity;
  velocity = world;
  fallSpeed += dt * kGravity;
  const bool wasGrounded = controller->isGrounded();
  MoveBy(engine::Vector3(world.x, world.y - fallSpeed, world.z) * dt);
  if (!controller->enableOverlapRecovery()) return;
  // Walking off a small step should not count as a fall. The walker is pushed down by kStepProbe,
  // and if that finds no ground it is lifted back by the same amount.
  if (wasGrounded && !controller->isGrounded()) {
    MoveBy(engine::Vector3(0, -kStepProbe, 0));
    if (!controller->isGrounded()) MoveBy(engine::Vector3(0, kStepProbe, 0));
  }
  if (controller->isGrounded()) {
    fallSpeed = 0;
    // Sent on every grounded update, not just on touchdown; states other than Airborne ignore it.
    if (Current()) Current()->OnLanded();
  } else if (wasGrounded && Current()) {
    Current()->OnLeftGround();
  }
}

// Only the reference speeds carry over. The states hold a reference to their owner, so a copy
// needs its own, built by its start routine.
std::unique_ptr<engine::Component> FirstPersonTestController::Clone() const {
  auto copy = std::unique_ptr<FirstPersonTestController>(new FirstPersonTestController());
  copy->postureSpeeds_ = postureSpeeds_;
  return copy;
}

}  // namespace kestrel::app
