/*
 * Recycles commands through a shared pool: Get gives the caller a raw pointer to hold until
 * Release wraps it again and returns it.
 */
#include "character/operations/TargetValueCommand.h"

#include <memory>

#include "core/ListPool.h"

namespace kestrel::character {

TargetValueCommand* TargetValueCommand::Get(IIntValueTarget* target) {
  TargetValueCommand* command = TypePool<TargetValueCommand>::GetInstance().Get().release();
  command->target_ = target;
  return command;
}

void TargetValueCommand::Execute(int32_t value) {
  if (target_) target_->SetIntValue(value);
}

int32_t TargetValueCommand::Query() const { return target_ ? target_->GetIntValue() : 0; }

void TargetValueCommand::Release() {
  // Cleared before pooling, so an idle command keeps no pointer to its former target.
  target_ = nullptr;
  TypePool<TargetValueCommand>::GetInstance().Release(std::unique_ptr<TargetValueCommand>(this));
}

size_t TargetValueCommand::PooledCount() {
  // Without a pool the answer is 0 and GetInstance is not called.
  return TypePool<TargetValueCommand>::HasInstance() ? TypePool<TargetValueCommand>::GetInstance().Count() : 0;
}

}  // namespace kestrel::character
