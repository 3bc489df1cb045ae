/*
 * Runs a timed scan that turns what the battle camera sees into one report, and turns a prop's
 * view angles along timed steps. A press moves the prop's state machine from idle to scanning;
 * from there the scanning state watches the clock in its updates and returns to idle at the end,
 * on release or when the prop is disabled. The angle steps hold only their targets: what changes
 * lives in the playback passed to them.
 */
#include "character/remote_device/PropUseStates.h"

#include <string>
#include <vector>

#include "battle/BattleManager.h"
#include "battle/RequestSender.h"
#include "battle/audio/BattleAudio.h"
#include "character/core/Character.h"
#include "character/queries/VisibleTargets.h"
#include "character/remote_device/ScanTargets.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

std::vector<battle::RequestSender::CharacterEntry> CollectScanTargets(int32_t excludedTeam) {
  std::vector<TargetBone> found;
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  VisibleTargets::CollectVisibleEnemyBones(found, manager ? manager->mainCamera : nullptr, excludedTeam, nullptr);
  std::vector<battle::RequestSender::CharacterEntry> entries;
  entries.reserve(found.size());
  for (const TargetBone& bone : found)
    entries.push_back({static_cast<uint8_t>(bone.owner->GetCharacterId()), std::to_string(bone.index),
                       bone.GetPosition()});
  return entries;
}

void PropIdleState::OnScanPressed() {
  if (IScanningProp* prop = GetOwner()) prop->GetStateMachine().ChangeState(&prop->GetInUseState());
}

void PropScanState::OnEnter(PropScanStateBase*) {
  duration_ = settings::BattleSettings::GetInstance().CameraPropSettings.ScanDuration;
  start_ = engine::Time::time();
  end_ = start_ + duration_;
  battle::BattleAudio::PlayOnDefault(kScanSound);
}

// The end is tested before the disabled flag, so a prop disabled in the update that passes the end
// still reports.
void PropScanState::OnUpdate() {
  IScanningProp* prop = GetOwner();
  if (!prop) return;
  const float now = engine::Time::time();
  if (now > end_) {
    const std::vector<battle::RequestSender::CharacterEntry> entries = CollectScanTargets(kExcludedTeam);
    const engine::Vector3 angles = prop->GetSensorAngles();
    if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
      sender->SendMessage101(prop->GetScanId(), angles.z, angles.y, entries);
    // An empty list is still sent to the server; only the event depends on someone being found.
    if (!entries.empty()) EventMessenger::Broadcast(EventIds::kValues[kFoundEvent]);
    prop->GetStateMachine().ChangeState(&prop->GetIdleState());
    return;
  }
  // A scan of 4 s begun at 10 shows 0.25 at 11; a zero duration shows full progress instead of
  // dividing by zero.
  prop->SetScanProgress(duration_ > 0 ? (now - start_) / duration_ : 1.0f);
  if (prop->IsDisabled()) OnScanReleased();
}

void PropScanState::OnScanReleased() {
  if (IScanningProp* prop = GetOwner()) prop->GetStateMachine().ChangeState(&prop->GetIdleState());
}

void PropAngleStep::Begin(PropAnglePlayback& p) const {
  p.startA = p.angleA;
  p.startB = p.angleB;
}

void PropAngleStep::Apply(PropAnglePlayback& p) const {
  if (!p.active) return;
  // Begin must have stored the start angles, since this overwrites the current ones. Times 2 to 4
  // with the clock at 3 give t = 0.5.
  const float t = engine::Mathf::InverseLerp(startTime, endTime, p.time);
  p.angleA = engine::Mathf::LerpAngle(p.startA, endAngleA, t);
  p.angleB = engine::Mathf::LerpAngle(p.startB, endAngleB, t);
}

void PropAngleStep::End(PropAnglePlayback& p) const {
  p.angleA = endAngleA;
  p.angleB = endAngleB;
}

}  // namespace kestrel::character
