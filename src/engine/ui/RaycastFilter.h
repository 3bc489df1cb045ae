#pragma once
// A component that narrows where its graphic takes pointer hits. The event
// system's hit test asks every live filter on the hit object and its parents,
// up to and including the object of the nearest canvas; one refusal misses.

#include "engine/Vector.h"

namespace kestrel::engine {

class Camera;

class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  /// The camera is null on overlay canvases.
  virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const = 0;
};

}  // namespace kestrel::engine
