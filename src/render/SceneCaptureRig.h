#pragma once
// The battle's scene-capture rig. So far only its class-wide capture level,
// which the battle quality sets (1 with the depth effect, else 3) and the
// post effects read, and the object markers' switch; the rig itself comes
// with the camera helpers.

namespace kestrel::render {

class SceneCaptureRig {
 public:
  /// 1 at start.
  static int captureLevel();
  static void SetCaptureLevel(int level);
  /// Levels 0 and 1.
  static bool IsHighCaptureLevel();
  /// The object markers run while this is non-zero (1 at start); 0 drops them all.
  static int markersEnabled();
  static void SetMarkersEnabled(int enabled);
};

}  // namespace kestrel::render
