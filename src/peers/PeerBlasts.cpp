#include "peers/PeerBlasts.h"

#include <algorithm>
#include <cmath>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "peers/MapWalls.h"
#include "peers/ObjectAnswers.h"

namespace kestrel::peers {

namespace {
constexpr float kChestHeight = 1.2f;
// The blast's centre is taken above where the object lies: the floor under it and a low cover beside it
// (the map's crates and dock are 0.6 to 1.2 m) shelter nobody standing; a wall does.
constexpr float kBlastLift = 0.7f;
constexpr uint16_t kGunSlot = 1;

Point3 Minus(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Length(const Point3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
Point3 Chest(const Point3& feet) { return {feet.x, feet.y + kChestHeight, feet.z}; }

std::shared_ptr<net::BattleMessage511> ItemSwitch(uint8_t seat, uint16_t slot) {
  auto m = std::make_shared<net::BattleMessage511>();
  m->Data.Field1 = seat;
  m->Data.Field2.value = slot;
  return m;
}

bool IsGrenade(uint64_t id) { return PackedIdUtil::GetKind(id) == PeerBlasts::kObjectKind; }
}  // namespace

PeerPlayers::Messages PeerPlayers::ClientBlast(const Point3& at, float reach, int& sheltered) {
  for (const Player& p : players_) {
    if (!p.simulated) return Blast(p.seat, at, reach, sheltered);
  }
  return {};
}

PeerPlayers::Messages PeerPlayers::Blast(uint8_t throwerSeat, const Point3& at, float reach, int& sheltered) {
  Player* own = Find(throwerSeat);
  if (!own) return {};
  const Point3 centre{at.x, at.y + kBlastLift, at.z};
  Messages out;
  for (Player& p : players_) {
    if (!p.alive || p.side == own->side) continue;
    const Point3 chest = Chest(p.position);
    const Point3 to = Minus(chest, centre);
    const float distance = Length(to);
    if (distance > reach) continue;
    if (walls_ && walls_->Blocks(centre, chest)) {
      ++sheltered;
      continue;
    }
    const Point3 direction =
        distance > 1e-4f ? Point3{to.x / distance, to.y / distance, to.z / distance} : Point3{0, 1, 0};
    const bool mayKill = p.simulated || now_ >= spareClientUntil_;
    for (auto& m : Fire(*own, p, centre, direction, false, mayKill)) out.push_back(std::move(m));
  }
  return out;
}

Point3 PeerBlasts::Centre(const net::BattleMessage438& report) {
  const Point3 at = FromNet(report.Data.Field1.Field2.Field2);
  return {at.x, at.y + kBlastLift, at.z};
}

uint64_t PeerBlasts::ObjectId(uint8_t seat, uint32_t count) {
  return PackedIdUtil::Compose(kObjectKind, seat, count, kItemSlot);
}

PeerBlasts::Messages PeerBlasts::Launched(const net::BattleMessage200& report) {
  const uint64_t id = report.Data.ObjectId.value;
  if (!IsGrenade(id)) return {};
  ++counts_.clientThrows;
  out_.push_back(Out{id, static_cast<uint8_t>(PackedIdUtil::GetOwner(id) & 0xFF), false, {}, -1, -1, true});
  return {ThrowTaken(report, kUses > 0 ? kUses - 1 : 0)};
}

PeerBlasts::Messages PeerBlasts::WentOff(const net::BattleMessage438& report, PeerPlayers& players, double now) {
  const uint64_t id = report.Data.Field1.ObjectId.value;
  if (!IsGrenade(id) || std::find(goneOff_.begin(), goneOff_.end(), id) != goneOff_.end()) return {};
  goneOff_.push_back(id);
  ++counts_.clientGoOffs;
  const Point3 at = FromNet(report.Data.Field1.Field2.Field2);
  const int hitsBefore = players.GetCounts().hits;
  Messages hits = players.ClientBlast(at, kBlastReach, counts_.sheltered);
  counts_.playersHit += players.GetCounts().hits - hitsBefore;
  for (Out& o : out_) {
    if (o.id == id) o.removeAt = now + kRemoveAfter;
  }
  return hits;
}

void PeerBlasts::Plan(double now) {
  if (planned_) return;
  planned_ = true;
  throwAt_ = now + kThrowAfter;
}

PeerBlasts::Messages PeerBlasts::Throw(const PeerPlayers::Player& thrower, const PeerPlayers::Player& target,
                                       double now) {
  ++counts_.peerThrows;
  const uint64_t id = ObjectId(thrower.seat, static_cast<uint32_t>(counts_.peerThrows));
  const Point3 from = Chest(thrower.position);
  const float flight = static_cast<float>(kFlight);
  // Straight at the target's feet, with the lift that the flight's time takes.
  const Point3 velocity{(target.position.x - from.x) / flight,
                        0.5f * 9.81f * flight + (target.position.y - from.y) / flight,
                        (target.position.z - from.z) / flight};
  Messages messages;
  messages.push_back(ItemSwitch(thrower.seat, kItemSlot));
  auto thrown = std::make_shared<net::BattleMessage432>();
  thrown->Data.Field1 = thrower.seat;
  thrown->Data.Field2.value = true;
  thrown->Data.Field3.ObjectId = id;
  thrown->Data.Field3.Field2.Field1 = ToNet({0, thrower.yaw, 0});
  thrown->Data.Field3.Field2.Field2 = ToNet(from);
  thrown->Data.Field3.Field3 = ToNet(velocity);
  messages.push_back(thrown);
  // The throw's action, as its client reports it, and the gun back once the throw has run: a switch
  // at once would cut the throw short.
  messages.push_back(PeerPlayers::ThrowActionOf(thrower.seat));
  gunBack_.push_back({thrower.seat, now + PeerPlayers::kThrowSeconds});
  out_.push_back(Out{id, thrower.seat, true, target.position, now + kFlight, -1, false});
  return messages;
}

// The owner's go-off report as the server relays it to the others: the object where it went off, still.
std::shared_ptr<net::IBattleMessage> PeerBlasts::GoOffRelay(uint64_t id, const Point3& at) {
  auto relay = std::make_shared<net::BattleMessage439>();
  relay->Data.Field1.ObjectId = id;
  relay->Data.Field1.Field2.Field1 = ToNet({0, 0, 0});
  relay->Data.Field1.Field2.Field2 = ToNet(at);
  relay->Data.Field1.Field3 = ToNet({0, 0, 0});
  return relay;
}

PeerBlasts::Messages PeerBlasts::Step(double now, PeerPlayers& players, const Carries& carries) {
  Messages messages;
  if (throwAt_ >= 0 && now >= throwAt_) {
    // The first living one of the client's opponents with the grenade and an enemy in sight throws at the
    // nearest such: a kit without it has no item to switch to.
    int clientSide = 0;
    for (const PeerPlayers::Player& p : players.All()) {
      if (!p.simulated) clientSide = p.side;
    }
    const PeerPlayers::Player* thrower = nullptr;
    const PeerPlayers::Player* target = nullptr;
    for (const PeerPlayers::Player& p : players.All()) {
      if (thrower || !p.simulated || !p.alive || p.side == clientSide || (carries && !carries(p))) continue;
      float nearest = 0;
      for (const PeerPlayers::Player& q : players.All()) {
        if (!q.alive || q.side == p.side || !players.InSight(p, q)) continue;
        const float d = Length(Minus(q.position, p.position));
        if (!target || d < nearest) {
          target = &q;
          nearest = d;
        }
      }
      if (target) thrower = &p;
    }
    if (thrower) {
      throwAt_ = -1;
      messages = Throw(*thrower, *target, now);
    }
  }
  for (GunBack& g : gunBack_) {
    if (now < g.at) continue;
    g.at = -1;
    const PeerPlayers::Player* p = players.Find(g.seat);
    if (p && p->alive) messages.push_back(ItemSwitch(g.seat, kGunSlot));
  }
  gunBack_.erase(std::remove_if(gunBack_.begin(), gunBack_.end(), [](const GunBack& g) { return g.at < 0; }),
                 gunBack_.end());
  for (Out& o : out_) {
    if (o.peers && !o.landed && now >= o.landAt) {
      o.landed = true;
      o.goOffAt = now + kGoOffAfterRest;
      o.removeAt = now + kLinger;
      ++counts_.peerLandings;
      auto land = std::make_shared<net::BattleMessage184>();
      land->Data.Field1 = o.id;
      land->Data.Field3 = ToNet(o.landing);
      messages.push_back(land);
    }
  }
  for (Out& o : out_) {
    if (!o.peers || o.goOffAt < 0 || now < o.goOffAt) continue;
    // At rest it goes off: the others hear it, and the server decides the blast's hits.
    o.goOffAt = -1;
    ++counts_.peerGoOffs;
    messages.push_back(GoOffRelay(o.id, o.landing));
    const int hitsBefore = players.GetCounts().hits;
    for (auto& m : players.Blast(o.seat, o.landing, kBlastReach, counts_.sheltered)) messages.push_back(std::move(m));
    counts_.peerBlastHits += players.GetCounts().hits - hitsBefore;
  }
  counts_.removed += TakeOutDue(out_, now, messages);
  return messages;
}

PeerBlasts::Messages PeerBlasts::RemoveAll() {
  Messages messages;
  // The next round places every player with its gun in hand.
  gunBack_.clear();
  counts_.removed += TakeOutAll(out_, messages);
  return messages;
}

}  // namespace kestrel::peers
