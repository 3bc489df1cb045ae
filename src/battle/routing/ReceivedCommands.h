#pragma once
// The received-message commands the router submits, in their least form: a
// pooled command of its own class that carries its message (or, for the pair
// commands, an id-index pair) and is not kept in the replay history. Each is
// an alias of one template over its message type and a tag, so every command
// class has a pool of its own; the commands' own work replaces an alias with
// a class of the same name.

#include <cstdint>
#include <optional>
#include <string>

#include "battle/commands/CommandLayers.h"
#include "battle/routing/CharacterStateCommands.h"
#include "battle/routing/FeedbackCommands.h"
#include "battle/routing/PlayerStateCommands.h"
#include "battle/routing/RelayCommands.h"
#include "battle/routing/SceneItemCommands.h"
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

template <class M, class Tag>
class ReceivedCommand final : public MessageCommand<ReceivedCommand<M, Tag>, M> {
 public:
  bool IsRecorded() const override { return false; }
  void Execute() override {}
  void PrepareReplay() override {}
  std::string Describe() const override { return Tag::kName; }
  /// The value the router read for the command (the region volume's keyed value of 376), if any.
  const std::optional<float>& GetExtra() const { return extra_; }
  void SetExtra(std::optional<float> value) { extra_ = value; }
  void Dispose() override {
    extra_.reset();
    MessageCommand<ReceivedCommand<M, Tag>, M>::Dispose();
  }

 private:
  std::optional<float> extra_;
};

/// A command addressed by an id-index pair instead of a message.
template <class Tag>
class PairCommand final : public KeyedCommand<PairCommand<Tag>> {
 public:
  bool IsRecorded() const override { return false; }
  void Execute() override {}
  void PrepareReplay() override {}
  std::string Describe() const override { return Tag::kName; }
};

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

#define KESTREL_RECEIVED_COMMAND(NAME, MESSAGE)            \
  struct NAME##Tag {                                       \
    static constexpr const char* kName = #NAME;            \
  };                                                       \
  using NAME = ReceivedCommand<net::MESSAGE, NAME##Tag>;
#define KESTREL_PAIR_COMMAND(NAME)              \
  struct NAME##Tag {                            \
    static constexpr const char* kName = #NAME; \
  };                                            \
  using NAME = PairCommand<NAME##Tag>;

KESTREL_RECEIVED_COMMAND(CarriedObjectCommand, BattleMessage363)
KESTREL_RECEIVED_COMMAND(OwnedObjectCommand, BattleMessage363)
KESTREL_RECEIVED_COMMAND(PhysicsObjectSpawnCommand, BattleMessage620)
KESTREL_RECEIVED_COMMAND(EquipmentReleaseCommand, BattleMessage367)
KESTREL_RECEIVED_COMMAND(ObjectPickupCommand, BattleMessage368)
KESTREL_RECEIVED_COMMAND(KindObjectRemoveCommand, BattleMessage368)
KESTREL_RECEIVED_COMMAND(ObjectRemoveCommand, BattleMessage368)
/// The first and second pair commands of the object removal (368).
KESTREL_PAIR_COMMAND(EntityListenerCommandA)
KESTREL_PAIR_COMMAND(EntityListenerCommandB)

#undef KESTREL_RECEIVED_COMMAND
#undef KESTREL_PAIR_COMMAND

}  // namespace kestrel::battle::routing
