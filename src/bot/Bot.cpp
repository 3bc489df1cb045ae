#include "bot/Bot.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/Log.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/TouchInput.h"

namespace kestrel::bot {

namespace {

namespace key = engine::KeyCode;
using engine::Input;

constexpr int kTriggerButton = 0;  // the left mouse button: the trigger
constexpr int kAimedTriggerButton = 1;  // with the sight raised the right button fires; the left one lets go
constexpr int kDeviceFireButton = 2;    // the middle button: the first fire control, a driven device's gun
constexpr float kAimGain = 24;     // of the remaining angle, per second
// A body is followed from the camera, whose shots the server checks.
constexpr float kEyeHeight = 1.5f;
constexpr float kRadToDeg = 57.2957795f;
constexpr float kTapPatience = 1.0f;
constexpr float kSwitchPatience = 0.4f;  // a slot tap the hands took shows within a few frames
constexpr float kObjectiveTolerance = 10;  // degrees off the objective's bearing it walks on without turning  // seconds the bot waits for the hands after a slot tap (a put-away and a take-out)

float WrapDegrees(float a) {
  a = std::fmod(a + 180.0f, 360.0f);
  if (a < 0) a += 360.0f;
  return a - 180.0f;
}

std::string Describe(const BotStep& s) {
  std::ostringstream o;
  o << StepKindName(s.kind);
  switch (s.kind) {
    case StepKind::Walk:
      if (s.to)
        o << " to (" << s.to->x << ", " << s.to->y << ")";
      else
        o << " stick (" << s.move.x << ", " << s.move.y << ")"
          << (s.by == WalkBy::Stick ? " by the screen's stick" : s.by == WalkBy::RunLock ? " locked by the screen's stick" : "");
      break;
    case StepKind::Turn:
      o << " yaw " << s.yaw << " pitch " << s.pitch;
      break;
    case StepKind::Aim:
      o << " at (" << s.at.x << ", " << s.at.y << ", " << s.at.z << ")";
      break;
    case StepKind::Fire:
      if (s.untilEmpty)
        o << " until empty";
      else
        o << " " << s.bursts << " burst(s)";
      if (s.fireBy != FireBy::Mouse) o << (s.fireBy == FireBy::Side ? " by the side fire button" : " by the fire button");
      break;
    case StepKind::Switch:
      o << " to slot " << s.slot << (s.sight ? " with the sight up" : "");
      break;
    case StepKind::TakeBack:
      o << " a placed device";
      break;
    default:
      break;
  }
  return o.str();
}

}  // namespace

Bot::Bot(BotPlan plan, uint64_t seed) : plan_(std::move(plan)), state_(seed ^ 0x9E3779B97F4A7C15ull) {
  for (size_t i = 0; i < plan_.steps.size(); ++i) order_.push_back(i);
}

double Bot::NextUnit() {
  // splitmix64: the same numbers on every platform for one seed.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) / static_cast<double>(1ull << 53);
}

float Bot::Jittered(float seconds) {
  const double u = NextUnit() * 2 - 1;
  return std::max(0.0f, seconds * static_cast<float>(1 + plan_.jitter * u));
}

void Bot::Press(int k) {
  Input::SetKey(k, true);
  taps_.push_back(k);
  ++stats_.keyPresses;
}

void Bot::Hold(int k, bool down) {
  if (down == held_.contains(k)) return;
  Input::SetKey(k, down);
  if (down) {
    held_.insert(k);
    ++stats_.keyPresses;
  } else {
    held_.erase(k);
  }
}

void Bot::DeviceFire(bool down) {
  if (down == deviceFire_) return;
  Input::SetMouseButton(kDeviceFireButton, down);
  deviceFire_ = down;
}

void Bot::Trigger(bool down) {
  if (down == trigger_) return;
  // A burst keeps the button it started with.
  if (down) triggerButton_ = aimed_ ? kAimedTriggerButton : kTriggerButton;
  Input::SetMouseButton(triggerButton_, down);
  trigger_ = down;
  if (down) ++stats_.triggerPulls;
}

void Bot::Pull(const BotView& view, const BotStep& s, bool down) {
  if (s.fireBy == FireBy::Mouse) return Trigger(down);
  if (screenTrigger_ && view.magazine >= 0 && screenFireMagazine_ > view.magazine)
    (s.fireBy == FireBy::Side ? stats_.sideFireRounds : stats_.screenFireRounds) += screenFireMagazine_ - view.magazine;
  screenFireMagazine_ = view.magazine;
  if (down == screenTrigger_) return;
  const engine::Ref<engine::GameObject>& button = s.fireBy == FireBy::Side ? view.sideFireButton : view.fireButton;
  if (!down) {
    LiftButton();
    screenTrigger_ = false;
    return;
  }
  if (!button) return;  // not on the screen yet: the next frame tries again
  PressButton(button);
  screenTrigger_ = true;
  ++stats_.triggerPulls;
  ++(s.fireBy == FireBy::Side ? stats_.sideFires : stats_.screenFires);
}

void Bot::FingerDown(int finger, engine::Vector2 at) {
  engine::Touch t;
  t.fingerId = finger;
  t.position = at;
  t.phase = 0;
  touches_[finger] = t;
}

void Bot::FingerMove(int finger, engine::Vector2 to) {
  auto it = touches_.find(finger);
  if (it == touches_.end()) return FingerDown(finger, to);
  it->second.deltaPosition = to - it->second.position;
  it->second.position = to;
  it->second.phase = 1;
}

void Bot::FingerUp(int finger) {
  auto it = touches_.find(finger);
  if (it == touches_.end()) return;
  it->second.deltaPosition = {};
  it->second.phase = 3;
}

void Bot::PublishTouches() {
  std::vector<engine::Touch> list;
  for (const auto& [finger, t] : touches_) list.push_back(t);
  if (!list.empty() || touchesShown_) Input::SetTouches(list);
  touchesShown_ = !list.empty();
  for (auto it = touches_.begin(); it != touches_.end();) {
    if (it->second.phase == 3) {
      it = touches_.erase(it);
      continue;
    }
    it->second.phase = 2;  // resting until moved
    it->second.deltaPosition = {};
    ++it;
  }
}

bool Bot::FindsByPosition(const engine::Ref<engine::GameObject>& button) {
  // The topmost graphic at the button's centre is the button or a part of it.
  const engine::Vector2 at = engine::TouchInput::ScreenCentreOf(button);
  const engine::Ref<engine::GameObject> top = engine::EventSystem::HitTest(at);
  for (engine::Ref<engine::GameObject> hit = top; hit;) {
    if (hit == button) return true;
    engine::Ref<engine::Transform> parent = hit->transform()->parent();
    hit = parent ? parent->gameObject() : nullptr;
  }
  if (unplaced_.insert(button->name()).second) {
    // Where the finger landed instead, by its path (the view it belongs to first).
    std::string path;
    for (engine::Ref<engine::GameObject> at = top; at;) {
      path = "/" + at->name() + path;
      engine::Ref<engine::Transform> parent = at->transform()->parent();
      at = parent ? parent->gameObject() : nullptr;
    }
    std::ostringstream line;
    line << "bot: the screen shows '" << button->name() << "' at (" << at.x << ", " << at.y << ") where a finger finds "
         << (top ? "'" + path + "'" : std::string("nothing")) << "; its events go to it by name";
    Log::Info(line.str());
  }
  return false;
}

void Bot::PressButton(const engine::Ref<engine::GameObject>& button) {
  LiftButton();
  pressedButton_ = button;
  ++stats_.buttonPresses;
  // Where the screen shows the button: whatever is on top there takes the finger, as it would a person's.
  if (FindsByPosition(button)) {
    FingerDown(kButtonFinger, engine::TouchInput::ScreenCentreOf(button));
    return;
  }
  byName_ = true;
  buttonPointer_ = {};
  buttonPointer_.pointerId = kButtonFinger;
  engine::EventSystem::PointerDown(button, buttonPointer_);
}

void Bot::LiftButton() {
  if (!pressedButton_) return;
  if (byName_) {
    // A button that went away while pressed gets no release (nothing is left to take it).
    if (pressedButton_->activeInHierarchy()) engine::EventSystem::PointerUp(pressedButton_, buttonPointer_);
    byName_ = false;
  } else {
    FingerUp(kButtonFinger);
  }
  pressedButton_ = nullptr;
}

bool Bot::WalkByStick(const BotView& view, const BotStep& s) {
  if (!stickDown_ && !stickLetGo_) {
    if (!view.joystick) return false;
    stickAt_ = engine::TouchInput::ScreenCentreOf(view.joystick);
    FingerDown(kStickFinger, stickAt_);
    stickDown_ = true;
    ++stats_.stickWalks;
    return true;
  }
  if (s.by == WalkBy::Stick) {
    const engine::Vector2 d = s.move.magnitude() > 0 ? s.move.normalized() : engine::Vector2{0, 1};
    FingerMove(kStickFinger, stickAt_ + d * kStickReach);
    return true;
  }
  // The run lock: let go on the marker, the screen shows the run locked and the character runs on.
  if (stickLetGo_) {
    if (view.runLocked && !runLocked_) {
      runLocked_ = true;
      autoRunButton_ = view.autoRunButton;
      ++stats_.runLocks;
      Log::Info("bot: let go of the stick on the run-lock marker; the run is locked");
    }
    return true;
  }
  if (stickOnMarker_) {
    FingerUp(kStickFinger);
    stickDown_ = false;
    stickLetGo_ = true;
    return true;
  }
  // Pushed far up, the marker comes out above the stick: the finger goes onto it.
  if (view.sprintMarker) {
    FingerMove(kStickFinger, engine::TouchInput::ScreenCentreOf(view.sprintMarker));
    stickOnMarker_ = true;
  } else {
    FingerMove(kStickFinger, stickAt_ + engine::Vector2{0, kStickReach});
  }
  return true;
}

void Bot::LetGoOfStick() {
  if (stickDown_) FingerUp(kStickFinger);
  if (runLocked_ && autoRunButton_ && autoRunButton_->activeInHierarchy()) {
    TapButton(autoRunButton_);
    unlockShown_ = true;
  }
  stickDown_ = stickOnMarker_ = stickLetGo_ = runLocked_ = false;
  autoRunButton_ = nullptr;
}

void Bot::TapButton(const engine::Ref<engine::GameObject>& button) {
  ++stats_.buttonPresses;
  if (!FindsByPosition(button)) {
    engine::EventSystem::Click(button);
    return;
  }
  FingerDown(kTapFinger, engine::TouchInput::ScreenCentreOf(button));
  tapDown_ = true;
}

bool Bot::HoldButton(const engine::Ref<engine::GameObject>& button, const char* what, bool has) {
  if (!step_.pressed) {
    step_.pressed = true;
    if (!button || !button->activeInHierarchy()) {
      if (has && Defer(std::string("the operation panel shows no ") + what + " button yet")) return true;
      if (has) return true;
      ++stats_.stepsSkipped;
      Log::Info(std::string("bot: the operation panel shows no ") + what + " button; the step is skipped");
      return true;
    }
    PressButton(button);
  }
  if (pressedButton_ && step_.elapsed >= hold_) LiftButton();
  return false;
}

void Bot::Look(float yawDegrees, float pitchDegrees) { look_ = {yawDegrees, pitchDegrees}; }

void Bot::ApplyLook() {
  Input::SetAxis("Mouse X", look_.x / kLookAxisScale);
  Input::SetAxis("Mouse Y", look_.y / kLookAxisScale);
  // The same turn as a finger dragged over the look pad (the right half of the screen).
  const engine::Vector2 drag = look_ * kLookPadPixelsPerDegree;
  if (look_.x != 0 || look_.y != 0) {
    if (!touching_) {
      touchAt_ = {engine::Screen::width() * 0.75f, engine::Screen::height() * 0.5f};
      FingerDown(kLookFinger, touchAt_);
    } else {
      touchAt_ = touchAt_ + drag;
      FingerMove(kLookFinger, touchAt_);
    }
    touching_ = true;
  } else if (touching_) {
    FingerUp(kLookFinger);
    touching_ = false;
  }
}

void Bot::ReleaseAll() {
  for (int k : taps_) Input::SetKey(k, false);
  taps_.clear();
  for (int k : held_) Input::SetKey(k, false);
  held_.clear();
  Trigger(false);
  DeviceFire(false);
  Input::SetAxis("Horizontal", 0);
  Input::SetAxis("Vertical", 0);
  look_ = {};
  Input::SetAxis("Mouse X", 0);
  Input::SetAxis("Mouse Y", 0);
  // Every finger lifts where it is.
  LiftButton();
  screenTrigger_ = false;
  tapDown_ = false;
  touching_ = false;
  stickDown_ = stickOnMarker_ = stickLetGo_ = runLocked_ = unlockShown_ = false;
  autoRunButton_ = nullptr;
  for (auto& [finger, t] : touches_) FingerUp(finger);
  PublishTouches();
  Input::SetCursorLocked(false);
}

void Bot::StartStep(const BotView& view) {
  step_.index = order_[pos_];
  const BotStep& s = plan_.steps[step_.index];
  started_ = true;
  away_ = false;
  deferNow_ = false;
  pressTook_ = false;
  liftedAt_ = -1;
  startStance_ = view.stance;
  leftStance_ = false;
  if (s.kind == StepKind::Aim) step_.followEnemy = s.atEnemy;
  else if (s.kind != StepKind::Fire) step_.followEnemy = false;
  step_.elapsed = 0;
  step_.pressed = false;
  dragged_ = false;
  progressTapped_ = false;
  step_.sightTaps = 0;
  step_.duration = Jittered(s.seconds);
  step_.burst = Jittered(s.burst);
  step_.pause = Jittered(s.pause);
  hold_ = std::min(Jittered(s.hold), step_.duration);
  step_.burstsLeft = s.bursts;
  step_.startMagazine = view.magazine;
  // What a take-back counts down: the devices and the placing tools' objects alike.
  startPlaced_ = s.kind == StepKind::TakeBack ? view.placedDevices + view.placedToolObjects + view.thrownDevices
                                              : view.placedDevices;
  tookBackPressAt_.reset();
  ++stats_.stepsStarted;
  std::ostringstream line;
  line.setf(std::ios::fixed);
  line.precision(2);
  line << "bot: step " << step_.index + 1 << "/" << plan_.steps.size() << " " << Describe(s) << ", up to "
       << step_.duration
       << " s, from " << clock_ << " s (at (" << view.position.x << ", " << view.position.y << ", " << view.position.z << "), yaw "
       << view.yaw << ", magazine " << view.magazine << (view.aiming ? " aimed" : "") << ", slot " << view.heldSlot
       << ", motion " << view.motionState << ")";
  Log::Info(line.str());
}

void Bot::CountStanceWay(int motion) {
  // The motion states of the ways between stances: 2 sprinting, 25/33 standing to lying, 24/34 crouching to
  // lying, 22/32 lying to crouching.
  const int from = lastRawMotion_;
  lastRawMotion_ = motion;
  if (from == motion) return;
  if (from == 2 && motion == 3) ++stats_.crouchedFromSprint;
  if (from == 2 && (motion == 25 || motion == 33)) ++stats_.proneFromSprint;
  if ((from == 22 || from == 32) && motion == 3) ++stats_.crouchedFromProne;
  if (from == 3 && (motion == 24 || motion == 34)) ++stats_.proneFromCrouch;
  // 23 getting up from lying to standing.
  const BotStep* step = step_.index < plan_.steps.size() ? &plan_.steps[step_.index] : nullptr;
  const bool sprinting = step && step->kind == StepKind::Walk && step->mode == MoveMode::Sprint;
  if (sprinting && (from == 25 || from == 24) && motion == 23) ++stats_.sprintUpGoingDown;
  if (sprinting && from == 22 && motion == 1) ++stats_.sprintUpGoingToCrouch;
  // 6 in the air.
  if (motion == 6) ++stats_.leftGround;
  if (from == 2 && motion == 6) ++stats_.leftGroundSprinting;
  if (from == 6 && motion != 0) ++stats_.landed;
}

void Bot::CountStance(int motion) {
  CountStanceWay(motion);
  // 1 standing, 3 crouched, 4 and 5 the two prone forms; the transitions between them keep the last one.
  const int stance = motion == 5 ? 4 : motion;
  if (stance != 1 && stance != 3 && stance != 4) return;
  if (lastMotion_ != 0 && stance != lastMotion_) {
    if (stance == 3) ++stats_.crouched;
    if (stance == 4) ++stats_.wentProne;
    if (stance == 1) ++stats_.stoodUp;
    if (stance == 1 && lastMotion_ == 4) ++stats_.stoodFromProne;
  }
  lastMotion_ = stance;
}

void Bot::Frame(const BotView& view, float deltaTime) {
  ++stats_.frames;
  clock_ += std::max(0.0f, deltaTime);
  look_ = {};
  // A tap lasts one frame: down in one, up in the next.
  if (tapDown_) {
    FingerUp(kTapFinger);
    tapDown_ = false;
  }
  Play(view, deltaTime);
  lastRecoil_ = view.recoil;
  if (view.present) stats_.recoilTaken = view.downwardLooksTaken;
  ApplyLook();
  PublishTouches();
}

void Bot::Play(const BotView& view, float deltaTime) {
  // A tap lasts one frame: down in one, up in the next.
  for (int k : taps_) Input::SetKey(k, false);
  taps_.clear();
  Input::SetAxis("Horizontal", 0);
  Input::SetAxis("Vertical", 0);
  aimed_ = view.aiming;
  if (view.present) CountStance(view.motionState);
  // The auto-run button's tap took the locked run off once the screen no longer shows it locked.
  if (unlockShown_ && !view.runLocked) {
    unlockShown_ = false;
    ++stats_.runUnlocks;
    Log::Info("bot: tapped the auto-run button; the locked run is off");
  }
  // A run still locked that no step holds (its step was cut short by a round's end or a fall): the auto-run
  // button takes it off before the plan goes on.
  if (view.present && view.runLocked && !stickLetGo_ && !unlockShown_ && view.autoRunButton) {
    TapButton(view.autoRunButton);
    unlockShown_ = true;
    Log::Info("bot: the run is still locked from a step cut short; the auto-run button takes it off");
  }
  // A mounted gun's magazine going down is the gun firing.
  if (view.operatingGun && lastGunMagazine_ > view.gunMagazine && view.gunMagazine >= 0)
    stats_.gunRoundsFired += lastGunMagazine_ - view.gunMagazine;
  lastGunMagazine_ = view.operatingGun ? view.gunMagazine : -1;
  if (!view.present || Finished()) {
    if (Finished()) EndAlong("the plan is done");
    if (!view.present) {
      EndAlong("the character is down");
      ReleaseAll();
      away_ = away_ || started_;
      FlipThroughMates(view);
    }
    if (!view.present && !Finished() && stats_.stepsStarted > 0) ++stats_.framesWaiting;
    return;
  }
  // Back after being down, or put at its spawn by a round's start: the step it was in begins again where
  // the character now is.
  const bool roundBegins = view.roundPhase == 1 && lastPhase_ != 0 && lastPhase_ != 1;
  lastPhase_ = view.roundPhase;
  if (roundBegins) {
    ++roundsBegun_;
    // Whatever step runs or waits now, a step beside the plan does not outlive its round.
    EndAlong("a new round began");
  }
  if (started_ && RoundWaitMet(view)) {
    // What it waited for: the steps after it start where the new round finds the character.
    EndStep(false);
    if (Finished()) return;
  } else if (started_ && (away_ || roundBegins)) {
    EndAlong("the character was down");
    Resume(view);
    // Its last step had done its act: nothing is left to start.
    if (Finished()) return;
  }
  // Mouse look counts only while the cursor is held by the view.
  Input::SetCursorLocked(true);
  const auto everyFrame = [&] {
    SendQuickMessage(view, deltaTime);
    CountSightSwitches(view);
    // A swing is counted when it begins, whichever step was running.
    if (view.swinging && !lastSwinging_) ++stats_.swingsSeen;
    lastSwinging_ = view.swinging;
  };
  if (!started_ && AlongHoldsHands() && NeedsHands(plan_.steps[order_[pos_]].kind)) {
    // The hands are still on the step beside the plan: the next step for them waits until it is over.
    everyFrame();
    RunAlong(view, deltaTime);
    return;
  }
  if (!started_) StartStep(view);
  step_.elapsed += std::max(0.0f, deltaTime);
  everyFrame();
  if (along_) RunAlong(view, deltaTime);
  const bool done = RunStep(view, deltaTime);
  if (!done && step_.elapsed < step_.duration && plan_.steps[step_.index].along && HandsOverAlong(view)) {
    // Its first press is in: it goes on beside the next steps, as a player's hands reload while the feet move.
    EndAlong("a later step runs along");
    along_ = step_;
    Log::Info("bot: step " + std::to_string(step_.index + 1) + " " + StepKindName(plan_.steps[step_.index].kind) +
              " goes on beside the next steps");
    EndStep(false);
    return;
  }
  if (!done && step_.elapsed < step_.duration) return;
  // Out of time without its act: put off for later when it may run then.
  EndStep(deferNow_ || (!done && CouldNotRun(view) && Defer("its act did not happen within its time")));
}

void Bot::SwapStepState(StepState& other) { std::swap(step_, other); }

bool Bot::HandsOverAlong(const BotView&) const {
  const BotStep& s = plan_.steps[step_.index];
  if (s.kind == StepKind::Fire) return true;
  // A tap's finger lifts in the frame after its press; a sight goes up before the turn goes on alone.
  const bool pressedIn = s.kind == StepKind::Reload ? step_.pressed : !s.sight || step_.pressed;
  return pressedIn && !pressedButton_;
}

void Bot::RunAlong(const BotView& view, float deltaTime) {
  SwapStepState(*along_);
  step_.elapsed += std::max(0.0f, deltaTime);
  const bool done = RunStep(view, deltaTime);
  const bool over = done || step_.elapsed >= step_.duration;
  std::ostringstream line;
  if (over) {
    line.setf(std::ios::fixed);
    line.precision(2);
    line << "bot: step " << step_.index + 1 << " " << StepKindName(plan_.steps[step_.index].kind) << " beside the plan "
         << (done ? "is done" : "ran out of its time") << " after " << step_.elapsed << " s";
  }
  SwapStepState(*along_);
  if (!over) return;
  EndAlong(nullptr);
  Log::Info(line.str());
}

void Bot::EndAlong(const char* why) {
  if (!along_) return;
  if (why)
    Log::Info("bot: step " + std::to_string(along_->index + 1) + " " + StepKindName(plan_.steps[along_->index].kind) +
              " beside the plan ends: " + why);
  const bool fired = AlongFires();
  along_.reset();
  // Its trigger goes up unless the plan's own step is a fire that holds it now.
  if (fired && (!started_ || plan_.steps[step_.index].kind != StepKind::Fire)) Trigger(false);
}

bool Bot::RoundWaitMet(const BotView& view) const {
  const BotStep& s = plan_.steps[step_.index];
  if (s.kind != StepKind::Wait || !s.untilRound) return false;
  // A battle without rounds has no next one to wait for.
  if (view.roundPhase == 0) return true;
  // The plan's n-th wait for a round waits for the plan's n-th new round: one that began while the steps
  // before it still ran (they ran late, or a fall cut them short and the new round took them up) has come.
  int waits = 0;
  for (size_t i = 0; i <= step_.index; ++i) waits += plan_.steps[i].kind == StepKind::Wait && plan_.steps[i].untilRound;
  return roundsBegun_ >= waits;
}

bool Bot::AlongFires() const { return along_ && plan_.steps[along_->index].kind == StepKind::Fire; }

bool Bot::AlongHoldsHands() const {
  return along_ && (AlongFires() || plan_.steps[along_->index].kind == StepKind::Reload);
}

bool Bot::NeedsHands(StepKind kind) {
  switch (kind) {
    case StepKind::Wait: case StepKind::Walk: case StepKind::Turn: case StepKind::Aim: case StepKind::Crouch:
    case StepKind::Stand: case StepKind::Prone: case StepKind::Jump: case StepKind::Lean: case StepKind::Objective:
    case StepKind::Window: case StepKind::Flip: case StepKind::Panel: case StepKind::Mark: case StepKind::Camera:
      return false;
    default:
      return true;
  }
}

void Bot::LetGoOfStep() {
  LetGoOfStick();
  Hold(key::LeftShift, false);
  Hold(key::CapsLock, false);
  // The trigger of a fire beside the plan stays down through the steps it runs along.
  if (!AlongFires()) Trigger(false);
  LiftButton();
  screenTrigger_ = false;
  Hold(key::F, false);
  Hold(key::B, false);
  // A drive or a pan cut short (by its time, a death) holds the scan key and the device's gun.
  Hold(key::X, false);
  DeviceFire(false);
}

void Bot::EndStep(bool later) {
  // The step is over: let go of what it held.
  LetGoOfStep();
  if (later) order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(std::min(pos_ + 2, order_.size())), step_.index);
  ++pos_;
  started_ = false;
  deferNow_ = false;
  if (Finished()) Log::Info("bot: the plan '" + plan_.name + "' is done");
}

bool Bot::Defer(const std::string& why) {
  const BotStep& s = plan_.steps[step_.index];
  const int tries = ++tries_[step_.index];
  const std::string what =
      "bot: step " + std::to_string(step_.index + 1) + " " + StepKindName(s.kind) + " cannot run now (" + why + ")";
  if (tries > kMostDeferrals) {
    ++stats_.stepsSkipped;
    Log::Info(what + "; put off " + std::to_string(kMostDeferrals) + " times already, it is skipped");
    return false;
  }
  ++stats_.deferred;
  Log::Info(what + "; it is tried again after the next step");
  deferNow_ = true;
  return true;
}

bool Bot::CouldNotRun(const BotView&) const {
  switch (plan_.steps[step_.index].kind) {
    case StepKind::Drone:
      // The drone never came up (every press refused): nothing was put down.
      return step_.pressed && !droneLetGo_;
    case StepKind::Lob:
      // Pressed, but the device never left the hands.
      return step_.pressed && !pressTook_;
    default:
      return false;
  }
}

void Bot::Resume(const BotView& view) {
  // What the steps since the latest walk to a point do depends on where that walk ended.
  // A walk behind a step that put something into the world (a board, a device, a throw) is not gone again:
  // that would do the act twice.
  constexpr size_t kResumeReach = 6;
  const auto once = [](StepKind k) {
    switch (k) {
      case StepKind::Throw: case StepKind::Place: case StepKind::TakeBack: case StepKind::Drone:
      case StepKind::Lob: case StepKind::Board: case StepKind::Charge: case StepKind::Shield:
      case StepKind::Primed: case StepKind::Brace: case StepKind::Wire: case StepKind::Plant:
      case StepKind::SetOff:
      case StepKind::Supply: case StepKind::Interceptor: case StepKind::Mount:
      case StepKind::Operate: case StepKind::Leave: case StepKind::Surface: case StepKind::Drop:
      case StepKind::Remote: case StepKind::Fetch:
      case StepKind::Revive: case StepKind::TwoSided: case StepKind::Work: case StepKind::Break:
      case StepKind::Extra: case StepKind::Panel: case StepKind::Mark: case StepKind::Contact:
        return true;
      default:
        return false;
    }
  };
  size_t from = pos_;
  for (size_t back = 0; back <= std::min(pos_, kResumeReach); ++back) {
    const BotStep& s = plan_.steps[order_[pos_ - back]];
    if (back > 0 && once(s.kind)) break;
    if (s.kind == StepKind::Walk && s.to) {
      from = pos_ - back;
      break;
    }
  }
  LetGoOfStep();
  // A step whose act had begun (its key or button pressed) is not done twice: the plan goes on after it.
  // A switch is the exception: the character back or placed anew takes up its hands afresh.
  const StepKind kind = plan_.steps[step_.index].kind;
  // So is a throw whose item never left the hands: a death cut it short, nothing was thrown.
  const bool thrown = (kind != StepKind::Lob && kind != StepKind::Throw) || pressTook_;
  // A set-off whose charge is still down never reached its fire step: it is pressed again.
  const bool setOff = kind != StepKind::SetOff || !view.plantedDown;
  const bool actBegun = from == pos_ && step_.pressed && thrown && setOff && kind != StepKind::Walk && kind != StepKind::Switch;
  if (actBegun) from = pos_ + 1;
  // A throw cut short begins again from the switch that readied the hands for it: back up, they may hold
  // what they held at the fall.
  const bool readiedThrow = kind == StepKind::Throw && !actBegun && from == pos_ && pos_ > 0 &&
                            plan_.steps[order_[pos_ - 1]].kind == StepKind::Switch;
  if (readiedThrow) from = pos_ - 1;
  ++stats_.resumed;
  std::ostringstream line;
  line << "bot: " << (away_ ? "its character is back up" : "its character was placed anew") << " at ("
       << view.position.x << ", " << view.position.z << ") in step " << step_.index + 1 << "; ";
  if (actBegun)
    line << "that step had done its act, the plan goes on after it";
  else if (readiedThrow)
    line << "its hands are readied again from step " << order_[from] + 1;
  else if (from != pos_)
    line << "it walks again from step " << order_[from] + 1;
  else
    line << "the step begins again";
  Log::Info(line.str());
  pos_ = from;
  started_ = false;
  away_ = false;
  if (Finished()) Log::Info("bot: the plan '" + plan_.name + "' is done");
}

void Bot::SendQuickMessage(const BotView& view, float deltaTime) {
  if (quickMessage_ == 3) return;
  quickClock_ += std::max(0.0f, deltaTime);
  if (quickMessage_ == 0) {
    if (quickClock_ < kQuickMessageAfter || !view.quickMessageButton) return;
    quickButton_ = view.quickMessageButton;
    quickPointer_ = {};
    quickPointer_.pointerId = kQuickMessageFinger;
    quickPointer_.position = engine::TouchInput::ScreenCentreOf(quickButton_);
    engine::EventSystem::PointerDown(quickButton_, quickPointer_);
    quickHeldAt_ = quickClock_;
    quickMessage_ = 1;
    return;
  }
  if (!quickButton_ || !quickButton_->activeInHierarchy()) {
    // The controls went away under the finger (a death, a round's end): the next time they show.
    quickMessage_ = 0;
    quickButton_ = nullptr;
    return;
  }
  if (quickMessage_ == 1) {
    if (quickClock_ - quickHeldAt_ < kQuickMessageHold) return;
    // The finger looks along the ring: out straight down, well past it, at the wheel's second slot first ...
    engine::EventSystem::Move(quickPointer_, quickPointer_.position + engine::Vector2(0, -400));
    quickMessage_ = 2;
    return;
  }
  if (quickMessage_ == 2) {
    // ... then over to straight up: the first slot, where it lets go.
    engine::EventSystem::Move(quickPointer_, quickPointer_.position + engine::Vector2(0, 800));
    quickMessage_ = 4;
    return;
  }
  engine::EventSystem::PointerUp(quickButton_, quickPointer_);
  quickButton_ = nullptr;
  quickMessage_ = 3;
  ++stats_.quickMessages;
  Log::Info("bot: sent a quick message from the wheel");
}

void Bot::GlanceAtMap(const BotView& view, bool ending) {
  if (mapGlance_ == 0 && !ending && step_.elapsed >= kGlanceAfter && view.mapButton) {
    // The mini map's own parts (its floor buttons among them) cover the rectangle's centre: the tap is the
    // rectangle's own, as one on its bare edge would be.
    ++stats_.buttonPresses;
    engine::EventSystem::Click(view.mapButton);
    mapGlance_ = 1;
    glanceAt_ = step_.elapsed;
    ++stats_.mapOpened;
    Log::Info("bot: a look at the full map while the weapon reloads");
    return;
  }
  // Half way through the look, a tap on another floor's button shows that floor.
  if (mapGlance_ == 1 && !tapDown_ && !floorTapped_ && !ending && view.mapFloorButton &&
      step_.elapsed - glanceAt_ >= kGlanceFor / 2) {
    floorTapped_ = true;
    TapButton(view.mapFloorButton);
    stats_.mapFloorsTapped.push_back(view.mapFloorLabel);
    return;
  }
  if (mapGlance_ != 1 || tapDown_ || (!ending && step_.elapsed - glanceAt_ < kGlanceFor)) return;
  mapGlance_ = 2;
  if (!view.mapCloseButton) {
    Log::Info("bot: the full map shows no close button");
    return;
  }
  TapButton(view.mapCloseButton);
  ++stats_.mapClosed;
}

bool Bot::TurnTowards(const BotView& view, const engine::Vector3& at, float tolerance, float deltaTime, float eyes) {
  // From the eyes the items aim with; a view without them (a test's) stands in the feet plus `eyes`.
  const engine::Vector3 d = at - (view.eyes ? *view.eyes : view.position + engine::Vector3(0, eyes, 0));
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  const float yawError = WrapDegrees(std::atan2(d.x, d.z) * kRadToDeg - view.yaw);
  const float pitchError = std::atan2(d.y, std::max(flat, 0.01f)) * kRadToDeg - view.pitch;
  if (std::abs(yawError) <= tolerance && std::abs(pitchError) <= tolerance) return true;
  const float most = kMaxTurnRate * deltaTime;
  const float gain = std::min(1.0f, kAimGain * deltaTime);
  Look(std::clamp(yawError * gain, -most, most), std::clamp(pitchError * gain, -most, most));
  return false;
}

bool Bot::RunStep(const BotView& view, float deltaTime) {
  const BotStep& s = plan_.steps[step_.index];
  switch (s.kind) {
    case StepKind::Wait:
      return RoundWaitMet(view);
    case StepKind::Walk: {
      if (s.by != WalkBy::Keys && WalkByStick(view, s)) return false;
      engine::Vector2 stick = s.move;
      if (s.to) {
        const engine::Vector2 d{s.to->x - view.position.x, s.to->y - view.position.z};
        if (d.magnitude() <= s.radius) return true;
        stick = StickTowards(view, *s.to);
        stick = AroundWhatBlocks(d.magnitude(), stick);
      }
      Input::SetAxis("Horizontal", stick.x);
      Input::SetAxis("Vertical", stick.y);
      Hold(key::LeftShift, s.mode == MoveMode::Sprint);
      Hold(key::CapsLock, s.mode == MoveMode::Quiet);
      return false;
    }
    case StepKind::Turn: {
      // Spread evenly over the step; a step of no time turns in one frame.
      const float d = step_.duration, t = step_.elapsed;
      const float share = d > 0 ? std::max(0.0f, std::min(t, d) - (t - deltaTime)) / d : 1.0f;
      Look(s.yaw * share, s.pitch * share);
      return step_.duration <= 0;
    }
    case StepKind::Aim: {
      // With the tap-to-aim setting a touch player double-taps the fire area: down, up, a frame with the
      // finger off the screen, down again, all within the area's tap window.
      if (s.sight && s.sightByTap && !step_.pressed) {
        if (view.aiming || !view.fireArea) {
          step_.pressed = true;
        } else if (!tapDown_ && step_.sightTaps == 1) {
          step_.sightTaps = 2;
        } else if (!tapDown_) {
          TapButton(view.fireArea);
          if (++step_.sightTaps == 3) {
            ++stats_.aimsByTap;
            step_.pressed = true;
          }
        }
      }
      if (s.sight && !step_.pressed && !s.sightByTap) {
        // A touch player taps the control view's aim button; without it the wheel raises the sight. Both
        // toggle, so a sight already up is left as it is.
        if (!view.aiming && view.aimButton) {
          TapButton(view.aimButton);
          ++stats_.aimsByButton;
        } else if (!view.aiming) {
          Input::SetMouseScrollDelta({0, 1});
        }
        step_.pressed = true;
      }
      // Nobody in sight yet: the step waits for one within its time.
      if (s.atEnemy) return view.enemy && TurnTowards(view, *view.enemy, s.tolerance, deltaTime, kEyeHeight);
      return TurnTowards(view, s.at, s.tolerance, deltaTime);
    }
    case StepKind::Fire: {
      if (step_.followEnemy && view.enemy) TurnTowards(view, *view.enemy, 0, deltaTime, kEyeHeight);
      // The server takes no shot in a round's preparation: the bursts and their time wait for its play.
      if (view.roundPhase == 1) {
        Pull(view, s, false);
        step_.elapsed = 0;
        return false;
      }
      if (s.untilEmpty && view.magazine == 0) return true;
      // Bursts of the trigger held, with the trigger let go between them.
      const float cycle = step_.burst + step_.pause;
      const int index = cycle > 0 ? static_cast<int>(step_.elapsed / cycle) : 0;
      if (!s.untilEmpty && index >= step_.burstsLeft) {
        Pull(view, s, false);
        return true;
      }
      const bool pulling = step_.elapsed - static_cast<float>(index) * cycle < step_.burst;
      if (pulling && !trigger_ && !screenTrigger_ && view.heldSlot == 2) {
        ++stats_.secondWeaponPulls;
        stats_.secondWeaponFireMode = view.fireMode;
      }
      Pull(view, s, pulling);
      // The sight climbing with the kick is pulled down again, as a person's thumb does.
      if (pulling && view.recoil > lastRecoil_) {
        look_.y -= std::min(view.recoil * kRecoilPull, kMostRecoilPull);
        ++stats_.recoilPulls;
      }
      return false;
    }
    case StepKind::Reload: {
      if (!step_.pressed) {
        PressReload(view);
        step_.pressed = true;
        if (step_.startMagazine > 0) {
          ++stats_.partialReloads;
          stats_.partialReloadFrom = step_.startMagazine;
        }
        return false;
      }
      if (pressedButton_ && pressedButton_ == view.reloadButton) LiftButton();  // a tap
      const bool done = !s.untilFull || (view.magazine >= 0 && view.magazine > step_.startMagazine);
      // While the hands reload, a look at the map (closed again before the step ends).
      if (s.untilFull) GlanceAtMap(view, done || step_.elapsed + deltaTime >= step_.duration);
      return done;
    }
    case StepKind::Switch: {
      if (view.heldSlot == s.slot) {
        if (step_.pressed && s.sight && sightUpPress_) ++stats_.sightUpSwitches;
        sightUpPress_ = false;
        return true;
      }
      if (!step_.pressed && s.sight && !view.aiming) {
        // The sight up first (the wheel, which toggles it: turned once), the step's first half at most;
        // then the tap all the same.
        if (step_.elapsed <= deltaTime) Input::SetMouseScrollDelta({0, 1});
        if (step_.elapsed < step_.duration / 2) return false;
      }
      if (step_.pressed) {
        // A tap the hands did not follow (they are not on their way to the slot): the slot key, as a
        // player would try next.
        if (view.targetSlot == s.slot) return false;
        if (!keyed_ && step_.elapsed >= kSwitchPatience) {
          keyed_ = true;
          keyAt_ = step_.elapsed;
          Press(key::Slash);
        } else if (keyed_ && view.heldSlot != 0 && step_.elapsed - keyAt_ >= kSwitchPatience) {
          // The key took the hands from an item of neither slot to the other weapon: once more from there.
          Log::Info("bot: the slot key took the hands to slot " + std::to_string(view.heldSlot) + "; pressing it again");
          ++stats_.retries;
          keyAt_ = step_.elapsed;
          Press(key::Slash);
        }
        return false;
      }
      step_.pressed = true;
      keyAt_ = step_.elapsed;
      sightUpPress_ = s.sight && view.aiming;
      if (sightUpPress_) ++stats_.sightUpSwitchPresses;
      // The screen's button of the slot when it shows one; else the slot key, which asks for the other
      // loadout item than the one in hand.
      const engine::Ref<engine::GameObject>& button = view.slotButtons[s.slot == 2 ? 1 : 0];
      keyed_ = !(button && button->activeInHierarchy());
      if (keyed_)
        Press(key::Slash);
      else
        TapButton(button);
      return false;
    }
    case StepKind::Throw:
      // The throwable's button on the operation panel: held, then let go; done once it has left the hands.
      if (step_.pressed && view.throwReleased) pressTook_ = true;
      if (pressTook_ && !pressedButton_) return true;
      return HoldButton(view.throwButton, "throwable", view.hasThrowable);
    case StepKind::Crouch:
      return TakeStance(view, kCrouched);
    case StepKind::Stand:
      return TakeStance(view, kStanding);
    case StepKind::Jump:
      if (s.mode == MoveMode::Sprint) return RunningJump(view);
      // Done once the character has left its stance and come to rest again (a jump, or a vault through
      // the opening ahead, has landed).
      if (!step_.pressed) {
        if (!view.settled && step_.elapsed < kTapPatience) return false;
        // Where the last step left the character short of the opening, walking on until it is in reach: a
        // press with nothing in reach takes no opening.
        if (s.approach && !view.obstacleInReach) {
          Input::SetAxis("Horizontal", s.move.x);
          Input::SetAxis("Vertical", s.move.y);
          return false;
        }
        // The control view's jump button while it offers the opening ahead; else the key.
        if (view.jumpButton) {
          TapButton(view.jumpButton);
          ++stats_.jumpsByButton;
        } else {
          Press(key::Space);
        }
        step_.pressed = true;
        return false;
      }
      // A ledge ahead takes the jump as a climb onto it (motion 7) rather than a vault through.
      if (!leftStance_ && view.motionState == 7) ++stats_.obstacleClimbs;
      if (!view.settled) leftStance_ = true;
      return leftStance_ && view.settled && view.stance != 0;
    case StepKind::Lean: {
      if (step_.pressed) return false;
      step_.pressed = true;
      // Each lean button or key leans to its side, or back upright when already leaning there; a touch
      // player taps the control view's button while it shows.
      const auto lean = [&](const engine::Ref<engine::GameObject>& button, int leanKey) {
        if (button) {
          TapButton(button);
          ++stats_.leansByButton;
        } else {
          Press(leanKey);
        }
      };
      if (s.side == LeanSide::Left || (s.side == LeanSide::None && lean_ == LeanSide::Left))
        lean(view.leanLeftButton, key::Q);
      if (s.side == LeanSide::Right || (s.side == LeanSide::None && lean_ == LeanSide::Right))
        lean(view.leanRightButton, key::E);
      lean_ = s.side;
      return false;
    }
    case StepKind::Interact:
      // Done as the key comes up: what the hold did is the game's from there.
      Hold(key::F, step_.elapsed < hold_);
      return step_.elapsed >= hold_;
    case StepKind::Climb: {
      // The interact control gets on an anchor in reach; it acts when let go. Done a moment after the
      // character has left its stance for the climb; when nothing came of the let-go, held again.
      if (!step_.pressed) {
        step_.pressed = true;
        keyAt_ = step_.elapsed;
      }
      const float since = step_.elapsed - keyAt_;
      // A finger on the control view's interact button while it offers the edge; else the key.
      if (since < hold_) {
        if (!pressedButton_ && !held_.contains(key::B)) {
          if (view.interactButton) {
            PressButton(view.interactButton);
            ++stats_.interactsByButton;
          } else {
            Hold(key::B, true);
          }
        }
      } else {
        LiftButton();
        Hold(key::B, false);
      }
      if (!view.settled) leftStance_ = true;
      if (since < hold_ + kPressAnswerSeconds) return false;
      if (leftStance_) return true;
      if (startStance_ != 0 && view.settled) {
        Log::Info("bot: the climb control changed nothing (motion " + std::to_string(view.motionState) +
                  "); holding it again");
        ++stats_.retries;
        keyAt_ = step_.elapsed;
      }
      return false;
    }
    case StepKind::Place:
      return Place(view);
    case StepKind::TakeBack:
      return TakeBack(view, deltaTime);
    case StepKind::Rope:
      return ThrowRope(view);
    case StepKind::Window:
      return EnterWindow(view);
    case StepKind::Flip:
      return FlipOnRope(view);
    case StepKind::Drone:
      return FlyDrone(view, deltaTime);
    case StepKind::Camera:
      return WatchCamera(view, deltaTime);
    case StepKind::Lob:
      return Lob(view);
    case StepKind::Board:
      if (!step_.pressed && view.boardButton && view.boardButton->activeInHierarchy()) ++stats_.boardPresses;
      return HoldPanelButton(view, view.boardButton, "board");
    case StepKind::Charge:
      if (!step_.pressed && view.chargeButton && view.chargeButton->activeInHierarchy()) ++stats_.chargePresses;
      return HoldPanelButton(view, view.chargeButton, "thrown charge");
    case StepKind::Shield:
      return PlaceShield(view);
    case StepKind::Primed:
      if (!step_.pressed && view.primedButton && view.primedButton->activeInHierarchy()) ++stats_.primedPresses;
      return HoldPanelButton(view, view.primedButton, "primed grenade");
    case StepKind::Brace:
      if (!step_.pressed && view.braceButton && view.braceButton->activeInHierarchy()) ++stats_.bracePresses;
      return HoldPanelButton(view, view.braceButton, "wall brace");
    case StepKind::Wire:
      return LayWire(view);
    case StepKind::Objective:
      return TakeObjective(view, deltaTime);
    case StepKind::Prone:
      return TakeStance(view, kLying);
    case StepKind::Strike:
      return StrikeWithActionButton(view);
    case StepKind::QuickUse:
      if (!step_.pressed && view.quickUseButton && view.quickUseButton->activeInHierarchy()) ++stats_.quickUsePresses;
      return HoldPanelButton(view, view.quickUseButton, "quick-use item");
    case StepKind::Swing:
      // The swing starts once the held button is let go: the hold is the plan's.
      if (!step_.pressed && view.swingButton && view.swingButton->activeInHierarchy()) ++stats_.swingPresses;
      return HoldPanelButton(view, view.swingButton, "alternate-row weapon");
    case StepKind::Scope:
      return SwitchSight(view);
    case StepKind::Plant:
      return HoldUntilDown(view, view.plantButton, view.plantShowsPlace, view.plantsLeft, stats_.chargesPlanted,
                           "planted charge");
    case StepKind::SetOff:
      return SetOffPlanted(view);
    case StepKind::Operate:
      return UseGun(view, true);
    case StepKind::Leave:
      return UseGun(view, false);
    case StepKind::Mount:
      return HoldUntilDown(view, view.mountButton, view.mountShowsPoint, view.mountsLeft, stats_.devicesMounted,
                           "mount device");
    case StepKind::Supply:
      return HoldUntilDown(view, view.supplyButton, view.supplyShowsPlace, view.suppliesLeft, stats_.suppliesPut,
                           "supply pack");
    case StepKind::Interceptor:
      return HoldUntilDown(view, view.interceptorButton, view.interceptorShowsPlace, view.interceptorsLeft,
                           stats_.interceptorsMounted, "interceptor");
    case StepKind::Surface:
      return HoldUntilDown(view, view.surfaceButton, view.surfaceShowsPlace, view.surfacesLeft, stats_.surfacesPut,
                           "surface device");
    case StepKind::Drop:
      return DropAtFeet(view);
    case StepKind::Remote:
      return OpenRemoteView(view);
    case StepKind::Fetch:
      return FetchDrone(view, deltaTime);
    case StepKind::Revive:
      // Once the revive runs, a person may touch its progress button.
      if (plan_.steps[step_.index].release && !progressTapped_ && view.reviving && view.progressButton) {
        progressTapped_ = true;
        TapButton(view.progressButton);
        ++stats_.progressTaps;
      }
      return ReviveMate(view);
    case StepKind::Work:
      return WorkTargetDevice(view);
    case StepKind::Break:
      return BreakBoard(view);
    case StepKind::Extra:
      return ToggleExtraGun(view);
    case StepKind::Panel:
      // Tapped once it shows; the step's time bounds the wait.
      if (!view.panelButton) return false;
      TapButton(view.panelButton);
      ++stats_.panelTaps;
      return true;
    case StepKind::Contact:
      return UsePlainItem(view);
    case StepKind::Mark:
      // As the panel: tapped once it shows, within the step's time.
      if (!view.markButton) return false;
      TapButton(view.markButton);
      ++stats_.markTaps;
      return true;
    case StepKind::TwoSided:
      return HoldUntilDown(view, view.twoSidedButton, view.twoSidedShowsPlace, view.twoSidedLeft, stats_.twoSidedPut,
                           "two-sided device");
  }
  return true;
}

bool Bot::OpenRemoteView(const BotView& view) {
  if (!step_.pressed) {
    // A person presses once the button is up; the step's time bounds the wait.
    if (!view.droneRemoteShown) return false;
    step_.pressed = true;
    Log::Info("bot: the drone's remote-view button shows; pressing it");
    Press(key::Keypad1);
    ++stats_.droneRemotePresses;
    return false;
  }
  if (view.droneCountdownTicks <= 0) return false;
  ++stats_.droneCountdowns;
  stats_.droneCountdownMost = std::max(stats_.droneCountdownMost, view.droneCountdownTicks);
  Log::Info("bot: the remote view was used; a countdown of " + std::to_string(view.droneCountdownTicks) +
            " tick(s) keeps its button away");
  return true;
}

bool Bot::FetchDrone(const BotView& view, float deltaTime) {
  // Seconds between two taps of the take-back key while the button shows and nothing came of the last.
  constexpr float kTapAgain = 0.6f;
  if (!step_.pressed) {
    step_.pressed = true;
    startPlaced_ = view.dronesOut;
    fetchTappedAt_ = -1;
    if (!view.droneCar) {
      ++stats_.stepsSkipped;
      Log::Info("bot: no drone car out to take back; the step is skipped");
      return true;
    }
  }
  if (view.dronesOut < startPlaced_) {
    Input::SetAxis("Horizontal", 0);
    Input::SetAxis("Vertical", 0);
    ++stats_.dronesFetched;
    Log::Info("bot: the drone's car is back in the kit");
    return true;
  }
  if (!view.droneCar) {
    Input::SetAxis("Horizontal", 0);
    Input::SetAxis("Vertical", 0);
    return false;
  }
  const engine::Vector3 car = *view.droneCar;
  TurnTowards(view, car, 2, deltaTime);
  const engine::Vector2 to{car.x, car.z};
  const float away = engine::Vector2{to.x - view.position.x, to.y - view.position.z}.magnitude();
  // Close enough to bend down to it: stand still and take it.
  const engine::Vector2 stick = away > 0.9f && !view.droneTakeBackShown ? StickTowards(view, to) : engine::Vector2{0, 0};
  Input::SetAxis("Horizontal", stick.x);
  Input::SetAxis("Vertical", stick.y);
  if (view.droneTakeBackShown && (fetchTappedAt_ < 0 || step_.elapsed - fetchTappedAt_ >= kTapAgain)) {
    if (fetchTappedAt_ < 0) Log::Info("bot: the drone's take-back button shows; tapping the take-back key");
    fetchTappedAt_ = step_.elapsed;
    Press(key::Y);
  }
  return false;
}

bool Bot::SetOffPlanted(const BotView& view) {
  // The charge is forgotten once its trigger sends it off.
  if (step_.pressed && !view.plantedDown) {
    ++stats_.chargesSetOff;
    Log::Info("bot: the planted charge is set off");
    return true;
  }
  if (!step_.pressed && view.setOffButton && view.setOffButton->activeInHierarchy()) ++stats_.setOffPresses;
  return HoldPanelButton(view, view.setOffButton, "planted charge's trigger");
}

bool Bot::DropAtFeet(const BotView& view) {
  // A person taps the action button once it offers the drop, and sees the device leave the kit.
  if (!step_.pressed) {
    if (!view.surfaceDropOffered) return false;
    step_.pressed = true;
    startPlaced_ = view.surfacesLeft;
    Log::Info("bot: the action key offers to drop the surface device; tapping it");
    Hold(key::F, true);
    return false;
  }
  Hold(key::F, false);
  if (view.surfacesLeft >= startPlaced_) return false;
  stats_.surfacesDropped += startPlaced_ - view.surfacesLeft;
  Log::Info("bot: the surface device is down at its feet");
  return true;
}

bool Bot::ReviveMate(const BotView& view) {
  return TapActionUntilDone(view.reviveOffered, view.reviving, stats_.revivesBegun, stats_.revivesDone,
                            {"the action key offers a downed mate's revive; tapping it", "reviving the mate",
                             "the revive has run its time"});
}

bool Bot::WorkTargetDevice(const BotView& view) {
  return TapActionUntilDone(view.workOffered, view.working, stats_.worksBegun, stats_.worksDone,
                            {"the action key offers to work the device on the target; tapping it",
                             "working the device on the target", "the work on the target is done"});
}

bool Bot::BreakBoard(const BotView& view) {
  return TapActionUntilDone(view.breakOffered, view.breaking, stats_.breaksBegun, stats_.breaksDone,
                            {"the item action key offers to break the board in front; tapping it",
                             "breaking the board", "the board is broken"},
                            key::Y);
}

bool Bot::ToggleExtraGun(const BotView& view) {
  const BotStep& s = plan_.steps[step_.index];
  const bool onTheRun = s.mode == MoveMode::Sprint;
  if (!step_.pressed) {
    extraWasInHand_ = view.extraInHand;
    extraInHandAt_ = -1;
    extraLifted_ = false;
    if (onTheRun && !SprintForStance(view)) return false;
  } else if (onTheRun) {
    Input::SetAxis("Horizontal", s.move.x);
    Input::SetAxis("Vertical", s.move.y);
  }
  if (extraLifted_) return view.extraInHand == extraWasInHand_;  // running on until the shot is over
  if (step_.pressed && view.extraInHand != extraWasInHand_) {
    if (extraInHandAt_ < 0) {
      extraInHandAt_ = step_.elapsed;
      ++(view.extraInHand ? stats_.extraTakenOut : stats_.extraPutBack);
      Log::Info(view.extraInHand ? "bot: the extra gun is in the hands" : "bot: the extra gun is put back");
    }
    if (s.keep && step_.elapsed - extraInHandAt_ < *s.keep) return false;
    LiftButton();
    extraLifted_ = true;
    return !onTheRun || !view.extraInHand;
  }
  // Held on with "keep", the toggle waits for the gun rather than the default hold.
  if (step_.pressed && s.keep) return false;
  return HoldPanelButton(view, view.extraButton, "extra gun");
}

bool Bot::UsePlainItem(const BotView& view) {
  if (!step_.pressed) {
    if (!view.contactButton || !view.contactButton->activeInHierarchy() || !view.settled) return false;
    step_.pressed = true;
    contactUsesBefore_ = view.contactUsesLeft;
    TapButton(view.contactButton);
    ++stats_.contactTaps;
    return false;
  }
  // A count the view could not read (the button gone with the character or the panel) is no use spent.
  if (view.contactUsesLeft < 0 || view.contactUsesLeft >= contactUsesBefore_) return false;
  ++stats_.contactUsesSpent;
  Log::Info("bot: the plain item's use is spent; " + std::to_string(view.contactUsesLeft) + " left");
  return true;
}

bool Bot::TapActionUntilDone(bool offered, bool running, int& begun, int& done, const ActionTapLines& lines,
                             int tapKey) {
  // A person taps the action key once the action is offered, then stays until it has run.
  const int k = tapKey < 0 ? key::F : tapKey;
  if (!step_.pressed) {
    if (!offered) return false;
    step_.pressed = true;
    pressTook_ = false;
    Log::InfoConcat("bot: ", lines.offered);
    Hold(k, true);
    return false;
  }
  Hold(k, false);
  if (!pressTook_) {
    if (!running) {
      // The tap found nothing (the offer went meanwhile): wait for the next offer.
      if (!offered) step_.pressed = false;
      return false;
    }
    pressTook_ = true;
    ++begun;
    Log::InfoConcat("bot: ", lines.begun);
    return false;
  }
  if (running) return false;
  ++done;
  Log::InfoConcat("bot: ", lines.done);
  return true;
}

bool Bot::StrikeWithActionButton(const BotView& view) {
  // The screen's action button when it shows, held for one frame as a tap would; the melee key without it.
  if (!step_.pressed) {
    step_.pressed = true;
    if (view.actionButton) {
      PressButton(view.actionButton);
      ++stats_.strikesByButton;
    } else {
      Press(key::V);
      ++stats_.strikesByKey;
    }
    return false;
  }
  if (pressedButton_ && pressedButton_ == view.actionButton) LiftButton();
  return false;
}

engine::Vector2 Bot::AroundWhatBlocks(float distance, engine::Vector2 stick) {
  // No nearer for a while: something stands in the straight way. A person steps aside, one way and then
  // the other, and walks on.
  constexpr float kStuckSeconds = 0.5f, kStuckGain = 0.1f, kSideSeconds = 0.6f;
  if (!step_.pressed) {
    step_.pressed = true;
    checkAt_ = step_.elapsed;
    checkDistance_ = distance;
    sideUntil_ = -1;
  }
  if (step_.elapsed < sideUntil_) {
    const engine::Vector2 side = sideLeft_ ? engine::Vector2{-stick.y, stick.x} : engine::Vector2{stick.y, -stick.x};
    return (side + stick * 0.3f).normalized();
  }
  if (step_.elapsed - checkAt_ < kStuckSeconds) return stick;
  if (checkDistance_ - distance < kStuckGain) {
    sideLeft_ = !sideLeft_;
    sideUntil_ = step_.elapsed + kSideSeconds;
    ++stats_.detours;
    Log::Info(std::string("bot: the walk comes no nearer; stepping aside to the ") + (sideLeft_ ? "left" : "right"));
  }
  checkAt_ = step_.elapsed;
  checkDistance_ = distance;
  return stick;
}

namespace {
/// The key that takes a character resting in `from` towards `to`: the prone key lies down and, from lying,
/// stands straight up; the stance key crouches a standing or lying character and stands a crouching one.
int StanceKeyFor(int from, int to) {
  if (to == 4) return key::Z;
  if (to == 1 && from == 4) return key::Z;
  return key::C;
}
}  // namespace

bool Bot::TakeStance(const BotView& view, int target) {
  // The keys toggle; a person presses the one that gets to the stance the step names, once at rest (not in
  // the air or mid-vault), and presses again when nothing came of the press. Already there, nothing is
  // pressed; the step is done once the character rests in that stance.
  // A midway step presses at once, on the way between two stances too (the key of the stance the change
  // belongs to), and is done once the character sets off for the stance.
  const char* name = StepKindName(plan_.steps[step_.index].kind);
  const bool onTheRun = plan_.steps[step_.index].mode == MoveMode::Sprint;
  const bool midway = plan_.steps[step_.index].midway;
  if (!step_.pressed) {
    if (!midway && !view.settled && step_.elapsed < kTapPatience) return false;
    if (onTheRun && !SprintForStance(view)) return false;
    step_.pressed = true;
    startStance_ = view.stance;
    if (view.stance == target) {
      Log::Info(std::string("bot: its character already rests in the stance of the ") + name + " step");
      return true;
    }
    midwayPress_ = midway && !view.settled;
    // On the way the keys answer by the stance the change belongs to.
    if (midwayPress_)
      Press(StanceKeyFor(view.stanceGroup, target));
    else
      PressStance(view, target);
    keyAt_ = step_.elapsed;
    keyMotion_ = view.motionState;
    return false;
  }
  if (pressedButton_ && (pressedButton_ == view.crouchButton || pressedButton_ == view.proneButton)) LiftButton();
  if (midway) {
    if (view.motionState == keyMotion_) return false;
    if (midwayPress_) ++stats_.stanceChangedMidway;
    Log::Info(std::string("bot: the ") + name + " key set its character off (motion " + std::to_string(keyMotion_) +
              " to " + std::to_string(view.motionState) + ")");
    return true;
  }
  // The key is down: the finger leaves the sprint key (held on, it would stand the character up again).
  if (onTheRun) Hold(key::LeftShift, false);
  if (startStance_ == 0) return false;  // a view without stances: the step's time
  if (view.stance == target) return true;
  const bool between = view.stance != 0 && view.stance != startStance_;  // on the way, as lying to crouched
  if (!between && (view.motionState != keyMotion_ || step_.elapsed - keyAt_ < kPressAnswerSeconds)) return false;
  if (between) {
    startStance_ = view.stance;
  } else {
    Log::Info(std::string("bot: the ") + name + " key changed nothing (motion " + std::to_string(view.motionState) +
              "); pressing again");
    ++stats_.retries;
  }
  PressStance(view, target);
  keyAt_ = step_.elapsed;
  keyMotion_ = view.motionState;
  return false;
}

bool Bot::SprintForStance(const BotView& view) {
  // Forward with the sprint key until the character runs (motion 2); held through the frame of the press, so
  // that the stance key reaches the sprint. A character that cannot sprint gets the key standing.
  const BotStep& s = plan_.steps[step_.index];
  Input::SetAxis("Horizontal", s.move.x);
  Input::SetAxis("Vertical", s.move.y);
  Hold(key::LeftShift, true);
  if (view.motionState == 2) return true;
  if (step_.elapsed < kTapPatience) return false;
  Log::Info(std::string("bot: its character did not sprint for the ") + StepKindName(s.kind) + " step; pressing it as it is");
  return true;
}

bool Bot::RunningJump(const BotView& view) {
  // Sprinting at the opening ahead; the jump key once the character runs and the screen offers the opening.
  // The sprint is held until the character is off its feet (the key's release is what takes the opening,
  // so the sprint must still run then).
  if (step_.pressed && !view.settled) {
    if (!leftStance_) ++stats_.runningVaults;
    leftStance_ = true;
  }
  if (leftStance_) {
    Hold(key::LeftShift, false);
    return view.settled && view.stance != 0;
  }
  const BotStep& s = plan_.steps[step_.index];
  Input::SetAxis("Horizontal", s.move.x);
  Input::SetAxis("Vertical", s.move.y);
  Hold(key::LeftShift, true);
  if (!step_.pressed && view.motionState == 2 && view.obstacleInReach) {
    if (view.jumpButton) {
      TapButton(view.jumpButton);
      ++stats_.jumpsByButton;
    } else {
      Press(key::Space);
    }
    step_.pressed = true;
    ++stats_.runningJumps;
  }
  return false;
}

void Bot::PressReload(const BotView& view) {
  // A touch player taps the control view's reload button; without it, the key.
  if (view.reloadButton) {
    PressButton(view.reloadButton);
    ++stats_.reloadsByButton;
    return;
  }
  Press(key::R);
  ++stats_.reloadsByKey;
}

void Bot::PressStance(const BotView& view, int target) {
  // A player on a touch screen stands up with the control view's buttons: from a crouch the crouch button,
  // from lying the prone one; the keys crouch and lie down.
  if (view.stance == 3 && target == 1 && view.crouchButton) {
    PressButton(view.crouchButton);
    ++stats_.standsByButton;
    return;
  }
  if (view.stance == 4 && target == 1 && view.proneButton) {
    PressButton(view.proneButton);
    ++stats_.standsFromProneByButton;
    return;
  }
  Press(StanceKeyFor(view.stance, target));
}

bool Bot::Lob(const BotView& view) {
  if (step_.pressed && view.throwReleased) pressTook_ = true;
  // Let go and out of the hands: nothing is left to wait for.
  if (pressTook_ && !pressedButton_) return true;
  const bool held = pressedButton_ && !byName_;
  const bool done = HoldPanelButton(view, view.lobButton, "thrown device", view.hasLob);
  // The finger slides across the held button halfway through the hold, as far as the step says.
  const std::optional<engine::Vector2>& drag = plan_.steps[step_.index].drag;
  if (drag && held && pressedButton_ && !dragged_ && step_.elapsed - lobShownAt_ >= hold_ / 2) {
    dragged_ = true;
    FingerMove(kButtonFinger, engine::TouchInput::ScreenCentreOf(pressedButton_) + *drag);
    ++stats_.buttonDrags;
  }
  return done;
}

void Bot::CountSightSwitches(const BotView& view) {
  // What the rifle in hand did, whichever step was running when its mode changed.
  if (view.sightMode < 0) return;
  if (lastSightMode_ >= 0 && view.sightMode != lastSightMode_)
    ++(view.sightMode == 1 ? stats_.scopedSwitches : stats_.plainSwitches);
  lastSightMode_ = view.sightMode;
}

bool Bot::SwitchSight(const BotView& view) {
  // The two-sight rifle's switch on the panel, pressed until the rifle in hand shows the sight the step names.
  // The button acts on a press (its hold is the plan's); one the rifle did not take, its hands being busy, is
  // pressed again a moment after the lift.
  // The switch runs its time before the rifle takes the next one: the step waits for its end.
  const int target = plan_.steps[step_.index].scoped ? 1 : 0;
  if (view.sightMode == target) {
    LiftButton();
    return !view.sightSwitching;
  }
  if (view.sightSwitching) return false;
  if (step_.pressed && !pressedButton_ && step_.elapsed - lobShownAt_ >= hold_ + kPressAnswerSeconds) step_.pressed = false;
  if (!step_.pressed && view.sightButton && view.sightButton->activeInHierarchy() && view.settled) ++stats_.sightPresses;
  return HoldPanelButton(view, view.sightButton, "sight switch");
}

bool Bot::HoldPanelButton(const BotView& view, const engine::Ref<engine::GameObject>& button, const char* what,
                          bool has) {
  // The panel hides its item buttons while the hands change items: the finger waits for it a moment,
  // then holds it for the step's hold.
  const bool shown = button && button->activeInHierarchy();
  if (!step_.pressed) {
    if ((!shown || !view.settled) && step_.elapsed < kTapPatience) return false;
    if (!shown) return HoldButton(button, what, has);
    step_.pressed = true;
    lobShownAt_ = step_.elapsed;
    PressButton(button);
    return false;
  }
  if (pressedButton_ && step_.elapsed - lobShownAt_ >= hold_) LiftButton();
  return false;
}

bool Bot::RefusedPressAgain(const BotView& view, const engine::Ref<engine::GameObject>& button, const char* what) {
  if (pressTook_ || pressedButton_ || liftedAt_ < 0 || step_.elapsed - liftedAt_ < kPressAnswerSeconds) return false;
  if (!view.settled || !button || !button->activeInHierarchy()) return false;
  Log::Info(std::string("bot: the ") + what + " button's press was refused (motion " + std::to_string(view.motionState) +
            "); pressing again");
  ++stats_.retries;
  liftedAt_ = -1;
  PressButton(button);
  return true;
}

namespace {
bool OnRope(int motion) { return motion == 18 || motion == 19 || motion == 27 || motion == 28; }
}  // namespace

bool Bot::ThrowRope(const BotView& view) {
  // At a rope point the action button offers the rope: pressed once it shows, done once the character hangs.
  if (!step_.pressed && view.actionOffered) {
    step_.pressed = true;
    Press(key::F);
  }
  return step_.pressed && OnRope(view.motionState);
}

bool Bot::FlipOnRope(const BotView& view) {
  // The stance key turns a character on the rope head down or back up; done once it hangs the other way.
  // A press that showed nothing (the hands still busy) is made again.
  const auto inverted = [](int motion) { return motion == 19 || motion == 28; };
  // Held along the rope all the while, so the character does not slide down and off it.
  const BotStep& s = plan_.steps[step_.index];
  Input::SetAxis("Horizontal", s.move.x);
  Input::SetAxis("Vertical", s.move.y);
  if (!step_.pressed) {
    // Along the rope for the step's hold first: too near the ground, a character head down lands at once.
    if (!OnRope(view.motionState) || step_.elapsed < hold_) return false;
    step_.pressed = true;
    keyAt_ = step_.elapsed;
    keyMotion_ = view.motionState;
    Press(key::C);
    return false;
  }
  if (OnRope(view.motionState) && inverted(view.motionState) != inverted(keyMotion_)) {
    ++stats_.ropeFlips;
    return true;
  }
  if (view.motionState == keyMotion_ && step_.elapsed - keyAt_ > kPressAnswerSeconds * 2) {
    keyAt_ = step_.elapsed;
    Press(key::C);
  }
  return false;
}

bool Bot::EnterWindow(const BotView& view) {
  // On the rope, along the wall until a window is in reach and the action button offers it; done once the
  // character stands inside.
  const BotStep& s = plan_.steps[step_.index];
  if (!step_.pressed) {
    if (view.actionOffered && OnRope(view.motionState)) {
      step_.pressed = true;
      Press(key::F);
      return false;
    }
    Input::SetAxis("Horizontal", s.move.x);
    Input::SetAxis("Vertical", s.move.y);
    return false;
  }
  return view.motionState == 1;
}

bool Bot::Place(const BotView& view) {
  const BotStep& s = plan_.steps[step_.index];
  if (s.requiresDevice && !view.hasDevice) {
    if (!step_.pressed) {
      ++stats_.stepsSkipped;
      Log::Info("bot: no device in the loadout; the place step is skipped");
    }
    return true;
  }
  const auto at = [this](float since) {
    std::ostringstream t;
    t.setf(std::ios::fixed);
    t.precision(2);
    t << step_.elapsed - since << " s";
    return t.str();
  };
  if (!step_.pressed) {
    placeWentDown_ = false;
    placePressAt_ = step_.elapsed;
    return HoldButton(view.deviceButton, "device", view.hasDevice);
  }
  if (view.placedDevices > startPlaced_) {
    Log::Info("bot: the device is down, the server shows it " + at(0) + " into the step");
    return true;
  }
  if (view.devicePlacing) placeWentDown_ = true;
  if (pressedButton_) {
    // A person lets go once the device is up and shows its place, not while the hands still switch.
    if (step_.elapsed - placePressAt_ >= hold_ && view.devicePlaceShown) {
      Log::Info("bot: the device is up and shows its place " + at(placePressAt_) + " after the press; letting go");
      LiftButton();
      placeLetGoAt_ = step_.elapsed;
      placeLetGoFrame_ = stats_.frames;
    }
    return false;
  }
  // Let go: it goes down and the server answers, or the hands went back without it (a refused place),
  // or the device stays up as if the let-go never came.
  if (placeWentDown_ || !view.deviceButton) return false;
  const bool back = view.heldSlot == 1;
  // Counted in frames too: one long frame passes the seconds before the hands have had a frame to answer.
  const bool stillUp = view.deviceReady && step_.elapsed - placeLetGoAt_ > kPlaceAnswerSeconds &&
                       stats_.frames - placeLetGoFrame_ >= kPlaceAnswerFrames;
  if (!back && !stillUp) return false;
  Log::Info(back ? "bot: the place was refused (the hands went back without it going down); pressing again"
                 : "bot: the device stays up without going down; pressing again");
  placePressAt_ = step_.elapsed;
  PressButton(view.deviceButton);
  return false;
}

bool Bot::PlaceShield(const BotView& view) {
  return HoldUntilDown(view, view.shieldButton, view.shieldShowsPlace, view.shieldsLeft, stats_.shieldsPlaced, "shield");
}

bool Bot::LayWire(const BotView& view) {
  return HoldUntilDown(view, view.wireButton, view.wireShowsPlace, view.wiresLeft, stats_.wiresLaid, "wire");
}

bool Bot::HoldUntilDown(const BotView& view, const engine::Ref<engine::GameObject>& button, bool showsPlace,
                        int left, int& counter, const char* name) {
  if (!step_.pressed) {
    placeWentDown_ = false;
    startPlaced_ = left;
    placePressAt_ = step_.elapsed;
    return HoldPanelButton(view, button, name);
  }
  // Down once the use is spent and the hands have finished putting it there (they are free again).
  if (left < startPlaced_ && !view.toolPlacing) {
    counter += startPlaced_ - left;
    Log::Info(std::string("bot: the ") + name + " is down");
    return true;
  }
  // A person lets go once the hands show where it goes, not while they still switch.
  if (pressedButton_ && step_.elapsed - lobShownAt_ >= hold_ && showsPlace) {
    Log::Info(std::string("bot: the ") + name + " shows a free place in front; letting go");
    LiftButton();
  }
  return false;
}

bool Bot::TakeBack(const BotView& view, float deltaTime) {
  // Near enough to a thrown device to stop walking and bend down to it (the sample reach is longer).
  constexpr float kThrownReach = 1.0f;
  const BotStep& s = plan_.steps[step_.index];
  const int placed = view.placedDevices + view.placedToolObjects + view.thrownDevices;
  if (!step_.pressed && ((s.requiresDevice && !view.hasDevice) || placed == 0)) {
    step_.pressed = true;
    // A place step still to come (put off) may yet give it something to take back.
    bool placeToCome = false;
    for (size_t i = pos_ + 1; i < order_.size(); ++i) placeToCome = placeToCome || plan_.steps[order_[i]].kind == StepKind::Place;
    if (view.hasDevice && placeToCome && Defer("nothing placed yet")) return true;
    ++stats_.stepsSkipped;
    Log::Info("bot: nothing placed to take back; the step is skipped");
    return true;
  }
  step_.pressed = true;
  // A person waits for the button to show before pressing it; the hold counts from the press.
  if (!tookBackPressAt_ && view.actionOffered) {
    tookBackPressAt_ = step_.elapsed;
    Log::Info("bot: the action button shows \"" + view.actionCaption + "\" (operation " +
              std::to_string(view.actionOperation) + ", icon " +
              (view.actionIcon.empty() ? std::string("none") : view.actionIcon) + ")");
  }
  // A thrown device is offered only while the eye is on it and it is in reach: look at it and go up to it
  // until the button shows.
  if (view.thrownDeviceAt && !tookBackPressAt_) {
    TurnTowards(view, *view.thrownDeviceAt, 2, deltaTime);
    const engine::Vector2 to{view.thrownDeviceAt->x, view.thrownDeviceAt->z};
    const float away = engine::Vector2{to.x - view.position.x, to.y - view.position.z}.magnitude();
    const engine::Vector2 stick = away > kThrownReach ? StickTowards(view, to) : engine::Vector2{0, 0};
    Input::SetAxis("Horizontal", stick.x);
    Input::SetAxis("Vertical", stick.y);
  } else if (view.thrownDevices > 0) {
    Input::SetAxis("Horizontal", 0);
    Input::SetAxis("Vertical", 0);
  }
  Hold(key::F, tookBackPressAt_ && step_.elapsed - *tookBackPressAt_ < hold_);
  if (placed >= startPlaced_) return false;
  stats_.takenBack += startPlaced_ - placed;
  return true;
}

bool Bot::UseGun(const BotView& view, bool operate) {
  // The gun's operate and leave buttons (their operation rows' ids).
  constexpr int kOperateOperation = 19007;
  constexpr int kLeaveOperation = 19008;
  if (view.operatingGun == operate) {
    Hold(key::F, false);
    if (step_.pressed) ++(operate ? stats_.gunsOperated : stats_.gunsLeft);
    return true;
  }
  const bool offered = view.actionOffered && view.actionOperation == (operate ? kOperateOperation : kLeaveOperation);
  if (!tookBackPressAt_ && offered) {
    tookBackPressAt_ = step_.elapsed;
    step_.pressed = true;
    Log::Info(std::string("bot: the action button shows the gun's ") + (operate ? "operate" : "leave") +
              " button (operation " + std::to_string(view.actionOperation) + ")");
  }
  Hold(key::F, tookBackPressAt_ && step_.elapsed - *tookBackPressAt_ < hold_);
  return false;
}

bool Bot::FlyDrone(const BotView& view, float deltaTime) {
  const BotStep& s = plan_.steps[step_.index];
  if (!step_.pressed) {
    // Not in the air or mid-vault: the drone is taken up only at rest.
    if (!view.settled && step_.elapsed < kTapPatience) return false;
    droneLetGo_ = droneViewed_ = droneLeft_ = droneFired_ = droneHopped_ = droneRehopped_ = droneDucked_ =
        droneLay_ = droneTilted_ = false;
    droneDriven_ = 0;
    placePressAt_ = step_.elapsed;
    return HoldButton(view.droneButton, "drone", view.hasDrone);
  }
  if (!droneLetGo_) {
    if (view.droneTaken || view.droneReady) pressTook_ = true;
    // Nothing came of the press: let go (which puts nothing down) and press again once it may take.
    if (!pressTook_ && pressedButton_ && step_.elapsed - placePressAt_ >= kRefusedAfterSeconds) {
      LiftButton();
      liftedAt_ = step_.elapsed;
    }
    if (RefusedPressAgain(view, view.droneButton, "drone")) placePressAt_ = step_.elapsed;
    // Let go once it is up: the release puts it down.
    if (pressedButton_ && step_.elapsed - placePressAt_ >= hold_ && view.droneReady) {
      Log::Info("bot: the drone is up; letting go to put it down");
      LiftButton();
      droneLetGo_ = true;
      ++stats_.dronesPlaced;
    }
    return false;
  }
  if (!droneViewed_) {
    if (!view.droneViewing) return false;
    droneViewed_ = true;
    ++stats_.droneViews;
    Log::Info("bot: the screen looks through the drone; driving it");
  }
  if (droneLeft_) return !view.droneViewing;
  if (droneDriven_ < s.drive) {
    // The look through the car, turned evenly over the drive.
    if ((s.yaw != 0 || s.pitch != 0) && s.drive > 0) {
      const float share = std::max(0.0f, std::min(deltaTime, s.drive - droneDriven_)) / s.drive;
      Look(s.yaw * share, s.pitch * share);
    }
    droneDriven_ += std::max(0.0f, deltaTime);
    Input::SetAxis("Horizontal", s.move.x);
    Input::SetAxis("Vertical", s.move.y);
    ++stats_.droneFrames;
    // The drone's gun is held down while driving: it fires whenever it has targets on screen.
    DeviceFire(true);
    // And its scan key, held through the scan: a release before the scan ends cancels it.
    Hold(key::X, !s.scan || droneDriven_ < *s.scan);
    // The character's own sprint key, held from that second of the drive to its end.
    if (s.dash && droneDriven_ >= *s.dash) {
      Hold(key::LeftShift, true);
      ++stats_.droneSprintFrames;
      if (view.motionState == 2) ++stats_.droneSprintRunFrames;
    }
    if (!droneFired_) {
      droneFired_ = true;
      ++stats_.droneShots;
    }
    // The jump key, tapped once on the way: the car's jump goes off as the key comes up.
    // With "rehop", once more while the car may still be up.
    for (auto [at, done] : {std::pair{s.hop, &droneHopped_}, std::pair{s.rehop, &droneRehopped_}}) {
      if (!at || *done || droneDriven_ < *at) continue;
      *done = true;
      Press(key::Space);
      ++stats_.droneHops;
      Log::Info("bot: tapped the jump key while driving the drone");
    }
    // The character's own keys, tapped while its eyes are through the car: the held device's rules answer.
    for (auto [at, done, k] : {std::tuple{s.duck, &droneDucked_, key::C}, std::tuple{s.lie, &droneLay_, key::Z},
                               std::tuple{s.tilt, &droneTilted_, key::Q}}) {
      if (!at || *done || droneDriven_ < *at) continue;
      *done = true;
      Press(k);
      ++stats_.droneOwnKeys;
    }
    return false;
  }
  DeviceFire(false);
  Hold(key::X, false);
  Hold(key::LeftShift, false);
  // The leave key, as a person would press it to look through the own eyes again.
  Press(key::Period);
  droneLeft_ = true;
  ++stats_.droneLeaves;
  Log::Info("bot: drove the drone " + std::to_string(stats_.droneFrames) + " frames with its gun held down (" +
            std::to_string(stats_.droneShots) + " drive(s)); leaving it");
  return false;
}

bool Bot::WatchCamera(const BotView& view, float deltaTime) {
  const BotStep& s = plan_.steps[step_.index];
  if (!step_.pressed) {
    if (!view.settled && step_.elapsed < kTapPatience) return false;
    cameraViewed_ = cameraLeft_ = false;
    cameraPanned_ = 0;
    step_.pressed = true;
    // The view key's release is the side-two player's request for a camera.
    Press(key::Period);
    ++stats_.cameraRequests;
    return false;
  }
  if (!cameraViewed_) {
    if (!view.cameraViewing) return false;
    cameraViewed_ = true;
    ++stats_.cameraViews;
    Log::Info("bot: the screen looks through a map camera; panning it");
  }
  if (cameraLeft_) return !view.cameraViewing;
  if (cameraPanned_ < s.drive) {
    const float share = s.drive > 0 ? std::max(0.0f, std::min(deltaTime, s.drive - cameraPanned_)) / s.drive : 1.0f;
    cameraPanned_ += std::max(0.0f, deltaTime);
    Look(s.yaw * share, s.pitch * share);
    // The scan key, held through the pan: the camera's scan ends on its own unless let go first.
    Hold(key::X, true);
    ++stats_.cameraFrames;
    return false;
  }
  Hold(key::X, false);
  // The key's press moves on to the next camera, its release leaves the camera view.
  Press(key::Period);
  cameraLeft_ = true;
  ++stats_.cameraLeaves;
  Log::Info("bot: panned the camera " + std::to_string(stats_.cameraFrames) + " frames; leaving it");
  return false;
}

engine::Vector2 Bot::StickTowards(const BotView& view, const engine::Vector2& to) const {
  const engine::Vector2 n = engine::Vector2{to.x - view.position.x, to.y - view.position.z}.normalized();
  // The world direction in the character's frame: x to its right, y ahead.
  const float yaw = view.yaw / kRadToDeg;
  const engine::Vector2 forward{std::sin(yaw), std::cos(yaw)};
  const engine::Vector2 right{std::cos(yaw), -std::sin(yaw)};
  return {n.x * right.x + n.y * right.y, n.x * forward.x + n.y * forward.y};
}

void Bot::FlipThroughMates(const BotView& view) {
  // Once a match, while watching the mates: on to the next one, and a moment later back to the one before.
  if (spectateFlip_ == 0 && view.spectateNextButton) {
    TapButton(view.spectateNextButton);
    ++stats_.spectateNext;
    spectateFlip_ = 1;
    spectateFlipAt_ = clock_;
    Log::Info("bot: watching the mates, on to the next one");
  } else if (spectateFlip_ == 1 && view.spectatePreviousButton && !tapDown_ && clock_ - spectateFlipAt_ >= kFlipBackAfter) {
    TapButton(view.spectatePreviousButton);
    ++stats_.spectatePrevious;
    spectateFlip_ = 2;
    Log::Info("bot: watching the mates, back to the one before");
  }
}

bool Bot::TakeObjective(const BotView& view, float deltaTime) {
  const BotStep& s = plan_.steps[step_.index];
  if (!step_.pressed) {
    step_.pressed = true;
    if (!view.objective) {
      ++stats_.stepsSkipped;
      Log::Info("bot: the battle has no objective point; the objective step is skipped");
      return true;
    }
  }
  if (!view.objective || view.objectiveTaken) {
    Input::SetAxis("Horizontal", 0);
    Input::SetAxis("Vertical", 0);
    if (view.objectiveTaken) Log::Info("bot: the objective point is taken");
    return true;
  }
  // Its marker asked once for the way there, as a player new to the map would.
  if (!routeAsked_ && view.objectiveMarker) {
    routeAsked_ = true;
    ++stats_.routesAsked;
    TapButton(view.objectiveMarker);
    Log::Info("bot: asked the objective's marker for the way there");
  }
  const engine::Vector2 to{view.objective->x, view.objective->z};
  const bool there = engine::Vector2{to.x - view.position.x, to.y - view.position.z}.magnitude() <= s.radius;
  // It faces where it goes (a walk backwards is slow), level, and stands still at the point while the
  // capture runs.
  if (!there) TurnTowards(view, *view.objective + engine::Vector3(0, kEyeHeight, 0), kObjectiveTolerance, deltaTime);
  const engine::Vector2 stick = there ? engine::Vector2{0, 0} : StickTowards(view, to);
  Input::SetAxis("Horizontal", stick.x);
  Input::SetAxis("Vertical", stick.y);
  return false;
}

}  // namespace kestrel::bot
