#include "peers/PeerBarricade.h"

#include <cmath>

#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "peers/PeerSupplyPack.h"

namespace kestrel::peers {

namespace {

float Distance2(const Point3& a, const Point3& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return x * x + y * y + z * z;
}

/// The living peer player nearest to the point who passes the test; null for none.
template <class Test>
const PeerPlayers::Player* Nearest(const PeerPlayers& players, const Point3& at, Test test) {
  const PeerPlayers::Player* best = nullptr;
  for (const PeerPlayers::Player& p : players.All()) {
    if (!p.simulated || !p.alive || !test(p)) continue;
    if (!best || Distance2(p.position, at) < Distance2(best->position, at)) best = &p;
  }
  return best;
}

}  // namespace

bool PeerBarricade::Builds(const PeerPlayers& players, const PeerPlayers::Player& p) {
  return p.simulated && p.side != 0 && p.side == players.ClientSide() && p.seat != PeerSupplyPack::Carrier(players);
}

uint8_t PeerBarricade::Breaker(const PeerPlayers& players) {
  for (const PeerPlayers::Player& p : players.All())
    if (p.simulated && p.side != 0 && p.side != players.ClientSide()) return p.seat;
  return 0;
}

bool PeerBarricade::InReach(const Point3& at, const MapWalls::Slot& slot) {
  const float x = at.x - slot.position.x, z = at.z - slot.position.z;
  return x * x + z * z <= kReach * kReach;
}

void PeerBarricade::Plan(double now) {
  if (planned_) return;
  planned_ = true;
  putUpAt_ = now + kPutUpAfter;
}

PeerBarricade::Messages PeerBarricade::Step(double now, PeerPlayers& players,
                                            const std::vector<MapWalls::Slot>& slots) {
  if (breakAt_ >= 0 && now >= breakAt_) return BreakNow(players);
  if (putUpAt_ < 0 || now < putUpAt_ || slots.empty()) return {};
  // The client's mate with the board nearest to any slot boards that slot up.
  const PeerPlayers::Player* builder = nullptr;
  const MapWalls::Slot* chosen = nullptr;
  for (const MapWalls::Slot& slot : slots) {
    const PeerPlayers::Player* p = Nearest(players, slot.position, [&](const PeerPlayers::Player& q) {
      return Builds(players, q);
    });
    if (p && (!builder || Distance2(p->position, slot.position) < Distance2(builder->position, chosen->position))) {
      builder = p;
      chosen = &slot;
    }
  }
  if (!builder) return {};  // nobody to build it yet: the next step tries again
  if (!InReach(builder->position, *chosen)) {
    // Too far to reach the opening: refused; it walks up to the slot, and a later step tries again.
    if (refused_ != builder->seat) ++outOfReach_;
    refused_ = builder->seat;
    const float x = builder->position.x - chosen->position.x, z = builder->position.z - chosen->position.z;
    const float length = std::sqrt(x * x + z * z);
    players.Steer(builder->seat, {chosen->position.x + x / length * kStandOff, builder->position.y,
                                  chosen->position.z + z / length * kStandOff});
    return {};
  }
  // Nobody puts a board up across a player standing in the opening: a later step tries again.
  for (const PeerPlayers::Player& p : players.All()) {
    if (&p == builder || !p.alive) continue;
    const float x = p.position.x - chosen->position.x, z = p.position.z - chosen->position.z;
    if (x * x + z * z <= kClearance * kClearance) return {};
  }
  refused_ = 0;
  putUpAt_ = -1;
  slot_ = *chosen;
  builderSide_ = builder->side;
  breakAt_ = now + kBreakAfter;
  ++putUp_;
  // The builder's board action on the opening, as its client reports it, before the slot's stage.
  auto report = std::make_shared<net::BattleMessage30>();
  report->Data.PlayerId = builder->seat;
  report->Data.CharacterPositions.Field1 = ToNet(builder->position);
  report->Data.CharacterPositions.Field2 = ToNet(builder->position);
  report->Data.Field3 = static_cast<uint32_t>(slot_.id);
  report->Data.Field4 = kPlaceReport;
  auto stage = std::make_shared<net::BattleMessage48>();
  stage->Data.Field1 = static_cast<uint32_t>(slot_.id);
  stage->Data.Field2 = net::NetU64(static_cast<uint64_t>(builder->seat) << 32);
  stage->Data.Field3 = kFrontBoard;
  return {report, stage};
}

PeerBarricade::Messages PeerBarricade::BreakNow(const PeerPlayers& players) {
  if (breakAt_ < 0) return {};
  breakAt_ = -1;
  const uint8_t reporter = breakReports_ ? Breaker(players) : 0;
  const PeerPlayers::Player* breaker = Nearest(players, slot_.position, [&](const PeerPlayers::Player& p) {
    return reporter ? p.seat == reporter : p.side != builderSide_;
  });
  ++broken_;
  Messages out;
  const Point3 at = breaker ? breaker->position : slot_.position;
  if (reporter && breaker) {
    // The breaker's board action on the opening, as its client reports it, before the board goes down.
    auto report = std::make_shared<net::BattleMessage30>();
    report->Data.PlayerId = breaker->seat;
    report->Data.CharacterPositions.Field1 = ToNet(at);
    report->Data.CharacterPositions.Field2 = ToNet(at);
    report->Data.Field3 = static_cast<uint32_t>(slot_.id);
    report->Data.Field4 = kBreakReport;
    out.push_back(report);
    ++breaksReported_;
  }
  auto broken = std::make_shared<net::BattleMessage454>();
  broken->Data.Field1 = static_cast<uint32_t>(slot_.id);
  broken->Data.Field2 = {net::NetF32(at.x), net::NetF32(at.y), net::NetF32(at.z)};
  out.push_back(broken);
  return out;
}

}  // namespace kestrel::peers
