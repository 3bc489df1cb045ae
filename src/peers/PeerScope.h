#pragma once
// One of the peer's players carries the linked rifle and, a few seconds into
// a round's play, stands and aims through its scope the way its client
// reports it: the weapon raised (64, the relay of the weapon state's 63) and
// the sight switched to the scope (192 with 101, the relay of 191), held a
// while, then the sight back (192 with 102) and the weapon lowered. It stands
// still while it aims and neither walks nor fires; with its second slot in
// hand it waits for the rifle to be back. A round that ends first
// ends the aim then. Tried each round until one sees it through; the match
// thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "peers/PeerPlayers.h"

namespace kestrel::net {
class IBattleMessage;
}  // namespace kestrel::net

namespace kestrel::peers {

class PeerScope {
 public:
  using Messages = std::vector<std::shared_ptr<net::IBattleMessage>>;
  /// The linked rifle (its equipment and item rows), carried in the gun's slot.
  static constexpr uint32_t kEquipment = 7730;
  static constexpr uint32_t kItem = 77300;
  static constexpr uint16_t kSlot = 1;
  /// The item state codes of the sight switch: to the scope and back.
  static constexpr int32_t kScopeOn = 101;
  static constexpr int32_t kScopeOff = 102;
  /// Seconds from a round's play to the aim (while the server's pickup shows its overlay on the
  /// client's player in the first round), and how long the aim lasts.
  static constexpr double kStartAfter = 6.0;
  static constexpr double kHold = 2.0;
  /// Seconds a switch back to the rifle takes before the rifle can aim.
  static constexpr double kDrawTime = 0.6;

  struct Counts {
    int aims = 0;      ///< aims begun: the weapon raised and the scope on
    int done = 0;      ///< aims seen through: the scope off and the weapon lowered
    int cut = 0;       ///< aims a round's end ended early
    int skipped = 0;   ///< rounds whose aim found the player down or busy
  };

  /// The aimer's seat: the second of the client's simulated mates (the first and the last take the
  /// server's scripted acts); 0 for none.
  static uint8_t Aimer(const PeerPlayers& players);

  /// A round's play began at `now`: the aim is due a little later, until one is seen through.
  void Plan(double now, uint8_t seat);
  /// What is due at `now`.
  Messages Step(double now, PeerPlayers& players);
  /// Ends an aim still going at once (the round ends).
  Messages EndNow(PeerPlayers& players, double now);

  const Counts& GetCounts() const { return counts_; }

 private:
  Messages Lower(PeerPlayers::Player& p, double now);

  uint8_t seat_ = 0;
  double startAt_ = -1;
  double endAt_ = -1;
  bool seenThrough_ = false;
  Counts counts_;
};

}  // namespace kestrel::peers
