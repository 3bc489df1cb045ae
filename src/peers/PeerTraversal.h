#pragma once
// One of the peer's players climbs the loading dock's traversal anchor and
// leaps off it in the first round, as another client's climb and leap reach
// the others: the opponent nearest the dock sprints to the anchor's foot on
// the dock's north side, then the server relays its climb onto the anchor
// from the bottom (116), its exit at the top onto the dock (118) and its leap
// off the dock's south edge to the ground (8), in that order. Between the
// relays the server holds the player (no walk, no reports, no fire); after
// the landing it walks on. A climber that falls before its leap is followed
// by the next opponent nearest the foot, and the last follower (the second)
// is the client's mate nearest it, which the client's own fire does not take
// down on the anchor. The match thread only.

#include <cstdint>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerTraversal {
 public:
  /// The dock's anchor (its scene id).
  static constexpr uint32_t kAnchor = 801;
  /// Seconds into the first round's play before the climber sets out, on the anchor until the
  /// exit at its top, from the exit to the leap, and from the leap to the walk on.
  /// The act is over before the client's player looks for enemies at the yard's north side.
  static constexpr double kSetOutAfter = 0.3;
  static constexpr double kOnAnchorSeconds = 1.5;
  static constexpr double kExitSeconds = 0.8;
  static constexpr double kLeapSeconds = 1.2;
  /// Where the climber stands at the anchor's foot (facing it, south), where the exit at the
  /// top leaves it on the dock, and the leap's take-off at the dock's edge, the point over
  /// the edge and the landing.
  static constexpr Point3 kFoot{10.0f, 0.0f, 7.0f};
  static constexpr Point3 kOnDock{10.0f, 0.6f, 5.75f};
  static constexpr Point3 kTakeOff{10.0f, 0.6f, 4.3f};
  static constexpr Point3 kOverEdge{10.0f, 0.4f, 3.7f};
  static constexpr Point3 kLanding{10.0f, 0.0f, 3.2f};
  /// Where it walks on to from the landing, in the east yard.
  static constexpr Point3 kWalkOn{14.0f, 0.0f, -2.0f};
  static constexpr float kFacing = 180.0f;
  /// A climber that falls before its leap is followed by another player, at most this many times.
  static constexpr int kMostRetries = 2;

  struct Counts {
    int anchorsEntered = 0;
    int anchorsLeft = 0;
    int leaps = 0;
    int givenUp = 0;  ///< a climber that fell or found its way walled
  };

  void Plan(double now) { setOutAt_ = now + kSetOutAfter, phase_ = Phase::Planned, retries_ = 0; }
  /// What is due at `now`: the climber's steps and its relays.
  PeerPlayers::Messages Step(double now, PeerPlayers& players);
  const Counts& GetCounts() const { return counts_; }
  uint8_t Climber() const { return seat_; }
  /// The relay of a leap from where a player stands (`at`), by its take-off and the edge, to its landing.
  static std::shared_ptr<net::IBattleMessage> Leap(uint8_t seat, const Point3& at, const Point3& takeOff,
                                                   const Point3& overEdge, const Point3& landing);

 private:
  enum class Phase { Idle, Planned, ToFoot, OnAnchor, OnDock, Leaping };
  void GiveUp(PeerPlayers& players);

  Phase phase_ = Phase::Idle;
  double setOutAt_ = 0;
  double dueAt_ = 0;
  uint8_t seat_ = 0;
  int retries_ = 0;
  Counts counts_;
};

}  // namespace kestrel::peers
