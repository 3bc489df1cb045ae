/*
 * Turns received battle messages into calls on the agents of the running session. A command reads
 * the acting player's id, or the owner byte of a packed object id, resolves it through one of the
 * lookup helpers below, converts wire vectors and rotations to engine types and passes the fields
 * on. With no session or no agent a command does nothing, though two of them log the missing
 * agent. Whether the local player's own echo is dropped is decided per command, by a flag to Relay
 * or by the lookup chosen. The PrepareReplay bodies take back what Execute did, reading the same
 * message again, so that Execute can run a second time.
 */
#include "battle/routing/RelayCommands.h"

#include <optional>
#include <string>

#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/requests/NetConvert.h"
#include "battle/routing/ReceivedCommands.h"
#include "engine/KindOf.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "character/core/AgentInterfaces.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "net/lobby/NetworkManager.h"
#include "world/GameMain.h"

namespace kestrel::battle::routing {

using character::IAgentEquipment;
using character::IRemoteCharacter;

namespace {

engine::Vector3 V(const net::NetVector3& v) { return NetConvert::ToVector3(v); }
// Keeps "absent" apart from the zero vector. A caller whose target takes a plain vector has to
// pick the fallback itself with value_or.
std::optional<engine::Vector3> V(const std::optional<net::NetVector3>& v) {
  return v ? std::optional<engine::Vector3>(V(*v)) : std::nullopt;
}
engine::Quaternion Q(const net::NetQuaternion& q) { return NetConvert::ToQuaternion(q); }

bool IsLocal(BattleSession& session, int player) { return player == session.GetLocalPlayerId(); }

/// "By id": the player table's agent as a remote character; null for none.
IRemoteCharacter* RemoteById(BattleSession& session, int player) {
  return engine::KindCast<IRemoteCharacter>(session.GetAgentById(player));
}
/// "Find, remote only": the local agent for the local id (never a remote character), else the table's.
IRemoteCharacter* RemoteFound(BattleSession& session, int player) {
  // For the local id FindAgent returns the local agent, the cast fails and the result is null, so
  // callers drop the local player's own message without an IsLocal test.
  return dynamic_cast<IRemoteCharacter*>(session.FindAgent(player));
}
/// "Find, any agent": the equipment side of whichever agent is found.
IAgentEquipment* EquipmentFound(BattleSession& session, int player) {
  // Unlike RemoteFound this can return the local agent too, so commands built on it also act on
  // the local player's equipment.
  return dynamic_cast<IAgentEquipment*>(session.FindAgent(player));
}
/// The owner byte of a packed id (bits 32 to 53, low 8 bits).
int OwnerOf(uint64_t id) { return static_cast<int>(PackedIdUtil::GetOwner(id) & 0xFF); }

/// The common relay: the agent by id, skipping the own echo when asked.
template <class F>
void Relay(BattleSession* session, int player, bool skipOwnEcho, F&& apply) {
  // The session test must come first, since IsLocal dereferences it. The callback runs before
  // Relay returns and never sees a null agent, which is why the lambdas below may capture message
  // data by reference.
  if (!session) return;
  if (skipOwnEcho && IsLocal(*session, player)) return;
  if (IRemoteCharacter* agent = RemoteById(*session, player)) apply(*agent);
}

// Unwraps an optional wire float and leaves an absent one absent, so that a missing coordinate is
// not mistaken for 0.
std::optional<float> F(const std::optional<net::NetF32>& v) {
  return v ? std::optional<float>(v->value) : std::nullopt;
}

// Compared with a squared length, which avoids a square root: 16 stands for a distance of 4, and
// exactly 4 is still within reach.
constexpr float kResyncDistanceSquared = 16.0f;

// A coordinate missing from the report takes the reference's value and adds nothing to the
// distance. With reference (10, 0, 5), x = 13 alone gives 9, no drift; x = 13 and z = 9 give 9 +
// 16 = 25, a drift. A report without coordinates never counts as drifted.
bool Drifted(const std::optional<float>& x, const std::optional<float>& y, const std::optional<float>& z,
             engine::Vector3 reference) {
  const engine::Vector3 target(x.value_or(reference.x), y.value_or(reference.y), z.value_or(reference.z));
  return (target - reference).sqrMagnitude() > kResyncDistanceSquared;
}

}  // namespace

// ---- movement, pose and state relays

void Message4Command::Execute() {
  const auto& d = message_->Data;
  // The true drops the message when it names the local player, before the agent is looked up.
  Relay(GetSession(), d.PlayerId.value, true, [&](IRemoteCharacter& a) {
    a.ApplyMovement4(d.ReportKind, V(d.CharacterPositions.Field1), V(d.CharacterPositions.Field2));
  });
}

void Message6Command::Execute() {
  const auto& d = message_->Data;
  Relay(GetSession(), d.PlayerId.value, true, [&](IRemoteCharacter& a) {
    engine::Vector3 first = V(d.CharacterPositions.Field1), second = V(d.CharacterPositions.Field2),
                    extra = V(d.Field3.Field1);
    a.ApplyMovement6(first, second, extra);
  });
}

void Message8Command::Execute() {
  const auto& d = message_->Data;
  Relay(GetSession(), d.PlayerId.value, true, [&](IRemoteCharacter& a) {
    engine::Vector3 first = V(d.CharacterPositions.Field1), second = V(d.CharacterPositions.Field2);
    engine::Vector3 r1 = V(d.Field3.Field1), r2 = V(d.Field3.Field2), r3 = V(d.Field3.Field3);
    a.ApplyMovement8(first, second, r1, r2, r3);
  });
}

void Message10Command::Execute() {
  const auto& d = message_->Data;
  // With false the local id gets no special treatment: the message goes to whatever remote
  // character the player table yields for that id.
  Relay(GetSession(), d.PlayerId.value, false, [&](IRemoteCharacter& a) {
    a.ApplyMovement10(d.Field1.value, d.Field4.Field5.value, V(d.CharacterPositions.Field1),
                      V(d.CharacterPositions.Field2), V(d.Field4.Field1), V(d.Field4.Field2), d.Field4.Field3.value,
                      d.Field4.Field4.value);
  });
}

void Message12Command::Execute() {
  const auto& d = message_->Data;
  Relay(GetSession(), d.PlayerId.value, false, [&](IRemoteCharacter& a) {
    // An absent optional vector is passed as the zero vector.
    a.ApplyMovement12(d.Field2.Field1, V(d.Field2.Field2).value_or(engine::Vector3()), V(d.Field2.Field3),
                      d.Field3.value);
  });
}

void Message14Command::Execute() {
  const auto& d = message_->Data;
  Relay(GetSession(), d.PlayerId.value, false, [&](IRemoteCharacter& a) {
    // The state value and the last vector come from Field3, while the two positions come from the
    // shared position block.
    a.ApplyMovement14(d.Field3.Field1, V(d.CharacterPositions.Field1), V(d.CharacterPositions.Field2),
                      V(d.Field3.Field3));
  });
}

void Message16Command::Execute() {
  const auto& d = message_->Data;
  Relay(GetSession(), d.PlayerId.value, true, [&](IRemoteCharacter& a) {
    a.ApplyMovement16(d.MotionState, V(d.CharacterPositions.Field1), V(d.CharacterPositions.Field2));
  });
}

void Message18Command::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  // Relay does not fit here, because the own echo is not simply dropped: its flag is still needed
  // locally, and only other players get the movement itself.
  if (IsLocal(*session, d.PlayerId.value)) {
    // The own echo's flag goes to the local agent's current movement state.
    if (IBattleAgent* local = session->FindAgent(d.PlayerId.value)) local->ForwardEchoFlag(d.Field2.value);
    return;
  }
  if (IRemoteCharacter* a = RemoteById(*session, d.PlayerId.value)) {
    // The last two arguments run against the field order: Field5.Field3 goes first, then
    // Field5.Field2. Keep this when editing, as the two are easily swapped.
    a->ApplyMovement18(V(d.CharacterPositions.Field1), V(d.CharacterPositions.Field2), V(d.Field5.Field3),
                       V(d.Field5.Field2));
  }
}

void Message24Command::Execute() {
  const auto& d = message_->Data;
  Relay(GetSession(), d.PlayerId.value, false, [&](IRemoteCharacter& a) { a.SetByteState(d.Field2.value); });
}

void Message28Command::Execute() {
  const auto& d = message_->Data;
  Relay(GetSession(), d.PlayerId.value, true, [&](IRemoteCharacter& a) { a.ApplyByteValue(d.Field2.value); });
}

void Message30Command::Execute() {
  const auto& d = message_->Data;
  Relay(GetSession(), d.PlayerId.value, false,
        [&](IRemoteCharacter& a) { a.ApplyMovement30(static_cast<uint32_t>(d.Field3), d.Field4.value); });
}

void Message32Command::Execute() {
  const auto& d = message_->Data;
  Relay(GetSession(), d.PlayerId.value, false,
        [&](IRemoteCharacter& a) { a.ApplyIntValue(static_cast<int32_t>(d.Field2.value)); });
}

void Message64Command::Execute() {
  const auto& d = message_->Data;
  Relay(GetSession(), d.PlayerId.value, true, [&](IRemoteCharacter& a) { a.SetFlag(d.Field2.value); });
}

void Message116Command::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  // RemoteFound yields null for the local id, so this needs no echo test of its own.
  if (IRemoteCharacter* a = RemoteFound(*session, d.PlayerId.value)) a->ApplyValueAndFlag(d.Field2.value, d.Field3.value);
}

void Message158Command::Execute() {
  // Uses the same setter as Message24Command, but with the fixed state 2, since only the player id
  // is read from this message.
  Relay(GetSession(), message_->Data.PlayerId.value, false, [](IRemoteCharacter& a) { a.SetByteState(2); });
}

void Message161Command::Execute() {
  const auto& d = message_->Data;
  const uint64_t id = d.ObjectId.value;
  // The message names no player, so the actor is taken from the object id. For id 0x300020007 the
  // owner byte is 3, which selects the agent, and the low byte 7 is passed on as the item's
  // number.
  Relay(GetSession(), OwnerOf(id), false, [&](IRemoteCharacter& a) {
    a.ApplyItemPose(d.Field4, static_cast<uint8_t>(id & 0xFF), V(d.Position), Q(d.Rotation));
  });
}

void Message165Command::Execute() {
  const uint64_t id = message_->Data.Field1.value;
  Relay(GetSession(), OwnerOf(id), false, [&](IRemoteCharacter& a) {
    // Passes bits 16 to 23 first and the low byte second: id 0x300020007 gives 2 and 7.
    a.ApplyIdBytes(static_cast<uint8_t>((id >> 16) & 0xFF), static_cast<uint8_t>(id & 0xFF));
  });
}

void Message236Command::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  // The equipment lookup includes the local agent, so a message about the local player is applied
  // as well.
  IAgentEquipment* agent = EquipmentFound(*session, d.Field1.value);
  if (!agent) return;
  // The reset has to precede the new state; in the other order it would act on the values just
  // set.
  agent->ResetItemView();
  agent->SetItemViewState(static_cast<int32_t>(d.Field3.value), static_cast<int32_t>(d.Field4.value),
                          d.Field5.value, d.Field6.value);
}

void Message237Command::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  // The player id is the whole input; the operation takes no further values from the message.
  if (IAgentEquipment* agent = EquipmentFound(*session, message_->Data.Field1.value)) agent->ApplyUse237();
}

void Message381Command::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  IAgentEquipment* agent = EquipmentFound(*session, d.Field1.value);
  if (!agent) return;
  // These stay empty unless their group is present, so the agent can tell a missing group from one
  // holding zeros.
  std::optional<engine::Vector3> a, b, c, e;
  // The comma joins both assignments into one statement, so the condition governs the pair: a
  // group fills its two vectors together or not at all.
  if (d.Field6) a = V(d.Field6->Field1), b = V(d.Field6->Field2);
  if (d.Field7) c = V(d.Field7->Field1), e = V(d.Field7->Field2);
  // Only the low 16 bits of the first value are used: 0x12345 arrives as 0x2345.
  agent->ApplyItemVectors(static_cast<uint16_t>(d.Field2.value & 0xFFFF), d.Field5, d.Field4.value, a, b, c, e);
}

void PlaceableReportCommand::Execute() {
  const auto& d = message_->Data;
  Relay(GetSession(), d.Field1.value, true, [&](IRemoteCharacter& a) {
    std::optional<engine::Vector3> angles, position;
    // Field5 holds the angles first and the position second, and both stay empty when it is
    // absent. Field4 is treated differently: when absent it becomes 0, which the agent cannot tell
    // from a sent 0.
    if (d.Field5) angles = V(d.Field5->Field1), position = V(d.Field5->Field2);
    a.ApplyPlaceableReport(static_cast<uint16_t>(d.Field2.value & 0xFFFF), d.Field3.value,
                           d.Field4 ? d.Field4->value : 0, angles, position);
  });
}

void Message227Command::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  IAgentEquipment* agent = EquipmentFound(*session, d.Field1.value);
  if (!agent) return;
  // Only the first player's agent is required. If the second player has no agent, a null target is
  // passed on.
  agent->AttachTarget(static_cast<uint16_t>(d.Field2.value & 0xFFFF), d.Field5,
                      EquipmentFound(*session, d.Field4.value));
}

void Message227Command::PrepareReplay() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  // Both agents are looked up again instead of being kept from Execute, so no pointer has to stay
  // valid between the run and the replay. If the first player has no agent by then, nothing is
  // detached.
  IAgentEquipment* agent = EquipmentFound(*session, d.Field1.value);
  if (!agent) return;
  agent->DetachTarget(d.Field5, EquipmentFound(*session, d.Field4.value));
}

void RemotePoseCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  const auto& p = d.PoseComponents;
  const int player = d.PlayerId.value;
  // The local player's pose comes from local play, so the echo must neither move the character nor
  // start a resync.
  if (IsLocal(*session, player)) return;
  IRemoteCharacter* agent = RemoteById(*session, player);
  if (!agent) return;
  // Kept as optionals because they are used twice: the agent gets the absences as they are, and
  // Drifted fills them from each reference.
  const auto x = F(p.Field1), y = F(p.Field2), z = F(p.Field3);
  // The predicted position is read before the report joins the queue, which moves it on to the report.
  const engine::Vector3 predicted = agent->GetPredictedPosition();
  agent->ApplyPoseReport(x, y, z, F(p.Field4), F(p.Field5), F(p.Field6));
  // The report must lie within reach of both the current and the predicted position. With the
  // current x at 0 and the predicted x at 6, a report of x = 3 is 3 from each and passes; x = 5 is
  // near the prediction but 5 from the current position, so 25 > 16 counts as a drift.
  if (!Drifted(x, y, z, agent->GetPosition()) && !Drifted(x, y, z, predicted)) {
    // Back within reach: a later drift may ask again.
    if (agent->IsResyncPending()) agent->SetResyncPending(false);
    return;
  }
  // Still drifted with a request outstanding: the report was applied above, but no second request
  // goes out until one report lands within reach and clears the flag.
  if (agent->IsResyncPending()) return;
  agent->SetResyncPending(true);
  // The player's full state is asked for once per drift; the flag holds further requests back.
  if (auto* sender = dynamic_cast<RequestSender*>(net::NetworkManager::GetInstance().GetSender())) {
    sender->SendMessage159(static_cast<uint8_t>(player), 1, 1);
  }
}

void ShotRelayCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  const int player = d.PlayerId.value;
  // For the local player's own shot only the item count is taken over from the message; the shot
  // itself is not applied again. Another player's shot goes to the remote character in full.
  if (IsLocal(*session, player)) {
    IBattleAgent* local = BattleSession::GetLocalAgent();
    // The count is null when there is no local agent, or when the agent reports no item in use;
    // the message's count is then dropped.
    if (auto* count = local ? local->GetItemInUseCount() : nullptr) {
      CommandCenter::SetItemCount(count, static_cast<int32_t>(d.ItemUseCount.value));
    }
  } else if (IRemoteCharacter* agent = RemoteById(*session, player)) {
    agent->ApplyShot(d.Field2, d.Field6, d.Field5.value, d.Field7.value);
  }
  // The hit part is optional. It is handled apart from the shooter, so a hit still counts when the
  // shooter has no agent.
  if (!d.Field4) return;
  // The struck player's character raises its value event; an unknown player is ignored.
  const uint8_t struck = d.Field4->Hit.Field1.value;
  IBattleCharacter* target = session->FindCharacter(struck);
  if (!target) return;
  target->RaiseValueEvent(d.Field4->Hit.Field2);
  // The heads-up marks where a shot at the local player came from.
  if (BattleContext* context = session->GetContext()) {
    // Raised for whichever known player was struck, not just the local one. Both ids travel along,
    // shooter first, so a receiver can tell whom the shot concerned.
    context->RaiseTargetReport(TargetReport{static_cast<uint8_t>(player), struck});
  }
}

void DisplayItemsCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  const int player = d.PlayerId.value;
  IBattleCharacter* character = session->FindCharacter(player);
  if (!character) return;
  // Must be read before anything below changes the shown items, since PrepareReplay puts this pair
  // back. As a replay restores it first, the next Execute saves the same earlier pair again and
  // not the one from this message.
  previous_ = character->GetDisplayItems();
  const character::IdPair pair = character::IdPair::FromRecord(d.ItemIds);
  // Goes through a signed 32-bit value first, so a kind of -1 would become 4294967295. The
  // optional is always filled here.
  const std::optional<uint32_t> value = static_cast<uint32_t>(static_cast<int32_t>(d.Field3));
  if (IsLocal(*session, player)) {
    // The local agent hands the pair, the kind as the display mode and the position to its character.
    if (auto* local = dynamic_cast<character::LocalCharacterAgent*>(session->FindAgent(player))) {
      local->SetDisplayPairWithMode(pair.First, pair.Second, static_cast<int32_t>(d.Field3), V(d.Position));
    } else {
      character->SetDisplayItems({pair.First, pair.Second}, value, V(d.Position));
    }
    return;
  }
  if (IRemoteCharacter* agent = RemoteById(*session, player)) agent->SetDisplayItems(pair, value, V(d.Position));
}

void DisplayItemsCommand::PrepareReplay() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  // Only a remote character is put back. The pair is the saved one, or 0 and 0 if Execute has not
  // stored any, while the kind and position are this message's own.
  if (IRemoteCharacter* agent = RemoteById(*session, d.PlayerId.value)) {
    agent->SetDisplayItems(character::IdPair(previous_.first, previous_.second),
                           static_cast<uint32_t>(static_cast<int32_t>(d.Field3)), V(d.Position));
  }
}

void PlacementRelayCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  const int32_t mode = d.Field6;
  IRemoteCharacter* agent = RemoteById(*session, d.Field1.value);
  // Mode 1 needs the agent and the full pose; modes 2 and 3 need one value. Other modes leave the
  // agent untouched.
  if (mode == 1) {
    if (!agent) return;
    // The optional value is the list's first entry (0 when absent); the pose
    // block's first two position and rotation groups are the two poses.
    const uint32_t optionalValue =
        d.Field3 && d.Field3->GetCount() > 0 ? static_cast<uint32_t>(d.Field3->Items()[0].value) : 0;
    const auto& pose = d.Field7;
    // Positions missing from the pose block become the zero vector, as ApplyPlacement is given
    // plain vectors here.
    const engine::Vector3 p1 = V(pose.Field2).value_or(engine::Vector3()), p2 = V(pose.Field5).value_or(engine::Vector3());
    // The agent receives Euler angles, not quaternions. A missing rotation gives zero angles, the
    // same as the identity rotation.
    const engine::Vector3 e1 = pose.Field3 ? Q(*pose.Field3).eulerAngles() : engine::Vector3();
    const engine::Vector3 e2 = pose.Field6 ? Q(*pose.Field6).eulerAngles() : engine::Vector3();
    std::optional<ecs::IdIndexPair> object;
    // The object stays empty unless the message names one; a named object is always given index 0.
    if (d.Field4) object = ecs::IdIndexPair(ecs::PackedId(d.Field4->value), 0);
    agent->ApplyPlacement(d.Field2.value, optionalValue, p1, p2, e1, e2, object);
  } else if (mode == 2 || mode == 3) {
    if (agent) agent->ApplyPlacementValue(d.Field2.value);
  }
}

void PlacementRelayCommand::PrepareReplay() {
  BattleSession* session = GetSession();
  // Modes 2 and 3 place nothing, so there is nothing to take back. The test must match the mode
  // test in Execute.
  if (!session || message_->Data.Field6 != 1) return;
  if (IRemoteCharacter* agent = RemoteById(*session, message_->Data.Field1.value)) {
    // The same Field2 value was handed to ApplyPlacement, so it tells the agent which placement to
    // undo.
    agent->UndoPlacement(message_->Data.Field2.value);
  }
}

void AttachKeyObjectCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  const uint64_t id = d.Field2.value;
  IRemoteCharacter* agent = RemoteById(*session, d.Field1.value);
  if (d.Field3 == 1) {
    // The object is looked up when the command runs, so a replay finds whatever is registered
    // under the id at that time.
    if (agent) agent->AttachObject(world::GameMain::GetInstance().FindObject(ecs::PackedId(id)));
  } else if (d.Field3 == 2) {
    if (agent) agent->ApplyKeyLow32(PackedIdUtil::GetLow32(id));
  }
}

void KindEightObjectCommand::Execute() {
  // There is no message here: the command works from its stored id alone, takes the session from
  // ActiveBattle and finds the agent through the id's owner byte.
  BattleSession* session = ActiveBattle::GetSession();
  if (!session) return;
  if (IRemoteCharacter* agent = RemoteById(*session, OwnerOf(id_.value))) {
    agent->ApplyKindEightObject(world::GameMain::GetInstance().FindObject(id_));
  }
}

// ---- item and action relays

void RemoteMoveCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  IRemoteCharacter* agent = RemoteById(*session, d.PlayerId.value);
  // Written out without Relay because a missing agent is logged here, where Relay would pass over
  // it in silence.
  if (!agent) {
    Log::Error("RemoteMoveCommand: no agent for player " + std::to_string(d.PlayerId.value));
    return;
  }
  agent->ApplyMoveUpdate(d.Field2, d.Field4, V(d.CharacterPositions.Field1), V(d.CharacterPositions.Field2));
}

void RemoteItemActionCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  // The local player's own action is dropped by the lookup, which gives no remote character for
  // the local id.
  if (IRemoteCharacter* a = RemoteFound(*session, d.PlayerId.value)) a->ApplyItemAction(d.Field2.value, d.Field3);
}

void RemoteIdValueCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  if (IRemoteCharacter* a = RemoteFound(*session, d.Field1.value)) {
    // The value goes first and the id second, the reverse of their field order in the message.
    a->ApplyIdValue(static_cast<int32_t>(d.Field3.value), ecs::PackedId(d.Field2.value));
  }
}

void RemoteActionStateCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  IRemoteCharacter* a = RemoteFound(*session, d.Field1.value);
  if (!a) return;
  FloatPair values;
  values.Set(d.Field3.value, d.Field4.value);
  // Only the low byte of the state is kept, so 0x102 arrives as 2; the two floats travel together
  // as one pair.
  a->ApplyActionState(static_cast<uint8_t>(d.Field2.value & 0xFF), values);
}

void RemoteValueFlagCommand::Execute() {
  const auto& d = message_->Data;
  // The flag is reduced to exactly 1 or 0 before it reaches the agent.
  Relay(GetSession(), d.PlayerId.value, false,
        [&](IRemoteCharacter& a) { a.ApplyValueWithFlag(d.Field2.value, d.Field3.value ? 1 : 0); });
}

void RemoteActiveItemCommand::Execute() {
  const auto& d = message_->Data;
  Relay(GetSession(), d.Field1.value, false, [&](IRemoteCharacter& a) { a.ApplyActiveItem(d.Field2.value); });
}

void RemoteItemSwitchCommand::Execute() {
  const auto& d = message_->Data;
  Relay(GetSession(), d.Field1.value, false, [&](IRemoteCharacter& a) { a.ApplyItemSwitch(d.Field2.value); });
}

void RemoteValueCommand::Execute() {
  const auto& d = message_->Data;
  // The echo is skipped here, unlike in the two item commands just above.
  Relay(GetSession(), d.Field1.value, true, [&](IRemoteCharacter& a) { a.ApplyValue(d.Field2); });
}

void RemoteSignalCommand::Execute() {
  Relay(GetSession(), message_->Data.Field1.value, false, [](IRemoteCharacter& a) { a.ApplySignal(); });
}

void RemoteIdPartsCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const uint64_t id = message_->Data.Field1.value;
  const int owner = OwnerOf(id);
  // Tested before the lookup, so that the local player's own echo is never logged as a missing
  // agent.
  if (IsLocal(*session, owner)) return;
  IRemoteCharacter* agent = RemoteById(*session, owner);
  if (!agent) {
    Log::Error("RemoteIdPartsCommand: no agent for owner " + std::to_string(owner));
    return;
  }
  // Same byte order as in Message165Command: bits 16 to 23, then the low byte.
  agent->ApplyIdParts(static_cast<uint8_t>((id >> 16) & 0xFF), static_cast<uint8_t>(id & 0xFF));
}

void RemoteItemLaunchCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  const uint64_t id = d.Field1.value;
  const int owner = OwnerOf(id);
  if (IsLocal(*session, owner)) return;
  if (IRemoteCharacter* agent = RemoteById(*session, owner)) {
    // The id bytes go in the opposite order to ApplyIdParts: the low byte first, then bits 16 to
    // 23. Id 0x300020007 gives 7, then 2, for the agent of player 3.
    agent->ApplyItemLaunch(static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>((id >> 16) & 0xFF), d.Field5,
                           d.Field2.value, V(d.Field3), Q(d.Field4));
  }
}

void RemoteItemTargetCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  if (IAgentEquipment* agent = EquipmentFound(*session, d.Field1.value)) {
    // The 16-bit value is cut from Field3 and goes ahead of the target's id, which comes from
    // Field2.
    agent->ApplyItemTarget(static_cast<uint16_t>(d.Field3.value & 0xFFFF), ecs::PackedId(d.Field2.value),
                           d.Field4.value);
  }
}

void RemoteItemTargetIdCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  if (IAgentEquipment* agent = EquipmentFound(*session, d.Field1.value)) {
    agent->ApplyItemTargetId(ecs::PackedId(d.Field2.value));
  }
}

void RemoteWeaponEventCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  if (IAgentEquipment* agent = EquipmentFound(*session, d.Field1.value)) {
    // The equipment lookup lets this reach the local agent too, so an event about the local player
    // is not filtered out.
    agent->ApplyWeaponEvent(static_cast<uint16_t>(d.Field3.value & 0xFFFF), d.Field2, d.Field4);
  }
}

}  // namespace kestrel::battle::routing
