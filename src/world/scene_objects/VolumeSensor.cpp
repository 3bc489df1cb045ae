/*
 * Runs a sensor device that sits in a mount volume and reacts to characters walking into its
 * trigger box. The model holds the mode, side flag, state and volume, and tells its view about a
 * change after storing it. The view fits the box to the volume, but pose changes just mark the fit
 * as stale, and the next Tick or bounds query does the work. Trigger contacts go from the view to
 * CheckContact, which compares teams and hands other teams' contacts to the character's component.
 * Arming goes through commands that remember the earlier state so they can be run again.
 */
#include "world/scene_objects/VolumeSensor.h"

#include <algorithm>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/audio/BattleAudio.h"
#include "battle/commands/CommandCenter.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "character/items/ToolItems.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "core/ListPool.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "settings/BattleSettings.h"

namespace kestrel::world {

namespace {
const settings::BattleSettings::VolumeSensorGroup& Tuning() {
  return settings::BattleSettings::GetInstance().VolumeSensors;
}
}  // namespace

// ---- CharacterSensorContact

namespace {
// Counts touches over all characters, while touches_ counts those of one component.
int& Touches() {
  static int touches = 0;
  return touches;
}

// Totals shared by all sensors. The mounted field counts mountings made, not sensors mounted now,
// and lastSize holds the latest fit of whichever sensor was fitted last.
struct FitStats {
  int mounted = 0;
  int fits = 0;
  engine::Vector3 lastSize;
};
FitStats& Stats() {
  static FitStats stats;
  return stats;
}
}  // namespace

// Safe to repeat: an object that already has the component keeps it, with its first agent. The tag
// is needed as well as the component, because CheckContact drops untagged objects before it looks
// for one.
void CharacterSensorContact::Attach(character::CharacterAgent& agent) {
  engine::Ref<engine::GameObject> object = agent.gameObject();
  if (!object || object->GetComponent<CharacterSensorContact>()) return;
  object->SetTag(VolumeSensor::kCharacterTag);
  object->AddComponent<CharacterSensorContact>()->agent_ = engine::Ref<character::CharacterAgent>(&agent);
}

// Gives 0 when the agent is gone or has no character, so such a contact counts as another team for
// any sensor whose team is not 0.
int32_t CharacterSensorContact::GetContactTeam() const {
  const character::Character* character = agent_ ? agent_->GetCharacterRef() : nullptr;
  return character ? character->GetTeamId() : 0;
}

int32_t CharacterSensorContact::OnSensorContact(VolumeSensor& sensor) {
  ++touches_;
  ++Touches();
  Log::InfoFormat("the character of team {0} walked into sensor {1} of team {2}", GetContactTeam(),
                  sensor.GetId().ToString(), sensor.GetTeamId());
  return sensor.GetTeamId();
}

int CharacterSensorContact::TotalTouches() { return Touches(); }

std::unique_ptr<engine::Component> CharacterSensorContact::Clone() const {
  // A copied object is no character's until attached.
  return std::make_unique<CharacterSensorContact>();
}

// ---- VolumeSensor

VolumeSensor::~VolumeSensor() {
  // The slot was given a raw pointer to this sensor, so it must be cleared before the sensor goes.
  if (volume_) volume_->GetOccupantSlot().ClearOccupant(this);
  // A device gone without its despawn leaves no entry behind in the battle.
  Unregister();
}

void VolumeSensor::Spawn(const engine::Vector3& position, const engine::Quaternion& rotation) {
  ViewedSceneObject::Spawn(position, rotation);
  const config::PhysicsObjectRow* row = GetData();
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // Tracking needs a row with a nonzero column 10 and a running battle. The flag keeps a second
  // Spawn from adding the sensor twice; a Spawn without a battle leaves it unset, so a later one
  // can still register.
  if (row && row->GetColumn10() != 0 && context && !registered_) {
    context->AddTrackedObject(this);
    registered_ = true;
  }
}

void VolumeSensor::Despawn() {
  Unregister();
  ViewedSceneObject::Despawn();
}

void VolumeSensor::Unregister() {
  if (!registered_) return;
  // The flag drops even if the battle has ended, so Despawn followed by the destructor removes the
  // entry at most once.
  registered_ = false;
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->RemoveTrackedObject(GetId());
}

void VolumeSensor::SetMountVolume(const engine::Ref<MountVolume>& volume) {
  // An equal pointer is not enough; both references must also agree on being valid before the call
  // counts as no change.
  if (volume.get() == volume_.get() && static_cast<bool>(volume) == static_cast<bool>(volume_)) return;
  // The old volume's slot is freed before the new one is taken. Passing an empty reference just
  // unmounts and adds nothing to the mounted count.
  if (volume_) volume_->GetOccupantSlot().ClearOccupant(this);
  volume_ = volume;
  if (volume_) {
    volume_->GetOccupantSlot().SetOccupant(this);
    ++Stats().mounted;
  }
  if (IVolumeSensorView* view = GetReports()) view->OnVolumeChanged();
}

int VolumeSensor::MountedCount() { return Stats().mounted; }

void VolumeSensor::SetMode(int32_t mode) {
  if (mode == mode_) return;
  mode_ = mode;
  if (IVolumeSensorView* view = GetReports()) view->OnModeChanged();
}

void VolumeSensor::SetSideFlag(bool on) {
  if (on == sideFlag_) return;
  sideFlag_ = on;
  if (IVolumeSensorView* view = GetReports()) view->OnSideFlagChanged();
}

// Tells the view of three changes: placed to armed, and armed to either end state. Others, such as
// an end state back to armed, are stored silently.
void VolumeSensor::SetState(int32_t state) {
  if (state == state_) return;
  const int32_t old = state_;
  state_ = state;
  IVolumeSensorView* view = GetReports();
  if (!view) return;
  if (state == kArmed && old == kPlaced) {
    view->OnArmed();
  } else if (state == kEndedB && old == kArmed) {
    view->OnEndedWith5();
  } else if (state == kEndedA && old == kArmed) {
    view->OnEndedWith4();
  }
}

bool VolumeSensor::HasPendingEntry() const {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  return context && context->GetObjectTableB().Find(GetId()) != nullptr;
}

// Refused when the sensor is already armed or has an entry under its id in table B. The pose is
// read now, so the command applies the pose of the request even if the sensor moves before it
// runs.
void VolumeSensor::RequestArm(int32_t state) {
  if (state != kArmed || state_ == kArmed || HasPendingEntry()) return;
  battle::CommandCenter::Submit(SensorArmCommand::Get()->Init(this, GetPosition(), GetRotation()));
}

// Arms from the placed state or either end state. Unlike RequestArm, it carries no pose and does
// not look for a pending entry.
void VolumeSensor::RequestState(int32_t state) {
  if (state != kArmed || !(state_ == kPlaced || state_ == kEndedA || state_ == kEndedB)) return;
  battle::CommandCenter::SetItemStateRef(this, nullptr);
  battle::CommandCenter::Submit(SensorStateCommand::Get()->Init(this));
}

// Returns 0 for anything that is not a character with a contact component. With a sensor of team
// 2, a team 2 character returns 2 at the comparison and no touch is counted; a team 1 character
// goes through OnSensorContact, which counts the touch and also returns 2.
int32_t VolumeSensor::CheckContact(engine::Collider& collider) {
  engine::Ref<engine::GameObject> object = collider.gameObject();
  if (!object || !object->CompareTag(kCharacterTag)) return 0;
  ISensorContact* contact = nullptr;
  // ISensorContact is an interface, so each component is cast in turn and the first match is used;
  // without a match the pointer ends up null.
  for (const auto& component : object->GetComponents<engine::Component>()) {
    if ((contact = dynamic_cast<ISensorContact*>(component.get()))) break;
  }
  if (!contact) return 0;
  const int32_t team = contact->GetContactTeam();
  if (team == GetTeamId()) return team;
  return contact->OnSensorContact(*this);
}

void VolumeSensor::PlayArmSound() {
  if (GetData()) battle::BattleAudio::PlayGroup(GetData()->GetId(), 14, true, GetViewObject());
}

void VolumeSensor::PlayDisarmSound() {
  if (GetData()) battle::BattleAudio::PlayGroup(GetData()->GetId(), 15, false, GetViewObject());
}

VolumeSensorView* VolumeSensor::GetSensorView() const { return dynamic_cast<VolumeSensorView*>(GetView()); }

engine::Bounds VolumeSensor::GetTriggerBounds() const {
  VolumeSensorView* view = GetSensorView();
  return view ? view->GetTriggerBounds() : engine::Bounds();
}

// ---- VolumeSensorItem

VolumeSensor* VolumeSensorItem::GetSpawnData(int32_t index) {
  if (index < 0 || index > kMaxIndex) {
    Log::ErrorFormat("VolumeSensorItem: equipment {0} has no sensor slot {1}", GetEquipmentId(), index);
    return nullptr;
  }
  const auto slot = static_cast<size_t>(index);
  // The list grows on demand, so asking for a high index first leaves the lower slots null until
  // they are asked for.
  if (sensors_.size() <= slot) sensors_.resize(slot + 1);
  // Built once per slot: the id, row and team are those at the first request, and later changes of
  // the owner do not reach the sensor. The index is part of the id, which keeps one item's sensors
  // apart. The row may be null, which Spawn and the sound methods allow for.
  if (!sensors_[slot]) {
    character::Character* owner = GetOwner();
    const uint32_t characterId = owner ? static_cast<uint32_t>(owner->GetCharacterId()) : 0;
    const ecs::PackedId id(PackedIdUtil::Compose(kIdKind, characterId, static_cast<uint32_t>(index), GetSlotId()));
    const config::EquipmentRowB* b = GetConfigB();
    auto table = config::ConfigTables::GetPhysicsObjectTable();
    const config::PhysicsObjectRow* row = b && table ? table->GetRow(b->GetPhysicsObjectId()) : nullptr;
    sensors_[slot] = std::make_unique<VolumeSensor>(id, row, owner ? owner->GetTeamId() : 0);
  }
  return sensors_[slot].get();
}

void RegisterVolumeSensorItem() {
  character::RegisterPlainKind(VolumeSensorItem::kStem, &character::MakeItemOfKind<VolumeSensorItem>);
}

// ---- commands

SensorArmCommand* SensorArmCommand::Init(VolumeSensor* device, engine::Vector3 position,
                                         engine::Quaternion rotation) {
  CharacterCommand::Init(device);
  position_ = position;
  rotation_ = rotation;
  return this;
}

void SensorArmCommand::Execute() {
  VolumeSensor* device = GetTarget();
  if (!device) return;
  // The earlier state is saved first for PrepareReplay. The pose is set before the state because
  // SetState tells the view at once.
  previous_ = device->GetState();
  device->SetPosition(position_);
  device->SetRotation(rotation_);
  device->SetState(VolumeSensor::kArmed);
}

// Puts back the state Execute found; otherwise a second Execute would stop at SetState's equality
// check. The pose needs no restoring, since Execute writes it again.
void SensorArmCommand::PrepareReplay() {
  if (VolumeSensor* device = GetTarget()) device->SetState(previous_);
}

void SensorStateCommand::Execute() {
  VolumeSensor* device = GetTarget();
  if (!device) return;
  previous_ = device->GetState();
  device->SetState(VolumeSensor::kArmed);
}

void SensorStateCommand::PrepareReplay() {
  if (VolumeSensor* device = GetTarget()) device->SetState(previous_);
}

// ---- VolumeSensorView

VolumeSensorView::VolumeSensorView(const VolumeSensorView& other)
    : PhysicsObjectView(other), IVolumeSensorView(other), beam(other.beam) {}

void VolumeSensorView::Awake() {
  PhysicsObjectView::Awake();
  // A list left from an earlier Awake is reused, and emptied either way.
  if (!contacts_) contacts_ = ListPool::Get<std::vector<engine::Ref<engine::Collider>>>();
  contacts_->clear();
  ownTransform_ = transform();
  beamObject_ = beam ? beam->gameObject() : engine::Ref<engine::GameObject>();
}

void VolumeSensorView::Tick() {
  // Several pose changes between ticks cost one fit. The flag is cleared even if RefitTrigger
  // returns early for want of a sensor or volume, so it must be raised again for another try.
  if (refitNeeded_) {
    refitNeeded_ = false;
    RefitTrigger();
  }
  VolumeSensor* sensor = Sensor();
  if (!beamObject_ || !sensor) return;
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  // Without a session the beam is hidden, just as it is outside the sensor's time window.
  const bool show = session && sensor->IsInWindow(session->GetNow());
  if (beamObject_->activeSelf() != show) beamObject_->SetActive(show);
}

// Fits the box to one half of the volume: full width, half depth, and a height from the settings.
// A volume of size 1 by 3 by 0.4 with a trigger height of 2 gives a box of 1 by 2 by 0.2.
void VolumeSensorView::RefitTrigger() {
  VolumeSensor* sensor = Sensor();
  if (!sensor || !sensor->GetMountVolume() || !ownTransform_) return;
  const MountVolume& volume = *sensor->GetMountVolume();
  engine::Ref<engine::BoxCollider> box = GetComponent<engine::BoxCollider>();
  if (!box) {
    box = gameObject()->AddComponent<engine::BoxCollider>();
    box->SetIsTrigger(true);
  }
  const engine::Vector3 size = volume.GetData().GetSize();
  const float height = Tuning().TriggerHeight;
  const engine::Vector3 side =
      sensor->GetSideFlag() ? volume.GetData().GetSidePoint() : volume.GetData().GetOppositeSidePoint();
  // The side point goes from volume space to world space and then into the view's space. Its
  // height is replaced so that an upright box stands on the device: at y 0.5 with height 2, the
  // centre is at 1.5.
  const engine::Vector3 world = volume.transform()->TransformPoint(side);
  const engine::Vector3 local = ownTransform_->InverseTransformPoint(
      {world.x, ownTransform_->position().y + height * 0.5f, world.z});
  // The local z is dropped, which centres the box's depth on the device itself.
  box->SetCenter({local.x, local.y, 0});
  box->SetSize({size.x, height, size.z * 0.5f});
  ++Stats().fits;
  Stats().lastSize = box->size();
  if (beam) {
    beam->SetLocalScale({size.x, 1, 1});
    beam->SetLocalEulerAngles({0, sensor->IsModeOneOrThree() ? 0.0f : 180.0f, 0});
  }
}

// Does any waiting fit first, so a caller that has just moved the sensor need not wait for Tick.
engine::Bounds VolumeSensorView::GetTriggerBounds() {
  if (refitNeeded_) {
    refitNeeded_ = false;
    RefitTrigger();
  }
  engine::Ref<engine::BoxCollider> box = GetComponent<engine::BoxCollider>();
  if (!box) return {};
  // The centre is in world space but the size is along the box's own axes. A box 1 wide and 0.2
  // deep still reports 1 by 0.2 after a quarter turn, so callers must apply the rotation
  // themselves.
  return {box->bounds().center, box->size()};
}

int VolumeSensorView::Fits() { return Stats().fits; }
engine::Vector3 VolumeSensorView::LastFittedSize() { return Stats().lastSize; }

// Before Awake there is no transform, and the configured centre comes back unconverted.
engine::Vector3 VolumeSensorView::GetReferenceCentre() const {
  const engine::Vector3 centre = Tuning().Reference.Center;
  return ownTransform_ ? ownTransform_->TransformPoint(centre) : centre;
}

engine::Vector3 VolumeSensorView::GetReferenceExtents() const { return Tuning().Reference.ToBounds().extents; }

// The base moves the object first, because the fit converts points through its transform.
void VolumeSensorView::SetPosition(const engine::Vector3& position) {
  PhysicsObjectView::SetPosition(position);
  refitNeeded_ = true;
}

void VolumeSensorView::SetRotation(const engine::Quaternion& rotation) {
  PhysicsObjectView::SetRotation(rotation);
  refitNeeded_ = true;
}

void VolumeSensorView::PlayArmFeedback() {
  const engine::Vector3 position = transform()->position();
  battle::EffectSpawner::PlayConfiguredEffect(Tuning().ArmEffectId, position, transform()->rotation());
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) manager->UpdateDistanceLevels(position);
  if (VolumeSensor* sensor = Sensor(); sensor && sensor->GetData()) {
    battle::BattleAudio::PlayGroup(sensor->GetData()->GetId(), 1, true, gameObject());
  }
}

// The half turn is multiplied on the left, so it is about the world's up axis: a yaw of 30 degrees
// becomes 210.
void VolumeSensorView::PlaySideEffect() {
  VolumeSensor* sensor = Sensor();
  if (!sensor) return;
  // The effect faces away from the device.
  battle::EffectSpawner::PlayConfiguredEffect(Tuning().SideEffectId, sensor->GetPosition(),
                                              engine::Quaternion::Euler(0, 180, 0) * sensor->GetRotation());
}

void VolumeSensorView::PlayPoseEffect() {
  battle::EffectSpawner::PlayConfiguredEffect(Tuning().PoseEffectId, transform()->position(), transform()->rotation());
}

void VolumeSensorView::OnTriggerEnter(engine::Collider& other) {
  // Recorded before the team check, so the list holds every collider inside, characters or not.
  if (contacts_) contacts_->push_back(engine::Ref<engine::Collider>(&other));
  if (VolumeSensor* sensor = Sensor()) sensor->CheckContact(other);
}

void VolumeSensorView::OnTriggerExit(engine::Collider& other) {
  if (!contacts_) return;
  auto it = std::find_if(contacts_->begin(), contacts_->end(),
                         [&other](const engine::Ref<engine::Collider>& c) { return c.get() == &other; });
  if (it != contacts_->end()) contacts_->erase(it);
}

void VolumeSensorView::OnDestroy() {
  PhysicsObjectView::OnDestroy();
  if (!contacts_) return;
  // Emptied before it goes back, so the pool keeps no references to colliders.
  contacts_->clear();
  ListPool::Release(std::move(contacts_));
}

void VolumeSensorView::Dispose() {
  // The reference is taken before the base's Dispose so the beam can still be switched off
  // afterwards.
  engine::Ref<engine::GameObject> beamObject = beamObject_;
  PhysicsObjectView::Dispose();
  if (beamObject) beamObject->SetActive(false);
}

void VolumeSensorView::Hide() { gameObject()->SetActive(false); }

std::unique_ptr<engine::Component> VolumeSensorView::Clone() const {
  auto copy = std::unique_ptr<VolumeSensorView>(new VolumeSensorView(*this));
  // The copy must fit its own box, and the cached beam object and transform belong to the source,
  // so they are dropped for Awake to fill in again.
  copy->refitNeeded_ = true;
  copy->beamObject_ = {};
  copy->ownTransform_ = {};
  return copy;
}

void VolumeSensorView::RemapReferences(const engine::CloneMap& map) {
  PhysicsObjectView::RemapReferences(map);
  // Until this runs, the copy's beam is still the source's. Awake has to come later, or it would
  // cache the wrong beam object.
  beam = map.Remap(beam);
}

}  // namespace kestrel::world
