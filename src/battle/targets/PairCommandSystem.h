#pragma once
// Turns an entity's command pair into a submitted battle command: with the
// request marker, a pooled Command (a KeyedCommand) is made with the pair and
// submitted to the session as a local command, and the marker goes (so the
// pair is submitted once); without the marker the pair goes. Nothing is
// submitted without a session. Main thread only.

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "ecs/EntitySystem.h"
#include "ecs/instances/GameComponents.h"
#include "ecs/PackedId.h"

namespace kestrel::battle {

/// The pair an entity asks a command for.
struct CommandPair {
  ecs::IdIndexPair pair;
};

template <class Command>
class PairCommandSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override { return ecs::ComponentTypeRegistry::GetMask<CommandPair>(); }
  void Execute(ecs::EntityId entity) override {
    ecs::EntityWorld& world = *World();
    if (!world.HasComponent<ecs::CommandRequestTag>(entity)) {
      world.RemoveComponentValue<CommandPair>(entity);
      return;
    }
    BattleSession* session = ActiveBattle::GetSession();
    if (!session) return;  // waits for a session
    const ecs::IdIndexPair pair = world.GetComponentValue<CommandPair>(entity).pair;
    world.RemoveComponentValue<ecs::CommandRequestTag>(entity);
    session->Submit(Command::Get()->Init(pair), false);
  }
};

}  // namespace kestrel::battle
