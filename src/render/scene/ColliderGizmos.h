#pragma once
// Collider outlines and config-row shapes for the editor's gizmo pass.

#include <vector>

#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/Vector.h"
#include "config/TableUnit.h"

namespace kestrel::engine {
class Collider;
}
namespace kestrel::config {
class PhysicsObjectRow;
}

namespace kestrel::render {

class ColliderGizmos {
 public:
  /// Draws a mesh, box or sphere collider's outline under `localToWorld`; the
  /// gizmo matrix is put back afterwards. Other colliders draw nothing.
  static void Draw(const engine::Collider& collider, const engine::Matrix4x4& localToWorld);
  /// Draw under the collider's own transform.
  static void DrawAtTransform(const engine::Collider& collider);
};

class PhysicsObjectRowUtil {
 public:
  /// The value a placed physics object announces: its zone shape id
  /// (`config::ZoneIdOf`: the first buff's column 9; 0 without one).
  static int GetPlacementValue(const config::PhysicsObjectRow& row);
  /// The range row's radii (`config::DebugZoneRadii`: element 0, then every third
  /// from index 2, when the row's shape kind is 1) as solid spheres in `color`;
  /// the gizmo colour is put back afterwards.
  static void DrawRangeSpheres(int rangeRowId, engine::Vector3 center, engine::Color color);
};

}  // namespace kestrel::render
