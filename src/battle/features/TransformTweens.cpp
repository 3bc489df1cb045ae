/*
 * Thin entry points between scene objects and the tween commands, plus single-entity steps of the
 * blend and request systems. The from-to calls place the object and then submit a tween through
 * the command centre, the Send calls submit the matching stop, and the step calls all go through
 * one guarded template.
 */
#include "battle/features/TransformTweens.h"

#include "battle/commands/CommandCenter.h"
#include "battle/commands/ComponentCommands.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/instances/GameComponents.h"

namespace kestrel::settings {

namespace {
// One step of the generic system S for an entity carrying its component C and a key.
template <class S, class C>
void StepOne(ecs::EntityId entity) {
  // Liveness is tested first, so the component lookups run only for a live entity. Both the tween
  // component and the key are required, because ExecuteWith takes both.
  if (!ecs::EntityWorldHost::IsAlive(entity) || !ecs::EntityWorldHost::HasComponent<C>(entity) ||
      !ecs::EntityWorldHost::HasComponent<ecs::IdIndexPair>(entity)) {
    return;
  }
  // One system object per template instantiation, built on the first entity that passes the checks
  // and reused by later calls.
  static S system;
  system.ExecuteWith(entity, ecs::EntityWorldHost::GetComponentValue<C>(entity),
                     ecs::EntityWorldHost::GetComponentValue<ecs::IdIndexPair>(entity));
}
}  // namespace

void TransformTweens::SendPositionCommand(ecs::PackedId id, int32_t index) {
  battle::CommandCenter::StopLocalPositionTween(ecs::IdIndexPair(id, index));
}
void TransformTweens::SendRotationCommand(ecs::PackedId id, int32_t index) {
  battle::CommandCenter::StopLocalRotationTween(ecs::IdIndexPair(id, index));
}
void TransformTweens::SendScaleCommand(ecs::PackedId id, int32_t index) {
  battle::CommandCenter::StopLocalScaleTween(ecs::IdIndexPair(id, index));
}

void TransformTweens::AdvancePositionTween(ecs::EntityId entity) {
  StepOne<battle::LocalPositionBlendSystem, ecs::LocalPositionTween>(entity);
}
void TransformTweens::AdvanceRotationTween(ecs::EntityId entity) {
  StepOne<battle::LocalRotationBlendSystem, ecs::LocalRotationTween>(entity);
}
void TransformTweens::StartPositionRequest(ecs::EntityId entity) {
  StepOne<battle::LocalPositionRequestSystem, ecs::LocalPositionTweenRequest>(entity);
}

void TransformTweens::MoveFromTo(engine::Transform& transform, const ecs::IdIndexPair& key,
                                 const TweenArgs<engine::Vector3>& args) {
  // Has to precede the command, because the tween starts from the current local value: with From
  // 0, To 10 and the object at 4, the reverse order could blend from 4. The jump happens even if
  // the command is then refused.
  transform.SetLocalPosition(args.From);
  battle::CommandCenter::TweenLocalPosition(key, args.To, args.Duration);
}

void TransformTweens::RotateFromTo(engine::Transform& transform, const ecs::IdIndexPair& key,
                                   const TweenArgs<engine::Quaternion>& args) {
  transform.SetLocalRotation(args.From);
  battle::CommandCenter::TweenLocalRotation(key, args.To, args.Duration);
}

void TransformTweens::ScaleFromTo(engine::Transform& transform, const ecs::IdIndexPair& key,
                                  const TweenArgs<engine::Vector3>& args) {
  transform.SetLocalScale(args.From);
  battle::CommandCenter::TweenLocalScale(key, args.To, args.Duration);
}

}  // namespace kestrel::settings
