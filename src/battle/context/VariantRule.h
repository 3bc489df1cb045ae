#pragma once
// The rule a battle variant plays by, as the server's variant messages drive
// it: a mode and value, a keyed setting, the owning player, enabled and reset,
// and the argument its hint shows. The variants' bodies implement it; a body
// without rules is left alone by those messages.

#include <cstdint>
#include <string>

namespace kestrel::battle {

class IVariantRule {
 public:
  virtual ~IVariantRule() = default;
  virtual void SetMode(int32_t mode) = 0;
  /// The value pair becomes (first, second).
  virtual void SetValue(float first, float second) = 0;
  virtual int32_t GetSettingKey() const = 0;
  virtual void SetSettingValue(int32_t value) = 0;
  virtual void SetOwner(uint8_t player) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void Reset() = 0;
  virtual std::string GetHintArgument() const = 0;
  /// The selected variant's own hint once its owner is set (none by default).
  virtual void ShowOwnedHint() {}
};

}  // namespace kestrel::battle
