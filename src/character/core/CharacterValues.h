#pragma once
// Small values the character and battle code pass around whole: the id pair
// a view shows, the pose change an item state fills and the request sender
// puts on the wire and the rope's time window on the battle clock (the count
// arithmetic is core's).

#include <any>
#include <cstdint>
#include <functional>
#include <optional>

#include "battle/commands/CommandRecords.h"
#include "core/Counts.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "net/battle/messages/data.gen.h"

namespace kestrel::character {

/// Two 16-bit ids held as 32-bit ints; ordered by the key (Second << 16) | First.
struct IdPair {
  int32_t First = 0;
  int32_t Second = 0;

  static const IdPair Empty;

  constexpr IdPair() = default;
  constexpr IdPair(int32_t first, int32_t second) : First(first), Second(second) {}

  bool Equals(int32_t first, int32_t second) const { return First == first && Second == second; }
  /// False for an empty value or a value that is not an IdPair.
  bool Equals(const std::any& other) const;
  int32_t GetHashCode() const;
  int32_t Key() const;
  /// -1, 0 or 1 against the key of (first, second).
  int32_t CompareTo(int32_t first, int32_t second) const;
  /// 1 for an empty value; a value that is not an IdPair raises std::invalid_argument.
  int32_t CompareTo(const std::any& other) const;

  /// From the battle messages' pair of 16-bit values (zero-extended).
  static IdPair FromRecord(const net::BattleData10& record);

  friend bool operator==(const IdPair& a, const IdPair& b) { return a.Equals(b.First, b.Second); }
  friend bool operator<(const IdPair& a, const IdPair& b) { return a.CompareTo(b.First, b.Second) < 0; }
  friend bool operator>(const IdPair& a, const IdPair& b) { return a.CompareTo(b.First, b.Second) > 0; }
  friend bool operator<=(const IdPair& a, const IdPair& b) { return a.CompareTo(b.First, b.Second) <= 0; }
  friend bool operator>=(const IdPair& a, const IdPair& b) { return a.CompareTo(b.First, b.Second) >= 0; }
};

/// The action parameters a play takes without its own: (86400, 1).
struct ActionParamDefaults {
  static constexpr battle::FloatPair Default{86400.0f, 1.0f};
  static constexpr battle::FloatPair Alternate{86400.0f, 1.0f};
};

/// A duration and up to ten pose targets of the commander's blend channels
/// ("B" names a channel's second record); the field order is the wire's.
struct PoseDelta {
  float Duration = 0;
  std::optional<engine::Vector3> PositionB;
  std::optional<engine::Quaternion> RotationB;
  std::optional<engine::Quaternion> LookRotationB;
  std::optional<engine::Vector3> ViewPoint;
  std::optional<engine::Quaternion> AimRotationB;
  std::optional<engine::Vector3> Position;
  std::optional<engine::Quaternion> Rotation;
  std::optional<engine::Quaternion> LookRotation;
  std::optional<engine::Vector3> StateHeight;
  std::optional<engine::Quaternion> AimRotation;

  /// Duration 0 and every target absent.
  void Reset() { *this = PoseDelta{}; }
  static net::NetPoseDelta ToNetPoseDelta(const PoseDelta& delta);
};

/// A span of the battle clock; t is inside when Start <= t <= End.
struct TimeWindow {
  float Start = 0;
  float End = 0;
  bool Contains(float t) const { return Start <= t && t <= End; }
  friend bool operator==(const TimeWindow&, const TimeWindow&) = default;
};

/// The conditions every character's follow components share: always true.
struct CharacterSharedCallbacks {
  static const std::function<bool(uint64_t)>& EmitterCondition();
  static const std::function<bool(uint64_t)>& SecondaryCondition();
};

}  // namespace kestrel::character
