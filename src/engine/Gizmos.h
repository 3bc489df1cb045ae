#pragma once
// The editor's gizmo pass: components that draw scene gizmos register while
// enabled, and one pass (run by a step a tool or a test calls) asks each to
// draw. Headless, each shape is recorded with the colour current when it was
// drawn. Main thread only.

#include <vector>

#include "engine/Color.h"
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

class Gizmos {
 public:
  static void Register(IGizmoDrawer* drawer);
  static void Unregister(IGizmoDrawer* drawer);
  /// Forgets the last pass's shapes and sets the colour back to white, then asks every drawer.
  static void RunPass();
  static Color color();
  static void SetColor(const Color& c);
  static void DrawSphere(Vector3 centre, float radius);
  static const std::vector<GizmoSphere>& Spheres();
  static size_t DrawerCount();
};

}  // namespace kestrel::engine
