/*
 * Ties a view to its prefab instance, shows and hides it, runs its per-frame handlers and passes
 * its requests on to the manager and the router. SetGameObject comes first, since visibility and
 * Destroy act on the stored instance. A handler list is not changed once published, so OnUpdate
 * can walk its snapshot while handlers add or remove others. The manager and router are plain
 * pointers set from outside and tested before use.
 */
#include "ui/BaseView.h"

#include <algorithm>

#include "core/Log.h"
#include "core/TypeName.h"
#include "engine/Transform.h"
#include "ui/UIHelper.h"
#include "ui/UIRoot.h"
#include "ui/ViewManager.h"

namespace kestrel::ui {

void ViewMessageRouter::Dispatch(std::type_index type, BaseView* sender, bool ignoreMissing,
                                 const ViewArgs& args) const {
  // An empty lookup counts as no open view, so ignoreMissing then decides between silence and the
  // exception.
  IView* target = lookup_ ? lookup_(type) : nullptr;
  if (target) {
    target->OnMessage(sender, args);
    return;
  }
  if (ignoreMissing) return;
  throw ViewManagerException("no open view of the class " + TypeName(type));
}

void BaseView::SetGameObject(engine::Ref<engine::GameObject> instance) {
  gameObject_ = std::move(instance);
  // Cleared first, so that an empty instance leaves no rect transform of the previous object
  // behind.
  transform_ = nullptr;
  if (!gameObject_) return;
  gameObject_->SetName(name_);
  transform_ = engine::RectTransform::Of(gameObject_);
}

void BaseView::SetVisible(bool visible, bool /*immediate*/) {
  // visible_ starts false, so hiding a view that was not yet shown returns here and leaves its
  // scale untouched.
  if (visible_ == visible) return;
  if (visible && gameObject_ && !gameObject_->activeSelf()) gameObject_->SetActive(true);
  if (gameObject_) UIHelper::SetShownByScale(gameObject_->transform(), visible);
  visible_ = visible;
}

int BaseView::AddUpdateHandler(std::function<void()> handler) {
  // Copy on write: a handler added or removed by another handler takes effect from the next frame.
  auto next = std::make_shared<std::vector<UpdateHandler>>();
  if (updateHandlers_) *next = *updateHandlers_;
  int token = ++nextUpdateToken_;
  next->push_back({token, std::move(handler)});
  updateHandlers_ = std::move(next);
  return token;
}

void BaseView::RemoveUpdateHandler(int token) {
  if (!updateHandlers_) return;
  auto next = std::make_shared<std::vector<UpdateHandler>>(*updateHandlers_);
  auto it = std::find_if(next->begin(), next->end(), [token](const UpdateHandler& h) { return h.token == token; });
  if (it == next->end()) return;
  next->erase(it);
  // An emptied list becomes null again, which lets OnUpdate return at its first test.
  updateHandlers_ = next->empty() ? nullptr : std::shared_ptr<const std::vector<UpdateHandler>>(std::move(next));
}

void BaseView::OnUpdate() {
  // The local pointer keeps the list alive when a handler replaces updateHandlers_ during the
  // loop.
  std::shared_ptr<const std::vector<UpdateHandler>> handlers = updateHandlers_;
  if (!handlers) return;
  for (const UpdateHandler& h : *handlers) {
    if (h.run) h.run();
  }
}

void BaseView::Refresh() {
  if (CanRefresh() && visible_) DoRefresh();
}

void BaseView::OpenView(std::type_index type, int layer, const std::any& data) {
  if (!manager_) {
    Log::Error("BaseView: a view outside the view manager cannot open " + TypeName(type));
    return;
  }
  manager_->Open(type, layer, true, data);
}

void BaseView::HideView(std::type_index type, bool skipTypeCheck) {
  if (manager_) manager_->Hide(type, skipTypeCheck);
}

// typeid of the dereferenced object gives the most derived class, not BaseView, because the class
// is polymorphic.
void BaseView::HideSelf() { HideView(typeid(*this), true); }

void BaseView::SendToView(std::type_index type, const ViewArgs& args) {
  if (router_) router_->Dispatch(type, this, true, args);
}

void BaseView::Destroy() {
  assets_.ReleaseAll();
  UIRoot::ReleaseViewPrefab(name_);
  if (gameObject_) engine::Object::Destroy(engine::Ref<engine::Object>(gameObject_.get()));
}

}  // namespace kestrel::ui
