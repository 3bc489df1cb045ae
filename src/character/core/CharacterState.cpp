// The character's action, flags, planar vector, exposure, fade, listener,
// and its per-frame update and pose sync.

#include <cmath>

#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/ICharacterView.h"
#include "core/Log.h"
#include "core/ScriptUtil.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
// There is no tolerance: SyncPose uses this to tell its own last result from a pose written
// elsewhere, so even a tiny outside change must count as different.
bool Exactly(const engine::Vector3& a, const engine::Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool IsZero(const engine::Vector3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }
}  // namespace

// There is no equality check, so setting the same record again still notifies. The view and the
// rope window come before the event, so its handlers find both done.
void Character::SetAction(const battle::ActionRecord& record) {
  action_ = record;
  if (view_) view_->OnActionChanged();
  ApplyActionRopeWindow(record.ActionId);
  ActionChanged.Raise();
}

void Character::SetFlagA(bool b) {
  if (b == flagA_) return;
  flagA_ = b;
  if (view_) view_->OnFlagAChanged();
  FlagAChanged.Raise();
}

void Character::SetFlagB(bool b) {
  if (b == flagB_) return;
  flagB_ = b;
  if (view_) view_->OnFlagBChanged();
}

void Character::SetFlagC(bool b) {
  if (b == flagC_) return;
  flagC_ = b;
  if (view_) view_->OnFlagCChanged();
}

void Character::SetActive(bool b) {
  SetFlagB(b);
  // Flag B follows the request alone, while flag A also needs a blockedState_ of 0. Items are
  // refreshed afterwards because Equipment::IsVisible reads flag B from its owner.
  SetFlagA(b && blockedState_ == 0);
  for (const auto& [slot, item] : items_) item->RefreshActiveState();
}

void Character::SetPlanarVector(const engine::Vector2& v) {
  // Compared with the stored vector, not the last one offered: steps of 0.00005 are dropped until
  // their sum leaves the tolerance, so slow changes are not lost.
  if (ScriptUtil::ApproxEqual(v.x, planarVector_.x, 0.0001f) && ScriptUtil::ApproxEqual(v.y, planarVector_.y, 0.0001f)) {
    return;
  }
  if (std::isnan(v.x)) Log::Error("Character: planar vector with a NaN x component");
  planarVector_ = v;
  if (view_) view_->OnPlanarVectorChanged();
  PlanarVectorChanged.Raise();
}

void Character::MarkExposed(bool b) {
  if (!b) return;
  exposed_ = true;
  // Each true call restarts the span: with an ExposureTime of 3, calls at 10 and 12 keep it until
  // 15. Update ends it; passing false does not.
  exposedUntil_ = engine::Time::time() + settings::BattleSettings::GetInstance().CharacterCore.ExposureTime;
}

bool Character::StartFade(bool in, float duration) {
  if (fadeIn_ == in) return false;
  // The fade goes on from the current value, and duration covers the full range: 0.5 gives a rate
  // of 2 per second, so turning back at 0.4 takes 0.2 seconds.
  fadeRate_ = (in ? 1.0f : -1.0f) / duration;
  fadeIn_ = in;
  return true;
}

void Character::UpdateFade() { UpdateFade(engine::Time::deltaTime()); }

void Character::UpdateFade(float deltaTime) {
  // Already at the end the rate points to, so the view is not notified every frame.
  if ((fadeValue_ >= 1 && fadeRate_ >= 0) || (fadeValue_ <= 0 && fadeRate_ <= 0)) return;
  SetFadeValue(engine::Mathf::Clamp01(fadeValue_ + fadeRate_ * deltaTime));
}

void Character::SetFadeValue(float f) {
  fadeValue_ = f;
  if (selected_) selected_->OnFadeChanged(f);
  if (view_) view_->OnFadeChanged();
}

void Character::SetValueF(float v) {
  const float previous = valueF_;
  valueF_ = v;
  ValueFChanged.Raise(previous);
}

void Character::SetListener(engine::Ref<engine::Component> listener) {
  if (listener == listener_) return;
  auto* next = dynamic_cast<ICharacterListener*>(listener.get());
  // A component without the interface leaves the current listener in place; an empty reference
  // passes and detaches it.
  if (listener && !next) {
    Log::ErrorFormat("Character: component '{0}' is no character listener", listener->name());
    return;
  }
  // listener_ is tested too because the plain interface pointer cannot show that its component was
  // destroyed.
  if (listenerInterface_ && listener_) listenerInterface_->OnListenerDetached();
  listener_ = listener;
  listenerInterface_ = next;
  if (next) next->OnListenerAttached(this);
}

void Character::TickListener() {
  if (listenerInterface_ && listener_) listenerInterface_->OnListenerTick();
}

void Character::Update() {
  ReactiveBody::Update();
  if (exposed_ && engine::Time::time() > exposedUntil_) exposed_ = false;
  if (lifeStage_ == 2) lifeTimer_ -= engine::Time::unscaledDeltaTime();
  if (view_) view_->Tick();
  UpdateLean();
  UpdateFade();
  TickListener();
}

void Character::SyncPose() {
  ReactiveBody::SyncPose();
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  const float dt = session ? session->GetFrameStep() : 0.0f;
  const engine::Vector3 position = GetPosition();
  if (session && session->IsLiveOrCatchingUp()) {
    // A frame without time measures nothing: its velocities would be infinite.
    if (dt > 0) {
      battle::CommandCenter::SetVectorA(this, (position - lastPosition_) / dt);
      // DeltaAngle takes the short way round: from 350 to 10 degrees is 20, not -340, which over a
      // 0.05 step gives 400 per second.
      const engine::Vector3 angular(engine::Mathf::DeltaAngle(lastAimAngles_.x, aimAngles_.x) / dt,
                                    engine::Mathf::DeltaAngle(lastAimAngles_.y, aimAngles_.y) / dt,
                                    engine::Mathf::DeltaAngle(lastAimAngles_.z, aimAngles_.z) / dt);
      battle::CommandCenter::SetVectorB(this, angular);
    }
    lastPosition_ = position;
    lastAimAngles_ = aimAngles_;
  } else if (blockedState_ == 0) {
    // The drift's own result becomes the last pose, so an unmoved character keeps drifting.
    if (!positionActive_ && !positionActiveB_ && Exactly(position, lastPosition_) && !IsZero(velocity_)) {
      SetPositionMoveViewPoint(position + velocity_ * dt);
      // Read back after the move, so the next frame's exact comparison holds even if the stored
      // position differs from the sum.
      lastPosition_ = GetPosition();
    }
    if (!aimOffsetActive_ && !aimRotationActive_ && Exactly(aimAngles_, lastAimAngles_) && !IsZero(angularVelocity_)) {
      SetAimRotation(engine::Quaternion::Euler(aimAngles_ + angularVelocity_ * dt));
      lastAimAngles_ = aimAngles_;
    }
  }
  if (view_) view_->OnPoseSynced();
}

}  // namespace kestrel::character
