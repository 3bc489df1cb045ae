#pragma once
// A button an item state offers on the agent's channel 6 for an operation
// (the board's breaker button, the drone's take-back button): the operation
// row's value orders it, and the agent's look test, from how far its target
// lies off the aim ray, breaks the ties. Pressing it sets the item-action flag.
// Main thread only.

#include <cstdint>

#include "character/operations/AgentOperation.h"

namespace kestrel::character {

class ItemButtonRequest final : public CounterHolder {
 public:
  /// The operation and its row value (the family default without a row).
  explicit ItemButtonRequest(int32_t operationId);
  int64_t GetOperationValue() const { return value_; }
  /// A second value its owner may keep with it.
  int32_t GetSecondValue() const { return second_; }
  void SetSecondValue(int32_t v) { second_ = v; }
  /// The row value, then the look distance (the largest until a target is tested).
  OrderKey GetOrderKey() const override { return LookKey(value_); }
  static void Press();

 private:
  int64_t value_;
  int32_t second_ = 0;
};

}  // namespace kestrel::character
