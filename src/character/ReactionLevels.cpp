/*
 * Picks a reaction level by distance, marks it on the body and clears the mark once the level's
 * clip has run out. Starting and advancing a level use the same clip lookup, so a level without a
 * clip does neither.
 */
#include "character/ReactionLevels.h"

#include "battle/manager/CameraShakeSettings.h"
#include "engine/AnimationClip.h"
#include "engine/Time.h"

namespace kestrel::character {

namespace {
const battle::CameraShakeSettings* Settings(const battle::CameraShakeSettings* given) {
  return given ? given : battle::CameraShakeSettings::GetInstance();
}
/// The level's clip, or null without one (levels outside 1 to 3 have none).
const engine::AnimationClip* ClipOf(const battle::CameraShakeSettings* settings, int level) {
  if (!settings || level < 1 || level > static_cast<int>(settings->ShakeClips.size())) return nullptr;
  return settings->ShakeClips[static_cast<size_t>(level - 1)].get();
}
}  // namespace

void ReactionLevels::SetReactionLevel(ReactiveBody& body, int level, const battle::CameraShakeSettings* settings) {
  if (!ClipOf(Settings(settings), level)) return;
  body.SetReactionIndex(level);
  body.SetReactionTime(0);
}

void ReactionLevels::UpdateDistanceLevel(ReactiveBody& body, const engine::Vector3& point,
                                         const battle::CameraShakeSettings* settings) {
  const battle::CameraShakeSettings* s = Settings(settings);
  if (!s) return;
  const float d = engine::Vector3::Distance(point, body.GetPosition());
  // With thresholds 5, 10 and 20, a distance of 7 gives level 2, while exactly 5 fails all three
  // tests and leaves a running reaction alone.
  if (d < s->NearDistance) SetReactionLevel(body, 1, s);
  else if (s->NearDistance < d && d < s->MiddleDistance) SetReactionLevel(body, 2, s);
  else if (s->MiddleDistance < d && d < s->FarDistance) SetReactionLevel(body, 3, s);
}

void ReactionLevels::UpdateReaction(ReactiveBody& body, const battle::CameraShakeSettings* settings) {
  // The qualified call takes MotionBody's step without virtual dispatch; a body whose own Update
  // led here would otherwise recurse. It runs even at level 0.
  body.MotionBody::Update();
  const int level = body.GetReactionIndex();
  if (level == 0) return;
  const engine::AnimationClip* clip = ClipOf(Settings(settings), level);
  if (!clip) return;
  body.SetReactionTime(body.GetReactionTime() + engine::Time::deltaTime());
  if (body.GetReactionTime() > clip->length()) {
    body.SetReactionIndex(0);
    body.SetReactionTime(0);
  }
}

}  // namespace kestrel::character
