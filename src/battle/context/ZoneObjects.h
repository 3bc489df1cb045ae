#pragma once
// The map's fixed objects the server drives by prop id: zones (activated and
// deactivated with a list of ids, a flag, a float value, a point record and a
// stage, the last three through the command facade) and switchable devices
// (a trigger and its undo). The world's objects implement them; the battle
// context files them with the other scene props. Timed world objects are
// found by packed id among the world's objects.

#include <cstdint>
#include <vector>

#include "battle/commands/Properties.h"
#include "battle/context/BattleObjects.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class IZone : public IScenePropKey,
              public IProperty<prop::SetFloatA>,
              public IProperty<prop::SetRecord>,
              public IProperty<prop::SetStage> {
 public:
  virtual void Activate(const std::vector<int32_t>& ids, engine::Vector3 position) = 0;
  virtual void Deactivate(const std::vector<int32_t>& ids) = 0;
  virtual void SetFlag(bool flag) = 0;
};

class ISwitchableObject : public IScenePropKey {
 public:
  virtual bool IsDestroyed() const { return false; }
  virtual void ApplyTrigger() = 0;
  virtual void RevertTrigger() = 0;
};

/// A static object of the map the server triggers.
class ITriggerObject : public IScenePropKey {
 public:
  virtual void Trigger() = 0;
};

/// A world object the server starts a timer on (seconds).
class ITimedObject {
 public:
  virtual ~ITimedObject() = default;
  virtual void StartTimer(float seconds) = 0;
};

}  // namespace kestrel::battle
