#pragma once
// The touches of the engine's input reach the interface as pointer events,
// the way the engine's touch input module hands them out: a finger that goes
// down presses the topmost interface graphic under it (hit-tested by its
// screen position), its moves drag what it pressed, and lifting it releases
// (a click when it is still over the pressed object and never dragged). A
// finger that vanishes from the input without an end is released too. Runs
// once a frame as a player frame service, after the input source set the
// frame's touches. Main thread only.

#include <cstddef>

#include "engine/GameObject.h"
#include "engine/Vector.h"

namespace kestrel::engine {

class TouchInput {
 public:
  /// The most fingers followed at once; touches beyond are ignored.
  static constexpr size_t kMaxFingers = 10;

  /// Registers the frame service (once; later calls do nothing).
  static void Enable();
  /// One frame: hands this frame's touches to the interface.
  static void Process();
  /// Forgets every finger without events (a new scene, a test's end).
  static void Reset();
  /// What a finger pressed; null for a finger that is not down or pressed nothing.
  static Ref<GameObject> PressedBy(int fingerId);
  /// Fingers down now.
  static size_t FingersDown();
  /// The screen point of a rect's centre (overlay canvases: the world plane is the screen).
  static Vector2 ScreenCentreOf(const Ref<GameObject>& object);
  /// A finger's tap on the object: a click at its screen centre.
  static void TapCentreOf(const Ref<GameObject>& object);
};

}  // namespace kestrel::engine
