#pragma once
// One of the peer's players enters the warehouse through its east ground
// window from a rope in the second round, as another client's window entry
// reaches the others: the last mate of the client's player walks round to the east
// wall below the window (by the yard's east side when the warehouse stands in
// its way), then the server relays its throw at the wall's top (10), its grab
// of the rope from the ground (12) and, a short climb later, its entry into
// the window (18: the point in the window it swings back to and the point on
// the floor inside it swings in to). Its first entry is refused, as a window
// that will not let a climber in refuses it: its client's blended move back
// onto the rope where the entry began is relayed (26), and its second entry
// gets in. The server holds the player from the throw until the swing has
// brought it in; then it walks on from inside. The match thread only.

#include <cstdint>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerRopeWindow {
 public:
  /// The east wall's rope area, the throw from the ground, the grab from the ground and the window
  /// entry's motion state from an upright climb.
  static constexpr uint32_t kRopeArea = 1;
  static constexpr uint8_t kGroundThrow = 1;
  static constexpr int32_t kGrabFromGround = 9;
  static constexpr uint8_t kIntoWindow = 14;
  /// The pose kind of the blended move back onto the rope: upright against the wall.
  static constexpr uint8_t kBackOnRope = 7;
  /// Seconds into the round's play before the climber sets out, from the throw to the grab, on the
  /// rope before the entry, and the entry's swing back and in (the sample rope settings' times).
  static constexpr double kSetOutAfter = 1.5;
  static constexpr double kThrowSeconds = 1.5;
  static constexpr double kClimbSeconds = 1.0;
  static constexpr double kSwingSeconds = 0.9;
  /// The blend back onto the rope after the refused entry, and the wait on it before the next try.
  static constexpr double kBackSeconds = 0.4;
  static constexpr double kBeforeRetrySeconds = 1.0;
  /// Below the window (facing the wall, west), the rope's end on the wall's top, the point in the
  /// window's opening the climber swings back to and the floor inside it swings in to.
  /// Its side of the window (2 m wide, centred on z 0) is the south one: a player roping up at the
  /// window's north side meanwhile is not in its way, nor it in theirs.
  static constexpr Point3 kFoot{8.8f, 0.0f, -0.6f};
  static constexpr Point3 kTop{8.15f, 6.25f, -0.6f};
  static constexpr Point3 kInWindow{8.3f, 1.1f, -0.6f};
  static constexpr Point3 kInside{7.3f, 0.0f, -0.6f};
  /// Where it walks on to from the floor inside, clear of the window: another climber comes in where it landed.
  static constexpr Point3 kWalkOn{4.0f, 0.0f, -1.5f};
  static constexpr float kFacing = -90.0f;

  struct Counts {
    int throws = 0;
    int grabs = 0;
    int windowEntries = 0;
    int refused = 0;  ///< entries refused, each relayed as the blend back onto the rope
    int givenUp = 0;  ///< a climber that fell, found its way walled or had no mate free
  };

  void Plan(double now) { setOutAt_ = now + kSetOutAfter, phase_ = Phase::Planned; }
  /// What is due at `now`: the climber's steps and its relays.
  PeerPlayers::Messages Step(double now, PeerPlayers& players);
  const Counts& GetCounts() const { return counts_; }
  uint8_t Climber() const { return seat_; }

 private:
  enum class Phase { Idle, Planned, ToFoot, Thrown, OnRope, Swinging, BackOnRope };
  void GiveUp(PeerPlayers& players);
  /// Steers the climber to the foot, or to the farthest point of a way round it can reach straight.
  bool SteerToFoot(PeerPlayers& players, const PeerPlayers::Player& climber);

  Phase phase_ = Phase::Idle;
  double setOutAt_ = 0;
  double dueAt_ = 0;
  uint8_t seat_ = 0;
  int tries_ = 0;
  Counts counts_;
};

}  // namespace kestrel::peers
