/*
 * Ties a marker object to the state of one tree path. Tree writes, SetValue and refreshes store
 * into value_ and call Apply, while suppressing paths change suppressed_ and reapply the stored
 * value. The marker may arrive after the first states, so value_ is kept and applied again once
 * instance_ is set. Each subscription uses a cached listener that owns the view, which is why
 * dropping keys also drops listeners.
 */
#include "script/reddot/RedDotView.h"

#include <algorithm>
#include <string>

#include "core/Log.h"
#include "core/TransformUtil.h"

namespace kestrel::script {

std::shared_ptr<RedDotView> RedDotView::CreateByKind(int kind) {
  switch (kind) {
    case kMarkKind:
      return std::make_shared<RedDotMarkView>();
    case kCountKind:
      return std::make_shared<RedDotCountView>();
    default:
      return std::make_shared<FlagIndicator>();
  }
}

std::shared_ptr<RedDotView> RedDotView::Create(int kind, const engine::Ref<engine::Transform>& parent) {
  std::shared_ptr<RedDotView> view = CreateByKind(kind);
  view->keepLayout_ = false;
  view->Init(parent);
  return view;
}

std::shared_ptr<RedDotView> RedDotView::CreateOn(int kind, const engine::Ref<engine::Transform>& marker) {
  std::shared_ptr<RedDotView> view = CreateByKind(kind);
  // Has to precede SetInstance, which reaches Fit at once and reads this flag.
  view->keepLayout_ = true;
  view->SetInstance(marker);
  return view;
}

// Built on first use and then kept, because RemoveListener must later get the same listener.
// shared_from_this requires that a shared_ptr already owns the view.
const RedDotTree::Listener& RedDotView::KeyListener() {
  if (keyListener_.empty()) {
    std::shared_ptr<RedDotView> self = shared_from_this();
    keyListener_ = RedDotTree::Listener([self](const RedDotState& s) { self->OnKeyState(s); });
  }
  return keyListener_;
}

const RedDotTree::Listener& RedDotView::SuppressorListener() {
  if (suppressorListener_.empty()) {
    std::shared_ptr<RedDotView> self = shared_from_this();
    suppressorListener_ = RedDotTree::Listener([self](const RedDotState& s) { self->OnSuppressorState(s); });
  }
  return suppressorListener_;
}

// The listeners hold the view; once nothing is subscribed they go, so an
// unsubscribed view is freed with its last owner.
void RedDotView::DropListenersWhenIdle() {
  if (key_.empty()) keyListener_ = {};
  if (keys_.empty()) suppressorListener_ = {};
}

void RedDotView::SetValue(bool marked, int32_t count) {
  value_ = RedDotState{marked, count};
  Apply(value_);
}

void RedDotView::SetKey(const std::string& path) {
  if (path.empty()) return;
  RedDotTree& tree = RedDotTree::GetInstance();
  // Unsubscribing first leaves one subscription when the same path is set again.
  if (!key_.empty()) tree.RemoveListener(key_, keyListener_);
  tree.AddListener(path, KeyListener());
  key_ = path;
  // Listeners hear writes, not the state already stored, so it is read here.
  Refresh();
}

void RedDotView::ClearKey() {
  if (key_.empty()) return;
  RedDotTree::GetInstance().RemoveListener(key_, keyListener_);
  // Must be empty before DropListenersWhenIdle, which decides by it.
  key_.clear();
  DropListenersWhenIdle();
  ResetValue();
}

void RedDotView::AddKey(const std::string& path) {
  // Refusing duplicates keeps one subscription per path, so RemoveKey's single removal is enough.
  if (path.empty() || std::find(keys_.begin(), keys_.end(), path) != keys_.end()) return;
  keys_.push_back(path);
  RedDotTree::GetInstance().AddListener(path, SuppressorListener());
  OnKeyAdded();
}

void RedDotView::RemoveKey(const std::string& path) {
  auto it = std::find(keys_.begin(), keys_.end(), path);
  if (path.empty() || it == keys_.end()) return;
  RedDotTree::GetInstance().RemoveListener(path, suppressorListener_);
  // path may refer into keys_ itself through Keys(), so it is not read after this.
  keys_.erase(it);
  OnKeyRemoved();
  DropListenersWhenIdle();
}

void RedDotView::ClearKeys() {
  RedDotTree& tree = RedDotTree::GetInstance();
  while (!keys_.empty()) {
    tree.RemoveListener(keys_.back(), suppressorListener_);
    keys_.pop_back();
  }
  OnKeyRemoved();
  DropListenersWhenIdle();
}

// Without a key, Find gives null and the value becomes unmarked with count 0, replacing one given
// through SetValue.
void RedDotView::Refresh() {
  const RedDotNode* node = RedDotTree::GetInstance().Find(key_);
  value_ = node ? node->GetState() : RedDotState{};
  Apply(value_);
}

void RedDotView::ResetValue() {
  value_ = RedDotState{};
  Apply(value_);
}

void RedDotView::OnKeyState(RedDotState state) {
  value_ = state;
  Apply(value_);
}

// Looks at the whole list instead of the state delivered: if "A" and "B" are both marked and "A"
// clears, "B" must still suppress.
void RedDotView::RefreshSuppression() {
  suppressed_ = AnyKeyMarked();
  Apply(value_);
}

bool RedDotView::AnyKeyMarked() const {
  RedDotTree& tree = RedDotTree::GetInstance();
  for (const std::string& path : keys_) {
    const RedDotNode* node = tree.Find(path);
    if (node && node->GetState().Marked) return true;
  }
  return false;
}

void RedDotView::Init(const engine::Ref<engine::Transform>& parent) {
  parent_ = parent;
  std::string path = GetPrefabPath();
  // The marker loads in the background; its completion comes on a later frame.
  std::weak_ptr<RedDotView> weak = weak_from_this();
  // The weak pointer keeps a pending load from prolonging the view's life; released_ covers a view
  // that is released but still owned.
  holder_.LoadAsync(path, typeid(engine::GameObject), [weak, path](engine::Ref<engine::Object> loaded) {
    std::shared_ptr<RedDotView> self = weak.lock();
    if (!self || self->released_) return;
    engine::Ref<engine::GameObject> prefab = loaded.As<engine::GameObject>();
    if (!prefab) {
      Log::Error("red dot view: no marker prefab at " + path);
      return;
    }
    engine::Ref<engine::GameObject> made = engine::Object::Instantiate(prefab);
    self->instance_ = made->transform();
    self->OnInstanceReady();
    // The value may have changed during the load, so the latest one is applied.
    self->Apply(self->value_);
  });
}

void RedDotView::SetInstance(const engine::Ref<engine::Transform>& instance) {
  if (released_) return;
  if (!instance) {
    Log::Error("red dot view: no marker transform was given");
    return;
  }
  instance_ = instance;
  OnInstanceReady();
  Apply(value_);
}

void RedDotView::Fit() {
  if (instance_ && !keepLayout_) TransformUtil::FitToParent(instance_, parent_);
}

void RedDotView::ShowMarker(RedDotState state) {
  if (!instance_) return;
  instance_->gameObject()->SetActive(state.Marked && !suppressed_);
}

void RedDotView::Release() {
  // Keys go while instance_ is still set, so a followed path's reset can hide the marker.
  ClearKey();
  ClearKeys();
  released_ = true;
  parent_ = nullptr;
  instance_ = nullptr;
  holder_.ReleaseAll();
}

void RedDotCountView::OnInstanceReady() {
  Fit();
  countText_ = TransformFinder::FindChildComponent<engine::Text>(instance_, kCountChild);
}

void RedDotCountView::Apply(RedDotState state) {
  ShowMarker(state);
  if (!countText_) return;
  // 99 shows as "99", 100 as "99+". The text is updated even while the marker is hidden.
  countText_->SetText(state.Count > kMaxShown ? std::string(kOverflowText) : std::to_string(state.Count));
}

void RedDotCountView::Release() {
  // Dropped first, so the base's Apply calls can hide the marker without rewriting its number.
  countText_ = nullptr;
  RedDotView::Release();
}

}  // namespace kestrel::script
