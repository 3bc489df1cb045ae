#pragma once
// One of the peer's players plays a character whose kit carries the supply
// pack and the interceptor beside everything the peer's other players carry,
// and sets its pack down once a match where it stands, as a placing client does: the pack taken
// in hand (509, the relay of the held-item report), the place action its client
// reports (194, action 22 with the pack's place time), the pack's placement
// report at the moment its object is made (through the same ObjectPlacements
// as the client's, so every client is told with the object's notice, 363) and
// the gun back in hand once the place action is over. While it places it stands
// still and neither fires nor throws; a carrier busy with its grenade, its
// second slot or a scripted act is waited for. The carrier is the second of the
// client's mates (the first places the match's charge and flies its drone).
// The match thread only.

#include <cstdint>

#include "peers/ObjectPlacements.h"
#include "peers/PeerPlayers.h"

namespace kestrel::net {
class BattleMessage362;
}

namespace kestrel::peers {

class PeerSupplyPack {
 public:
  using Messages = ObjectPlacements::Messages;
  /// The carrier's character row (the sample kit with the pack and the interceptor), the pack's item
  /// slot and its object kind.
  static constexpr uint32_t kCharacter = 6100;
  static constexpr uint16_t kPackSlot = 5200;
  static constexpr uint16_t kGunSlot = 1;
  static constexpr uint32_t kObjectKind = 14;
  /// The place action a placing client plays and reports, with the sample pack's place time and rate;
  /// its object is made at this share of the action, and the pack lies this far ahead of the placer.
  static constexpr uint32_t kPlaceAction = 22;
  static constexpr float kPlaceSeconds = 1.2f;
  static constexpr float kObjectShare = 0.8f;
  static constexpr float kPlaceAhead = 1.0f;
  /// Seconds from the first round's play to the placing.
  static constexpr double kPlaceAfter = 3.0;

  struct Counts {
    int begun = 0;    ///< place actions relayed
    int placed = 0;   ///< packs the server placed
    int put = 0;      ///< places ended with the gun back in hand
    int skipped = 0;  ///< placings let go: no carrier (too few mates), it fell, or the round ended first
  };

  /// The carrier's seat, or 0 when the client's side has fewer than two of the peer's players.
  static uint8_t Carrier(const PeerPlayers& players);
  /// The id of the carrier's pack: the kind, the player's number, the pack's slot.
  static uint64_t ObjectId(uint8_t seat);
  /// The carrier's placement report of its pack at `at`, turned by `yaw` degrees.
  static net::BattleMessage362 Placement(uint8_t seat, const Point3& at, float yaw);

  /// The round's play began at `now`: the placing is due a little later, once a match.
  void Plan(double now);
  /// What is due at `now`: the pack taken in hand and its place action, the placement, the gun back.
  /// A carrier busy with its grenade or its second slot is waited for.
  ObjectPlacements::Answer Step(double now, PeerPlayers& players, ObjectPlacements& placements);
  /// The round ends: a placing under way is let go (the carrier stands free again, the gun in hand).
  Messages EndNow(PeerPlayers& players);
  const Counts& GetCounts() const { return counts_; }

 private:
  enum class Phase { Idle, Planned, Placing, Placed, Done };
  Messages Finish(PeerPlayers& players, bool cutShort);

  Phase phase_ = Phase::Idle;
  double dueAt_ = -1;
  double begunAt_ = 0;
  uint8_t seat_ = 0;
  Point3 at_{};
  float yaw_ = 0;
  Counts counts_;
};

}  // namespace kestrel::peers
