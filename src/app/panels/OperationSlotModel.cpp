/*
 * Ties an operation id to its table row, value and icon. SetId does the work for the constructor
 * and for later changes, and creates a new holder if Release has dropped the old one.
 */
#include "app/panels/OperationSlotModel.h"

#include "app/resources/ResourceHolder.h"
#include "config/ConfigTables.h"
#include "config/tables/operation_tables.gen.h"
#include "core/Log.h"

namespace kestrel::app {

OperationSlotModel::OperationSlotModel(int operationId) : holder_(std::make_unique<ResourceHolder>()) {
  SetId(operationId);
}

// Defined here, where ResourceHolder is a complete type, because the holder's unique_ptr must be
// able to delete it.
OperationSlotModel::~OperationSlotModel() = default;

void OperationSlotModel::SetId(int operationId) {
  if (operationId == id_) return;
  // Stored before the lookup, so repeating an id whose row was missing returns early and logs
  // nothing more.
  id_ = operationId;
  const config::TimedOperationTable* table = config::ConfigTables::GetTimedOperationTable().get();
  row_ = table ? table->GetRow(operationId) : nullptr;
  if (!row_) {
    Log::ErrorFormat("OperationSlotModel: no timed operation row for id {0}{1}.", operationId,
                     table ? "" : " (the timed operation table is not loaded)");
    return;
  }
  value_ = row_->GetColumn5();
  const std::string& path = row_->GetAssetPath();
  if (path.empty()) {
    // A row without an icon clears the previous one, while the new row and value stay.
    asset_ = nullptr;
    return;
  }
  // Loading after Release must not reach a dropped holder.
  if (!holder_) holder_ = std::make_unique<ResourceHolder>();
  asset_ = holder_->Get(kIconFolder + path, AssetType::Named(kIconType));
}

void OperationSlotModel::Release() {
  if (holder_) holder_->ReleaseAll();
  // The id is kept, so only a different id makes SetId load again.
  holder_.reset();
  notified.RemoveAllListeners();
  stateThree.RemoveAllListeners();
  stateTwo.RemoveAllListeners();
}

}  // namespace kestrel::app
