#include "character/operations/TimedOperation.h"

#include "config/ConfigTables.h"
#include "config/tables/operation_tables.gen.h"
#include "core/Log.h"

namespace kestrel::character {

namespace {
template <class C>
std::shared_ptr<const C> Hold(C c) {
  return std::make_shared<const C>(std::move(c));
}
}  // namespace

const TimedOperationDefaults& TimedOperationDefaults::Get() {
  static const TimedOperationDefaults defaults{[] { return true; }, [] { return true; }, [] { return false; }};
  return defaults;
}

TimedOperation::TimedOperation(int32_t id, Action action1, Action action2, Action action3, Query isAvailable,
                               Progress progress)
    : action1_(Hold(std::move(action1))),
      action2_(Hold(std::move(action2))),
      action3_(Hold(std::move(action3))),
      isAvailable_(Hold(isAvailable ? std::move(isAvailable) : TimedOperationDefaults::Get().yes)),
      progress_(Hold(std::move(progress))),
      id_(id),
      value_(ValueOf(id)) {}

int64_t TimedOperation::ValueOf(int32_t id) {
  auto table = config::ConfigTables::GetTimedOperationTable();
  const config::TimedOperationRow* row = table ? table->GetRow(id) : nullptr;
  return row ? row->GetOperationValue() : kDefaultValue;
}

// ---- the battle's operations ----

TimedOperationManager& TimedOperationManager::GetInstance() {
  static TimedOperationManager manager;
  return manager;
}

TimedOperation* TimedOperationManager::Register(int32_t id, TimedOperation::Action completed) {
  auto [it, added] = entries_.try_emplace(id);
  if (!added) {
    Log::ErrorFormat("TimedOperationManager: operation {0} is registered already", id);
    return it->second.operation.get();
  }
  it->second.operation = std::make_unique<TimedOperation>(id, std::move(completed));
  return it->second.operation.get();
}

TimedOperation* TimedOperationManager::Find(int32_t id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : it->second.operation.get();
}

void TimedOperationManager::SetTarget(int32_t id, std::optional<ecs::PackedId> target) {
  auto it = entries_.find(id);
  if (it == entries_.end()) {
    Log::ErrorFormat("TimedOperationManager: no operation {0} to aim", id);
    return;
  }
  it->second.target = target;
}

std::optional<ecs::PackedId> TimedOperationManager::TryGetTarget(int32_t id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? std::nullopt : it->second.target;
}

void TimedOperationManager::Clear() { entries_.clear(); }

}  // namespace kestrel::character
