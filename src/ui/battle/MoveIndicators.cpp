/*
 * Turns the movement stick's push into a movement mode and drives the marker that goes with it.
 * IndicatorJoystick keeps one indicator per kind; SetIndicator swaps the current one, and
 * OnValueChanged hands it each new distance and stores the mode it returns. The indicators read
 * angle and press point back from the stick they were built with, so that stick has to outlive
 * their use. Marker indicators also remember their last look in markerState.
 */
#include "ui/battle/MoveIndicators.h"

#include <cmath>
#include <limits>

#include "engine/Transform.h"
#include "settings/BattleSettings.h"
#include "ui/LanguageManager.h"

namespace kestrel::ui {

namespace {
const settings::BattleSettings::InterfaceGroup& Ranges() {
  return settings::BattleSettings::GetInstance().InterfaceSettings;
}
bool ActiveInHierarchy(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }
}  // namespace

float JoystickModeIndicator::LowFlashRange() { return static_cast<float>(Ranges().GetRunFlashLowRadius()); }
float JoystickModeIndicator::LowRunRange() { return static_cast<float>(Ranges().GetRunLowRadius()); }

// Both ends count as up; 90 degrees is the middle of the range.
bool JoystickModeIndicator::IsPushedUp(const VirtualJoystick& stick) {
  return stick.Angle() >= 45.0f && stick.Angle() <= 135.0f;
}

// The order of the tests matters: distance first, then angle. With both thresholds at 0, a push of
// 50 at 90 degrees gives 3 and the same push at 0 degrees gives 2. A missing owner counts as not
// up.
void PlainMoveIndicator::Evaluate(int& mode, float d) {
  mode = 0;
  // denorm_min is the smallest positive float, so this holds for exactly zero and nothing else.
  if (std::fabs(d) < std::numeric_limits<float>::denorm_min()) return;
  if (WalkThreshold() >= d) {
    mode = 1;
  } else if (!owner_ || !IsPushedUp(*owner_)) {
    mode = 2;
  } else if (!(RunThreshold() > d)) {
    mode = 3;
  }
}

MarkerIndicator::MarkerIndicator(int kind, engine::Ref<engine::GameObject> marker, VirtualJoystick* owner)
    : JoystickModeIndicator(kind, owner), marker_(std::move(marker)) {
  // A null marker is allowed: the parts below stay null and the methods that use them check first.
  if (!marker_) return;
  rect_ = engine::RectTransform::Of(marker_);
  animation_ = marker_->GetComponent<engine::Animation>();
  if (engine::Ref<engine::Transform> child = marker_->transform()->Find(kLabelName)) {
    label_ = child->gameObject()->GetComponent<engine::Text>();
  }
}

float MarkerIndicator::WalkThreshold() const { return static_cast<float>(Ranges().GetSilentWalkRadius()); }
float MarkerIndicator::RunThreshold() const { return static_cast<float>(Ranges().GetRunRadius()); }

void MarkerIndicator::CrossFade(bool flashing) {
  if (animation_) animation_->CrossFade(flashing ? kFlashClip : kSteadyClip, 0);
}

// Hides the object but leaves markerState alone, unlike SetMarker, so that RestoreMarker can bring
// the same look back.
void MarkerIndicator::Deactivate() {
  if (ActiveInHierarchy(marker_)) marker_->SetActive(false);
}

// Shows or hides the marker and records the look. The flashing argument has no effect when hiding,
// and a marker that is already inactive keeps its recorded state.
void MarkerIndicator::SetMarker(bool visible, bool flashing) {
  if (!marker_) return;
  if (visible) {
    if (!marker_->activeInHierarchy()) marker_->SetActive(true);
    CrossFade(flashing);
    markerState = flashing ? 1 : 2;
    return;
  }
  if (!marker_->activeInHierarchy()) return;
  CrossFade(false);
  marker_->SetActive(false);
  markerState = 0;
}

void MarkerIndicator::RestoreMarker(bool show) {
  if (!marker_) return;
  if (!show) {
    Deactivate();
    return;
  }
  // State 0 means there is no look to bring back, so the marker waits for the next Evaluate.
  if (markerState == 0) return;
  if (!marker_->activeInHierarchy()) marker_->SetActive(true);
  CrossFade(markerState == 1);
}

void MarkerIndicator::OnExit() {
  // Cleared here because RestoreMarker(false) does not touch the state; a later OnEnter would
  // otherwise show the old look before any push.
  markerState = 0;
  RestoreMarker(false);
}

// Converts the press point into the parent's local space and adds the offset: a local point of
// (20, -30) with an offset of (0, 80) puts the marker at (20, 50). If the conversion fails, the
// marker stays where it was.
void MarkerIndicator::UpdatePosition() {
  if (!rect_ || !owner_) return;
  engine::Ref<engine::Transform> parent = rect_->transform()->parent();
  engine::Ref<engine::RectTransform> parentRect = parent ? engine::RectTransform::Of(parent->gameObject()) : nullptr;
  engine::Vector2 local;
  if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parentRect, owner_->PressPosition(), &local)) {
    return;
  }
  rect_->SetAnchoredPosition(local + offset);
}

RunZoneIndicator::RunZoneIndicator(engine::Ref<engine::GameObject> marker, VirtualJoystick* owner)
    : MarkerIndicator(2, std::move(marker), owner) {
  offset = {0, RunThreshold()};
}

float RunZoneIndicator::RunFlashRange() { return static_cast<float>(Ranges().GetRunFlashRadius()); }

void RunZoneIndicator::Evaluate(int& mode, float d) {
  mode = 0;
  if (d == 0) {
    SetMarker(false, true);
    return;
  }
  UpdatePosition();
  bool up = owner_ && IsPushedUp(*owner_);
  if (!up) Deactivate();  // the look stays for RestoreMarker
  if (WalkThreshold() >= d) {
    mode = 1;
  } else if (!up) {
    // From here on the push is up and beyond the walk range. With a flash range of 70 and a run
    // range of 90, the marker is hidden at 60, flashes at 80 and is steady at 95, where mode 3
    // begins.
    mode = 2;
  } else if (RunFlashRange() > d) {
    SetMarker(false, true);
  } else if (d < RunThreshold()) {
    SetMarker(true, true);
  } else {
    mode = 3;
    SetMarker(true, false);
  }
}

LowRunZoneIndicator::LowRunZoneIndicator(engine::Ref<engine::GameObject> marker, VirtualJoystick* owner)
    : MarkerIndicator(3, std::move(marker), owner) {
  offset = {0, LowRunRange()};
}

void LowRunZoneIndicator::OnEnter() {
  // Looked up on every entry, not once at construction.
  if (label_) label_->SetText(Lang::Get(kLabelTextId));
  MarkerIndicator::OnEnter();
}

void LowRunZoneIndicator::Evaluate(int& mode, float d) {
  mode = 0;
  if (d == 0) {
    SetMarker(false, true);
    return;
  }
  UpdatePosition();
  if (!owner_ || !IsPushedUp(*owner_)) {
    Deactivate();
    return;
  }
  if (LowFlashRange() > d) {
    SetMarker(false, true);
  } else if (d < RunThreshold()) {
    SetMarker(true, true);
  } else {
    SetMarker(true, false);
    mode = 4;
  }
}

void IndicatorJoystick::Start() { SetRadius(kRadius); }

void IndicatorJoystick::OnValueChanged(float distance) {
  // Without an indicator the last mode stays in force.
  if (!current_) return;
  int mode = 0;
  current_->Evaluate(mode, distance);
  moveMode_ = mode;
}

void IndicatorJoystick::AddIndicators(const std::vector<std::shared_ptr<JoystickModeIndicator>>& indicators) {
  for (const auto& indicator : indicators) {
    // A null entry is skipped, and a second indicator of the same kind does not replace the first.
    if (indicator && indicators_.count(indicator->kind()) == 0) indicators_[indicator->kind()] = indicator;
  }
}

void IndicatorJoystick::SetIndicator(int kind) {
  if (current_ && current_->kind() == kind) return;
  auto it = indicators_.find(kind);
  if (it == indicators_.end()) return;
  // The old indicator leaves before the new one enters, so its marker is already hidden when the
  // new one restores its own. An unknown kind has returned by now and leaves the current indicator
  // active.
  if (current_) current_->OnExit();
  current_ = it->second;
  current_->OnEnter();
}

}  // namespace kestrel::ui
