#include "character/queries/VariantSightings.h"

#include "battle/BattleManager.h"
#include "character/queries/VisibleTargets.h"

namespace kestrel::character {

VariantSightingSystem& VariantSightingSystem::GetInstance() {
  static VariantSightingSystem instance;
  return instance;
}

void VariantSightingSystem::Init() {
  session_ = nullptr;
  VisibleTargets::ResetVariantSightings();
}

void VariantSightingSystem::Update() {
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  // The checks made while the scene content was still loading found no variant and stopped.
  if (manager && manager->GetSession() != session_) {
    session_ = manager->GetSession();
    VisibleTargets::ResetVariantSightings();
  }
  if (manager && manager->mainCamera) VisibleTargets::CheckVariantSightings(manager->mainCamera, kMode);
}

}  // namespace kestrel::character
