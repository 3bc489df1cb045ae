#pragma once
// Requests that carry one int, sent for the player who caused them: battle
// code puts an OwnerValueRequest and the player's RequestingPlayer on an
// entity of the default world, and every client's system takes the request
// off again; only the client of that player sends it (message 111), so each
// request reaches the server once. Without a session or a local agent the
// request waits. Main thread only.

#include <cstdint>

#include "ecs/EntitySystem.h"

namespace kestrel::battle {

struct OwnerValueRequest {
  int32_t value = 0;
};

/// The network id of the player a request is for.
struct RequestingPlayer {
  uint8_t playerId = 0;
};

class OwnerValueRequestSystem final : public ecs::EntitySystem<> {
 public:
  /// The request with its player; built once.
  static const ecs::ComponentBitSet& GetTriggerMask();
  /// What an entity must carry to be processed (the same set).
  static const ecs::ComponentBitSet& GetFilterMask();
  const ecs::ComponentBitSet& GetAllOfMask() const override { return GetFilterMask(); }
  void Execute(ecs::EntityId entity) override { Process(entity); }
  void Process(ecs::EntityId entity);
};

/// Registers the system (before the entity world is made; idempotent).
void RegisterOwnerValueRequests();

}  // namespace kestrel::battle
