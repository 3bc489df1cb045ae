#pragma once
// Which downed teammate the local player can help up now: the first of the
// battle's players, in player order, who is down, of the own team, idle,
// in sight, with room to stand, within reach of the aim and with a path to
// a point two body radii short of them. The cheap state tests run before any
// physics query. Main thread only.

namespace kestrel::character {

class Character;
class LocalCharacterAgent;

class RescueTargetFinder {
 public:
  /// The motion state of a teammate who cannot be helped up now.
  static constexpr int kUnhelpableMotionState = 47;
  /// The path test's box: this high and this many controller radii wide each side.
  static constexpr float kPathHeight = 0.1f;
  static constexpr float kPathRadiusScale = 0.6f;
  /// Null while the held item's state takes no interaction (nothing in hand takes none), or when nobody
  /// qualifies.
  static Character* Find(const LocalCharacterAgent& self);
};

}  // namespace kestrel::character
