/*
 * Builds box corners from a centre and half sizes, and wraps a matrix and two shared references in
 * a new handle. A corner's slot number is made of bits: bit 0 set means +x, bit 1 means -y, bit 2
 * means +z, and the triangle table relies on that numbering.
 */
#include "render/mesh/BoxCorners.h"

namespace kestrel::render {

const std::array<int32_t, 36>& BoxCorners::Triangles() {
  static const std::array<int32_t, 36> triangles = {
      0, 1, 2, 2, 1, 3,  // near
      5, 4, 7, 7, 4, 6,  // far
      4, 5, 0, 0, 5, 1,  // top
      2, 3, 6, 6, 3, 7,  // bottom
      4, 0, 6, 6, 0, 2,  // left
      1, 5, 3, 3, 5, 7,  // right
  };
  return triangles;
}

BoxCorners BoxCorners::Make(float x, float y, float z, float dx, float dy, float dz) {
  (void)Triangles();
  return Build(x, y, z, dx, dy, dz);
}

BoxCorners BoxCorners::Build(float x, float y, float z, float dx, float dy, float dz) {
  BoxCorners b;
  // dx, dy and dz are half sizes: Build(0, 0, 0, 1, 2, 3) puts slot 0 at (-1, 2, -3) and slot 7 at
  // (1, -2, 3).
  b.corners = {engine::Vector3(x - dx, y + dy, z - dz), engine::Vector3(x + dx, y + dy, z - dz),
               engine::Vector3(x - dx, y - dy, z - dz), engine::Vector3(x + dx, y - dy, z - dz),
               engine::Vector3(x - dx, y + dy, z + dz), engine::Vector3(x + dx, y + dy, z + dz),
               engine::Vector3(x - dx, y - dy, z + dz), engine::Vector3(x + dx, y - dy, z + dz)};
  return b;
}

// Works in place, so repeated calls accumulate; after a rotation the box may no longer be
// axis-aligned, but the triangle indices still apply.
void BoxCorners::Transform(const engine::Matrix4x4& matrix) {
  for (engine::Vector3& c : corners) c = matrix.MultiplyPoint3x4(c);
}

std::unique_ptr<PayloadHandle> PayloadFactory::Create(std::shared_ptr<void> first, const engine::Matrix4x4& matrix,
                                                      std::shared_ptr<void> second) const {
  return std::make_unique<PayloadHandle>(MatrixPayload(matrix, std::move(first), std::move(second)));
}

}  // namespace kestrel::render
