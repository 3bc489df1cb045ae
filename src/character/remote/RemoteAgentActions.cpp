// What another player's character did, replayed through commands and timed
// commander blends: the queued rope, leap and move actions when their entry
// falls due, and death, the downed state, anchors and snapshots directly.

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/BattleContext.h"
#include "battle/DelayedCall.h"
#include "battle/commands/CommandCenter.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/core/RemoteActionStats.h"
#include "character/core/RemoteModules.h"
#include "character/core/RemotePoseCommand.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "engine/physics/Collider.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

using battle::CommandCenter;
using engine::Quaternion;
using engine::Vector3;

namespace {
const settings::BattleSettings& Settings() { return settings::BattleSettings::GetInstance(); }
const settings::BattleSettings::RemoteAgentGroup& AgentValues() {
  return Settings().CharacterCore.RemoteAgent;
}
void BlendAim(CharacterCommander& commander, const Quaternion& q, float d) {
  commander.BlendAimRotationToB(d, q.x, q.y, q.z, q.w);
}
void SetAim(CharacterCommander& commander, const Quaternion& q) { commander.SetAimRotation(q.x, q.y, q.z, q.w); }
// Brings an angle from the 0 to 360 range into -180 to 180: 350 becomes -10, while 180 stays 180.
// It takes off a single turn and leaves negative input as it is.
float Wrap180(float a) { return a > 180.0f ? a - 360.0f : a; }
/// A blocked character ignores the action; otherwise the kind clears first so
/// that a later pose-kind change does not undo it.
bool TakeAction(RemoteCharacterAgent& agent) {
  if (agent.IsBlocked()) return false;
  agent.SetPoseKind(0);
  return true;
}
}  // namespace

// ---- the queued entries' actions ----

void TimedMoveEntry::Apply(RemoteCharacterAgent& agent) {
  // The block check runs when the entry falls due, not when it was queued, so a character blocked
  // in between drops the move.
  if (TakeAction(agent)) agent.ApplyTimedMove(Destination);
}

void LeapEntry::Apply(RemoteCharacterAgent& agent) {
  if (TakeAction(agent)) agent.ApplyLeap(Destination, Second, Third);
}

void RopeThrowEntry::Apply(RemoteCharacterAgent& agent) {
  // Floats 0 to 2 are the point, 6 is the yaw in degrees and 7 the parameter; 3 to 5 are not
  // passed on.
  if (TakeAction(agent)) agent.ApplyRopeThrow(Value, Type, {Floats[0], Floats[1], Floats[2]}, Floats[6], Floats[7]);
}

// The grab acts in Complete, while the other entries here act in Apply. It is also queued without
// a pose of its own.
void RopeGrabEntry::Complete(RemoteCharacterAgent& agent) {
  if (TakeAction(agent)) agent.ApplyRopeGrab(State, Floats, Yaw);
}

void RopePostureEntry::Apply(RemoteCharacterAgent& agent) {
  if (TakeAction(agent)) agent.ApplyRopePosture(State, Pitch, Yaw, Roll);
}

void RopeLeaveEntry::Apply(RemoteCharacterAgent& agent) {
  if (TakeAction(agent)) agent.ApplyRopeLeave(State, Destination);
}

void RopeWindowEntry::Apply(RemoteCharacterAgent& agent) {
  if (TakeAction(agent)) agent.ApplyRopeWindow(Destination, FinalPoint);
}

// ---- enqueueing them ----

void RemoteCharacterAgent::EnqueueTimedMove(const Vector3& position, const Vector3& aimEuler,
                                            const Vector3& destination) {
  TimedMoveEntry* entry = TimedMoveEntry::Get();
  entry->Destination = destination;
  entry->SetPose(*this, position, aimEuler);
  Push(entry);
}

void RemoteCharacterAgent::EnqueueLeap(const Vector3& position, const Vector3& aimEuler, const Vector3& destination,
                                       const Vector3& second, const Vector3& third) {
  LeapEntry* entry = LeapEntry::Get();
  entry->Destination = destination;
  entry->Second = second;
  entry->Third = third;
  entry->SetPose(*this, position, aimEuler);
  Push(entry);
}

void RemoteCharacterAgent::EnqueueRopeThrow(uint32_t value, int32_t type, const Vector3& position,
                                            const Vector3& aimEuler, const std::array<float, 8>& floats) {
  // Checked here so the walk never meets a throw it cannot play.
  if (!IsRopeThrowType(type)) {
    Log::ErrorFormat("RemoteCharacterAgent: character {0} reported rope throw type {1}, outside 1 to 4; dropped",
                     GetCharacterId(), type);
    return;
  }
  RopeThrowEntry* entry = RopeThrowEntry::Get();
  entry->Value = value;
  entry->Type = type;
  entry->Floats = floats;
  entry->SetPose(*this, position, aimEuler);
  Push(entry);
}

// The state is checked before an entry is taken, so a rejected report leaves the queue untouched.
// ApplyRopeGrab checks again because its switch sends every state other than 9, 10 and 11 to the
// railing.
void RemoteCharacterAgent::EnqueueRopeGrab(int32_t state, const std::array<float, 6>& floats, float yaw) {
  if (!IsRopeGrabState(state)) {
    Log::ErrorFormat("RemoteCharacterAgent: character {0} reported rope grab state {1}, not 9, 10, 11 or 50; dropped",
                     GetCharacterId(), state);
    return;
  }
  RopeGrabEntry* entry = RopeGrabEntry::Get();
  entry->State = state;
  entry->Floats = floats;
  entry->Yaw = yaw;
  Push(entry);
}

void RemoteCharacterAgent::EnqueueRopePosture(int32_t state, float pitch, float yaw, float roll) {
  // The rope holds the body from now on, before the entry falls due.
  HoldFollow();
  RopePostureEntry* entry = RopePostureEntry::Get();
  entry->State = state;
  entry->Pitch = pitch;
  entry->Yaw = yaw;
  entry->Roll = roll;
  Push(entry);
}

// States are not filtered here: an unexpected one is queued and ends in the default branch of
// ApplyRopeLeave, which warns and still moves the body.
void RemoteCharacterAgent::EnqueueRopeLeave(int32_t state, const Vector3& position, const Vector3& aimEuler,
                                            const Vector3& destination) {
  RopeLeaveEntry* entry = RopeLeaveEntry::Get();
  entry->State = state;
  entry->Destination = destination;
  entry->SetPose(*this, position, aimEuler);
  Push(entry);
}

void RemoteCharacterAgent::EnqueueRopeWindow(const Vector3& position, const Vector3& aimEuler,
                                             const Vector3& destination, const Vector3& finalPoint) {
  RopeWindowEntry* entry = RopeWindowEntry::Get();
  entry->Destination = destination;
  entry->FinalPoint = finalPoint;
  entry->SetPose(*this, position, aimEuler);
  Push(entry);
}

// ---- the actions ----

void RemoteCharacterAgent::SetMotion(int32_t state) {
  if (Character* c = GetCharacterRef()) CommandCenter::SetMotionState(c, state);
}

// The motion state is set even when there is no commander to blend the position, so the move still
// shows in the character's state.
void RemoteCharacterAgent::ApplyTimedMove(const Vector3& destination) {
  ++GetRemoteActionStats().timedMoves;
  SuspendPoseTimes(true, false);
  if (CharacterCommander* commander = GetCommander()) {
    commander->BlendPositionToB(destination, AgentValues().TimedMoveTime);
  }
  SetMotion(7);
}

void RemoteCharacterAgent::ApplyLeap(const Vector3& destination, const Vector3& second, const Vector3& third) {
  ++GetRemoteActionStats().leaps;
  SuspendPoseTimes(true, false);
  SetMotion(8);
  BeginLeap(destination, {}, second, third);
}

void RemoteCharacterAgent::ApplyRopeThrow(uint32_t value, int32_t type, const Vector3& point, float yaw,
                                          float parameter) {
  // Indexed by throw type minus 1, so the order of the rows is the order of types 1 to 4. Type 3,
  // for example, reads row 2 and plays action 9 with 0.5 and 0.6. A new type needs a row here and
  // a wider IsRopeThrowType.
  static constexpr struct {
    uint8_t Action;
    float A;
    float B;
  } kThrowActions[] = {{7, 1.0f, 1.0f}, {8, 1.0f, 1.0f}, {9, 0.5f, 0.6f}, {43, 1.0f, 0.6f}};
  Character* c = GetCharacterRef();
  if (!c) return;
  // Guards the table lookup below for callers that do not come through the queue: type 0 would
  // read before the first row and type 5 past the last.
  if (!IsRopeThrowType(type)) {
    Log::ErrorFormat("RemoteCharacterAgent: rope throw type {0} of character {1} is outside 1 to 4", type,
                     GetCharacterId());
    return;
  }
  ++GetRemoteActionStats().ropeThrows;
  HoldFollow();
  // Ends what runs on the item timer, so that its completion cannot come in during the throw.
  StopItemTimer();
  CommandCenter::SetValueC(c, Quaternion::Euler(0, yaw, 0));
  CommandCenter::SetValueD(c, parameter);
  CommandCenter::SetValueA(c, value);
  RopeThrow request;
  // Origin carries the throw type, 1 to 4, not a position.
  request.Origin = type;
  request.Position = point;
  request.Rotation = c->GetRotation();
  BeginRopeThrow(request);
  const auto& action = kThrowActions[type - 1];
  CommandCenter::PlayActionWith(c, action.Action, action.A, action.B);
}

// The six floats are two points: 0 to 2 on the rope and 3 to 5 on the railing. All four ways in
// receive the same record with entry type 0; only the function chosen by the state differs.
void RemoteCharacterAgent::ApplyRopeGrab(int32_t state, const std::array<float, 6>& f, float yaw) {
  Character* c = GetCharacterRef();
  if (!c) return;
  if (!IsRopeGrabState(state)) {
    Log::ErrorFormat("RemoteCharacterAgent: rope grab state {0} of character {1} is not 9, 10, 11 or 50", state,
                     GetCharacterId());
    return;
  }
  ++GetRemoteActionStats().ropeGrabs;
  HoldFollow();
  CommandCenter::SetValueC(c, Quaternion::Euler(0, yaw, 0));
  RopeEntry entry;
  entry.EntryType = 0;
  entry.RopePoint = {f[0], f[1], f[2]};
  entry.RailingPoint = {f[3], f[4], f[5]};
  entry.Rotation = c->GetRotation();
  // The direction is the body's local -z axis turned into the world, so an unturned body gives (0,
  // 0, -1).
  entry.Direction = entry.Rotation * Vector3{0, 0, -1};
  switch (state) {
    case 9: EnterRopeFromGround(entry); break;
    case 10: EnterRopeFromRoof(entry); break;
    case 11: EnterRopeFromWindow(entry); break;
    // Only state 50 gets here, since the check above lets through nothing but 9, 10, 11 and 50.
    default: EnterRopeFromRailing(entry); break;
  }
  SetMotion(state);
}

// Limits an aim to a window around the base rotation. The limits have the opposite sign to the
// euler pitch, hence the two negations. With an identity base and limits of -20 to 60, a pitch of
// 30 is clamped as -30 to -20 and comes back as a pitch of 20. A yaw of 120 ends at 90. Roll takes
// part in the conversion but is dropped from the result.
Quaternion RemoteCharacterAgent::ClampRopeAim(const Quaternion& base, float min, float max, float pitch, float yaw,
                                              float roll) {
  // Takes the aim into the base's own frame, so the limits turn with the rope instead of staying
  // fixed to the world.
  const Quaternion local = Quaternion::Inverse(base) * Quaternion::Euler(pitch, yaw, roll);
  const Vector3 e = local.eulerAngles();
  // Without the wrap a yaw of 350 would be clamped to 90, although it is only 10 degrees to the
  // other side.
  const float x = Wrap180(e.x);
  const float y = Wrap180(e.y);
  // std::clamp requires min to be no greater than max, so the pitch limits in the settings must
  // keep that order.
  const float cx = std::clamp(-x, min, max);
  const float cy = std::clamp(y, -90.0f, 90.0f);
  return base * Quaternion::Euler(-cx, cy, 0);
}

// Every state holds the follow and sets the motion. Only the four flip states go on to turn the
// body and the aim; for the others pitch, yaw and roll are not used.
void RemoteCharacterAgent::ApplyRopePosture(int32_t state, float pitch, float yaw, float roll) {
  Character* c = GetCharacterRef();
  if (!c) return;
  HoldFollow();
  SetMotion(state);
  const bool inverted = state == 20 || state == 29;
  const bool upright = state == 21 || state == 30;
  CharacterCommander* commander = GetCommander();
  if ((!inverted && !upright) || !commander) return;
  const auto& rope = Settings().RopeSettings;
  const float d = rope.FlipTime;
  // The body's rope rotations are A (upright) and B (inverted); the look's the upright and inverted ones.
  const Quaternion body = inverted ? c->GetRopeRotationB() : c->GetRopeRotationA();
  const Quaternion look = inverted ? c->GetRopeInvertedRotation() : c->GetRopeUprightRotation();
  const float min = inverted ? rope.InvertedPitchMin : rope.UprightPitchMin;
  const float max = inverted ? rope.InvertedPitchMax : rope.UprightPitchMax;
  // Body and aim share one duration, so both arrive at the end of the flip together.
  commander->BlendRotationTo(body, d);
  BlendAim(*commander, ClampRopeAim(look, min, max, pitch, yaw, roll), d);
}

// Chooses a duration and a facing from the state, then sends body, look and view point to the
// destination over that one duration. States 12 and 13 keep the present facing, 15 and 16 turn
// around; 12 and 15 take the landing time, 13 and 16 the climbing time.
void RemoteCharacterAgent::ApplyRopeLeave(int32_t state, const Vector3& destination) {
  Character* c = GetCharacterRef();
  if (!c) return;
  SetMotion(state);
  const auto& values = AgentValues();
  // Multiplying on the right turns about the body's own up axis, so a body with a yaw of 30 faces
  // 210.
  const Quaternion turned = c->GetRotation() * Quaternion::Euler(0, 180, 0);
  float d = 1.0f;
  Quaternion r = Quaternion::identity();
  switch (state) {
    case 12: d = values.RopeLandDuration, r = c->GetRotation(); break;
    case 13:
      // The two climbing durations are played as one blend: 0.6 s and 0.9 s would make 1.5 s.
      d = values.ClimbOutDuration1 + values.ClimbOutDuration2, r = c->GetRotation();
      ++GetRemoteActionStats().ropeClimbsOut;
      break;
    case 15: d = values.RopeLandDuration, r = turned; break;
    case 16:
      d = values.ClimbOutDuration1 + values.ClimbOutDuration2, r = turned;
      ++GetRemoteActionStats().ropeClimbsOut;
      break;
    default:
      // Kept as reported: the body turns to the world's facing over a second.
      Log::WarningFormat("RemoteCharacterAgent: character {0} leaves the rope in motion state {1}", GetCharacterId(),
                         state);
      break;
  }
  CharacterCommander* commander = GetCommander();
  if (!commander) return;
  commander->BlendPositionTo(destination, d);
  commander->BlendRotationTo(r, d);
  commander->BlendLookRotationTo(r, d);
  // The view point ends above the destination along the world's up: a destination height of 3 and
  // an eye height of 1.6 give 4.6.
  commander->BlendViewPointTo(destination + Vector3{0, values.EyeHeight, 0}, d);
}

// Plays in two stages. The blends at the end carry the body to the destination during the swing
// back; a timer of the same length then starts the swing in to the final point. Rotation is set
// only in the first stage and is kept through the second.
void RemoteCharacterAgent::ApplyRopeWindow(const Vector3& destination, const Vector3& finalPoint) {
  Character* c = GetCharacterRef();
  CharacterCommander* commander = GetCommander();
  if (!c || !commander) return;
  ++GetRemoteActionStats().ropeWindows;
  HoldFollow();
  // The old state is read before the command changes it: 19 leads to 17, any other state to 14.
  SetMotion(c->GetMotionState() == 19 ? 17 : 14);
  const auto& rope = Settings().RopeSettings;
  const Quaternion r = c->GetRotation();
  // The offset turns with the body, so for a body hanging upside down an offset of 0.9 points 0.9
  // down. The final target below uses the world's up instead.
  const Vector3 h = destination + r * Vector3{0, Settings().CharacterCore.RopeBodyOffset, 0};
  const Vector3 finalTarget = finalPoint + Vector3{0, AgentValues().EyeHeight, 0};
  const float back = rope.WindowSwingBack;
  // The points are copied into the callback because the parameters are references that end with
  // this call. The commander is fetched again, as it may be gone when the timer ends. Die detaches
  // the callback, which leaves out the second stage.
  GetPresenter().StartTimer(back).OnComplete([this, finalPoint, finalTarget] {
    if (CharacterCommander* cm = GetCommander()) {
      const float in = Settings().RopeSettings.WindowSwingIn;
      cm->BlendPositionTo(finalPoint, in);
      cm->BlendViewPointTo(finalTarget, in);
    }
  });
  commander->BlendPositionTo(destination, back);
  commander->BlendRotationTo(r, back);
  commander->BlendLookRotationToB(r, back);
  commander->BlendViewPointTo(h, back);
}

void RemoteCharacterAgent::ApplyBlendSet(const net::NetPoseDelta& record) {
  if (CharacterCommander* commander = GetCommander()) commander->ApplyPoseDelta(record);
}

void RemoteCharacterAgent::Die(int32_t killer, int32_t second, const Vector3& direction) {
  Character* c = GetCharacterRef();
  if (!c) return;
  EnterDown(killer, second, direction);
  // A disabled collider no longer takes part in collisions or physics queries; Revive enables it
  // again.
  if (capsule_) capsule_->SetEnabled(false);
  // An interrupted rope or anchor sequence never finishes.
  GetPresenter().DetachCallbacks();
  StopItemTimer();
  // Comes after the item timer is stopped, because an item switch uses that same timer and would
  // otherwise be cut off.
  SetActiveItem(c->GetFixedEquipment4());
}

void RemoteCharacterAgent::Revive(IdPair displayPair, int32_t lifeStage, battle::ISceneItem* linkedObject,
                                  engine::Ref<engine::Component> cameraAnchor) {
  CharacterAgent::Revive(displayPair, lifeStage, linkedObject, cameraAnchor);
  if (capsule_) capsule_->SetEnabled(true);
}

// Returns null, after logging, both without a battle and for an unknown id. The callers go on
// without the anchor: the motion states still change, but the blends towards it are left out.
const ITraversalAnchor* RemoteCharacterAgent::FindAnchor(int32_t id) const {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  const ITraversalAnchor* anchor = context ? context->GetSceneProp<ITraversalAnchor>(id) : nullptr;
  if (!anchor) {
    Log::ErrorFormat("RemoteCharacterAgent: character {0} reported anchor {1}, which the battle does not know",
                     GetCharacterId(), id);
  }
  return anchor;
}

// Runs in two steps. During the item switch, which lasts d, the body is brought to the anchor's
// exit point (top) or base point (bottom). When the switch is done the callback plays the entering
// motion for t, and a further timer ends in state 41.
void RemoteCharacterAgent::EnterAnchor(int32_t value, bool top) {
  Character* c = GetCharacterRef();
  if (!c) return;
  HoldFollow();
  CommandCenter::SetValueB(c, value);
  // Only the local agent finds its anchor in reach; another player's is the one the report names.
  const ITraversalAnchor* anchor = c->GetTraversalAnchor();
  // An anchor already set is kept when its id matches. Otherwise the result of the lookup is
  // stored even when it is null, so the character does not stay tied to a previous anchor.
  if (!anchor || anchor->GetId() != value) {
    anchor = FindAnchor(value);
    c->SetTraversalAnchor(anchor);
  }
  if (anchor) ++GetRemoteActionStats().anchorsEntered;
  const float d = BeginTimedSwitch(c->GetFixedEquipment5(), [this, anchor, top] {
    Character* ch = GetCharacterRef();
    if (!ch) return;
    CommandCenter::ClearAction(ch);
    const auto& moves = Settings().CharacterCore.Movement;
    const float t = top ? moves.AnchorEnterTopDuration : moves.AnchorEnterBottomDuration;
    SetMotion(top ? 38 : 37);
    GetPresenter().StartTimer(t).OnComplete([this] {
      // State 41 is the resting state on an anchor; ApplySnapshot sets the same one directly.
      SetMotion(41);
      ClampPoseTimes();
    });
    CharacterCommander* cm = GetCommander();
    // Only the entry from the top moves again here, from the exit point to the raised point. From
    // the bottom the body is already brought to the base point during the switch.
    if (top && anchor && cm) {
      const Quaternion q = anchor->GetAnchorRotation();
      cm->BlendPositionToB(anchor->GetRaisedPoint(), t);
      cm->BlendRotationToB(q, t);
      cm->BlendLookRotationTo(q, t);
      BlendAim(*cm, q, t);
    }
  });
  CharacterCommander* commander = GetCommander();
  if (!anchor || !commander) return;
  const Quaternion q = anchor->GetAnchorRotation();
  if (top) {
    // From the top the body first faces away from the anchor's rotation: with an anchor yaw of 30
    // it approaches at 210, and the callback then turns it to 30.
    const Quaternion back = q * Quaternion::Euler(0, 180, 0);
    commander->BlendPositionToB(anchor->GetExitPoint(), d);
    commander->BlendRotationToB(back, d);
    commander->BlendLookRotationTo(back, d);
  } else {
    commander->BlendPositionToB(anchor->GetBasePoint(), d);
    commander->BlendRotationToB(q, d);
    commander->BlendLookRotationTo(q, d);
    BlendAim(*commander, q, d);
  }
}

void RemoteCharacterAgent::ExitAnchor(int32_t anchorId, bool top) {
  if (!GetCharacterRef()) return;
  HoldFollow();
  SetMotion(top ? 40 : 39);
  const auto& moves = Settings().CharacterCore.Movement;
  const float d = top ? moves.AnchorExitTopDuration : moves.AnchorExitBottomDuration;
  // The timer starts before the anchor is looked up, so even an unknown anchor leads back to state
  // 1 and the default item. Its length equals that of the blends below, so the reset falls at
  // their end.
  GetPresenter().StartTimer(d).OnComplete([this] { ResetStateAndItem(); });
  const ITraversalAnchor* anchor = FindAnchor(anchorId);
  if (anchor) ++GetRemoteActionStats().anchorsLeft;
  CharacterCommander* commander = GetCommander();
  if (!anchor || !commander) return;
  const Quaternion q = anchor->GetAnchorRotation();
  // Leaving at the top ends at the exit point, the same point from which EnterAnchor starts there.
  commander->BlendPositionToB(top ? anchor->GetExitPoint() : anchor->GetBasePoint(), d);
  commander->BlendRotationToB(q, d);
  commander->BlendLookRotationTo(q, d);
  BlendAim(*commander, q, d);
}

// Raises flag B, ends the pose work and the current action, and picks a downed motion state from
// the state the character was in. LeaveDowned is the counterpart, but it goes to state 3 whatever
// the earlier state was.
void RemoteCharacterAgent::EnterDowned() {
  Character* c = GetCharacterRef();
  if (!c) return;
  CommandCenter::SetFlagB(c, true);
  StopPoseWork();
  CommandCenter::ClearAction(c);
  if (activeModule_) SetActiveItem(c->GetFixedEquipment3());
  ClampPoseTimes();
  const int32_t state = c->GetMotionState();
  // A character already in one of the states 42 to 48 keeps it, so a repeated report does not
  // start the sequence over.
  if (state >= 42 && state <= 48) return;
  // The fallback for states not listed below: 22 leads to 43, for example, while a rope state such
  // as 9 ends in 48.
  int32_t next = 48;
  switch (state) {
    case 1: case 2: case 23: case 31: next = 42; break;
    case 3: case 22: case 32: next = 43; break;
    case 4: case 24: case 25: case 36: next = 44; break;
    case 5: case 33: case 34: case 35: next = 45; break;
    default: break;
  }
  SetMotion(next);
}

void RemoteCharacterAgent::LeaveDowned() {
  Character* c = GetCharacterRef();
  if (!c) return;
  CommandCenter::SetFlagB(c, false);
  SetMotionState3();
}

void RemoteCharacterAgent::SetMotionState46() {
  ClampPoseTimes();
  SetMotion(46);
}

void RemoteCharacterAgent::SetMotionState47() {
  ClampPoseTimes();
  SetMotion(47);
}

void RemoteCharacterAgent::SetMotionState3() {
  ClampPoseTimes();
  SetMotion(3);
}

namespace {

/// The server's revive of a down character, kept in the battle's history: a
/// replay that re-runs the kill before it must run the revive after it too, or
/// the character stays down (and, skipped by the catch-up, behind its reports).
/// The player is looked up when it runs, so a player gone by then is skipped.
class SnapshotReviveCommand final : public battle::ITimelineCommand {
 public:
  SnapshotReviveCommand(int playerId, IdPair displayPair) : playerId_(playerId), displayPair_(displayPair) {}
  bool IsRecorded() const override { return true; }
  float GetTime() const override { return time_; }
  void SetTime(float time) override { time_ = time; }
  void Execute() override {
    battle::BattleSession* session = battle::ActiveBattle::GetSession();
    auto* agent = session ? dynamic_cast<CharacterAgent*>(session->GetAgentById(playerId_)) : nullptr;
    Character* c = agent ? agent->GetCharacterRef() : nullptr;
    // A character that is already up is left alone, so running the command again changes nothing.
    // The null linked object and empty camera anchor are simply passed on to Revive.
    if (c && c->IsBlocked()) agent->Revive(displayPair_, 0, nullptr, {});
  }
  /// The kill before it takes the down back on a rewind; the revive itself has nothing to undo.
  void PrepareReplay() override {}
  // The command deletes itself, so it must be created with new and must not be touched by its
  // creator after Submit.
  void Dispose() override { delete this; }
  std::string Describe() const override { return "SnapshotReviveCommand"; }

 private:
  int playerId_;
  IdPair displayPair_;
  float time_ = -1;
};

// Chooses between an immediate revive and a recorded command. The command finds its agent by
// player id only, so it is used just when that lookup leads back to this same agent.
void ReviveOnTimeline(CharacterAgent& agent, int playerId, IdPair displayPair) {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  // An agent the session cannot find by its id could not be revived by the command: at once, then.
  if (!session || session->GetState() == battle::BattleSession::kCreated ||
      dynamic_cast<CharacterAgent*>(session->GetAgentById(playerId)) != &agent) {
    agent.Revive(displayPair, 0, nullptr, {});
    return;
  }
  // As a received command: during a replay it waits for the catch-up, at the live time it arrived.
  session->Submit(new SnapshotReviveCommand(playerId, displayPair), true);
}

}  // namespace

// Brings the character straight to the reported state. A record with an anchor places it there in
// state 41; one without sets position, aim, pose kind and items. Life, item counts and item states
// follow for both. Optional parts that are missing are skipped, some with a log, and do not stop
// the rest; only a missing character or commander ends it early.
void RemoteCharacterAgent::ApplySnapshot(const RemoteSnapshot& record) {
  Character* c = GetCharacterRef();
  CharacterCommander* commander = GetCommander();
  if (!c || !commander) return;
  ApplyStateSnapshot(record.Base);
  ClampPoseTimes();
  if (record.Anchor) {
    EquipSwapPair(c->GetFixedEquipment5());
    const ITraversalAnchor* anchor = FindAnchor(record.Anchor->AnchorId);
    // Pose kind 21 takes the reported position and aim even though an anchor is named. Other kinds
    // snap to the anchor's own points, and without a known anchor the position target is left as
    // it was.
    if (record.PoseKind && *record.PoseKind == 21) {
      SetAim(*commander, Quaternion::Euler(record.Euler));
      commander->SetPositionTarget(record.Position);
    } else if (anchor) {
      const Quaternion q = anchor->GetAnchorRotation();
      SetAim(*commander, q);
      // The remembered rotation and position are set to the anchor's values too, so they agree
      // with the targets given to the commander.
      lastEuler_ = q.eulerAngles();
      const Vector3 p = record.Anchor->Raised ? anchor->GetRaisedPoint() : anchor->GetBasePoint();
      lastPosition_ = p;
      commander->SetPositionTarget(p);
    }
    SetMotion(41);
  } else {
    CommandCenter::SetPositionTargetB(c, record.Position);
    SetAim(*commander, Quaternion::Euler(record.Euler));
    // Kinds 7 to 10, both ends included, are the rope kinds, and their body and look rotations are
    // left alone. A missing kind counts as no rope and takes the view rotation.
    const bool rope = record.PoseKind && *record.PoseKind >= 7 && *record.PoseKind <= 10;
    if (!rope) {
      commander->SetRotationTarget(c->GetViewRotation());
      commander->SetLookRotationTarget(c->GetViewRotation());
    }
    if (record.PoseKind) {
      EnqueuePoseKind(*record.PoseKind, record.Position, record.Euler);
    } else {
      Log::ErrorFormat("RemoteCharacterAgent: the snapshot of character {0} has no pose kind", GetCharacterId());
    }
    if (record.FirstItemId) {
      Equipment* first = c->GetItem(*record.FirstItemId);
      // A second id that is absent or 0 means an empty second place and is not logged, unlike a
      // first item the character lacks.
      Equipment* second = record.SecondItemId && *record.SecondItemId != 0 ? c->GetItem(*record.SecondItemId) : nullptr;
      if (first) {
        SetEquipmentPair({first, second});
      } else {
        Log::ErrorFormat("RemoteCharacterAgent: the snapshot of character {0} names item {1}, which it lacks",
                         GetCharacterId(), *record.FirstItemId);
      }
    } else {
      Log::ErrorFormat("RemoteCharacterAgent: the snapshot of character {0} has no item ids", GetCharacterId());
    }
  }
  CommandCenter::ClearAction(c);
  ApplyStateHeight(0);
  c->SetDisplayPair(record.DisplayPair);
  if (record.Life) {
    // Value 2 sets life stage 3, 1 raises the flag that EnterDowned also raises, and 0 clears it
    // and revives a blocked character. A record without a life value changes none of this.
    switch (*record.Life) {
      case 2: c->SetLifeStageValue(3); break;
      case 1: CommandCenter::SetFlagB(c, true); break;
      case 0:
        CommandCenter::SetFlagB(c, false);
        // The server has the character up again (a revive): a down one here gets up.
        if (c->IsBlocked()) ReviveOnTimeline(*this, GetCharacterId(), record.DisplayPair);
        break;
      default:
        Log::ErrorFormat("RemoteCharacterAgent: the snapshot of character {0} has life value {1}", GetCharacterId(),
                         *record.Life);
        break;
    }
  }
  for (const auto& counted : {record.CountedA, record.CountedB}) {
    // A config id of 0 marks an unused entry. An item the character lacks is passed over without a
    // log.
    if (!counted || counted->ConfigId == 0) continue;
    if (Equipment* item = c->GetItem(Character::GetSlotIdOfEquipment(counted->ConfigId))) {
      CommandCenter::SetItemCount(item, counted->Count);
    }
  }
  for (const std::any& element : record.ItemStates) {
    const auto* state = std::any_cast<RemoteSnapshot::ItemState>(&element);
    if (!state) {
      // The rest of the snapshot still applies.
      Log::ErrorFormat("RemoteCharacterAgent: the snapshot of character {0} holds an item state of type {1}; skipped",
                       GetCharacterId(), element.type().name());
      continue;
    }
    Equipment* item = c->GetItem(Character::GetSlotIdOfEquipment(state->ConfigId));
    // dynamic_cast of a null item gives null, so an item the character lacks and one that has no
    // such state are skipped by the same check.
    if (auto* holder = dynamic_cast<battle::IProperty<battle::prop::SetItemStateInt>*>(item)) {
      CommandCenter::SetItemStateInt(holder, state->Value);
    }
  }
  // Goes to the module active at this point, so it has to stay after the item pair is set.
  SetWeaponRaised(record.Raised);
  // The modules are told last, when counts, item states and the raised flag are already in place
  // for them to read.
  for (auto& [slot, module] : table_) module->OnSnapshot();
}

void RemoteCharacterAgent::PlayItemAction(int32_t variant) {
  Character* c = GetCharacterRef();
  if (!c) return;
  const auto& values = AgentValues();
  if (CharacterCommander* commander = GetCommander()) commander->FadeWeightOut(values.WeightFadeTime);
  // Variant 2 plays action 6 with time B; every other value, unknown ones included, plays action 5
  // with time A.
  if (variant == 2) {
    CommandCenter::PlayActionWith(c, 6, values.ItemActionTimeB, 1.0f);
  } else {
    CommandCenter::PlayActionWith(c, 5, values.ItemActionTimeA, 1.0f);
  }
}

void RemoteCharacterAgent::SetWeaponRaised(bool raised) {
  // An active module decides how raising is shown; the weight is faded directly only when there is
  // none.
  if (activeModule_) {
    activeModule_->SetRaised(raised);
    return;
  }
  CharacterCommander* commander = GetCommander();
  if (!commander) return;
  const float t = AgentValues().WeightFadeTime;
  if (raised) {
    commander->FadeWeightIn(t);
  } else {
    commander->FadeWeightOut(t);
  }
}

void RemoteCharacterAgent::PlayAction(uint8_t actionId, float a, float b) {
  if (Character* c = GetCharacterRef()) CommandCenter::PlayAction(c, actionId, {a, b});
}

void RemoteCharacterAgent::SetIntValue(int32_t value) {
  // Values outside 1 to 3 are ignored without a log, and the previous value stays.
  if (value < 1 || value > 3) return;
  if (Character* c = GetCharacterRef()) CommandCenter::SetIntB(c, value);
}

void RemoteCharacterAgent::SetValueE(int32_t value) {
  // The cast keeps the bits, so a reported -1 arrives as 4294967295.
  if (Character* c = GetCharacterRef()) CommandCenter::SetValueE(c, static_cast<uint32_t>(value));
}

void RemoteCharacterAgent::SetValueF(int32_t value) {
  if (Character* c = GetCharacterRef()) CommandCenter::SetValueF(c, static_cast<uint32_t>(value));
}

void RemoteCharacterAgent::PlayItemConfigAction() {
  Character* c = GetCharacterRef();
  Equipment* item = c ? c->GetActiveEquipment() : nullptr;
  const config::EquipmentRow* row = item ? item->GetConfig() : nullptr;
  if (!row) {
    Log::ErrorFormat("RemoteCharacterAgent: character {0} plays an item action without an item row in use",
                     GetCharacterId());
    return;
  }
  const config::EquipmentRowE* fifth = item->GetConfigE();
  // The time is the sum of two columns, so 0.4 and 0.8 give 1.2 s. The rate comes from the
  // optional fifth row and is 1 without it.
  CommandCenter::PlayActionWith(c, 16, row->GetColumn13() + row->GetColumn14(), fifth ? fifth->GetColumn3() : 1.0f);
}

void RemoteCharacterAgent::SetItemSlot(uint16_t id) {
  Character* c = GetCharacterRef();
  if (!c) return;
  // Id 0 puts the item away while its weight is still up. The item in use is read before the id
  // command below changes anything; half its action time is passed to the fade, so 0.8 gives 0.4,
  // and no item gives 0.
  if (id == 0 && c->GetWeight() > 0) {
    Equipment* inUse = c->GetActiveEquipment();
    FadeWeightOutAt(std::nullopt, inUse ? inUse->GetActionTime54() * 0.5f : 0.0f);
  }
  CommandCenter::SetItemId(c, id);
}

void RemoteCharacterAgent::SetActiveItemSlot(uint16_t id) {
  if (Character* c = GetCharacterRef()) CommandCenter::SetActiveItemId(c, id);
}

void RemoteCharacterAgent::ResetStateAndItem() {
  SetMotion(1);
  EquipBodyDefault();
}

void RemoteCharacterAgent::UseAuxiliaryItem() {
  Character* c = GetCharacterRef();
  Equipment* item = auxiliaryModule_ ? &auxiliaryModule_->GetItem() : nullptr;
  if (!c || !item) {
    Log::ErrorFormat("RemoteCharacterAgent: character {0} uses an auxiliary item it lacks", GetCharacterId());
    return;
  }
  SetActiveItem(item);
  const config::EquipmentRowE* fifth = item->GetConfigE();
  // The action time is fixed at 1.267 s and the hide below follows at 1.27 s, 0.003 s later. The
  // rate from the fifth row does not shift the hide.
  CommandCenter::PlayActionWith(c, 16, 1.267f, fifth ? fifth->GetColumn2() : 1.0f);
  const battle::BattleSession* session = battle::ActiveBattle::GetSession();
  // Uses run again during a replay are not counted, so a rewind does not count the same use twice.
  // Without a session the use counts.
  if (!(session && session->IsReplaying())) ++GetRemoteActionStats().auxiliaryUses;
  // Without this, a second use 1 s after the first would have its item hidden after only 0.27 s by
  // the earlier call.
  if (auxiliaryHandle_) auxiliaryHandle_->Cancelled = true;
  auxiliaryHandle_ = battle::DelayedCall::RunCancellable([item] { CommandCenter::SetActive(item, false); }, 1.27f);
}

}  // namespace kestrel::character
