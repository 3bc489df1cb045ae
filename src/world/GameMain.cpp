#include "world/GameMain.h"

#include "render/quality/QualityManager.h"

namespace kestrel::world {

void GameMain::StartBattle() { render::QualityManager::GetInstance().ApplyBattleSettings(); }

void GameMain::InstallQualityHooks() {
  render::QualityManager::SetGameMainHooks([](int frames) { GetInstance().SetPresentationInterval(frames); },
                                           [](bool on) { GetInstance().SetRigStageEnabled(on); });
}

}  // namespace kestrel::world
