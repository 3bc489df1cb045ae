#pragma once
// What a firearm keeps between shots: the shot cadence, the spread, the aim
// offset it blends towards and the recoil kick. The weapon item owns one; the
// weapon controller changes it. Times are engine times, angles degrees.

#include "engine/Vector.h"

namespace kestrel::character {

struct WeaponFireState {
  /// A shot is allowed once the engine time is past it.
  float nextShotTime = 0;
  /// The last shot's time plus the shot interval.
  float intervalEndTime = 0;
  /// x turns about the X axis, y about the Y axis.
  engine::Vector2 aimOffset{};
  /// x horizontal, y vertical (up positive), as the kick left it.
  engine::Vector2 recoilOffset{};
  /// The last kick over the kick time, degrees per second.
  engine::Vector2 recoilVelocity{};
  float totalSpread = 0;
  float shotSpread = 0;
  engine::Vector2 aimOffsetFrom{};
  engine::Vector2 aimOffsetTo{};
  float recoilEndTime = 0;
  /// The shot spread grows while the engine time is at or before it.
  float fireWindowEndTime = 0;
  float moveSpread = 0;
};

}  // namespace kestrel::character
