#pragma once
// What the one-off commands ask of their targets; the scene items, equipment
// items and buff owners of the higher layers implement these.

#include "ecs/PackedId.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace kestrel::battle {

class BuffSet;

/// A scene item that can be taken out of the battle and brought back.
class ISceneItemActivation {
 public:
  virtual ~ISceneItemActivation() = default;
  /// Active from that session time on.
  virtual void Activate(float time) = 0;
  virtual void Deactivate() = 0;
  virtual float GetActivationTime() const = 0;
};

/// An equipment item's state switch.
class IStateSwitch {
 public:
  virtual ~IStateSwitch() = default;
  virtual void EnterState() = 0;
  virtual void LeaveState() = 0;
};

/// A battle object that owns buffs.
class IBattleObject {
 public:
  virtual ~IBattleObject() = default;
  virtual ecs::PackedId GetId() const = 0;
  virtual BuffSet* GetBuffSet() = 0;
  virtual engine::Ref<engine::GameObject> GetGameObject() const { return {}; }
  virtual engine::Ref<engine::Transform> GetTransform() const { return {}; }
};

}  // namespace kestrel::battle
