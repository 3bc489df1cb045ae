#pragma once
// The mesh a graphic fills when it is rebuilt: vertices (position, colour,
// UV) and triangles as index triples. Nothing is drawn; tests and callers
// read what would be.

#include <cstddef>
#include <vector>

#include "engine/Color.h"
#include "engine/Vector.h"

namespace kestrel::engine {

struct UIVertex {
  Vector3 position;
  Color32 color;
  Vector2 uv0;
};

class VertexHelper {
 public:
  void Clear() {
    vertices_.clear();
    indices_.clear();
  }
  void AddVert(Vector3 position, Color32 color, Vector2 uv0) { vertices_.push_back({position, color, uv0}); }
  void AddTriangle(int a, int b, int c) { indices_.insert(indices_.end(), {a, b, c}); }
  int currentVertCount() const { return static_cast<int>(vertices_.size()); }
  int currentIndexCount() const { return static_cast<int>(indices_.size()); }
  const std::vector<UIVertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }

 private:
  std::vector<UIVertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace kestrel::engine
