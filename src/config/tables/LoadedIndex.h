#pragma once
// An index built from a loaded table on first use and built again when a load
// replaced the table, so lookups never keep the rows of an earlier load.

#include <memory>

namespace kestrel::config {

template <class Index, class Table>
class LoadedIndex {
 public:
  /// The index of `table`; null (and nothing kept) when there is no table.
  const Index* For(const std::shared_ptr<Table>& table) {
    if (!table) {
      index_.reset();
      built_.reset();
      return nullptr;
    }
    if (!index_ || built_.lock() != table) {
      index_ = std::make_unique<Index>(*table);
      built_ = table;
    }
    return index_.get();
  }

 private:
  std::weak_ptr<Table> built_;
  std::unique_ptr<Index> index_;
};

}  // namespace kestrel::config
