#pragma once
// The client's primed grenades (object kind 17) as the server plays them. The
// object the client makes in its player's hand (175) is taken (176); once the
// throw launches it (179) its fuse burns, and when the fuse is out the grenade
// has gone off and the server takes it out of the battle (186). One withdrawn
// before its throw (185) is forgotten; one never thrown stays the client's.
// More grenades out than a loadout carries are not kept. The match thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "peers/PeerPlayers.h"

namespace kestrel::net {
class BattleMessage175;
class BattleMessage179;
class BattleMessage185;
}  // namespace kestrel::net

namespace kestrel::peers {

class ClientPrimedGrenades {
 public:
  using Messages = PeerPlayers::Messages;
  static constexpr uint32_t kObjectKind = 17;
  static constexpr size_t kMaxOut = 4;
  /// Seconds from the throw to the grenade going off.
  static constexpr double kFuse = 2.0;

  struct Counts {
    int held = 0;       ///< grenades made in the client's hand and kept
    int thrown = 0;     ///< of those, launched by the throw
    int withdrawn = 0;  ///< given up before the throw
    int removed = 0;    ///< taken out after their fuse, or with the round
  };

  /// Whether the object made in the hand is a primed grenade (another kind is no concern of this class).
  static bool IsPrimed(uint64_t id);
  /// The client's object made in the hand: kept when it is a primed grenade (the caller answers it).
  void Made(const net::BattleMessage175& made);
  /// The client's launch of an object at `now`: a kept grenade's fuse starts; another object is ignored.
  void Thrown(const net::BattleMessage179& launch, double now);
  /// The client gave up the object before its throw.
  void Withdrawn(const net::BattleMessage185& withdrawn);
  /// The removals due at `now`.
  Messages Step(double now);
  /// Between rounds: every grenade still out is removed.
  Messages RemoveAll();
  const Counts& GetCounts() const { return counts_; }

 private:
  struct Out {
    uint64_t id = 0;
    double removeAt = -1;  ///< thrown: when its fuse is out
  };
  std::vector<Out> out_;
  Counts counts_;
};

}  // namespace kestrel::peers
