/*
 * Builds a hollow frame just outside the graphic's rectangle from four quads, 16 vertices in all.
 * Each AddQuad appends four vertices, and the AddQuadTriangles after it must be given the index of
 * the first of them.
 */
#include "ui/widgets/FrameGraphic.h"

namespace kestrel::ui {

void FrameGraphic::OnPopulateMesh(engine::VertexHelper& vh) {
  vh.Clear();
  engine::Rect r = GetPixelAdjustedRect();
  // For a rectangle from (0, 0) to (100, 50) and a border of 2, the left quad covers x -2 to 0 and
  // y -2 to 52, and the top one x 0 to 100 and y 50 to 52. Only the side quads take the corners,
  // so no quads overlap and a translucent colour stays even.
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  const float w = static_cast<float>(borderWidth);
  engine::Color32 c(color());
  engine::Vector4 uv = sprite() ? sprite()->outerUV() : engine::Vector4::zero();
  engine::Vector2 uvMin{uv.x, uv.y}, uvMax{uv.z, uv.w};
  AddQuad(vh, x0 - w, y0 - w, x0, y1 + w, c, uvMin, uvMax);  // left, with the corners
  AddQuadTriangles(vh, 0);
  AddQuad(vh, x0, y1, x1, y1 + w, c, uvMin, uvMax);  // top
  AddQuadTriangles(vh, 4);
  AddQuad(vh, x1, y0 - w, x1 + w, y1 + w, c, uvMin, uvMax);  // right, with the corners
  AddQuadTriangles(vh, 8);
  AddQuad(vh, x0, y0 - w, x1, y0, c, uvMin, uvMax);  // bottom
  AddQuadTriangles(vh, 12);
}

void FrameGraphic::AddQuad(engine::VertexHelper& vh, float a0, float b0, float a1, float b1, engine::Color32 color,
                           engine::Vector2 uvMin, engine::Vector2 uvMax) {
  vh.AddVert({a0, b0, 0}, color, {uvMin.x, uvMin.y});
  vh.AddVert({a0, b1, 0}, color, {uvMin.x, uvMax.y});
  vh.AddVert({a1, b1, 0}, color, {uvMax.x, uvMax.y});
  vh.AddVert({a1, b0, 0}, color, {uvMax.x, uvMin.y});
}

// Relies on AddQuad's order around the outline: first 4 gives triangles 4, 5, 6 and 6, 7, 4, which
// share a diagonal.
void FrameGraphic::AddQuadTriangles(engine::VertexHelper& vh, int first) {
  vh.AddTriangle(first, first + 1, first + 2);
  vh.AddTriangle(first + 2, first + 3, first);
}

}  // namespace kestrel::ui
