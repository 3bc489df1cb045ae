#pragma once
// Views by id. The scripts and much of the game address views by a small
// integer (0 to 47, -1 for none) instead of by class: ViewTypeMap binds each
// id to one view class, ViewCommandTarget turns ids into classes and calls the
// view manager, and ViewCommands is the static facade that forwards to the
// target the application context installs at start-up. Commands before that
// do nothing. Main thread only.
//
// A view class takes its id when it is built (ViewTypeMap::Bind); an id that
// has no class yet is refused like an id outside the map.

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>

#include "core/CollectionErrors.h"
#include "ui/ViewManager.h"

namespace kestrel::ui {

/// A view id with no view class.
class ViewIdNotFoundException : public std::invalid_argument {
 public:
  explicit ViewIdNotFoundException(int id);
};

/// A registered view whose class has no id (the strict id filter of HideAll).
class ViewTypeNotMappedException : public std::invalid_argument {
 public:
  explicit ViewTypeNotMappedException(int id);
};

class ViewTypeMap {
 public:
  static constexpr int kFirstId = 0;
  static constexpr int kLastId = 47;
  /// What GetId answers for a class that has no id.
  static constexpr int kAbsent = -2147483648;

  /// Binds an id of 0 to 47 to a view class; one class per id and one id per
  /// class (a second binding of either is a std::logic_error).
  static void Bind(int id, std::type_index type);
  template <class T>
  static void Bind(int id) {
    Bind(id, typeid(T));
  }
  /// The class of an id, or none.
  static std::optional<std::type_index> GetType(int id);
  /// The id of exactly this class (not of a subclass), or kAbsent.
  static int GetId(std::type_index type);
  /// Drops every binding (tests).
  static void Clear();
};

/// Turns ids into classes for the view manager.
class ViewCommandTarget {
 public:
  using IdFilter = std::function<bool(int)>;

  explicit ViewCommandTarget(ViewManager* views) : views_(views) {}

  void Open(int id, int layer, bool bringToFront, const std::any& data);
  void Hide(int id);
  /// Hides the views whose id the filter accepts (every view without one); a
  /// registered view whose class has no id raises ViewTypeNotMappedException.
  void HideAll(const IdFilter& filter);
  void Close(int id);
  /// Closes the views whose id the filter accepts; views without an id are closed too.
  void CloseAll(const IdFilter& filter);
  /// Hands data to the view's OnMessage; a view that is not open is ignored unless `ignoreMissing` is false.
  void Refresh(int id, bool ignoreMissing, const ViewArgs& data);
  void PinToFront(int id);
  void PinToBack(int id);
  bool IsVisible(int id);

 private:
  /// The class of an id; ViewIdNotFoundException when it has none.
  static std::type_index TypeOf(int id);
  ViewManager* views_;
};

class ViewCommands {
 public:
  /// The view that CloseAll never closes.
  static constexpr int kKeptView = 28;

  static void SetTarget(std::shared_ptr<ViewCommandTarget> target);
  static ViewCommandTarget* GetTarget();

  static void Open(int id, int layer, const std::any& data) { Open(id, layer, true, data); }
  static void Open(int id, int layer, bool bringToFront, const std::any& data);
  static void Hide(int id);
  static void HideAll(const ViewCommandTarget::IdFilter& filter = nullptr);
  static void Close(int id);
  /// Clears the hints of type 0 and releases the default hint handler, then
  /// closes every view but view 28.
  static void CloseAll();
  static void Refresh(int id, const ViewArgs& data) { Refresh(id, true, data); }
  static void Refresh(int id, bool ignoreMissing, const ViewArgs& data);
  static void PinToFront(int id);
  static void PinToBack(int id);
  static bool IsVisible(int id);

  /// A typed callback as a callback over views: null stays null; a view that
  /// is not a T raises InvalidCastError.
  template <class T>
  static std::function<void(BaseView&)> WrapCallback(std::function<void(T&)> callback) {
    if (!callback) return nullptr;
    return [callback = std::move(callback)](BaseView& view) {
      T* typed = dynamic_cast<T*>(&view);
      if (!typed) throw InvalidCastError("ViewCommands.WrapCallback: the view is not of the callback's type");
      callback(*typed);
    };
  }
};

}  // namespace kestrel::ui
