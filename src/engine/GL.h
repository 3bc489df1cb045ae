#pragma once
// Immediate-mode drawing on the current render target. Headless: nothing is
// drawn; each clear is counted and the last one kept, so a caller's clear can
// be checked. Main thread only.

#include "engine/Color.h"

namespace kestrel::engine {

class GL {
 public:
  struct ClearRecord {
    bool depth = false;
    bool color = false;
    Color background;
    float depthValue = 1.0f;
  };

  /// Clears depth and/or colour of the current render target at once.
  static void Clear(bool clearDepth, bool clearColor, Color background, float depth = 1.0f);
  static int clearCount();
  static ClearRecord lastClear();
  /// Forgets the recorded clears (tests).
  static void ResetRecord();
};

}  // namespace kestrel::engine
