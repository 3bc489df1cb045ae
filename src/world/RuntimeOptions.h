#pragma once
// Process-wide options that battle and preload code read. The detail level is
// copied from the application's client settings at start-up; code compares it
// with thresholds 0 to 4. Main thread only.

namespace kestrel::world {

class RuntimeOptions {
 public:
  /// -1 until the start-up copies a level of 0 or more.
  static int Level() { return level_; }
  static void SetLevel(int level) { level_ = level; }

 private:
  static inline int level_ = -1;
};

}  // namespace kestrel::world
