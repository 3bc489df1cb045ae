#pragma once
// Small buff and buff-effect tables for tests: each buff config N names the
// effect row N, whose columns a test sets through the row's setters.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "config/ConfigTables.h"
#include "config/tables/buff_tables.gen.h"

namespace kestrel::battle::testing {

class ScopedBuffTables {
 public:
  using EffectSetup = std::function<void(config::BuffEffectRow&)>;
  /// Config id -> (rate per second, effect row setup).
  explicit ScopedBuffTables(const std::map<int, std::pair<float, EffectSetup>>& rows) {
    std::vector<config::BuffRow> buffs;
    std::vector<config::BuffEffectRow> effects;
    for (const auto& [id, row] : rows) {
      config::BuffRow b;
      b.SetId(id);
      b.SetEffectId(id);
      b.SetColumn16(row.first);
      buffs.push_back(b);
      config::BuffEffectRow e;
      e.SetColumn0(id);
      if (row.second) row.second(e);
      effects.push_back(e);
    }
    auto buffTable = std::make_shared<config::BuffTable>();
    buffTable->SetRows(std::move(buffs));
    auto effectTable = std::make_shared<config::BuffEffectTable>();
    effectTable->SetRows(std::move(effects));
    config::ConfigTables::SetBuffTable(buffTable);
    config::ConfigTables::SetBuffEffectTable(effectTable);
  }
  ~ScopedBuffTables() {
    config::ConfigTables::SetBuffTable(nullptr);
    config::ConfigTables::SetBuffEffectTable(nullptr);
  }
  ScopedBuffTables(const ScopedBuffTables&) = delete;
  ScopedBuffTables& operator=(const ScopedBuffTables&) = delete;
};

}  // namespace kestrel::battle::testing
