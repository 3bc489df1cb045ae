/*
 * Runs the timed death camera and picks whose view a replay shows. StartSequence copies the
 * character's pose once into the body and schedules Finish; the timer or an earlier direct call to
 * Finish ends the sequence, whichever comes first.
 */
#include "battle/session/ReplayFocus.h"

#include <utility>

#include "battle/BattleContext.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/CameraRig.h"
#include "settings/BattleSettings.h"

namespace kestrel::battle {

DeathCamera::~DeathCamera() {
  // The scheduled call holds a raw this, so it has to be cancelled before the object is gone.
  if (pending_) pending_->Cancelled = true;
}

float DeathCamera::SequenceSeconds() {
  const auto& s = settings::BattleSettings::GetInstance().InterfaceSettings;
  return s.FirstZoomTime + s.SecondZoomTime + s.FreezeHold;
}

void DeathCamera::StartSequence(IBattleCharacter* character, std::function<void()> onEnd) {
  if (pending_) pending_->Cancelled = true;
  character_ = character;
  onEnd_ = std::move(onEnd);
  running_ = true;
  if (character) {
    body.Position = character->GetPosition();
    body.Rotation = character->GetRotation();
  }
  pending_ = DelayedCall::RunCancellable([this] { Finish(); }, SequenceSeconds());
}

void DeathCamera::Finish() {
  if (!running_) return;
  running_ = false;
  if (pending_) pending_->Cancelled = true;
  pending_.reset();
  // The callback is moved out and the state cleared before it runs, so it can start a new sequence
  // without that one being wiped.
  if (auto end = std::exchange(onEnd_, nullptr)) end();
}

void DeathCamera::UpdatePose(CameraPose& pose) {
  pose.position = body.Position;
  pose.rotation = body.Rotation;
}

ICameraTarget* ReplayDirector::GetCameraTarget() {
  if (auto* focus = dynamic_cast<IFocusTarget*>(target_)) {
    if (ICameraTarget* target = focus->GetCameraTarget()) return target;
  }
  return this;
}

}  // namespace kestrel::battle
