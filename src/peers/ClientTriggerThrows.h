#pragma once
// The client's marker grenades (object kind 30: thrown, they come to rest and
// stay as a trigger zone) as the server plays them. The launch report (200) is
// answered with the throw taken (201); while it flies the client reports its
// pose (433) and, once it stops, where it rests (183). A pose or rest of a kind-30
// object the client never threw is a warning and changes nothing. The round's
// end removes every one still out (186). The match thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "peers/PeerPlayers.h"

namespace kestrel::net {
class BattleMessage183;
class BattleMessage200;
class BattleMessage433;
}  // namespace kestrel::net

namespace kestrel::peers {

class ClientTriggerThrows {
 public:
  using Messages = PeerPlayers::Messages;
  static constexpr uint32_t kObjectKind = 30;
  /// More out at once than a loadout throws; a flood beyond it is not kept.
  static constexpr size_t kMaxOut = 4;

  struct Counts {
    int thrown = 0;   ///< launch reports taken
    int poses = 0;    ///< flight poses of grenades out and not yet at rest
    int rested = 0;   ///< grenades come to rest
    int refused = 0;  ///< poses or rests of a grenade the client never threw
    int removed = 0;  ///< removed with the round
  };

  /// The client's launch report: the throw taken; nothing for another object kind.
  Messages Launched(const net::BattleMessage200& report);
  void Moved(const net::BattleMessage433& report);
  void Rested(const net::BattleMessage183& report);
  /// The round's end: every grenade still out is removed.
  Messages RemoveAll();
  const Counts& GetCounts() const { return counts_; }

 private:
  struct Out {
    uint64_t id = 0;
    bool resting = false;
  };
  Out* Find(uint64_t id, const char* what);
  std::vector<Out> out_;
  Counts counts_;
};

}  // namespace kestrel::peers
