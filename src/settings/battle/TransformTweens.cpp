/*
 * Starts position, rotation and scale tweens: each function sets the local start value on the
 * transform itself and sends the end value and duration to the command center, addressed by the
 * entity key.
 */
#include "settings/battle/TransformTweens.h"

#include "battle/commands/CommandCenter.h"

namespace kestrel::settings {

void TransformTweens::MoveFromTo(engine::Transform& transform, const ecs::IdIndexPair& key,
                                 const TweenArgs<engine::Vector3>& args) {
  // Written before the command, so the object already stands at From when the tween is requested.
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
