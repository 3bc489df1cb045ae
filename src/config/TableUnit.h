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

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/TableReader.h"

namespace kestrel::config {

/// An array cell. Copies share the elements, so cloning a row is shallow;
/// the elements themselves are never changed after the load (a setter puts a
/// new array in place).
template <class T>
class TableArray {
 public:
  TableArray() = default;
  TableArray(std::vector<T> values) : data_(std::make_shared<const std::vector<T>>(std::move(values))) {}
  TableArray(std::initializer_list<T> values) : TableArray(std::vector<T>(values)) {}

  /// False for a cell no file column filled.
  bool HasValue() const { return data_ != nullptr; }
  size_t size() const { return data_ ? data_->size() : 0; }
  bool empty() const { return size() == 0; }
  const T& operator[](size_t i) const { return (*data_)[i]; }
  /// Raises std::out_of_range outside 0..size()-1.
  const T& at(size_t i) const { return Values().at(i); }
  auto begin() const { return Values().begin(); }
  auto end() const { return Values().end(); }
  /// The elements (an empty list when there is no value).
  const std::vector<T>& Values() const { return data_ ? *data_ : Empty(); }
  /// The shared storage, for telling whether two cells share it.
  const void* Storage() const { return data_.get(); }

  friend bool operator==(const TableArray& a, const TableArray& b) { return a.Values() == b.Values(); }

 private:
  static const std::vector<T>& Empty() {
    static const std::vector<T> empty;
    return empty;
  }
  std::shared_ptr<const std::vector<T>> data_;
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

/// Reads one cell into the row behind `row`.
using CellParser = void (*)(void* row, ByteStream& s);

/// What a file column does with its cell: a known column's parser, or a skip.
struct CellSlot {
  CellParser Parse = nullptr;
  ColumnSkipper Skip = nullptr;

  void Run(void* row, ByteStream& s) const {
    if (Parse) {
      Parse(row, s);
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
    for (Row& row : rows) {
      for (const CellSlot& slot : slots) slot.Run(&row, s);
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
