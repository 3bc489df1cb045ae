#pragma once
// The server's whole-battle state lists of the level's objects, acted on at
// once: keyed component states (1103), world object states (1105), the
// staged objects' rebuild (1107) and world object poses (1115). An id that
// names nothing is skipped (the staged list logs it). Main thread only.

#include <cstdint>

namespace kestrel::battle {
class BattleClient;
}

namespace kestrel::battle::routing {

class ObjectStateLists {
 public:
  /// The stage each listed staged object is put in.
  static constexpr int32_t kListedStage = 4;
  static void Install(BattleClient& client);
};

}  // namespace kestrel::battle::routing
