// The body height of a motion state: each state has a height and a change of
// state blends the character's state height to it, over a time that depends
// on the state left. Sent through the commander, so it is recorded.

#include "battle/motion/PostureTiming.h"
#include "character/core/CharacterAgent.h"
#include "character/core/CharacterCommander.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
// Used when no branch below picks another time: entering state 3 from state 4 takes 0.2, from
// state 1 a computed transition time.
constexpr float kDefaultTime = 0.2f;
constexpr float kRopeTime = 0.15f;

bool In(int32_t id, std::initializer_list<int32_t> ids) {
  for (int32_t i : ids) {
    if (i == id) return true;
  }
  return false;
}
}  // namespace

// Needs a character. The comparison is exact and covers all three components, so a height with
// sideways parts, such as the operating pose's, differs from (0, h, 0) even when its y equals h.
// While a blend runs its target counts, which keeps a repeated call from restarting it.
bool CharacterAgent::NeedsStateHeight(float h) const {
  const engine::Vector3 v(0, h, 0);
  const engine::Vector3 now = character_->IsBlending(battle::channel::HeightOffsetB{})
                                  ? character_->GetBlendTo(battle::channel::HeightOffsetB{})
                                  : character_->GetStateHeight();
  return v.x != now.x || v.y != now.y || v.z != now.z;
}

// Expects the character to be in the new state already: that state picks the height, and
// `previous` can affect just the duration. Does nothing without a character or commander.
void CharacterAgent::ApplyMotionStateHeight(int32_t previous) {
  if (!character_ || !commander_) return;
  const settings::BattleSettings& s = settings::BattleSettings::GetInstance();
  const int32_t state = character_->GetMotionState();
  // Read at the call, so a change in the middle of a blend is timed from where the body is now.
  const float current = character_->GetStateHeight().y;
  auto transition = [&](int from, int to, float target) {
    return battle::PostureTiming::GetTransitionTime(s, from, to, current, target);
  };
  float target = 0;
  float duration = kDefaultTime;
  if (In(state, {1, 2, 6})) {
    target = s.StandHeight;
    if (In(previous, {22, 3})) duration = transition(previous, 1, target);
  } else if (state == 3) {
    target = s.CrouchHeight;
    if (In(previous, {1, 2, 6, 23, 31})) duration = transition(previous, 3, target);
  } else if (In(state, {4, 5})) {
    target = s.ProneHeight;
  } else if (In(state, {18, 19, 27, 28})) {
    target = s.CharacterCore.RopeBodyOffset;
    duration = kRopeTime;
  } else if (In(state, {22, 32})) {
    // The pair 4 to 3 is fixed here; `previous` plays no part in this branch or the next three.
    target = s.CrouchHeight;
    duration = transition(4, 3, target);
  } else if (In(state, {23, 31})) {
    target = s.StandHeight;
    duration = transition(4, 1, target);
  } else if (In(state, {24, 34})) {
    target = s.ProneHeight;
    duration = transition(3, 4, target);
  } else if (In(state, {25, 33})) {
    target = s.ProneHeight;
    duration = transition(1, 4, target);
  } else if (state >= 42 && state <= 48) {
    target = s.ProneHeight;
    // Tested before the timer starts, so re-entering one of these states does not run the
    // field-of-view progress again.
    if (!NeedsStateHeight(target)) return;
    presenter_->StartTimer(kDefaultTime).BindProgress(s.DefaultFieldOfView, s.DefaultAimFieldOfView);
    commander_->BlendStateHeightToY(kDefaultTime, target);
    return;
  } else {
    // Any other state keeps its height, and a running blend goes on.
    return;
  }
  if (NeedsStateHeight(target)) commander_->BlendStateHeightToY(duration, target);
}

void CharacterAgent::RefreshStateHeight() {
  // Passing the state as its own predecessor gives states 1, 2, 3 and 6 the default time, as none
  // of them lists itself.
  if (character_) ApplyMotionStateHeight(character_->GetMotionState());
}

void CharacterAgent::ApplyStateHeight(float duration) {
  if (!character_ || !commander_) return;
  const float h = settings::BattleSettings::GetInstance().GetTuningValue(static_cast<uint32_t>(character_->GetMotionState()));
  if (NeedsStateHeight(h)) commander_->BlendStateHeightToY(duration, h);
}

// Skips the NeedsStateHeight test, so the height is written even when it already matches.
void CharacterAgent::SnapStateHeight() {
  if (!character_ || !commander_) return;
  commander_->SetStateHeightY(
      settings::BattleSettings::GetInstance().GetTuningValue(static_cast<uint32_t>(character_->GetMotionState())));
}

}  // namespace kestrel::character
