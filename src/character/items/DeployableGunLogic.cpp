/*
 * Drives the character's side of a deployable gun: the set-up and take-down actions, the delayed
 * set-up effect and the blends that move body, look and eye to the mount. Each operation first
 * runs a shared step that updates the state, then does the visible part. Timings and offsets come
 * from the linked view and fall back to zero without one. The stopped flag links the operations:
 * deploying clears it, recall and release set it, and the delayed effect reads it.
 */
#include "character/items/DeployableGunLogic.h"

#include "battle/DelayedCall.h"
#include "battle/commands/CommandCenter.h"
#include "battle/effects/EffectSpawner.h"
#include "character/CharacterTimers.h"
#include "character/core/CharacterAgent.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Character.h"
#include "character/core/PlaceableItem.h"
#include "character/items/PlaceableDeviceController.h"
#include "character/items/PlaceableDeviceItem.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "core/Log.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

// The delayed call in Deploy holds its own share of this flag, so clearing it here tells a call
// still waiting that the object is gone.
DeployableGunLogic::~DeployableGunLogic() { *alive_ = false; }

DeployableGunItem* DeployableGunLogic::GetGunItem() const {
  auto* item = dynamic_cast<DeployableGunItem*>(&item_);
  // The flag limits the error to one entry per object, however often the getter is called; null is
  // returned each time.
  if (!item && !logged_) {
    logged_ = true;
    Log::Error("DeployableGunLogic: item " + std::to_string(item_.GetEquipmentId()) + " is not a deployable gun");
  }
  return item;
}

const IMountedGunView* DeployableGunLogic::View() const { return item_.GetLinkedAs<IMountedGunView>(); }

// ---- the shared steps ----

void DeployableGunLogic::DeployStep(const world::PoseRecord& pose) {
  (void)pose;
  stopped_ = false;
}

void DeployableGunLogic::RecallStep(IPlacedObject* object) {
  stopped_ = true;
  // Recalling some other object leaves the current attachment in place.
  if (object == attached_) attached_ = nullptr;
}

void DeployableGunLogic::ReleaseStep() {
  stopped_ = true;
  attached_ = nullptr;
}

// ---- operations ----

void DeployableGunLogic::AttachToPose(const world::PoseRecord& pose) {
  const IMountedGunView* view = View();
  MountAt(pose.GetPosition(), pose.GetRotation(), view ? view->GetMountBlendTime() : 0.0f, nullptr);
}

void DeployableGunLogic::Deploy(const world::PoseRecord& pose) {
  DeployStep(pose);
  const IMountedGunView* view = View();
  // The step keeps its own copy of the pose: the caller's record may be reused before the delay ends.
  battle::DelayedCall::Run(
      [this, alive = alive_, pose] {
        // The alive flag must be tested first: it is captured by value, while the stopped flag is
        // read through this, which may be destroyed by then. A recall before the delay ends
        // suppresses the effect.
        if (*alive && !stopped_) PlaySetUpEffect(pose);
      },
      view ? view->GetEffectDelay() : 0.0f);
  Character* c = item_.GetCharacter();
  const float speed = item_.GetConfigE() ? item_.GetConfigE()->GetColumn2() : 1.0f;
  if (c) battle::CommandCenter::PlayActionWith(c, kSetUpAction, view ? view->GetSetUpTime() : 0.0f, speed);
}

void DeployableGunLogic::Attach(IPlacedObject* object, float duration) {
  // The step runs even for a null object; only the move to the mount is skipped then.
  AttachStep(object);
  if (object) MountAt(object->GetPosition(), object->GetRotation(), duration, nullptr);
}

void DeployableGunLogic::Recall(IPlacedObject* object) {
  RecallStep(object);
  const IMountedGunView* view = View();
  if (Character* c = item_.GetCharacter())
    battle::CommandCenter::PlayActionWith(c, kTakeDownAction, view ? view->GetTakeDownTime() : 0.0f, 1.0f);
}

void DeployableGunLogic::RestoreHeight(float duration) {
  HeightStep(duration);
  BlendEyeHeight();
}

void DeployableGunLogic::BlendEyeHeight() {
  const Character* c = item_.GetCharacter();
  CharacterCommander* commander = agent_ ? agent_->GetCommander() : nullptr;
  if (!c || !commander) return;
  const settings::BattleSettings& s = settings::BattleSettings::GetInstance();
  // Motion state 3 blends to the crouch height, every other state to the standing height.
  commander->BlendStateHeightToY(s.MountedGunSettings.EyeHeightBlendTime,
                                 c->GetMotionState() == 3 ? s.CrouchHeight : s.StandHeight);
}

void DeployableGunLogic::BlendToMount(std::function<void()> done, float duration, engine::Vector3 rootPosition,
                                      engine::Quaternion rootRotation, engine::Vector3 eyePoint) {
  CharacterCommander* commander = agent_ ? agent_->GetCommander() : nullptr;
  // Without a commander nothing blends and the done callback is dropped, so callers can't count on
  // it being called.
  if (!commander) return;
  commander->BlendPositionTo(rootPosition, duration);
  commander->BlendRotationTo(rootRotation, duration);
  commander->BlendLookRotationTo(rootRotation, duration);
  commander->BlendViewPointTo(eyePoint, duration);
  const engine::Quaternion level = engine::Quaternion::identity();
  commander->BlendAimRotationTo(duration, level.x, level.y, level.z, level.w);
  // The timer gets the same duration as the blends, so the callback is due when they are.
  if (done) agent_->GetPresenter().StartTimer(duration).OnComplete(std::move(done));
}

void DeployableGunLogic::MountAt(engine::Vector3 position, engine::Quaternion rotation, float duration,
                                 std::function<void()> done) {
  const GunMountPose root = GetMountRootPose(position, rotation);
  BlendToMount(std::move(done), duration, root.position, root.rotation, GetEyePoint(position, rotation));
}

engine::Vector3 DeployableGunLogic::GetEyePoint(engine::Vector3 position, engine::Quaternion rotation) const {
  const IMountedGunView* view = View();
  // The offset is turned into the gun's frame and subtracted: with no rotation, position (2, 1, 3)
  // and offset (0, 0, 0.5) give the eye point (2, 1, 2.5).
  return position - rotation * (view ? view->GetEyeOffset() : engine::Vector3());
}

GunMountPose DeployableGunLogic::GetMountRootPose(engine::Vector3 position, engine::Quaternion rotation) const {
  const IMountedGunView* view = View();
  engine::Vector3 offset = view ? view->GetMountOffset() : engine::Vector3();
  // Dropping the height before the rotation keeps the root level with the gun's position while the
  // rotation is a pure yaw: unrotated, position (5, 0, 5) and offset (0, 1.2, 0.8) give (5, 0,
  // 4.2).
  offset.y = 0;
  return {position - rotation * offset, rotation};
}

void DeployableGunLogic::PlaySetUpEffect(const world::PoseRecord& pose) const {
  DeployableGunItem* item = GetGunItem();
  const config::PhysicsObjectRow* row = item ? item->GetPhysicsObjectRow() : nullptr;
  // An effect id of 0 means the row has no set-up effect.
  if (row && row->GetEffectId18() != 0)
    battle::EffectSpawner::PlayConfiguredEffect(row->GetEffectId18(), pose.GetPosition(), pose.GetRotation());
}

void DeployableGunLogic::Release() {
  // The step comes before the base release so that a set-up effect still waiting is already
  // stopped.
  ReleaseStep();
  EquipmentLogic::Release();
}

}  // namespace kestrel::character
