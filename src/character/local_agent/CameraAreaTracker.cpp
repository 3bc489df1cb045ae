/*
 * Polls the camera's position against the registered areas and passes the area id to the battle
 * context when it changes.
 */
#include "character/local_agent/CameraAreaTracker.h"

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "character/local_agent/AreaSystem.h"
#include "engine/Transform.h"

namespace kestrel::character {

CameraAreaTracker& CameraAreaTracker::GetInstance() {
  static CameraAreaTracker* instance = new CameraAreaTracker();
  return *instance;
}

void CameraAreaTracker::Init() {
  current_ = 0;
  changes_ = 0;
}

void CameraAreaTracker::Update() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  engine::Transform* camera = manager ? manager->GetCameraTransform().get() : nullptr;
  // Returning here leaves current_ untouched, so a change is still reported once both exist.
  if (!context || !camera) return;
  const AreaSystem::Area* area = AreaSystem::GetInstance().Find(camera->position());
  // Outside the areas the id is 0, as after Init, so a battle starting there reports nothing yet.
  const int32_t id = area ? area->areaId : 0;
  if (id == current_) return;
  current_ = id;
  ++changes_;
  context->SetAreaId(id);
}

// The counts stay readable after the battle; the next battle's Init starts them again.
void CameraAreaTracker::Release() {}

}  // namespace kestrel::character
