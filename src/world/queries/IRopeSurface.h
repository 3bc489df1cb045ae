#pragma once
// The wall a character hangs on, as its rope movement sees it: the wall's id,
// a move in the wall's plane that slides along the climbable outline, and
// whether a position is still inside that outline. Rope walls implement it.

#include "engine/Vector.h"

namespace kestrel::world {

class IRopeSurface {
 public:
  virtual ~IRopeSurface() = default;
  virtual int GetWallId() const = 0;
  /// The position moved by the motion within the wall's plane, on the plane.
  virtual engine::Vector3 MoveFromTo(engine::Vector3 position, engine::Vector3 motion) = 0;
  virtual bool ContainsPoint(engine::Vector3 position) const = 0;
};

}  // namespace kestrel::world
