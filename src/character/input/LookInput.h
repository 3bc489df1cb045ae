#pragma once
// The frame's look delta in degrees from the input record: the direct look
// rotation when there is one, else the look pad's swipe scaled by the
// settings' sensitivity (the firing set while a fire control is held, blended
// toward it by the aim weight) and the caller's two factors. Main thread only.

#include "engine/Vector.h"

namespace kestrel::battle {
class InputState;
}

namespace kestrel::character {

class LookInput {
 public:
  /// `flag` set always takes the firing set; `factorA` scales yaw, `factorB`
  /// pitch; `weight` (0 to 1) blends the normal set toward the firing set.
  static engine::Vector2 GetDelta(const battle::InputState& input, bool flag, float factorA, float factorB,
                                  float weight);
};

}  // namespace kestrel::character
