/*
 * Turns a look-pad drag into the frame's turn as sensitivity times gain, axis by axis.
 * ComputeLookDelta leaves early when look is off or the drag is zero, picks the pair through
 * Sensitivity, then takes the linear gain of pan mode 1 or the speed-dependent one. Only the
 * second path touches the shared speed history, and each call that gets that far adds a sample to
 * it.
 */
#include "character/input/LookSensitivity.h"

#include <cmath>

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "core/Log.h"
#include "engine/Mathf.h"
#include "engine/Screen.h"
#include "render/quality/QualityManager.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {

std::function<const LookSensitivity::Player*()>& PlayerSource() {
  static std::function<const LookSensitivity::Player*()> source;
  return source;
}

engine::Vector2 Lerp(engine::Vector2 a, engine::Vector2 b, float t) {
  return {engine::Mathf::Lerp(a.x, b.x, t), engine::Mathf::Lerp(a.y, b.y, t)};
}

engine::Vector2 Sensitivity(int kind, int weaponMode, float mx, float my, float blend, bool zoomed) {
  // The source is asked anew on each call; an empty function or a null result gives zero
  // sensitivity.
  const LookSensitivity::Player* p = PlayerSource() ? PlayerSource()() : nullptr;
  if (!p) return {};
  if (kind == 1) return p->kindOne;
  if (kind == 2) return p->kindTwo;
  if (kind != 0) return {};
  const engine::Vector2 base = zoomed ? p->zoomedBase : p->base;
  const engine::Vector2 target =
      zoomed ? (weaponMode == 0 ? p->zoomedModeZero : p->zoomedModeOne) : (weaponMode == 0 ? p->modeZero : p->modeOne);
  // The multipliers act on the target only, so they do nothing at blend 0. Base 1, target 3,
  // multiplier 0.5 and blend 0.5 give 1.25.
  return Lerp(base, {target.x * mx, target.y * my}, blend);
}

}  // namespace

void LookSensitivity::SetPlayerSource(std::function<const Player*()> source) { PlayerSource() = std::move(source); }

bool LookSensitivity::IsLookEnabled() {
  const battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return !session || session->IsLookInputEnabled();
}

engine::Vector2 LookSensitivity::ComputeLookDelta(int kind, int weaponMode, float multiplierX, float multiplierY,
                                                  float blend, bool zoomed) {
  if (!IsLookEnabled()) return {};
  const battle::InputState& input = battle::InputState::GetInstance();
  const engine::Vector2 look = input.GetLookSwipeDelta();
  // A still pad returns before the speed state is touched, so pauses add no zero samples.
  if (look == engine::Vector2()) return look;
  if (kind == 0 && weaponMode != 0 && weaponMode != 1) {
    if (!modeLogged_) Log::ErrorFormat("look sensitivity: weapon mode {0} is not 0 or 1; mode 0 is used", weaponMode);
    modeLogged_ = true;
    weaponMode = 0;
  }
  const engine::Vector2 s = Sensitivity(kind, weaponMode, multiplierX, multiplierY, blend, zoomed);
  const int height = engine::Screen::height();
  // Both axes are divided by the height, which keeps them on one scale: 108 pixels on a 1080 high
  // screen give 0.1.
  const engine::Vector2 delta = height > 0 ? look / static_cast<float>(height) : engine::Vector2();
  const auto& pan = settings::BattleSettings::GetInstance().DragPanSettings;
  const int mode = pan.GetMode();
  engine::Vector2 g;
  if (mode == 1) {
    g = {delta.x * pan.GetValue(3), delta.y * pan.GetValue(4)};
  } else {
    // The character's look needs mode 2 here; the other kinds take this path in every mode but 1.
    if (kind == 0 && mode != 2) return {};
    const float dt = render::QualityManager::GetInstance().GetFrameInterval();
    if (!(dt > 0)) return {};  // no speed without a frame interval; the state waits for the next frame
    const float k = delta.magnitude() / dt;
    const engine::Vector2 u = delta.normalized();
    const float t = pan.ZeroSpeed, r = pan.ChangeFactor, d = pan.MinChange;
    // A jump must pass both tests against both older samples. With r 2, d 1 and samples 3 and 4, a
    // speed of 10 is a jump (above 6 and 8), but 7 is not.
    const bool jump = std::fabs(k - beforeLast_) > d && std::fabs(k - last_) > d &&
                      ((k > r * beforeLast_ && k > r * last_) || (r * k < beforeLast_ && r * k < last_));
    const bool reset = pan.SmoothingOff || (pan.StartMarksDirty && beforeLast_ < t && last_ < t && k > t) ||
                       (pan.StopMarksDirty && beforeLast_ > t && last_ < t && k < t) || jump;
    // Shifted only now, because the reset tests above need the two older samples.
    beforeLast_ = last_;
    last_ = k;
    smoothed_ = reset ? k : engine::Mathf::Lerp(smoothed_, k, pan.GetValue(1) * dt);
    // The five low and high values: slope, gain x, gain y, minimum and maximum factor.
    float v[5];
    for (int i = 0; i < 5; ++i) v[i] = engine::Mathf::Lerp(pan.GetValue(5 + i), pan.GetValue(10 + i), blend);
    // With slope 0.5, minimum 1 and maximum 3, a speed of 4 gives 2.5, and a speed of 10 gives
    // 5.5, cut to 3.
    const float factor = engine::Mathf::Clamp(v[3] + v[0] * (smoothed_ - v[3]), v[3], v[4]);
    const float step = smoothed_ * dt * factor;
    g = {u.x * step * v[1], u.y * step * v[2]};
  }
  return {s.x * g.x, s.y * g.y};
}

}  // namespace kestrel::character
