#include "peers/PeerCharge.h"

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_reports.gen.h"

namespace kestrel::peers {

uint64_t PeerCharge::ObjectId(uint8_t seat) { return PackedIdUtil::Compose(kObjectKind, seat, 0, kChargeItem); }

net::BattleMessage362 PeerCharge::Placement(uint8_t seat, const Point3& at, float yaw) {
  net::BattleMessage362 report;
  report.Data.Field1 = ObjectId(seat);
  report.Data.Field4.Field1 = {net::NetF32(0), net::NetF32(yaw), net::NetF32(0)};
  report.Data.Field4.Field2 = {net::NetF32(at.x), net::NetF32(at.y), net::NetF32(at.z)};
  return report;
}

net::BattleMessage366 PeerCharge::Recall(uint8_t seat) {
  net::BattleMessage366 recall;
  recall.Data.Field1 = ObjectId(seat);
  return recall;
}

void PeerCharge::Plan(double now) {
  if (planned_) return;
  planned_ = true;
  placeAt_ = now + kPlaceAfter;
}

ObjectPlacements::Answer PeerCharge::Step(double now, const PeerPlayers& players, ObjectPlacements& placements) {
  if (recallAt_ >= 0 && now >= recallAt_) return TakeBack(placements);
  if (placeAt_ < 0 || now < placeAt_) return {};
  int clientSide = 0;
  for (const PeerPlayers::Player& p : players.All()) {
    if (!p.simulated) clientSide = p.side;
  }
  for (const PeerPlayers::Player& p : players.All()) {
    if (!p.simulated || !p.alive || p.side != clientSide) continue;
    ObjectPlacements::Answer answer = placements.Place(Placement(p.seat, p.position, p.yaw), p.seat);
    placeAt_ = -1;
    if (!answer.error.empty()) return answer;
    placer_ = p.seat;
    recallAt_ = now + kHoldFor;
    ++placed_;
    return answer;
  }
  return {};  // nobody to place it yet: the next step tries again
}

ObjectPlacements::Answer PeerCharge::TakeBack(ObjectPlacements& placements) {
  if (recallAt_ < 0) return {};
  recallAt_ = -1;
  ObjectPlacements::Answer answer = placements.Recall(Recall(placer_), placer_);
  if (answer.error.empty()) ++recalled_;
  return answer;
}

}  // namespace kestrel::peers
