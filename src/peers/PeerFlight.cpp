#include "peers/PeerFlight.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"

namespace kestrel::peers {

namespace {
// The player's switch to the item of a slot, and its action state, as its client reports them, relayed.
std::shared_ptr<net::BattleMessage511> ItemSwitch(uint8_t seat, uint16_t slot) {
  auto m = std::make_shared<net::BattleMessage511>();
  m->Data.Field1 = seat;
  m->Data.Field2.value = slot;
  return m;
}
std::shared_ptr<net::BattleMessage194> ActionState(uint8_t seat, uint32_t action, float first) {
  auto m = std::make_shared<net::BattleMessage194>();
  m->Data.Field1 = seat;
  m->Data.Field2 = action;
  m->Data.Field3.value = first;
  m->Data.Field4.value = 1.0f;
  return m;
}
}  // namespace

uint64_t PeerFlight::CarId(uint8_t seat) { return PackedIdUtil::Compose(kCarKind, seat, 0, kDroneSlot); }

const PeerPlayers::Player* PeerFlight::PickFlier(const PeerPlayers& players, uint8_t clientSeat) {
  const PeerPlayers::Player* client = nullptr;
  for (const PeerPlayers::Player& p : players.All())
    if (p.seat == clientSeat) client = &p;
  for (const PeerPlayers::Player& p : players.All()) {
    if (p.simulated && p.alive && client && p.side == client->side) return &p;
  }
  return nullptr;
}

PeerFlight::Messages PeerFlight::TakeInHand(PeerPlayers& players, uint8_t clientSeat) {
  const PeerPlayers::Player* picked = PickFlier(players, clientSeat);
  PeerPlayers::Player* flier = picked ? players.Find(picked->seat) : nullptr;
  if (!flier) return {};
  inHandSeat_ = flier->seat;
  // One item in hand at a time: its second slot waits until the drone is back (its grenade went first).
  const double free = launchAt_ + kFlightSeconds + kInHandLead;
  if (flier->switchAt >= 0) flier->switchAt = std::max(flier->switchAt, free);
  flier->switchBackAt = -1;
  players.KeepHandAfterThrow(flier->seat);
  ++counts_.inHand;
  return {ItemSwitch(flier->seat, kDroneSlot)};
}

Point3 PeerFlight::At(double t) const {
  const float f = static_cast<float>(std::clamp(t / kFlightSeconds, 0.0, 1.0));
  return {from_.x + (to_.x - from_.x) * f, kHeight, from_.z + (to_.z - from_.z) * f};
}

PeerFlight::Messages PeerFlight::Launch(double now, PeerPlayers& players, uint8_t clientSeat) {
  const PeerPlayers::Player* flier = PickFlier(players, clientSeat);
  if (!flier) {
    phase_ = Phase::Done;  // nobody to fly it this match
    return {};
  }
  seat_ = flier->seat;
  // Towards the map's middle, from where the flier stands.
  from_ = {flier->position.x, kHeight, flier->position.z};
  const float dx = -from_.x, dz = -from_.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  const float ux = length > 0.01f ? dx / length : 0.0f, uz = length > 0.01f ? dz / length : 1.0f;
  to_ = {from_.x + ux * kFlightDistance, kHeight, from_.z + uz * kFlightDistance};
  yaw_ = std::atan2(ux, uz) * 57.29578f;

  const uint64_t car = CarId(seat_);
  auto placed = std::make_shared<net::BattleMessage91>();
  placed->Data.Field1 = net::NetU64(car);
  placed->Data.Field2.Field1 = ToNet(from_);
  placed->Data.Field2.Field2 = ToNet({0, yaw_, 0});
  Messages out;
  // The drone in hand (unless its lead already put it there), the place action, then the car out.
  if (inHandSeat_ != seat_) {
    Messages taken = TakeInHand(players, clientSeat);
    out.insert(out.end(), taken.begin(), taken.end());
  }
  out.push_back(ActionState(seat_, kPlaceAction, kPlaceSeconds));
  ++counts_.placeActions;
  out.push_back(placed);
  view_.emplace(seat_);
  view_->Placed(car);
  for (auto& m : view_->Switch(car)) out.push_back(std::move(m));
  ++counts_.launched;
  startedAt_ = now;
  nextPoseAt_ = now + kPoseEvery;
  scanned_ = false;
  phase_ = Phase::Flying;
  return out;
}

PeerFlight::Messages PeerFlight::End(bool cutShort, bool hands) {
  Messages out = view_ ? view_->Leave() : Messages{};
  // The take-back action, the car back, and the gun in hand again.
  if (hands) {
    out.push_back(ActionState(seat_, kTakeBackAction, kTakeBackSeconds));
    ++counts_.takeBackActions;
  }
  auto back = std::make_shared<net::BattleMessage95>();
  back->Data.Field1 = net::NetU64(CarId(seat_));
  out.push_back(back);
  if (hands) out.push_back(ItemSwitch(seat_, kGunSlot));
  view_.reset();
  ++counts_.ended;
  if (cutShort) ++counts_.cutShort;
  phase_ = Phase::Done;
  return out;
}

PeerFlight::Messages PeerFlight::Scan(PeerPlayers& players, const Point3& at) {
  scanned_ = true;
  const PeerPlayers::Player* flier = players.Find(seat_);
  auto scan = std::make_shared<net::BattleMessage89>();
  scan->Data.Field1 = seat_;
  scan->Data.Field2 = net::NetU64(CarId(seat_));
  scan->Data.Field3 = ToNet(at);
  for (const PeerPlayers::Player& p : players.All()) {
    if (!p.alive || !flier || p.side == flier->side) continue;
    net::BattleData23 found;
    found.Field1 = p.seat;
    found.Field2 = net::NetString("0");  // the first bone the scan saw
    found.Field3 = ToNet(p.position);
    scan->Data.Field4.Add(found);
    ++counts_.revealed;
  }
  ++counts_.scans;
  return {scan};
}

PeerFlight::Messages PeerFlight::EndNow() { return phase_ == Phase::Flying ? End(true) : Messages{}; }

PeerFlight::Messages PeerFlight::Step(double now, PeerPlayers& players, uint8_t clientSeat) {
  if (phase_ == Phase::Planned && inHandSeat_ == 0) {
    // One item in hand at a time: a flier whose grenade is due before the drone would be back throws first.
    const PeerPlayers::Player* f = PickFlier(players, clientSeat);
    if (f && f->throwAt >= 0 && f->throwAt - PeerPlayers::kThrowLead < launchAt_ + kFlightSeconds + kInHandLead)
      launchAt_ = f->throwAt + kAfterThrow + kInHandLead;
  }
  if (phase_ == Phase::Planned && now >= launchAt_) return Launch(now, players, clientSeat);
  if (phase_ == Phase::Planned && inHandSeat_ == 0 && now >= launchAt_ - kInHandLead)
    return TakeInHand(players, clientSeat);
  if (phase_ != Phase::Flying) return {};
  const PeerPlayers::Player* flier = players.Find(seat_);
  if (!flier || !flier->alive) return End(true, false);
  if (now - startedAt_ >= kFlightSeconds) return End(false);
  if (now < nextPoseAt_) return {};
  nextPoseAt_ = now + kPoseEvery;
  const Point3 at = At(now - startedAt_);
  auto pose = std::make_shared<net::BattleMessage93>();
  pose->Data.Field1 = seat_;
  pose->Data.Field2 = net::NetU64(CarId(seat_));
  pose->Data.Field3 = net::NetF32(at.x);
  pose->Data.Field4 = net::NetF32(at.y);
  pose->Data.Field5 = net::NetF32(at.z);
  pose->Data.Field6 = net::NetF32(yaw_);  // the car's body
  pose->Data.Field7 = net::NetF32(0);     // its camera's pitch,
  pose->Data.Field8 = net::NetF32(yaw_);  // yaw
  pose->Data.Field9 = net::NetF32(0);     // and roll
  ++counts_.poses;
  if (!scanned_ && now - startedAt_ >= kScanAfter) {
    Messages out = Scan(players, at);
    out.insert(out.begin(), pose);
    return out;
  }
  return {pose};
}

}  // namespace kestrel::peers
