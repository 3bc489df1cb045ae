#pragma once
// The one best target a frame for each item operation of the local player:
// candidates are offered (a lower score of squared ray distance and squared
// distance wins, ties keep the earlier offer, an empty offer never displaces
// one), then the local agent's input step applies the winners (a channel-6
// request exactly while an operation has a target) and the entries reset in
// place. The interactable objects' pipeline of entity systems offers their
// candidates: the flag reset, the owner filter, the submission. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "character/OrderKey.h"
#include "character/RequestChannelSet.h"
#include "character/core/UseBindings.h"
#include "core/Singleton.h"
#include "ecs/EntitySystem.h"
#include "ecs/PackedId.h"
#include "ecs/instances/GameComponents.h"
#include "engine/Geometry.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::settings {

struct OperationCandidate {
  std::optional<ecs::PackedId> target;
  float rayDistanceSq = 0;
  float distanceSq = 0;
  int32_t operationId = 0;

  /// The two distances of a point from a view ray (the rest zero).
  static OperationCandidate FromRay(const engine::Vector3& origin, const engine::Vector3& forward,
                                    const engine::Vector3& point);
  int32_t Score() const;
};

class OperationTargetArbiter : public Singleton<OperationTargetArbiter> {
 public:
  /// The request channel an operation with a target holds.
  static constexpr int kChannel = 6;

  /// A second registration of an id is logged and changes nothing.
  void Register(int32_t operationId, character::TimedOperation::Action callback,
                character::TimedOperation::Action started = {}, character::TimedOperation::Action stopped = {});
  void Submit(const OperationCandidate& candidate);
  /// Every entry to its operation (its key's minor part is the score, the channel request follows
  /// the target, the target is recorded), then the entries reset. An entry of an id never
  /// registered is recorded, requests nothing and is logged once.
  void Apply(character::IRequestChannelSet& channels);
  /// The target applied last; none for an id never registered or before the first apply.
  std::optional<ecs::PackedId> GetLastTarget(int32_t operationId) const;
  void Clear();

  const std::vector<OperationCandidate>& GetEntries() const { return entries_; }
  const character::TimedOperation* GetOperation(int32_t operationId) const;
  character::OrderKey GetOrderKey(int32_t operationId) const;

 private:
  friend class Singleton<OperationTargetArbiter>;
  OperationTargetArbiter() = default;
  struct Registered final : character::IChannelRequester {
    std::unique_ptr<character::TimedOperation> operation;
    character::OrderKey key = character::OrderKey::MaxValue();
    bool requesting = false;
    character::OrderKey GetOrderKey() const override { return key; }
  };
  std::vector<OperationCandidate> entries_;
  std::map<int32_t, std::unique_ptr<Registered>> operations_;
  std::map<int32_t, std::optional<ecs::PackedId>> lastTargets_;
  std::vector<int32_t> loggedUnknown_;
};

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
