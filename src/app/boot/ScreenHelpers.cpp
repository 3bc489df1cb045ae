/*
 * Implements small interface components that each work on their own object. The aspect fitter and
 * the length counter derive their output from the current screen or text, one on a per-frame
 * check, the other on a change event. The bob tween chains its legs through completion callbacks.
 * Callbacks that can fire later hold a Ref and test it, since the object may be gone by then.
 */
#include "app/boot/ScreenHelpers.h"

#include <algorithm>
#include <cmath>

#include "core/TransformUtil.h"
#include "engine/Animator.h"
#include "engine/Screen.h"
#include "ui/UIHelper.h"

namespace kestrel::app {

void HalfAspectFitter::Awake() {
  rect_ = engine::RectTransform::Of(this);
  referenceAspect_ = static_cast<float>(referenceResolution[0]) / static_cast<float>(referenceResolution[1]);
}

float HalfAspectFitter::ScreenAspect() {
  return static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
}

void HalfAspectFitter::Check() {
  float aspect = ScreenAspect();
  // lastAspect_ starts at the largest float, so the first check fits at once; later ones fit only
  // when the aspect moves by more than 0.001.
  if (std::fabs(lastAspect_ - aspect) > kAspectTolerance) {
    Fit(aspect);
    lastAspect_ = aspect;
  }
}

void HalfAspectFitter::Fit(float aspect) {
  const float height = static_cast<float>(referenceResolution[1]);
  // The ceiling of the float product: an aspect a hair above a ratio gives one unit more.
  int width = aspect <= referenceAspect_ ? static_cast<int>(std::ceil(height * aspect)) : referenceResolution[0];
  if (!rect_) rect_ = engine::RectTransform::Of(this);
  // The size first: a layout change rewrites the local position from the anchors.
  rect_->SetSizeDelta({static_cast<float>(width) * 0.5f, height});
  // With the 1920x1080 reference and an aspect of 1.5, width is 1620, so the rect is 810 wide and
  // sits at x = -405.
  transform()->SetLocalPosition({-static_cast<float>(width) * 0.25f, 0, 0});
}

void InputLengthCounter::Start() {
  if (input) {
    engine::Ref<InputLengthCounter> self(this);
    token_ = input->onValueChanged.AddListener([self](const std::string&) {
      if (auto* c = self.get()) c->Refresh();
    });
  }
  Refresh();
}

void InputLengthCounter::OnDestroy() {
  if (input && token_ >= 0) input->onValueChanged.RemoveListener(token_);
}

namespace {
int CodePoints(const std::string& s) {
  int n = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a two-byte
  // letter adds 1.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
}  // namespace

void InputLengthCounter::Refresh() {
  if (!input || !label) return;
  label->SetText(std::to_string(CodePoints(input->text())) + std::string(kSeparator) +
                 std::to_string(input->characterLimit));
}

int ScalableMarker::ParameterHash() {
  static const int hash = engine::Animator::StringToHash(kAnimatorParameter);
  return hash;
}

void ScalableMarker::SetShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  ui::UIHelper::SetShownByScale(transform(), shown);
}

void ScalableMarker::SetScale(float s) {
  if (scaleTransform) scaleTransform->SetLocalScale({s, s, s});
}

void BobTween::Start() {
  float y = transform()->localPosition().y;
  Leg(y, y - distance);
}

void BobTween::Leg(float from, float to) {
  engine::Ref<BobTween> self(this);
  engine::Ref<engine::Transform> t = transform();
  auto get = [t] { return t ? t->localPosition().y : 0.0f; };
  auto set = [t](float y) {
    if (!t) return;
    auto p = t->localPosition();
    t->SetLocalPosition({p.x, y, p.z});
  };
  // The target set here is what Kill(this) in OnDestroy goes by.
  engine::Tween::To(get, set, to, duration)
      ->SetTarget(this)
      ->SetEase(engine::Ease::Linear)
      ->SetLink(engine::Ref<engine::Object>(gameObject()))
      ->OnComplete([self, from, to] {
        BobTween* b = self.get();
        if (!b) return;
        ++b->legs_;
        // The ends swap for the next leg. The count is tested after a leg has finished, so loops =
        // 1 stops at the bottom, 2 returns to the start and 0 still plays one leg.
        if (b->loops < 0 || b->legs_ < b->loops) b->Leg(to, from);
      });
}

engine::Ref<engine::GameObject>& ActiveObjectHider::current() {
  static engine::Ref<engine::GameObject> object;
  return object;
}

void ActiveObjectHider::HideCurrent() {
  if (auto* go = current().get()) go->SetActive(false);
}

void ComponentActivator::SetActive(engine::Ref<engine::Component> component, bool active) {
  engine::Component* c = component.get();
  if (!c) return;
  if (engine::GameObject* go = c->gameObject().get()) go->SetActive(active);
}

}  // namespace kestrel::app
