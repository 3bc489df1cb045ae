#pragma once
// Layout presets of the control and battle views: the id the session keeps
// and the row a view applies when that id changes.

#include <cstdint>
#include <optional>

#include "core/Log.h"

namespace kestrel::config {

/// A layout id as the battle session keeps it: a negative value clears it,
/// and a cleared id reads as 0.
class LayoutId {
 public:
  void Set(int32_t id) { id_ = id < 0 ? std::nullopt : std::optional<int32_t>(id); }
  int32_t Get() const { return id_.value_or(0); }
  bool IsSet() const { return id_.has_value(); }

 private:
  std::optional<int32_t> id_;
};

/// The layout a view applied last: 0 at start, so a view first applies the
/// first id other than 0. Update gives the row to apply when the session's
/// id differs from it; null when it does not, or when the new id has no row
/// (logged naming the id; the view stays as it is until the id changes again).
template <class Table, class Row>
class LayoutTracker {
 public:
  const Row* Update(int32_t layoutId, const Table* layouts) {
    if (layoutId == applied_) return nullptr;
    applied_ = layoutId;
    const Row* row = layouts ? layouts->GetRow(layoutId) : nullptr;
    if (!row) Log::ErrorFormat("{0}: no layout {1}; the view stays as it is", Table::kName, layoutId);
    return row;
  }
  int32_t Applied() const { return applied_; }

 private:
  int32_t applied_ = 0;
};

}  // namespace kestrel::config
