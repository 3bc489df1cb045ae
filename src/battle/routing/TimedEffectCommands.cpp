#include "battle/routing/TimedEffectCommands.h"

#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/commands/CommandRecords.h"

namespace kestrel::battle::routing {

namespace {
IBattleObject* Target(BattleContext* context, const net::NetU64& id) {
  return context ? context->FindBuffOwner(ecs::PackedId(id.value)) : nullptr;
}

/// The timing is taken when the command runs: the key, the session's now, the seconds and the value.
void Start(BattleContext* context, const net::BattleData28& effect, bool update) {
  IBattleObject* target = Target(context, effect.ObjectId);
  if (!target) return;
  const uint32_t kind = effect.Field2.value;
  if (update) {
    CommandCenter::UpdateBuff(target, BuffData::FromMessage(effect), kind);
  } else {
    CommandCenter::AddBuff(target, BuffData::FromMessage(effect), kind);
  }
}

void Stop(BattleContext* context, const net::BattleData37& stop) {
  if (IBattleObject* target = Target(context, stop.Field1)) CommandCenter::RemoveBuff(target, stop.Field2.value);
}
}  // namespace

void TimedEffectStartCommand::Execute() { Start(GetBattleContext(), message_->Data.Field1, false); }

void TimedEffectStartCommandB::Execute() { Start(GetBattleContext(), message_->Data.Field1, true); }

void TimedEffectStopCommand::Execute() { Stop(GetBattleContext(), message_->Data.Field1); }

void TimedEffectSwapCommand::Execute() {
  // An unknown stop target still lets the new effect start.
  Stop(GetBattleContext(), message_->Data.Field1);
  Start(GetBattleContext(), message_->Data.Field2, false);
}

}  // namespace kestrel::battle::routing
