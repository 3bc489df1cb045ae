/*
 * Runs two kinds of placed device that can be taken back: one with a switchable part and status
 * sounds, and one that claims a zone. Each wrapper owns a model, reaches the view through it, and
 * fills the input for the get-back check from the local agent, the model's pose and a stand
 * position. The zone model files pooled colliders with a process-wide sink on spawn and withdraws
 * them on despawn or destruction. Separately, the zone view registers a spherical area while
 * enabled. Both wrappers announce their removal once.
 */
#include "world/scene_objects/PlacedDevices.h"

#include <map>
#include <typeinfo>

#include "battle/audio/BattleAudio.h"
#include "character/core/Character.h"
#include "config/tables/physics_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "core/StateRegistry.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "settings/BattleSettings.h"
#include "world/queries/PhysicsQuery.h"
#include "world/scene_objects/ObjectSupport.h"

namespace kestrel::world {

using engine::Quaternion;
using engine::Vector3;

namespace {
/// The first removal tells its subscribers; later ones, and later subscribers, hear nothing.
void RaiseOnce(battle::ContextEvent<>& event, bool& raised) {
  // Clearing here also drops anyone who subscribed after the first raise.
  if (raised) return event.Clear();
  raised = true;
  battle::ContextEvent<> once;
  // The subscribers are moved out before the call, so a handler may subscribe or trigger another
  // removal without changing the list being walked; raised is already set, so such a nested call
  // only clears.
  std::swap(once, event);
  once.Raise();
}
}  // namespace

// ---- kind 24

std::unique_ptr<engine::Component> PlacedDeviceView::Clone() const {
  return std::unique_ptr<PlacedDeviceView>(new PlacedDeviceView(*this));
}

// The copy constructor leaves switchPart pointing at the source's object; without the remap, a
// copy would switch the part of the object it was cloned from.
void PlacedDeviceView::RemapReferences(const engine::CloneMap& map) {
  PhysicsObjectView::RemapReferences(map);
  switchPart = map.Remap(switchPart);
}

// Without a row the lift is 0 and the icon sits at the device itself; with a column value of 1.5,
// a device at height 2 gets its icon at 3.5.
engine::Vector3 PlacedDeviceModel::GetIconPosition() const {
  const config::PhysicsObjectRow* row = GetData();
  return GetPosition() + engine::Vector3::up() * (row ? row->GetColumn23() : 0.0f);
}

engine::Vector3 PlacedDeviceModel::GetModelPosition() const {
  const config::PhysicsObjectRow* row = GetData();
  return GetPosition() + engine::Vector3::up() * (row ? row->GetColumn24() : 0.0f);
}

// Only the low byte of the owner is kept: an owner of 0x103 gives 3.
int PlacedDeviceModel::GetTeamId() const { return static_cast<int>(PackedIdUtil::GetOwner(GetId().value) & 0xFF); }

PlacedDeviceWrapper::PlacedDeviceWrapper(ecs::PackedId id, int32_t configId, int32_t team)
    : SceneObjectWrapper(std::make_unique<PlacedDeviceModel>(id, support::RowOf(configId), team)) {}

// Returns the zero input without a local agent or model. The stand position is whatever
// SetStandPos stored last; nothing here computes it, unlike in the zone device.
GetBackCheckInput PlacedDeviceWrapper::GetGetBackCheckInput() const {
  std::optional<GetBackCheckInput> input = GetBackCheckInput::ForLocalAgent("PlacedDevice");
  PlacedDeviceModel* model = GetDeviceModel();
  if (!input || !model) return GetBackCheckInput::Zero();
  input->StandPos = standPos_;
  input->TargetPos = model->GetPosition();
  IDeviceView* view = model->GetDeviceView();
  input->GetbackCheckTrans = view ? view->GetCheckTransform() : nullptr;
  return *input;
}

// Does nothing when the model, the view or the part is missing, so callers needn't check, even
// before a view exists.
void PlacedDeviceWrapper::ShowSwitchPart(bool on) const {
  PlacedDeviceModel* model = GetDeviceModel();
  IDeviceView* view = model ? model->GetDeviceView() : nullptr;
  if (engine::Ref<engine::GameObject> part = view ? view->GetSwitchPart() : nullptr) part->SetActive(on);
}

void PlacedDeviceWrapper::SubmitSpawn(const Vector3& position, const Quaternion& rotation) {
  SceneObjectWrapper::SubmitSpawn(position, rotation);
  ShowSwitchPart(false);
}

void PlacedDeviceWrapper::PlayImpact() {
  SceneObjectWrapper::PlayImpact();
  if (PlacedDeviceModel* model = GetDeviceModel(); model && model->GetData()) {
    battle::BattleAudio::PlayGroup(model->GetData()->GetId(), kPlacedSoundKind, false, ViewObject());
  }
  ShowSwitchPart(false);
}

void PlacedDeviceWrapper::ShowPart() {
  ShowSwitchPart(true);
  if (PlacedDeviceModel* model = GetDeviceModel(); model && model->GetData()) {
    battle::BattleAudio::PlayGroup(model->GetData()->GetId(), kShowSoundKind, false, ViewObject());
  }
}

void PlacedDeviceWrapper::PlayDestroyed() {
  PlacedDeviceModel* model = GetDeviceModel();
  // Without a row nothing below happens, including the hiding of the part.
  if (!model || !model->GetData()) return;
  battle::BattleAudio::PlayGroup(model->GetData()->GetId(), kPlacedSoundKind, false, ViewObject());
  // The fixed turn is multiplied on the right, so it applies in the device's own frame and the
  // effect tilts with the device.
  battle::CommandCenter::PlayEffect(model->GetData()->GetEffectId17(), model->GetPosition(),
                                    model->GetRotation() * Quaternion::Euler(0, 90, -90));
  support::Submit(UpdateDistanceLevelsCommand::Get()->Init(model->GetPosition()));
  support::PlaySoundCommand(model, kDestroyedSound);
  ShowSwitchPart(false);
}

void PlacedDeviceWrapper::Remove() {
  ShowSwitchPart(false);
  SubmitRemove();
}

void PlacedDeviceWrapper::OnRemoved() {
  SceneObjectWrapper::OnRemoved();
  RaiseOnce(Removed, removedRaised_);
}

// ---- kind 29

namespace {
const settings::BattleSettings::ZoneDeviceGroup& ZoneTuning() {
  return settings::BattleSettings::GetInstance().ZoneDevices;
}

// One sink serves every zone model. It may stay empty, which is why each use tests its function
// first.
ZoneDeviceModel::ZoneSink& Sink() {
  static ZoneDeviceModel::ZoneSink sink;
  return sink;
}
}  // namespace

void ZoneDeviceModel::SetZoneSink(ZoneSink sink) { Sink() = std::move(sink); }

// Covers a model destroyed without a despawn; after a despawn the flag and volume are already
// cleared and this does nothing.
ZoneDeviceModel::~ZoneDeviceModel() { DropVolume(); }

namespace {
/// A pooled collider keeps the pose its last user gave its object: the zone's shapes are set in world space.
/// They only answer whether a point is inside: solid, they would shove everyone within 5 m out of the zone
/// and stop shots through it.
template <class T>
engine::Ref<T> PooledAtOrigin() {
  engine::Ref<T> collider = battle::ColliderPool::Get<T>();
  collider->SetIsTrigger(true);
  collider->transform()->SetPosition(Vector3());
  collider->transform()->SetRotation(Quaternion::identity());
  return collider;
}
}  // namespace

// World coordinates go straight into the collider centres, which works only because the pooled
// objects were reset to the origin without rotation. For a position of (2, 1, 3) the centre is (2,
// 1.4, 3), and the box covers x from -3 to 7 and y from -0.2 to 3.
std::shared_ptr<battle::CompositeVolume> ZoneDeviceModel::BuildZoneColliders(Vector3 position) {
  const Vector3 centre = position + Vector3::up() * kCentreLift;
  auto capsule = PooledAtOrigin<engine::CapsuleCollider>();
  capsule->SetCenter(centre);
  capsule->SetRadius(kCapsuleRadius);
  capsule->SetHeight(kCapsuleHeight);
  auto box = PooledAtOrigin<engine::BoxCollider>();
  box->SetCenter(centre);
  box->SetSize({10, 3.2f, 10});
  auto volume = std::make_shared<battle::CompositeVolume>();
  volume->AddPart(capsule);
  volume->AddPart(box);
  return volume;
}

void ZoneDeviceModel::Spawn(const Vector3& position, const Quaternion& rotation) {
  ViewedSceneObject::Spawn(position, rotation);
  // A second spawn without a despawn between still runs the base spawn, but the zone stays where
  // the first one put it.
  if (filed_) {
    Log::ErrorFormat("ZoneDevice: object {0} has its zone already; the first stays", GetId().ToString());
    return;
  }
  std::shared_ptr<battle::CompositeVolume> volume = BuildZoneColliders(GetPosition());
  const ZoneEntry entry{volume, GetId(), GetTeamId()};
  // On refusal the colliders go back at once, as no one else will keep them. filed_ stays false,
  // so a later DropVolume can't remove the entry that already holds this id.
  if (Sink().add && !Sink().add(entry)) {
    Log::ErrorFormat("ZoneDevice: the battle has a zone for {0} already; the first stays", GetId().ToString());
    volume->ReleaseParts();
    return;
  }
  volume_ = volume;
  // Set even when no sink is installed, so the guard against a second zone works there too.
  filed_ = true;
}

void ZoneDeviceModel::DropVolume() {
  // The battle's zones give the parts back when they drop the entry; without them the model does.
  if (filed_ && Sink().remove) Sink().remove(GetId());
  filed_ = false;
  if (volume_) volume_->ReleaseParts();
  volume_.reset();
}

void ZoneDeviceModel::Despawn() {
  DropVolume();
  ViewedSceneObject::Despawn();
}

ZoneDeviceWrapper::ZoneDeviceWrapper(ecs::PackedId id, int32_t configId, int32_t team)
    : SceneObjectWrapper(std::make_unique<ZoneDeviceModel>(id, support::RowOf(configId), team)) {}

GetBackCheckInput ZoneDeviceWrapper::GetGetBackCheckInput() const {
  std::optional<GetBackCheckInput> input = GetBackCheckInput::ForLocalAgent("ZoneDevice");
  ZoneDeviceModel* model = GetZoneModel();
  if (!input || !model) return GetBackCheckInput::Zero();
  const settings::BattleSettings::ZoneDeviceGroup& tuning = ZoneTuning();
  // The anchor set is looked up by one fixed id, so all zone devices use the same one; it must be
  // moved onto this device before the side test and the anchor pose are read. Without a set, the
  // previous stand position is kept.
  if (engine::Ref<AnchorSet> anchors = StateRegistry::Get<AnchorSet>(kAnchorStateId)) {
    anchors->transform()->SetPosition(model->GetPosition());
    anchors->transform()->SetRotation(model->GetRotation());
    const bool behind = PhysicsQuery::IsPointBehind(*anchors, input->CharPos);
    Quaternion rotation;
    PhysicsQuery::GetAnchorPose(*anchors, behind ? tuning.AnchorBehind : tuning.AnchorFront, standPos_, rotation);
  }
  input->CheckData = GetBackCheckData::Of(tuning.GetBackCheck);
  input->StandPos = standPos_;
  engine::Ref<engine::GameObject> view = model->GetViewObject();
  input->GetbackCheckTrans = view ? view->transform() : nullptr;
  const Quaternion turn = input->GetbackCheckTrans ? input->GetbackCheckTrans->rotation() : Quaternion::identity();
  // The box centre is local to the view, so it's turned before being added, and CheckData must be
  // filled first. Unrotated, a centre of (0, 0.5, 0) on a device at (4, 0, 2) gives (4, 0.5, 2).
  input->TargetPos = model->GetPosition() + turn * input->CheckData.GetBackCheckBox.center;
  return *input;
}

namespace {
struct Areas {
  std::map<int32_t, DeviceAreaService::Area> areas;
  int32_t last = 0;
};
Areas& AreaTable() {
  static Areas table;
  return table;
}
}  // namespace

int32_t DeviceAreaService::Register(Vector3 centre, float radiusSq) {
  Areas& t = AreaTable();
  // The counter is raised before use, so handles start at 1 and 0 can mean "no area" in the view.
  // Clear leaves the counter alone, so old handles aren't handed out again.
  t.areas[++t.last] = Area{centre, radiusSq};
  return t.last;
}

void DeviceAreaService::Unregister(int32_t handle) { AreaTable().areas.erase(handle); }

// The pointer leads into the map: it stays valid while other areas come and go, but not past the
// removal of its own.
const DeviceAreaService::Area* DeviceAreaService::Find(int32_t handle) {
  auto it = AreaTable().areas.find(handle);
  return it == AreaTable().areas.end() ? nullptr : &it->second;
}

size_t DeviceAreaService::Count() { return AreaTable().areas.size(); }

void DeviceAreaService::Clear() { AreaTable().areas.clear(); }

void ZoneDeviceView::OnEnable() {
  PhysicsObjectView::OnEnable();
  const float r = ZoneTuning().Area.Radius;
  // The centre is read once, at enabling. The radius is stored squared, so 3 becomes 9 and can be
  // compared with a squared distance without a root.
  if (areaHandle_ == 0) areaHandle_ = DeviceAreaService::Register(transform()->position(), r * r);
}

void ZoneDeviceView::OnDisable() {
  if (areaHandle_ != 0) DeviceAreaService::Unregister(areaHandle_);
  areaHandle_ = 0;
  PhysicsObjectView::OnDisable();
}

std::unique_ptr<engine::Component> ZoneDeviceView::Clone() const {
  auto copy = std::unique_ptr<ZoneDeviceView>(new ZoneDeviceView(*this));
  // A copied handle would keep the clone from registering its own area, and disabling the clone
  // would remove the source's.
  copy->areaHandle_ = 0;
  return copy;
}

void ZoneDeviceView::RemapReferences(const engine::CloneMap& map) {
  PhysicsObjectView::RemapReferences(map);
  partA = map.Remap(partA);
  partB = map.Remap(partB);
}

// A missing model or view gives null, but a view of another type throws, so a wrongly set up
// prefab isn't mistaken for a view that hasn't arrived.
ZoneDeviceView* ZoneDeviceWrapper::ZoneView() const {
  ZoneDeviceModel* model = GetZoneModel();
  battle::ISceneObjectView* view = model ? model->GetView() : nullptr;
  if (!view) return nullptr;
  auto* typed = dynamic_cast<ZoneDeviceView*>(view);
  if (!typed) throw std::bad_cast();
  return typed;
}

engine::Ref<engine::GameObject> ZoneDeviceWrapper::GetViewPartA() const {
  ZoneDeviceView* view = ZoneView();
  return view ? view->partA : nullptr;
}

engine::Ref<engine::GameObject> ZoneDeviceWrapper::GetViewPartB() const {
  ZoneDeviceView* view = ZoneView();
  return view ? view->partB : nullptr;
}

void ZoneDeviceWrapper::OnRemoved() {
  SceneObjectWrapper::OnRemoved();
  RaiseOnce(Removed, removedRaised_);
}

}  // namespace kestrel::world
