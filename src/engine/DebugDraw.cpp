/*
 * Records debug lines, labels and gizmo shapes in one process-wide sink instead of rendering them.
 * Boxes, tubes and arcs are broken into segments that go through DrawLine, while gizmos go through
 * AddGizmo, which stamps the current gizmo matrix and colour on them. World labels are placed with
 * the view held in the sink, so SetView has to come before them. Records pile up until Clear, and
 * no lock guards them.
 */
#include "engine/DebugDraw.h"

#include <cmath>

#include "engine/Mesh.h"

namespace kestrel::engine {
namespace {

struct Sink {
  std::vector<DebugLine> lines;
  std::vector<DebugLabel> labels;
  DebugView view;
  Color guiColor = Color::white();
  std::vector<GizmoShape> gizmos;
  Matrix4x4 gizmoMatrix = Matrix4x4::identity();
};


// Allocated once and never freed, so a call made from a static destructor still finds a live sink.
Sink& S() {
  static Sink* sink = new Sink();
  return *sink;
}

GizmoShape& AddGizmo(GizmoShape::Kind kind, Vector3 center) {
  // This reference points into the vector, so callers fill in the remaining fields at once; adding
  // another gizmo may move the elements.
  GizmoShape& g = S().gizmos.emplace_back();
  g.kind = kind;
  g.matrix = S().gizmoMatrix;
  g.color = Gizmos::color();
  g.center = center;
  return g;
}

}  // namespace

void DebugDraw::DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest) {
  S().lines.push_back({start, end, color, duration, depthTest});
}

Color DebugDraw::guiColor() { return S().guiColor; }
void DebugDraw::SetGuiColor(Color c) { S().guiColor = c; }

Vector2 DebugDraw::CalcLabelSize(std::string_view text) {
  int points = 0;
  // UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte letter counts once and is 7
  // wide, not 14.
  for (unsigned char c : text) points += (c & 0xC0) != 0x80;
  return {7.0f * points, 16.0f};
}

void DebugDraw::GuiLabel(Rect rect, std::string_view text) {
  S().labels.push_back({std::string(text), rect, S().guiColor});
}

void DebugDraw::Line(Vector3 start, Vector3 end, Color color) { DrawLine(start, end, color); }

void DebugDraw::Box(Vector3 c, Vector3 h, Quaternion q, Color color) {
  // The signs pick a corner before the rotation is applied: h = (1, 2, 3) with signs (1, -1, 1)
  // gives the offset (1, -2, 3). The three loops below draw four edges each, 12 lines in all.
  auto corner = [&](float sx, float sy, float sz) { return c + q * Vector3{sx * h.x, sy * h.y, sz * h.z}; };
  // Along x at (y, z) = (+,+), (-,+), (-,-), (+,-).
  const float yz[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (auto& p : yz) DrawLine(corner(1, p[0], p[1]), corner(-1, p[0], p[1]), color);
  // Along z at (x, y) = (+,+), (+,-), (-,-), (-,+).
  const float xy[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  for (auto& p : xy) DrawLine(corner(p[0], p[1], 1), corner(p[0], p[1], -1), color);
  // Along y at (x, z) = (+,+), (+,-), (-,-), (-,+).
  const float xz[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  for (auto& p : xz) DrawLine(corner(p[0], 1, p[1]), corner(p[0], -1, p[1]), color);
}

void DebugDraw::Tube(Vector3 from, Vector3 to, float offset, Color color) {
  Vector3 d = to - from;
  // Coinciding ends give the cross products no direction to work with, so up stands in for it.
  if (d == Vector3::zero()) d = Vector3::up();
  Vector3 a = Vector3::Cross(Vector3::right(), d);
  // Crossing back with right leaves d without its x part: d = (3, 4, 0) gives u = (0, 4, 0).
  Vector3 u = Vector3::Cross(a, Vector3::right());
  Quaternion q = Quaternion::LookRotation(a, u);
  const Vector3 offsets[4] = {{offset, 0, 0}, {0, 0, offset}, {-offset, 0, 0}, {0, 0, -offset}};
  for (const Vector3& o : offsets) {
    Vector3 v = q * o;
    DrawLine(from + v, to + v, color);
  }
}

void DebugDraw::Arc(Vector3 center, Vector3 normal, Vector3 startDirection, float angle, float radius, Color color) {
  // The step count grows with both angle and radius: 90 and 0.5 give 45 segments. A zero or
  // negative product draws nothing.
  float segments = std::ceil(angle * radius);
  // Keeps only the part of startDirection perpendicular to the normal, so a slanted start still
  // begins in the arc's plane.
  Vector3 p = Vector3::Cross(Vector3::Cross(normal, startDirection), normal).normalized();
  Quaternion q = Quaternion::LookRotation(p, normal);
  if (!(segments > 0)) return;  // also refuses NaN
  // A huge angle would flood the sink; a circle never needs more than this.
  const int n = segments > 100000.0f ? 100000 : static_cast<int>(segments);
  Vector3 previous = center + p * radius;
  for (int i = 1; i <= n; ++i) {
    // Each point is worked out from the start direction, not from the previous point, so rounding
    // errors do not build up along the arc.
    Vector3 next = center + (q * Quaternion::AngleAxis(i * angle / n, Vector3::up())) * Vector3{0, 0, radius};
    DrawLine(previous, next, color);
    previous = next;
  }
}

void DebugDraw::WorldLabel(std::string_view text, std::optional<Color> color, Vector3 worldPosition) {
  const DebugView& view = S().view;
  Vector3 v = view.worldToViewport ? view.worldToViewport(worldPosition) : Vector3::zero();
  if (v.z < 0 || v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) return;
  Color saved = guiColor();
  if (color) SetGuiColor(*color);
  Vector2 size = CalcLabelSize(text);
  // Centres the label on the point and flips y, since the viewport counts upwards and the label
  // rectangle downwards. With the default screen, "abc" (21 x 16) at viewport (0.5, 0.5) lands at
  // x = 960 - 10.5 = 949.5 and y = 540 - 8 = 532.
  GuiLabel({v.x * view.screenWidth - size.x / 2, (1 - v.y) * view.screenHeight - size.y / 2, size.x, size.y}, text);
  SetGuiColor(saved);
}

void DebugDraw::SetView(DebugView view) { S().view = std::move(view); }
const std::vector<DebugLine>& DebugDraw::Lines() { return S().lines; }
const std::vector<DebugLabel>& DebugDraw::Labels() { return S().labels; }
const std::vector<GizmoShape>& DebugDraw::GizmoShapes() { return S().gizmos; }
// The view and the interface colour survive a clear.
void DebugDraw::Clear() {
  S().lines.clear();
  S().labels.clear();
  S().gizmos.clear();
  S().gizmoMatrix = Matrix4x4::identity();
  Gizmos::SetColor(Color::white());
}

Matrix4x4 Gizmos::matrix() { return S().gizmoMatrix; }
void Gizmos::SetMatrix(const Matrix4x4& m) { S().gizmoMatrix = m; }

namespace {
void AddMeshGizmo(GizmoShape::Kind kind, const Ref<Mesh>& mesh, Vector3 position, Quaternion rotation, Vector3 scale) {
  const Mesh* m = mesh.get();
  if (!m) return;
  GizmoShape& g = AddGizmo(kind, position);
  g.rotation = rotation;
  g.size = scale;
  g.vertices = m->vertices();
  // The submeshes' indices are appended in order and unchanged, so the joined list no longer shows
  // where one submesh ends.
  for (int i = 0; i < m->subMeshCount(); ++i) {
    std::vector<int> t = m->GetTriangles(i);
    g.triangles.insert(g.triangles.end(), t.begin(), t.end());
  }
}
}  // namespace

void Gizmos::DrawWireMesh(const Ref<Mesh>& mesh, Vector3 position, Quaternion rotation, Vector3 scale) {
  AddMeshGizmo(GizmoShape::Kind::WireMesh, mesh, position, rotation, scale);
}
void Gizmos::DrawMesh(const Ref<Mesh>& mesh, Vector3 position, Quaternion rotation, Vector3 scale) {
  AddMeshGizmo(GizmoShape::Kind::Mesh, mesh, position, rotation, scale);
}
void Gizmos::DrawCube(Vector3 center, Vector3 size) { AddGizmo(GizmoShape::Kind::Cube, center).size = size; }
void Gizmos::DrawWireCube(Vector3 center, Vector3 size) { AddGizmo(GizmoShape::Kind::WireCube, center).size = size; }
void Gizmos::DrawWireSphere(Vector3 center, float radius) {
  AddGizmo(GizmoShape::Kind::WireSphere, center).radius = radius;
}
namespace detail {
void RecordGizmoSphere(Vector3 center, float radius) { AddGizmo(GizmoShape::Kind::Sphere, center).radius = radius; }
}  // namespace detail

}  // namespace kestrel::engine
