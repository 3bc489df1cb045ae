/*
 * Keeps prefab parts in step with a text, a toggle or another graphic, and passes a call on to a
 * component elsewhere. The limiter polls its text each frame, while the switches and the size
 * fitter subscribe when enabled and unsubscribe when disabled. Both subscribers remember the
 * object they subscribed to, because the public field can be reassigned in between. Caches and
 * subscriptions belong to one instance, so a clone starts without them.
 */
#include "ui/framework/PrefabHelpers.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace kestrel::ui {

using engine::Ref;

// A missing text or fitter is noted here once and turns Update into a no-op. A parent without a
// rect counts as no parent.
void TextWidthLimiter::Awake() {
  auto go = gameObject();
  text_ = go->GetComponent<engine::Text>();
  fitter_ = go->GetComponent<engine::ContentSizeFitter>();
  rect_ = go->GetComponent<engine::RectTransform>();
  auto parent = transform()->parent();
  parentRect_ = parent ? parent->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
  noText_ = !text_;
  noFitter_ = !fitter_;
  hasParent_ = static_cast<bool>(parentRect_);
}

// With maxWidth 600, a text of 650 switches the fitter off and fixes the width at 600; at 580 the
// fitter comes back on. The fitter goes off first, since it would otherwise set the width itself.
void TextWidthLimiter::Update() {
  if (noText_ || noFitter_ || !text_ || !fitter_) return;
  const float w = text_->preferredWidth();
  if (w >= static_cast<float>(maxWidth)) {
    fitter_->SetEnabled(false);
    if (rect_) rect_->SetSizeDelta({static_cast<float>(maxWidth), rect_->sizeDelta().y});
  } else if (!fitter_->enabled()) {
    fitter_->SetEnabled(true);
  }
  if (w == lastWidth_) return;
  lastWidth_ = w;
  if (hasParent_) engine::LayoutRebuilder::MarkLayoutForRebuild(parentRect_);
}

void ToggleSwitch::OnEnable() {
  if (!Ready()) return;
  subscribed_ = toggle;
  token_ = toggle->onValueChanged.AddListener([this](bool on) { Apply(on); });
  // The toggle may have changed while this was disabled, so its present state is applied without
  // waiting for an event.
  Apply(toggle->isOn());
}

void ToggleSwitch::OnDisable() {
  if (subscribed_) subscribed_->onValueChanged.RemoveListener(token_);
  subscribed_ = nullptr;
  token_ = 0;
}

void ToggleActiveSwitch::Apply(bool on) {
  for (auto& go : onObjects) {
    if (go) go->SetActive(on);
  }
  for (auto& go : offObjects) {
    if (go) go->SetActive(!on);
  }
}

void ToggleTransformSwitch::Apply(bool on) {
  const Ref<engine::Transform>& source = on ? onPose : offPose;
  if (!target || !source) return;
  target->SetLocalPosition(source->localPosition());
  target->SetLocalScale(source->localScale());
  target->SetLocalRotation(source->localRotation());
}

ICallRelayTarget* ComponentCallRelay::GetTarget() {
  if (cached_) return dynamic_cast<ICallRelayTarget*>(cached_.get());
  if (!target) return nullptr;
  // The first matching component wins.
  for (auto& c : target->gameObject()->GetComponents<engine::Component>()) {
    if (auto* relay = dynamic_cast<ICallRelayTarget*>(c.get())) {
      cached_ = c;
      return relay;
    }
  }
  return nullptr;
}

Ref<engine::Object> ComponentCallRelay::Invoke() {
  if (!target) return nullptr;
  auto* relay = GetTarget();
  return relay ? relay->RelayCall() : nullptr;
}

std::unique_ptr<engine::Component> ComponentCallRelay::Clone() const {
  auto copy = std::unique_ptr<ComponentCallRelay>(new ComponentCallRelay(*this));
  // The cached component sits on the original's target; the copy looks up its own.
  copy->cached_ = nullptr;
  return copy;
}

engine::Ref<engine::RectTransform> SourceSizeFitter::Rect() {
  if (!rect_) rect_ = engine::RectTransform::Of(this);
  return rect_;
}

void SourceSizeFitter::FitAxis(engine::RectTransform::Axis axis, int mode, float extra) {
  if (mode == 0 || !source) return;
  auto from = source->rectTransform();
  const float size = mode == 1 ? engine::LayoutUtility::GetMinSize(from, axis)
                               : engine::LayoutUtility::GetPreferredSize(from, axis);
  // A source size of 80 and an extra of 10 give 90.
  Rect()->SetSizeWithCurrentAnchors(axis, extra + size);
}

void SourceSizeFitter::SetLayoutHorizontal() {
  FitAxis(engine::RectTransform::Axis::Horizontal, horizontalMode, horizontalExtra);
}

void SourceSizeFitter::SetLayoutVertical() {
  FitAxis(engine::RectTransform::Axis::Vertical, verticalMode, verticalExtra);
}

void SourceSizeFitter::SetDirty() { engine::LayoutRebuilder::MarkLayoutForRebuild(Rect()); }

void SourceSizeFitter::OnEnable() {
  if (!source) return;
  SetDirty();
  // The callback checks self, so it does nothing once the fitter is gone.
  engine::Ref<SourceSizeFitter> self(this);
  followed_ = source;
  token_ = source->RegisterDirtyLayoutCallback([self] {
    if (self) self->SetDirty();
  });
}

void SourceSizeFitter::OnDisable() {
  if (!source && !followed_) return;
  SetDirty();
  if (followed_) followed_->UnregisterDirtyLayoutCallback(token_);
  followed_ = nullptr;
  token_ = 0;
}

std::unique_ptr<engine::Component> SourceSizeFitter::Clone() const {
  auto copy = std::unique_ptr<SourceSizeFitter>(new SourceSizeFitter(*this));
  // A copied token would let the copy remove the original's callback.
  copy->rect_ = nullptr;
  copy->followed_ = nullptr;
  copy->token_ = 0;
  return copy;
}

}  // namespace kestrel::ui
