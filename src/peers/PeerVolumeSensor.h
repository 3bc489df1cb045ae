#pragma once
// The sensor's match: when the first round's play begins, an opponent has its
// sensor standing on the mount volume across the yard's first doorway, in the
// client's way; the client sees the device in its owner's first launch slot.
// The match thread only.

#include <cstdint>
#include <memory>

#include "net/battle/messages/messages_notices.gen.h"
#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerVolumeSensor {
 public:
  /// The device's id: kind 15, its owner's first launch slot, the sensor item's slot.
  static constexpr uint32_t kKind = 15;
  static constexpr uint32_t kIndex = 0;
  static constexpr uint32_t kSlot = 7;
  /// The doorway's mount volume, ahead of the client's spawn.
  static constexpr Point3 kAt{0.0f, 0.0f, 1.6f};
  /// The sample character whose kit carries the sensor: the client plays it, and so does the placer, whose
  /// item the device belongs to.
  static constexpr int32_t kCharacter = 8800;
  /// The placer: the first player of the other side than the client's; 0 for none.
  static uint8_t Placer(const PeerPlayers& players, uint8_t clientSeat);

  /// The notice of the opponent's sensor; null without an opponent.
  std::shared_ptr<net::BattleMessage363> Place(const PeerPlayers& players, uint8_t clientSeat);
  int GetPlaced() const { return placed_; }

 private:
  int placed_ = 0;
};

}  // namespace kestrel::peers
