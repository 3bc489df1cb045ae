/*
 * Wraps the scene object a character carries and answers who holds it. The holder is not stored:
 * the id's owner byte is looked up in the session on each call, and the held flag decides whether
 * that character counts. Pose and activity calls go to the viewed model, and do nothing or return
 * default values without one.
 */
#include "world/scene_objects/CarriedObjects.h"

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/util/LevelActivity.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "core/PackedIdUtil.h"
#include "world/scene_objects/ObjectSupport.h"
#include "world/scene_objects/PhysicsObjectUtil.h"

namespace kestrel::world {

namespace {
// Null without a session, when no character is found for the owner byte, or when what is found is
// not a character::Character.
character::Character* OwnerOf(ecs::PackedId id) {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  if (!session) return nullptr;
  const int player = static_cast<int>(PackedIdUtil::GetOwner(id.value) & 0xFF);
  return dynamic_cast<character::Character*>(session->FindCharacter(player));
}

// A replay or a rewind plays a take or a let-go again: the level counted it when it happened.
bool CountsAsNew() {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return !(session && (session->IsReplaying() || session->IsRewinding()));
}
}  // namespace

CarriedObject::CarriedObject(ecs::PackedId id, int32_t configId, int32_t team)
    : SceneObjectWrapper(std::make_unique<CarriedObjectModel>(id, support::RowOf(configId), team)) {}

void CarriedObject::SetId(ecs::PackedId id) {
  SceneObjectWrapper::SetId(id);
  if (ViewedSceneObject* model = GetViewedModel()) model->SetId(id);
}

void CarriedObject::SetPosition(const engine::Vector3& position) {
  if (ViewedSceneObject* model = GetViewedModel()) model->SetPosition(position);
}

void CarriedObject::SetRotation(const engine::Quaternion& rotation) {
  if (ViewedSceneObject* model = GetViewedModel()) model->SetRotation(rotation);
}

void CarriedObject::SetActive(bool active) {
  if (ViewedSceneObject* model = GetViewedModel()) model->SetActive(active);
}

battle::ISourceItem* CarriedObject::GetSourceItem() const {
  character::Character* owner = OwnerOf(GetId());
  if (!owner) return nullptr;
  // The id's slot names the item in the owner's equipment; one that is not an ISourceItem gives
  // null.
  return dynamic_cast<battle::ISourceItem*>(owner->GetItem(static_cast<uint16_t>(PackedIdUtil::GetSlot(GetId().value))));
}

battle::ICarrier* CarriedObject::GetHolder() const { return held_ ? OwnerOf(GetId()) : nullptr; }

void CarriedObject::SetHeld(bool held) {
  // Only the change from free to held counts, so a repeated SetHeld(true) adds nothing.
  // SetHeld(false) neither counts a let-go nor detaches from the holder; Release does both.
  if (held && !held_ && CountsAsNew()) ++battle::LevelActivity::Current().carriedObjects;
  held_ = held;
}

void CarriedObject::OnPicked(bool) {}

void CarriedObject::Release(ecs::PackedId) {
  if (!held_) return;
  // Must run before held_ is cleared: GetHolder returns null for an object not held, and the
  // carrier would not be told.
  if (battle::ICarrier* holder = GetHolder()) holder->DetachCarried(this);
  held_ = false;
  if (CountsAsNew()) ++battle::LevelActivity::Current().carriedLetGo;
}

engine::Vector3 CarriedObject::GetPosition() const {
  ViewedSceneObject* model = GetViewedModel();
  return model ? model->GetPosition() : engine::Vector3();
}

engine::Quaternion CarriedObject::GetRotation() const {
  ViewedSceneObject* model = GetViewedModel();
  return model ? model->GetRotation() : engine::Quaternion();
}

void CarriedObject::SetPose(const engine::Vector3& position, const engine::Quaternion& rotation) {
  if (ViewedSceneObject* model = GetViewedModel()) PhysicsObjectUtil::SetPoseCommand(model, position, rotation);
}

}  // namespace kestrel::world
