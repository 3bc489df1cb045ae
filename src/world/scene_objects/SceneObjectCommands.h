#pragma once
// The timeline commands of networked scene objects: each change a scene
// object makes to the battle world (its model spawned or removed, thrown
// entries, zones, flags, sounds, effects and small states) goes through one,
// so the session can rewind and replay it. Every command is pooled and
// PrepareReplay takes back what Execute did (or nothing, for one-shot sounds
// and calls). Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "battle/commands/CommandLayers.h"
#include "battle/context/SceneObjectInterfaces.h"
#include "battle/volumes/ColliderVolumes.h"
#include "ecs/EntityId.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::world {

/// A scene object's float properties by index.
class IFloatProperties {
 public:
  virtual ~IFloatProperties() = default;
  virtual float GetFloat(int index) const = 0;
  virtual void SetFloat(int index, float value) = 0;
};

/// A scene object's one-operation action.
class IObjectAction {
 public:
  virtual ~IObjectAction() = default;
  virtual void Invoke() = 0;
};

/// A scene object's int state.
class IIntState {
 public:
  virtual ~IIntState() = default;
  virtual int32_t GetIntState() const = 0;
  virtual void SetIntState(int32_t value) = 0;
};

/// The one-byte triggered marker of a model's entity.
struct TriggeredFlag {
  uint8_t Value = 0;
};

/// Builds the trigger zone of a zone config id at a pose (installed at start-up; null when none can be built).
using TriggerZoneBuilder = std::function<std::unique_ptr<battle::CompositeVolume>(
    int32_t configId, engine::Vector3 position, engine::Quaternion rotation)>;

/// The zone of an object: its id, pose and zone config.
template <class T>
class ZoneCommand : public battle::PooledCommand<T> {
 public:
  T* Init(ecs::PackedId id, engine::Vector3 position, engine::Quaternion rotation, int32_t configId) {
    id_ = id;
    position_ = position;
    rotation_ = rotation;
    configId_ = configId;
    return static_cast<T*>(this);
  }

 protected:
  /// The zone built and filed with the context's trigger zone set (logged when none is built).
  void AddZone() const;
  void RemoveZone() const;
  ecs::PackedId id_;
  engine::Vector3 position_;
  engine::Quaternion rotation_ = engine::Quaternion::identity();
  int32_t configId_ = 0;
};

class AddTriggerZoneCommand final : public ZoneCommand<AddTriggerZoneCommand> {
 public:
  static void SetBuilder(TriggerZoneBuilder builder);
  static const TriggerZoneBuilder& GetBuilder();
  void Execute() override { AddZone(); }
  void PrepareReplay() override { RemoveZone(); }
};

class RemoveTriggerZoneCommand final : public ZoneCommand<RemoveTriggerZoneCommand> {
 public:
  void Execute() override { RemoveZone(); }
  /// A zone the set holds already stays: a removal that found nothing to remove (a second removal of the
  /// same object) has nothing to give back.
  void PrepareReplay() override;
};

/// Files {id, throwable id} with the context's thrown-object entries (event 48); undone with event 49.
class AddThrowableEntryCommand final : public battle::PooledCommand<AddThrowableEntryCommand> {
 public:
  static constexpr int kAddedEvent = 48;
  static constexpr int kRemovedEvent = 49;
  AddThrowableEntryCommand* Init(ecs::PackedId id, int32_t throwableId) {
    id_ = id;
    throwableId_ = throwableId;
    return this;
  }
  void Execute() override;
  void PrepareReplay() override;

 private:
  ecs::PackedId id_;
  int32_t throwableId_ = 0;
};

/// Takes the entry out; the first execution keeps it for the undo.
class RemoveThrowableEntryCommand final : public battle::PooledCommand<RemoveThrowableEntryCommand> {
 public:
  RemoveThrowableEntryCommand* Init(ecs::PackedId id) {
    id_ = id;
    return this;
  }
  void Execute() override;
  void PrepareReplay() override;
  void Dispose() override {
    cached_.reset();
    cachedOnce_ = false;
    PooledCommand::Dispose();
  }
  const std::shared_ptr<battle::ThrowableEntry>& GetCached() const { return cached_; }

 private:
  ecs::PackedId id_;
  std::shared_ptr<battle::ThrowableEntry> cached_;
  bool cachedOnce_ = false;
};

/// Sets (and on undo clears) the triggered marker of an entity.
class SetEntityFlagCommand final : public battle::PooledCommand<SetEntityFlagCommand> {
 public:
  static bool Submit(const ecs::EntityId& entity);
  SetEntityFlagCommand* Init(const ecs::EntityId& entity) {
    entity_ = entity;
    return this;
  }
  void Execute() override { Write(1); }
  void PrepareReplay() override { Write(0); }

 private:
  void Write(uint8_t value);
  ecs::EntityId entity_;
};

/// A named sound event at a pose on an emitter that lives 2 s.
class PlaySoundAtPoseCommand final : public battle::PooledCommand<PlaySoundAtPoseCommand> {
 public:
  static constexpr float kLifetime = 2.0f;
  PlaySoundAtPoseCommand* Init(std::string eventName, engine::Vector3 position, engine::Quaternion rotation) {
    eventName_ = std::move(eventName);
    position_ = position;
    rotation_ = rotation;
    return this;
  }
  void Execute() override;
  void PrepareReplay() override {}
  void Dispose() override {
    eventName_.clear();
    PooledCommand::Dispose();
  }

 private:
  std::string eventName_;
  engine::Vector3 position_;
  engine::Quaternion rotation_ = engine::Quaternion::identity();
};

/// A sound event id played on a target.
class PlayObjectSoundCommand final : public battle::CharacterCommand<PlayObjectSoundCommand, battle::ISoundTarget> {
 public:
  PlayObjectSoundCommand* Init(battle::ISoundTarget* target, uint32_t soundId) {
    CharacterCommand::Init(target);
    soundId_ = soundId;
    return this;
  }
  void Execute() override {
    if (target_) target_->PlaySound(soundId_);
  }
  void PrepareReplay() override {}
  uint32_t GetSoundId() const { return soundId_; }

 private:
  uint32_t soundId_ = 0;
};

class SetObjectFloatCommand final : public battle::ValueCommand<SetObjectFloatCommand, IFloatProperties, float> {
 public:
  SetObjectFloatCommand* Init(IFloatProperties* target, int index, float value) {
    ValueCommand::Init(target, value);
    index_ = index;
    return this;
  }

 protected:
  float GetValue() override { return target_->GetFloat(index_); }
  void SetValue(const float& value) override { target_->SetFloat(index_, value); }

 private:
  int index_ = 0;
};

/// Spawns the model at the pose and files it with the context's models; undone by both taken back.
class SpawnModelCommand final : public battle::CharacterCommand<SpawnModelCommand, battle::ISceneObject> {
 public:
  SpawnModelCommand* Init(battle::ISceneObject* model, engine::Vector3 position, engine::Quaternion rotation) {
    CharacterCommand::Init(model);
    position_ = position;
    rotation_ = rotation;
    return this;
  }
  void Execute() override;
  void PrepareReplay() override;

 private:
  engine::Vector3 position_;
  engine::Quaternion rotation_ = engine::Quaternion::identity();
};

class InvokeObjectActionCommand final : public battle::CharacterCommand<InvokeObjectActionCommand, IObjectAction> {
 public:
  void Execute() override {
    if (target_) target_->Invoke();
  }
  void PrepareReplay() override {}
};

/// Despawns the model (kept for the undo at its pose); it is destroyed only when the command is dropped.
class RemoveModelCommand final : public battle::CharacterCommand<RemoveModelCommand, battle::ISceneObject> {
 public:
  void Execute() override;
  void PrepareReplay() override;
  void Dispose() override;

 private:
  engine::Vector3 position_;
  engine::Quaternion rotation_ = engine::Quaternion::identity();
  bool executed_ = false;
};

class UpdateDistanceLevelsCommand final : public battle::PooledCommand<UpdateDistanceLevelsCommand> {
 public:
  UpdateDistanceLevelsCommand* Init(engine::Vector3 position) {
    position_ = position;
    return this;
  }
  void Execute() override;
  void PrepareReplay() override {}

 private:
  engine::Vector3 position_;
};

/// Sets an int state; the value it replaced is kept from the first execution.
class SetIntStateCommand final : public battle::CharacterCommand<SetIntStateCommand, IIntState> {
 public:
  SetIntStateCommand* Init(IIntState* target, int32_t value) {
    CharacterCommand::Init(target);
    value_ = value;
    return this;
  }
  void Execute() override;
  void PrepareReplay() override;
  void Dispose() override {
    previous_.reset();
    CharacterCommand::Dispose();
  }

 private:
  int32_t value_ = 0;
  std::optional<int32_t> previous_;
};

}  // namespace kestrel::world
