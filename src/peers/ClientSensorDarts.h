#pragma once
// The client's sensor darts (object kind 33) as the server plays them. The
// launch report (200) is answered with the throw taken (201); the dart keeps
// its place where it lands, and its reports of where it flies (179) are
// taken for a dart the server knows. The round's end takes the darts out of
// the battle (186). More darts out than a loadout carries are not kept.
// In the dart pick-up's match the server also lays a sensor device of the
// client's dart item (kind 37) in front of its player; a take-back request
// (366) for it is relayed (367) and the device taken out (186). The match
// thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "peers/PeerPlayers.h"

namespace kestrel::net {
class BattleMessage179;
class BattleMessage200;
class BattleMessage363;
class BattleMessage366;
}  // namespace kestrel::net

namespace kestrel::peers {

class ClientSensorDarts {
 public:
  using Messages = PeerPlayers::Messages;
  static constexpr uint32_t kObjectKind = 33;
  static constexpr size_t kMaxOut = 4;
  /// The sensor device the server lays: its kind, the dart item's slot, and where it lies, a few steps
  /// ahead of the client's spawn.
  static constexpr uint32_t kDeviceKind = 37;
  static constexpr uint32_t kDeviceSlot = 9101;
  static constexpr Point3 kDeviceAt{-0.4f, 0.05f, 2.6f};

  struct Counts {
    int thrown = 0;   ///< launch reports of the client's darts taken
    int reports = 0;  ///< its flight reports of darts out
    int removed = 0;  ///< darts taken out with the round
    int laid = 0;       ///< sensor devices laid for the client's player
    int takenBack = 0;  ///< of those, taken back by it
  };

  /// The client's launch report: the throw taken; nothing for another object kind.
  Messages Launched(const net::BattleMessage200& report);
  /// The client's report of an object's flight; another object's is not counted.
  void Moved(const net::BattleMessage179& report);
  /// The sensor device laid for the client's player in `seat`.
  std::shared_ptr<net::BattleMessage363> Lay(uint8_t seat);
  /// Whether `id` is a laid sensor device still out.
  bool Holds(uint64_t id) const;
  /// The client's take-back of a laid device: relayed and the device taken out; nothing for another id.
  Messages TakenBack(const net::BattleMessage366& recall, uint8_t seat);
  /// Between rounds: every dart and device still out is removed.
  Messages RemoveAll();
  const Counts& GetCounts() const { return counts_; }

 private:
  struct Out {
    uint64_t id = 0;
  };
  std::vector<Out> out_;
  std::vector<Out> devices_;
  Counts counts_;
};

}  // namespace kestrel::peers
