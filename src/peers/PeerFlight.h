#pragma once
// One of the peer's players flies its scout drone in the first round, as
// another client's drone reaches the others: the server puts the player's
// car out where it stands (91), the player looks through it (87, state 1),
// the car's poses while it is driven are relayed (93), then the player
// leaves it (87, state 4, released) and takes it back (95). As its client
// reports them, the player's hands are relayed too: the drone taken in hand
// a moment before (511), the place action (194, 28) with the launch, the
// take-back action (194, 23) with the car's return, then the gun again. A
// flier whose grenade is due before the drone would be back throws it first
// and sets out a moment later. Halfway through
// its flight the car scans: the server relays the scan's finds, the client's
// living enemies where they stand, to every client (89). The flier is the
// first living player on the client's side, so the client's bot does not
// shoot it down mid-flight; a flier that falls ends its flight at once, as
// does the round's end. The match thread only.

#include <cstdint>
#include <optional>

#include "peers/PeerDrone.h"
#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerFlight {
 public:
  using Messages = PeerPlayers::Messages;
  /// A car's object kind, and the drone's slot in the sample character every peer player plays.
  static constexpr uint32_t kCarKind = 9;
  static constexpr uint32_t kDroneSlot = 30;
  /// Seconds from the first round's play to the launch, of flight, and between two relayed poses.
  static constexpr double kLaunchAfter = 1.0;
  static constexpr double kFlightSeconds = 2.0;
  static constexpr double kPoseEvery = 0.125;
  /// Seconds of flight before the car's scan is relayed.
  static constexpr double kScanAfter = 1.0;
  /// Seconds before the launch that the flier takes the drone in hand; the gun's slot it goes back to.
  static constexpr double kInHandLead = 0.8;
  /// Seconds after its grenade's throw that a flier whose throw was due takes the drone in hand.
  static constexpr double kAfterThrow = 0.5;
  static constexpr uint16_t kGunSlot = 1;
  /// The action states its client reports for the drone's place and take-back, with their times
  /// (the sample drone's tool config: the place's total, the take-back's).
  static constexpr uint32_t kPlaceAction = 28;
  static constexpr uint32_t kTakeBackAction = 23;
  static constexpr float kPlaceSeconds = 0.6f;
  static constexpr float kTakeBackSeconds = 0.5f;
  /// How far the car flies, towards the map's middle, and how high it stays.
  static constexpr float kFlightDistance = 3.0f;
  static constexpr float kHeight = 0.1f;

  struct Counts {
    int launched = 0;
    int poses = 0;
    int ended = 0;
    int cutShort = 0;  ///< flights that ended early: the flier fell, or the round ended
    int scans = 0;     ///< scans relayed
    int revealed = 0;  ///< players those scans found
    /// The flier's hands relayed: the drone taken in hand, its place and take-back actions.
    int inHand = 0;
    int placeActions = 0;
    int takeBackActions = 0;
  };

  /// The id of a player's (only) car: the kind, the player's number, the first car, the drone's slot.
  static uint64_t CarId(uint8_t seat);

  void Plan(double now) { launchAt_ = now + kLaunchAfter, phase_ = Phase::Planned; }
  /// What is due at `now`: the launch, the flight's poses and its end.
  Messages Step(double now, PeerPlayers& players, uint8_t clientSeat);
  /// Ends a flight under way at once (the round ends).
  Messages EndNow();
  const Counts& GetCounts() const { return counts_; }
  uint8_t Flier() const { return seat_; }

 private:
  enum class Phase { Idle, Planned, Flying, Done };
  /// The first living simulated player on the client's side; none without one.
  static const PeerPlayers::Player* PickFlier(const PeerPlayers& players, uint8_t clientSeat);
  Messages TakeInHand(PeerPlayers& players, uint8_t clientSeat);
  Messages Launch(double now, PeerPlayers& players, uint8_t clientSeat);
  /// `hands`: the flier still reports its hands (not when it fell).
  Messages End(bool cutShort, bool hands = true);
  Messages Scan(PeerPlayers& players, const Point3& at);
  Point3 At(double t) const;

  Phase phase_ = Phase::Idle;
  double launchAt_ = 0;
  double startedAt_ = 0;
  double nextPoseAt_ = 0;
  bool scanned_ = false;
  /// The seat that took the drone in hand this match; 0 before.
  uint8_t inHandSeat_ = 0;
  uint8_t seat_ = 0;
  Point3 from_{};
  Point3 to_{};
  float yaw_ = 0;
  std::optional<PeerDrone> view_;
  Counts counts_;
};

}  // namespace kestrel::peers
