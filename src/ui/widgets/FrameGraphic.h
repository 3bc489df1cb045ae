#pragma once
// An interface image drawn as a hollow frame just outside its own rectangle:
// four strips of `borderWidth` pixels in the image's colour, textured with
// the sprite's outer UV range (zero without a sprite). The left and right
// strips cover the corners. Used to outline a selection without a sliced sprite.

#include "engine/ui/Graphic.h"

namespace kestrel::ui {

class FrameGraphic : public engine::Image {
 public:
  int borderWidth = 5;

  void OnPopulateMesh(engine::VertexHelper& vh) override;
  /// Four vertices (a0, b0), (a0, b1), (a1, b1), (a1, b0) with the matching UV corners.
  static void AddQuad(engine::VertexHelper& vh, float a0, float b0, float a1, float b1, engine::Color32 color,
                      engine::Vector2 uvMin, engine::Vector2 uvMax);
  /// The two triangles of the quad starting at vertex `first`.
  static void AddQuadTriangles(engine::VertexHelper& vh, int first);

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new FrameGraphic(*this));
  }
};

}  // namespace kestrel::ui
