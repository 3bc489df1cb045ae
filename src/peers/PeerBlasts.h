#pragma once
// The impact grenade every sample loadout carries (a thrown object that goes
// off where it comes to rest) as the server plays it.
//
// The client's own: its launch report (200) is answered with the throw taken
// (201, with the item's uses left); its go-off report (438) is where the
// server decides the blast: each of the peer's players on the other side
// within the blast's reach that no wall shelters takes a hit (the hit, and
// the kill with the last of its health, as a shot's), and the object is
// removed a moment later (186).
//
// The peer's own: once a match one of the client's opponents throws one at
// the nearest enemy in sight. The client hears it as any other client's throw: the
// switch to the item, the object's creation with its flight (432), its
// landing (184), its go-off at rest as the owner's report is relayed (439)
// with the blast's hits the server decides, its removal (186) and the
// switch back to the gun.
//
// The match thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "peers/PeerPlayers.h"

namespace kestrel::net {
class BattleMessage200;
class BattleMessage438;
}  // namespace kestrel::net

namespace kestrel::peers {

class PeerBlasts {
 public:
  using Messages = PeerPlayers::Messages;
  /// The grenade's object kind, and its item's slot in every sample loadout (equipment 1050).
  static constexpr uint32_t kObjectKind = 20;
  static constexpr uint16_t kItemSlot = 10;
  /// The uses a loadout's grenade starts with.
  static constexpr uint32_t kUses = 1;
  /// Metres from the go-off within which a chest takes the blast.
  static constexpr float kBlastReach = 6.0f;
  /// Seconds from the go-off to the object's removal.
  static constexpr double kRemoveAfter = 0.5;
  /// Seconds from the first round's play to the peer's throw; its flight; from its landing to its removal.
  static constexpr double kThrowAfter = 3.0;
  static constexpr double kFlight = 1.0;
  static constexpr double kLinger = 0.8;
  /// Seconds from the peer's grenade's landing to its go-off (the kind goes off once at rest), before its removal.
  static constexpr double kGoOffAfterRest = 0.5;

  struct Counts {
    int clientThrows = 0;   ///< the client's launch reports taken
    int clientGoOffs = 0;   ///< its go-off reports
    int playersHit = 0;     ///< the peer's players its blasts hit
    int sheltered = 0;      ///< players within reach a wall sheltered
    int peerThrows = 0;     ///< the peer's players' throws
    int peerLandings = 0;
    int peerGoOffs = 0;     ///< the peer's players' grenades gone off, relayed to the client
    int peerBlastHits = 0;  ///< the hits their blasts gave
    int removed = 0;        ///< objects of either removed
  };

  /// The id of a player's grenade: the kind, the player's number, its count, the item.
  static uint64_t ObjectId(uint8_t seat, uint32_t count);
  /// Where a go-off report's blast is centred: a little above the point where the grenade rests.
  static Point3 Centre(const net::BattleMessage438& report);

  /// The client's launch report: the throw taken with its uses left; nothing for another object kind.
  Messages Launched(const net::BattleMessage200& report);
  /// The client's go-off report at `now`: the blast's hits on the peer's players. Its removal follows
  /// in Step. A report of another kind, or a second one for the same object, is nothing.
  Messages WentOff(const net::BattleMessage438& report, PeerPlayers& players, double now);

  /// The round's play began at `now`: the peer's throw is due a little later, once a match.
  void Plan(double now);
  /// Whether a player's kit holds the grenade; none: every kit does.
  using Carries = std::function<bool(const PeerPlayers::Player&)>;
  /// What is due at `now`: the peer's throw (only by a player whose kit holds the grenade),
  /// landings, go-offs with their blasts, and removals.
  Messages Step(double now, PeerPlayers& players, const Carries& carries = {});
  /// Between rounds and at the battle's end: every object still out is removed.
  Messages RemoveAll();

  const Counts& GetCounts() const { return counts_; }

 private:
  struct Out {
    uint64_t id = 0;
    uint8_t seat = 0;
    bool peers = false;  ///< one of the peer's players threw it
    Point3 landing;
    double landAt = -1;  ///< the peer's: when it lands
    double removeAt = -1;
    bool landed = false;
    double goOffAt = -1;  ///< the peer's: when it goes off, once landed
  };
  Messages Throw(const PeerPlayers::Player& thrower, const PeerPlayers::Player& target, double now);
  static std::shared_ptr<net::IBattleMessage> GoOffRelay(uint64_t id, const Point3& at);

  /// A thrower whose gun comes back once its throw has run.
  struct GunBack {
    uint8_t seat = 0;
    double at = -1;
  };

  std::vector<Out> out_;
  std::vector<GunBack> gunBack_;
  std::vector<uint64_t> goneOff_;
  double throwAt_ = -1;
  bool planned_ = false;
  Counts counts_;
};

}  // namespace kestrel::peers
