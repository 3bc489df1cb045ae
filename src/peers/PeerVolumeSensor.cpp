/*
 * Builds the notice of an opponent's sensor at a fixed spot, with the placer chosen by the target
 * device's rule, so both name the same seat for the same players.
 */
#include "peers/PeerVolumeSensor.h"

#include "core/PackedIdUtil.h"
#include "peers/PeerTargetDevice.h"

namespace kestrel::peers {

uint8_t PeerVolumeSensor::Placer(const PeerPlayers& players, uint8_t clientSeat) {
  return PeerTargetDevice::Placer(players, clientSeat);
}

std::shared_ptr<net::BattleMessage363> PeerVolumeSensor::Place(const PeerPlayers& players, uint8_t clientSeat) {
  const uint8_t seat = Placer(players, clientSeat);
  // Seat 0 means no opponent, and the count stays unchanged.
  if (!seat) return nullptr;
  auto notice = std::make_shared<net::BattleMessage363>();
  notice->Data.Field1 = seat;
  notice->Data.ObjectId = PackedIdUtil::Compose(kKind, seat, kIndex, kSlot);
  notice->Data.Field5.value = true;
  notice->Data.Field6.Field1 = ToNet({0, 0, 0});
  notice->Data.Field6.Field2 = ToNet(kAt);
  ++placed_;
  return notice;
}

}  // namespace kestrel::peers
