#pragma once
// The client's zone charges (object kind 27) as the server plays them. The
// launch report (200) is answered with the throw taken (201); after its
// flight the server lands the charge where it comes to rest (184), which sets
// it off on the client, and once its zone has had its time the charge is
// removed (186). While it flies the client reports its pose (179), which
// the server takes for a charge it knows. A second launch of the same charge is taken again without a
// second landing; more charges out than a loadout throws are not kept. The
// match thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "peers/PeerPlayers.h"

namespace kestrel::net {
class BattleMessage179;
class BattleMessage200;
}  // namespace kestrel::net

namespace kestrel::peers {

class ClientZoneCharges {
 public:
  using Messages = PeerPlayers::Messages;
  static constexpr uint32_t kObjectKind = 27;
  static constexpr size_t kMaxOut = 4;
  /// Seconds from the throw to the landing.
  static constexpr double kFlight = 1.0;
  /// Metres along the throw's level direction from the hand to where the charge rests.
  static constexpr float kReach = 3.0f;
  /// Seconds from the landing to the removal: past the zone's effect's own lifetime.
  static constexpr double kRemoveAfter = 3.0;

  struct Counts {
    int thrown = 0;   ///< launch reports of the client's zone charges taken
    int landed = 0;   ///< landings sent (each sets a charge off)
    int removed = 0;  ///< charges removed, after their time or with the round
    int poses = 0;    ///< flight poses reported for charges out and not yet landed
  };

  /// The client's launch report at `now`: the throw taken; nothing for another object kind.
  Messages Launched(const net::BattleMessage200& report, double now);
  /// The client's pose report of a flying charge; another object's is not counted.
  void Moved(const net::BattleMessage179& report);
  /// The landings and removals due at `now`.
  Messages Step(double now);
  /// Between rounds: every charge still out is removed.
  Messages RemoveAll();
  const Counts& GetCounts() const { return counts_; }

 private:
  struct Out {
    uint64_t id = 0;
    Point3 rest;
    double landAt = 0;
    double removeAt = -1;  ///< landed: when it is removed
  };
  std::vector<Out> out_;
  Counts counts_;
};

}  // namespace kestrel::peers
