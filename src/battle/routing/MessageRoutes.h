#pragma once
// The routes of the messages that become received-message commands: the
// common wrap and submit (no battle session: dropped, no command taken) and
// the messages whose command depends on what they carry.

#include <cstdint>
#include <functional>
#include <optional>

namespace kestrel::net {
class BattleMessage480;
}

namespace kestrel::battle {
class BattleClient;
}

namespace kestrel::battle::routing {

class MessageRoutes {
 public:
  /// The values submitted in place of a 363 of kinds 28 and 38.
  static constexpr uint32_t kSpawnValueKind28 = 195;
  static constexpr uint32_t kSpawnValueKind38 = 118;
  /// The battle start state that holds back the name hints.
  static constexpr int32_t kHintsHeldState = 5;

  static void Install(BattleClient& client);

  /// A region volume's keyed value by volume id and key (the world's volumes
  /// answer); none (no such volume) stores nothing.
  using RegionValueSource = std::function<std::optional<float>(uint32_t volumeId, uint32_t key)>;
  static void SetRegionValueSource(RegionValueSource source);

  /// An object's attribute values go to the main game module's table; no
  /// battle session is needed.
  static void OnAttributeMessage(const net::BattleMessage480& message);
  /// Messages of the routes above that came with no battle session and were dropped (each id is
  /// warned about once between two battles).
  static int DroppedOutsideBattle();
};

}  // namespace kestrel::battle::routing
