#pragma once
// One of the client's opponents takes the depot's mounted gun in the second
// round, as another client's turn on it reaches the others: it walks to the
// stand-off point behind the gun, and the server relays its step-up (401,
// flag false: the approach), once the walk-on's time has passed its mount
// (401, flag true), a few rounds from the gun (412, the gun item's round
// used, with each shot's ray, 20) and its leave (403). The server's gun table
// holds the gun for it meanwhile, so a client asking for it is refused; the
// gunner is held (no walk, reports or fire of its own) from the step-up to
// the leave and walks on after, and shots wound it but do not kill it from
// its setting out to its leave. A round that ends first takes it off the gun.
// The gunner plays the first sample kit with the operate item beside it. The match thread only.

#include <cstdint>

#include "peers/ClientGuns.h"
#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerMountedGun {
 public:
  /// The gunner's kit (the first sample kit's items and the operate item), the sample kit that carries only
  /// the operate item (a client playing it has the map's one gun to itself), and the item's slot.
  static constexpr uint32_t kCharacter = 7650;
  static constexpr uint32_t kOperatorKit = 7630;
  static constexpr uint32_t kOperateSlot = 7630;
  /// The gun's operate point and facing (the depot's `MountedGun_West`, turned to +z), the stand-off point
  /// behind it where the gunner steps up and leaves from, and the muzzle its rays start at.
  static constexpr Point3 kOperatePoint{-1.5f, 0.0f, 2.0f};
  static constexpr Point3 kStandOff{-1.5f, 0.0f, 1.2f};
  static constexpr Point3 kMuzzle{-1.5f, 1.2f, 2.6f};
  static constexpr float kFacing = 0.0f;
  /// The gun stands inside the warehouse: a gunner outside walks in by the door before its end of the yard.
  static constexpr Point3 kDoors[] = {{0.0f, 0.0f, -7.0f}, {0.0f, 0.0f, 7.0f}};
  /// Seconds into the round's play before the gunner sets out, from the step-up to the mount, from the
  /// mount to the first round and between rounds; the rounds it fires.
  static constexpr double kSetOutAfter = 0.5;
  static constexpr double kWalkOnSeconds = 0.6;
  static constexpr double kFirstShotAfter = 0.8;
  static constexpr double kShotInterval = 0.25;
  static constexpr int kRounds = 4;
  /// How long into the round the gunner may take to reach the gun before the act is given up.
  static constexpr double kLookForSeconds = 14.0;

  struct Counts {
    int stepsUp = 0;
    int mounts = 0;
    int shots = 0;
    int leaves = 0;
    int givenUp = 0;  ///< the gunner fell, found its way walled or the gun held
  };

  explicit PeerMountedGun(ClientGuns& guns) : guns_(guns) {}

  /// The gunner: the last of the client's opponents (the first may throw the zone charge); 0 for none.
  static uint8_t Gunner(const PeerPlayers& players);

  void Plan(double now) { setOutAt_ = now + kSetOutAfter, phase_ = Phase::Planned; }
  /// What is due at `now`: the gunner's walk and its relays.
  PeerPlayers::Messages Step(double now, PeerPlayers& players);
  /// The round ends: a gunner still on the gun leaves it (403); nothing otherwise.
  PeerPlayers::Messages EndNow(double now, PeerPlayers& players);
  const Counts& GetCounts() const { return counts_; }

 private:
  enum class Phase { Idle, Planned, ToGun, Approaching, Mounted };
  void GiveUp(PeerPlayers& players);
  PeerPlayers::Messages Leave(PeerPlayers& players, double now);

  ClientGuns& guns_;
  Phase phase_ = Phase::Idle;
  double setOutAt_ = 0;
  double dueAt_ = 0;
  int shotsLeft_ = 0;
  uint8_t seat_ = 0;
  Counts counts_;
};

}  // namespace kestrel::peers
