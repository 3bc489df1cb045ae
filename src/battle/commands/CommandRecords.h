#pragma once
// The value records that battle commands carry by value.

#include <cstdint>

#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::net {
struct BattleData28;
}

namespace kestrel::battle {

/// Action parameters: a time and a rate, whose product is the effective time.
struct FloatPair {
  float First = 0;
  float Second = 0;
  void Set(float first, float second) {
    First = first;
    Second = second;
  }
  float GetProduct() const { return First * Second; }
  friend bool operator==(const FloatPair&, const FloatPair&) = default;
};

struct MotionStateRecord {
  int32_t Id = 0;
  /// The group of the state that was left when the group last changed.
  int32_t FromGroup = 0;
  /// Session time at which the current group was entered.
  float StartTime = 0;
  friend bool operator==(const MotionStateRecord&, const MotionStateRecord&) = default;
};

struct ActionRecord {
  uint8_t ActionId = 0;
  uint8_t PreviousActionId = 0;
  float StartTime = 0;
  FloatPair Params;
  friend bool operator==(const ActionRecord&, const ActionRecord&) = default;
};

struct AmmoRecord {
  int32_t First = 0;
  int32_t Second = 0;
  bool Flag = false;
  friend bool operator==(const AmmoRecord&, const AmmoRecord&) = default;
};

/// The 16-byte record property: an optional point.
struct PointRecord {
  bool HasValue = false;
  engine::Vector3 Point;
  friend bool operator==(const PointRecord&, const PointRecord&) = default;
};

/// The start record of a buff.
struct BuffData {
  int32_t ConfigId = 0;
  /// Session time from which the value is counted.
  float StartTime = 0;
  float Duration = 0;
  float StartValue = 0;
  /// From a received buff entry: its config id and start value, the running
  /// session's Now (0 without one) and its duration in milliseconds as seconds.
  static BuffData FromMessage(const net::BattleData28& entry);
  friend bool operator==(const BuffData&, const BuffData&) = default;
};

/// The parameters of a timed blend of one channel.
template <class V>
struct BlendState {
  float Duration = 0;
  V From{};
  V To{};
};

}  // namespace kestrel::battle
