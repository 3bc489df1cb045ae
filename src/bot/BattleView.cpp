#include "bot/BattleView.h"

#include "battle/BattleContext.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "character/core/EquipmentController.h"
#include "character/items/DeployableToolController.h"
#include "character/items/PlaceableDeviceController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/weapons/WeaponController.h"
#include "character/core/WeaponItem.h"

namespace kestrel::bot {

BotView ObserveLocalCharacter() {
  BotView view;
  battle::IBattleAgent* agent = battle::BattleSession::GetLocalAgent();
  battle::IBattleCharacter* character = agent ? agent->GetCharacter() : nullptr;
  if (!character || character->IsDead()) return view;
  view.present = true;
  view.position = character->GetPosition();
  view.yaw = character->GetRotation().eulerAngles().y;
  auto* local = dynamic_cast<character::LocalCharacterAgent*>(agent);
  if (!local) return view;
  // The player's look turns the view's yaw, which the movement follows, not the body.
  if (const character::Character* c = local->GetCharacterRef()) view.yaw = c->GetViewRotation().eulerAngles().y;
  view.pitch = local->GetUpwardPitch();
  character::EquipmentController* held = local->GetHeldController();
  if (auto* weapon = dynamic_cast<character::WeaponController*>(held); weapon && weapon->GetWeaponItem())
    view.magazine = weapon->GetAmmoBlock().First;
  if (const character::Character* c = local->GetCharacterRef(); c && held) {
    if (&held->GetItem() == c->GetLoadoutEquipment1()) view.heldSlot = 1;
    if (&held->GetItem() == c->GetLoadoutEquipment2()) view.heldSlot = 2;
  }
  for (const auto& [slot, controller] : local->GetEquipmentControllers()) {
    if (dynamic_cast<character::PlaceableDeviceController*>(controller) ||
        dynamic_cast<character::DeployableToolController*>(controller))
      view.hasDevice = true;
  }
  return view;
}

}  // namespace kestrel::bot
