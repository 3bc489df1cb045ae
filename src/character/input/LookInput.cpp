/*
 * Turns the input record into one look delta, scaling the swipe only when there is no direct
 * rotation.
 */
#include "character/input/LookInput.h"

#include <algorithm>

#include "battle/session/InputState.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

engine::Vector2 LookInput::GetDelta(const battle::InputState& input, bool flag, float factorA, float factorB,
                                    float weight) {
  // Neither the sensitivity nor the two factors touch a direct rotation.
  if (input.LookDelta.x != 0 || input.LookDelta.y != 0) return input.LookDelta;
  const auto& values = settings::BattleSettings::GetInstance().CharacterCore.Movement;
  const bool firing = flag || input.Requests[1] || input.Requests[2] || input.Requests[3];
  // The aim weight blends toward the firing set (aimed, it is the firing set).
  const float blend = firing ? 1.0f : std::clamp(weight, 0.0f, 1.0f);
  // With a normal x of 2, a firing x of 1 and a weight of 0.5, s.x is 1.5.
  const engine::Vector2 s = engine::Vector2::Lerp(values.LookSensitivity, values.LookSensitivityFiring, blend);
  const engine::Vector2 swipe = input.GetLookSwipeDelta();
  return {swipe.x * s.x * factorA, swipe.y * s.y * factorB};
}

}  // namespace kestrel::character
