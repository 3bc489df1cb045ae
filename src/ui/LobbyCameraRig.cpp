/*
 * Turns drags into pivot angles and then places the camera from the selected point's mount. Setup
 * connects the input panel, the music and the scene-change event, and records each pivot's and
 * mount's starting pose in anchor transforms, on which the yaw limits, the markers and the return
 * to a place's first view depend. ApplyDrag runs in Update and PlaceCamera in LateUpdate, so the
 * camera sees the angles of the same frame. SelectPoint only starts a move; PlaceCamera carries it
 * out, and until it ends moving_ blocks dragging and further selection.
 */
#include "ui/LobbyCameraRig.h"

#include <algorithm>
#include <string>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "settings/GameLayers.h"
#include "ui/DragInputPanel.h"
#include "ui/InterfaceMusic.h"

namespace kestrel::ui {

// Listener tokens, anchors and the callback belong to the source object. With setUp_ false, a copy
// destroyed before its own Setup leaves the source's listeners alone.
std::unique_ptr<engine::Component> LobbyCameraRig::Clone() const {
  auto copy = std::unique_ptr<LobbyCameraRig>(new LobbyCameraRig(*this));
  copy->panel_ = nullptr;
  copy->camera_ = nullptr;
  copy->pivotAnchors_ = {};
  copy->mountAnchors_ = {};
  copy->tapToken_ = copy->buttonToken_ = copy->musicToken_ = 0;
  copy->sceneChange_ = nullptr;
  copy->setUp_ = false;
  return copy;
}

engine::Ref<engine::Transform> LobbyCameraRig::Pivot() const {
  const engine::Ref<engine::GameObject>& p = pivots[static_cast<size_t>(current_)];
  return p ? p->transform() : nullptr;
}

void LobbyCameraRig::Setup() {
  // Starts beyond the delay, so the overview turns from the first update instead of waiting out a
  // pause.
  idle_ = idleDelay + 0.1f;
  panel_ = inputObject ? inputObject->GetComponent<DragInputPanel>() : nullptr;
  if (panel_) {
    tapToken_ = panel_->tapped.AddListener([this](const engine::PointerEventData& e) { OnTap(e); });
    buttonToken_ = panel_->buttonClicked.AddListener([this] { ReturnToOverview(); });
  }
  musicToken_ = InterfaceMusic::AddStateChanged([this](int state) { OnMusicState(state); });
  camera_ = gameObject()->GetComponent<engine::Camera>();
  for (int i = 0; i < kPoints; ++i) {
    engine::Ref<engine::Transform> pivotAnchor = engine::GameObject::Create("")->transform();
    engine::Ref<engine::Transform> mountAnchor = engine::GameObject::Create("")->transform();
    if (engine::Ref<engine::GameObject> p = pivots[static_cast<size_t>(i)]) {
      pivotAnchor->SetPositionAndRotation(p->transform()->position(), p->transform()->rotation());
    }
    if (engine::Ref<engine::GameObject> m = mounts[static_cast<size_t>(i)]) {
      mountAnchor->SetPositionAndRotation(m->transform()->position(), m->transform()->rotation());
    }
    pivotAnchors_[static_cast<size_t>(i)] = pivotAnchor;
    mountAnchors_[static_cast<size_t>(i)] = mountAnchor;
  }
  sceneChange_ = Callback<>::Bind<&LobbyCameraRig::HideObject>(*this);
  EventMessenger::AddListener(EventIds::At(kSceneChangeEvent), sceneChange_);
  setUp_ = true;
}

void LobbyCameraRig::Teardown() {
  // Makes a second call, or one without a Setup before it, do nothing.
  if (!setUp_) return;
  setUp_ = false;
  if (panel_) {
    panel_->tapped.RemoveListener(tapToken_);
    panel_->buttonClicked.RemoveListener(buttonToken_);
  }
  InterfaceMusic::RemoveStateChanged(musicToken_);
  EventMessenger::RemoveListener(EventIds::At(kSceneChangeEvent), sceneChange_);
  tapToken_ = buttonToken_ = musicToken_ = 0;
}

void LobbyCameraRig::ApplyDrag() {
  if (moving_) return;
  engine::Ref<engine::Transform> pivot = Pivot();
  // Without a live panel nothing turns by hand and the idle timer stands still.
  if (panel_) {
    const engine::Vector2 delta = panel_->GetDragDelta();
    if (delta != engine::Vector2{}) {
      lastDelta_ = delta;
      idle_ = 0;
      if (pivot) {
        const engine::Vector3 e = pivot->eulerAngles();
        // With the default divisors a drag of 24 across adds 2 degrees of yaw, and 30 upwards in y
        // takes 2 degrees off the pitch.
        float yaw = e.y + delta.x / yawDivisor;
        float pitch = e.z - delta.y / pitchDivisor;
        // Pitch has to be signed before the clamp: 358 becomes -2 and stays within -5 to 10,
        // whereas unconverted it would jump to 10.
        if (pitch > 180) pitch -= 360;
        if (current_ != 0) {
          const float anchorYaw = pivotAnchors_[static_cast<size_t>(current_)]->eulerAngles().y;
          yaw = ClampAngle(yaw, anchorYaw - yawHalfRange, anchorYaw + yawHalfRange);
        }
        pitch = std::clamp(pitch, pitchMinimum, pitchMaximum);
        pivot->SetEulerAngles({e.x, yaw, pitch});
      }
    } else if (panel_->IsPressed() || current_ != 0) {
      // Holding the panel, or being at any place other than the overview, keeps the timer at zero,
      // so the automatic turn cannot begin there.
      idle_ = 0;
    } else {
      idle_ += engine::Time::deltaTime();
    }
  }
  // The turn goes on in the direction of the last horizontal drag; a last delta of zero or less in
  // x turns it the negative way.
  if (idle_ > idleDelay && pivot) {
    engine::Vector3 e = pivot->eulerAngles();
    e.y += lastDelta_.x > 0 ? autoTurnStep : -autoTurnStep;
    pivot->SetEulerAngles(e);
  }
}

float LobbyCameraRig::NormalizeAngle(float angle) {
  while (angle > 360) angle -= 360;
  while (angle < 0) angle += 360;
  return angle;
}

// Only the bounds are normalised. An anchor yaw of 20 with a half range of 45 gives -25 to 65,
// which becomes 335 to 65 and so crosses zero. A value of 100 is then 35 from the maximum and 235
// from the minimum and returns 65; 300 returns 335, and 350 passes unchanged.
float LobbyCameraRig::ClampAngle(float value, float minimum, float maximum) const {
  minimum = NormalizeAngle(minimum);
  maximum = NormalizeAngle(maximum);
  if (minimum > maximum) {
    // The range crosses 0/360: only values in the gap between the bounds move.
    if (value < minimum && value > maximum) return value - maximum < minimum - value ? maximum : minimum;
    return value;
  }
  if (value < minimum) return minimum;
  if (value > maximum) return maximum;
  return value;
}

void LobbyCameraRig::PlaceCamera() {
  engine::Ref<engine::GameObject> mountObject = mounts[static_cast<size_t>(current_)];
  engine::Ref<engine::Transform> mount = mountObject ? mountObject->transform() : nullptr;
  engine::Ref<engine::Transform> self = transform();
  if (moving_) {
    // A duration of zero or less goes straight to the mount and avoids a division by zero.
    const float t = moveDuration > 0 ? moveTimer_ / moveDuration : 1.0f;
    if (mount) {
      self->SetPositionAndRotation(engine::Vector3::Lerp(moveStartPosition_, mount->position(), t),
                                   engine::Quaternion::Lerp(moveStartRotation_, mount->rotation(), t));
    }
    // Advanced after the blend, so the first frame shows the starting pose. The mount is read anew
    // each call, and once the move has ended the next call sets its exact pose.
    moveTimer_ += engine::Time::deltaTime();
    if (moveTimer_ > moveDuration) {
      moving_ = false;
      moveTimer_ = 0;
      RefreshPointUi();
    }
    return;
  }
  if (mount) self->SetPositionAndRotation(mount->position(), mount->rotation());
  const int mask = 1 << settings::GameLayers::Get(kObstructionEntry);
  for (int i = 0; i < kMarkers; ++i) {
    engine::Ref<engine::GameObject> marker = markers[static_cast<size_t>(i)];
    // Marker 0 belongs to point 1, as the overview has no marker. The anchor is used, so turning a
    // pivot does not shift its marker.
    engine::Ref<engine::Transform> anchor = pivotAnchors_[static_cast<size_t>(i + 1)];
    if (!marker || !anchor) continue;
    const bool blocked = engine::Physics::Linecast(self->position(), anchor->position(), mask);
    marker->SetActive(!blocked);
    if (camera_) marker->transform()->SetPosition(camera_->WorldToScreenPoint(anchor->position()));
  }
}

void LobbyCameraRig::OnTap(const engine::PointerEventData& e) {
  if (!camera_) return;
  engine::RaycastHit hit;
  // Only the one reported hit is considered: if its object's name is not a point name, the tap
  // does nothing.
  if (!engine::Physics::Raycast(camera_->ScreenPointToRay(engine::Vector3(e.position)), hit)) return;
  engine::Ref<engine::Transform> t = hit.transform();
  if (!t) return;
  const std::string& name = t->gameObject()->name();
  for (int i = 0; i < kMarkers; ++i) {
    if (name == kPointNames[i]) {
      SelectPoint(i + 1);
      return;
    }
  }
}

void LobbyCameraRig::SelectPoint(int index) {
  if (moving_ || index == current_ || index < 0 || index >= kPoints) return;
  // Hidden for the length of the move; RefreshPointUi shows it again on arrival, unless that is
  // the overview.
  if (panel_ && panel_->button) panel_->button->gameObject()->SetActive(false);
  if (index > 0) {
    if (overviewOnlyObject) overviewOnlyObject->SetActive(false);
    const size_t i = static_cast<size_t>(index);
    // Undoes the turning of an earlier visit before the move begins. The overview's pivot is not
    // reset and keeps its current angle.
    if (pivots[i] && pivotAnchors_[i]) {
      pivots[i]->transform()->SetPositionAndRotation(pivotAnchors_[i]->position(), pivotAnchors_[i]->rotation());
    }
    if (mounts[i] && mountAnchors_[i]) {
      mounts[i]->transform()->SetPositionAndRotation(mountAnchors_[i]->position(), mountAnchors_[i]->rotation());
    }
    idle_ = 0;
    // The text arrays have no entry for the overview, hence index 1 reads element 0.
    if (labelOne) labelOne->SetTextId(labelOneTexts[i - 1]);
    if (labelTwo) labelTwo->SetTextId(labelTwoTexts[i - 1]);
  }
  current_ = index;
  moving_ = true;
  moveStartPosition_ = transform()->position();
  moveStartRotation_ = transform()->rotation();
}

void LobbyCameraRig::RefreshPointUi() {
  if (panel_ && panel_->button) panel_->button->gameObject()->SetActive(current_ != 0);
  if (overviewOnlyObject) overviewOnlyObject->SetActive(current_ == 0);
}

void LobbyCameraRig::OnMusicState(int state) {
  if (state != 2 || !restartObject) return;
  // Off and on again, so that whatever the object does on activation runs anew.
  restartObject->SetActive(false);
  restartObject->SetActive(true);
}

void LobbyCameraRig::HideObject() {
  if (hideableObject) hideableObject->SetActive(false);
}

void LobbyCameraRig::RandomizeOverviewYaw() {
  engine::Ref<engine::GameObject> pivot = pivots[0];
  if (!pivot) return;
  engine::Vector3 e = pivot->transform()->eulerAngles();
  // Added to the present yaw. Neither the drag limits nor SelectPoint use the overview's anchor,
  // so any angle will do here.
  e.y += engine::Random::Range(0.0f, 360.0f);
  pivot->transform()->SetEulerAngles(e);
}

}  // namespace kestrel::ui
