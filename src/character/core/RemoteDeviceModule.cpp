/*
 * Carries another player's device actions over to the device item, its controller and its body.
 * Each action looks up the device and controller anew and ends early when one it needs is missing.
 * A deployment runs as two timers in a row on the agent's item timer, while sending the device
 * somewhere takes its duration from the agent's timed switch.
 */
#include "character/core/RemoteDeviceModule.h"

#include "battle/commands/CommandCenter.h"
#include "character/core/Equipment.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "core/Log.h"

namespace kestrel::character {

using battle::CommandCenter;

RemoteDeviceModule::RemoteDeviceModule(RemoteCharacterAgent& owner, Equipment& item)
    : RemoteEquipmentModule(owner, item) {
  if (IDeviceItem* device = GetDevice()) {
    device->SetPose({}, engine::Quaternion::identity());
    device->Reset();
  }
}

IDeviceItem* RemoteDeviceModule::GetDevice() const {
  auto* device = dynamic_cast<IDeviceItem*>(&item_);
  if (!device) Log::ErrorFormat("remote device module: item {0} is no device", item_.GetEquipmentId());
  return device;
}

// The controller error is logged only when the device exists, so an item of another class is not
// also reported as lacking a controller.
IDeviceController* RemoteDeviceModule::Controller() const {
  IDeviceItem* device = GetDevice();
  IDeviceController* controller = device ? device->GetController() : nullptr;
  if (device && !controller) Log::ErrorFormat("remote device module: device {0} has no controller", item_.GetEquipmentId());
  return controller;
}

void RemoteDeviceModule::OnPlaced(const PoseRecord& pose) { Deploy(pose, true); }

void RemoteDeviceModule::Deploy(const PoseRecord& pose, bool full) {
  IDeviceItem* device = GetDevice();
  IDeviceController* controller = Controller();
  if (!device || !controller) return;
  // Checked before anything changes: without settings the item does not become the active one and
  // no deployment begins.
  const DeviceSettings* s = device->GetSettings();
  if (!s) {
    Log::ErrorFormat("remote device module: device {0} has no settings", item_.GetEquipmentId());
    return;
  }
  RemoteCharacterAgent* owner = GetOwner();
  owner->SetActiveItem(&item_);
  device->SetPose(pose.GetPosition(), pose.GetRotation());
  if (full) owner->SuspendPoseTimes(true, true);
  controller->BeginDeploy(pose);
  const float active = s->ActiveTime;
  // With a delay of 0.5 and an active time of 3, the deployment ends at 0.5 s and the hiding comes
  // at 3.6 s. The pose is captured by value because the caller's reference need not last that
  // long.
  BattleTimer::Start(owner->ItemTimer(), std::nullopt, s->DeployDelay)
      ->OnComplete([this, owner, device, controller, pose, full, active] {
        controller->EndDeploy(pose);
        if (full) device->Reset();
        BattleTimer::Start(owner->ItemTimer(), std::nullopt, active + 0.1f)->OnComplete([this, device] {
          // The body is asked for when the timer ends, since the device may have none by then.
          if (IDeviceBody* body = device->GetBody()) CommandCenter::SetActive(body, false);
          SetItemActive(false);
        });
      });
}

void RemoteDeviceModule::OnEvent(int32_t code) {
  if (code < 701 || code > 703) return;
  IDeviceItem* device = GetDevice();
  IDeviceController* controller = Controller();
  if (!device || !controller) return;
  if (code == 701) {
    if (!device->IsPrimaryEnabled()) return;
    const DeviceSettings* s = device->GetSettings();
    // The reduction is a fraction: an active time of 10 with 0.2 applies 8. Without settings
    // nothing is applied.
    if (s) controller->ApplyPrimary(s->ActiveTime * (1 - s->PrimaryReduction));
  } else if (code == 702) {
    const DeviceSecondarySettings* s = device->GetSecondarySettings();
    if (s) controller->ApplySecondary(s->Amount * (1 - s->Reduction));
  } else {
    controller->ApplyTertiary();
  }
}

void RemoteDeviceModule::UseOnObject(IRemoteDeviceTarget* object) {
  IDeviceItem* device = GetDevice();
  IDeviceController* controller = Controller();
  if (!device || !controller) return;
  RemoteCharacterAgent* owner = GetOwner();
  owner->SuspendPoseTimes(true, true);
  if (object) {
    if (IDeviceBody* body = device->GetBody()) {
      // The pose is set before the body is shown, so it does not appear at its old place.
      CommandCenter::SetPosition(body, object->GetTargetPosition());
      CommandCenter::SetRotation(body, object->GetTargetRotation());
      CommandCenter::SetActive(body, true);
    }
  }
  // The switch starts first because the value it returns is the move's duration.
  const float x = owner->BeginTimedSwitch(&item_, [controller, object] { controller->ReachTarget(object); });
  controller->MoveTo(object, x);
}

// Unlike UseOnObject, this leaves the body alone and does nothing for a null target.
void RemoteDeviceModule::UseOnTarget(IRemoteDeviceTarget* target) {
  IDeviceController* controller = Controller();
  if (!controller || !target) return;
  RemoteCharacterAgent* owner = GetOwner();
  owner->SuspendPoseTimes(true, true);
  const float x = owner->BeginTimedSwitch(&item_, [controller, target] { controller->ReachTarget(target); });
  controller->MoveTo(target, x);
}

void RemoteDeviceModule::Stop() {
  if (IDeviceController* controller = Controller()) controller->Stop();
  // Runs even without a controller, so the item is hidden either way.
  SetItemActive(false);
}

int32_t RemoteDeviceModule::GetState() const {
  IDeviceController* controller = Controller();
  return controller ? controller->GetState() : 0;
}

}  // namespace kestrel::character
