#pragma once
// Every received-message command the router submits, and the kind-8
// placement it makes without a message.

#include <cstdint>
#include <optional>
#include <string>

#include "battle/commands/CommandLayers.h"
#include "battle/routing/CharacterStateCommands.h"
#include "battle/routing/FeedbackCommands.h"
#include "battle/routing/PlayerStateCommands.h"
#include "battle/routing/RelayCommands.h"
#include "battle/routing/SceneItemCommands.h"
#include "battle/routing/SceneObjectCommands.h"
#include "battle/routing/SessionCommands.h"
#include "battle/routing/StateEventCommands.h"
#include "battle/routing/ThrownObjectCommands.h"
#include "battle/routing/TimedEffectCommands.h"
#include "battle/routing/VariantCommands.h"
#include "battle/routing/VolumeCommands.h"
#include "battle/routing/ZoneCommands.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::battle::routing {

/// The kind-8 placement: the object id and the message's 32-bit value, no message.
class KindEightObjectCommand final : public PooledCommand<KindEightObjectCommand> {
 public:
  KindEightObjectCommand* Init(ecs::PackedId id, uint32_t value) {
    id_ = id;
    value_ = value;
    return this;
  }
  ecs::PackedId GetId() const { return id_; }
  uint32_t GetValue() const { return value_; }
  bool IsRecorded() const override { return false; }
  /// The owner's agent takes the world object registered under the id.
  void Execute() override;
  void PrepareReplay() override {}
  void Dispose() override {
    id_ = ecs::PackedId();
    value_ = 0;
    PooledCommand<KindEightObjectCommand>::Dispose();
  }

 private:
  ecs::PackedId id_;
  uint32_t value_ = 0;
};

}  // namespace kestrel::battle::routing
