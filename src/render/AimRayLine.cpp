/*
 * Builds two rays each frame from points near the camera, shortens the first at a hit and draws it
 * with the object's line renderer. Update sets the ray and the shown length, and LateUpdate reads
 * both, so the line shows the current frame's cast.
 */
#include "render/AimRayLine.h"

#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "render/culling/RayCulledRenderer.h"

namespace kestrel::render {

std::unique_ptr<engine::Component> AimRayLine::Clone() const {
  // Only the setting is copied; the camera, rays and lengths are filled in again by Awake and
  // Update.
  auto copy = std::make_unique<AimRayLine>();
  copy->length = length;
  return copy;
}

void AimRayLine::Awake() {
  camera_ = GetComponent<engine::Camera>();
  if (length < 1.0f) length = kDefaultLength;
  shownLength_ = maxLength_ = length;
}

engine::Vector3 AimRayLine::NearPoint() const {
  engine::Ref<engine::Transform> t = camera_ ? camera_->transform() : transform();
  return t->TransformPoint({0, -0.3f, 0.5f});
}

engine::Vector3 AimRayLine::SidePoint() const {
  engine::Ref<engine::Transform> t = camera_ ? camera_->transform() : transform();
  return t->TransformPoint({0.1f, -0.3f, 0.5f});
}

void AimRayLine::Update() {
  const engine::Vector3 forward = transform()->forward();
  ray_ = engine::Ray(NearPoint(), forward + engine::Vector3(0, 0.01f, 0));
  convergingRay_ = engine::Ray(SidePoint(), forward);
  // Starts from the full length again, so a hit in an earlier frame does not keep the line short.
  shownLength_ = maxLength_ = length;
  engine::RaycastHit hit;
  float distance = 0.0f;
  if (SeeThroughRaycast::Cast(ray_, hit, distance, length)) shownLength_ = distance;
}

void AimRayLine::LateUpdate() {
  engine::Ref<engine::LineRenderer> line = GetComponent<engine::LineRenderer>();
  if (!line) return;
  line->SetPositionCount(2);
  line->SetPosition(0, ray_.origin);
  // The upward tilt makes the summed direction longer than one unit, so it is normalized before
  // scaling by a distance.
  line->SetPosition(1, ray_.origin + ray_.direction.normalized() * shownLength_);
}

void AimRayLine::UpdateConvergingRay() {
  const engine::Vector3 forward = transform()->forward();
  ray_ = engine::Ray(NearPoint(), forward);
  const engine::Vector3 p2 = SidePoint();
  const engine::Vector3 end = ray_.origin + ray_.direction.normalized() * length;
  // Looking along +z with length 100, the side point is 0.1 to the right, so this direction is
  // (-0.1, 0, 100) and both rays meet at the end.
  convergingRay_ = engine::Ray(p2, end - p2);
}

}  // namespace kestrel::render
