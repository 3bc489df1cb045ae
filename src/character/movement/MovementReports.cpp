/*
 * Turns a queued movement report into one call on the battle request sender. SendPending empties
 * the slot and calls Send, which finds the sender, takes the agent's pose at that moment and
 * passes both to the report's own SendTo. Each SendTo then lays out its fields in the argument
 * order of its request.
 */
#include "character/movement/MovementReports.h"

#include "battle/RequestSender.h"
#include "character/core/Character.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {

void MovementReport::Send(LocalCharacterAgent& agent) {
  // The cast yields null when there is no sender or it is of another type; the report is then
  // dropped, not retried, because SendPending has already cleared the slot.
  auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
  Character* c = agent.GetCharacterRef();
  if (!sender || !c) return;
  SendTo(*sender, Pose{agent.GetPosition(), c->GetLastPosition()}, agent);
}

void StateCodeReport::SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent& agent) {
  if (Code == 0) return;
  // The motion state is read at sending, not when the code was queued. The character needs no
  // check here because Send has already made it.
  s.SendMessage3(p.Position, p.Sync, Code, agent.GetCharacterRef()->GetMotionState());
}

void ClimbReport::SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) {
  s.SendMessage5(p.Position, p.Sync, Target);
}

void VaultReport::SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) {
  s.SendMessage7(p.Position, p.Sync, Point0, Point1, Point2);
}

void RopeReport::SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) {
  // Kind is cut to its low eight bits, so 256 would go out as 0.
  s.SendMessage9(static_cast<uint32_t>(GroupId), p.Position, p.Sync, AttachPoint, ThrowPoint, Height, Yaw,
                 static_cast<uint8_t>(Kind));
}

void RopeEntryReport::SendTo(battle::RequestSender& s, const Pose&, LocalCharacterAgent&) {
  s.SendMessage11(static_cast<uint8_t>(Motion), PointA, PointB, Yaw);
}

void RopeExitReport::SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) {
  s.SendMessage13(p.Position, p.Sync, Motion, Point);
}

void RopeFlipReport::SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) {
  s.SendMessage15(p.Position, p.Sync, Motion);
}

void WindowEntryReport::SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) {
  s.SendMessage17(static_cast<uint32_t>(RopeId), p.Position, p.Sync, Motion, Point, SecondPoint);
}

void WindowEntryFinalReport::SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) {
  battle::RequestSender::PoseTail tail;
  tail.vector1 = Start;
  tail.rotation1 = OrientationA;
  tail.rotation2 = OrientationB;
  tail.vector2 = Velocity;
  // Aim starts as four zeros, while both orientations start as identity, so a report whose Aim was
  // not filled sends zeros here.
  tail.rotation3 = engine::Quaternion{Aim[0], Aim[1], Aim[2], Aim[3]};
  s.SendMessage25(Kind, p.Position, p.Sync, Duration, tail);
}

void IntPairReport::SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) {
  // A keeps its 32 bits, so -1 goes out as 4294967295, while B keeps only the low eight: 300
  // becomes 44.
  s.SendMessage29(p.Position, p.Sync, static_cast<uint32_t>(A), static_cast<uint8_t>(B));
}

void PointValueReport::SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) {
  s.SendMessage35(p.Position, p.Sync, Point, Value, Number);
}

void IntReport::SendTo(battle::RequestSender& s, const Pose& p, LocalCharacterAgent&) {
  s.SendMessage65(p.Position, p.Sync, static_cast<uint32_t>(Value));
}

void MovementReports::SendPending(LocalCharacterAgent& agent) {
  MovementReport* report = pending_;
  // Cleared before sending, so a report set while Send runs stays in the slot for the next call
  // instead of being wiped.
  pending_ = nullptr;
  if (report) report->Send(agent);
}

}  // namespace kestrel::character
