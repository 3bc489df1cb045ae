/*
 * Replays another player's aiming, deploying and recalling of a placeable device. An optional
 * placement pose drives the preview: each frame shows it at that pose or hides it, and a deploy
 * clears the pose. The derived module adds the timed actions, turns the carried model with the aim
 * and schedules a delayed hide of that model. That hide is held by a handle, which has to be
 * cancelled before the module goes.
 */
#include "character/remote/PlaceableDeviceRemoteModule.h"

#include "battle/DelayedCall.h"
#include "battle/commands/CommandCenter.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/items/PlaceableDeviceController.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "settings/PlaceableDeviceConfig.h"

namespace kestrel::character {

using battle::CommandCenter;

IPlaceableDevice* PlaceableRemoteModule::GetDevice() const {
  auto* device = dynamic_cast<IPlaceableDevice*>(&item_);
  if (!device) Log::ErrorFormat("placeable remote module: item {0} is no placeable device", item_.GetEquipmentId());
  return device;
}

void PlaceableRemoteModule::ShowPreviewAt(const world::PoseRecord* pose) const {
  IPlaceableDevice* device = GetDevice();
  engine::Ref<engine::GameObject> preview = device ? device->GetPreviewObject() : nullptr;
  if (!preview) return;
  // The preview is moved before it is switched on, so it never appears at its previous place.
  if (pose) preview->transform()->SetPositionAndRotation(pose->GetPosition(), pose->GetRotation());
  if (preview->activeSelf() != (pose != nullptr)) preview->SetActive(pose != nullptr);
}

void PlaceableRemoteModule::OnDeploy(const world::PoseRecord& pose) {
  (void)pose;
  stopped_ = false;
  placement_.reset();
  ShowPreviewAt(nullptr);
}

// A null or different object still raises the flag, but the attached one is then kept.
void PlaceableRemoteModule::OnRecall(IPlacedObject* object) {
  stopped_ = true;
  if (object && object == attached_) attached_ = nullptr;
}

void PlaceableRemoteModule::OnFrame(float time) {
  (void)time;
  ShowPreviewAt(placement_ ? &*placement_ : nullptr);
}

void PlaceableRemoteModule::UpdateStates() { OnFrame(engine::Time::time()); }

void PlaceableRemoteModule::Release() {
  stopped_ = true;
  placement_.reset();
  attached_ = nullptr;
  ShowPreviewAt(nullptr);
  RemoteEquipmentModule::Release();
}

namespace {

const settings::PlaceableDeviceConfig* ConfigOf(IPlaceableDevice* device) {
  return device ? device->GetDeviceConfig() : nullptr;
}

}  // namespace

void PlaceableDeviceRemoteModule::OnDeploy(const world::PoseRecord& pose) {
  PlaceableRemoteModule::OnDeploy(pose);
  const settings::PlaceableDeviceConfig* config = ConfigOf(GetDevice());
  // Without a config the action still plays, with a time of 0.
  PlayActionWith(kDeployAction, config ? config->DeployActionTime : 0.0f, 1.0f);
}

void PlaceableDeviceRemoteModule::OnFrame(float time) {
  PlaceableRemoteModule::OnFrame(time);
  if (!GetPlacementPose()) return;
  IPlaceableDevice* device = GetDevice();
  // The model turns with the aim only where it can be turned.
  auto* model = device ? dynamic_cast<battle::IProperty<battle::prop::SetRotation>*>(device->GetCarriedModel()) : nullptr;
  if (model) CommandCenter::SetRotation(model, GetPlacementPose()->GetRotation());
}

void PlaceableDeviceRemoteModule::OnRecall(IPlacedObject* object) {
  (void)object;
  IPlaceableDevice* device = GetDevice();
  const settings::PlaceableDeviceConfig* config = ConfigOf(device);
  const float time = config ? config->RecallActionTime : 0.0f;
  SetItemActive(false);
  PlayActionWith(kRecallAction, time, 1.0f);
  battle::IProperty<battle::prop::SetActive>* model = device ? device->GetCarriedModel() : nullptr;
  if (!model) return;
  // Only the latest recall may hide the model, so an earlier pending hide is dropped first. With a
  // recall time of 1.5 s and a factor of 0.4 the new one falls due after 0.6 s.
  if (hideHandle_) hideHandle_->Cancelled = true;
  // The callback holds a bare model pointer, which is why both Release and the destructor cancel
  // it.
  hideHandle_ = battle::DelayedCall::RunCancellable([model] { CommandCenter::SetActive(model, false); },
                                                    (config ? config->RecallHideFactor : 0.0f) * time);
}

PlaceableDeviceRemoteModule::~PlaceableDeviceRemoteModule() {
  // Covers a module destroyed without a Release before it.
  if (hideHandle_) hideHandle_->Cancelled = true;
}

void PlaceableDeviceRemoteModule::Release() {
  if (hideHandle_) hideHandle_->Cancelled = true;
  hideHandle_ = nullptr;
  PlaceableRemoteModule::Release();
}

}  // namespace kestrel::character
