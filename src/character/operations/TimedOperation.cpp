/*
 * Builds an operation from its callbacks and takes its value from the timed-operation table. Every
 * callback list is held through a non-null pointer, even an empty one, so it can be called without
 * a test.
 */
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

// A missing availability query is replaced by the shared "yes", because an empty list would answer
// false, the default bool.
TimedOperation::TimedOperation(int32_t id, Action action1, Action action2, Action action3, Query isAvailable,
                               Progress progress)
    : action1_(Hold(std::move(action1))),
      action2_(Hold(std::move(action2))),
      action3_(Hold(std::move(action3))),
      isAvailable_(Hold(isAvailable ? std::move(isAvailable) : TimedOperationDefaults::Get().yes)),
      progress_(Hold(std::move(progress))),
      id_(id),
      value_(ValueOf(id)) {}

// A missing table counts like a missing row: both give kDefaultValue.
int64_t TimedOperation::ValueOf(int32_t id) {
  auto table = config::ConfigTables::GetTimedOperationTable();
  const config::TimedOperationRow* row = table ? table->GetRow(id) : nullptr;
  return row ? row->GetOperationValue() : kDefaultValue;
}

}  // namespace kestrel::character
