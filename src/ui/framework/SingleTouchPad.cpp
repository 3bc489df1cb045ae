#include "ui/framework/SingleTouchPad.h"

#include "engine/Input.h"

namespace kestrel::ui {

void SingleTouchPad::Awake() {
  if (button) clickToken_ = button->onClick.AddListener([this] { OnButtonClick(); });
}

void SingleTouchPad::OnDestroy() {
  if (button && clickToken_ != 0) button->onClick.RemoveListener(clickToken_);
  clickToken_ = 0;
}

void SingleTouchPad::OnButtonClick() {
  if (clickAction) clickAction();
}

void SingleTouchPad::OnPointerDown(engine::PointerEventData& e) {
  pressed = true;
  pointerId = e.pointerId;
  ResetTracking();
}

void SingleTouchPad::OnPointerUp(engine::PointerEventData&) {
  pressed = false;
  pointerId.reset();
  ResetTracking();
}

void SingleTouchPad::ResetTracking() {
  delta = {};
  lastPosition = {};
}

void SingleTouchPad::OnDisable() {
  ResetTracking();
  engine::Graphic::OnDisable();
}

void SingleTouchPad::OnDrag(engine::PointerEventData& e) {
  if (pointerId && *pointerId != e.pointerId) return;
  // The first drag after a press only records where the finger is.
  if (lastPosition != engine::Vector2{}) delta = e.position - lastPosition;
  lastPosition = e.position;
}

void SingleTouchPad::LateUpdate() {
  if (!pointerId) return;
  if (lastPosition != previousPosition) {
    previousPosition = lastPosition;
  } else {
    delta = {};  // no drag since the previous frame
  }
}

bool SingleTouchPad::AcceptsEvent(const engine::PointerEventData& e) const {
  if (e.dragging) return true;
  return filter ? filter(e) : false;
}

namespace {
DebugHotkeys*& Current() {
  static DebugHotkeys* current = nullptr;
  return current;
}
}  // namespace

DebugHotkeys::DebugHotkeys() { Current() = this; }

DebugHotkeys::~DebugHotkeys() {
  if (Current() == this) Current() = nullptr;
}

void DebugHotkeys::Register(int keyCode, int value, std::function<void()> action) {
  entries_.push_back({keyCode, value, std::move(action)});
}

void DebugHotkeys::Tick() {
  if (DebugHotkeys* hotkeys = Current()) hotkeys->Update();
}

void DebugHotkeys::Update() {
  if (!engine::Input::GetKey(kHoldKey)) return;
  // A copy: an action may register or clear entries.
  std::vector<HotkeyEntry> entries = entries_;
  for (const HotkeyEntry& entry : entries) {
    if (engine::Input::GetKeyDown(entry.keyCode) && entry.action) entry.action();
  }
}

}  // namespace kestrel::ui
