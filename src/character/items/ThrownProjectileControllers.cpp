/*
 * Turns a release into a projectile and reports its start to the server. SpawnProjectile reads the
 * aim and hands ThrowController a callback, which passes the new object's id and placement to
 * OnProjectileSpawned, where the concrete class picks the messages.
 */
#include "character/items/ThrownProjectileControllers.h"

#include "battle/RequestSender.h"
#include "character/core/Character.h"
#include "character/core/ThrowController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {

namespace {
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}
}  // namespace

void ThrownProjectileController::SetupTransitions() {
  // A missing primary or ready state only loses its own shortcut to the throw.
  if (ActionState* primary = GetPrimaryState()) ScheduleStateCall(*primary, throwState_, TransitionTrigger::Updated, 0);
  if (ActionState* ready = GetStateSlotC()) ScheduleStateCall(*ready, throwState_, TransitionTrigger::Updated, 0);
  ApplyPrepareTransitions();
}

battle::IWorldObject* ThrownProjectileController::SpawnProjectile() {
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  // Captured by value, so the report carries the aim at the release; forward stands in when there
  // is no character.
  const engine::Vector3 direction = c ? c->GetAimDirection() : engine::Vector3::forward();
  return ThrowController::SpawnProjectile(
      *this, GetObjectKind(),
      [this, direction](const engine::Vector3& position, const engine::Vector3& euler, ecs::PackedId id) {
        OnProjectileSpawned(id, position, euler, direction);
      });
}

void ThrowableKind26Controller::OnProjectileSpawned(ecs::PackedId id, const engine::Vector3& position,
                                                    const engine::Vector3& euler, const engine::Vector3& direction) {
  battle::RequestSender* sender = Sender();
  // One lookup serves both messages, so without a sender neither goes out; the id goes ahead of
  // the launch data.
  if (!sender) return;
  sender->SendMessage175(id.value);
  sender->SendMessage179(id.value, position, euler, direction);
}

void ReportedProjectileController::OnProjectileSpawned(ecs::PackedId id, const engine::Vector3& position,
                                                       const engine::Vector3& euler, const engine::Vector3& direction) {
  if (battle::RequestSender* sender = Sender()) sender->SendMessage200(id.value, position, euler, direction);
}

}  // namespace kestrel::character
