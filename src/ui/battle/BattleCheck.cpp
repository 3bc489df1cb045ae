/*
 * Answers by chaining three null checks, context first, so the local agent is read from an
 * existing context alone.
 */
#include "ui/battle/BattleCheck.h"

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "world/GameMain.h"

namespace kestrel::ui {

bool BattleCheck::IsRunning() {
  battle::BattleContext* context = world::GameMain::GetInstance().GetBattleContext();
  return context && battle::BattleManager::GetInstance() && context->GetLocalAgent();
}

}  // namespace kestrel::ui
