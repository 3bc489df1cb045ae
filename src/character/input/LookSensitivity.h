#pragma once
// The rotation a frame's look-pad drag asks for: the drag over the screen
// height, scaled by the player's sensitivity for what is turned (the
// character's look blends its base toward the weapon mode's target by the aim
// weight), then either a linear gain or a speed-dependent gain whose smoothed
// speed is kept from frame to frame (shared by every caller). Main thread only.

#include <array>
#include <functional>

#include "engine/Vector.h"

namespace kestrel::character {

class LookSensitivity {
 public:
  /// The player's sensitivity pairs (x, y), as the saved settings hold them.
  struct Player {
    engine::Vector2 base, modeZero, modeOne;                    // the character's look
    engine::Vector2 zoomedBase, zoomedModeZero, zoomedModeOne;  // the same, zoomed
    engine::Vector2 kindOne, kindTwo;
  };
  /// The saved settings' pairs (the application fills it; none: every sensitivity is zero).
  static void SetPlayerSource(std::function<const Player*()> source);

  /// Kind 0 the character's look (weapon mode 0 or 1; another mode is logged once and counts as 0; the
  /// zoomed pairs while the weapon is zoomed), 1 and 2 fixed pairs, other kinds no turn. The delta (yaw,
  /// pitch) for this frame; none while the battle session's look switch is off, and none on the
  /// accelerated path while the frame interval is not positive (the speed state kept).
  static engine::Vector2 ComputeLookDelta(int kind, int weaponMode, float multiplierX, float multiplierY,
                                          float blend, bool zoomed = false);
  /// False while a battle session runs with its look switch off.
  static bool IsLookEnabled();
  /// The shared speed state: smoothed speed, last speed, speed before last.
  static std::array<float, 3> GetSpeedState() { return {smoothed_, last_, beforeLast_}; }
  static void ResetSpeedState() {
    smoothed_ = last_ = beforeLast_ = 0;
    modeLogged_ = false;
  }

 private:
  static inline float smoothed_ = 0, last_ = 0, beforeLast_ = 0;
  // The aim loop asks every frame: a bad weapon mode is told once, not per frame.
  static inline bool modeLogged_ = false;
};

}  // namespace kestrel::character
