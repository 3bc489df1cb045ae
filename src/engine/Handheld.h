#pragma once
// The handheld device's own services. Headless there is no motor: each
// vibration is counted so that the host and tests can see it. Main thread only.

namespace kestrel::engine {

class Handheld {
 public:
  static void Vibrate();
  /// Vibrations asked for since start (or the last reset).
  static int VibrationCount();
  static void ResetVibrationCount();
};

}  // namespace kestrel::engine
