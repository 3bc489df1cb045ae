#pragma once
// Small character tables for the benchmark and the fuzz target: character 1
// (speed row 3, one extra id) and character 2 (a speed row that is missing);
// built-in items 3, 4, 5; loadouts 1001 (a weapon, kind 0), 1002 (kind 1),
// 1003 (a weapon, kind 2, slot 65537: 1 as a 16-bit id), 1006 (kind 5) and
// 1021; entries 31 (descriptor "pack"), 41 (the default descriptor), 501
// (descriptor "mode"), 61 and 77 (a descriptor of an unknown kind). Entry descriptors by path for the asset provider.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "character/core/CharacterComponents.h"
#include "config/ConfigTables.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/motion_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "session/AssetProvider.h"

namespace kestrel::character::testing {

template <class Table, class Row>
void InstallRows(void (*set)(std::shared_ptr<Table>), std::vector<Row> rows) {
  auto table = std::make_shared<Table>();
  table->SetRows(std::move(rows));
  set(table);
}

inline void InstallSmallCharacterTables() {
  std::vector<config::CharacterRow> characters(2);
  characters[0].SetColumn0(1);
  characters[0].SetColumn18(3);
  characters[0].SetColumn28(config::IntArray{61});
  characters[1].SetColumn0(2);
  characters[1].SetColumn18(99);
  InstallRows(&config::ConfigTables::SetCharacterTable, characters);
  config::MotionSpeedRow speed;
  speed.SetId(3);
  speed.SetColumn2(4);
  speed.SetColumn6(2);
  InstallRows(&config::ConfigTables::SetMotionSpeedTable, std::vector<config::MotionSpeedRow>{speed});
  struct E {
    int id, slot, kind;
    const char* stem;
  } equipment[] = {{3, 3, 0, "Hands"},    {4, 4, 0, "Hands"},          {5, 5, 0, "Hands"}, {1001, 1, 0, "Rifle"},
                   {1002, 2, 1, "Hands"}, {1003, 65537, 2, "Rifle"}, {1006, 6, 5, "Hands"}, {1021, 21, 0, "Hands"}};
  std::vector<config::EquipmentRow> rows;
  std::vector<config::ItemRow> items;
  for (const E& e : equipment) {
    config::EquipmentRow r;
    r.SetId(e.id);
    r.SetColumn4(e.id * 10);
    r.SetSlotId(e.slot);
    r.SetLoadoutKind(e.kind);
    r.SetFactorPercent(100);
    r.SetClassName(e.stem);
    rows.push_back(r);
    config::ItemRow i;
    i.SetId(e.id * 10);
    i.SetEquipmentId(e.id);
    items.push_back(i);
  }
  InstallRows(&config::ConfigTables::SetEquipmentTable, rows);
  InstallRows(&config::ConfigTables::SetItemTable, items);
  std::vector<config::WeaponRow> weapons(2);
  weapons[0].SetId(1001);
  weapons[0].SetColumn19(30);
  weapons[1].SetId(1003);
  weapons[1].SetColumn19(-1);
  InstallRows(&config::ConfigTables::SetWeaponTable, weapons);
  struct N {
    int id;
    const char* asset;
    int equipment, count;
  } entries[] = {{31, "pack", 1002, 3}, {41, "", 3, 1}, {501, "mode", 1021, 2}, {61, "", 1002, 1}, {77, "odd", 1002, 1}};
  std::vector<config::ConfigRow77> entryRows;
  for (const N& n : entries) {
    config::ConfigRow77 r;
    r.SetId(n.id);
    r.SetAssetName(n.asset);
    r.SetEquipmentId(n.equipment);
    r.SetUseCount(n.count);
    entryRows.push_back(r);
  }
  InstallRows(&config::ConfigTables::SetConfigTable77, entryRows);
}

/// Assets by path: the entry descriptors of the small tables (kinds 7, 4, 2 and an unknown 11 for "odd").
class DescriptorAssets final : public session::IAssetSource {
 public:
  DescriptorAssets() {
    Add("Characters/Entries/pack", 7, 0);
    Add("Characters/Entries/DefaultEntry", 4, 0);
    Add("Characters/Entries/mode", 2, 1021);
    Add("Characters/Entries/odd", 11, 0);
  }
  engine::Ref<engine::Object> Load(const std::string& name, const std::type_info&) override {
    auto it = assets_.find(name);
    return it == assets_.end() ? nullptr : engine::Ref<engine::Object>(it->second.get());
  }
  bool IsLoaded(const std::string&, const std::type_info&) override { return false; }
  engine::Ref<engine::Object> LoadResource(const std::string& p, const std::type_info& t) override { return Load(p, t); }
  void Record(const std::string&, const std::type_info&, engine::Ref<engine::Object>) override {}

 private:
  void Add(const std::string& path, int kind, int equipment) {
    auto d = std::make_unique<EntryDescriptor>();
    d->Kind = kind;
    d->EquipmentId = equipment;
    assets_[path] = std::move(d);
  }
  std::map<std::string, std::unique_ptr<EntryDescriptor>> assets_;
};

}  // namespace kestrel::character::testing
