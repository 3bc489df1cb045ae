#pragma once
// Base of the interface views. A view is a plain object owned by the view
// manager; its content lives on a game object under the manager's layer root.
// Showing and hiding go by the content's scale, so a hidden view keeps its
// layout and its game object stays active.

#include <any>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "engine/GameObject.h"

namespace kestrel::ui {

class ViewManager;

class BaseView {
 public:
  virtual ~BaseView() = default;

  ViewManager* GetManager() const { return manager_; }
  engine::Ref<engine::GameObject> gameObject() const { return gameObject_; }
  int GetLayer() const { return layer_; }
  int GetOpenFlag() const { return openFlag_; }
  /// 0 none, 1 kept on top of its layer, 2 kept at the bottom.
  int GetOrderMode() const { return orderMode_; }
  bool IsVisible() const { return visible_; }

  /// Nothing when already so; showing first activates an inactive game object.
  void SetVisible(bool visible, bool immediate = false);

  /// Asks this view's manager to open the view type T on this view's layer
  /// (flag 1) with the data; a view not opened by a manager logs an error.
  template <class T>
  void OpenView(const std::any& data) {
    OpenView(typeid(T), data);
  }
  void OpenView(const std::type_info& type, const std::any& data);

  /// After the view's object exists, before it is registered.
  virtual void OnCreate() {}
  /// Each open (and each open of an existing view) with the opener's data.
  virtual void OnOpen(const std::any& /*data*/) {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  /// After the view was hidden; true when the view is hidden now.
  virtual bool OnHide() { return !visible_; }
  /// Before the view's object is destroyed.
  virtual void OnDestroying() {}
  virtual void OnRefresh() {}

 private:
  friend class ViewManager;
  ViewManager* manager_ = nullptr;
  engine::Ref<engine::GameObject> gameObject_;
  int layer_ = 0;
  int openFlag_ = 0;
  int orderMode_ = 0;
  bool visible_ = false;
  bool lastImmediate_ = false;
};

}  // namespace kestrel::ui
