#pragma once
// Bakes smoothed normals for outline shaders into a mesh's vertex colours:
// every vertex gets the mean normal of all vertices at its position, so the
// outline does not tear apart at hard edges where vertices are split. In mode
// 1 the mean is lengthened by 0.5 / cos(mean angle), keeping the outline's
// thickness on sharp corners (a smooth vertex gets half its normal). Colours
// carry x, y, z in red, green, blue (outside 0..1 included) and alpha 1.

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Renderer.h"

namespace kestrel::ui {

class OutlineNormalBaker final : public engine::Behaviour {
 public:
  int mode = 1;
  bool bakeOnStart = false;
  /// One-shot: served (and cleared) by the next update.
  bool bakeRequested = false;

  void Start() override;
  void Update() override;
  /// Bakes the mesh filter's shared mesh; a missing filter or mesh is logged.
  void Bake();
  /// Writes the colours of one mesh; a mesh whose normals do not match its
  /// vertices is logged and left alone. A group whose normals cancel out or
  /// whose mean angle reaches 90 degrees keeps each vertex's own normal.
  void BakeMesh(engine::Mesh& mesh) const;
  /// The colours for positions and normals of equal length.
  static std::vector<engine::Color> BakeColours(const std::vector<engine::Vector3>& positions,
                                                const std::vector<engine::Vector3>& normals, int mode);

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new OutlineNormalBaker(*this));
  }
};

}  // namespace kestrel::ui
