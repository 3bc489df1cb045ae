/*
 * Takes a scene object from its item model's pose, through registration with the battle and the
 * marker registry, to removal, tracking progress in one integer state. ItemViewBinder::Bind leaves
 * a view switched off in state 1, and Activate is a separate, later call. The model must be set
 * before either step, since both the pose and the config row come from it. The operable variant
 * also builds a mounted weapon from chained table rows and copies each pose it is given into its
 * operate pose. ItemViewBinder::Remove submits the view's pose to the model before the state
 * changes and the registrations are undone.
 */
#include "world/scene_objects/SceneObjectView.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "battle/BattleContext.h"
#include "battle/audio/BattleAudio.h"
#include "battle/commands/CommandCenter.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/Character.h"
#include "character/core/CharacterAgent.h"
#include "config/ConfigTables.h"
#include "config/tables/buff_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "core/Log.h"
#include "core/NumericCast.h"
#include "engine/GameObject.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::world {

using engine::Quaternion;
using engine::Vector3;

std::string SceneObjectViewMarker::GetIconPath() const { return config_ ? config_->GetAssetPathC() : std::string(); }

SceneObjectView::SceneObjectView() : buffs_(std::make_unique<battle::BuffSet>()) {}

// A copy takes over only the base component and extraValue_. It has its own empty buff set and no
// model, id, row or tracked flag, so it must be bound like a new view, and releasing it cannot
// drop the source's tracked entry.
SceneObjectView::SceneObjectView(const SceneObjectView& other)
    : engine::Behaviour(other), extraValue_(other.extraValue_), buffs_(std::make_unique<battle::BuffSet>()) {}

SceneObjectView::~SceneObjectView() = default;

std::unique_ptr<engine::Component> SceneObjectView::Clone() const {
  // The copy constructor is protected, so std::make_unique could not call it.
  return std::unique_ptr<SceneObjectView>(new SceneObjectView(*this));
}

void SceneObjectView::Awake() {
  // This is the default anchor: while it is unset, GetAnchorPoint returns the zero vector unless a
  // subclass supplies another transform.
  cachedTransform_ = transform();
  solidColliders_.clear();
  for (const engine::Ref<engine::Collider>& c : GetComponentsInChildren<engine::Collider>(true)) {
    // Triggers are left out, so SwitchColliders never turns them on or off.
    if (c && !c->isTrigger()) solidColliders_.push_back(c);
  }
}

const config::PhysicsObjectRow* SceneObjectView::GetConfig() {
  // A missing model, table or row leaves config_ null, so the next call tries again; a row once
  // found is kept.
  if (!config_ && model_) {
    auto table = config::ConfigTables::GetPhysicsObjectTable();
    config_ = table ? table->GetRow(model_->GetConfigId()) : nullptr;
  }
  return config_;
}

void SceneObjectView::SetState(int state) {
  // Setting the same state again is silent, so removing a view twice with kind 1 plays its effect
  // once.
  if (state == state_) return;
  const int old = state_;
  // Stored before the hook runs, so GetState already gives the new state inside OnStateChanged.
  state_ = state;
  OnStateChanged(old, state);
}

void SceneObjectView::Init() {
  if (model_) {
    // The setters are virtual: for an operable view this call also fills the operate pose. Without
    // a model the view keeps its pose but still reaches kPosed.
    SetPosition(model_->GetPosition());
    SetRotation(model_->GetRotation());
  }
  SetState(kPosed);
}

void SceneObjectView::Activate() {
  SetState(kActive);
  const config::PhysicsObjectRow* row = GetConfig();
  if (!row) {
    // Nothing to say whether it is tracked or marked: it stays unregistered.
    Log::ErrorFormat("SceneObjectView: object {0} has no physics-object row; it is not registered", id_.ToString());
    return;
  }
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // tracked_ is set only after a real registration, so a second Activate adds nothing and Release
  // removes only what was added.
  if (row->GetColumn10() != 0 && context && !tracked_) {
    context->AddTrackedObject(this);
    tracked_ = true;
  }
  // CreateMarker gives null for a row with an empty asset path B, and that null is what gets
  // passed on here.
  SceneObjectMarkerRegistry::GetInstance().Add(id_, CreateMarker());
}

void SceneObjectView::Release() {
  if (tracked_) {
    if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->RemoveTrackedObject(id_);
    // Cleared even when no battle is running, so a later Activate can register the view again.
    tracked_ = false;
  }
  SceneObjectMarkerRegistry::GetInstance().Remove(id_);
}

// The anchors and owner slot are worked out now and stored by value, so later movement of the view
// does not reach the marker. The slot is 0 when there is no model or no owner.
std::shared_ptr<SceneObjectMarker> SceneObjectView::CreateMarker() {
  const config::PhysicsObjectRow* row = GetConfig();
  if (!row || row->GetAssetPathB().empty()) return nullptr;
  int ownerSlot = 0;
  if (character::Character* owner = model_ ? model_->GetOwnerCharacter() : nullptr) {
    ownerSlot = owner->GetCharacterId();
  }
  return std::make_shared<SceneObjectViewMarker>(this, GetMarkerAnchorA(), GetMarkerAnchorB(), ownerSlot, row);
}

// The pose methods test this first: getters then log and return a zero position or identity
// rotation, setters log and do nothing.
bool SceneObjectView::IsGone() const { return !gameObject() || !transform(); }

Vector3 SceneObjectView::GetPosition() const {
  if (IsGone()) {
    Log::Error("SceneObjectView: the position of a destroyed view was asked for");
    return {};
  }
  return transform()->position();
}

void SceneObjectView::SetPosition(const Vector3& position) {
  if (IsGone()) return Log::Error("SceneObjectView: a destroyed view cannot be moved");
  transform()->SetPosition(position);
}

Quaternion SceneObjectView::GetRotation() const {
  if (IsGone()) {
    Log::Error("SceneObjectView: the rotation of a destroyed view was asked for");
    return Quaternion::identity();
  }
  return transform()->rotation();
}

void SceneObjectView::SetRotation(const Quaternion& rotation) {
  if (IsGone()) return Log::Error("SceneObjectView: a destroyed view cannot be turned");
  transform()->SetRotation(rotation);
}

Vector3 SceneObjectView::GetAnchorPoint() const {
  engine::Ref<engine::Transform> t = GetAnchorTransform();
  if (!t) return {};
  const Vector3 offset = model_ ? model_->GetAnchorOffset() : Vector3{};
  // The offset turns with the anchor but is not scaled. An anchor at (10, 0, 0) turned 180 degrees
  // about Y, with offset (0, 0, 2), gives (10, 0, -2).
  return t->position() + t->rotation() * offset;
}

Vector3 SceneObjectView::GetMarkerAnchorA() {
  const config::PhysicsObjectRow* row = GetConfig();
  // The height is added along world Y after the rotation, so a tilted object keeps its marker
  // straight above the anchor point: (10, 0, -2) with a column value of 1.5 gives (10, 1.5, -2).
  return GetAnchorPoint() + Vector3(0, row ? row->GetColumn23() : 0.0f, 0);
}

Vector3 SceneObjectView::GetMarkerAnchorB() {
  const config::PhysicsObjectRow* row = GetConfig();
  return GetAnchorPoint() + Vector3(0, row ? row->GetColumn24() : 0.0f, 0);
}

bool SceneObjectView::IsActive() const { return gameObject() && gameObject()->activeSelf(); }

void SceneObjectView::SetActive(bool active) {
  if (gameObject()) gameObject()->SetActive(active);
}

void SceneObjectView::SwitchColliders(bool on) {
  for (const engine::Ref<engine::Collider>& c : solidColliders_) {
    // Colliders are held by reference and may have gone since Awake, hence the test.
    if (c) c->SetEnabled(on);
  }
}

void SceneObjectView::RegisterSoundEmitter() { battle::BattleAudio::RegisterEmitter(gameObject(), true); }

void SceneObjectView::UnregisterSoundEmitter() { battle::BattleAudio::UnregisterEmitter(gameObject()); }

int SceneObjectView::GetTeamId() const {
  // Asked of the owner on each call, so it follows a change of owner or team; 0 is also the answer
  // when there is no owner.
  character::Character* owner = model_ ? model_->GetOwnerCharacter() : nullptr;
  return owner ? owner->GetTeamId() : 0;
}

// ---- OperableObjectView

engine::Ref<engine::Transform> OperableObjectView::GetAnchorTransform() const {
  // An assigned operateAnchor wins over the cached transform, and through this override it also
  // moves the marker anchors and the look point.
  return operateAnchor ? operateAnchor : SceneObjectView::GetAnchorTransform();
}

void OperableObjectView::SetPosition(const Vector3& position) {
  // The base setter also refuses a destroyed view but cannot tell its caller, so without this
  // check operatePosition_ would take a pose the transform never had.
  if (IsGone()) return Log::Error("OperableObjectView: a destroyed view cannot be moved");
  SceneObjectView::SetPosition(position);
  operatePosition_ = position;
}

void OperableObjectView::SetRotation(const Quaternion& rotation) {
  if (IsGone()) return Log::Error("OperableObjectView: a destroyed view cannot be turned");
  SceneObjectView::SetRotation(rotation);
  operateRotation_ = rotation;
}

void OperableObjectView::Init() {
  SceneObjectView::Init();
  // Running Init again replaces the handler, which ends the life of any pointer
  // GetOperationHandler gave out earlier.
  handler_ = BuildHandler();
}

character::Equipment* OperableObjectView::GetOperationHandler() const {
  // A failed build leaves handler_ null, so each later call tries, and logs, again. The view keeps
  // ownership of what it returns.
  if (!handler_) handler_ = const_cast<OperableObjectView*>(this)->BuildHandler();
  return handler_.get();
}

// Follows a chain of rows: the object's first buff id, that buff's effect parameter read as an
// equipment id, then column 4 of the equipment row. The first broken link logs and ends the build.
std::unique_ptr<character::MountedWeaponItem> OperableObjectView::BuildHandler() {
  const config::PhysicsObjectRow* row = GetConfig();
  if (!row || row->GetBuffIds().empty()) {
    Log::ErrorFormat("OperableObjectView: object {0} has no preload buff to build its weapon from", GetId().ToString());
    return nullptr;
  }
  auto buffs = config::ConfigTables::GetBuffTable();
  const config::BuffRow* buff = buffs ? buffs->GetRow(row->GetBuffIds()[0]) : nullptr;
  if (!buff) {
    Log::ErrorFormat("OperableObjectView: object {0} names buff {1}, which has no row", GetId().ToString(),
                     row->GetBuffIds()[0]);
    return nullptr;
  }
  // The effect value can come from a tuning push: beyond an int it names no row.
  const int32_t equipmentId = IntInRange<int32_t>(buff->GetEffectParam()).value_or(0);
  auto items = config::ConfigTables::GetEquipmentTable();
  const config::EquipmentRow* item = items ? items->GetRow(equipmentId) : nullptr;
  if (!item) {
    Log::ErrorFormat("OperableObjectView: object {0} names equipment {1}, which has no row", GetId().ToString(), equipmentId);
    return nullptr;
  }
  auto handler = std::make_unique<character::MountedWeaponItem>(this, item->GetColumn4());
  // Loaded as a carried firearm is: the weapon row's starting rounds.
  if (handler->GetWeaponRow()) handler->SetWeaponRow(handler->GetWeaponRow());
  // The weapon is shown by this view's object.
  handler->SetViewAndAnimations(handlerPartA, handlerPartB, engine::Ref<engine::Object>(gameObject().get()));
  return handler;
}

void OperableObjectView::OnStateChanged(int oldState, int newState) {
  SceneObjectView::OnStateChanged(oldState, newState);
  // Reached through SetState, which Remove calls before Release, so the view must still have its
  // object for the effect to get a real pose.
  if (newState != kRemovedWithEffect) return;
  if (const config::PhysicsObjectRow* row = GetConfig()) {
    battle::EffectSpawner::PlayConfiguredEffect(row->GetEffectId19(), GetPosition(), GetRotation());
  }
}

// handler_ is not copied because it is tied to the view it was built for; the copy builds its own.
// The clip and anchor references still name the source's objects until RemapReferences runs.
OperableObjectView::OperableObjectView(const OperableObjectView& other)
    : SceneObjectView(other),
      handlerPartA(other.handlerPartA),
      handlerPartB(other.handlerPartB),
      operateAnchor(other.operateAnchor),
      operatePosition_(other.operatePosition_),
      operateRotation_(other.operateRotation_) {}

OperableObjectView::~OperableObjectView() = default;

std::unique_ptr<engine::Component> OperableObjectView::Clone() const {
  return std::unique_ptr<OperableObjectView>(new OperableObjectView(*this));
}

void OperableObjectView::RemapReferences(const engine::CloneMap& map) {
  SceneObjectView::RemapReferences(map);
  handlerPartA = map.Remap(handlerPartA);
  handlerPartB = map.Remap(handlerPartB);
  // Without this the clone would go on using the source object's anchor.
  operateAnchor = map.Remap(operateAnchor);
}

// ---- ItemViewBinder

int ItemViewBinder::StateForRemoval(int kind) {
  switch (kind) {
    case 1:
      return SceneObjectView::kRemovedWithEffect;
    case 3:
      return SceneObjectView::kReleased;
    case 2:
    case 5:
      return SceneObjectView::kCreated;
    default:
      throw std::out_of_range("ItemViewBinder: removal kind " + std::to_string(kind) + " is not one of 1, 2, 3 and 5");
  }
}

void ItemViewBinder::Bind(SceneObjectView& view, IItemModel& model) {
  // Set first because Init reads the pose from it. The view holds a plain pointer, so the model
  // must outlive its use here.
  view.SetModel(&model);
  view.SetActive(false);
  if (engine::Ref<engine::GameObject> root = PhysicsQuery::GetSceneRoot()) {
    view.transform()->SetParent(root->transform(), true);
  }
  // Posed after the parent changes, so the model's pose is the last one written.
  view.Init();
}

void ItemViewBinder::Remove(SceneObjectView& view, int kind) {
  const int state = StateForRemoval(kind);  // before anything changes
  IItemModel* model = view.GetModel();
  // The cast gives null both for a view without a model and for a model lacking this property, and
  // the submission is then skipped.
  if (auto* r = dynamic_cast<battle::IProperty<battle::prop::SetRotation>*>(model)) {
    battle::CommandCenter::SetRotation(r, view.GetRotation());
  }
  if (auto* p = dynamic_cast<battle::IProperty<battle::prop::SetPosition>*>(model)) {
    battle::CommandCenter::SetPosition(p, view.GetPosition());
  }
  // The state hook runs while the registrations still stand; Release then removes them without
  // touching the state.
  view.SetState(state);
  view.Release();
}

}  // namespace kestrel::world
