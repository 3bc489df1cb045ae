#pragma once
// The view class of every view id, 0 to 47, bound once at start-up before the
// view commands get their target. Each id has one class of its own, so the
// reverse lookup stays one to one. Installing also registers every bound
// class with the view manager under its prefab name, so an id whose class
// could not be opened is an error at start-up rather than at its first open.

#include <string>
#include <typeindex>

namespace kestrel::app {

struct ViewIdTable {
  /// Binds every id (again as it is when it is bound already) and registers
  /// the classes the view manager does not know yet; returns the count of
  /// ids left without a registered view class (each logged as an error).
  static int Install();
  /// The prefab name of the class bound to the id; empty for an id outside the table.
  static std::string PrefabOf(int id);
};

}  // namespace kestrel::app
