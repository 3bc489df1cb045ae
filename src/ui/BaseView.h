#pragma once
// Base of the interface views. A view is a plain object owned by the view
// manager; its content is one prefab instance under a layer root of the
// interface root. Showing and hiding go by the content's scale, so a hidden
// view keeps its layout and its game object stays active.
//
// The manager drives the hooks: after the prefab is attached OnBindControls,
// OnAddListeners and OnInit (once per view object); OnShow at the end of every
// open; OnUpdate and OnLateUpdate each frame while visible; OnHide after a
// hide; OnDestroying before the view is destroyed (a close never calls
// OnHide); Refresh for a refresh by name. OnMessage receives what another
// view or the manager sends through the message router.

#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "session/AssetProvider.h"

namespace kestrel::ui {

class ViewManager;
class BaseView;

using ViewArgs = std::vector<std::any>;

/// The interface layer's error: a view type that is not one, a message to a view that is not open.
class ViewManagerException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  /// With the error that caused it (rethrown by inner()).
  ViewManagerException(const std::string& message, std::exception_ptr inner)
      : std::runtime_error(message), inner_(std::move(inner)) {}
  const std::exception_ptr& inner() const { return inner_; }

 private:
  std::exception_ptr inner_;
};
/// Former name of the same error.
using ViewTypeError = ViewManagerException;

/// What generic manager code and the message router need of a view.
class IView {
 public:
  virtual ~IView() = default;
  virtual const std::string& GetName() const = 0;
  virtual engine::Ref<engine::GameObject> GetGameObject() const = 0;
  virtual bool IsVisible() const = 0;
  virtual int GetLayer() const = 0;
  virtual void SetVisible(bool visible, bool immediate = false) = 0;
  virtual void OnMessage(BaseView* sender, const ViewArgs& args) = 0;
  virtual void OnShow(const std::any& data) = 0;
  virtual void OnHide() = 0;
  virtual void Refresh() = 0;
};

/// Passes messages to the open view of a class; one per manager, shared by its views.
class ViewMessageRouter {
 public:
  using Lookup = std::function<IView*(std::type_index)>;
  explicit ViewMessageRouter(Lookup lookup) : lookup_(std::move(lookup)) {}

  /// Calls the open view's OnMessage (visible or not); with no view nothing
  /// when `ignoreMissing`, else ViewManagerException naming the class.
  void Dispatch(std::type_index type, BaseView* sender, bool ignoreMissing, const ViewArgs& args) const;

 private:
  Lookup lookup_;
};

class BaseView : public IView {
 public:
  BaseView() = default;
  virtual ~BaseView() = default;
  BaseView(const BaseView&) = delete;
  BaseView& operator=(const BaseView&) = delete;

  /// The prefab name: the instance's name and the key of a refresh by name.
  const std::string& GetName() const override { return name_; }
  engine::Ref<engine::GameObject> GetGameObject() const override { return gameObject_; }
  engine::Ref<engine::GameObject> gameObject() const { return gameObject_; }
  engine::Ref<engine::RectTransform> GetTransform() const { return transform_; }
  bool IsVisible() const override { return visible_; }
  int GetLayer() const override { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  ViewManager* GetManager() const { return manager_; }
  void SetManager(ViewManager* manager) { manager_ = manager; }
  const ViewMessageRouter* GetRouter() const { return router_; }
  void SetRouter(const ViewMessageRouter* router) { router_ = router; }
  /// 0 none, 1 kept in front of its layer, 2 kept at the back.
  int GetSiblingMode() const { return siblingMode_; }

  /// Stores the instance, names it after the view and caches its rect transform.
  void SetGameObject(engine::Ref<engine::GameObject> instance);
  /// Nothing when already so; showing first activates an inactive game object.
  /// Hiding never deactivates it: only its scale goes to zero.
  void SetVisible(bool visible, bool immediate = false) override;

  /// Per-frame handlers, raised by the base OnUpdate while the view is visible.
  /// The same handler added twice runs twice; removing takes its last occurrence.
  int AddUpdateHandler(std::function<void()> handler);
  void RemoveUpdateHandler(int token);

  /// Opens the view class on `layer` through this view's manager, brought to front.
  template <class T>
  void OpenView(int layer, const std::any& data) {
    OpenView(typeid(T), layer, data);
  }
  void OpenView(std::type_index type, int layer, const std::any& data);
  /// Opens on this view's own layer.
  template <class T>
  void OpenView(const std::any& data) {
    OpenView(typeid(T), layer_, data);
  }
  void HideView(std::type_index type, bool skipTypeCheck);
  /// Hides this view (no type check).
  void HideSelf();
  /// Sends to the open view of the class (ignored when it is not open).
  void SendToView(std::type_index type, const ViewArgs& args);
  template <class T>
  void SendToView(const ViewArgs& args) {
    SendToView(typeid(T), args);
  }

  virtual void OnBindControls() {}
  virtual void OnAddListeners() {}
  virtual void OnInit() {}
  /// Element 0 of `args` is by convention an int message code.
  void OnMessage(BaseView* /*sender*/, const ViewArgs& /*args*/) override {}
  void OnShow(const std::any& /*data*/) override {}
  /// Overrides that keep the per-frame handlers call the base first.
  virtual void OnUpdate();
  virtual void OnLateUpdate() {}
  void OnHide() override {}
  virtual void OnDestroying() {}
  /// DoRefresh when CanRefresh and visible.
  void Refresh() override;
  virtual bool CanRefresh() { return true; }
  virtual void DoRefresh() {}

  /// What the view loads for itself; given back when the view is destroyed.
  session::AssetHolder& GetAssets() { return assets_; }

  /// Gives back its assets, then the prefab reference, and destroys its
  /// object; the manager calls it once (again would release the prefab again).
  void Destroy();

 protected:
  /// Derived constructors set their prefab name here.
  void SetName(std::string name) { name_ = std::move(name); }

 private:
  friend class ViewManager;
  std::string name_;
  engine::Ref<engine::GameObject> gameObject_;
  engine::Ref<engine::RectTransform> transform_;
  bool visible_ = false;
  ViewManager* manager_ = nullptr;
  const ViewMessageRouter* router_ = nullptr;
  int siblingMode_ = 0;
  int layer_ = 0;
  struct UpdateHandler {
    int token;
    std::function<void()> run;
  };
  std::shared_ptr<const std::vector<UpdateHandler>> updateHandlers_;
  int nextUpdateToken_ = 0;
  bool closed_ = false;
  session::AssetHolder assets_;
};

}  // namespace kestrel::ui
