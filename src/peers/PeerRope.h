#pragma once
// One of the peer's players uses a rope on the sample map's east wall in the
// first round, as another client's rope reaches the others: a mate of the
// client's player walks round the warehouse to the wall's southern end, then
// the server relays its throw at the wall's top (10), its grab of the rope
// from the ground (12) and its climb out over the eave onto the roof (14), in
// that order. On the rope and on the roof the server holds the player (no
// walk, no reports, no fire) until the next round places it again. The
// match thread only.

#include <cstdint>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerRope {
 public:
  /// The east wall's rope area (its scene id) and the throw's kind: from the ground.
  static constexpr uint32_t kRopeArea = 1;
  static constexpr uint8_t kGroundThrow = 1;
  /// The motion states of the grab from the ground and of the climb out at the rope's top.
  static constexpr int32_t kGrabFromGround = 9;
  static constexpr int32_t kClimbOut = 13;
  /// Seconds into the first round's play before the climber sets out, from the throw to the grab,
  /// and on the rope before it climbs out.
  static constexpr double kSetOutAfter = 1.0;
  static constexpr double kThrowSeconds = 1.5;
  static constexpr double kClimbSeconds = 2.5;
  /// Where the climber turns the warehouse's corner, where it stands to throw (facing the wall, west),
  /// where the rope hangs from the wall's top, and where it steps out onto the roof.
  static constexpr Point3 kCorner{10.5f, 0.0f, -8.0f};
  static constexpr Point3 kFoot{8.8f, 0.0f, -4.0f};
  static constexpr Point3 kTop{8.15f, 6.25f, -4.0f};
  static constexpr Point3 kRoof{7.5f, 6.25f, -4.0f};
  static constexpr float kFacing = -90.0f;
  /// The relay of a rope thrown from the ground at `foot` to the wall's top at `top`, the thrower facing `yaw`.
  static std::shared_ptr<net::IBattleMessage> Throw(uint8_t seat, const Point3& foot, const Point3& top, float yaw);

  struct Counts {
    int throws = 0;
    int grabs = 0;
    int climbsOut = 0;
    int givenUp = 0;  ///< a climber that fell or found its way walled
  };

  /// The first round: the climber sets out shortly after the play starts.
  void Plan(double now) { setOutAt_ = now + kSetOutAfter, phase_ = Phase::Planned; }
  /// What is due at `now`: the climber's steps and its relays.
  PeerPlayers::Messages Step(double now, PeerPlayers& players);
  const Counts& GetCounts() const { return counts_; }
  uint8_t Climber() const { return seat_; }

 private:
  enum class Phase { Idle, Planned, ToCorner, ToFoot, Thrown, OnRope };
  void GiveUp() { phase_ = Phase::Idle, ++counts_.givenUp; }

  Phase phase_ = Phase::Idle;
  double setOutAt_ = 0;
  double thrownAt_ = 0;
  uint8_t seat_ = 0;
  Counts counts_;
};

}  // namespace kestrel::peers
