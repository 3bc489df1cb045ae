#include "character/queries/VariantSightings.h"

#include "battle/BattleManager.h"
#include "character/queries/VisibleTargets.h"

namespace kestrel::character {

VariantSightingSystem& VariantSightingSystem::GetInstance() {
  static VariantSightingSystem instance;
  return instance;
}

void VariantSightingSystem::Init() { VisibleTargets::ResetVariantSightings(); }

void VariantSightingSystem::Update() {
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  if (manager && manager->mainCamera) VisibleTargets::CheckVariantSightings(manager->mainCamera, kMode);
}

}  // namespace kestrel::character
