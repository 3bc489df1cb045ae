#pragma once
// The config registry's table bytes through the resource layer. A table named
// N is the text asset "Config/N": taken from its bundle through the resource
// manager when the bundle index holds it, else from the packed-table folder
// ("<ConfigTables::TableFolder()>/N.tbl"), else from the built-in resources.
// Each asset is given back to the resource manager as soon as its bytes are
// copied. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::app {

struct ConfigTableSource {
  /// Prefix of a table's asset path (the name follows directly).
  static constexpr const char* kTablePathPrefix = "Config/";

  /// Makes Read the registry's loader of table bytes.
  static void Install();
  /// The bytes of a table, or nothing. Names with path separators or ".." are refused (logged).
  static std::optional<std::vector<uint8_t>> Read(const std::string& name);
};

}  // namespace kestrel::app
