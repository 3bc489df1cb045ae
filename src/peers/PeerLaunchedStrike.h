#pragma once
// One of the client's opponents carries a launcher too: once a match, a few
// seconds into the second round's play, it launches a round at the client's
// player, and the round kills it. The server reports the round as it reports
// any launched object of another player's: its notice (363, made at the
// shooter's chest, turned towards the target), flying (130, state 1); where
// it hits, stopped (130, state 2) with the hit and its health left, the kill
// and the death notice naming the round (object kind 23) as what killed; a
// moment later its final state (130, state 3). The match thread only.

#include <cstdint>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerLaunchedStrike {
 public:
  static constexpr uint32_t kObjectKind = 23;
  /// The sample launcher (equipment, item) the shooter carries as its second weapon, and its slot
  /// there (the round's id names it).
  static constexpr uint32_t kLauncherEquipment = 6861;
  static constexpr uint32_t kLauncherItem = 6862;
  static constexpr uint16_t kLauncherSlot = 13;
  /// Seconds from the round's play to the launch, of the round's flight, and from the hit to the end
  /// (the round lies where it stopped a while, as a grenade lies after its landing).
  static constexpr double kLaunchAfter = 5.0;
  static constexpr double kFlightSeconds = 0.4;
  static constexpr double kEndAfter = 6.0;

  struct Counts {
    int launched = 0;
    int hits = 0;      ///< rounds that reached the client's player
    int kills = 0;     ///< of them, kills of the client's player named by the round
    int missed = 0;    ///< launches whose target was down or gone by the hit (the round ends where it flew)
    int noShooter = 0; ///< launches given up: no opponent stood
  };

  /// The player that carries the launcher: the client's first opponent; 0 for none.
  static uint8_t Shooter(const PeerPlayers& players);
  /// The id of a shooter's round: the kind, the shooter, the count, the launcher's slot.
  static uint64_t ObjectId(uint8_t seat, uint16_t count);

  /// The round's play began at `now`: the launch is due a little later.
  void Plan(double now) { launchAt_ = now + kLaunchAfter, phase_ = Phase::Planned; }
  /// What is due at `now`. The shooter and the client's player are spared until the launch (shots wound
  /// them but do not kill them).
  PeerPlayers::Messages Step(double now, PeerPlayers& players);
  /// The round's end: a round still flying ends where it is; a launch not made is given up.
  PeerPlayers::Messages EndNow(PeerPlayers& players);
  const Counts& GetCounts() const { return counts_; }

 private:
  enum class Phase { Idle, Planned, Flying, Ending };
  Phase phase_ = Phase::Idle;
  double launchAt_ = -1, hitAt_ = -1, endAt_ = -1;
  uint8_t shooter_ = 0;
  uint64_t object_ = 0;
  Point3 at_;
  Counts counts_;
};

}  // namespace kestrel::peers
