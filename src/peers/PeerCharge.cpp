/*
 * Builds the messages for one charge's placing and recall, and times them through Step. The shared
 * ObjectPlacements decides whether each is accepted; only then are the player's device reports put
 * in front of its answer. placeAt_ and recallAt_ are the two pending times, below zero when
 * nothing is due, and placing sets the recall's. The seat that placed is remembered, because the
 * recall must name the same player.
 */
#include "peers/PeerCharge.h"

#include "core/PackedIdUtil.h"
#include <cmath>
#include <memory>

#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_reports.gen.h"

namespace kestrel::peers {

// The id has no running count, so a seat's charge has the same id at placing and at recall.
uint64_t PeerCharge::ObjectId(uint8_t seat) { return PackedIdUtil::Compose(kObjectKind, seat, 0, kChargeItem); }

net::BattleMessage362 PeerCharge::Placement(uint8_t seat, const Point3& at, float yaw) {
  return ObjectPlacements::PlacementReport(ObjectId(seat), {at.x, at.y, at.z}, yaw);
}

net::BattleMessage366 PeerCharge::Recall(uint8_t seat) {
  net::BattleMessage366 recall;
  recall.Data.Field1 = ObjectId(seat);
  return recall;
}

net::BattleMessage361 PeerCharge::DeployRelay(uint8_t seat, const Point3& at, float yaw) {
  // Turns degrees straight into half the angle in radians, as a quaternion needs: a yaw of 90
  // gives sine and cosine of 45 degrees, about 0.707 each.
  constexpr float kHalfRadians = 3.14159265f / 360.0f;
  const net::NetVector3 where{net::NetF32(at.x), net::NetF32(at.y), net::NetF32(at.z)};
  const net::NetQuaternion facing{net::NetF32(0), net::NetF32(std::sin(yaw * kHalfRadians)), net::NetF32(0),
                                  net::NetF32(std::cos(yaw * kHalfRadians))};
  net::BattleMessage361 relay;
  relay.Data.Field1 = seat;
  relay.Data.Field2 = kChargeItem;
  relay.Data.Field6 = 1;
  relay.Data.Field7.Field2 = where;
  relay.Data.Field7.Field3 = facing;
  relay.Data.Field7.Field5 = where;
  relay.Data.Field7.Field6 = facing;
  return relay;
}

net::BattleMessage192 PeerCharge::DeployPhaseRelay(uint8_t seat) {
  net::BattleMessage192 relay;
  relay.Data.PlayerId = seat;
  relay.Data.Field2.value = kChargeItem;
  relay.Data.Field3 = kDeployPhaseCode;
  return relay;
}

net::BattleMessage385 PeerCharge::RecalledReport(uint8_t seat) {
  net::BattleMessage385 report;
  report.Data.Field1 = seat;
  report.Data.Field2 = kChargeItem;
  report.Data.Field3 = 3;
  report.Data.Field4 = net::NetU64(ObjectId(seat));
  return report;
}

net::BattleMessage385 PeerCharge::AimReport(uint8_t seat, const Point3& at, float yaw) {
  net::BattleMessage385 report;
  report.Data.Field1 = seat;
  report.Data.Field2 = kChargeItem;
  report.Data.Field3 = 1;
  net::NetVectorPairC pose;
  // The angles go out in degrees here, yaw in the middle, not as the quaternion the deploy relay
  // uses.
  pose.Field1 = net::NetVector3{net::NetF32(0), net::NetF32(yaw), net::NetF32(0)};
  pose.Field2 = net::NetVector3{net::NetF32(at.x), net::NetF32(at.y), net::NetF32(at.z)};
  report.Data.Field5 = pose;
  return report;
}

net::BattleMessage385 PeerCharge::AimEndedReport(uint8_t seat) {
  net::BattleMessage385 report;
  report.Data.Field1 = seat;
  report.Data.Field2 = kChargeItem;
  report.Data.Field3 = 2;
  return report;
}

const PeerPlayers::Player* PeerCharge::Placer(const PeerPlayers& players) {
  int clientSide = 0;
  for (const PeerPlayers::Player& p : players.All()) {
    // The one player not simulated is taken as the client; its side decides who may place.
    if (!p.simulated) clientSide = p.side;
  }
  for (const PeerPlayers::Player& p : players.All()) {
    if (p.simulated && p.alive && p.side == clientSide) return &p;
  }
  return nullptr;
}

void PeerCharge::Precede(ObjectPlacements::Answer& answer, std::shared_ptr<net::IBattleMessage> report) {
  // A refused request changed nothing the client should hear of, so no device report goes with it.
  if (!answer.error.empty()) return;
  answer.messages.insert(answer.messages.begin(), std::move(report));
  ++deviceReports_;
}

void PeerCharge::Plan(double now) {
  if (planned_) return;
  planned_ = true;
  placeAt_ = now + kPlaceAfter;
}

ObjectPlacements::Answer PeerCharge::Step(double now, const PeerPlayers& players, ObjectPlacements& placements) {
  if (recallAt_ >= 0 && now >= recallAt_) return TakeBack(placements);
  if (placeAt_ < 0) return {};
  const PeerPlayers::Player* p = Placer(players);
  // aimer_ lets the preview go out once, within the last second before the placing. If no Step
  // falls in that second, the charge is placed without one.
  if (aiming_ && !aimer_ && p && now >= placeAt_ - kAimLead && now < placeAt_) {
    // The aim preview stands where the charge will go.
    aimer_ = p->seat;
    ObjectPlacements::Answer answer;
    answer.messages.push_back(std::make_shared<net::BattleMessage385>(AimReport(p->seat, p->position, p->yaw)));
    ++deviceReports_;
    return answer;
  }
  if (now < placeAt_) return {};
  if (!p) return {};  // nobody to place it yet: the next step tries again
  ObjectPlacements::Answer answer = placements.Place(Placement(p->seat, p->position, p->yaw), p->seat);
  // Cleared before the error is looked at, so a refused placing is not tried again.
  placeAt_ = -1;
  if (!answer.error.empty()) return answer;
  // The deploy's start, then its halfway phase, ahead of the notice; the aim ends before them.
  Precede(answer, std::make_shared<net::BattleMessage192>(DeployPhaseRelay(p->seat)));
  // Each call inserts at the front, so the last one added is heard first: 385 if there was an aim,
  // then 361, 192 and the notice.
  Precede(answer, std::make_shared<net::BattleMessage361>(DeployRelay(p->seat, p->position, p->yaw)));
  // Names the seat that aimed, which may differ from the placer if that player died in between.
  if (aimer_) Precede(answer, std::make_shared<net::BattleMessage385>(AimEndedReport(aimer_)));
  placer_ = p->seat;
  // With play starting at 0 and prompt steps, the aim shows at 1.0, the charge stands at 2.0 and
  // is recalled at 6.0.
  recallAt_ = now + kHoldFor;
  ++placed_;
  return answer;
}

ObjectPlacements::Answer PeerCharge::TakeBack(ObjectPlacements& placements) {
  // Nothing is placed, or it was already taken back, so a round's end may call this at any time.
  if (recallAt_ < 0) return {};
  recallAt_ = -1;
  ObjectPlacements::Answer answer = placements.Recall(Recall(placer_), placer_);
  if (answer.error.empty()) ++recalled_;
  Precede(answer, std::make_shared<net::BattleMessage385>(RecalledReport(placer_)));
  return answer;
}

}  // namespace kestrel::peers
