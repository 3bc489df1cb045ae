#pragma once
// Config rows read and written column by column through their generated
// accessors: CopyFields copies every known column; SetField writes one column
// by its exact name (letter case counts). An unknown name or a value of the
// wrong type is logged and changes nothing.

#include <string>
#include <string_view>

#include "config/TableUnit.h"
#include "core/Log.h"

namespace kestrel::config {

class ReflectionUtil {
 public:
  template <class Row>
  static void CopyFields(const Row& source, Row& target) {
    for (const KnownColumn& column : Row::Layout().Columns)
      if (auto value = source.GetByName(column.Name)) target.SetByName(column.Name, *value);
  }

  /// False (logged) when the row has no column of that name or type.
  template <class Row>
  static bool SetField(Row& row, std::string_view name, const CellValue& value) {
    if (!HasField<Row>(name)) {
      Log::Error("ReflectionUtil: no field named " + std::string(name));
      return false;
    }
    if (row.SetByName(name, value)) return true;
    Log::ErrorFormat("ReflectionUtil: field {0} of {1} takes another type; nothing is set", std::string(name),
                     Row::Layout().Table);
    return false;
  }

  template <class Row>
  static bool HasField(std::string_view name) {
    for (const KnownColumn& column : Row::Layout().Columns)
      if (name == column.Name) return true;
    return false;
  }
};

}  // namespace kestrel::config
