#pragma once
// An item of a loadout kind the sample loadout lacks: a copy of a loaded
// equipment row (and of its default item row) under its own ids and slot,
// installed in new tables. The loaded tables are kept alive while this
// lives, for the items made before that point into them.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"

namespace kestrel::character::testing {

class StandInRows {
 public:
  /// Copies equipment row `of` to `id` (default item `id * 10`) in slot `slot` with loadout kind `kind`.
  /// Returns the new row, or null (a test failure) when `of` is not loaded.
  config::EquipmentRow* Add(int32_t of, int32_t id, int32_t slot, int32_t kind) {
    std::shared_ptr<config::EquipmentTable> equipment = config::ConfigTables::GetEquipmentTable();
    std::shared_ptr<config::ItemTable> items = config::ConfigTables::GetItemTable();
    const config::EquipmentRow* source = equipment ? equipment->GetRow(of) : nullptr;
    if (!source || !items) {
      ADD_FAILURE() << "no loaded equipment row " << of;
      return nullptr;
    }
    keptEquipment_.push_back(equipment);
    keptItems_.push_back(items);
    config::EquipmentRow row = *source;
    row.SetId(id);
    row.SetColumn4(id * 10);
    row.SetSlotId(slot);
    row.SetLoadoutKind(kind);
    const config::ItemRow* sourceItem = items->GetRow(source->GetColumn4());
    config::ItemRow item = sourceItem ? *sourceItem : config::ItemRow{};
    item.SetId(id * 10);
    item.SetEquipmentId(id);
    auto newEquipment = std::make_shared<config::EquipmentTable>(*equipment);
    InsertByKey(newEquipment->Rows(), row);
    config::ConfigTables::SetEquipmentTable(newEquipment);
    auto newItems = std::make_shared<config::ItemTable>(*items);
    InsertByKey(newItems->Rows(), item);
    config::ConfigTables::SetItemTable(newItems);
    return newEquipment->GetRow(id);
  }

 private:
  template <class Row>
  static void InsertByKey(std::vector<Row>& rows, Row row) {
    const int32_t id = row.GetId();
    rows.insert(std::upper_bound(rows.begin(), rows.end(), id, [](int32_t k, const Row& r) { return k < r.GetId(); }),
                std::move(row));
  }
  std::vector<std::shared_ptr<config::EquipmentTable>> keptEquipment_;
  std::vector<std::shared_ptr<config::ItemTable>> keptItems_;
};

}  // namespace kestrel::character::testing
