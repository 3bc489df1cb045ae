#pragma once
// What the battle controls read of one of the local player's timed
// operations: whether it is usable, its timed operation id and count, its
// effect and cooldown windows (session seconds), whether it is being aimed,
// and its click, press and release actions.

#include "character/core/CharacterValues.h"

namespace kestrel::character {

class IOperationSource {
 public:
  virtual ~IOperationSource() = default;
  virtual bool IsValid() const = 0;
  virtual int GetId() const = 0;
  virtual int GetCount() const = 0;
  virtual TimeWindow GetEffectWindow() const = 0;
  virtual TimeWindow GetCooldownWindow() const = 0;
  virtual bool IsAimable() const { return false; }
  virtual bool IsAiming() const { return false; }
  virtual void Click() = 0;
  virtual void Press() = 0;
  virtual void Release() = 0;
};

}  // namespace kestrel::character
