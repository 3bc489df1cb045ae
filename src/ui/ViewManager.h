#pragma once
// Module 601. Opens, stacks and closes the interface views, one per view
// type. View types are registered with a factory and a prefab name (the
// stand-in for creating a view class by its type). Opening a new view has the
// interface root load the prefab into a layer, attaches it, runs the creation
// hooks and registers the view; every open then runs the show step. Within a
// layer the view kept in front is the last sibling, the one kept at the back
// the first. The per-frame passes visit a snapshot of the registration order
// rebuilt when it changed. Main thread only.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "core/CollectionErrors.h"
#include "core/IModule.h"
#include "core/Singleton.h"
#include "engine/GameObject.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

/// One step over a view with an optional typed filter. Without a filter the
/// view is hidden; with one, a view of another type than T is an
/// InvalidCastError and an accepted view is hidden.
template <class T>
class ViewFilterStep {
 public:
  std::function<bool(T*)> filter;

  bool Apply(BaseView* view) {
    if (filter) {
      T* typed = nullptr;
      if (view) {
        typed = dynamic_cast<T*>(view);
        if (!typed) throw InvalidCastError("view filter step: the view is not of the filter's type");
      }
      if (!filter(typed)) return false;
      if (!view) return true;
      view->SetVisible(false, false);
      view->OnHide();
      return !view->IsVisible();
    }
    if (!view) throw NullReferenceError("view filter step without a view");
    view->SetVisible(false);
    view->OnHide();
    return !view->IsVisible();
  }
};

class ViewManager final : public Singleton<ViewManager>, public ModuleBase {
 public:
  static constexpr int kModuleId = 601;
  /// The folder parts every view prefab path starts with.
  static constexpr const char* kViewPrefix = "prefabs";
  static constexpr const char* kViewFolder = "ui";
  using Factory = std::function<std::unique_ptr<BaseView>()>;
  using ViewPredicate = std::function<bool(BaseView&)>;
  /// What a trace is told: "open", "hide" or "close", the view and the data it was shown with.
  using TraceFn = std::function<void(std::string_view what, std::type_index type, const BaseView& view,
                                     const std::any* data)>;

  /// Every view opened, hidden and closed goes to the trace (none: no trace).
  static void SetTrace(TraceFn trace);
  /// One line for a trace: the id (or - for a class without one), the class, the layer and the data.
  static std::string DescribeTrace(std::string_view what, std::type_index type, const BaseView& view,
                                   const std::any* data);
  /// The data a view was given, as text: numbers, flags, texts and arrays by value, anything else by its type.
  static std::string DescribeData(const std::any& data);

  /// Yields once.
  engine::EnumeratorPtr Init() override;
  /// Forgets every view without destroying any.
  void Release() override;
  void EarlyUpdate() override;
  void LateUpdate() override;

  /// Registers a view type with its prefab name (a view that set no name of its own takes it).
  void RegisterView(std::type_index type, Factory factory, std::string prefabName);
  template <class T>
  void RegisterView(std::string prefabName) {
    RegisterView(typeid(T), [] { return std::unique_ptr<BaseView>(new T()); }, std::move(prefabName));
  }
  bool IsViewType(std::type_index type) const { return types_.count(type) != 0; }

  /// Opens the view of the type on `layer`: creates it on the first open (a
  /// type that is no view type, a missing prefab or layer are logged and
  /// register nothing), then shows it with `data`.
  void Open(std::type_index type, int layer, bool bringToFront, const std::any& data);
  void Open(std::type_index type, int layer, const std::any& data) { Open(type, layer, true, data); }
  /// Hides the visible view of the type; unless skipped, a type that is no view type raises ViewManagerException.
  void Hide(std::type_index type, bool skipTypeCheck);
  /// Destroys the view of the type; false when there is none.
  bool Close(std::type_index type);
  /// Destroys every view (without a filter), or the views the filter accepts.
  void CloseAll(const ViewPredicate& filter = nullptr);
  /// Hides every registered view the filter accepts (all without one); the top view is not recomputed.
  void HideAll(const ViewPredicate& filter = nullptr);
  void SetLayer(std::type_index type, int layer, bool bringToFront);
  /// Keeps the view in front of (mode 1) or behind (mode 2) the others of its layer.
  void BringToFront(std::type_index type);
  void SendToBack(std::type_index type);

  bool IsViewVisible(std::type_index type) const;
  /// The view of the type, or null.
  BaseView* GetView(std::type_index type) const;
  /// The types of the visible views, in registration order.
  std::vector<std::type_index> GetVisibleViewTypes() const;
  /// Refreshes the first visible view (in the snapshot) with that name.
  void RefreshView(const std::string& name);
  /// Passes the data to the view's OnMessage with the manager as sender (a missing view is ignored).
  void SendToView(std::type_index type, const ViewArgs& data) { SendToView(type, true, data); }
  void SendToView(std::type_index type, bool ignoreMissing, const ViewArgs& data);
  const ViewMessageRouter& GetRouter() const { return router_; }

  /// Preloads the view prefabs of a kind: 1 the first list of the preload
  /// settings, 2 the second; any other kind raises std::invalid_argument.
  void PreloadViews(int kind);
  /// The same with the kind inside an object (an int); anything else is logged.
  void OnPreloadRequest(const std::any& request);

  /// Views in registration order.
  const std::vector<BaseView*>& GetRegisteredViews() const { return order_; }
  /// The views of a layer, in the order they came into it.
  std::vector<BaseView*> GetLayerViews(int layer) const;

  template <class T>
  void Open(int layer, bool bringToFront, const std::any& data) {
    Open(typeid(T), layer, bringToFront, data);
  }
  template <class T>
  void Open(int layer, const std::any& data) {
    Open(typeid(T), layer, true, data);
  }
  template <class T>
  void Hide() {
    Hide(typeid(T), true);
  }
  template <class T>
  bool Close() {
    return Close(typeid(T));
  }
  template <class T>
  void SetLayer(int layer, bool bringToFront) {
    SetLayer(typeid(T), layer, bringToFront);
  }
  template <class T>
  void BringToFront() {
    BringToFront(typeid(T));
  }
  template <class T>
  void SendToBack() {
    SendToBack(typeid(T));
  }
  template <class T>
  void HideAll(std::function<bool(T*)> filter) {
    ViewFilterStep<T> step;
    step.filter = std::move(filter);
    const std::vector<BaseView*> views = order_;  // a hook may close views
    for (BaseView* view : views) {
      if (!view->closed_) step.Apply(view);
    }
  }
  template <class T>
  void SendToView(const ViewArgs& args) {
    SendToView(typeid(T), true, args);
  }
  template <class T>
  T* GetView() const {
    return dynamic_cast<T*>(GetView(typeid(T)));
  }
  /// Former name of GetView, kept for the session tests.
  template <class T>
  T* Find() const {
    return GetView<T>();
  }
  template <class T>
  bool IsViewVisible() const {
    return IsViewVisible(typeid(T));
  }

 private:
  friend class Singleton<ViewManager>;
  ViewManager();

  struct ViewType {
    Factory factory;
    std::string prefabName;
  };
  struct OpenRequest {
    BaseView* view = nullptr;
    bool bringToFront = true;
    std::type_index type = typeid(void);
    int layer = 0;
    std::any data;
  };
  void AttachLoadedView(std::unique_ptr<BaseView> view, const OpenRequest& request,
                        engine::Ref<engine::GameObject> instance);
  void ShowOpenedView(const OpenRequest& request);
  void Register(std::type_index type, std::unique_ptr<BaseView> view, int layer);
  void Unregister(BaseView* view);
  void SetSiblingMode(BaseView& view, int mode);
  void ApplySiblingModes(int layer);
  void MoveToTop(BaseView& view);
  void RebuildOrder();
  void Retire(std::unique_ptr<BaseView> view);
  static void Trace(std::string_view what, std::type_index type, const BaseView& view, const std::any* data);
  void FreeRetired();

  using ViewMap = std::unordered_map<std::type_index, std::unique_ptr<BaseView>>;
  /// The entries in the order of their types: the passes over every view keep that order.
  static std::vector<ViewMap::value_type*> InTypeOrder(ViewMap& views);

  // Hashed: scripts look views up by type several times a frame.
  std::unordered_map<std::type_index, ViewType> types_;
  ViewMap views_;
  std::map<int, std::vector<BaseView*>> layers_;
  ViewMessageRouter router_;
  std::vector<BaseView*> order_;
  std::vector<BaseView*> snapshot_;
  bool dirty_ = false;
  // Views closed while a pass may still visit them; freed at the next rebuild.
  std::vector<std::unique_ptr<BaseView>> retired_;
};

}  // namespace kestrel::ui
