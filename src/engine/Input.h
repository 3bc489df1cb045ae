#pragma once
// Input as the host or a test sets it: keys (held, and pressed or released
// in the current frame), touches, the mouse and named axes. Nothing reads a
// device. Main thread only.

#include <string>
#include <vector>

#include "engine/Vector.h"

namespace kestrel::engine {

/// Key numbers of the keys the client reads (letters and symbols are their
/// lower-case character codes).
namespace KeyCode {
inline constexpr int Space = 32, Comma = 44, Period = 46, Slash = 47, Alpha1 = 49;
inline constexpr int B = 'b', C = 'c', E = 'e', F = 'f', Q = 'q', R = 'r', T = 't', V = 'v', X = 'x', Y = 'y',
                     Z = 'z';
inline constexpr int Keypad1 = 257, CapsLock = 301, LeftShift = 304, LeftAlt = 308;
}  // namespace KeyCode

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  /// 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled.
  int phase = 0;
};

class Input {
 public:
  static bool GetKey(int key);
  /// True in the frame the key went down.
  static bool GetKeyDown(int key);
  static bool GetKeyUp(int key);
  /// Presses or releases a key in the current frame.
  static void SetKey(int key, bool down);

  static int touchCount();
  static Touch GetTouch(int index);
  static void SetTouches(std::vector<Touch> touches);

  static Vector3 mousePosition();
  static void SetMousePosition(Vector3 position);
  static bool GetMouseButton(int button);
  /// True in the frame the button was released.
  static bool GetMouseButtonUp(int button);
  static void SetMouseButton(int button, bool down);

  /// 0 for an axis never set.
  static float GetAxis(const std::string& name);
  /// The axis without smoothing (the host sets raw values, so the same as GetAxis).
  static float GetAxisRaw(const std::string& name) { return GetAxis(name); }
  static void SetAxis(const std::string& name, float value);

  /// The scroll wheel's movement this frame (y the usual wheel).
  static Vector2 mouseScrollDelta();
  static void SetMouseScrollDelta(Vector2 delta);
  /// Whether the host holds the cursor locked to the view (mouse look).
  static bool cursorLocked();
  static void SetCursorLocked(bool locked);

  /// Everything released and cleared (tests).
  static void Reset();
};

}  // namespace kestrel::engine
