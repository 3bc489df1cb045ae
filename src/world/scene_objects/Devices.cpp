/*
 * Runs three kinds of placed device on top of the shared wrapper and model. Two of them build a
 * preview record from the local agent's aim and position, the device's model and the shared
 * tuning. The third turns its addition and removal into trigger zone commands, while its model
 * lists the colliders inside an area filed under the object's id from the first spawn until
 * despawn or destruction. The tuning and the area tally are single static objects, so their values
 * outlive any one device.
 */
#include "world/scene_objects/Devices.h"

#include <algorithm>
#include <typeinfo>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/OwnObjects.h"
#include "battle/volumes/TriggerZoneSet.h"
#include "character/core/Character.h"
#include "character/core/CharacterAgent.h"
#include "config/tables/SceneObjectRules.h"
#include "config/tables/buff_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "core/StateRegistry.h"
#include "settings/BattleSettings.h"
#include "world/GameMain.h"
#include "world/queries/PhysicsQuery.h"
#include "world/scene_objects/ObjectSupport.h"
#include "world/scene_objects/PhysicsObjectUtil.h"

namespace kestrel::world {

using engine::Quaternion;
using engine::Vector3;

DeviceTuning& GetDeviceTuning() {
  static DeviceTuning tuning;
  return tuning;
}

namespace {

/// The parts of the record the local agent gives; false (logged) with a session but no agent.
bool FillFromAgent(ThrowPreviewArgs& args) {
  auto* agent = dynamic_cast<character::CharacterAgent*>(battle::BattleSession::GetLocalAgent());
  if (!agent || !agent->GetCharacterRef()) {
    // Having no session stays silent; only a running battle without a usable agent is logged.
    if (battle::ActiveBattle::GetSession()) Log::Error("Device preview: the battle has no local agent");
    return false;
  }
  const character::Character* c = agent->GetCharacterRef();
  args.eyeOffset = c->GetStateHeight();
  args.aimDirection = c->GetAimDirection();
  args.agentPosition = agent->GetPosition();
  args.velocityZ = c->GetVelocity().z;
  return true;
}

// A model without a view gives null, which callers must handle. A view of another type throws, so
// a wrong pairing of model and view is not mistaken for a missing view.
template <class View>
View* TypedView(const ViewedSceneObject& model) {
  battle::ISceneObjectView* view = model.GetView();
  if (!view) return nullptr;
  auto* typed = dynamic_cast<View*>(view);
  if (!typed) throw std::bad_cast();
  return typed;
}

}  // namespace

// ---- kind 7

StatusDeviceView* StatusDeviceModel::GetTypedView() const { return TypedView<StatusDeviceView>(*this); }

StatusDevice::StatusDevice(ecs::PackedId id, int32_t configId, int32_t team)
    : SceneObjectWrapper(std::make_unique<StatusDeviceModel>(id, support::RowOf(configId), team)) {}

ThrowPreviewArgs StatusDevice::GetPreview() const {
  ThrowPreviewArgs args;
  // Without an agent the whole record stays at its defaults: the device point and the settings are
  // left out too.
  if (!FillFromAgent(args)) return ThrowPreviewArgs{};
  args.devicePoint = devicePoint_;
  if (StatusDeviceModel* model = GetStatusModel()) {
    args.launchPoint = model->GetPosition();
    if (StatusDeviceView* view = model->GetTypedView()) args.previewObject = view->transform();
  }
  args.settings = GetDeviceTuning().devicePreview;
  return args;
}

StatusDevice::Mount StatusDevice::GetMount() {
  const auto& s = settings::BattleSettings::GetInstance().SceneObjectSettings;
  return {s.DeviceMountPosition, s.GetMountRotation()};
}

void StatusDevice::PlayDestroyed() {
  ViewedSceneObject* model = GetViewedModel();
  if (!model || !model->GetData()) return;
  // The fixed turn stands on the right of the product, so it applies in the model's own axes and
  // the effect keeps its angle to the device however the device is turned.
  battle::CommandCenter::PlayEffect(model->GetData()->GetEffectId17(), model->GetPosition(),
                                    model->GetRotation() * Quaternion::Euler(0, 90, -90));
  support::Submit(UpdateDistanceLevelsCommand::Get()->Init(model->GetPosition()));
  support::PlaySoundCommand(model, kDestroyedSound);
}

void StatusDevice::OnRemoved() {
  SceneObjectWrapper::OnRemoved();
  if (Removed.Empty()) return;
  // The handlers are moved out before the raise, so Removed is already empty while they run. A
  // nested or later removal does not call them again, and a handler added during the raise waits
  // for a later removal.
  battle::ContextEvent<> once;
  std::swap(once, Removed);
  once.Raise();
}

// ---- kind 8

AnchoredDeviceView* AnchoredDeviceModel::GetTypedView() const { return TypedView<AnchoredDeviceView>(*this); }

AnchoredDevice::AnchoredDevice(ecs::PackedId id, int32_t configId, int32_t team)
    : SceneObjectWrapper(std::make_unique<AnchoredDeviceModel>(id, support::RowOf(configId), team)) {}

// With the default tuning the index is 1 behind and 0 in front. Motion state 3 behind gives
// {indexBehind, extraSecondBehind}; states other than 1, 2 and 3 leave the extra at 0.
std::pair<int32_t, int32_t> AnchoredDevice::SelectAnchorValues(bool behind, int32_t motionState) {
  const AnchorPreviewSettings& s = GetDeviceTuning().anchorPreview;
  const int32_t index = behind ? s.indexBehind : s.indexFront;
  int32_t extra = 0;
  if (motionState == 1 || motionState == 2) extra = behind ? s.extraFirstBehind : s.extraFirstFront;
  if (motionState == 3) extra = behind ? s.extraSecondBehind : s.extraSecondFront;
  return {index, extra};
}

ThrowPreviewArgs AnchoredDevice::GetPreview() {
  ThrowPreviewArgs args;
  if (!FillFromAgent(args)) return ThrowPreviewArgs{};
  const AnchorPreviewSettings& s = GetDeviceTuning().anchorPreview;
  AnchoredDeviceModel* model = GetAnchoredModel();
  engine::Ref<AnchorSet> anchor = StateRegistry::Get<AnchorSet>(DeviceTuning::kAnchorStateId);
  // Without an anchor set or a model, anchorPoint_ and anchorExtra_ keep what an earlier call or
  // SetAnchorPoint left, and the record below uses that point.
  if (anchor && model) {
    // The set comes from the shared registry and may stand elsewhere, so it is moved onto this
    // model before the side and the anchor pose are asked of it.
    anchor->transform()->SetPosition(model->GetPosition());
    anchor->transform()->SetRotation(model->GetRotation());
    const bool behind = PhysicsQuery::IsPointBehind(*anchor, args.agentPosition);
    auto* agent = dynamic_cast<character::CharacterAgent*>(battle::BattleSession::GetLocalAgent());
    const int32_t motion = agent && agent->GetCharacterRef() ? agent->GetCharacterRef()->GetMotionState() : 0;
    const auto [index, extra] = SelectAnchorValues(behind, motion);
    anchorExtra_ = extra;
    Quaternion rotation;
    PhysicsQuery::GetAnchorPose(*anchor, index, anchorPoint_, rotation);
  }
  args.devicePoint = anchorPoint_;
  if (model) {
    AnchoredDeviceView* view = model->GetTypedView();
    args.previewObject = view ? view->transform() : nullptr;
    // The launch offset turns with the view's transform, not with the model's rotation. Without a
    // view it is added along the world axes.
    const Quaternion turn = args.previewObject ? args.previewObject->rotation() : Quaternion::identity();
    args.launchPoint = model->GetPosition() + turn * s.launchOffset;
  }
  args.settings = s.preview;
  return args;
}

void AnchoredDevice::OnRemoved() {
  // The base removal comes first, so handlers run after it. They stay subscribed, unlike those of
  // StatusDevice.
  SceneObjectWrapper::OnRemoved();
  Removed.Raise();
}

void AnchoredDevice::Remove() {
  AnchoredDeviceModel* model = GetAnchoredModel();
  if (battle::ISceneObjectView* view = model ? model->GetView() : nullptr) view->SetActive(false);
  SubmitRemove();
}

// ---- kind 32

namespace {
// One tally for all area devices; it keeps counting across battles until ResetTally is called.
AreaDevice::Tally areaTally;
}  // namespace

const AreaDevice::Tally& AreaDevice::GetTally() { return areaTally; }
void AreaDevice::ResetTally() { areaTally = {}; }

AreaDevice::AreaDevice(ecs::PackedId id, int32_t configId, int32_t team)
    : SceneObjectWrapper(std::make_unique<AreaDeviceModel>(id, support::RowOf(configId), team)) {}

int32_t AreaDevice::GetZoneValue() const {
  ViewedSceneObject* model = GetViewedModel();
  // Zero also stands for a missing row, and OnAdded still submits its zone command with that
  // value.
  if (!model || !model->GetData()) return 0;
  return config::ZoneIdOf(*model->GetData(), config::ConfigTables::GetBuffTable().get());
}

Quaternion AreaDevice::ZoneRotation() const {
  ViewedSceneObject* model = GetViewedModel();
  // The zone's forward axis follows the model's up axis: an unrotated model gives a zone facing
  // (0, 1, 0).
  return model ? Quaternion::LookRotation(model->GetRotation() * Vector3::up()) : Quaternion::identity();
}

// The area's callbacks capture this model, so the area must go before the model does. After a
// despawn there is no area left and DropArea returns at once.
AreaDeviceModel::~AreaDeviceModel() { DropArea(); }

void AreaDeviceModel::Spawn(const Vector3& position, const Quaternion& rotation) {
  ViewedSceneObject::Spawn(position, rotation);
  if (area_) return;  // filed on the first spawn
  auto keep = [this](const engine::Ref<engine::Collider>& other) {
    // A collider is listed once however often it is reported, and null is ignored.
    if (other && std::find(occupants_.begin(), occupants_.end(), other) == occupants_.end()) occupants_.push_back(other);
  };
  auto drop = [this](const engine::Ref<engine::Collider>& other) { std::erase(occupants_, other); };
  area_ = std::make_unique<TriggerAreaEntry>(GetId(), keep, drop);
  // The registration holds a raw pointer while area_ keeps ownership, so DropArea has to withdraw
  // it before the area is destroyed.
  GameMain::GetInstance().RegisterByKey(area_.get());
}

void AreaDeviceModel::DropArea() {
  if (!area_) return;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // The key is withdrawn only while the context still finds this very area under it. If another
  // entry has taken the id since, that one stays registered.
  if (context && context->FindInteraction(GetId()) == area_.get()) GameMain::GetInstance().UnregisterKey(GetId());
  area_->Release();
  area_.reset();
  occupants_.clear();
}

void AreaDeviceModel::Despawn() {
  DropArea();
  ViewedSceneObject::Despawn();
}

void AreaDevice::OnAdded() {
  SceneObjectWrapper::OnAdded();
  ViewedSceneObject* model = GetViewedModel();
  if (!model) return;
  const Quaternion r = ZoneRotation();
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  const size_t zonesBefore = context ? context->GetTriggerRegistry().Count() : 0;
  support::Submit(AddTriggerZoneCommand::Get()->Init(GetId(), model->GetPosition(), r, GetZoneValue()));
  ++areaTally.added;
  // Counts a zone only if the registry grew during the submit: 3 zones before and 4 after add one,
  // 3 and 3 add none.
  if (context && context->GetTriggerRegistry().Count() > zonesBefore) ++areaTally.zonesHeld;
  battle::CommandCenter::SetActive(model, true);
  if (model->GetData()) battle::CommandCenter::PlayEffect(model->GetData()->GetEffectId17(), model->GetPosition(), r);
}

void AreaDevice::OnRemoved() {
  if (ViewedSceneObject* model = GetViewedModel()) {
    // Built before the base removal, from the model's pose at this moment; a SetPose since the
    // addition can make it differ from the pose the zone was added with.
    support::Submit(RemoveTriggerZoneCommand::Get()->Init(GetId(), model->GetPosition(), ZoneRotation(),
                                                          GetZoneValue()));
  }
  ++areaTally.removed;
  SceneObjectWrapper::OnRemoved();
}

void AreaDevice::SetPose(Vector3 position, Quaternion rotation) {
  PhysicsObjectUtil::SetPoseCommand(GetViewedModel(), position, rotation);
}

// Asked of the client's own objects as the throw routing asks: a device placed just before a death stays its own.
bool AreaDevice::IsOwnedByLocalPlayer() const {
  return battle::OwnObjects::Owns(battle::ActiveBattle::GetSession(), GetId().value);
}

}  // namespace kestrel::world
