#pragma once
// One of the peer's players crosses the low wall in the depot's west yard in
// the second round, as another client's climb onto an obstacle and its leap
// off reach the others: the opponent nearest the wall walks to its north
// side (round the approach north of it where the straight way is walled),
// then the server relays its climb onto the wall's top (6, the timed
// move) and, once it stands up there, its leap off the south side to the
// ground (8). Between the relays the server holds the player (no walk, no
// reports, no fire); after the landing it walks on. The match thread only.

#include <cstdint>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerVault {
 public:
  /// Seconds into the round's play before the climber sets out, on the wall's top before the
  /// leap (the climb's own time), and from the leap to the walk on.
  static constexpr double kSetOutAfter = 0.5;
  static constexpr double kOnTopSeconds = 1.0;
  static constexpr double kLeapSeconds = 1.2;
  /// The wall (0.9 m high, from z 2.8 to 3.2 and x -13 to -11); where the climber stands at its north
  /// side facing it, the point on its top the climb ends at, the leap's point over the south edge and
  /// its landing, and where it walks on to.
  static constexpr float kWallTop = 0.9f;
  static constexpr Point3 kFoot{-12.0f, 0.0f, 3.8f};
  /// Where a climber whose way to the foot is walled goes first, north of the wall.
  static constexpr Point3 kApproach{-12.0f, 0.0f, 7.5f};
  /// How long into the round a climber with a way to the wall is looked for (again, when one on its way
  /// falls or is sent elsewhere).
  static constexpr double kLookForSeconds = 10.0;
  /// How long only the client's opponents are looked for: after that a team mate of the client's may
  /// climb too (the fight can leave no opponent with a way to the wall).
  static constexpr double kOpponentsOnlySeconds = 4.0;
  static constexpr Point3 kOnTop{-12.0f, kWallTop, 3.0f};
  static constexpr Point3 kOverEdge{-12.0f, 0.7f, 2.5f};
  static constexpr Point3 kLanding{-12.0f, 0.0f, 2.0f};
  static constexpr Point3 kWalkOn{-12.0f, 0.0f, -4.0f};
  static constexpr float kFacing = 180.0f;

  struct Counts {
    int climbs = 0;
    int leaps = 0;
    int givenUp = 0;  ///< a climber that fell or found its way walled
  };

  void Plan(double now) { setOutAt_ = now + kSetOutAfter, phase_ = Phase::Planned; }
  /// What is due at `now`: the climber's steps and its relays.
  PeerPlayers::Messages Step(double now, PeerPlayers& players);
  const Counts& GetCounts() const { return counts_; }
  uint8_t Climber() const { return seat_; }

 private:
  enum class Phase { Idle, Planned, ToApproach, ToFoot, OnTop, Leaping };
  void GiveUp(PeerPlayers& players);

  Phase phase_ = Phase::Idle;
  double setOutAt_ = 0;
  double dueAt_ = 0;
  uint8_t seat_ = 0;
  Counts counts_;
};

}  // namespace kestrel::peers
