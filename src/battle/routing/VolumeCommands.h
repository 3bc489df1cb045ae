#pragma once
// Received values and id lists for the map's region volumes. Both are
// recorded: a replay first takes the change back (the id lists reverted, the
// keyed value put back to what the router read before the message), then
// runs them again.

#include <optional>

#include "battle/commands/CommandLayers.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::battle::routing {

/// Ids of kinds 21 and 22 name a volume (their owner field) and two 16-bit values for it.
class VolumeIdListCommand final : public MessageCommand<VolumeIdListCommand, net::BattleMessage382> {
 public:
  static constexpr uint32_t kKindA = 21;
  static constexpr uint32_t kKindB = 22;
  void Execute() override;
  void PrepareReplay() override;
};

/// Mode 1 with a volume id and a key sets the volume's keyed value.
class VolumeValueCommand final : public MessageCommand<VolumeValueCommand, net::BattleMessage376> {
 public:
  void Execute() override;
  void PrepareReplay() override;
  /// The keyed value before the message, which the router reads (none without the volume).
  const std::optional<float>& GetExtra() const { return previous_; }
  void SetExtra(std::optional<float> value) { previous_ = value; }
  void Dispose() override {
    previous_.reset();
    MessageCommand<VolumeValueCommand, net::BattleMessage376>::Dispose();
  }

 private:
  std::optional<float> previous_;
};

}  // namespace kestrel::battle::routing
