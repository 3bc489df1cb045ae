/*
 * Runs a body's reaction to something near it: a distance or a direct call picks a level, and
 * UpdateReaction ages that level by the frame time until its clip's length is passed.
 */
#include "character/core/MotionBody.h"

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
  // Levels count from 1 and the list from 0: level 3 reads entry 2, and a list of two clips gives
  // null for it.
  if (!settings || level < 1 || level > static_cast<int>(settings->ShakeClips.size())) return nullptr;
  return settings->ShakeClips[static_cast<size_t>(level - 1)].get();
}
ReactiveBody::Tally& MutableTally() {
  static ReactiveBody::Tally tally;
  return tally;
}
}  // namespace

const ReactiveBody::Tally& ReactiveBody::GetTally() { return MutableTally(); }

void ReactiveBody::SetReactionLevel(int level, const battle::CameraShakeSettings* settings) {
  if (!ClipOf(Settings(settings), level)) return;
  reaction_.level = level;
  // The zero time also marks the level as not yet stepped, which UpdateReaction counts as a start.
  reaction_.time = 0;
}

void ReactiveBody::UpdateDistanceLevel(const engine::Vector3& point, const battle::CameraShakeSettings* settings) {
  const battle::CameraShakeSettings* s = Settings(settings);
  if (!s) return;
  const int level = s->StrictLevelOf(engine::Vector3::Distance(point, GetPosition()));
  // Level 0 leaves a running reaction to finish instead of cancelling it.
  if (level != 0) SetReactionLevel(level, s);
}

void ReactiveBody::UpdateReaction(const battle::CameraShakeSettings* settings) {
  MotionBody::Update();
  if (reaction_.level == 0) return;
  const engine::AnimationClip* clip = ClipOf(Settings(settings), reaction_.level);
  // Without a clip the level and time stay put.
  if (!clip) return;
  if (reaction_.time == 0) {
    ++MutableTally().started;
    MutableTally().lastLevel = reaction_.level;
  }
  reaction_.time += engine::Time::deltaTime();
  if (reaction_.time > clip->length()) {
    reaction_ = {};
    ++MutableTally().finished;
  }
}

}  // namespace kestrel::character
