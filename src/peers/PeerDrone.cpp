/*
 * Tracks which cars are out and which one the player looks through, and turns changes of view into
 * interaction messages. A car has to be registered through Placed before Switch accepts it;
 * viewed_ is 0 while none is viewed.
 */
#include "peers/PeerDrone.h"

#include "net/battle/messages/messages_events.gen.h"

namespace kestrel::peers {

void PeerDrone::Placed(uint64_t car) {
  if (car == 0) return;
  // A car reported twice is counted once.
  if (cars_.insert(car).second) ++placed_;
}

std::shared_ptr<net::IBattleMessage> PeerDrone::Interaction(uint64_t car, uint8_t state, bool release) const {
  auto m = std::make_shared<net::BattleMessage87>();
  m->Data.Field1 = seat_;
  m->Data.Field2 = net::NetU64(car);
  m->Data.Field3 = net::NetEnum<net::NetU8, net::BattleMessage87Enum>(state);
  m->Data.Field4.value = release;
  return m;
}

PeerDrone::Messages PeerDrone::Switch(uint64_t car) {
  if (car == 0 || car == viewed_) return {};
  if (!cars_.contains(car)) {
    ++unknown_;
    return {};
  }
  Messages out;
  // Looking through another car ends the interaction with the one before.
  if (viewed_ != 0) out.push_back(Interaction(viewed_, kEnded, false));
  viewed_ = car;
  ++views_;
  out.push_back(Interaction(car, kControlled, false));
  return out;
}

PeerDrone::Messages PeerDrone::Leave() {
  if (viewed_ == 0) return {};
  const uint64_t car = viewed_;
  // Cleared so that a second Leave sends nothing.
  viewed_ = 0;
  ++leaves_;
  return {Interaction(car, kEnded, true)};
}

void PeerDrone::TakenBack(uint64_t car) {
  cars_.erase(car);
  // The view is dropped without a message, so a Leave afterwards is silent too.
  if (car == viewed_) viewed_ = 0;
}

}  // namespace kestrel::peers
