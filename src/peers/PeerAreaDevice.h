#pragma once
// The server's own area device (kind 32): as a round's play starts it makes
// one (462) for the first living opponent of the client's player, a few metres
// behind it as the client sees it, of the opponent's team; its zone hides what
// lies inside it from sight while it stands. The round's end takes it out
// again (368). The match thread only.

#include <cstdint>
#include <memory>
#include <optional>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerAreaDevice {
 public:
  using Messages = PeerPlayers::Messages;
  static constexpr uint64_t kObjectKind = 32;
  /// The sample area device's physics row (its first buff names the zone it opens).
  static constexpr uint32_t kRow = 9400;
  /// Metres behind its owner, away from the client's player: its zone is out of the line between them.
  static constexpr float kBehind = 5.0f;
  /// The removal mode that just takes the object out of the world.
  static constexpr int32_t kTakenOut = 2;

  struct Counts {
    int made = 0;
    int removed = 0;
  };

  /// The round's device for the first living opponent; none without one, or while one is out.
  Messages Place(const PeerPlayers& players, int round);
  /// The device out, taken away; nothing when none is.
  Messages EndNow();
  const Counts& GetCounts() const { return counts_; }

 private:
  std::optional<uint64_t> out_;
  Counts counts_;
};

}  // namespace kestrel::peers
