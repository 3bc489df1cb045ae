#include "config/ConfigTables.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/operation_tables.gen.h"
#include "platform/SoundEngine.h"
#include "session/PreloadList.h"

namespace kestrel::session {

void BankPreloadRequest::Load() {
  const bool loaded = platform::SoundEngine::Get().LoadBank(GetPath());
  Finish();
  if (!loaded) Log::Notice("preload could not load the sound bank " + GetPath());
}

void ConfigAssetPreloader::RequestBank(const std::string& name, PreloadList& list) {
  if (name.empty() || list.Contains(name, typeid(SoundBankAsset))) return;
  list.Add(std::make_unique<BankPreloadRequest>(name));
}

void ConfigAssetPreloader::PreloadTimedOperation(PreloadList& list, int32_t operationId) {
  if (operationId == 0) return;
  auto table = config::ConfigTables::GetTimedOperationTable();
  const config::TimedOperationRow* row = table ? table->GetRow(operationId) : nullptr;
  if (!row) {
    Log::ErrorFormat("preload: no timed operation {0}", operationId);
    return;
  }
  if (row->GetAssetPath().empty()) {
    Log::ErrorFormat("preload: timed operation {0} has no icon", operationId);
    return;
  }
  PreloadList::Request<IconAsset>(kOperationIconFolder + row->GetAssetPath(), list, 1);
  if (!row->GetAssetPathB().empty()) {
    PreloadList::Request<ModelAsset>(kOperationAssetFolder + row->GetAssetPathB(), list, 1);
  }
}

void ConfigAssetPreloader::PreloadItem(PreloadList& list, int32_t itemConfigId) {
  auto table = config::ConfigTables::GetItemTable();
  const config::ItemRow* row = table ? table->GetRow(itemConfigId) : nullptr;
  if (!row) {
    Log::ErrorFormat("preload: no item {0}", itemConfigId);
    return;
  }
  if (!row->GetColumn3().empty()) PreloadList::Request<ModelAsset>(kModelFolder + row->GetColumn3(), list, 1);
  if (!row->GetColumn5().empty()) {
    for (const std::string& entry : row->GetColumn5()) {
      // "renderer,material,material...": the first piece names the renderer.
      size_t at = entry.find(',');
      while (at != std::string::npos) {
        const size_t next = entry.find(',', at + 1);
        const std::string piece = entry.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        if (!piece.empty()) PreloadList::Request<MaterialAsset>(kMaterialFolder + piece, list, 1);
        at = next;
      }
    }
    return;
  }
  for (const std::string& material : row->GetColumn4()) {
    if (!material.empty()) PreloadList::Request<MaterialAsset>(kMaterialFolder + material, list, 1);
  }
}

void ConfigAssetPreloader::PreloadEquipment(PreloadList& list, int32_t equipmentId, int32_t itemConfigId) {
  if (equipmentId < 1) return;
  auto equipment = config::ConfigTables::GetEquipmentTable();
  const config::EquipmentRow* row = equipment ? equipment->GetRow(equipmentId) : nullptr;
  if (!row) {
    Log::ErrorFormat("preload: no equipment {0}", equipmentId);
    return;
  }
  for (int32_t id : {row->GetOperationId39(), row->GetOperationId41(), row->GetOperationId34(),
                     row->GetOperationId33(), row->GetOperationId37(), row->GetOperationId36(),
                     row->GetOperationId43(), row->GetOperationId42(), row->GetOperationId35(),
                     row->GetOperationId40(), row->GetOperationId38()}) {
    PreloadTimedOperation(list, id);
  }
  if (!row->GetIconName().empty()) PreloadList::Request<IconAsset>(kIconFolder + row->GetIconName(), list, 1);
  auto underModels = [&](const std::string& path, auto type) {
    using T = typename decltype(type)::type;
    if (!path.empty()) PreloadList::Request<T>(kModelFolder + path, list, 1);
  };
  for (const std::string* path : {&row->GetAssetPath27(), &row->GetAssetPath28(), &row->GetAssetPath29(),
                                  &row->GetAssetPath30(), &row->GetAssetPath25()}) {
    underModels(*path, std::type_identity<PresentationAssetA>{});
  }
  underModels(row->GetAssetPath26(), std::type_identity<PresentationAssetB>{});
  PreloadItem(list, config::ResolveItemConfigId(*row, itemConfigId));

  if (auto b = config::ConfigTables::GetEquipmentTableB()) {
    if (const config::EquipmentRowB* rowB = b->GetRow(equipmentId)) {
      underModels(rowB->GetToolConfigPath(), std::type_identity<ToolConfigAsset>{});
    }
  }
  if (auto d = config::ConfigTables::GetEquipmentTableD()) {
    if (const config::EquipmentRowD* rowD = d->GetRow(equipmentId)) {
      for (const std::string& bank : rowD->GetSoundBanks()) RequestBank(bank, list);
    }
  }
}

}  // namespace kestrel::session
