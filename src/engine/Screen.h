#pragma once
// The screen's size in pixels, its safe area and density, and its sleep
// timeout. Headless: the host or a test sets them. Main thread only.

#include <optional>

#include "engine/Geometry.h"

namespace kestrel::engine {

/// A display mode: size in pixels and refresh rate in hertz.
struct Resolution {
  int width = 0;
  int height = 0;
  int refreshRate = 0;
};

class Screen {
 public:
  static int width();
  static int height();
  /// Sizes below 1 are taken as 1, so aspect ratios stay defined.
  static void SetResolution(int width, int height);
  /// The game's own resolution change: also records the full-screen flag and
  /// counts the change.
  static void SetResolution(int width, int height, bool fullScreen);
  static bool fullScreen();
  /// The display's current mode: the screen's size and the configured
  /// refresh rate (60 unless set; rates below 1 are taken as 1).
  static Resolution currentResolution();
  static void SetRefreshRate(int hertz);
  /// How many times the game changed the resolution.
  static int resolutionChangeCount();

  /// The part of the screen clear of notches and rounded corners, in pixels;
  /// the whole screen unless one was set.
  static Rect safeArea();
  /// Null goes back to the whole screen.
  static void SetSafeArea(std::optional<Rect> area);
  /// Dots per inch; 0 when unknown (the default).
  static float dpi();
  static void SetDpi(float dpi);

  /// Seconds of idle before the screen dims; NeverSleep keeps it on,
  /// SystemSetting (the default) follows the device.
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
  static int sleepTimeout();
  static void SetSleepTimeout(int timeout);
};

}  // namespace kestrel::engine
