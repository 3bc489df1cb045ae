#pragma once
// The editor's gizmo pass: components that draw scene gizmos register while
// enabled, and one pass (run by a step a tool or a test calls) asks each to
// draw. Headless, each shape is recorded with the colour current when it was
// drawn. Main thread only.

#include <vector>

#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::engine {

struct GizmoSphere {
  Vector3 centre;
  float radius = 0;
  Color colour;
};

class IGizmoDrawer {
 public:
  virtual ~IGizmoDrawer() = default;
  virtual void OnDrawGizmos() = 0;
};

class Mesh;

/// The gizmo pass and its drawing state. Spheres are kept for the pass (Spheres);
/// every shape is also recorded in the debug-draw sink with the matrix and colour of the time.
class Gizmos {
 public:
  static void Register(IGizmoDrawer* drawer);
  static void Unregister(IGizmoDrawer* drawer);
  /// Forgets the last pass's shapes and sets the colour back to white, then asks every drawer.
  static void RunPass();
  static Color color();
  static void SetColor(const Color& c);
  static void DrawSphere(Vector3 centre, float radius);
  static Matrix4x4 matrix();
  static void SetMatrix(const Matrix4x4& m);
  /// Every sub-mesh, as wires; nothing for a null mesh.
  static void DrawWireMesh(const Ref<Mesh>& mesh, Vector3 position = {},
                           Quaternion rotation = Quaternion::identity(), Vector3 scale = Vector3(1, 1, 1));
  static void DrawWireCube(Vector3 center, Vector3 size);
  /// Solid shapes, recorded like the wire ones.
  static void DrawCube(Vector3 center, Vector3 size);
  static void DrawMesh(const Ref<Mesh>& mesh, Vector3 position = {}, Quaternion rotation = Quaternion::identity(),
                       Vector3 scale = Vector3(1, 1, 1));
  static void DrawWireSphere(Vector3 center, float radius);
  static const std::vector<GizmoSphere>& Spheres();
  static size_t DrawerCount();
};

}  // namespace kestrel::engine
