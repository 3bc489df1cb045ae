#pragma once
// Small interfaces a battle object may offer the server's state events and
// target values: a coded float value, a keyed on/off switch, the four states
// of a scene item's view, an entity's int value and a character's blend flag.

#include <cstdint>

namespace kestrel::battle {

class IValueTarget {
 public:
  virtual ~IValueTarget() = default;
  virtual void SetValue(int32_t code, float value) = 0;
  virtual float GetValue(int32_t code) const = 0;
};

class IKeyedSwitch {
 public:
  virtual ~IKeyedSwitch() = default;
  virtual void SetOn() = 0;
  virtual void SetOff() = 0;
};

/// A component of a scene item's view object.
class IItemViewState {
 public:
  virtual ~IItemViewState() = default;
  virtual void ApplyKind5() = 0;
  virtual void ApplyKind6() = 0;
  virtual void ApplyKind7() = 0;
  virtual void ApplyKind8() = 0;
};

class IEntityValue {
 public:
  virtual ~IEntityValue() = default;
  virtual void SetValue(int32_t value) = 0;
};

/// A character's blend flag, held for the seconds given; false when the flag was already so.
class IBlendFlagTarget {
 public:
  virtual ~IBlendFlagTarget() = default;
  virtual bool SetBlendFlag(bool flag, float seconds) = 0;
};

}  // namespace kestrel::battle
