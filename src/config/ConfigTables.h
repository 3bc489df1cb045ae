#pragma once
// The static registry of the config table types. Table units register here as
// they are added; LoadAllTables loads every registered table at start-up.

#include <cstddef>

namespace kestrel::config {

class ConfigTables {
 public:
  /// Loads every registered table; a table that fails is logged and left empty.
  static void LoadAllTables();
  /// How many times LoadAllTables ran (start-up runs it once).
  static size_t LoadCount();
  static size_t TableCount();
};

}  // namespace kestrel::config
