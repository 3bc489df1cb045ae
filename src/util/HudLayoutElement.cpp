/*
 * Shows a widget at its awake look, altered by the layout value stored for its key. Awake records
 * that look and begins listening, Start fetches the first value, and each layout event fetches it
 * again. Both fetches end in Apply, which computes from the recorded look.
 */
#include "util/HudLayoutElement.h"

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::util {

// Only the key is carried over; the copy records its own look and finds its own group and rect
// when it wakes.
std::unique_ptr<engine::Component> HudLayoutElement::Clone() const {
  auto copy = std::make_unique<HudLayoutElement>();
  copy->key = key;
  return copy;
}

void HudLayoutElement::Awake() {
  onChanged_ = Callback<>::Bind<&HudLayoutElement::OnLayoutChanged>(*this);
  EventMessenger::AddListener(EventIds::At(HudLayoutStore::kChangedEvent), onChanged_);
  listening_ = true;
  engine::Ref<engine::CanvasGroup> group = gameObject()->GetComponent<engine::CanvasGroup>();
  if (!group) group = gameObject()->AddComponent<engine::CanvasGroup>();
  group_ = group.get();
  rect_ = gameObject()->GetComponent<engine::RectTransform>().get();
  baseAlpha_ = group_->alpha();
  baseScale_ = transform()->localScale().x;
  basePosition_ = rect_ ? rect_->anchoredPosition() : engine::Vector2();
}

void HudLayoutElement::Start() {
  value_ = HudLayoutStore::GetInstance().Get(key);
  started_ = true;
  Apply();
}

void HudLayoutElement::OnEnable() {
  // Before Start no value has been read from the store, so an enabling that early applies nothing.
  if (started_) Apply();
}

void HudLayoutElement::OnDestroy() {
  if (listening_) EventMessenger::RemoveListener(EventIds::At(HudLayoutStore::kChangedEvent), onChanged_);
  listening_ = false;
}

void HudLayoutElement::Apply() {
  if (group_ == nullptr) return;  // not awake yet: the look to multiply is unknown
  // Multiplying the recorded base, not the current alpha, keeps repeated calls from piling up:
  // base 0.8 and value 0.5 give 0.4 each time.
  group_->SetAlpha(baseAlpha_ * value_.alpha);
  const float s = baseScale_ * value_.scale;
  transform()->SetLocalScale({s, s, s});
  if (rect_ == nullptr) {
    Log::Error("A layout element without a rect transform cannot move: " + gameObject()->name());
    return;
  }
  rect_->SetAnchoredPosition(ComputeAnchoredPosition(value_.offset));
}

void HudLayoutElement::ResetToDefault() {
  value_ = HudLayoutValue::Default();
  if (started_) Apply();
}

void HudLayoutElement::OnLayoutChanged() {
  value_ = HudLayoutStore::GetInstance().Get(key);
  Apply();
}

}  // namespace kestrel::util
