#pragma once
// The use operation of an item of operation kind 5 or above: pressing it
// takes the item into the hands with its use flag already set, so that the
// use begins once the item is drawn. Main thread only.

#include <cstdint>

#include "character/core/UseBindings.h"

namespace kestrel::character {

class SwitchUseOperation final : public UseBindingB {
 public:
  /// The value is the row value of the operation it shows; the family's default without a row.
  explicit SwitchUseOperation(EquipmentController& controller);
  /// The operation the button shows: the unavailable one while another operation is current.
  int32_t GetShownOperationId() const { return GetOperationId(); }
  int16_t GetValue() const { return value_; }
  /// The look distance is the upper half of the packed pair the look-target test writes.
  void SetLookDistance(int64_t packed) { lookDistance_ = static_cast<int32_t>(packed >> 32); }
  int32_t GetLookDistance() const { return lookDistance_; }
  /// When a use may start: the controller's flag 0 set and the hands switched
  /// to the item's primary state; false (nothing done) when refused.
  bool Press();
  bool Use() override { return IsReady(); }
  bool Trigger() override { return Press(); }

 private:
  /// The switch is done: the switch sequence of the item's pair.
  void OnSwitchReady();
  int16_t value_;
  int32_t lookDistance_ = 0;
};

}  // namespace kestrel::character
