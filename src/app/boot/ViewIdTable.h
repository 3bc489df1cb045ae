#pragma once
// The view class of every view id, 0 to 47, bound once at start-up before the
// view commands get their target. A screen that is not built yet stands in as
// a pending view type of its own, so each id keeps one class of its own and
// the reverse lookup stays one to one; such ids open nothing.

#include <typeindex>

#include "ui/BaseView.h"

namespace kestrel::app {

/// The stand-in class of an id whose screen is not built yet.
template <int Id>
class PendingView final : public ui::BaseView {};

struct ViewIdTable {
  /// Binds every id (again as it is when it is bound already).
  static void Install();
  /// Whether the class is a stand-in.
  static bool IsPending(std::type_index type);
};

}  // namespace kestrel::app
