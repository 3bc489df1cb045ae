#pragma once
// One of the peer's players on the other side from the client's player goes
// looking for it: every few seconds of play the first living one of them
// takes a route to a stand a few metres from the client's player, from its
// own side of it, where the wall list leaves both the way there and the
// sight line open. The others keep walking their seeded routes, so the
// client's shots meet a body now and then wherever its player stands, not
// only where those routes happen to pass. The match thread only.

#include <optional>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class MapWalls;

class PeerHunt {
 public:
  /// Seconds between two new stands, and the stand's distance from the client's player.
  static constexpr double kInterval = 2.0;
  static constexpr float kStandOff = 6.0f;

  /// What is due at `now`: the hunter's route to a new stand; none when none is open, or while it holds
  /// its stand before the client's drone.
  /// Returns the stand taken, if any.
  std::optional<Point3> Step(double now, PeerPlayers& players, const MapWalls* walls);
  /// The client put its scout drone down at `car` facing `yaw` (degrees): an opponent takes a stand
  /// ahead of it, where the drone's low camera sees its chest across the walls (the one nearest the
  /// stand with a straight way there), and the hunt holds until the drone is left (`LeaveCar`), so
  /// that the drone's gun has a target on screen. Returns the stand; none when no opponent stands
  /// or no stand is open.
  std::optional<Point3> StandBeforeCar(PeerPlayers& players, const MapWalls* walls, const Point3& car, float yaw);
  void LeaveCar() { atCar_ = false; }
  bool AtCar() const { return atCar_; }
  /// A new round: the first stand is due at once.
  void Reset() { nextAt_ = 0, atCar_ = false; }

  int Stands() const { return stands_; }
  int CarStands() const { return carStands_; }

 private:
  PeerPlayers::Player* Hunter(PeerPlayers& players, const PeerPlayers::Player*& client) const;

  double nextAt_ = 0;
  int stands_ = 0;
  bool atCar_ = false;
  int carStands_ = 0;
};

}  // namespace kestrel::peers
