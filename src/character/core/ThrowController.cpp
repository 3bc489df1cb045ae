/*
 * Turns a controller's current item into a launched world object. SpawnProjectile is the full
 * path: it takes one pose from GetLaunchPose, creates the object with it, files the object with
 * the battle and hands the same pose to Launch, so the callback hears the values the object was
 * created with. No state is kept between calls; owner, character and item are read from the
 * controller each time.
 */
#include "character/core/ThrowController.h"

#include "battle/BattleContext.h"
#include "battle/context/PackedIdRegistry.h"
#include "battle/context/SceneObjectFactory.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "engine/Transform.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
Character* CharacterOf(const EquipmentController& controller) {
  LocalCharacterAgent* agent = controller.GetOwner();
  return agent ? agent->GetCharacterRef() : nullptr;
}
}  // namespace

// Position and rotation have separate sources: the position comes from the character's view and
// aim, the rotation from the held view's launch point. Without a character the result is the
// default pose, with identity rotation.
ThrowController::Pose ThrowController::GetLaunchPose(EquipmentController& controller, bool identityRotation) {
  Pose pose;
  Character* c = CharacterOf(controller);
  if (!c) {
    Log::Error("ThrowController: the controller has no character");
    return pose;
  }
  const float d = settings::BattleSettings::GetInstance().CharacterCore.LaunchDistance;
  // Turns a forward offset by the aim: with an unrotated aim, view point (1, 1.6, 2) and distance
  // 0.5 give (1, 1.6, 2.5).
  pose.Position = c->GetViewPointRef() + c->GetAimRotationRef() * engine::Vector3(0, 0, d);
  if (identityRotation) return pose;
  const Equipment& item = controller.GetItem();
  const auto* view = item.GetLinkedAs<ILaunchPointView>();
  engine::Ref<engine::Transform> point = view ? view->GetLaunchPoint() : engine::Ref<engine::Transform>();
  if (!point) {
    // An item shown without its held view (none is linked yet) still throws: along the aim.
    Log::WarningFormat("ThrowController: item {0} has no view with a launch point; it launches along the aim",
                       item.GetEquipmentId());
    pose.Rotation = c->GetAimRotationRef();
    return pose;
  }
  pose.Rotation = point->rotation();
  return pose;
}

void ThrowController::Launch(EquipmentController& controller, ecs::PackedId id, const Callback& callback,
                             const engine::Vector3& position, const engine::Quaternion& rotation) {
  Character* c = CharacterOf(controller);
  // The flight direction is the aim, whatever the rotation passed in, so a tilted launch point
  // turns the object without changing its course.
  const engine::Vector3 direction = c ? c->GetAimDirection() : engine::Vector3::forward();
  // Finds the body by id, so the object must be registered before this call. The callback below
  // runs whether or not a launchable body was found.
  if (auto* body = battle::PackedIdRegistry::Get<battle::ILaunchable>(id)) body->Launch(position, rotation, direction);
  if (callback) callback(position, rotation.eulerAngles(), id);
}

battle::IWorldObject* ThrowController::SpawnProjectile(EquipmentController& controller, int32_t objectKind,
                                                       const Callback& callback) {
  LocalCharacterAgent* agent = controller.GetOwner();
  Character* c = CharacterOf(controller);
  // Checked before an id is requested, so a failed throw uses none up.
  if (!agent || !c) {
    Log::Error("ThrowController: the controller has no character to throw from");
    return nullptr;
  }
  const Pose pose = GetLaunchPose(controller, objectKind == kUnrotatedKind);
  const Equipment& item = controller.GetItem();
  const ecs::PackedId id = agent->NewObjectId(objectKind, item.GetSlotId());
  // An item without this config passes 0, as does a character without spawn info for the team
  // below.
  const int32_t physicsObjectId = item.GetConfigB() ? item.GetConfigB()->GetPhysicsObjectId() : 0;
  const int32_t team = c->GetSpawnInfo() ? c->GetSpawnInfo()->GetTeamId() : 0;
  battle::IWorldObject* object = battle::SceneObjectFactory::Create(id, pose.Position, pose.Rotation, physicsObjectId, team);
  if (!object) return nullptr;  // logged by the factory; nothing to file or launch
  // With no battle context the object is not filed here, but it is still launched and returned.
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->AddWorldObject(object);
  Launch(controller, object->GetId(), callback, pose.Position, pose.Rotation);
  return object;
}

}  // namespace kestrel::character
