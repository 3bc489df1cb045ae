// The rope states: getting onto a thrown rope, rappelling upright and
// inverted with the flips between them, leaving the rope to the ground or
// over the top, swinging into a window, walking back from a cancelled throw,
// and the module that finds windows while rappelling.

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/util/LevelActivity.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/movement/MovementStates.h"
#include "config/tables/motion_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "battle/util/LevelActivity.h"
#include "battle/session/InputState.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
const settings::BattleSettings::MovementGroup& Values() {
  return settings::BattleSettings::GetInstance().CharacterCore.Movement;
}
const settings::BattleSettings::RopeGroup& Rope() { return settings::BattleSettings::GetInstance().RopeSettings; }
float BodyOffset() { return settings::BattleSettings::GetInstance().CharacterCore.RopeBodyOffset; }
// Maps an angle into the range from -180 up to but not including 180. 270 becomes fmod(450, 360) =
// 90, then -90. For -190, fmod gives -10, which is lifted to 350 and returns 170; without that
// lift the result would fall below -180.
float Wrap180(float degrees) {
  float d = std::fmod(degrees + 180.0f, 360.0f);
  if (d < 0) d += 360.0f;
  return d - 180.0f;
}
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
/// The rope top's height: the higher end of the character's rope (none: out of reach).
float RopeTop(const Character& c) {
  // With no rope the top is the largest float, so the gap up to it is huge: ExitProbe never takes
  // the climb-out branch, and the depth check in CanFlip passes.
  if (!c.GetRopeObject()) return std::numeric_limits<float>::max();
  return std::max(c.GetRopeEndA().y, c.GetRopeEndB().y);
}
}  // namespace

// ---- getting onto the rope ----

void RopeEntryState::EnterWith(const RopeTargetResult& result) {
  // Indexed by rope kind minus one, so kind 1 plays motion 9 and kind 4 plays motion 50. The range
  // check below has to come before the lookup.
  static constexpr int32_t kMotions[] = {9, 10, 11, 50};
  if (result.kind < 1 || result.kind > 4) {
    Log::ErrorFormat("RopeEntryState: rope kind {0} is outside 1 to 4; the state stays", result.kind);
    return;
  }
  // EntryWork reads result_ and motion_, so both are stored before Change(). A rejected kind
  // returns earlier and leaves the previous values untouched.
  result_ = result;
  motion_ = kMotions[result.kind - 1];
  agent_.QueueRopeEntryReport(result.pointA, result.pointB, motion_, result.rotation.eulerAngles().y);
  Change();
}

void RopeEntryState::EntryWork() {
  const auto& r = Rope();
  RopeEntry entry;
  entry.EntryType = result_.kind;
  entry.RopePoint = result_.pointA;
  entry.RailingPoint = result_.pointB;
  entry.Rotation = result_.rotation;
  entry.Direction = result_.rotation * engine::Vector3::forward();
  float duration = 0;
  switch (result_.kind) {
    case 1:
      agent_.EnterRopeFromGround(entry);
      duration = r.GroundToRope;
      break;
    case 2:
      agent_.EnterRopeFromRoof(entry);
      duration = r.RoofToRopeA + r.RoofToRopeB;
      break;
    case 3:
      agent_.EnterRopeFromWindow(entry);
      duration = r.WindowToRope;
      break;
    default:
      agent_.EnterRopeFromRailing(entry);
      duration = r.RailingToRope[0] + r.RailingToRope[1] + r.RailingToRope[2];
      break;
  }
  SetMotion(motion_);
  // Roof and railing entries (kinds 2 and 4) end head down as rappel type 2; ground and window
  // entries end upright as type 1.
  const int32_t type = result_.kind == 2 || result_.kind == 4 ? 2 : 1;
  // The timer sits in the machine's own slot and lasts as long as the chosen entry, with the parts
  // of a roof or railing entry added up. Its completion is what hands over to rappelling.
  BattleTimer::Start(Machine().timer, std::nullopt, duration)->OnComplete([this, type] {
    agent_.GetMovement()->rappel.EnterWithType(type);
  });
  agent_.SyncOverlapRecovery(true);
}

// ---- rappelling ----

void RappelState::EnterWithType(int32_t index) {
  // Reduces the four rappel types to the two steady ones: a flip towards inverted (3) becomes 2
  // and a flip towards upright (4) becomes 1. An index outside 1 to 4 keeps the type_ already set.
  static constexpr int32_t kTypes[] = {1, 2, 2, 1};
  if (index >= 1 && index <= 4) type_ = kTypes[index - 1];
  agent_.SwitchToSlotEquipmentThen(0, {});
  Change();
}

// Returns to the rope at a given point without touching type_ or the equipment, unlike
// EnterWithType. The position target is sent only if the character is not already there.
void RappelState::EnterAt(const engine::Vector3& point) {
  if (agent_.GetPosition() != point)
    if (CharacterCommander* commander = agent_.GetCommander()) commander->SetPositionTarget(point);
  Change();
}

void RappelState::EnterUpright() {
  type_ = 1;
  Change();
}

engine::Quaternion RappelState::BaseRotation() const {
  Character* c = agent_.GetCharacterRef();
  return c ? c->GetRopeRotationRef() : engine::Quaternion::identity();
}

void RappelState::EntryWork() {
  // Entry assumes there is a wall to stand on and picks the wall motions. WallProbe moves them to
  // the free-hanging ones on a later update if its ray finds nothing.
  if (type_ == 2) SetMotion(motion::kRappelWallInverted);
  if (type_ == 1) SetMotion(motion::kRappelWall);
  agent_.SyncOverlapRecovery(true);
  const engine::Quaternion base = BaseRotation();
  // Both look bases are worked out once per entry from the rope's rotation. OnUpdate steers the
  // look towards them and BlendAim uses them as flip targets, so they must be ready before either
  // runs.
  upright_ = base * engine::Quaternion::Euler(Rope().UprightBase);
  inverted_ = base * engine::Quaternion::Euler(Rope().InvertedBase);
  // The state reports used while rappelling are 7 for upright on the wall, 8 for inverted on the
  // wall, 9 for upright hanging free and 10 for inverted hanging free.
  agent_.QueueStateReport(type_ == 2 ? 8 : 7);
  const engine::Vector3 body{0, BodyOffset(), 0};
  if (agent_.GetStateHeight() != body)
    if (CharacterCommander* commander = agent_.GetCommander()) commander->SetStateHeight(body.x, body.y, body.z);
}

float RappelState::GetMoveSpeed() const { return ProfileMaxSpeed(motion::kRappelWall); }

void RappelState::RequestStand(bool report) {
  (void)report;
  agent_.GetMovement()->stand.Enter(true);
}

bool RappelState::IsCurrentRope(const IRopeTarget& target) const {
  const Character* c = agent_.GetCharacterRef();
  return c && target.GetRopeId() == c->GetRopeId();
}

void RappelState::OnUpdate() {
  MovementState::OnUpdate();
  // FlipStep goes first because it may end a flip and set a steady motion. WallProbe only knows
  // the steady motions, so in this order it can correct wall or free within the same update.
  FlipStep();
  WallProbe();
  CharacterCommander* commander = agent_.GetCommander();
  const Character* c = agent_.GetCharacterRef();
  // Sends a look target only when it differs from the current look rotation, so a settled look
  // causes no further commands.
  const auto lookTo = [&](const engine::Quaternion& q) {
    if (commander && c && c->GetLookRotation() != q) commander->SetLookRotationTarget(q);
  };
  if (type_ == 1 || type_ == 2) {
    agent_.UpdateRopeMovement();
    lookTo(type_ == 1 ? upright_ : inverted_);
    ExitProbe();
    agent_.UpdateLookLimitedAlt();
  } else if (type_ == 3) {
    // During a flip (types 3 and 4) neither rope movement nor the exit probe runs; the look is
    // only steered to the pose the flip ends in.
    lookTo(inverted_);
  } else if (type_ == 4) {
    lookTo(upright_);
  }
}

// Advances a running flip and turns its progress into blend_, where 0 is upright and 1 is
// inverted. With a FlipTime of 0.8, 0.2 seconds into a flip gives 0.2 / 0.8 = 0.25 towards
// inverted, or 0.6 / 0.8 = 0.75 towards upright.
void RappelState::FlipStep() {
  const auto& r = Rope();
  const float now = Now();
  float b = 0;
  if (type_ == 2) {
    b = 1;
  } else if (type_ == 3) {
    b = Clamp01((now - flipStart_) / r.FlipTime);
    if (now > flipEnd_) {
      type_ = 2;
      agent_.SyncOverlapRecovery(true);
      // The flip motion chosen in RequestRappelFlip still tells whether the flip began on the wall
      // or hanging free, so it must be read before SetMotion replaces it.
      const bool wall = Motion() == motion::kFlipToInverted;
      SetMotion(wall ? motion::kRappelWallInverted : motion::kRappelFreeInverted);
      agent_.QueueStateReport(wall ? 8 : 10);
    }
  } else if (type_ == 4) {
    b = Clamp01((flipEnd_ - now) / r.FlipTime);
    if (now > flipEnd_) {
      type_ = 1;
      const bool wall = Motion() == motion::kFlipToUpright;
      SetMotion(wall ? motion::kRappelWall : motion::kRappelFree);
      agent_.QueueStateReport(wall ? 7 : 9);
    }
  }
  // Outside a flip the blend stands still, so the body rotation and look limits below are sent
  // only on updates where it moved. The exact comparison works because blend_ is a plain copy of
  // the last b.
  if (b == blend_) return;
  blend_ = b;
  const engine::Quaternion base = BaseRotation();
  // The blend is already held between 0 and 1, so the unclamped slerp stays between the upright
  // body pose and the inverted one. The pitch limits follow the same blend and so change gradually
  // along with the body.
  if (CharacterCommander* commander = agent_.GetCommander())
    commander->SetRotationTargetB(engine::Quaternion::SlerpUnclamped(
        base * engine::Quaternion::Euler(-90, 0, 0), base * engine::Quaternion::Euler(90, 180, 0), blend_));
  agent_.SetLookLimits({Lerp(r.UprightPitchMin, r.InvertedPitchMin, blend_),
                        Lerp(r.UprightPitchMax, r.InvertedPitchMax, blend_)});
}

void RappelState::WallProbe() {
  // While the held item is busy the motion stays as it is, even if the wall begins or ends beside
  // the character.
  if (agent_.IsHeldItemBusy()) return;
  const Character* c = agent_.GetCharacterRef();
  if (!c) return;
  const engine::Quaternion body = c->GetRotation();
  // The ray starts 0.5 along the body's own up axis and runs 1.0 the other way, so it finds a
  // surface up to 0.5 beyond the character's position. It uses the body's axes, not the world's,
  // because the body lies across the rope.
  const engine::Vector3 origin =
      c->GetPosition() - (body * engine::Vector3::forward()) * 0.452f + (body * engine::Vector3::up()) * 0.5f;
  const bool hit = engine::Physics::Raycast(origin, body * engine::Vector3::down(), 1.0f, Values().RopeProbeMask,
                                            engine::QueryTriggerInteraction::Ignore);
  const int32_t m = Motion();
  // Each branch pairs the probe with the opposite motion, so motion and report change only when
  // the wall is gained or lost. Flip motions match no branch and stay under FlipStep's control.
  if (hit && m == motion::kRappelFree) {
    SetMotion(motion::kRappelWall);
    agent_.QueueStateReport(7);
  } else if (hit && m == motion::kRappelFreeInverted) {
    SetMotion(motion::kRappelWallInverted);
    agent_.QueueStateReport(8);
  } else if (!hit && m == motion::kRappelWall) {
    SetMotion(motion::kRappelFree);
    agent_.QueueStateReport(9);
  } else if (!hit && m == motion::kRappelWallInverted) {
    SetMotion(motion::kRappelFreeInverted);
    agent_.QueueStateReport(10);
  }
}

// Looks for a way off the rope, first over the top and then onto the ground. It works only in the
// two steady types, each with its own margin and probe length.
void RappelState::ExitProbe() {
  if (agent_.IsHeldItemBusy() || (type_ != 1 && type_ != 2)) return;
  Character* c = agent_.GetCharacterRef();
  if (!c) return;
  const auto& v = Values();
  const float margin = type_ == 1 ? v.ClimbOutMargin1 : v.ClimbOutMargin2;
  const float reach = type_ == 1 ? v.LandProbeLength1 : v.LandProbeLength2;
  const float top = RopeTop(*c);
  const engine::Vector3 position = c->GetPosition();
  engine::Quaternion rotation = c->GetRopeRotationRef();
  // An inverted character leaves facing the opposite way from an upright one, hence the half turn
  // about the vertical axis.
  if (type_ == 2) rotation = rotation * engine::Quaternion::Euler(0, 180, 0);
  MovementStates& s = *agent_.GetMovement();
  // Near the top only the climb-out is considered: if no exit is found the method returns without
  // probing the ground. With a margin of 1.5 and a top at 10, a character at 8.6 has a gap of 1.4
  // and tries to climb out.
  if (margin > top - position.y) {
    IRopeTargetFinder* finder = agent_.GetMovementWorld().ropeFinder;
    RopeClimbingInput input;
    input.position = position;
    input.direction = agent_.GetAimDirection();
    input.triggerGroup = c->GetRopeId();
    engine::Vector3 point;
    if (!finder || !finder->FindTopExit(input, point)) return;
    // The exit point is never lower than the rope's top, whatever height the finder returned.
    if (point.y < top) point.y = top;
    s.rappelClimbOut.Enter(type_, point, rotation);
    return;
  }
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(agent_.GetViewPointRef(), engine::Vector3::down(), hit, reach, v.RopeProbeMask,
                                engine::QueryTriggerInteraction::Ignore))
    return;
  // The rope faces out of its wall (its plane's normal): the feet land beside the wall, never in it.
  const engine::Vector3 facing =
      (c->GetRopeRotationRef() * engine::Quaternion::Euler(0, 180, 0)) * engine::Vector3::forward();
  // Only the height comes from the ground hit. The horizontal place is the character's own, moved
  // out by LandOffset, since the ray started at the view point and not at the body.
  const engine::Vector3 point = engine::Vector3{position.x, hit.point.y, position.z} + facing * v.LandOffset;
  s.rappelLand.Enter(type_, point, rotation);
}

// Decides whether a flip may start. tipTextId is written only when the held item forbids turning;
// on other refusals it keeps the caller's value.
bool RappelState::CanFlip(int32_t& tipTextId) const {
  if (!agent_.GetHeldController() || agent_.IsHeldItemBusy()) return false;
  if (!agent_.HeldItemAllowsFlip()) {
    tipTextId = settings::BattleSettings::GetInstance().HintTextIds.RopeCannotTurn;
    return false;
  }
  const Character* c = agent_.GetCharacterRef();
  switch (type_) {
    // A running flip refuses another one, so repeated requests cannot restart its clock.
    case 3:
    case 4: return false;
    case 2:
      // Turning upright needs the space below the view point free of anything in CharacterLayers
      // for the length of FlipClearance.
      return !engine::Physics::Raycast(const_cast<LocalCharacterAgent&>(agent_).GetViewPointRef(),
                                       engine::Vector3::down(), Values().FlipClearance, Values().CharacterLayers,
                                       engine::QueryTriggerInteraction::Ignore);
    // Turning head down needs at least InvertMinDepth between the character and the rope's top.
    case 1: return c && RopeTop(*c) - c->GetPosition().y >= Values().InvertMinDepth;
    default: return true;
  }
}

// Carries the aim into the pose a flip ends in: the aim is expressed relative to the target,
// limited there and turned back. Relative angles of x 350 and y 200 wrap to -10 and -160, giving
// pitch 10 (if the limits allow it) and yaw -90. Pitch counts opposite to the x angle, hence both
// minus signs.
void RappelState::BlendAim(const engine::Quaternion& target, float minPitch, float maxPitch) {
  Character* c = agent_.GetCharacterRef();
  CharacterCommander* commander = agent_.GetCommander();
  if (!c || !commander) return;
  const engine::Vector3 e = (engine::Quaternion::Inverse(target) * c->GetAimRotationValue()).eulerAngles();
  const float pitch = std::clamp(-Wrap180(e.x), minPitch, maxPitch);
  const float yaw = std::clamp(Wrap180(e.y), -90.0f, 90.0f);
  const engine::Quaternion q = target * engine::Quaternion::Euler(-pitch, yaw, 0);
  commander->BlendAimRotationToB(Rope().FlipTime, q.x, q.y, q.z, q.w);
}

void RappelState::RequestRappelFlip() {
  int32_t tip = 0;
  if (!CanFlip(tip)) return;
  const auto& r = Rope();
  const int32_t m = Motion();
  // FlipStep measures progress from these two times, so they are set together with the change of
  // type_.
  flipStart_ = Now();
  flipEnd_ = flipStart_ + r.FlipTime;
  if (type_ == 2) {
    type_ = 4;
    agent_.SyncOverlapRecovery(false);
    // The flip motion keeps the wall or free distinction, which FlipStep reads back to pick the
    // steady motion and report at the end.
    const int32_t next = m == motion::kRappelWallInverted ? motion::kFlipToUpright : motion::kFreeFlipToUpright;
    SetMotion(next);
    agent_.QueueRopeFlipReport(next);
    BlendAim(upright_, r.UprightPitchMin, r.UprightPitchMax);
  } else if (type_ == 1) {
    type_ = 3;
    agent_.SyncOverlapRecovery(false);
    const int32_t next = m == motion::kRappelWall ? motion::kFlipToInverted : motion::kFreeFlipToInverted;
    SetMotion(next);
    agent_.QueueRopeFlipReport(next);
    BlendAim(inverted_, r.InvertedPitchMin, r.InvertedPitchMax);
  }
}

// ---- leaving the rope ----

void RopeExitState::Enter(int32_t type, const engine::Vector3& point, const engine::Quaternion& rotation) {
  point_ = point;
  rotation_ = rotation;
  if (type >= 1 && type <= 4) {
    const int32_t m = MotionFor(type == 2 || type == 4);
    SetMotion(m);
    agent_.QueueRopeExitReport(point, m);
  }
  Change();
}

void RopeExitState::OnUpdate() {
  MovementState::OnUpdate();
  agent_.UpdateLookLimitedAlt();
}

void RappelLandState::EntryWork() {
  agent_.SyncOverlapRecovery(true);
  const float d = Rope().RopeToGround;
  agent_.GetPresenter().StartTimer(d).BindProgress(Values().LookLimits).OnComplete([this] {
    // The timer may finish after something else has taken the character out of this state. Without
    // the check it would then force a stand.
    if (!IsCurrent()) return;
    agent_.ResetLookLimits();
    agent_.GetMovement()->stand.Enter(true);
  });
  if (CharacterCommander* commander = agent_.GetCommander()) {
    // All the blends last exactly as long as the timer, so body, look and view point arrive as the
    // character becomes standing.
    commander->BlendPositionTo(point_, d);
    commander->BlendRotationTo(rotation_, d);
    commander->BlendLookRotationToB(rotation_, d);
    commander->BlendViewPointTo(point_ + engine::Vector3{0, Values().StandingHeightOffset, 0}, d);
  }
}

void RappelClimbOutState::EntryWork() {
  agent_.SyncOverlapRecovery(true);
  const float d1 = Rope().RopeToRoofA;
  const float d2 = Rope().RopeToRoofB;
  const engine::Vector3 end = point_ + engine::Vector3{0, Values().StandingHeightOffset, 0};
  agent_.GetPresenter().StartTimer(d1 + d2).BindProgress(Values().LookLimits).OnComplete([this] {
    if (!IsCurrent()) return;
    agent_.ResetLookLimits();
    agent_.GetMovement()->stand.Enter(true);
  });
  CharacterCommander* commander = agent_.GetCommander();
  if (!commander) return;
  commander->BlendPositionTo(point_, d1 + d2);
  commander->BlendRotationTo(rotation_, d1 + d2);
  commander->BlendLookRotationToB(rotation_, d1 + d2);
  // The view point first rises straight up to its final height during d1 and moves across only
  // during d2, while the body blends over the whole time. One direct blend would take the view
  // diagonally past the edge.
  engine::Vector3 raised = agent_.GetViewPointRef();
  raised.y = end.y;
  commander->BlendViewPointTo(raised, d1);
  agent_.GetPresenter().StartTimer(d1).OnCompleteLate([this, end, d2](float late) {
    if (!IsCurrent()) return;
    // The time by which the first timer overran is taken off the second leg, so both legs still
    // end together with the body. With d2 at 0.5 and a lateness of 0.03 the leg lasts 0.47; the
    // floor at zero covers a very long frame.
    if (CharacterCommander* c = agent_.GetCommander()) c->BlendViewPointTo(end, std::max(0.0f, d2 - late));
  });
}

// ---- into a window ----

void RappelWindowEntryState::Enter(int32_t rappelType, const WindowEntryResult& result, IRopeTarget* target) {
  // end_ is the earliest moment OnUpdate may stand the character up, and start_ is where a refused
  // entry returns to. Both are taken before any blend moves the character.
  end_ = Now() + Rope().WindowSwingBack + Rope().WindowSwingIn;
  start_ = agent_.GetPosition();
  result_ = result;
  // A null target leaves window_ null. The report then carries id 0, and PhaseThreeDone skips its
  // window checks.
  window_ = target ? target->GetWindowObject() : nullptr;
  entered_ = false;
  const int32_t m = rappelType == 2 || rappelType == 4 ? 17 : 14;
  SetMotion(m);
  agent_.QueueWindowEntryReport(window_ ? window_->GetId() : 0, result.point, result.secondPoint, m);
  Change();
}

void RappelWindowEntryState::EntryWork() {
  ++battle::LevelActivity::Current().windowEntries;
  agent_.SyncOverlapRecovery(true);
  const float d = Rope().WindowSwingBack;
  agent_.GetPresenter().StartTimer(d).OnComplete([this] {
    if (IsCurrent()) SwingIn();
  });
  if (CharacterCommander* commander = agent_.GetCommander()) {
    commander->BlendPositionTo(result_.point, d);
    commander->BlendRotationTo(result_.rotation, d);
    commander->BlendLookRotationToB(result_.rotation, d);
    commander->BlendViewPointTo(result_.point + result_.rotation * engine::Vector3{0, BodyOffset(), 0}, d);
  }
}

// Second leg of the swing, from the swing-back point through to secondPoint. The follow-up check
// runs on WindowEntryPhase3Duration, a separate setting from the length of the move.
void RappelWindowEntryState::SwingIn() {
  const float d = Rope().WindowSwingIn;
  if (CharacterCommander* commander = agent_.GetCommander()) {
    commander->BlendPositionTo(result_.secondPoint, d);
    commander->BlendViewPointTo(result_.secondPoint + engine::Vector3{0, Values().StandingHeightOffset, 0}, d);
  }
  agent_.GetPresenter().StartTimer(Values().WindowEntryPhase3Duration).OnComplete([this] {
    if (IsCurrent()) PhaseThreeDone();
  });
}

void RappelWindowEntryState::PhaseThreeDone() {
  IWindowObject* window = window_;
  // A settled window needs nothing more here. The state then ends through OnServerValue and
  // OnUpdate.
  if (window && window->IsSettled()) return;
  Character* c = agent_.GetCharacterRef();
  const engine::Quaternion base = c ? c->GetRopeRotationRef() : engine::Quaternion::identity();
  // Clearing entered_ matters because end_ may already have passed, and OnUpdate would otherwise
  // stand the character up during the way back.
  if (window && !window->CanEnter()) {
    // Refused: back onto the rope, upright, where the entry began.
    entered_ = false;
    const float d = Values().WindowEntryPhase4Duration;
    // The same upright body pose that FlipStep produces at blend 0, so rappelling resumes without
    // a jump.
    const engine::Quaternion body = base * engine::Quaternion::Euler(-90, 0, 0);
    const engine::Quaternion look = base * engine::Quaternion::Euler(Rope().UprightBase);
    const engine::Vector3 height{0, BodyOffset(), 0};
    const engine::Quaternion aim = c ? c->GetAimRotationValue() : engine::Quaternion::identity();
    // The report carries the same duration, start point and rotations as the local blends below,
    // with 7 as the state to end in. Change the two together.
    agent_.QueueWindowEntryFinalReport(d, start_, body, look, height, 7, {aim.x, aim.y, aim.z, aim.w});
    BattleTimer::Stop(Machine().timer);
    SetMotion(motion::kRappelWall);
    if (CharacterCommander* commander = agent_.GetCommander()) {
      commander->BlendPositionTo(start_, d);
      commander->BlendRotationTo(body, d);
      commander->BlendLookRotationTo(look, d);
      commander->BlendStateHeightTo(d, height.x, height.y, height.z);
      commander->BlendAimRotationTo(d, aim.x, aim.y, aim.z, aim.w);
    }
    agent_.GetPresenter().StartTimer(d).OnComplete([this] {
      // EnterUpright forces type 1, because the way back ends upright even if the character swung
      // in from an inverted rappel.
      if (IsCurrent()) agent_.GetMovement()->rappel.EnterUpright();
    });
    return;
  }
  if (window) {
    agent_.ForcePoseReport();
    window->Release();
  }
  if (ISceneObjectSpawner* spawner = agent_.GetMovementWorld().spawner) {
    const engine::Vector3 position = agent_.GetPosition() + base * Values().WindowEndOffset;
    spawner->SpawnAtPose(Values().WindowEntryObjectId, position,
                         base * engine::Quaternion::Euler(Values().WindowEndEuler));
  }
}

// A nonzero value only marks the entry as accepted; OnUpdate still waits for end_ before standing.
// Zero goes straight back to the rope at start_, with the rappel type left as it was.
void RappelWindowEntryState::OnServerValue(int32_t value) {
  if (value != 0) {
    entered_ = true;
    return;
  }
  agent_.GetMovement()->rappel.EnterAt(start_);
}

void RappelWindowEntryState::OnUpdate() {
  MovementState::OnUpdate();
  // Standing needs both the elapsed swing time and the accepted entry, whichever comes last.
  if (Now() > end_ && entered_) {
    agent_.ResetLookLimits();
    agent_.GetMovement()->stand.Enter(true);
  } else {
    agent_.UpdateLookLimitedAlt();
  }
}

// ---- a cancelled rope throw ----

void RopeThrowCancelState::Enter(float duration, const engine::Vector3& point, float value) {
  duration_ = duration;
  point_ = point;
  value_ = value;
  Change();
}

RopeThrowCancelState::Tally RopeThrowCancelState::tally_;

void RopeThrowCancelState::EntryWork() {
  ++tally_.entered;
  if (Character* c = agent_.GetCharacterRef()) c->SetThrowHold(0);
  agent_.SyncOverlapRecovery(false);
  agent_.GetPresenter().StartTimer(duration_).OnComplete([this] {
    if (!IsCurrent()) return;
    // Counted only when the timer ran out with the state still current, so entered minus stoodUp
    // gives the cancels that ended another way or are still running.
    ++tally_.stoodUp;
    agent_.GetMovement()->stand.Enter(true);
  });
  if (CharacterCommander* commander = agent_.GetCommander()) {
    commander->BlendPositionTo(point_, duration_);
    commander->BlendStateHeightTo(duration_, 0, value_, 0);
  }
}

void RopeThrowCancelState::OnDowned() { agent_.GetMovement()->knockDown.Enter(0); }

// Sets the final position and height outright. If the state is left before the blends finish, the
// character still ends at point_ with height value_, not somewhere on the way.
void RopeThrowCancelState::OnExit() {
  MovementState::OnExit();
  if (CharacterCommander* commander = agent_.GetCommander()) {
    commander->SetPositionTargetA(point_);
    commander->SetStateHeight(0, value_, 0);
  }
}

// ---- windows while rappelling ----

bool WindowEntryDetector::TryFindWindowTarget(WindowEntryResult& result, IRopeTarget*& target) const {
  const int32_t m = agent_.GetMotionState();
  if (m != 18 && m != 19 && m != 27 && m != 28) return false;
  if (!agent_.HeldItemAllowsUse()) return false;
  IRopeTargetFinder* finder = agent_.GetMovementWorld().ropeFinder;
  if (!finder) return false;
  const RappelState& rappel = agent_.GetMovement()->rappel;
  for (IRopeTrigger* trigger : agent_.GetRopeTriggers()) {
    for (IRopeTarget* t : trigger->GetTargets()) {
      // Only targets of kind 3 on the rope the character hangs from are tried, so windows
      // belonging to a neighbouring rope are passed over.
      if (!t || t->GetKind() != 3 || !rappel.IsCurrentRope(*t)) continue;
      RopeClimbingInput input;
      input.position = agent_.GetPosition();
      input.direction = agent_.GetAimDirection();
      input.triggerGroup = t->GetTriggerGroup();
      input.target = t;
      if (finder->FindWindowEntry(input, result)) {
        target = t;
        return true;
      }
    }
  }
  return false;
}

void WindowEntryDetector::SetAvailable(bool available) {
  // The broadcast and the channel request go out only when availability changes, though Update
  // calls this every time.
  if (available_ == available) return;
  available_ = available;
  EventMessenger::Broadcast<bool>(EventIds::kWindowEntryShown, available);
  agent_.SetChannelRequest(this, available);
}

void WindowEntryDetector::Update() {
  WindowEntryResult result;
  IRopeTarget* target = nullptr;
  // The press is taken and cleared before the search, so one made with no window in reach is
  // dropped and cannot trigger an entry later.
  const bool pressed = pressed_;
  pressed_ = false;
  if (!TryFindWindowTarget(result, target)) {
    // The button goes when the window leaves reach.
    SetAvailable(false);
    return;
  }
  SetAvailable(true);
  if (!pressed && !battle::InputState::GetInstance().WindowEntryRequest) return;
  target->NotifyEntry();
  MovementStates& s = *agent_.GetMovement();
  // The current rappel type is passed along because it decides which swing motion is used.
  s.rappelWindowEntry.Enter(s.rappel.GetType(), result, target);
}

}  // namespace kestrel::character
