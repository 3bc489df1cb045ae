#pragma once
// One of the peer's players places the charge every sample loadout carries
// where it stands, and takes it back a few seconds later, as the client's own
// bot does. Its placement report (362) and recall (366) go through the same
// ObjectPlacements as the client's, so the other clients are told what they
// are told of the client's charge: the object's notice (363), then its
// removal (368, given back). The charge is a placeable device, so the client
// also hears the player's own device reports as any other client would: the
// relayed deploy start (361) and the deploy's phase its device reports
// halfway (192, the relay of 191) ahead of the notice, and the device's
// recalled report (385) ahead of the removal. The match thread only.

#include <cstdint>

#include "peers/ObjectPlacements.h"
#include "peers/PeerPlayers.h"

namespace kestrel::net {
class BattleMessage192;
class BattleMessage361;
class BattleMessage362;
class BattleMessage366;
class BattleMessage385;
}  // namespace kestrel::net

namespace kestrel::peers {

class PeerCharge {
 public:
  using Messages = ObjectPlacements::Messages;
  /// An installed charge's object kind, and the charge's item in every sample loadout.
  static constexpr uint32_t kObjectKind = 24;
  static constexpr uint32_t kChargeItem = 8;
  /// Seconds from the first round's play to the placing, and from the placing to the take-back.
  static constexpr double kPlaceAfter = 2.0;
  static constexpr double kHoldFor = 4.0;
  /// The code a placeable device's deploy reports when its first phase is over.
  static constexpr int32_t kDeployPhaseCode = 701;

  /// The id of a player's charge: the kind, the player's number, the item.
  static uint64_t ObjectId(uint8_t seat);
  /// The player's report of its charge placed at `at`, turned by `yaw` degrees.
  static net::BattleMessage362 Placement(uint8_t seat, const Point3& at, float yaw);
  static net::BattleMessage366 Recall(uint8_t seat);
  /// The relay of the player's deploy start (mode 1): its charge's slot, the placement's pose,
  /// then the player's own, standing at the placement.
  static net::BattleMessage361 DeployRelay(uint8_t seat, const Point3& at, float yaw);
  /// The relay of the player's deploy phase: its charge's item and the phase's code.
  static net::BattleMessage192 DeployPhaseRelay(uint8_t seat);
  /// The player's device report that its placed charge was recalled (report kind 3).
  static net::BattleMessage385 RecalledReport(uint8_t seat);
  /// The player's device reports while it aims the charge at `at` (kind 1, with the placement's
  /// angles and position) and when it stops aiming (kind 2).
  static net::BattleMessage385 AimReport(uint8_t seat, const Point3& at, float yaw);
  static net::BattleMessage385 AimEndedReport(uint8_t seat);
  /// Seconds the placer aims before it places, with the aiming on.
  static constexpr double kAimLead = 1.0;

  /// The placer aims its charge a moment before placing it, as a placing client reports (off by default).
  void SetAiming(bool on) { aiming_ = on; }

  /// The round's play began at `now`: the placing is due a little later, once a match.
  void Plan(double now);
  /// What is due at `now`: the placing player's charge placed, or taken back; nothing otherwise.
  /// The placer is the first living peer player on the client's side.
  ObjectPlacements::Answer Step(double now, const PeerPlayers& players, ObjectPlacements& placements);
  /// Takes a placed charge back at once (the round ends before its time).
  ObjectPlacements::Answer TakeBack(ObjectPlacements& placements);

  int Placed() const { return placed_; }
  int Recalled() const { return recalled_; }
  /// Device reports sent beside the placements (361, 192 and 385).
  int DeviceReports() const { return deviceReports_; }

 private:
  /// Puts the device report ahead of an accepted answer's messages.
  void Precede(ObjectPlacements::Answer& answer, std::shared_ptr<net::IBattleMessage> report);

  // The placer: the first living peer player on the client's side; 0 for none.
  static const PeerPlayers::Player* Placer(const PeerPlayers& players);

  double placeAt_ = -1;
  double recallAt_ = -1;
  uint8_t placer_ = 0;
  bool aiming_ = false;
  uint8_t aimer_ = 0;
  bool planned_ = false;
  int placed_ = 0;
  int recalled_ = 0;
  int deviceReports_ = 0;
};

}  // namespace kestrel::peers
