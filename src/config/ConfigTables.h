#pragma once
// The static registry of the config tables. LoadAllTables loads every
// registered table once at start-up, in the fixed slot order of the registry
// schema, and hands each out through a typed getter (GetCharacterTable...).
// It also derives two constants from the constant table's rows 8 and 6.
//
// The bytes of a table come from a loader hook (table name to bytes), which
// the resource layer fills; by default files "<folder>/<name>.tbl" are read.
// A missing file, a refused file or a slot without a unit leaves the slot
// empty (null) and loading goes on; every such error is logged naming the
// table. An unknown column type code stops the loading at that table.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/tables/tables_fwd.gen.h"

namespace kestrel::config {

struct LoadReport;
struct RowLayout;

namespace detail {
using SlotLoader = std::shared_ptr<void> (*)(std::span<const std::uint8_t> bytes, LoadReport* report);

/// One registry slot: load position (from 1), table name, file name, and the
/// unit's loader (null while the unit is not built).
struct TableSlot {
  int Position;
  const char* Name;
  const char* File;
  SlotLoader Load;
  const RowLayout* (*Layout)();  ///< the unit's row layout (null while the unit is not built)
  bool DerivesConstants;  ///< the constants are derived right after this slot loads
};

std::span<const TableSlot> RegistrySlots();
/// The stored table of a position (1-based).
std::shared_ptr<void>& SlotRef(int position);
}  // namespace detail

class ConfigTables {
 public:
  /// Table name in, the file's bytes out (nothing when there is no such file).
  using BytesLoader = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& name)>;

  /// Loads every registered table in slot order and derives the constants.
  /// Raises TableFormatError (naming the table) for an unknown column type code.
  static void LoadAllTables();
  /// The raw bytes of one table file, or nothing (logged with the table name).
  static std::optional<std::vector<std::uint8_t>> LoadTableBytes(const std::string& name);

  /// Replaces the source of table bytes (an empty function restores the folder reader).
  static void SetBytesLoader(BytesLoader loader);
  /// The folder the default loader reads "<name>.tbl" files from.
  static void SetTableFolder(std::string folder);
  static const std::string& TableFolder();

  static int GetConstantValue8();
  static int GetConstantValue6();
  static void SetConstantValue8(int value);
  static void SetConstantValue6(int value);

  /// How many times LoadAllTables ran (start-up runs it once).
  static size_t LoadCount();
  /// How many slots hold a table.
  static size_t TableCount();
  /// The number of registry slots.
  static size_t SlotCount();
  /// The stored table of a slot by table name, untyped (null when empty or unknown).
  static std::shared_ptr<void> GetByName(std::string_view name);
  /// Empties every slot and zeroes the constants (for tests and restarts).
  static void Clear();

  /// The motion-state sound tables under the names the character views use:
  /// the registry's ConfigTable11 (the sounds of entering a state, by state)
  /// and ConfigTable10 (the sounds of a change, by previous and next state);
  /// null when their load failed.
  static const ConfigTable11* GetMotionSoundTable();
  static const ConfigTable10* GetMotionTransitionSoundTable();

#include "config/tables/registry.gen.inc"
};

}  // namespace kestrel::config
