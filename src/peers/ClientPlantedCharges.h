#pragma once
// The client's installed charges of one object kind (the planted charge's 7,
// the heat charge's 24) as the server plays them. The
// charge is placed through ObjectPlacements; its trigger report (31) is
// counted here, and the set-off (374, the charge's item and its id) of the
// client's own charge in the world sets it off: each of the peer's players on
// the other side within the blast's reach that no wall shelters takes a hit,
// the same blast breaks the map's blocks in its reach (the caller takes its
// centres with TakeBlasts), and the charge is released at once (368, mode 3):
// the set-off comes at the trigger's press, so the hands are already there.
// A set-off of no such charge is a warning and changes nothing. The match
// thread only.

#include <cstdint>
#include <utility>
#include <vector>

#include "peers/PeerPlayers.h"

namespace kestrel::net {
class BattleMessage374;
}  // namespace kestrel::net

namespace kestrel::peers {

class ObjectPlacements;

class ClientPlantedCharges {
 public:
  using Messages = PeerPlayers::Messages;
  static constexpr uint32_t kObjectKind = 7;
  static constexpr uint32_t kHeatChargeKind = 24;
  /// Metres from the charge within which a chest takes the blast.
  static constexpr float kBlastReach = 5.0f;
  /// The removal mode of a charge that went off.
  static constexpr int32_t kReleased = 3;

  struct Counts {
    int triggered = 0;   ///< trigger reports while a planted charge was down
    int setOff = 0;      ///< charges set off
    int playersHit = 0;  ///< the peer's players their blasts hit
    int sheltered = 0;   ///< players within reach a wall sheltered
    int refused = 0;     ///< set-offs of no charge of the sender's in the world
  };

  explicit ClientPlantedCharges(uint32_t kind = kObjectKind) : kind_(kind) {}
  uint32_t Kind() const { return kind_; }
  /// The client's trigger report with one of its planted charges down.
  void Triggered() { ++counts_.triggered; }
  /// The client's set-off: the blast's hits and the release, or nothing for a charge not its own in the world.
  Messages SetOff(const net::BattleMessage374& request, uint8_t player, ObjectPlacements& placements,
                  PeerPlayers& players);
  std::vector<Point3> TakeBlasts() { return std::exchange(blasts_, {}); }
  const Counts& GetCounts() const { return counts_; }

 private:
  uint32_t kind_;
  std::vector<Point3> blasts_;
  Counts counts_;
};

}  // namespace kestrel::peers
