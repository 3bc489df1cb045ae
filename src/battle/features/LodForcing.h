#pragma once
// One level of detail forced on every character and item view by the
// player's quality option (options 0 and 1: level 1; 2 and 3: level 0), in
// three steps a frame: targets that are new, or all of them after a level
// change, get a force request; the requests are applied to the views' live,
// shown LOD groups; the change is then done. Main thread only.

#include <cstdint>
#include <optional>

#include "battle/BattleContext.h"
#include "core/Singleton.h"
#include "ecs/ComponentTypes.h"
#include "ecs/EntityId.h"
#include "ecs/EntitySystem.h"

namespace kestrel::settings {

class LodForcing : public Singleton<LodForcing> {
 public:
  /// Makes the global entity (whose presence lets the clear step run) and takes the level from the
  /// quality option (another option keeps the level); every target is forced again.
  void Init();
  void Release();
  ecs::EntityId GetEntity() const { return entity_; }
  /// A real change marks every target for forcing.
  static void SetLevel(int32_t level);
  static int32_t GetLevel();
  static bool IsDirty();
  /// The level a quality option forces; none for an option outside 0..3.
  static std::optional<int32_t> LevelForOption(int option);
  /// Registers the three steps in their order (before the entity world is made; idempotent).
  static void RegisterSystems();

 private:
  friend class Singleton<LodForcing>;
  LodForcing() = default;
  ecs::EntityId entity_{};
};

/// Targets that are new, or all after a change, get a force request of the level.
class LodCopySystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// A request is applied to a live, enabled, shown group and removed; a destroyed group also takes the
/// entity's pending set-up marker off.
class LodApplySystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

/// The change is done once every target had its request.
class LodClearSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override;
  void Execute(ecs::EntityId entity) override;
};

}  // namespace kestrel::settings

namespace kestrel::settings {

/// The battle-scoped start and end of the battle features: the forced level of detail begins with
/// the battle and its global entity goes with it.

/// The entity systems of the battle features in their order (before the entity world is made).
void RegisterBattleFeatureSystems();

}  // namespace kestrel::settings
