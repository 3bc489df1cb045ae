#pragma once
// The mode's tuning as the battle server pushes it: at the battle's start the
// settings the sample mode plays with (the drag and aim-assist values, the
// joystick factors, the drag-pan plan, each as the client's own defaults have
// it, so that the pushes change nothing the player would feel), and at its end
// the weapon row the start changed is given back. Beside it, why the server
// sends none of the other kinds the client's router takes, one short reason per
// kind, for the host's summary.

#include <cstdint>
#include <string_view>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class MatchTuning {
 public:
  /// The value pushes of the battle's start, in id order.
  static PeerPlayers::Messages AtStart();
  /// The weapon row's override undone (before the tuning's end notice).
  static PeerPlayers::Messages AtEnd(uint32_t weaponRow);
  /// Why the loopback match never sends this kind; empty for a kind it sends.
  static std::string_view WhyNotSent(uint32_t id);
};

}  // namespace kestrel::peers
