/*
 * Holds one planned shot at a car until its time comes, then picks the shooter from the players as
 * they stand at that moment. dueAt_ below zero means no shot is pending; car_ is set and cleared
 * together with it. Whatever cancels a shot goes through LetGo, which counts it once.
 */
#include "peers/PeerCarShot.h"

#include <memory>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"

namespace kestrel::peers {

std::shared_ptr<net::IBattleMessage> PeerCarShot::Take(uint64_t car, uint8_t seat, uint8_t reason) {
  auto m = std::make_shared<net::BattleMessage96>();
  m->Data.Field1 = net::NetU64(car);
  m->Data.Field2 = seat;
  m->Data.Field3 = reason;
  return m;
}

std::shared_ptr<net::IBattleMessage> PeerCarShot::UsedUp(uint64_t car) {
  auto m = std::make_shared<net::BattleMessage138>();
  // Owner and slot are unpacked from the car's id and packed again with the other two parts zero.
  m->Data.Field1 = net::NetU64(PackedIdUtil::Compose(0, PackedIdUtil::GetOwner(car), 0, PackedIdUtil::GetSlot(car)));
  return m;
}

void PeerCarShot::Plan(uint64_t car, double now) {
  if (used_ || car == 0) return;
  // Stays set even when the shot is let go, so a match gets no second try.
  used_ = true;
  car_ = car;
  dueAt_ = now + kShotAfter;
}

void PeerCarShot::LetGo() {
  if (dueAt_ < 0) return;
  dueAt_ = -1;
  car_ = 0;
  ++counts_.letGo;
}

void PeerCarShot::TakenBack(uint64_t car) {
  if (car != 0 && car == car_) LetGo();
}

void PeerCarShot::EndNow() { LetGo(); }

PeerCarShot::Messages PeerCarShot::Step(double now, const PeerPlayers& players, uint8_t clientSeat) {
  if (dueAt_ < 0 || now < dueAt_) return {};
  const PeerPlayers::Player* client = nullptr;
  for (const PeerPlayers::Player& p : players.All())
    if (p.seat == clientSeat) client = &p;
  const PeerPlayers::Player* shooter = nullptr;
  float nearest = 0;
  for (const PeerPlayers::Player& p : players.All()) {
    // Without the client's player nobody qualifies, and the shot is let go below.
    if (!client || !p.simulated || !p.alive || p.side == client->side) continue;
    const float d = GroundDistance(p.position, client->position);
    // On equal distances the player listed first stays the shooter.
    if (!shooter || d < nearest) shooter = &p, nearest = d;
  }
  if (!shooter) {
    LetGo();
    return {};
  }
  const uint64_t car = car_;
  dueAt_ = -1;
  car_ = 0;
  ++counts_.shot;
  ++counts_.usedUp;
  return {Take(car, shooter->seat, kShotReason), UsedUp(car)};
}

}  // namespace kestrel::peers
