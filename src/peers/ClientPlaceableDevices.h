#pragma once
// The placeable device kit's notice match: when the first round's play begins
// the server announces two devices of the client's placeable item (kind 24)
// already out in front of its player (363), as it does for a client that
// comes back to a battle it had placed them in; a few seconds later it gives
// both back (368, the item's use returned). The match thread only.

#include <cstdint>
#include <vector>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class ClientPlaceableDevices {
 public:
  using Messages = PeerPlayers::Messages;
  /// The devices' ids: kind 24, the client's player, the device's number, the placeable item's slot.
  static constexpr uint32_t kObjectKind = 24;
  static constexpr uint32_t kItemSlot = 8;
  /// Where they stand, ahead of the client's spawn.
  static constexpr Point3 kAt[] = {{-1.0f, 0.0f, 2.5f}, {1.0f, 0.0f, 2.5f}};
  /// How long they stay out before the server gives them back.
  static constexpr double kOutFor = 4.0;
  /// The removal's reason: the object given back to its owner's item.
  static constexpr int32_t kGivenBack = 2;

  struct Counts {
    int announced = 0;  ///< devices announced as out
    int givenBack = 0;  ///< of those, given back
  };

  /// The notices of the devices out for the client's player in `seat`, once a match.
  Messages Announce(uint8_t seat, double now);
  /// The devices whose time is up, given back.
  Messages Step(double now);
  const Counts& GetCounts() const { return counts_; }

 private:
  std::vector<uint64_t> out_;
  double giveBackAt_ = -1;
  Counts counts_;
};

}  // namespace kestrel::peers
