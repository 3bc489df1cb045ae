#pragma once
// Canvas toolkit pieces the views' prefabs use: a circular touch area that
// draws nothing, a radial layout group, and a colour-gradient mesh effect.
// Main thread only.

#include <memory>
#include <utility>
#include <vector>

#include "engine/Camera.h"
#include "engine/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/RaycastFilter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VertexHelper.h"

namespace kestrel::ui {

/// Takes touches strictly inside the circle of half the rectangle's shorter side.
class CircleTouchArea final : public engine::MaskableGraphic, public engine::ICanvasRaycastFilter {
 public:
  bool IsRaycastLocationValid(engine::Vector2 screenPoint, const engine::Camera* camera) const override;
  void OnPopulateMesh(engine::VertexHelper& vh) override { vh.Clear(); }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<CircleTouchArea>(*this); }
};

/// Lays its children out on an arc around an anchor point of its rectangle.
class RadialLayoutGroup final : public engine::LayoutGroup {
 public:
  bool fixedStep = true;
  float stepAngle = 30.0f;
  float totalArc = 90.0f;
  float radius = 30.0f;
  bool clockwise = true;
  float startAngle = 0.0f;
  /// 0 to 8, a 3 x 3 grid row by row from the top left.
  int alignment = 8;
  bool centreArc = false;
  bool keepChildOrder = false;
  engine::Vector2 childAnchor{0, 1};

  /// The first child within half a step of the direction; -1 for none.
  int GetSectorIndex(engine::Vector2 direction) const;
  /// The child's angle in degrees, when the index is one.
  std::pair<bool, float> GetItemAngle(int index) const;
  /// Runs the layout now.
  void Layout();
  bool IsDirty() const { return dirty_; }
  void SetDirty() { dirty_ = true; }
  const std::vector<engine::Ref<engine::RectTransform>>& children() const { return children_; }

  float preferredWidth() const override;
  float preferredHeight() const override;
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Arrange() override { dirty_ = true; }
  void OnEnable() override { dirty_ = true; }
  void LateUpdate() override;

 private:
  float Step(int count) const;
  void CollectChildren();
  bool dirty_ = false;
  std::vector<engine::Ref<engine::RectTransform>> children_;
};

/// Multiplies a graphic's vertex colours by a two- or four-colour gradient.
class UIGradientEffect final : public engine::BaseMeshEffect {
 public:
  enum Direction { kVertical = 0, kHorizontal = 1, kAngle = 2, kFourCorners = 3 };
  enum Bounds { kRectangle = 0, kVertexBounds = 1, kPerQuad = 2 };

  int direction() const { return direction_; }
  void SetDirection(int mode);
  engine::Color color(int index) const { return colors_[static_cast<size_t>(index)]; }
  /// Colours 1 to 4.
  void SetColor(int index, engine::Color c);
  /// -90 vertically, 0 horizontally, else the stored angle.
  float angle() const;
  void SetAngle(float degrees);
  engine::Vector2 offset() const { return offset_; }
  void SetOffset(engine::Vector2 o);
  float offsetY() const { return offset_.y; }
  void SetOffsetY(float y) { SetOffset({offset_.x, y}); }
  int boundsMode() const { return bounds_; }
  void SetBoundsMode(int mode);
  /// 0 to gamma, 1 to linear, other values leave the colour.
  int colorSpace() const { return colorSpace_; }
  void SetColorSpace(int space);
  bool ignoreAspect() const { return ignoreAspect_; }
  void SetIgnoreAspect(bool on);
  /// How often a setter changed something (each marks the graphic's vertices dirty).
  int dirtyCount() const { return dirtyCount_; }

  /// The effect on the graphic's mesh, over the graphic's rectangle.
  void ModifyMesh(engine::VertexHelper& vh) override;
  /// The effect on a mesh built in the rectangle.
  void ModifyMesh(engine::VertexHelper& vh, engine::Rect rect) const;
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<UIGradientEffect>(*this); }

 private:
  void MarkDirty();
  int direction_ = kVertical;
  std::vector<engine::Color> colors_{engine::Color(1, 1, 1, 1), engine::Color(1, 1, 1, 1), engine::Color(1, 1, 1, 1),
                                     engine::Color(1, 1, 1, 1)};
  float angle_ = 0.0f;
  engine::Vector2 offset_;
  int bounds_ = kRectangle;
  int colorSpace_ = -1;
  bool ignoreAspect_ = true;
  int dirtyCount_ = 0;
};

}  // namespace kestrel::ui
