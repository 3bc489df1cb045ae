#pragma once
// What a wall's decal renderer tells the decal batches it sets up: the wall's
// box (the batches' mesh bounds), its world-to-local matrix and layer, the
// stencil reference its own material writes, and the mapping of the wall's
// baked lightmap onto decal positions (the lightmap rectangle, the inverse
// size, two corner vectors, the flip flag). Least form: the values only; the
// wall decal renderer grows around it. Main thread only.

#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"
#include "engine/Vector.h"

namespace kestrel::render {

class GeometryData {
 public:
  engine::Bounds wallBounds;
  engine::Matrix4x4 worldToLocal = engine::Matrix4x4::identity();
  int layer = 0;
  int stencilReference = 0;
  engine::Vector4 lightmapRect;
  engine::Vector4 inverseSize;
  engine::Vector4 cornerA;
  engine::Vector4 cornerB;
  bool flipped = false;
};

}  // namespace kestrel::render
