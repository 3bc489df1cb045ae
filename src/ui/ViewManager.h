#pragma once
// Module 601. Opens, stacks and closes the interface views, one per view
// type. View types are registered with a factory and a prefab name; opening
// creates the view, puts its object (the prefab, or an empty object when the
// prefab loader has none) under the layer's root and runs its hooks. Within a
// layer a view kept on top is the last sibling, one kept at the bottom the
// first. Main thread only.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/CollectionErrors.h"
#include "core/IModule.h"
#include "core/Singleton.h"
#include "engine/GameObject.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

/// A type that is not a registered view type where one is required.
class ViewTypeError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

using ViewArgs = std::vector<std::any>;

/// Handlers of view messages by view type.
class ViewHandlerRegistry {
 public:
  using Handler = std::function<std::any(ViewManager& owner, const ViewArgs& args)>;
  void Register(std::type_index type, Handler handler) { handlers_[type] = std::move(handler); }
  void Remove(std::type_index type) { handlers_.erase(type); }
  void Clear() { handlers_.clear(); }
  /// The handler's answer; with no handler an empty value when `noErrorWhenMissing`, else ViewTypeError.
  std::any Send(std::type_index type, ViewManager& owner, bool noErrorWhenMissing, const ViewArgs& args) const;

 private:
  std::map<std::type_index, Handler> handlers_;
};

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
      return view->OnHide();
    }
    if (!view) throw NullReferenceError("view filter step without a view");
    view->SetVisible(false);
    return view->OnHide();
  }
};

class ViewManager final : public Singleton<ViewManager>, public ModuleBase {
 public:
  static constexpr int kModuleId = 601;
  using Factory = std::function<std::unique_ptr<BaseView>()>;
  using PrefabLoader = std::function<engine::Ref<engine::GameObject>(const std::string& prefabName)>;
  using ViewPredicate = std::function<bool(BaseView&)>;

  void Update() override;
  void LateUpdate() override;
  void Release() override { CloseAll(nullptr); }

  /// Registers a view type; the prefab name defaults to the type's name.
  void RegisterView(std::type_index type, Factory factory, std::string prefabName);
  template <class T>
  void RegisterView(std::string prefabName) {
    RegisterView(typeid(T), [] { return std::unique_ptr<BaseView>(new T()); }, std::move(prefabName));
  }
  bool IsViewType(std::type_index type) const { return types_.count(type) != 0; }
  /// Instantiates view prefabs (the application's resources); null gives empty objects.
  void SetPrefabLoader(PrefabLoader loader) { prefabLoader_ = std::move(loader); }

  /// Opens the view of the type (an unregistered type is logged and ignored).
  void Open(std::type_index type, int layer, int flag, const std::any& data);
  /// Hides the visible view of the type; unless skipped, a type that is no view type raises ViewTypeError.
  void Hide(std::type_index type, bool skipTypeCheck);
  /// Closes and destroys the view of the type.
  void Close(std::type_index type);
  void SetLayer(std::type_index type, int layer, bool bringToFront);
  void KeepOnTop(std::type_index type);
  void KeepAtBottom(std::type_index type);
  /// Hides every open view the filter accepts (every open view without a filter).
  void HideViews(const ViewPredicate& filter);
  /// Closes every view the filter accepts (every view without one); without a filter also clears the handlers.
  void CloseAll(const ViewPredicate& filter);

  /// The open view of the type, or null.
  BaseView* Find(std::type_index type) const;
  /// Open views in the order they were opened.
  const std::vector<BaseView*>& GetOpenViews() const { return openViews_; }
  ViewHandlerRegistry& GetHandlers() { return handlers_; }
  /// The root object of a layer, created on first use under the interface root.
  engine::Ref<engine::GameObject> GetLayerRoot(int layer);

  template <class T>
  void Open(int layer, int flag, const std::any& data) {
    Open(typeid(T), layer, flag, data);
  }
  template <class T>
  void Open(int layer, const std::any& data) {
    Open(typeid(T), layer, 1, data);
  }
  template <class T>
  void Hide() {
    Hide(typeid(T), true);
  }
  template <class T>
  void Close() {
    Close(typeid(T));
  }
  template <class T>
  void SetLayer(int layer, bool bringToFront) {
    SetLayer(typeid(T), layer, bringToFront);
  }
  template <class T>
  void KeepOnTop() {
    KeepOnTop(typeid(T));
  }
  template <class T>
  void KeepAtBottom() {
    KeepAtBottom(typeid(T));
  }
  template <class T>
  void HideViews(std::function<bool(T*)> filter) {
    ViewFilterStep<T> step;
    step.filter = std::move(filter);
    const std::vector<BaseView*> views = openViews_;  // a hook may close views
    for (BaseView* view : views) {
      if (IsOpen(view)) step.Apply(view);
    }
  }
  template <class T>
  std::any SendToView(const ViewArgs& args) {
    return handlers_.Send(typeid(T), *this, true, args);
  }
  template <class T>
  T* Find() const {
    return dynamic_cast<T*>(Find(typeid(T)));
  }

 private:
  friend class Singleton<ViewManager>;
  ViewManager() = default;

  struct ViewType {
    Factory factory;
    std::string prefabName;
  };
  bool IsOpen(const BaseView* view) const;
  void SortLayer(int layer);
  void SetOrderMode(BaseView& view, int mode);
  void Destroy(std::type_index type);

  std::map<std::type_index, ViewType> types_;
  std::map<std::type_index, std::unique_ptr<BaseView>> views_;
  std::vector<BaseView*> openViews_;
  std::map<int, engine::Ref<engine::GameObject>> layerRoots_;
  ViewHandlerRegistry handlers_;
  PrefabLoader prefabLoader_;
};

}  // namespace kestrel::ui
