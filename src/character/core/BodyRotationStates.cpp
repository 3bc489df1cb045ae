/*
 * Turns motion state numbers into rotation targets for one character. The machine listens for
 * motion state changes and picks a state object by number; that state writes to the commander when
 * it is entered, when a character event fires or, for the free turn, on updates. The states keep
 * no reference to the character and reach it through the machine's agent. Those that subscribe in
 * OnEnter remove the same handlers in OnExit, so a state has to be left through ChangeState, as
 * Release does, before the character goes.
 */
#include "character/core/BodyRotationStates.h"

#include "character/core/Character.h"
#include "character/core/CharacterAgent.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

using engine::Quaternion;

namespace {

// Exact on purpose of use: the smallest difference counts, and so does a quaternion with all signs
// flipped, though it describes the same rotation. The cost of such a miss is one extra command.
bool SameComponents(const Quaternion& a, const Quaternion& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

const settings::BattleSettings::TurnGroup& Turn() {
  return settings::BattleSettings::GetInstance().CharacterCore.Turn;
}

}  // namespace

CharacterAgent& BodyRotationState::GetAgent() const { return owner_.GetAgent(); }
void BodyRotationState::Activate() { owner_.ChangeState(this); }
Character& BodyRotationState::GetCharacter() const { return *GetAgent().GetCharacterRef(); }
CharacterCommander& BodyRotationState::GetCommander() const { return *GetAgent().GetCommander(); }

// ---- anchor ----

void AnchorRotationState::OnEnter(BodyRotationState*) {
  const ITraversalAnchor* anchor = GetCharacter().GetTraversalAnchor();
  if (!anchor) return;
  const Quaternion r = anchor->GetAnchorRotation();
  GetCommander().SetRotationTarget(r);
  GetCommander().SetLookRotationTarget(r);
}

// ---- view follow ----

void ViewFollowState::OnEnter(BodyRotationState*) {
  GetCharacter().ViewChanged.Add(battle::ContextEvent<>::HandlerType::Bind<&ViewFollowState::Apply>(*this));
  // The handler hears only later changes, so the view as it stands is applied by hand.
  Apply();
}

void ViewFollowState::OnExit() {
  GetCharacter().ViewChanged.Remove(battle::ContextEvent<>::HandlerType::Bind<&ViewFollowState::Apply>(*this));
}

void ViewFollowState::Apply() {
  Character& c = GetCharacter();
  const Quaternion view = c.GetViewRotation();
  if (!SameComponents(c.GetRotation(), view)) GetCommander().SetRotationTarget(view);
}

// ---- rope ----

void RopeRotationState::OnEnter(BodyRotationState*) {
  Character& c = GetCharacter();
  const auto& rope = settings::BattleSettings::GetInstance().RopeSettings;
  const Quaternion a = c.GetRopeRotationRef();
  if (inverted_) {
    // Multiplying on the right applies the offset in the rope's own frame, so body and look turn
    // with the rope. The body offsets are fixed here, the look offsets come from the settings.
    GetCommander().SetRotationTargetB(a * Quaternion::Euler(90, 180, 0));
    GetCommander().SetLookRotationTargetB(a * Quaternion::Euler(rope.InvertedBase));
  } else {
    GetCommander().SetRotationTargetB(a * Quaternion::Euler(-90, 0, 0));
    GetCommander().SetLookRotationTargetB(a * Quaternion::Euler(rope.UprightBase));
  }
}

// ---- free turn ----

void FreeTurnState::OnEnter(BodyRotationState*) {
  Character& c = GetCharacter();
  // Look and body start the state aligned, unless a look blend is running, which this command
  // would disturb.
  if (!LookRunning() && !SameComponents(c.GetLookRotation(), c.GetRotation()))
    GetCommander().SetLookRotationTarget(c.GetRotation());
  c.ViewChanged.Add(battle::ContextEvent<>::HandlerType::Bind<&FreeTurnState::CheckTurn>(*this));
  // A position change starts a turn without asking for the thresholds; a view change has to pass
  // them in CheckTurn.
  c.PositionChanged.Add(battle::ContextEvent<>::HandlerType::Bind<&FreeTurnState::StartTurn>(*this));
  c.MotionStateChanged.Add(battle::ContextEvent<int32_t>::HandlerType::Bind<&FreeTurnState::OnMotionState>(*this));
  c.SelectedEquipmentChanged.Add(battle::ContextEvent<>::HandlerType::Bind<&FreeTurnState::StopTurn>(*this));
  // The state object is reused, so a turn left over from an earlier stay is dropped. The duration
  // is then chosen before CheckTurn can start a turn that needs it.
  turning_ = false;
  OnMotionStateChanged();
  CheckTurn();
}

void FreeTurnState::OnExit() {
  Character& c = GetCharacter();
  c.ViewChanged.Remove(battle::ContextEvent<>::HandlerType::Bind<&FreeTurnState::CheckTurn>(*this));
  c.PositionChanged.Remove(battle::ContextEvent<>::HandlerType::Bind<&FreeTurnState::StartTurn>(*this));
  c.MotionStateChanged.Remove(
      battle::ContextEvent<int32_t>::HandlerType::Bind<&FreeTurnState::OnMotionState>(*this));
  c.SelectedEquipmentChanged.Remove(battle::ContextEvent<>::HandlerType::Bind<&FreeTurnState::StopTurn>(*this));
}

void FreeTurnState::OnMotionStateChanged() {
  const auto& turn = Turn();
  const int32_t m = GetCharacter().GetMotionState();
  switch (m) {
    case 2: turnDuration_ = turn.Motion2Duration; break;
    case 3:
    case 22: turnDuration_ = turn.CrouchDuration; break;
    case 4:
    case 5:
    case 24:
    case 25: turnDuration_ = turn.ProneDuration; break;
    default: turnDuration_ = turn.DefaultDuration; break;
  }
  if (m == 2 || m == 24 || m == 25 || (m >= 33 && m <= 36)) StartTurn();
}

void FreeTurnState::CheckTurn() {
  Character& c = GetCharacter();
  if (turning_) {
    turnTarget_ = c.GetViewRotation();
    return;
  }
  // The signed shortest angle: body yaw 10 and aim yaw 350 give -20, and a scale of 2 makes that
  // -10. An item that slows the turn thus also widens the drift allowed before one starts.
  const float d = engine::Mathf::DeltaAngle(c.GetRotationAngles().y, c.GetAimAngles().y) /
                  BodyRotationStates::TurnTimeScale(c);
  const auto& turn = Turn();
  if (d > turn.UpperThreshold || d < turn.LowerThreshold) StartTurn();
}

void FreeTurnState::StartTurn() {
  if (turning_) return;
  Character& c = GetCharacter();
  if (engine::Mathf::Approximately(engine::Mathf::DeltaAngle(c.GetRotationAngles().y, c.GetAimAngles().y), 0.0f))
    return;
  // A blend on any of the four rotation channels keeps a turn from starting; a later event has to
  // try again.
  if (AnyChannelRunning()) return;
  turnTarget_ = c.GetViewRotation();
  turning_ = true;
  turnStart_ = engine::Time::time();
}

void FreeTurnState::OnUpdate() {
  if (!turning_) return;
  Character& c = GetCharacter();
  // A zero duration finishes the turn at once rather than dividing by it.
  const float span = turnDuration_ * BodyRotationStates::TurnTimeScale(c);
  const float t = span > 0 ? (engine::Time::time() - turnStart_) / span : 1.0f;
  if (t >= 1) {
    // The last step writes the exact target. Body and look are tested apart, so a blend that began
    // during the turn keeps its own channel while the other still arrives.
    if (!RotationRunning()) GetCommander().SetRotationTarget(turnTarget_);
    if (!LookRunning()) GetCommander().SetLookRotationTarget(turnTarget_);
    turning_ = false;
    return;
  }
  // Interpolates from the current rotation, not from where the turn began, so equal steps of t
  // close a growing share of the gap. With 40 degrees to go, a frame at t 0.5 leaves 20 and the
  // next at 0.75 leaves 5.
  const Quaternion q = Quaternion::SlerpUnclamped(c.GetRotation(), turnTarget_, t);
  if (!RotationRunning()) GetCommander().SetRotationTarget(q);
  if (!LookRunning()) GetCommander().SetLookRotationTarget(q);
}

bool FreeTurnState::RotationRunning() const {
  const Character& c = GetCharacter();
  return c.IsBlending(battle::channel::Rotation{}) || c.IsBlending(battle::channel::RotationB{});
}

bool FreeTurnState::LookRunning() const {
  const Character& c = GetCharacter();
  return c.IsBlending(battle::channel::LookRotation{}) || c.IsBlending(battle::channel::LookRotationB{});
}

bool FreeTurnState::AnyChannelRunning() const { return RotationRunning() || LookRunning(); }

// ---- the machine ----

BodyRotationStates::BodyRotationStates(CharacterAgent& agent) : agent_(agent) {
  agent_.GetCharacterRef()->MotionStateChanged.Add(
      battle::ContextEvent<int32_t>::HandlerType::Bind<&BodyRotationStates::OnMotionState>(*this));
  subscribed_ = true;
  // Enters the first state from within the constructor, so the agent must already have its
  // character and commander.
  SelectState();
}

// The agent releases the machine while the character still lives.
BodyRotationStates::~BodyRotationStates() = default;

// Numbers outside these groups, such as 0, 9 or 40, get Idle, which writes no rotation.
BodyRotationState& BodyRotationStates::StateFor(int32_t m) {
  if (m == 18 || m == 27) return RopeUpright;
  if (m == 19 || m == 28) return RopeInverted;
  if (m == 41) return Anchor;
  if ((m >= 1 && m <= 8) || (m >= 22 && m <= 26) || (m >= 42 && m <= 48)) return FreeTurn;
  if (m == 49) return ViewFollow;
  return Idle;
}

void BodyRotationStates::SelectState() { ChangeState(&StateFor(agent_.GetCharacterRef()->GetMotionState())); }

void BodyRotationStates::Release() {
  if (!subscribed_) return;
  // Going to Idle runs the current state's OnExit, which takes its handlers off the character. The
  // flag makes a second call do nothing.
  ChangeState(&Idle);
  agent_.GetCharacterRef()->MotionStateChanged.Remove(
      battle::ContextEvent<int32_t>::HandlerType::Bind<&BodyRotationStates::OnMotionState>(*this));
  subscribed_ = false;
}

float BodyRotationStates::TurnTimeScale(const Character& character) {
  const Equipment* held = character.GetSelectedEquipment();
  const float scale = held ? held->GetTurnTimeScale() : 1.0f;
  // The result is a divisor in CheckTurn and a factor of the duration in OnUpdate, so it has to
  // stay above 0.
  return scale > 0 ? scale : 1.0f;
}

}  // namespace kestrel::character
