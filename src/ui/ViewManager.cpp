#include "ui/ViewManager.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

#include "core/Log.h"
#include "engine/Transform.h"
#include "ui/UIRoot.h"

namespace kestrel::ui {
namespace {
std::string Describe(std::type_index type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  return out;
}
}  // namespace

std::any ViewHandlerRegistry::Send(std::type_index type, ViewManager& owner, bool noErrorWhenMissing,
                                   const ViewArgs& args) const {
  auto it = handlers_.find(type);
  if (it == handlers_.end() || !it->second) {
    if (noErrorWhenMissing) return {};
    throw ViewTypeError("no view handler for " + Describe(type));
  }
  return it->second(owner, args);
}

void ViewManager::Update() {
  const std::vector<BaseView*> views = openViews_;
  for (BaseView* v : views) {
    if (IsOpen(v)) v->OnUpdate();
  }
}

void ViewManager::LateUpdate() {
  const std::vector<BaseView*> views = openViews_;
  for (BaseView* v : views) {
    if (IsOpen(v)) v->OnLateUpdate();
  }
}

void ViewManager::RegisterView(std::type_index type, Factory factory, std::string prefabName) {
  types_[type] = ViewType{std::move(factory), std::move(prefabName)};
}

bool ViewManager::IsOpen(const BaseView* view) const {
  return std::find(openViews_.begin(), openViews_.end(), view) != openViews_.end();
}

BaseView* ViewManager::Find(std::type_index type) const {
  auto it = views_.find(type);
  return it == views_.end() ? nullptr : it->second.get();
}

engine::Ref<engine::GameObject> ViewManager::GetLayerRoot(int layer) {
  engine::Ref<engine::GameObject>& root = layerRoots_[layer];
  if (!root) {
    root = engine::GameObject::Create("ViewLayer" + std::to_string(layer));
    root->transform()->SetParent(UIRoot::Get()->transform(), false);
  }
  return root;
}

void ViewManager::Open(std::type_index type, int layer, int flag, const std::any& data) {
  if (BaseView* existing = Find(type)) {
    existing->SetVisible(true);
    existing->OnOpen(data);
    return;
  }
  auto t = types_.find(type);
  if (t == types_.end() || !t->second.factory) {
    Log::ErrorConcat("cannot open a view of an unregistered type: ", Describe(type));
    return;
  }
  std::unique_ptr<BaseView> view = t->second.factory();
  if (!view) {
    Log::ErrorConcat("view factory made nothing: ", Describe(type));
    return;
  }
  engine::Ref<engine::GameObject> go;
  if (prefabLoader_) go = prefabLoader_(t->second.prefabName);
  if (!go) go = engine::GameObject::Create(t->second.prefabName);
  go->transform()->SetParent(GetLayerRoot(layer)->transform(), false);
  view->manager_ = this;
  view->gameObject_ = go;
  view->layer_ = layer;
  view->openFlag_ = flag;
  view->OnCreate();
  BaseView* raw = view.get();
  views_[type] = std::move(view);
  openViews_.push_back(raw);
  SortLayer(layer);
  raw->SetVisible(true);
  raw->OnOpen(data);
}

void ViewManager::Hide(std::type_index type, bool skipTypeCheck) {
  if (!skipTypeCheck && !IsViewType(type)) throw ViewTypeError("not a view type: " + Describe(type));
  BaseView* view = Find(type);
  if (!view || !view->IsVisible()) return;
  view->SetVisible(false);
  view->OnHide();
}

void ViewManager::Destroy(std::type_index type) {
  auto it = views_.find(type);
  if (it == views_.end()) return;
  std::unique_ptr<BaseView> view = std::move(it->second);
  views_.erase(it);
  openViews_.erase(std::remove(openViews_.begin(), openViews_.end(), view.get()), openViews_.end());
  view->OnDestroying();
  if (view->gameObject_) engine::Object::Destroy(engine::Ref<engine::Object>(view->gameObject_.get()));
}

void ViewManager::Close(std::type_index type) { Destroy(type); }

void ViewManager::CloseAll(const ViewPredicate& filter) {
  std::vector<std::type_index> doomed;
  for (auto& [type, view] : views_) {
    if (!filter || filter(*view)) doomed.push_back(type);
  }
  for (const auto& type : doomed) Destroy(type);
  if (!filter) handlers_.Clear();
}

void ViewManager::SetLayer(std::type_index type, int layer, bool bringToFront) {
  BaseView* view = Find(type);
  if (!view) return;
  const int previous = view->layer_;
  view->layer_ = layer;
  if (view->gameObject_) {
    view->gameObject_->transform()->SetParent(GetLayerRoot(layer)->transform(), false);
    if (bringToFront) view->gameObject_->transform()->SetAsLastSibling();
  }
  if (previous != layer) SortLayer(previous);
  SortLayer(layer);
}

void ViewManager::SetOrderMode(BaseView& view, int mode) {
  for (BaseView* other : openViews_) {
    if (other != &view && other->layer_ == view.layer_ && other->orderMode_ == mode) other->orderMode_ = 0;
  }
  view.orderMode_ = mode;
  SortLayer(view.layer_);
}

void ViewManager::KeepOnTop(std::type_index type) {
  if (BaseView* view = Find(type)) SetOrderMode(*view, 1);
}

void ViewManager::KeepAtBottom(std::type_index type) {
  if (BaseView* view = Find(type)) SetOrderMode(*view, 2);
}

void ViewManager::SortLayer(int layer) {
  for (BaseView* v : openViews_) {
    if (v->layer_ != layer || !v->gameObject_) continue;
    if (v->orderMode_ == 1) v->gameObject_->transform()->SetAsLastSibling();
    if (v->orderMode_ == 2) v->gameObject_->transform()->SetAsFirstSibling();
  }
}

void ViewManager::HideViews(const ViewPredicate& filter) {
  const std::vector<BaseView*> views = openViews_;
  for (BaseView* view : views) {
    if (!IsOpen(view)) continue;
    if (filter && !filter(*view)) continue;
    view->SetVisible(false);
    view->OnHide();
  }
}

}  // namespace kestrel::ui
