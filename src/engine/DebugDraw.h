#pragma once
// Development drawing aids. Nothing is rendered: every line and label goes to
// a sink that records it, so diagnostics and tests can read what was drawn.
// Lines use the engine's defaults (duration 0, depth test on).
//
// World labels project through a view (world point to viewport point, screen
// size) that the host or a test supplies; without one every point projects to
// the zero vector, as with no main camera. Labels are measured with a fixed
// headless metric (7 x 16 units per character, one line). Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Gizmos.h"
#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::engine {

class Mesh;

struct DebugLine {
  Vector3 start;
  Vector3 end;
  Color color;
  float duration = 0;
  bool depthTest = true;
};

struct DebugLabel {
  std::string text;
  Rect rect;
  Color color;
};

/// One gizmo shape as drawn: its kind, the gizmo matrix and colour at the
/// time, and its placement in that matrix's space. A wire mesh keeps copies
/// of the mesh's vertices and triangles as they were when drawn.
struct GizmoShape {
  enum class Kind { WireMesh, WireCube, WireSphere, Sphere, Cube, Mesh };
  Kind kind = Kind::WireCube;
  Matrix4x4 matrix = Matrix4x4::identity();
  Color color = Color::white();
  Vector3 center;
  Vector3 size;  ///< a cube's size, a wire mesh's scale
  float radius = 0;
  Quaternion rotation = Quaternion::identity();
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
};


/// The projection of world labels: the main camera and the screen.
struct DebugView {
  std::function<Vector3(Vector3)> worldToViewport;  ///< null: no main camera
  int screenWidth = 1920;
  int screenHeight = 1080;
};

class DebugDraw {
 public:
  // The engine-side primitives.
  static void DrawLine(Vector3 start, Vector3 end, Color color = Color::white(), float duration = 0,
                       bool depthTest = true);
  /// The immediate-mode interface colour (saved and restored around labels).
  static Color guiColor();
  static void SetGuiColor(Color c);
  static Vector2 CalcLabelSize(std::string_view text);
  static void GuiLabel(Rect rect, std::string_view text);

  // Shapes.
  static void Line(Vector3 start, Vector3 end, Color color);
  /// Placeholder kept for callers that switch drawing off; draws nothing.
  static void None() {}
  static void Box(Vector3 center, Vector3 halfExtents, Quaternion rotation, Color color);
  static void Tube(Vector3 from, Vector3 to, float offset, Color color);
  static void Arc(Vector3 center, Vector3 normal, Vector3 startDirection, float angle, float radius, Color color);
  static void WorldLabel(std::string_view text, std::optional<Color> color, Vector3 worldPosition);

  // The sink.
  static void SetView(DebugView view);
  static const std::vector<DebugLine>& Lines();
  static const std::vector<DebugLabel>& Labels();
  static const std::vector<GizmoShape>& GizmoShapes();
  /// Empties the lines, labels and gizmo shapes and resets the gizmo matrix and colour.
  static void Clear();
};

}  // namespace kestrel::engine
