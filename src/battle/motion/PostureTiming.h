#pragma once
// The posture height of a motion state and how long a height blend between
// two postures takes, from the battle settings' heights and full-blend times.

namespace kestrel::settings {
class BattleSettings;
}

namespace kestrel::battle {

class PostureTiming {
 public:
  /// Stand, crouch (3, 22, 32), prone (4, 5, 24, 25, 33-36) or fourth (37, 38, 41)
  /// height; 0 for 9-11, 18-21, 27-30 and ids outside 1-41.
  static float GetPostureHeight(const settings::BattleSettings& s, int motionState);
  /// |from height - to height| / the pair's speed; a blend between equal heights takes 0 s.
  static float GetTransitionTime(const settings::BattleSettings& s, int from, int to, float fromHeight,
                                 float toHeight);
  /// The speed of the (from, to) pair; 10 when no pair rule matches.
  static float GetTransitionSpeed(const settings::BattleSettings& s, int from, int to);
  static float GetStandCrouchSpeed(const settings::BattleSettings& s);
  static float GetStandProneSpeed(const settings::BattleSettings& s);
  static float GetCrouchProneSpeed(const settings::BattleSettings& s);
};

}  // namespace kestrel::battle
