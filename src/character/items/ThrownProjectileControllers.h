#pragma once
// Thrown items that leave the hand as a projectile of their object kind: a
// release while the item is being equipped or is ready throws at once, the
// rest is the prepare sequence; the release spawns the projectile and its
// spawn report tells the server where it started. Main thread only.

#include <cstdint>

#include "character/items/ItemActionController.h"
#include "ecs/PackedId.h"
#include "engine/Vector.h"

namespace kestrel::battle {
class IWorldObject;
}

namespace kestrel::character {

class ThrownProjectileController : public ItemActionController {
 public:
  using ItemActionController::ItemActionController;
  virtual int32_t GetObjectKind() const = 0;
  /// Equip and ready to the throw on a release, then the prepare set.
  void SetupTransitions() override;
  void OnRelease() override { SpawnProjectile(); }
  /// The projectile of the object kind, reported through OnProjectileSpawned; null when none was made.
  battle::IWorldObject* SpawnProjectile();
  /// The spawn report: the object, its start position, its start rotation's angles and the aim direction.
  virtual void OnProjectileSpawned(ecs::PackedId id, const engine::Vector3& position, const engine::Vector3& euler,
                                   const engine::Vector3& direction) = 0;
};

/// Kind 26: the object announced (175), then its launch (179).
class ThrowableKind26Controller final : public ThrownProjectileController {
 public:
  using ThrownProjectileController::ThrownProjectileController;
  int32_t GetObjectKind() const override { return 26; }
  void OnProjectileSpawned(ecs::PackedId id, const engine::Vector3& position, const engine::Vector3& euler,
                           const engine::Vector3& direction) override;
};

/// The kinds whose spawn report is the thrown objects' launch report (200) alone.
class ReportedProjectileController : public ThrownProjectileController {
 public:
  using ThrownProjectileController::ThrownProjectileController;
  void OnProjectileSpawned(ecs::PackedId id, const engine::Vector3& position, const engine::Vector3& euler,
                           const engine::Vector3& direction) override;
};

class ThrowableKind30Controller final : public ReportedProjectileController {
 public:
  using ReportedProjectileController::ReportedProjectileController;
  int32_t GetObjectKind() const override { return 30; }
};

class ThrowableKind27Controller final : public ReportedProjectileController {
 public:
  using ReportedProjectileController::ReportedProjectileController;
  int32_t GetObjectKind() const override { return 27; }
};

}  // namespace kestrel::character
