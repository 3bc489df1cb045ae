/*
 * Runs a list of floating texts and hosts a hint presenter in a separate view. Add takes an item
 * from the pool or clones the template, then keeps the active list sorted by the time each text
 * becomes due. Update evaluates the curves for each item, recycles those past the longest curve
 * and stacks the rest from the back of the list. The hint view registers its presenter with the
 * hint center on binding, updates it each frame and withdraws it on destruction.
 */
#include "ui/battle/FloatingTextList.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/hints/HintCenter.h"
#include "ui/panels/hints/HintHandlers.h"

namespace kestrel::ui {

void FloatingTextList::Awake() { container_ = engine::RectTransform::Of(gameObject()); }

// The returned reference points into active_ and holds only until that list is next changed or
// sorted.
FloatingTextItem& FloatingTextList::TakeItem() {
  const float now = engine::Time::realtimeSinceStartup();
  if (pool_.empty()) {
    engine::Ref<engine::GameObject> clone = engine::Object::Instantiate(templateObject);
    clone->SetName(std::to_string(createdCount_));
    clone->SetActive(true);
    FloatingTextItem item;
    item.rect = engine::RectTransform::Of(clone);
    item.rect->transform()->SetParent(container_ ? container_->transform() : transform(), false);
    item.rect->transform()->SetLocalScale({0.001f, 0.001f, 0.001f});
    item.text = clone->GetComponent<engine::Text>();
    item.startTime = now;
    active_.push_back(item);
    ++createdCount_;
    return active_.back();
  }
  FloatingTextItem item = pool_.back();
  pool_.pop_back();
  item.startTime = now;
  item.rise = 0;
  item.rect->gameObject()->SetActive(true);
  active_.push_back(item);
  return active_.back();
}

void FloatingTextList::Add(const std::string& text, engine::Color colour, float delay) {
  if (!enabled() || !templateObject) return;
  FloatingTextItem& item = TakeItem();
  item.delay = delay;
  if (item.text) {
    item.text->SetColor(colour);
    // Zero alpha keeps the text unseen until Update sets the alpha from its curve.
    colour.a = 0;
    item.text->SetColor(colour);
    item.text->SetText(text);
  }
  // Ordered by due time: a text started at 10 with delay 2 sorts after one started at 11 with no
  // delay. Equal times keep the order of adding. The item reference above must not be used past
  // this point.
  std::stable_sort(active_.begin(), active_.end(), [](const FloatingTextItem& a, const FloatingTextItem& b) {
    return a.startTime + a.delay < b.startTime + b.delay;
  });
}

void FloatingTextList::HideAll() {
  // Walking from the back keeps the remaining indices valid when an item without a text is erased;
  // such an item is not pooled.
  for (size_t i = active_.size(); i-- > 0;) {
    if (!active_[i].text) {
      active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    active_[i].text->SetEnabled(false);
  }
}

void FloatingTextList::Recycle(size_t index) {
  // Copied first, because the erase overwrites or ends the slot.
  FloatingTextItem item = active_[index];
  active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(index));
  if (item.rect) item.rect->gameObject()->SetActive(false);
  pool_.push_back(item);
}

void FloatingTextList::Update() {
  if (!templateObject) return;
  const float now = engine::Time::unscaledTime();
  // The keys are copied once, on the first update with a template. A curve changed later alters
  // the drawing but not the lifetime computed below.
  if (!keysTaken_) {
    keysTaken_ = true;
    riseKeys_ = riseCurve.keys();
    alphaKeys_ = alphaCurve.keys();
    scaleKeys_ = scaleCurve.keys();
  }
  // An item lives as long as the latest last key: with the default curves, ending at 3, 3 and
  // 0.25, that is 3 seconds after its delay.
  float duration = 0;
  for (const auto* keys : {&riseKeys_, &alphaKeys_, &scaleKeys_}) {
    if (!keys->empty()) duration = std::max(duration, keys->back().time);
  }
  for (size_t i = active_.size(); i-- > 0;) {
    FloatingTextItem& item = active_[i];
    // Negative until the delay has passed. The scale below leaves the delay out, so it runs from
    // the moment of adding.
    const float t = now - (item.startTime + item.delay);
    item.rise = riseCurve.Evaluate(t);
    if (item.text) {
      engine::Color c = item.text->color();
      c.a = alphaCurve.Evaluate(t);
      item.text->SetColor(c);
    }
    const float s = std::max(scaleCurve.Evaluate(now - item.startTime), 0.001f);
    item.rect->transform()->SetLocalScale({s, s, s});
    // Recycle erases the slot that item refers to, so nothing may use item after it in this pass.
    if (t > duration) {
      Recycle(i);
    } else if (item.text) {
      item.text->SetEnabled(true);
    }
  }
  // The last due text sits lowest and each older one is pushed up if needed. With rises 10 and
  // 10.5 at scale 1, the newer is placed at 10 and the older at 11; a rise of 12 would stay at 12.
  float y = 0;
  for (size_t i = active_.size(); i-- > 0;) {
    FloatingTextItem& item = active_[i];
    y = std::max(y, item.rise);
    item.rect->transform()->SetLocalPosition({0, y, 0});
    // Stacked by the rounded scale, not the text's height.
    y += std::nearbyint(item.rect->transform()->localScale().y);
  }
}

// ---- the hint list view

HintListView::HintListView() { SetName(kPrefabName); }

void HintListView::OnBindControls() {
  presenter_ = std::make_shared<GroupHintHandler>(BindChild(gameObject()->transform(), kListPath));
  presenter_->SetEnabled(true);
  HintCenter::RegisterHandler(presenter_, kHintType, true);
}

void HintListView::OnUpdate() {
  BaseView::OnUpdate();
  if (presenter_) presenter_->Update();
}

void HintListView::OnHide() {
  if (presenter_) presenter_->HideGroup(0);
}

// A closed view's handler leaves the hint center: a later hint of its type
// must not reach slots that are gone.
void HintListView::OnDestroying() {
  BaseView::OnDestroying();
  if (!presenter_) return;
  // Withdrawn from the hint center first, so it is no longer registered when its slots are
  // released.
  HintCenter::Forget(presenter_.get());
  presenter_->SetEnabled(false);
  presenter_->Release();
  presenter_.reset();
}

void HintListView::DoRefresh() {
  BaseView::DoRefresh();
  if (presenter_) {
    presenter_->SetEnabled(false);
    presenter_->Clear();
  }
  // The handler registered for the type is cleared even when this view holds no presenter.
  if (HintHandler* handler = HintCenter::GetHandler(kHintType)) handler->Clear();
}

}  // namespace kestrel::ui
