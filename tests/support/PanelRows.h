#pragma once
// The panel table (ConfigTable30) of a test: one row per kind naming its panel prefab.

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "config/ConfigTables.h"
#include "config/tables/item_tables.gen.h"

namespace kestrel::testing {

inline void SetPanelRows(std::initializer_list<std::pair<int, const char*>> kinds) {
  std::vector<config::ConfigRow30> rows;
  for (auto [kind, prefab] : kinds) {
    config::ConfigRow30 r;
    r.SetColumn0(kind);
    r.SetColumn4(prefab);
    rows.push_back(r);
  }
  auto table = std::make_shared<config::ConfigTable30>();
  table->SetRows(rows);
  config::ConfigTables::SetConfigTable30(table);
}

}  // namespace kestrel::testing
