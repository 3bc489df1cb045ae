#pragma once
// The client's sensor darts (object kind 33) as the server plays them. The
// launch report (200) is answered with the throw taken (201); the dart keeps
// its place where it lands, and its reports of where it flies (179) are
// taken for a dart the server knows. The round's end takes the darts out of
// the battle (186). More darts out than a loadout carries are not kept. The
// match thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "peers/PeerPlayers.h"

namespace kestrel::net {
class BattleMessage179;
class BattleMessage200;
}  // namespace kestrel::net

namespace kestrel::peers {

class ClientSensorDarts {
 public:
  using Messages = PeerPlayers::Messages;
  static constexpr uint32_t kObjectKind = 33;
  static constexpr size_t kMaxOut = 4;

  struct Counts {
    int thrown = 0;   ///< launch reports of the client's darts taken
    int reports = 0;  ///< its flight reports of darts out
    int removed = 0;  ///< darts taken out with the round
  };

  /// The client's launch report: the throw taken; nothing for another object kind.
  Messages Launched(const net::BattleMessage200& report);
  /// The client's report of an object's flight; another object's is not counted.
  void Moved(const net::BattleMessage179& report);
  /// Between rounds: every dart still out is removed.
  Messages RemoveAll();
  const Counts& GetCounts() const { return counts_; }

 private:
  struct Out {
    uint64_t id = 0;
  };
  std::vector<Out> out_;
  Counts counts_;
};

}  // namespace kestrel::peers
