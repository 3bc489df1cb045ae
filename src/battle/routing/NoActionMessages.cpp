#include "battle/routing/NoActionMessages.h"

#include <algorithm>
#include <iterator>

#include "battle/BattleClient.h"

namespace kestrel::battle::routing {

namespace {

// Ascending; one group a line.
constexpr uint32_t kIds[] = {
    21, 22, 36, 50, 66, 67, 69, 70, 100,        // player and value notices, relays no command applies
    214, 221, 222, 229, 353, 355, 377,          // object and item notices
    451, 452, 601,                              // bare notices and a kind
    // Notices without fields and short records whose use the client never names.
    1010, 1100, 1102, 1104, 1106, 1108, 1110, 1112, 1114, 1116, 1118, 1120, 1122, 1124, 1131, 1198,
    // The field-less notice with no command, and the enum-and-flag pair that is never routed.
    2005, 2046,
    // Pushes the client keeps no value of: two floats, a flag and the unsigned values past the
    // override slots.
    1000029, 1000030, 1000039, 1000056, 1000057, 1000058, 1000059, 1000060, 1000061, 1000062, 1000063,
    1000064,
};
static_assert(std::is_sorted(std::begin(kIds), std::end(kIds)));

}  // namespace

void NoActionMessages::Install(BattleClient& client) {
  for (uint32_t id : Ids()) client.AddNoActionId(id);
}

std::span<const uint32_t> NoActionMessages::Ids() { return kIds; }

}  // namespace kestrel::battle::routing
