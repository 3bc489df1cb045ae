#pragma once
// One of the client's opponents plays a kit whose zone charge it throws once a
// match, as the server tells every other client of a charge already on its
// way: the object made (176), then launched from the thrower's hand with the
// time its fuse has left (437). The other clients fly it and set it off
// themselves once that time has run out; the server lands nothing. Once its
// zone has had its time the server removes the charge (186), and a charge
// still out at the round's end goes with the round. A thrower busy with its
// grenade, its second slot or a scripted act is waited for; a fallen one
// throws nothing. The charge goes towards the nearest standing simulated
// enemy of the thrower (the peer's fire prefers them), else where it faces.
// The match thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerZoneCharge {
 public:
  using Messages = std::vector<std::shared_ptr<net::IBattleMessage>>;
  /// The thrower's character row: the sample kit with the zone charge beside everything the
  /// peer's other players carry; the charge's item slot and object kind.
  static constexpr uint32_t kCharacter = 7350;
  static constexpr uint16_t kChargeSlot = 7300;
  static constexpr uint32_t kObjectKind = 27;
  /// Seconds from the first round's play to the throw, and the fuse time the launch leaves it.
  static constexpr double kThrowAfter = 6.0;
  static constexpr uint32_t kFuseMs = 1500;
  /// Seconds from the launch to the removal: the fuse, then past the zone's effect's own lifetime.
  static constexpr double kRemoveAfter = kFuseMs / 1000.0 + 3.0;
  /// Metres per second of the throw, forwards and upwards.
  static constexpr float kThrowSpeed = 6.0f;
  static constexpr float kThrowLift = 2.0f;
  /// The thrower takes its charge in hand for the throw (its switch, relayed) and its gun back this
  /// many seconds after it.
  static constexpr uint16_t kGunSlot = 1;
  static constexpr double kGunBackAfter = 1.0;

  struct Counts {
    int launched = 0;  ///< charges launched with their fuse time left
    int removed = 0;   ///< and removed, after their time or with the round
    int skipped = 0;   ///< throws let go: no thrower, it fell, or the round ended first
  };

  /// The thrower's seat: the first of the client's opponents; 0 without one.
  static uint8_t Thrower(const PeerPlayers& players);
  /// The id of the thrower's charge: the kind, the player's number, the charge's slot.
  static uint64_t ObjectId(uint8_t seat);

  /// The round's play began at `now`: the throw is due `after` seconds later, once a match.
  void Plan(double now, double after = kThrowAfter);
  /// What is due at `now`: the charge made and launched, or its removal.
  Messages Step(double now, PeerPlayers& players);
  /// The round ends: a throw still due is let go and a charge out is removed.
  Messages EndNow();
  const Counts& GetCounts() const { return counts_; }

 private:
  enum class Phase { Idle, Planned, Out, Done };
  Phase phase_ = Phase::Idle;
  double dueAt_ = -1;
  uint64_t id_ = 0;
  uint8_t seat_ = 0;
  double gunBackAt_ = -1;
  Counts counts_;
};

}  // namespace kestrel::peers
