/*
 * Owns the interface views, one per type, and takes each from factory and prefab through show and
 * hide to closing. The type map owns the open views, while the registration order, the layer lists
 * and the per-frame snapshot hold plain pointers to them. View hooks may open or close views in
 * the middle of a loop, so a closed view is marked and parked, and its memory is released later,
 * outside any pass. EarlyUpdate must run regularly: it brings the snapshot up to date and frees
 * the parked views.
 */
#include "ui/ViewManager.h"

#include <algorithm>
#include <stdexcept>

#include "core/Log.h"
#include "core/SettingsAssets.h"
#include "core/TypeName.h"
#include "engine/Coroutine.h"
#include "engine/Transform.h"
#include "ui/UIRoot.h"
#include "ui/ViewCommands.h"

namespace kestrel::ui {

namespace {
engine::Routine YieldOnce() { co_yield nullptr; }

// Removes every occurrence and keeps the order of the rest; a view that is not in the list changes
// nothing.
void Erase(std::vector<BaseView*>& list, BaseView* view) {
  list.erase(std::remove(list.begin(), list.end(), view), list.end());
}

// While a pass runs, the snapshot must stay as it was and closed views must stay allocated.
int& PassDepth() {
  static int depth = 0;
  return depth;
}
ViewManager::TraceFn& TraceSink() {
  static auto* sink = new ViewManager::TraceFn();
  return *sink;
}

// Counts passes by scope, so the depth is also restored when a hook throws. A counter rather than
// a flag keeps an outer pass protected after a nested one ends.
struct PassScope {
  PassScope() { ++PassDepth(); }
  ~PassScope() { --PassDepth(); }
};
}  // namespace

ViewManager::ViewManager() : router_([this](std::type_index type) -> IView* { return GetView(type); }) {}

engine::EnumeratorPtr ViewManager::Init() { return YieldOnce().Share(); }

// A hash map has no dependable order, so pointers to its entries are sorted by type. They stay
// valid until their entry is erased or the map is destroyed.
std::vector<ViewManager::ViewMap::value_type*> ViewManager::InTypeOrder(ViewMap& views) {
  std::vector<ViewMap::value_type*> out;
  out.reserve(views.size());
  for (auto& entry : views) out.push_back(&entry);
  std::sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  return out;
}

void ViewManager::Release() {
  // Moving the pointer out leaves null in the map, so the clear below frees no view. No hide or
  // destroy hook runs, and the registered types are kept for later opens.
  for (auto* entry : InTypeOrder(views_)) Retire(std::move(entry->second));
  views_.clear();
  layers_.clear();
  order_.clear();
  snapshot_.clear();
  dirty_ = false;
}

// Registering a type again replaces its factory and prefab name; a view of it that is already open
// stays as it is.
void ViewManager::RegisterView(std::type_index type, Factory factory, std::string prefabName) {
  types_[type] = ViewType{std::move(factory), std::move(prefabName)};
}

BaseView* ViewManager::GetView(std::type_index type) const {
  auto it = views_.find(type);
  return it == views_.end() ? nullptr : it->second.get();
}

bool ViewManager::IsViewVisible(std::type_index type) const {
  BaseView* view = GetView(type);
  return view && view->IsVisible();
}

std::vector<std::type_index> ViewManager::GetVisibleViewTypes() const {
  std::vector<std::type_index> out;
  for (BaseView* view : order_) {
    if (view->IsVisible()) out.emplace_back(typeid(*view));
  }
  return out;
}

std::vector<BaseView*> ViewManager::GetLayerViews(int layer) const {
  auto it = layers_.find(layer);
  return it == layers_.end() ? std::vector<BaseView*>{} : it->second;
}

// A view that exists is only shown again. Otherwise it is built, its prefab is loaded, and
// AttachLoadedView registers and shows it; a failure before that leaves the manager's lists
// untouched.
void ViewManager::Open(std::type_index type, int layer, bool bringToFront, const std::any& data) {
  OpenRequest request{GetView(type), bringToFront, type, layer, data};
  if (request.view) {
    ShowOpenedView(request);
    return;
  }
  auto t = types_.find(type);
  if (t == types_.end() || !t->second.factory) {
    Log::Error("ViewManager: cannot open " + TypeName(type) + ": not a view type");
    return;
  }
  std::unique_ptr<BaseView> view = t->second.factory();
  if (!view) {
    Log::Error("ViewManager: the factory of " + TypeName(type) + " made no view");
    return;
  }
  // The name must be settled before the load, which uses it to find the prefab. RefreshView later
  // finds the view by its name too.
  if (view->name_.empty()) view->name_ = t->second.prefabName;
  engine::Ref<UIRoot> root = UIRoot::GetInstance();
  if (!root) {
    Log::Exception(std::runtime_error("ViewManager: no interface root to open " + view->name_ + " in"));
    return;
  }
  request.view = view.get();
  // The callback runs only when the prefab is placed; otherwise the view is dropped here.
  std::unique_ptr<BaseView>* pending = &view;
  root->LoadViewPrefab(kViewPrefix, kViewFolder, view->name_, layer,
                       [this, pending, &request](engine::Ref<engine::GameObject> instance) {
                         AttachLoadedView(std::move(*pending), request, std::move(instance));
                       });
}

void ViewManager::AttachLoadedView(std::unique_ptr<BaseView> view, const OpenRequest& request,
                                   engine::Ref<engine::GameObject> instance) {
  BaseView* raw = view.get();
  // Object, layer, router and manager are set before the hooks so that the hooks can use them. The
  // view is not registered yet: GetView does not find it until all three hooks have returned.
  raw->SetGameObject(std::move(instance));
  raw->SetLayer(request.layer);
  raw->SetRouter(&router_);
  raw->SetManager(this);
  try {
    raw->OnBindControls();
    raw->OnAddListeners();
    raw->OnInit();
  } catch (const ViewManagerException& e) {
    // A prefab without the controls the view binds: reported, and the view is dropped unopened.
    Log::Exception(e);
    raw->Destroy();
    return;
  }
  Register(request.type, std::move(view), request.layer);
  ShowOpenedView(request);
}

// Hands ownership to the map and adds plain pointers to the lists. The per-frame passes see the
// view only after the next RebuildOrder.
void ViewManager::Register(std::type_index type, std::unique_ptr<BaseView> view, int layer) {
  BaseView* raw = view.get();
  views_[type] = std::move(view);
  order_.push_back(raw);
  layers_[layer].push_back(raw);
  dirty_ = true;
}

// The last step of every open, for new and existing views alike. OnShow therefore runs again when
// a visible view is reopened, while the safe area is applied only on the change from hidden to
// visible.
void ViewManager::ShowOpenedView(const OpenRequest& request) {
  BaseView* view = request.view;
  engine::Ref<UIRoot> root = UIRoot::GetInstance();
  if (!view->IsVisible()) {
    view->SetVisible(true);
    if (root) root->ApplySafeArea(view->GetTransform());
  }
  if (request.bringToFront) {
    // The layer change comes first because MoveToTop restacks the layer the view is in at that
    // moment.
    SetLayer(request.type, request.layer, true);
    MoveToTop(*view);
  } else {
    ApplySiblingModes(request.layer);
  }
  Trace("open", request.type, *view, &request.data);
  try {
    view->OnShow(request.data);
  } catch (const std::exception& e) {
    // Data a view cannot show (wrong type, missing records) is the caller's
    // fault: reported, and the view is not left on screen half filled.
    Log::Error("ViewManager: " + view->GetName() + " could not show its data: " + e.what());
    // The view stays registered and only goes invisible, without OnHide. A later open can show it
    // with other data.
    view->SetVisible(false);
  }
  if (root) root->RefreshTopView(view->GetName());
}

void ViewManager::Hide(std::type_index type, bool skipTypeCheck) {
  if (!skipTypeCheck && !IsViewType(type)) {
    throw ViewManagerException("not a view type: " + TypeName(type));
  }
  BaseView* view = GetView(type);
  // A missing or hidden view is left alone, so OnHide runs only on a change from visible to
  // hidden.
  if (!view || !view->IsVisible()) return;
  Trace("hide", type, *view, nullptr);
  view->SetVisible(false);
  view->OnHide();
  if (engine::Ref<UIRoot> root = UIRoot::GetInstance()) root->RefreshTopView(view->GetName());
}

// Loops that hold plain pointers test closed_ to skip the view. Keeping ownership here means those
// pointers still lead to a live object until FreeRetired.
void ViewManager::Retire(std::unique_ptr<BaseView> view) {
  if (!view) return;
  view->closed_ = true;
  retired_.push_back(std::move(view));
}

void ViewManager::Unregister(BaseView* view) {
  Erase(order_, view);
  // A running pass walks the snapshot by index, so it must not shrink here. If A closed itself at
  // index 0 of [A, B, C], B would move to index 0 and the pass would go on with C, skipping B.
  if (PassDepth() == 0) Erase(snapshot_, view);
  auto layer = layers_.find(view->GetLayer());
  if (layer != layers_.end()) Erase(layer->second, view);
  dirty_ = true;
}

// Tracing and both hooks run while the view is still registered. Ownership moves to the retired
// list afterwards, so this call itself frees no memory.
bool ViewManager::Close(std::type_index type) {
  auto it = views_.find(type);
  if (it == views_.end()) return false;
  BaseView* view = it->second.get();
  Trace("close", type, *view, nullptr);
  view->OnDestroying();
  view->Destroy();
  // The hooks may have closed it already.
  it = views_.find(type);
  if (it == views_.end() || it->second.get() != view) return true;
  std::unique_ptr<BaseView> owned = std::move(it->second);
  views_.erase(it);
  Unregister(view);
  Retire(std::move(owned));
  return true;
}

void ViewManager::CloseAll(const ViewPredicate& filter) {
  if (!filter) {
    // The map is emptied before any hook runs, so a hook that asks for one of these views finds
    // none and its Close returns false. The clear is needed because a moved-from map has no
    // guaranteed content.
    ViewMap all = std::move(views_);
    views_.clear();
    const std::vector<ViewMap::value_type*> sorted = InTypeOrder(all);
    for (auto* entry : sorted) {
      Trace("close", entry->first, *entry->second, nullptr);
      entry->second->OnDestroying();
      entry->second->Destroy();
    }
    // A second loop, so that closed_ is set only after the hooks of all these views have run.
    for (auto* entry : sorted) Retire(std::move(entry->second));
    layers_.clear();
    order_.clear();
    snapshot_.clear();
    dirty_ = false;
    return;
  }
  // Types are collected first because Close erases map entries that the sorted pointers refer to.
  // If the filter throws, nothing has been closed yet; a type that a hook closes meanwhile just
  // makes Close return false.
  std::vector<std::type_index> accepted;
  for (auto* entry : InTypeOrder(views_)) {
    if (filter(*entry->second)) accepted.push_back(entry->first);
  }
  for (const auto& type : accepted) Close(type);
}

void ViewManager::HideAll(const ViewPredicate& filter) {
  const std::vector<BaseView*> views = order_;  // a hook may close views
  for (BaseView* view : views) {
    if (view->closed_) continue;
    if (filter && !filter(*view)) continue;
    // A hidden view is not hidden again: no hook runs for it, as with Hide.
    if (!view->IsVisible()) continue;
    view->SetVisible(false);
    view->OnHide();
  }
}

void ViewManager::SetLayer(std::type_index type, int layer, bool bringToFront) {
  BaseView* view = GetView(type);
  if (!view) return;
  if (view->GetLayer() != layer) {
    auto old = layers_.find(view->GetLayer());
    // Thrown before anything has moved, so the lists and the view's layer still agree.
    if (old == layers_.end()) throw std::invalid_argument("ViewManager: no list for the view's layer");
    if (engine::Ref<UIRoot> root = UIRoot::GetInstance()) root->AddToLayer(view->GetGameObject(), layer);
    Erase(old->second, view);
    view->SetLayer(layer);
    // A pin belongs to the layer it was set in. Keeping it would make the view compete with one
    // already pinned in the new layer.
    view->siblingMode_ = 0;
    layers_[layer].push_back(view);
  }
  if (bringToFront) {
    if (engine::Ref<UIRoot> root = UIRoot::GetInstance()) root->SetAsLast(view->GetGameObject());
  }
  // Runs after SetAsLast so that the layer's pinned views take back the first and last places.
  ApplySiblingModes(layer);
}

// Each mode has one holder per layer. If A has mode 1 and B is brought to front, A drops to 0 and
// B gets 1; a view pinned to the back that is brought to front simply changes mode.
void ViewManager::SetSiblingMode(BaseView& view, int mode) {
  for (BaseView* other : layers_[view.GetLayer()]) {
    if (other != &view && other->siblingMode_ == mode) other->siblingMode_ = 0;
  }
  view.siblingMode_ = mode;
  ApplySiblingModes(view.GetLayer());
}

void ViewManager::BringToFront(std::type_index type) {
  if (BaseView* view = GetView(type)) SetSiblingMode(*view, 1);
}

void ViewManager::SendToBack(std::type_index type) {
  if (BaseView* view = GetView(type)) SetSiblingMode(*view, 2);
}

// Only the order of the scene siblings changes; the layer list keeps the order of arrival. Views
// with mode 0 keep their order among themselves.
void ViewManager::ApplySiblingModes(int layer) {
  auto it = layers_.find(layer);
  if (it == layers_.end()) return;
  BaseView* front = nullptr;
  BaseView* back = nullptr;
  for (BaseView* v : it->second) {
    if (v->siblingMode_ == 1) front = v;
    if (v->siblingMode_ == 2) back = v;
  }
  if (front && front->GetGameObject()) front->GetGameObject()->transform()->SetAsLastSibling();
  if (back && back->GetGameObject()) back->GetGameObject()->transform()->SetAsFirstSibling();
}

void ViewManager::MoveToTop(BaseView& view) {
  if (view.GetGameObject()) view.GetGameObject()->transform()->SetAsLastSibling();
  // Lets a pinned view win over the one just raised. With siblings [A, V, P] and P pinned in
  // front, raising A gives [V, P, A], and this call turns it into [V, A, P].
  ApplySiblingModes(view.GetLayer());
}

void ViewManager::RebuildOrder() {
  // During a pass dirty_ stays set, so the first call after the pass does the rebuild.
  if (!dirty_ || PassDepth() > 0) return;
  dirty_ = false;
  snapshot_.assign(order_.begin(), order_.end());
  FreeRetired();
}

void ViewManager::FreeRetired() {
  if (PassDepth() > 0 || retired_.empty()) return;
  // closed_ has to be read while the objects still exist, so the snapshot is filtered before the
  // retired views are freed. The other way round it would hold dangling pointers.
  snapshot_.erase(std::remove_if(snapshot_.begin(), snapshot_.end(), [](BaseView* v) { return v->closed_; }),
                  snapshot_.end());
  retired_.clear();
}

void ViewManager::EarlyUpdate() {
  RebuildOrder();
  // Needed besides the rebuild: Release and an unfiltered CloseAll reset dirty_, so RebuildOrder
  // returns early and would leave their retired views allocated.
  FreeRetired();
  PassScope scope;
  const size_t count = snapshot_.size();
  // Both limits count: a hook that closes every view empties the snapshot and ends the loop. Views
  // opened by a hook wait for a later rebuild.
  for (size_t i = 0; i < count && i < snapshot_.size(); ++i) {
    BaseView* view = snapshot_[i];
    if (!view->closed_ && view->IsVisible()) view->OnUpdate();
  }
}

// Does not rebuild, so it normally visits the views EarlyUpdate saw. A view closed since then is
// gone from the snapshot or skipped by its closed_ mark.
void ViewManager::LateUpdate() {
  PassScope scope;
  const size_t count = snapshot_.size();
  for (size_t i = 0; i < count && i < snapshot_.size(); ++i) {
    BaseView* view = snapshot_[i];
    if (!view->closed_ && view->IsVisible()) view->OnLateUpdate();
  }
}

void ViewManager::RefreshView(const std::string& name) {
  // Lets a view opened since the last pass be found. Inside a pass the rebuild is put off, and
  // such a view is missed.
  RebuildOrder();
  for (BaseView* view : snapshot_) {
    if (!view->closed_ && view->IsVisible() && view->GetName() == name) {
      view->Refresh();
      // Leaving at once also matters because Refresh may change the snapshot this loop walks.
      return;
    }
  }
}

void ViewManager::SendToView(std::type_index type, bool ignoreMissing, const ViewArgs& data) {
  router_.Dispatch(type, nullptr, ignoreMissing, data);
}

void ViewManager::PreloadViews(int kind) {
  // Checked before the settings, so a wrong kind throws even when there is nothing to preload.
  // Missing settings end the call silently, a missing root with a log entry.
  if (kind != 1 && kind != 2) throw std::invalid_argument("ViewManager: no preload list of kind " + std::to_string(kind));
  ViewPreloadSettings* settings = ViewPreloadSettings::Instance();
  if (!settings) return;
  engine::Ref<UIRoot> root = UIRoot::GetInstance();
  if (!root) {
    Log::Error("ViewManager: no interface root to preload views in");
    return;
  }
  const std::vector<std::string>& names = kind == 1 ? settings->Lists.GetFirst() : settings->Lists.GetSecond();
  for (const std::string& name : names) root->PreloadView(kViewPrefix, kViewFolder, name);
}

void ViewManager::OnPreloadRequest(const std::any& request) {
  // The pointer form of any_cast gives null unless the content is exactly an int, so a kind stored
  // as a long is logged and refused. An int such as 3 passes here, and the exception from
  // PreloadViews is logged below.
  const int* kind = std::any_cast<int>(&request);
  if (!kind) {
    Log::Error("ViewManager: a preload request without a kind");
    return;
  }
  try {
    PreloadViews(*kind);
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
}

void ViewManager::SetTrace(TraceFn trace) { TraceSink() = std::move(trace); }

// Hide and close pass null for data. On an open it points into the request, so a trace that wants
// to keep the data must copy it.
void ViewManager::Trace(std::string_view what, std::type_index type, const BaseView& view, const std::any* data) {
  if (TraceSink()) TraceSink()(what, type, view, data);
}

std::string ViewManager::DescribeTrace(std::string_view what, std::type_index type, const BaseView& view,
                                       const std::any* data) {
  const int id = ViewTypeMap::GetId(type);
  std::string line = "ui: " + std::string(what) + " " +
                     (id == ViewTypeMap::kAbsent ? std::string("-") : std::to_string(id)) + " " + TypeName(type);
  // Only an open reads data, which must not be null then.
  if (what == "open") line += " layer " + std::to_string(view.GetLayer()) + " data " + DescribeData(*data);
  return line;
}

// std::any matches exact types only, so each supported type has its own test and the rest fall
// through to the type name. Numbers go through std::to_string: a uint8_t of 65 gives 65, not a
// letter, and a float of 1.5 gives 1.500000.
std::string ViewManager::DescribeData(const std::any& data) {
  if (!data.has_value()) return "none";
  const std::type_info& t = data.type();
  if (t == typeid(bool)) return std::any_cast<bool>(data) ? "true" : "false";
  if (t == typeid(int)) return std::to_string(std::any_cast<int>(data));
  if (t == typeid(int64_t)) return std::to_string(std::any_cast<int64_t>(data));
  if (t == typeid(uint32_t)) return std::to_string(std::any_cast<uint32_t>(data));
  if (t == typeid(uint8_t)) return std::to_string(std::any_cast<uint8_t>(data));
  if (t == typeid(float)) return std::to_string(std::any_cast<float>(data));
  if (t == typeid(double)) return std::to_string(std::any_cast<double>(data));
  if (t == typeid(std::string)) return "\"" + std::any_cast<const std::string&>(data) + "\"";
  if (t == typeid(const char*)) return "\"" + std::string(std::any_cast<const char*>(data)) + "\"";
  if (t == typeid(ViewArgs)) {
    const auto& args = std::any_cast<const ViewArgs&>(data);
    std::string out = "(";
    // Elements are described by recursion, so nested arrays get their own brackets. The values 3,
    // true and an empty one give (3, true, none); an empty array gives ().
    for (size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + DescribeData(args[i]);
    return out + ")";
  }
  return TypeName(t);
}

}  // namespace kestrel::ui
