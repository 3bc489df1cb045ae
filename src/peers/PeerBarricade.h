#pragma once
// One of the peer's players boards up the barricade slot of the map nearest
// to it early in the first round, and a player of the other side breaks the
// board a few seconds later, as players would. The server tells every client
// through the slot's own messages: the slot's new stage with the builder
// (48: a board up from the front), then the break at the breaker's position
// (454: the board down, stage 0). Once a match; a round that ends first has
// the board broken then. The server puts a board up only for a builder that
// stands within reach of the slot: one farther away is refused and walks to
// the slot first, and not while another player is in or just before the opening. The builder's own
// client reports its board action on the opening as it starts (29), which the server relays to every
// other client (30) ahead of the slot's stage; so the builders play a kit that carries the board.
// The match thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "peers/MapWalls.h"
#include "peers/PeerPlayers.h"

namespace kestrel::net {
class IBattleMessage;
}  // namespace kestrel::net

namespace kestrel::peers {

class PeerBarricade {
 public:
  using Messages = std::vector<std::shared_ptr<net::IBattleMessage>>;
  /// A board up from the slot's front, and the slot left empty.
  static constexpr int32_t kFrontBoard = 1;
  static constexpr int32_t kEmpty = 0;
  /// Seconds from the first round's play to the board going up, and from then to its break.
  static constexpr double kPutUpAfter = 3.0;
  static constexpr double kBreakAfter = 2.0;
  /// How far (across the ground) a builder may stand from the slot's opening, as far as a
  /// client's own board reaches; and how far from the opening a refused builder is sent to stand.
  static constexpr float kReach = 2.0f;
  static constexpr float kStandOff = 1.0f;
  /// How near the opening (across the ground) another player keeps the board from going up: one in it or
  /// about to pass through it.
  static constexpr float kClearance = 3.0f;
  /// The builders' character row: the first sample kit with the board beside it; and the board
  /// action's report type for a board put up.
  static constexpr uint32_t kCharacter = 6550;
  static constexpr uint8_t kPlaceReport = 1;
  /// The board action's report type for a board broken with the board kit's linked breaker.
  static constexpr uint8_t kBreakReport = 2;

  /// Whether the player plays the builders' kit: a peer player of the client's side other than the
  /// supply pack's carrier, which plays a kit of its own.
  static bool Builds(const PeerPlayers& players, const PeerPlayers::Player& p);

  /// The opponent that breaks the board when the breaks are reported: the first simulated player of
  /// the side other than the client's; 0 for none. It plays the builders' kit, whose board carries the breaker.
  static uint8_t Breaker(const PeerPlayers& players);

  /// Whether a break is done by the breaker above with its board kit's breaker, its client's board action
  /// (the break) relayed to every other client ahead of the board going down.
  void SetBreakReports(bool on) { breakReports_ = on; }
  bool BreakReports() const { return breakReports_; }

  /// Whether a player standing at `at` may board up the slot: within reach of its opening.
  static bool InReach(const Point3& at, const MapWalls::Slot& slot);

  /// The round's play began at `now`: the board is due a little later, once a match.
  void Plan(double now);
  /// What is due at `now` on the map's slots: the board put up by the living peer player of the
  /// client's side nearest to a slot, once it stands within reach (until then it is refused and
  /// sent towards the slot), with the builder's relayed board action first, or broken by the nearest living player of the other side; nothing
  /// otherwise (nor on a map without slots).
  Messages Step(double now, PeerPlayers& players, const std::vector<MapWalls::Slot>& slots);
  /// Breaks a board still up at once (the round ends before its time).
  Messages BreakNow(const PeerPlayers& players);

  int PutUp() const { return putUp_; }
  int Broken() const { return broken_; }
  /// Builders refused for standing out of reach (each one counted once).
  int OutOfReach() const { return outOfReach_; }
  /// Breaks relayed with the breaker's board action.
  int BreaksReported() const { return breaksReported_; }

 private:
  double putUpAt_ = -1;
  double breakAt_ = -1;
  bool planned_ = false;
  MapWalls::Slot slot_;
  int builderSide_ = 0;
  int putUp_ = 0;
  int broken_ = 0;
  int outOfReach_ = 0;
  /// The last builder refused out of reach, so that one walk counts once.
  uint8_t refused_ = 0;
  bool breakReports_ = false;
  int breaksReported_ = 0;
};

}  // namespace kestrel::peers
