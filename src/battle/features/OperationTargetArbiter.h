#pragma once
// The interactable objects' pipeline of entity systems that offers their
// candidates to the operation target arbiter (which lives with the
// operations it serves, in the character library): the flag reset, the
// owner filter, the conditions, the submission. They run in the entity world
// before the local agent's input step applies the winners. Main thread only.

#include <cstdint>
#include <optional>

#include "character/operations/OperationTargetArbiter.h"
#include "ecs/EntitySystem.h"
#include "ecs/PackedId.h"
#include "ecs/instances/GameComponents.h"
#include "engine/Geometry.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::settings {

using character::OperationCandidate;
using character::OperationTargetArbiter;

// ---- the pipeline (flag reset, owner filter, submission; the other steps are the world's) ----

/// Every interactable object qualifies at the start of the frame.
class InteractionFlagResetSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// Steps over the flag alone between the reset and the submission; each hands the flag on as it came.
template <int N>
class InteractionFlagPass final : public ecs::EntitySystem<ecs::InteractionAvailable> {
 public:
  void ExecuteWith(ecs::EntityId, ecs::InteractionAvailable&) override {}
};
using InteractionFlagPassA = InteractionFlagPass<0>;
using InteractionFlagPassB = InteractionFlagPass<1>;
using InteractionFlagPassC = InteractionFlagPass<2>;

/// Kind 0: the local character is the owner; 1: the local team is the object's; 2: it is not;
/// 3: anyone. Another kind is logged once and clears the flag.
class InteractionOwnerFilterSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
  /// Whether the kind lets the local character (id, team) at an object of (owner, team).
  static std::optional<bool> Passes(int32_t kind, int32_t localId, int32_t localTeam, int32_t owner, int32_t team);
};

/// A qualifying object offers itself for its operation, measured from the battle camera's view
/// ray; an enabled one that does not qualify offers an empty candidate.
class InteractionSubmitSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// Registers the three steps in their order (before the entity world is made; idempotent).
void RegisterInteractionSystems();

}  // namespace kestrel::settings

namespace kestrel::settings {

using ecs::HeldItemCheck;
using ecs::LineOfSightPoint;
using ecs::OcclusionBox;
using ecs::PathCheckPoint;
using ecs::ReachTarget;

/// The condition steps between the owner filter and the submission: each keeps a cleared flag and
/// otherwise stores its own answer.
/// How often the sight, path, occlusion and held-item tests ran on an entity still in
/// the running, and how often each let it stay (the host's summary reads it).
struct InteractionCheckTally {
  int sight = 0, sightClear = 0;
  int path = 0, pathClear = 0;
  int occlusion = 0, occlusionFree = 0;
  int heldItem = 0, heldItemPass = 0;
};
const InteractionCheckTally& GetInteractionCheckTally();

class InteractionSightSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// The local character can walk to the point (its vertical speed as the step height, the
/// settings' radius factor); no local character: not.
class InteractionPathSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

class InteractionOcclusionSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
  /// Free of colliders of the mask between the eye and the target pulled back towards it.
  static bool IsFree(const engine::Vector3& eye, const OcclusionBox& box);
};

class InteractionReachSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// An object never targets the item it is (the held item's slot equals the id's low 16 bits);
/// else the held item's state decides. No local character agent: not.
class InteractionHeldItemSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

}  // namespace kestrel::settings
