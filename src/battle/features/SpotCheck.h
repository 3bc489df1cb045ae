#pragma once
// Marks the entities the local player can see: at most once a second of
// battle time per entity, for entities whose team mask holds the local team;
// one watch point inside the battle camera's view with a free line (or one
// blocked only by the entity's own parts) gives the spot mark of the local
// character. An entity whose mask leaves the local team out loses the mark.
// Main thread only.

#include <cstdint>
#include <vector>

#include "ecs/ComponentTypes.h"
#include "ecs/EntityId.h"
#include "ecs/EntitySystem.h"
#include "engine/Camera.h"
#include "ecs/instances/GameComponents.h"
#include "engine/Transform.h"

namespace kestrel::settings {

using ecs::SpotWatchPoints;

/// Fills an authored entity's watch points: the root is its object's
/// transform, the points its children named in the file (the object itself
/// when none is named); a name that finds no child is logged and left out.
class SpotWatchPointsBinder final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// The character that saw the entity.
class SpotMark : public ecs::ComponentBase {
 public:
  int32_t CharacterId = 0;
};

class SpotCheckSystem final : public ecs::EntitySystem<> {
 public:
  /// The watch points and the spot state.
  static const ecs::ComponentBitSet& GetMatcher();
  /// The spot mark.
  static const ecs::ComponentBitSet& GetTriggerMatcher();
  /// Bit (team modulo 32) of a mask.
  static bool MaskHasTeam(int32_t mask, int32_t team);
  /// Inside the camera's view and the line to it free on the layers, or blocked only below the root.
  static bool IsAnyPointVisible(const engine::Ref<engine::Camera>& camera, const SpotWatchPoints& points, int32_t layers);

  const ecs::ComponentBitSet& GetAllOfMask() const override { return GetMatcher(); }
  void Execute(ecs::EntityId entity) override;
  /// The checks run and the marks set over the process (the run's summary).
  static int ChecksRun();
  static int MarksSet();
};

/// The binder and the spot check, the binder first.
void RegisterSpotCheckSystems();

}  // namespace kestrel::settings
