#pragma once
// What every generated table unit shares: the immutable array cells, the
// column layout a row type describes itself with, and the steps of a load
// (magic, header, matching the file's columns to the known ones, rows).
//
// A unit reads a file by matching columns by name: the file may hold columns
// the row type does not know (they are skipped), in any order, and may lack
// non-key columns (their fields keep the default). Key columns must all be
// there, flagged, and in key order. Units never log; a refusal's reason goes
// into the caller's LoadReport.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/TableReader.h"

namespace kestrel::config {

class CellStore;

/// An array cell. Copies share the elements, so cloning a row is shallow;
/// the elements themselves are never changed after the load (a setter puts a
/// new array in place). A loaded cell's elements live in its load's store,
/// kept alive by every cell that points into it.
template <class T>
class TableArray {
 public:
  TableArray() = default;
  TableArray(std::vector<T> values) {
    size_ = values.size();
    if (values.empty()) {
      data_ = std::shared_ptr<const T>(std::shared_ptr<const void>(), EmptyAnchor());
      return;
    }
    auto owner = std::make_shared<const std::vector<T>>(std::move(values));
    data_ = std::shared_ptr<const T>(owner, owner->data());
  }
  TableArray(std::initializer_list<T> values) : TableArray(std::vector<T>(values)) {}

  /// False for a cell no file column filled.
  bool HasValue() const { return data_ != nullptr; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](size_t i) const { return data_.get()[i]; }
  /// Raises std::out_of_range outside 0..size()-1.
  const T& at(size_t i) const {
    if (i >= size_) throw std::out_of_range("table array index " + std::to_string(i) + " of " + std::to_string(size_));
    return data_.get()[i];
  }
  const T* begin() const { return data_.get(); }
  const T* end() const { return data_.get() + size_; }
  /// The elements (empty when there is no value).
  std::span<const T> Values() const { return {data_.get(), size_}; }
  /// The shared storage, for telling whether two cells share it.
  const void* Storage() const { return data_.get(); }

  friend bool operator==(const TableArray& a, const TableArray& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  friend class CellStore;
  TableArray(std::shared_ptr<const T> data, size_t size) : data_(std::move(data)), size_(size) {}

  // What an empty array points at: a value has a non-null pointer, even with no elements.
  static const T* EmptyAnchor() {
    alignas(T) static const unsigned char anchor[sizeof(T)] = {};
    return reinterpret_cast<const T*>(anchor);
  }

  std::shared_ptr<const T> data_;  // shares its owner's count; points at the first element
  size_t size_ = 0;
};

using IntArray = TableArray<int32_t>;
using FloatArray = TableArray<float>;
using StringArray = TableArray<std::string>;

/// One cell's value, for the by-name column access used by overrides and scripts.
using CellValue = std::variant<int32_t, float, std::string, IntArray, FloatArray, StringArray>;

/// A known column of a row type: its name in the files and its expected type
/// byte (type code, with the key flag on key columns).
struct KnownColumn {
  const char* Name;
  uint8_t Type;
};

/// Where one load puts the elements of its array cells: runs of one block
/// of memory after another instead of two allocations per cell. The blocks
/// are freed with the last cell (or copy of one) that points into them.
class CellStore {
 public:
  /// `fileBytes`: the size of the file being read, which sizes the first block.
  explicit CellStore(size_t fileBytes);
  CellStore(const CellStore&) = delete;
  CellStore& operator=(const CellStore&) = delete;
  ~CellStore();

  // The cell readers: the same checks and messages as the table reader's.
  IntArray ReadIntArray(ByteStream& s);
  FloatArray ReadFloatArray(ByteStream& s);
  StringArray ReadStringArray(ByteStream& s);

 private:
  struct Blocks;
  void* Allocate(size_t bytes);
  template <class T>
  TableArray<T> ReadNumbers(ByteStream& s, const char* what);

  std::shared_ptr<Blocks> blocks_;  // made at the first array with elements
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
  size_t blockSize_;
};

/// Reads one cell into the row behind `row`; array elements go into `store`.
using CellParser = void (*)(void* row, ByteStream& s, CellStore& store);

/// What a file column does with its cell: a known column's parser, or a skip.
struct CellSlot {
  CellParser Parse = nullptr;
  ColumnSkipper Skip = nullptr;

  void Run(void* row, ByteStream& s, CellStore& store) const {
    if (Parse) {
      Parse(row, s, store);
    } else {
      Skip(s);
    }
  }
};

/// The fixed description of a row type, emitted with its unit.
struct RowLayout {
  const char* Table;                    ///< the table's name, for messages
  std::span<const KnownColumn> Columns;  ///< in column order
  std::span<const CellParser> Parsers;   ///< one per known column
  std::span<const uint8_t> Keys;         ///< indices of the key columns, in key order
};

/// Why a load refused a file, and what it noticed in a file it took.
struct LoadReport {
  std::string Error;                  ///< empty when the file was taken
  std::vector<std::string> Warnings;  ///< e.g. rows out of key order
};

/// Matches the file's columns to the row type's; fills one slot per file
/// column. False (with the reason in `why`) when the file contradicts the row
/// type: a type code that differs, a key column missing, unflagged or out of
/// order, or a column named twice.
bool BuildParsers(const RowLayout& layout, const std::vector<TableColumnInfo>& header, std::vector<CellSlot>& slots,
                  std::string* why);

/// Culture-style text order of string keys: letters compare without case
/// first, then lower case before upper case; otherwise by code point.
int CompareKeyText(std::string_view a, std::string_view b);

namespace detail {

/// Checks the magic, reads the header, builds the slots and reads the row
/// count. Returns the row count, or nullopt (and the reason) when the file is
/// refused. Raises InvalidColumnTypeError for an unknown type code.
std::optional<size_t> BeginLoad(const RowLayout& layout, ByteStream& s, std::vector<CellSlot>& slots,
                                LoadReport* report);
/// Records a refusal for a file that ended early or held an impossible count.
void ReportFormatError(const RowLayout& layout, const TableFormatError& e, LoadReport* report);
/// Records that row `index` stands before a smaller key.
void ReportKeyOrder(const RowLayout& layout, size_t index, const std::string& key, LoadReport* report);

/// The load steps shared by every unit. Rows are read into `rows` in file
/// order; `keyLess` finds rows out of key order (reported, not sorted).
template <class Row, class KeyLess, class KeyText>
bool LoadRows(const RowLayout& layout, std::span<const uint8_t> bytes, std::vector<Row>& rows, LoadReport* report,
              KeyLess keyLess, KeyText keyText) {
  ByteStream s(bytes.data(), bytes.size());
  std::vector<CellSlot> slots;
  try {
    std::optional<size_t> count = BeginLoad(layout, s, slots, report);
    if (!count) return false;
    rows.resize(*count);
    CellStore store(bytes.size());
    for (Row& row : rows) {
      for (const CellSlot& slot : slots) slot.Run(&row, s, store);
    }
  } catch (const InvalidColumnTypeError&) {
    throw;
  } catch (const TableFormatError& e) {
    ReportFormatError(layout, e, report);
    return false;
  }
  for (size_t i = 1; i < rows.size(); ++i) {
    if (keyLess(rows[i], rows[i - 1])) {
      ReportKeyOrder(layout, i, keyText(rows[i]), report);
      break;
    }
  }
  return true;
}

}  // namespace detail

}  // namespace kestrel::config
