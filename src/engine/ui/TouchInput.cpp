#include "engine/ui/TouchInput.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "engine/Input.h"
#include "engine/Player.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::engine {

namespace {

constexpr int kBegan = 0, kEnded = 3, kCancelled = 4;

struct Finger {
  PointerEventData data;
  Ref<GameObject> target;  // what the finger went down on (null: nothing there)
};

std::map<int, Finger>& Fingers() {
  static std::map<int, Finger> fingers;
  return fingers;
}

void Lift(std::map<int, Finger>::iterator it, Vector2 position) {
  // Taken out first: a handler may touch the fingers.
  Finger f = std::move(it->second);
  Fingers().erase(it);
  if (f.data.position.x != position.x || f.data.position.y != position.y) EventSystem::Move(f.data, position);
  // The release goes to what the finger pressed; the click only when it is still over it.
  const Ref<GameObject> under = EventSystem::HitTest(position);
  if (f.data.pointerPress || f.data.pointerDrag) EventSystem::PointerUp(under ? under : f.target, f.data);
}

void Down(const Touch& t) {
  auto& fingers = Fingers();
  if (fingers.size() >= TouchInput::kMaxFingers) return;
  Finger f;
  f.data.pointerId = t.fingerId;
  f.data.position = t.position;
  f.target = EventSystem::HitTest(t.position);
  // Stored before the press: a handler that reads the fingers sees this one.
  const Ref<GameObject> target = f.target;
  PointerEventData& data = fingers.insert_or_assign(t.fingerId, std::move(f)).first->second.data;
  if (!target) return;
  // The press works on a copy: a handler may touch the fingers.
  PointerEventData pressed = data;
  EventSystem::PointerDown(target, pressed);
  auto again = Fingers().find(t.fingerId);
  if (again != Fingers().end()) again->second.data = pressed;
}

}  // namespace

void TouchInput::Enable() {
  static bool enabled = false;
  if (enabled) return;
  enabled = true;
  Player::AddFrameService(&TouchInput::Process);
}

void TouchInput::Process() {
  auto& fingers = Fingers();
  std::set<int> seen;
  const int count = std::min<int>(Input::touchCount(), static_cast<int>(kMaxFingers));
  for (int i = 0; i < count; ++i) {
    const Touch t = Input::GetTouch(i);
    if (!seen.insert(t.fingerId).second) continue;  // one record per finger and frame
    auto it = fingers.find(t.fingerId);
    if (t.phase == kEnded || t.phase == kCancelled) {
      if (it != fingers.end()) Lift(it, t.position);
      continue;
    }
    if (it == fingers.end()) {
      // A finger first seen moving went down where it is now.
      Down(t);
      continue;
    }
    if (t.phase == kBegan && (t.position.x != it->second.data.position.x || t.position.y != it->second.data.position.y)) {
      // A new press of a finger still held: the old one ends first.
      Lift(it, it->second.data.position);
      Down(t);
      continue;
    }
    PointerEventData data = it->second.data;
    if (t.position.x == data.position.x && t.position.y == data.position.y) continue;
    if (data.pointerPress || data.pointerDrag)
      EventSystem::Move(data, t.position);
    else
      data.position = t.position;
    if (auto again = fingers.find(t.fingerId); again != fingers.end()) again->second.data = data;
  }
  // Fingers the input no longer lists were lifted without an end.
  std::vector<int> gone;
  for (const auto& [finger, f] : fingers)
    if (!seen.contains(finger)) gone.push_back(finger);
  for (int finger : gone) {
    auto it = fingers.find(finger);
    if (it != fingers.end()) Lift(it, it->second.data.position);
  }
}

void TouchInput::Reset() { Fingers().clear(); }

Ref<GameObject> TouchInput::PressedBy(int fingerId) {
  auto it = Fingers().find(fingerId);
  return it == Fingers().end() ? nullptr : it->second.data.pointerPress;
}

size_t TouchInput::FingersDown() { return Fingers().size(); }

Vector2 TouchInput::ScreenCentreOf(const Ref<GameObject>& object) {
  Ref<RectTransform> rect = object ? object->GetComponent<RectTransform>() : nullptr;
  if (!rect) return object ? Vector2{object->transform()->position().x, object->transform()->position().y} : Vector2{};
  Vector3 corners[4];
  rect->GetWorldCorners(corners);
  return {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
}

void TouchInput::TapCentreOf(const Ref<GameObject>& object) { EventSystem::Click(object, ScreenCentreOf(object)); }

}  // namespace kestrel::engine
