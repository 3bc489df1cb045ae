/*
 * Turns touches into scene hits and camera movement. An update first casts new touches into the
 * scene, then picks a gesture by finger count: none clears the remembered points, one pans, and
 * two or more use the first two to pan, roll and zoom at once. Movement is measured against the
 * points stored on the frame before, so the first frame of a gesture stores a baseline and moves
 * nothing.
 */
#include "app/TouchCamera.h"

#include <algorithm>
#include <cmath>

#include "app/resources/BundleCache.h"
#include "app/resources/ResourceManager.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Messaging.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "world/SceneVisibilityGroup.h"

namespace kestrel::app {

namespace {
void RunToEnd(const engine::EnumeratorPtr& routine) {
  if (!routine) return;
  while (routine->MoveNext()) {
  }
}
}  // namespace

std::unique_ptr<engine::Component> TouchCamera::Clone() const {
  auto copy = std::make_unique<TouchCamera>();
  // The remembered touch points are left out, so a copy starts without a gesture.
  copy->hitLayers = hitLayers;
  return copy;
}

void TouchCamera::Start() {
  RunToEnd(BundleCache::GetInstance().Init());
  RunToEnd(ResourceManager::GetInstance().Init());
  engine::Ref<world::SceneVisibilityGroup> group = gameObject()->AddComponent<world::SceneVisibilityGroup>();
  engine::Camera* camera = engine::Camera::current() ? engine::Camera::current() : engine::Camera::main();
  group->SetCamera(engine::Ref<engine::Camera>(camera));
}

engine::Vector3 TouchCamera::ToWorld(const engine::Camera& camera, engine::Vector2 v) const {
  (void)camera;
  return transform()->TransformDirection(engine::Vector3(v.x, v.y, 0));
}

void TouchCamera::Taps(engine::Camera& camera) {
  for (int i = 0; i < engine::Input::touchCount(); ++i) {
    const engine::Touch touch = engine::Input::GetTouch(i);
    if (touch.phase != 0) continue;
    const engine::Ray ray = camera.ScreenPointToRay({touch.position.x, touch.position.y, 0});
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(ray, hit, kTapDistance, hitLayers)) continue;
    engine::SendMessageUpwards(hit.gameObject(), kTapMessage, hit, engine::SendMessageOptions::kRequireReceiver);
  }
}

void TouchCamera::Update() {
  engine::Ref<engine::Camera> camera = GetComponent<engine::Camera>();
  if (!camera) return;
  Taps(*camera);
  const int count = engine::Input::touchCount();
  if (count == 0) {
    previous_[0].reset();
    previous_[1].reset();
    return;
  }
  const float h = static_cast<float>(camera->pixelHeight());
  const float w = static_cast<float>(camera->pixelWidth());
  if (h <= 0) return;
  engine::Ref<engine::Transform> t = transform();
  const engine::Vector2 p0 = engine::Input::GetTouch(0).position;
  if (count == 1) {
    // Right after a pinch, touch 0 may be the other finger, so that frame sets a new start instead
    // of jumping.
    if (previous_[0] && !previous_[1]) {
      const engine::Vector2 delta = *previous_[0] - p0;
      // World units per pixel: with size 5 and height 1000, a 100 pixel drag moves the camera 100
      // * 10 / 1000 = 1 unit, against the finger.
      const engine::Vector2 offset = delta * (camera->orthographicSize * 2.0f / h);
      t->SetPosition(t->position() + ToWorld(*camera, offset));
    } else {
      previous_[1].reset();
    }
    previous_[0] = p0;
    return;
  }
  const engine::Vector2 p1 = engine::Input::GetTouch(1).position;
  if (!previous_[1]) {
    previous_[0] = p0;
    previous_[1] = p1;
    previousVector_ = p0 - p1;
    previousDistance_ = previousVector_.magnitude();
    return;
  }
  const engine::Vector2 c = p0 - p1;
  const float d = c.magnitude();
  // Two fingers on one spot (or a pinch that started so) give no direction or scale: skip the frame.
  if (d <= 0.0f || previousDistance_ <= 0.0f) {
    previous_[0] = p0;
    previous_[1] = p1;
    previousVector_ = c;
    previousDistance_ = d;
    return;
  }
  const float size = camera->orthographicSize;
  const engine::Vector2 screen(w, h);
  const engine::Vector2 oldCentre = (*previous_[0] + *previous_[1] - screen) * (size / h);
  // The camera moves onto the pinch centre, rolls and zooms there, then steps back by the centre's
  // new offset, so the world point under the fingers stays put.
  t->SetPosition(t->position() + ToWorld(*camera, oldCentre));
  const engine::Vector2 p = previousVector_;
  // The cross product over both lengths is the sine of the turn; rounding could push it past 1,
  // where asin gives NaN. From (100,0) to (0,100) it is -1, a roll of -90 degrees.
  const float v = std::clamp((p.y * c.x - p.x * c.y) / previousDistance_ / d, -1.0f, 1.0f);
  const float angle = std::asin(v) / 0.017453292f;
  t->SetLocalRotation(t->localRotation() * engine::Quaternion::Euler(engine::Vector3(0, 0, angle)));
  // Fingers going from 100 to 200 pixels apart halve the size, which zooms in.
  const float newSize = size * (previousDistance_ / d);
  camera->orthographicSize = newSize;
  const engine::Vector2 newCentre = (p0 + p1 - screen) * (newSize / h);
  t->SetPosition(t->position() - ToWorld(*camera, newCentre));
  previous_[0] = p0;
  previous_[1] = p1;
  previousVector_ = c;
  previousDistance_ = d;
}

}  // namespace kestrel::app
