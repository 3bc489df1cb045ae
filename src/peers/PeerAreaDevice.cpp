/*
 * Keeps at most one server-made object in the world, with out_ holding its id. Place picks the
 * client's player and an opponent, works out the pose and remembers the id; EndNow sends the
 * removal for that id and clears it. Until then further Place calls return nothing.
 */
#include "peers/PeerAreaDevice.h"

#include <cmath>

#include "net/battle/messages/messages_notices.gen.h"

namespace kestrel::peers {

PeerAreaDevice::Messages PeerAreaDevice::Place(const PeerPlayers& players, int round) {
  if (out_) return {};
  const PeerPlayers::Player* client = nullptr;
  const PeerPlayers::Player* owner = nullptr;
  for (const PeerPlayers::Player& p : players.All()) {
    if (!p.simulated) client = &p;
  }
  if (!client) return {};
  for (const PeerPlayers::Player& p : players.All()) {
    if (p.simulated && p.alive && p.side != client->side) {
      owner = &p;
      break;
    }
  }
  if (!owner) return {};
  // Behind the owner on the line from the client's player; straight ahead of the owner when both stand on one spot.
  float dx = owner->position.x - client->position.x;
  float dz = owner->position.z - client->position.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  // Avoids dividing by a length near zero. Otherwise, with the client at (0, 0) and the owner at
  // (3, 4), the direction is (0.6, 0.8) and the device stands at (6, 8).
  if (length < 0.01f) {
    dx = 0, dz = 1;
  } else {
    dx /= length, dz /= length;
  }
  // The mask keeps a large round number out of the seat's bits. Seat 3 in round 2 gives
  // 0x0800000300020000.
  const uint64_t id = (kObjectKind << 54) | (static_cast<uint64_t>(owner->seat) << 32) |
                      (static_cast<uint64_t>(round & 0xFFFF) << 16);
  auto made = std::make_shared<net::BattleMessage462>();
  made->Data.Field1 = id;
  made->Data.Field2 = kRow;
  made->Data.Field3 = static_cast<uint8_t>(owner->side);
  made->Data.Field4.Field1 = ToNet({0, owner->yaw, 0});
  made->Data.Field4.Field2 =
      ToNet({owner->position.x + dx * kBehind, owner->position.y, owner->position.z + dz * kBehind});
  out_ = id;
  ++counts_.made;
  return {made};
}

PeerAreaDevice::Messages PeerAreaDevice::EndNow() {
  if (!out_) return {};
  auto removal = std::make_shared<net::BattleMessage368>();
  removal->Data.Field1 = *out_;
  removal->Data.Field2 = kTakenOut;
  out_.reset();
  ++counts_.removed;
  return {removal};
}

}  // namespace kestrel::peers
