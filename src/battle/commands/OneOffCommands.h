#pragma once
// Recorded commands whose effect is more than one property: a scene item's
// spawn and despawn, a keyed object's removal, an equipment item's state, and
// one buff of a battle object. Each keeps what it needs to undo itself.

#include <optional>

#include "battle/commands/CommandLayers.h"
#include "battle/commands/CommandRecords.h"
#include "battle/commands/TargetInterfaces.h"
#include "ecs/EntityBehaviour.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {

/// Activates a scene item at the session's Now; undone by deactivating it.
class SpawnObjectCommand final : public CharacterCommand<SpawnObjectCommand, ISceneItemActivation> {
 public:
  void Execute() override;
  void PrepareReplay() override { target_->Deactivate(); }
};

/// Deactivates a scene item; undone by activating it again with the
/// activation time it had (read afresh at every execution).
class DespawnObjectCommand final : public CharacterCommand<DespawnObjectCommand, ISceneItemActivation> {
 public:
  void Execute() override {
    savedTime_ = target_->GetActivationTime();
    target_->Deactivate();
  }
  void PrepareReplay() override { target_->Activate(savedTime_); }

 private:
  float savedTime_ = 0;
};

/// Takes the object registered under the key out of the battle: unregistered
/// and hidden while the command can still be replayed, destroyed when the
/// command is dropped.
class DeactivateKeyedObjectCommand final : public KeyedCommand<DeactivateKeyedObjectCommand> {
 public:
  void Execute() override;
  void PrepareReplay() override;
  void Dispose() override;
  const engine::Ref<ecs::EntityBehaviour>& GetRemoved() const { return removed_; }

 private:
  engine::Ref<ecs::EntityBehaviour> removed_;
};

/// Plays a configured effect at a pose when executed; a replay shows it again
/// when the replay clock passes the command's stamp.
class PlayEffectCommand final : public PooledCommand<PlayEffectCommand> {
 public:
  PlayEffectCommand* Init(int effectId, engine::Vector3 position, engine::Quaternion rotation,
                          std::optional<int> layer = std::nullopt) {
    effectId_ = effectId;
    position_ = position;
    rotation_ = rotation;
    layer_ = layer;
    return this;
  }
  void Execute() override;
  void PrepareReplay() override {}
  int GetEffectId() const { return effectId_; }

 private:
  int effectId_ = 0;
  engine::Vector3 position_{};
  engine::Quaternion rotation_ = engine::Quaternion::identity();
  std::optional<int> layer_;
};

class EnterStateCommand final : public CharacterCommand<EnterStateCommand, IStateSwitch> {
 public:
  void Execute() override { target_->EnterState(); }
  void PrepareReplay() override { target_->LeaveState(); }
};

class LeaveStateCommand final : public CharacterCommand<LeaveStateCommand, IStateSwitch> {
 public:
  void Execute() override { target_->LeaveState(); }
  void PrepareReplay() override { target_->EnterState(); }
};

class AddBuffCommand final : public CharacterCommand<AddBuffCommand, IBattleObject> {
 public:
  AddBuffCommand* Init(IBattleObject* target, const BuffData& data, uint32_t buffId) {
    CharacterCommand::Init(target);
    data_ = data;
    buffId_ = buffId;
    return this;
  }
  void Execute() override;
  void PrepareReplay() override;

 private:
  BuffData data_;
  uint32_t buffId_ = 0;
};

/// Removes a buff; a replay's undo adds it back with the data it had at the
/// first execution.
class RemoveBuffCommand final : public CharacterCommand<RemoveBuffCommand, IBattleObject> {
 public:
  RemoveBuffCommand* Init(IBattleObject* target, uint32_t buffId) {
    CharacterCommand::Init(target);
    buffId_ = buffId;
    return this;
  }
  void Execute() override;
  void PrepareReplay() override;
  void Dispose() override {
    saved_.reset();
    CharacterCommand::Dispose();
  }

 private:
  std::optional<BuffData> saved_;
  uint32_t buffId_ = 0;
};

/// Sets a buff's data; its undo writes back the data captured at the first
/// execution. A buff absent then is captured as nothing and restored as nothing.
class UpdateBuffCommand final : public ValueCommand<UpdateBuffCommand, IBattleObject, BuffData> {
 public:
  UpdateBuffCommand* Init(IBattleObject* target, const BuffData& data, uint32_t buffId) {
    ValueCommand::Init(target, data);
    buffId_ = buffId;
    return this;
  }
  void PrepareReplay() override;
  void Dispose() override {
    captured_ = false;
    ValueCommand::Dispose();
  }

 protected:
  BuffData GetValue() override;
  void SetValue(const BuffData& data) override;
  void CapturePrevious() override;

 private:
  uint32_t buffId_ = 0;
  bool captured_ = false;
};

}  // namespace kestrel::battle
