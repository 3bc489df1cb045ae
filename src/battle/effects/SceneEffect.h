#pragma once
// Effects that belong to the battle's recorded history: an effect a networked
// object leaves in the scene for a while appears and disappears at the same
// session times when the battle is rewound and replayed. A scene effect is
// made and removed only by the two commands below, submitted to the session,
// and is keyed by its owner's packed id, one per owner at a time. Its prefab
// carries a ClockedParticleEffect, which keeps its particles at the age the
// session clock gives them. Main thread only.

#include <map>
#include <memory>
#include <string>

#include "battle/commands/CommandLayers.h"
#include "battle/effects/RendererFade.h"
#include "core/GameObjectSingleton.h"
#include "ecs/PackedId.h"
#include "engine/Behaviour.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class ClockedParticleEffect;

/// One live scene effect: the spawned prefab instance (or none) and what made it.
class SceneEffect {
 public:
  SceneEffect() = default;
  SceneEffect(const SceneEffect&) = delete;
  SceneEffect& operator=(const SceneEffect&) = delete;
  ~SceneEffect();

  /// Stores the values, registers the prefab on first use, spawns it and starts its clock.
  void Init(ecs::PackedId ownerId, const std::string& name, float startTime, engine::Vector3 position,
            engine::Quaternion rotation);
  /// Unbinds the tint and gives the instance back to the scene's object pool.
  void Release();

  ecs::PackedId GetOwnerId() const { return ownerId_; }
  void SetOwnerId(ecs::PackedId id) { ownerId_ = id; }
  float GetStartTime() const { return startTime_; }
  void SetStartTime(float time) { startTime_ = time; }
  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  engine::Vector3 GetPosition() const { return position_; }
  void SetPosition(engine::Vector3 position) { position_ = position; }
  engine::Quaternion GetRotation() const { return rotation_; }
  void SetRotation(engine::Quaternion rotation) { rotation_ = rotation; }
  /// The spawned instance's component; null when the prefab could not be spawned.
  ClockedParticleEffect* GetComponent() const;
  bool HasTint() const { return static_cast<bool>(tint_); }

 private:
  engine::Ref<ClockedParticleEffect> component_;
  std::unique_ptr<RendererFade> tint_;
  ecs::PackedId ownerId_;
  float startTime_ = 0;
  std::string name_;
  engine::Vector3 position_{};
  engine::Quaternion rotation_ = engine::Quaternion::identity();
};

/// The live scene effects by owner id; it does not own them (SceneEffects does).
class SceneEffectRegistry final : public engine::Behaviour, public ComponentSingleton<SceneEffectRegistry> {
 public:
  static constexpr const char* kDuplicate = "SceneEffectRegistry: a scene effect is registered already for owner ";
  /// An owner that has one already is logged and refused (false).
  bool Add(SceneEffect* effect);
  SceneEffect* Get(ecs::PackedId ownerId) const;
  void Remove(ecs::PackedId ownerId) { effects_.erase(ownerId.value); }
  int Count() const { return static_cast<int>(effects_.size()); }

 protected:
  void Awake() override { Register(this); }
  void OnDestroy() override;

 private:
  std::map<uint64_t, SceneEffect*> effects_;
};

class SceneEffects {
 public:
  /// What the run's scene effects did (the run's summary reports it).
  struct Tally {
    int played = 0;  ///< effects made
    int ended = 0;   ///< effects removed (their lifetime over, a rewind, their owner's end)
  };
  static const Tally& GetTally();
  static void ResetTally();
  /// Put before a row's prefab path to name a scene prefab (and load it).
  static constexpr const char* kPrefabPrefix = "effects/";
  static constexpr const char* kUnknownEffect = "SceneEffects: no effect table row for id ";
  /// The layer table entry of effects at the low quality levels (1 and below).
  static constexpr int kLowQualityLayerEntry = 3;

  /// The entry point of networked objects: submits the create command for the
  /// row's prefab and schedules the remove command at start + the row's lifetime
  /// (none for a negative lifetime: the effect stays until removed).
  /// An id without a row is logged; nothing is submitted or scheduled.
  static void Spawn(ecs::PackedId ownerId, int effectId, engine::Vector3 position, engine::Quaternion rotation,
                    float startTime);
  /// A pooled effect, registered under its owner; null when the owner has one
  /// already (the new one is released, the first kept).
  static SceneEffect* Create(ecs::PackedId ownerId, const std::string& name, float startTime,
                             engine::Vector3 position, engine::Quaternion rotation);
  /// Nothing for an owner without one.
  static void Remove(ecs::PackedId ownerId);
  static SceneEffect* Get(ecs::PackedId ownerId);
};

/// Creates a scene effect; its undo removes it.
class CreateSceneEffectCommand final : public PooledCommand<CreateSceneEffectCommand> {
 public:
  CreateSceneEffectCommand* Init(ecs::PackedId ownerId, std::string name, float startTime,
                                 engine::Vector3 position, engine::Quaternion rotation) {
    ownerId_ = ownerId;
    name_ = std::move(name);
    startTime_ = startTime;
    position_ = position;
    rotation_ = rotation;
    return this;
  }
  void Execute() override { SceneEffects::Create(ownerId_, name_, startTime_, position_, rotation_); }
  void PrepareReplay() override { SceneEffects::Remove(ownerId_); }
  void Dispose() override;
  ecs::PackedId GetOwnerId() const { return ownerId_; }

 private:
  ecs::PackedId ownerId_;
  std::string name_;
  float startTime_ = 0;
  engine::Vector3 position_{};
  engine::Quaternion rotation_ = engine::Quaternion::identity();
};

/// Removes an owner's scene effect, keeping what its undo needs to make it again.
class RemoveSceneEffectCommand final : public PooledCommand<RemoveSceneEffectCommand> {
 public:
  RemoveSceneEffectCommand* Init(ecs::PackedId ownerId) {
    ownerId_ = ownerId;
    return this;
  }
  void Execute() override;
  void PrepareReplay() override;
  void Dispose() override;
  ecs::PackedId GetOwnerId() const { return ownerId_; }

 private:
  ecs::PackedId ownerId_;
  bool removed_ = false;
  std::string name_;
  float startTime_ = 0;
  engine::Vector3 position_{};
  engine::Quaternion rotation_ = engine::Quaternion::identity();
};

}  // namespace kestrel::battle
