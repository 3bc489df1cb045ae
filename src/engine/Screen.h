#pragma once
// The screen's size in pixels. Headless: the host or a test sets it. Main thread only.

namespace kestrel::engine {

class Screen {
 public:
  static int width();
  static int height();
  /// Sizes below 1 are taken as 1, so aspect ratios stay defined.
  static void SetResolution(int width, int height);
};

}  // namespace kestrel::engine
