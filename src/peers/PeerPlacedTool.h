#pragma once
// One of the peer's players sets a placed tool down where it stands and takes
// it back later, as a placing client does: the tool taken in hand (509), the
// place action its client reports (194, action 22 with the tool's place time),
// the placement report when its object is made (362, through the same
// ObjectPlacements as the client's, so every client is told with the object's
// notice), the gun back in hand; then the tool in hand again, the recall
// action (194, action 23 with the recall time), the take-back (366, relayed and
// removed for everyone) and the gun back. While it places or recalls it stands
// still and neither fires nor throws; a player busy with its grenade, its
// second slot or a scripted act is waited for. The match thread only.

#include <cstdint>

#include "peers/ObjectPlacements.h"
#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerPlacedTool {
 public:
  using Messages = ObjectPlacements::Messages;
  static constexpr uint32_t kPlaceAction = 22;
  static constexpr uint32_t kRecallAction = 23;
  static constexpr uint16_t kGunSlot = 1;

  /// A tool of the sample tables: its item slot and object kind, its place and recall seconds, the share
  /// of each action at which the server makes or takes back the object, and its seconds from the round's
  /// play to the placing and from the placement to the recall.
  struct Tool {
    uint16_t slot = 0;
    uint32_t objectKind = 0;
    float placeSeconds = 0;
    float recallSeconds = 0;
    float objectShare = 0;
    double placeAfter = 0;
    double recallAfter = 0;
  };
  /// The interceptor of the supply pack carrier's kit, placed after its pack.
  static Tool Interceptor();
  /// The wire of the wire kit (kWireCharacter), whose item slot is its equipment row's slot, not its id.
  static Tool Wire();
  static constexpr uint32_t kWireCharacter = 2000;
  /// The wire layer: the second of the client's opponents (the first and the last play other kits in
  /// some matches); 0 with fewer than three of them.
  static uint8_t WireLayer(const PeerPlayers& players);

  struct Counts {
    int begun = 0;     ///< place actions relayed
    int placed = 0;    ///< objects the server placed
    int recalls = 0;   ///< recall actions relayed
    int taken = 0;     ///< objects the server took back
    int skipped = 0;   ///< plays let go: no player, it fell, or the round ended first
    int poseFlags = 0; ///< the placer's deploy pose flags relayed (on at the place action, off once placed)
    int deployRelays = 0; ///< the placer's deploy requests relayed, each naming its anchored object (kind 8)
    int anchorOperates = 0; ///< the placer's operates of its anchored object relayed (365, kind 8)
  };

  explicit PeerPlacedTool(Tool tool) : tool_(tool) {}

  /// The object id of `seat`'s tool: the kind, the player's number, the tool's slot.
  uint64_t ObjectId(uint8_t seat) const;
  /// The anchored object id (kind 8) the placer's deploy request names: its player's number, 0, the slot.
  uint64_t AnchoredId(uint8_t seat) const;
  /// The round's play began at `now`: `seat` places the tool a little later, once a match.
  void Plan(double now, uint8_t seat);
  /// What is due at `now`.
  ObjectPlacements::Answer Step(double now, PeerPlayers& players, ObjectPlacements& placements);
  /// The round ends: a play under way is let go (the player stands free again, the gun in hand).
  Messages EndNow(PeerPlayers& players);
  const Counts& GetCounts() const { return counts_; }

 private:
  enum class Phase { Idle, Planned, Placing, Placed, Standing, Recalling, Recalled, Done };
  // The tool in hand, the action relayed and the player held; false when it is busy and waits.
  bool Begin(PeerPlayers::Player& p, uint32_t action, float seconds, Messages& out);
  Messages GunBack(PeerPlayers& players);
  Messages Finish(PeerPlayers& players, bool cutShort);

  Tool tool_;
  Phase phase_ = Phase::Idle;
  double dueAt_ = -1;
  double begunAt_ = 0;
  uint8_t seat_ = 0;
  Point3 at_{};
  float yaw_ = 0;
  bool poseFlagOn_ = false;
  bool holding_ = false;
  Counts counts_;
};

}  // namespace kestrel::peers
