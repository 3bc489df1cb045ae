/*
 * Loads the battle's sound banks as one step of a sequence and unloads them at the end.
 */
#include "battle/audio/BattleSoundBanks.h"

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/tables/map_tables.gen.h"

namespace kestrel::battle {

void BattleSoundBanks::LoadAll(StepSequence& step) {
  SoundBankSet::LoadAll();
  const BattleSession* session = ActiveBattle::GetSession();
  // Without a session or map row only the own banks load, and the step still completes.
  if (const config::ConfigRow54* map = session ? session->GetRow54() : nullptr)
    for (const std::string& name : map->GetSoundBanks()) Load(name);
  loaded_ = true;
  step.CompleteStep();
}

void BattleSoundBanks::UnloadAll() {
  loaded_ = false;
  SoundBankSet::UnloadAll();
}

}  // namespace kestrel::battle
