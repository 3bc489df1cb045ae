/*
 * Turns config rows into texts and effect prefab paths. GetNameText finds its row through RowOf
 * and answers a miss or a std::exception with empty text, while the calls that take a row go
 * through Checked and let errors reach the caller. Both ways end in Lookup, which asks the one
 * installed source.
 */
#include "settings/ConfigText.h"

#include <stdexcept>

#include "config/tables/item_use_tables.gen.h"
#include "config/tables/map_tables.gen.h"
#include "core/Log.h"
#include "render/quality/QualityManager.h"

namespace kestrel::settings {

namespace {
ConfigText::TextSource& Source() {
  static ConfigText::TextSource source = nullptr;
  return source;
}

std::string Lookup(int32_t id) { return Source() ? Source()(id) : std::string(); }

const config::ConfigRow53* RowOf(const config::ConfigTable53* table, int32_t key) {
  const config::ConfigRow53* row = table ? table->GetRow(key) : nullptr;
  if (!row) Log::ErrorFormat("ConfigTable53: no row {0}; its text is empty", key);
  return row;
}

// Throwing lookup: a negative id is the caller's fault.
std::string Checked(int32_t id, const char* column) {
  // Tested before Lookup, so -1 throws even while no source is installed.
  if (id < 0) throw std::invalid_argument(std::string("ConfigTable53: the ") + column + " text id is negative");
  return Lookup(id);
}
}  // namespace

void ConfigText::SetTextSource(TextSource source) { Source() = source; }
ConfigText::TextSource ConfigText::GetTextSource() { return Source(); }

std::string ConfigText::GetNameText(const config::ConfigTable53* table, int32_t key) {
  const config::ConfigRow53* row = RowOf(table, key);
  // Only -1 ends here without a lookup; an id of -2 would still go to the source, though Checked
  // throws for both.
  if (!row || row->GetNameTextId() == kNoText) return {};
  try {
    return Lookup(row->GetNameTextId());
  } catch (const std::exception& e) {
    Log::ErrorFormat("ConfigTable53: the text of row {0} cannot be read: {1}", key, e.what());
    return {};
  }
}

int32_t ConfigText::GetTextId(const config::ConfigTable53* table, int32_t key) {
  const config::ConfigRow53* row = RowOf(table, key);
  // A row without text gives its stored -1, so 0 means a missing row unless a row stores 0 itself.
  return row ? row->GetNameTextId() : 0;
}

// The name text id is column 3 counted from the key at 0 (4 counting from the key at 1), the label 5 (6).
std::string ConfigText::GetRowText(const config::ConfigRow53& row) { return Checked(row.GetNameTextId(), "name"); }

std::string ConfigText::GetRowSecondText(const config::ConfigRow53& row) {
  return Checked(row.GetLabelTextId(), "label");
}

std::string EffectPaths::GetPrefabPath(const config::EffectRow& row) {
  // The option is read on each call, so a path fetched earlier does not follow a later change.
  switch (render::QualityManager::GetInstance().GetQualityOption()) {
    case 2: return row.GetPrefabPathLevel2();
    case 3: return row.GetPrefabPathLevel3();
    default: return row.GetPrefabPathDefault();
  }
}

}  // namespace kestrel::settings
