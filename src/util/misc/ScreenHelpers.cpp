/*
 * Sizes a rectangle to the screen's aspect, ties an object's life to an event, and publishes a
 * position through one static value. The fitter polls: its Update calls Apply only when the aspect
 * has moved. The event object adds its listener in Awake and removes it in OnDestroy, however it
 * comes to be destroyed.
 */
#include "util/misc/ScreenHelpers.h"

#include <cmath>

#include "core/Callback.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/Application.h"
#include "engine/DebugDraw.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

namespace kestrel::util {

// ---- screen fit ----

std::unique_ptr<engine::Component> ScreenFitter::Clone() const {
  // Only the settings are copied. The copy finds its own rectangle in Awake, and its untouched
  // last aspect makes its first Update apply a size.
  auto copy = std::make_unique<ScreenFitter>();
  copy->referenceSize = referenceSize;
  copy->fitByHeight = fitByHeight;
  copy->scale = scale;
  copy->margin = margin;
  return copy;
}

void ScreenFitter::Awake() {
  rect_ = GetComponent<engine::RectTransform>();
  referenceAspect_ = static_cast<float>(referenceSize.x) / static_cast<float>(referenceSize.y);
}

float ScreenFitter::GetAspect() const {
  const int h = engine::Screen::height();
  return h > 0 ? static_cast<float>(engine::Screen::width()) / static_cast<float>(h) : referenceAspect_;
}

void ScreenFitter::Update() {
  referenceAspect_ = static_cast<float>(referenceSize.x) / static_cast<float>(referenceSize.y);
  // With 1920 x 1080 and a margin of 100 this is 2120 / 1080, about 1.963.
  maxAspect_ = (2.0f * margin + static_cast<float>(referenceSize.x)) / static_cast<float>(referenceSize.y);
  const float aspect = GetAspect();
  // The last aspect starts at the largest float, so the first Update passes. A changed setting
  // alone does not pass; ForceApply is the way to apply it.
  if (std::fabs(aspect - lastAspect_) <= 0.001f) return;
  Apply(aspect);
  lastAspect_ = aspect;
}

void ScreenFitter::Apply(float aspect) {
  if (!rect_) return;
  const float h = static_cast<float>(referenceSize.y);
  if (fitByHeight) {
    const float w = std::round(h * aspect);
    rect_->SetSizeDelta({scale * w, scale * h});
    return;
  }
  float width;
  if (aspect > maxAspect_) {
    // At the widest aspect this gives exactly the reference width, so the size does not jump
    // there. With 1920 x 1080 and a margin of 100, an aspect of 2.2 gives 2376 - 200 = 2176.
    width = h * aspect - 2.0f * margin;
  } else if (aspect <= referenceAspect_) {
    width = std::round(h * aspect);
  } else {
    width = static_cast<float>(referenceSize.x);
  }
  rect_->SetSizeDelta({width, h});
}

// ---- destroyed by the restart event ----

void DestroyOnEvent::Awake() {
  engine::Object::DontDestroyOnLoad(engine::Ref<engine::Object>(gameObject().get()));
  EventMessenger::AddListener(EventIds::At(kEventIndex), Callback<>::Bind<&DestroyOnEvent::OnEvent>(*this));
  listening_ = true;
}

void DestroyOnEvent::OnEvent() { engine::Object::Destroy(gameObject().get()); }

void DestroyOnEvent::OnDestroy() {
  // The flag is set only by Awake, so an object that never began listening removes nothing.
  if (!listening_) return;
  EventMessenger::RemoveListener(EventIds::At(kEventIndex), Callback<>::Bind<&DestroyOnEvent::OnEvent>(*this));
  listening_ = false;
}

// ---- position ----

namespace {
// One value serves all publishers: with several switched on, the last to update in a frame wins.
engine::Vector4& Published() {
  static engine::Vector4 value;
  return value;
}
}  // namespace

engine::Vector4 PositionPublisher::Value() { return Published(); }
void PositionPublisher::ResetValue() { Published() = {}; }

void PositionPublisher::Update() {
  // Switching off leaves the last published value in place until ResetValue clears it.
  if (!publishing_) return;
  const engine::Vector3 p = transform()->position();
  Published() = engine::Vector4(p.x, p.y, p.z, radius);
}

int PlatformInfo::GetPlatform() { return engine::Application::platformCode(); }

}  // namespace kestrel::util
