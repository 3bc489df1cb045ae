/*
 * Drives a radar chart, a video image, a world point marker and a gizmo sphere. Chart values are
 * clamped and raised to a visible minimum, then handed to the graphic, which stores them and
 * queues itself; the mesh is built later, when the canvas update calls Rebuild. The marker stands
 * apart and needs Bind before Update.
 */
#include "ui/SceneWidgets.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/Media.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "ui/HudMath.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

// ---- radar

void RadarGraphic::SetValues(const std::vector<float>& values) {
  values_ = values;
  engine::CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
}

void RadarGraphic::UpdateDirections() {
  const size_t n = values_.size();
  // Directions depend on the count alone, so new values of the same count reuse them. With five
  // values, index 1 lies at 72 degrees, about (0.95, 0.31).
  if (directions_.size() == n) return;
  directions_.clear();
  for (size_t i = 0; i < n; ++i) {
    const float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
    directions_.push_back({std::sin(a), std::cos(a), 0});
  }
}

void RadarGraphic::Rebuild(engine::CanvasUpdate phase) {
  if (phase != engine::CanvasUpdate::Layout) return;
  // Must precede the mesh step, which draws nothing when directions and values differ in number.
  UpdateDirections();
  OnPopulateMesh(mesh_);
}

void RadarGraphic::OnPopulateMesh(engine::VertexHelper& vh) {
  vh.Clear();
  const int n = GetCount();
  if (n < 3 || static_cast<int>(directions_.size()) != n) return;
  const engine::Rect r = GetPixelAdjustedRect();
  const engine::Vector3 centre{r.x + r.width / 2, r.y + r.height / 2, 0};
  // The width alone sets the radius.
  const float radius = r.width / 2;
  const engine::Color32 colour(color());
  vh.AddVert(centre, colour, {0, 0});
  for (int i = 0; i < n; ++i) {
    vh.AddVert(centre + directions_[i] * (radius * values_[i]), colour, {0, 0});
    // Vertex 0 is the centre and spoke i is vertex i + 1. The last triangle wraps round: with five
    // values, i = 4 gives 0, 5, 1.
    vh.AddTriangle(0, i + 1, i + 2 > n ? 1 : i + 2);
  }
}

void RadarChart::SetValue(int index, float value) {
  if (index < 0 || index >= kValueCount) throw std::out_of_range("radar chart: value index " + std::to_string(index));
  if (std::fabs(values_[index] - value) < 1e-6f) return;
  values_[index] = value;
  dirty_ = true;
}

void RadarChart::Refresh() {
  // The flag starts out true, so the first refresh fills graphic and labels even if no value was
  // set.
  if (!dirty_) return;
  dirty_ = false;
  display_.clear();
  for (int i = 0; i < kValueCount; ++i) {
    const float v = std::clamp(values_[i], 0.0f, 1.0f);
    // A value of 0.5 is drawn at 0.1 + 0.5 * 0.9 = 0.55, while its label shows 50.
    display_.push_back(kMinimumDisplay + v * (1 - kMinimumDisplay));
    if (labels[i]) labels[i]->SetText(engine::FormatText(kLabelFormat, v * 100));
  }
  if (graphic) graphic->SetValues(display_);
}

// ---- video

void VideoImage::Awake() {
  player_ = gameObject()->GetComponent<engine::VideoPlayer>();
  image_ = gameObject()->GetComponent<engine::RawImage>();
}

void VideoImage::Update() {
  // Checked each frame, so a target texture assigned after Awake is still picked up.
  if (player_ && image_ && player_->targetTexture()) image_->texture = player_->targetTexture();
}

// ---- world point markers

void WorldPointMarker::Bind(std::function<engine::Vector3()> position, engine::Ref<engine::Camera> camera) {
  position_ = std::move(position);
  camera_ = std::move(camera);
}

float WorldPointMarker::ScaleForDistance(engine::Vector3 a, engine::Vector3 b) {
  const float d = engine::Vector3::Distance(a, b);
  // The pieces meet without a jump: 15 units give 0.9, and 25 give 0.8 by either formula.
  return d <= 5 ? 1.0f : d <= 25 ? 1.0f - (d - 5) * 0.01f : 0.8f;
}

void WorldPointMarker::Update() {
  if (!position_) throw std::logic_error("world point marker: updated before a position was bound");
  const engine::Vector3 p = position_();
  if (!camera_ || !HudMath::IsInView(camera_, p)) {
    UIHelper::SetShownByScale(marker_, false);
    return;
  }
  UIHelper::SetShownByScale(marker_, true);
  const float s = ScaleForDistance(camera_->transform()->position(), p);
  // Written after the shown state, so the distance scale is the one that remains.
  marker_->SetLocalScale({s, s, s});
  const engine::Vector3 v = camera_->WorldToViewportPoint(p);
  // Viewport coordinates run from 0 to 1 across the screen: (0.5, 0.5) at 1920 by 1080 becomes
  // (960, 540).
  marker_->SetPosition({v.x * static_cast<float>(engine::Screen::width()), v.y * static_cast<float>(engine::Screen::height()), v.z});
}

void WorldPointMarker::Hide() {
  if (marker_) marker_->SetLocalScale({0, 0, 0});
}

void GizmoSphere::OnDrawGizmos() {
  const engine::Color previous = engine::Gizmos::color();
  engine::Gizmos::SetColor(colour);
  // cached_ is empty until Awake has run, so the live transform stands in.
  engine::Gizmos::DrawSphere((cached_ ? cached_ : transform())->position(), radius);
  engine::Gizmos::SetColor(previous);
}

}  // namespace kestrel::ui
