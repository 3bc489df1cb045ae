/*
 * Models a physics prop whose pose lives in a rigid body on its view, not in the model. The
 * wrapper builds a RigidBodyState and passes it to the base class, so later calls reach the state
 * by casting the viewed model back. Pose reports go from the wrapper through ReadState to the
 * request helper, while impacts go to the command center as an effect and a sound. A missing
 * model, body or row makes these calls do nothing or return a default.
 */
#include "world/scene_objects/PhysicsPropObject.h"

#include "battle/commands/CommandCenter.h"
#include "config/ConfigTables.h"
#include "config/tables/physics_tables.gen.h"
#include "engine/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "platform/SoundIds.h"
#include "world/scene_objects/ObjectRequestHelper.h"
#include "world/scene_objects/SceneObjectCommands.h"

namespace kestrel::world {

namespace {
// Null when the table isn't there; the prop is still built then, but OnImpact stops early without
// a row.
const config::PhysicsObjectRow* RowOf(int32_t configId) {
  auto table = config::ConfigTables::GetPhysicsObjectTable();
  return table ? table->GetRow(configId) : nullptr;
}
}  // namespace

RigidBodyState::RigidBodyState(ecs::PackedId id, const config::PhysicsObjectRow* row, bool flag,
                               const PropSharedList* shared)
    : ViewedSceneObject(id, row, 0), flag_(flag), shared_(shared) {}

void RigidBodyState::BindBody(engine::Ref<engine::Rigidbody> body) { body_ = std::move(body); }

// The body found on the view isn't stored, so each call searches again and follows a change of
// view; a bound body skips the search.
engine::Ref<engine::Rigidbody> RigidBodyState::GetRigidbody() const {
  if (body_) return body_;
  engine::Ref<engine::GameObject> view = GetViewObject();
  return view ? view->GetComponentInChildren<engine::Rigidbody>(true) : engine::Ref<engine::Rigidbody>();
}

bool RigidBodyState::ReadState(const StateAction& action) const {
  engine::Ref<engine::Rigidbody> body = GetRigidbody();
  if (!body || !action) return false;
  action(body->gameObject(), body->position(), body->rotation(), body->velocity());
  return true;
}

// States keep a raw pointer to this list, so it has to be a static that outlives them.
const PropSharedList& PhysicsPropObject::SharedList() {
  static const PropSharedList list(1);
  return list;
}

PhysicsPropObject::PhysicsPropObject(ecs::PackedId id, int32_t configId, bool flag)
    : SceneObjectWrapper(std::make_unique<RigidBodyState>(id, RowOf(configId), flag, &SharedList())),
      configId_(configId) {}

RigidBodyState* PhysicsPropObject::GetState() const { return dynamic_cast<RigidBodyState*>(GetViewedModel()); }

engine::Ref<engine::Rigidbody> PhysicsPropObject::GetRigidbody() const {
  RigidBodyState* state = GetState();
  return state ? state->GetRigidbody() : engine::Ref<engine::Rigidbody>();
}

// The action runs inside ReadState, before this returns; rotation leaves as Euler angles because
// the message takes three vectors.
void PhysicsPropObject::SendState() {
  RigidBodyState* state = GetState();
  if (!state) return;
  const ecs::PackedId id = GetId();
  state->ReadState([id](const engine::Ref<engine::GameObject>&, engine::Vector3 position, engine::Quaternion rotation,
                        engine::Vector3 velocity) {
    ObjectRequestHelper::SendPoseA(id, position, rotation.eulerAngles(), velocity);
  });
}

void PhysicsPropObject::SendVectors(engine::Vector3 first, engine::Vector3 second, engine::Vector3 third) {
  ObjectRequestHelper::SendPoseA(GetId(), first, second, third);
}

// Falls back from body to model to the zero vector, so a prop whose view has no body still gets
// its effect at the model.
engine::Vector3 PhysicsPropObject::GetImpactPosition() const {
  if (engine::Ref<engine::Rigidbody> body = GetRigidbody()) return body->position();
  ViewedSceneObject* model = GetViewedModel();
  return model ? model->GetPosition() : engine::Vector3();
}

bool PhysicsPropObject::OnImpact() {
  ViewedSceneObject* model = GetViewedModel();
  if (!model || !model->GetData()) return false;
  battle::CommandCenter::PlayEffect(model->GetData()->GetEffectId17(), GetImpactPosition(),
                                    engine::Quaternion::identity());
  // The effect has already played by now, so a false from here on only means that no sound command
  // went in.
  auto* target = dynamic_cast<battle::ISoundTarget*>(model);
  if (!target) return false;
  return battle::CommandCenter::Submit(
      PlayObjectSoundCommand::Get()->Init(target, platform::SoundEventIds::Get(kImpactSound)));
}

}  // namespace kestrel::world
