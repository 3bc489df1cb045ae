/*
 * Forwards the camera's pose and id queries to the agent and gives up the camera on request.
 */
#include "character/core/AgentCameraTarget.h"

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CameraRig.h"
#include "character/core/CharacterAgent.h"

namespace kestrel::character {

void AgentCameraTarget::UpdatePose(battle::CameraPose& pose) { agent_.FillCameraPose(pose); }

int32_t AgentCameraTarget::GetViewCharacterId() const { return agent_.GetCharacterId(); }

void AgentCameraTarget::Leave() {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  // Another target may have taken the camera since; the comparison leaves that one in place.
  if (session && session->GetCameraTarget() == this) session->SetCameraTarget(nullptr);
}

}  // namespace kestrel::character
