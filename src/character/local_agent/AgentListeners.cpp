/*
 * Ties the agent's sensor listeners to the controllers of their items. Events about held
 * controllers switch an operation id or withdraw channel requests, and sensed colliders are passed
 * on as triggers. The handlers are bound to the listener itself, so they must be removed before it
 * dies; the destructors do this through Release.
 */
#include "character/local_agent/AgentListeners.h"

#include "character/core/EquipmentController.h"
#include "character/items/ItemModeController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "engine/physics/Collider.h"

namespace kestrel::character {

namespace {
using HeldHandler = battle::ContextEvent<EquipmentController*>::HandlerType;
}  // namespace

ExtraItemListener::ExtraItemListener(LocalCharacterAgent& agent, EquipmentController* controller)
    : SensorListener(agent, kKind), controller_(controller) {
  SetOperationId(kTakeOutId);
  agent.HeldControllerAdded.Add(HeldHandler::Bind<&ExtraItemListener::OnHeldControllerAdded>(*this));
  agent.HeldControllerRemoved.Add(HeldHandler::Bind<&ExtraItemListener::OnHeldControllerRemoved>(*this));
  subscribed_ = true;
}

ExtraItemListener::~ExtraItemListener() { Release(); }

void ExtraItemListener::Release() {
  // Lets the destructor call Release again after an explicit call without removing the handlers
  // twice.
  if (!subscribed_) return;
  subscribed_ = false;
  agent_.HeldControllerAdded.Remove(HeldHandler::Bind<&ExtraItemListener::OnHeldControllerAdded>(*this));
  agent_.HeldControllerRemoved.Remove(HeldHandler::Bind<&ExtraItemListener::OnHeldControllerRemoved>(*this));
}

void ExtraItemListener::OnHeldControllerAdded(EquipmentController* controller) {
  // The null test keeps a listener without a controller from matching a null notification.
  if (controller && controller == controller_) SetOperationId(kPutBackId);
}

void ExtraItemListener::OnHeldControllerRemoved(EquipmentController* controller) {
  if (controller && controller == controller_) SetOperationId(kTakeOutId);
}

void SlotListener::OnSensedEnterB(engine::Collider& collider) {
  // Wrapped as an engine::Collider*, the exact type the wall controller's any_cast looks for.
  if (controller_) controller_->OnTriggerEnter(std::any(&collider));
}

void SlotListener::OnSensedLeaveB(engine::Collider& collider) {
  if (controller_) controller_->OnTriggerExit(std::any(&collider));
}

ModeListener::ModeListener(LocalCharacterAgent& agent, ItemModeController* controller)
    : SensorListener(agent, 4), controller_(controller) {
  agent.HeldControllerRemoved.Add(HeldHandler::Bind<&ModeListener::OnHeldControllerRemoved>(*this));
  subscribed_ = true;
}

ModeListener::~ModeListener() { Release(); }

void ModeListener::Release() {
  // Comes before the subscribed test, so a request made by a Tick after an earlier Release is
  // still withdrawn before the companions are destroyed.
  Offer(false);
  if (!subscribed_) return;
  subscribed_ = false;
  agent_.HeldControllerRemoved.Remove(HeldHandler::Bind<&ModeListener::OnHeldControllerRemoved>(*this));
}

void ModeListener::Tick() {
  // Only turns the offer on; OnHeldControllerRemoved and Release turn it off.
  if (controller_ && agent_.GetHeldController() == controller_) Offer(true);
}

void ModeListener::OnHeldControllerRemoved(EquipmentController* controller) {
  if (controller && controller == controller_) Offer(false);
}

void ModeListener::Offer(bool on) {
  if (offered_ == on) return;
  offered_ = on;
  agent_.SetChannelRequest7(&first_, on);
  agent_.SetChannelRequest8(&second_, on);
}

}  // namespace kestrel::character
