#pragma once
// The static time front: reads the current Player. Inside FixedUpdate,
// deltaTime is fixedDeltaTime and time is fixedTime.

#include <cstdint>

namespace kestrel::engine {

struct Time {
  static float deltaTime();
  static float time();
  static double timeAsDouble();
  static float unscaledDeltaTime();
  /// The scaled frame time smoothed over recent frames.
  static float smoothDeltaTime();
  static float unscaledTime();
  static float fixedTime();
  static float realtimeSinceStartup();
  static double realtimeSinceStartupAsDouble();
  static int frameCount();
  static float timeScale();
  static void SetTimeScale(float scale);
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float step);
  static float maximumDeltaTime();
  static void SetMaximumDeltaTime(float max);
  static bool inFixedTimeStep();
};

}  // namespace kestrel::engine
