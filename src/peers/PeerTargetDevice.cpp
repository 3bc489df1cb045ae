/*
 * Puts an opponent's device out for the client to work on and checks the client's reports against
 * it. Place composes the device's id into device_, which is zero until then and is not cleared
 * afterwards. Hear and Contest both read it, so works are counted or set back only after a Place
 * that found an opponent.
 */
#include "peers/PeerTargetDevice.h"

#include "core/PackedIdUtil.h"
#include "peers/ObjectAnswers.h"

namespace kestrel::peers {

uint8_t PeerTargetDevice::Placer(const PeerPlayers& players, uint8_t clientSeat) {
  const PeerPlayers::Player* client = nullptr;
  for (const PeerPlayers::Player& p : players.All())
    if (p.seat == clientSeat) client = &p;
  if (!client) return 0;
  for (const PeerPlayers::Player& p : players.All())
    if (p.side != client->side) return p.seat;
  return 0;
}

std::shared_ptr<net::BattleMessage363> PeerTargetDevice::Place(const PeerPlayers& players, uint8_t clientSeat) {
  if (const uint8_t seat = Placer(players, clientSeat)) {
    device_ = PackedIdUtil::Compose(kKind, seat, 1, kSlot);
    ++counts_.placed;
    return DeviceOut(seat, device_, kAt);
  }
  return nullptr;
}

void PeerTargetDevice::Hear(const net::BattleMessage463& event, std::string& warning) {
  if (event.Data.Field1.value != kWorkEvent) return;
  const auto& ints = event.Data.Field2.IntArgs;
  // Kind 2 [1] is a device tool's pose; [0] ends a work.
  if (!ints || ints->GetCount() != 1 || ints->Items()[0].value != 0) return;
  if (!device_) {
    ++counts_.refused;
    warning = "the client finished working a device while none of the server's stands";
    return;
  }
  ++counts_.worked;
}

// The contested count doubles as the latch: the first 2 with a device out returns 3, and a later 2
// returns nothing.
std::optional<uint8_t> PeerTargetDevice::Contest(int value) {
  if (value != kWorking || !device_ || counts_.contested > 0) return std::nullopt;
  ++counts_.contested;
  return kPlaced;
}

}  // namespace kestrel::peers
