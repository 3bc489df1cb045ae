/*
 * Keeps the loaded tables and the two derived constants in one function-local state that every
 * accessor reaches through S(). A load walks the registry, fetches each file's bytes through the
 * installed loader or the folder reader, and hands them to the slot's own parser, whose result
 * replaces the stored table. A loader or folder must therefore be set before LoadAllTables to
 * affect that run. Nothing here takes a lock, so callers must not load or clear while others read.
 */
#include "config/ConfigTables.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "config/TableUnit.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/misc_tables.gen.h"
#include "core/Log.h"
#include "core/Refusals.h"

#ifndef KESTREL_PACKED_TABLE_DIR
// Relative, so it resolves against the process's working directory unless the build defines
// another folder.
#define KESTREL_PACKED_TABLE_DIR "data/tables"
#endif

namespace kestrel::config {

namespace {
struct State {
  std::vector<std::shared_ptr<void>> slots;
  ConfigTables::BytesLoader loader;
  std::string folder = KESTREL_PACKED_TABLE_DIR;
  int constant8 = 0;
  int constant6 = 0;
  size_t loadCount = 0;
};

State& S() {
  static State state;
  // Positions count from 1, so the vector gets one extra element and loading leaves index 0 null.
  // It is sized just once, which keeps references to its elements valid.
  if (state.slots.empty()) state.slots.resize(detail::RegistrySlots().size() + 1);
  return state;
}

std::optional<std::vector<uint8_t>> ReadTableFile(const std::string& name) {
  std::ifstream in(S().folder + "/" + name + ".tbl", std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty file still returns an empty vector, so it counts as found and goes on to the parser.
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The float value of a constant row as a 32-bit int, truncated toward zero;
// 0 with an error when the table or the row is missing.
int DeriveConstant(const ConstantTable* table, int id) {
  if (!table) {
    Log::ErrorFormat("config tables: ConstantTable is not loaded; constant {0} is 0", id);
    return 0;
  }
  const ConstantRow* row = table->GetRow(id);
  if (!row) {
    Log::ErrorFormat("config tables: ConstantTable has no row {0}; constant {0} is 0", id);
    return 0;
  }
  float v = std::trunc(row->GetValue());
  // The negated test also catches NaN. The upper bound is strict because INT32_MAX rounds up to
  // 2147483648 as a float, which would overflow the cast; a value of -2.7 passes as -2.
  if (!(v >= static_cast<float>(std::numeric_limits<int32_t>::min()) &&
        v < static_cast<float>(std::numeric_limits<int32_t>::max()))) {
    Log::ErrorFormat("config tables: ConstantTable row {0} value {1} does not fit an int; constant {0} is 0", id,
                     row->GetValue());
    return 0;
  }
  return static_cast<int>(v);
}

void LoadSlot(const detail::TableSlot& slot) {
  State& st = S();
  std::shared_ptr<void>& ref = st.slots[static_cast<size_t>(slot.Position)];
  if (!slot.Load) {
    // The unit of this slot is not built yet.
    ref.reset();
    return;
  }
  std::optional<std::vector<uint8_t>> bytes = ConfigTables::LoadTableBytes(slot.File);
  if (!bytes) {
    Refusals::Record(Refusals::Kind::Table, slot.Name, std::string("file not found: ") + slot.File);
    ref.reset();
    return;
  }
  LoadReport report;
  try {
    ref = slot.Load(*bytes, &report);
  } catch (const TableFormatError& e) {
    Log::ErrorFormat("config table {0}: {1}; loading stops here", slot.Name, e.what());
    Refusals::Record(Refusals::Kind::Table, slot.Name, e.what());
    // The parser threw before the assignment, so this slot and the later ones keep what they held
    // before the run.
    throw TableFormatError(std::string("config table ") + slot.Name + ": " + e.what());
  }
  if (!ref) {
    Log::ErrorFormat("config table {0} refused: {1}", slot.Name, report.Error);
    Refusals::Record(Refusals::Kind::Table, slot.Name, report.Error);
  }
  for (const std::string& w : report.Warnings) Log::ErrorFormat("config table {0}: {1}", slot.Name, w);
}

}  // namespace


std::shared_ptr<void>& detail::SlotRef(int position) { return S().slots.at(static_cast<size_t>(position)); }

void ConfigTables::LoadAllTables() {
  State& st = S();
  // Counted before loading, so a run that ends in an exception counts too.
  ++st.loadCount;
  for (const detail::TableSlot& slot : detail::RegistrySlots()) {
    LoadSlot(slot);
    if (slot.DerivesConstants) {
      // A missing constant table sets both constants to 0, overwriting values set by hand.
      auto constants = GetConstantTable();
      st.constant8 = DeriveConstant(constants.get(), 8);
      st.constant6 = DeriveConstant(constants.get(), 6);
    }
  }
  Log::InfoFormat("config tables: {0} of {1} loaded", TableCount(), SlotCount());
}

std::optional<std::vector<uint8_t>> ConfigTables::LoadTableBytes(const std::string& name) {
  State& st = S();
  // An installed loader fully replaces the folder: a name it cannot find is not looked up on disk.
  std::optional<std::vector<uint8_t>> bytes = st.loader ? st.loader(name) : ReadTableFile(name);
  if (!bytes) Log::ErrorFormat("config table file not found: {0}", name);
  return bytes;
}

void ConfigTables::SetBytesLoader(BytesLoader loader) { S().loader = std::move(loader); }
void ConfigTables::SetTableFolder(std::string folder) { S().folder = std::move(folder); }
const std::string& ConfigTables::TableFolder() { return S().folder; }

int ConfigTables::GetConstantValue8() { return S().constant8; }
int ConfigTables::GetConstantValue6() { return S().constant6; }
void ConfigTables::SetConstantValue8(int value) { S().constant8 = value; }
void ConfigTables::SetConstantValue6(int value) { S().constant6 = value; }

size_t ConfigTables::LoadCount() { return S().loadCount; }

size_t ConfigTables::TableCount() {
  size_t n = 0;
  for (const auto& t : S().slots) n += t != nullptr;
  return n;
}

size_t ConfigTables::SlotCount() { return detail::RegistrySlots().size(); }

std::shared_ptr<void> ConfigTables::GetByName(std::string_view name) {
  for (const detail::TableSlot& slot : detail::RegistrySlots()) {
    // The returned pointer shares ownership, so the table outlives a later Clear.
    if (name == slot.Name) return S().slots[static_cast<size_t>(slot.Position)];
  }
  return nullptr;
}

// The loader, folder and load count survive, so LoadAllTables can run again with the same source.
void ConfigTables::Clear() {
  State& st = S();
  for (auto& t : st.slots) t.reset();
  st.constant8 = st.constant6 = 0;
}

// The raw pointer carries no ownership; do not keep it across Clear or another load.
const ConfigTable11* ConfigTables::GetMotionSoundTable() { return GetConfigTable11().get(); }

const ConfigTable10* ConfigTables::GetMotionTransitionSoundTable() { return GetConfigTable10().get(); }

}  // namespace kestrel::config
