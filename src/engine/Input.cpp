/*
 * Holds all input in one static state that setters write and getters read. Changes to keys, mouse
 * buttons and scroll are stamped with the current frame number, so the "this frame" queries expire
 * by themselves when Time::frameCount moves on, with no clearing step at the end of a frame.
 */
#include "engine/Input.h"

#include <map>
#include <set>

#include "engine/Time.h"

namespace kestrel::engine {

namespace {
struct KeyState {
  bool down = false;
  int changedFrame = -1;
};
struct State {
  std::map<int, KeyState> keys;
  std::vector<Touch> touches;
  Vector3 mouse;
  std::set<int> buttons;
  std::map<int, int> releasedFrame;
  std::map<std::string, float> axes;
  Vector2 scroll;
  int scrollFrame = -1;
  bool cursorLocked = false;
};
State& Get() {
  static State state;
  return state;
}
}  // namespace

bool Input::GetKey(int key) {
  auto it = Get().keys.find(key);
  return it != Get().keys.end() && it->second.down;
}

bool Input::GetKeyDown(int key) {
  auto it = Get().keys.find(key);
  // A key pressed and released within one frame is no longer down, so this is false and GetKeyUp
  // is true.
  return it != Get().keys.end() && it->second.down && it->second.changedFrame == Time::frameCount();
}

bool Input::GetKeyUp(int key) {
  auto it = Get().keys.find(key);
  return it != Get().keys.end() && !it->second.down && it->second.changedFrame == Time::frameCount();
}

void Input::SetKey(int key, bool down) {
  KeyState& k = Get().keys[key];
  // Repeating the same state must not renew the stamp, or a key set down on every frame would
  // report GetKeyDown each time.
  if (k.down == down) return;
  k.down = down;
  k.changedFrame = Time::frameCount();
}

int Input::touchCount() { return static_cast<int>(Get().touches.size()); }
Touch Input::GetTouch(int index) {
  const auto& t = Get().touches;
  // An index out of range yields a default Touch, whose phase 0 reads as began.
  return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<size_t>(index)] : Touch{};
}
void Input::SetTouches(std::vector<Touch> touches) { Get().touches = std::move(touches); }

Vector3 Input::mousePosition() { return Get().mouse; }
void Input::SetMousePosition(Vector3 position) { Get().mouse = position; }
bool Input::GetMouseButton(int button) { return Get().buttons.count(button) != 0; }
bool Input::GetMouseButtonUp(int button) {
  auto it = Get().releasedFrame.find(button);
  // Pressing the button again in the frame of its release hides the release.
  return it != Get().releasedFrame.end() && it->second == Time::frameCount() && !GetMouseButton(button);
}
void Input::SetMouseButton(int button, bool down) {
  if (down) {
    // Only a button that was held gets a release stamp; releasing one that is up changes nothing.
    Get().buttons.insert(button);
  } else if (Get().buttons.erase(button) != 0) {
    Get().releasedFrame[button] = Time::frameCount();
  }
}

float Input::GetAxis(const std::string& name) {
  auto it = Get().axes.find(name);
  return it == Get().axes.end() ? 0.0f : it->second;
}
void Input::SetAxis(const std::string& name, float value) { Get().axes[name] = value; }

Vector2 Input::mouseScrollDelta() {
  // An old scroll value stays stored but reads as zero once the frame has changed.
  return Get().scrollFrame == Time::frameCount() ? Get().scroll : Vector2{};
}
void Input::SetMouseScrollDelta(Vector2 delta) {
  // A second call in the same frame replaces the movement and does not add to it.
  Get().scroll = delta;
  Get().scrollFrame = Time::frameCount();
}
bool Input::cursorLocked() { return Get().cursorLocked; }
void Input::SetCursorLocked(bool locked) { Get().cursorLocked = locked; }

void Input::Reset() { Get() = State(); }

}  // namespace kestrel::engine
