#pragma once
// The server messages the client reads and has nothing to do with: their
// layout is known, but nothing of the game takes their fields. They get no
// route; a scripts' handler set for one still takes it. Their reads are
// counted apart from the messages with no handler at all.

#include <cstdint>
#include <span>

namespace kestrel::battle {
class BattleClient;
}

namespace kestrel::battle::routing {

class NoActionMessages {
 public:
  static void Install(BattleClient& client);
  /// The ids, ascending.
  static std::span<const uint32_t> Ids();
};

}  // namespace kestrel::battle::routing
