/*
 * Moves a networked scene object in and out of the battle and keeps its view and marker in step
 * with it. SpawnAt and Despawn mirror each other across the entity's active state, the context's
 * buff owners, the marker registry and the scene-object registry. ViewedSceneObject wraps that
 * pair: it stores the pose, lets the base spawn and then makes the view, and it drops the view
 * before the base despawns. Markers hold a plain pointer to their object, so taking one out of the
 * registry also disposes it, which clears the pointer for whoever still shares the marker.
 */
#include "world/scene_objects/SceneObject.h"

#include "battle/BattleContext.h"
#include "battle/ObjectOwner.h"
#include "battle/ports/Views.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "config/tables/physics_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "ecs/EntityWorldHost.h"
#include "world/scene_objects/PhysicsObjectUtil.h"
#include "world/scene_objects/PhysicsObjectView.h"

namespace kestrel::world {

using ecs::EntityWorldHost;

// ---- SceneObject

SceneObject::SceneObject(ecs::PackedId id, const config::PhysicsObjectRow* data, const InstallerList* installers)
    : id_(id), data_(data), buffs_(std::make_unique<battle::BuffSet>()) {
  entity_ = EntityWorldHost::GetWorld().CreateEntity();
  if (installers) {
    for (const auto& installer : *installers) {
      // Null entries in the list are skipped; the others run in list order on the same entity, so
      // a later installer can rely on what an earlier one added.
      if (installer) installer->Install(entity_);
    }
  }
}

SceneObject::~SceneObject() {
  // A model that is still filed must not be left behind as a dangling entry.
  if (spawned_) {
    if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
      // Another object may have been filed under the same id since, so the entry goes only if it
      // still points here.
      if (context->FindBuffOwner(id_) == this) context->RemoveBuffOwner(id_);
    }
    UnregisterMarker();
  }
  battle::SceneObjectRegistry::Remove(this);
  DestroyEntity();
}

void SceneObject::SetId(ecs::PackedId id) {
  // The context, the markers and the registry know a spawned object by the id it has.
  if (spawned_) {
    Log::ErrorFormat("scene object {0}: is spawned and keeps its id (not {1})", id_.ToString(), id.ToString());
    return;
  }
  id_ = id;
}

// The position is set before the marker is registered, because registering refreshes the marker
// view at once and the anchors are computed from the position. SetPosition is virtual, so a
// ViewedSceneObject also moves a view that is already bound.
void SceneObject::SpawnAt(const engine::Vector3& position) {
  if (EntityWorldHost::IsAlive(entity_)) EntityWorldHost::Activate(entity_);
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->AddBuffOwner(this);
  spawned_ = true;
  SetPosition(position);
  RegisterMarker();
  battle::SceneObjectRegistry::Add(this);
}

void SceneObject::Despawn() {
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->RemoveBuffOwner(id_);
  UnregisterMarker();
  battle::SceneObjectRegistry::Remove(this);
  // The entity is only deactivated, so that a later SpawnAt can activate the same one with its
  // components.
  if (EntityWorldHost::IsAlive(entity_)) EntityWorldHost::Deactivate(entity_);
  spawned_ = false;
}

// Runs again from the destructor after an explicit Destroy; the alive check and the cleared handle
// keep the entity from being destroyed twice.
void SceneObject::DestroyEntity() {
  if (EntityWorldHost::IsAlive(entity_)) EntityWorldHost::GetWorld().DestroyEntity(entity_);
  entity_ = {};
}

// Only a found character is cached. A null result, from a missing player or one that is not a
// Character, leaves owner_ empty, so the next call looks again.
character::Character* SceneObject::GetOwner() {
  if (owner_) return owner_;
  // The player is the low byte of the id's owner part: an owner value of 0x103 gives player 3.
  const int player = static_cast<int>(PackedIdUtil::GetOwner(id_.value) & 0xFF);
  owner_ = dynamic_cast<character::Character*>(battle::BattleSession::GetCharacterById(player));
  return owner_;
}

battle::IBattleCharacter* SceneObject::GetOwnerCharacter() { return GetOwner(); }

void SceneObject::RegisterMarker() { SceneObjectMarkerRegistry::GetInstance().Add(id_, CreateMarker()); }

void SceneObject::UnregisterMarker() { SceneObjectMarkerRegistry::GetInstance().Remove(id_); }

// Subclasses override this to supply their own marker. Null is a valid answer and means no marker,
// since the registry's Add ignores it.
std::shared_ptr<SceneObjectMarker> SceneObject::CreateMarker() { return SceneObjectMarker::Create(this); }

// ---- ViewedSceneObject

ViewedSceneObject::ViewedSceneObject(ecs::PackedId id, const config::PhysicsObjectRow* data, int32_t teamId,
                                     const InstallerList* installers)
    : SceneObject(id, data, installers), teamId_(teamId) {}

// The view is released here, while this part of the object still exists; the base destructor knows
// nothing of views.
ViewedSceneObject::~ViewedSceneObject() { BindView(nullptr); }

// view_ is a plain pointer and would dangle once the engine destroyed the component behind it.
// viewObject_ tests false in that case, so callers get null; a view that is no component is
// returned as it is.
battle::ISceneObjectView* ViewedSceneObject::GetView() const {
  if (viewIsComponent_ && !viewObject_) return nullptr;
  return view_;
}

void ViewedSceneObject::SetRotation(const engine::Quaternion& rotation) {
  if (rotation == rotation_) return;
  rotation_ = rotation;
  if (battle::ISceneObjectView* view = GetView()) view->SetRotation(rotation);
}

void ViewedSceneObject::SetPosition(const engine::Vector3& position) {
  if (position == GetPosition()) return;
  SceneObject::SetPosition(position);
  // The base has stored the position by now, so a model without a view loses nothing: CreateView
  // reads the stored pose later.
  if (battle::ISceneObjectView* view = GetView()) view->SetPosition(position);
}

void ViewedSceneObject::SetActive(bool active) {
  active_ = active;
  if (battle::ISceneObjectView* view = GetView()) view->SetActive(active);
}

// Binding null releases the current view. A view the engine has already destroyed comes back null
// from GetView, so it is neither detached nor disposed, just replaced.
void ViewedSceneObject::BindView(battle::ISceneObjectView* view) {
  if (view == view_ && (view || !viewIsComponent_)) return;
  if (battle::ISceneObjectView* old = GetView()) {
    // A pooled view object may come back for another model: it stops answering for this one.
    battle::ObjectOwner::Detach(old->GetViewObject(), this);
    old->Dispose();
  }
  view_ = view;
  // A null view fails this cast too, so unbinding resets both the reference and the component
  // flag.
  auto* component = dynamic_cast<engine::Component*>(view);
  viewIsComponent_ = component != nullptr;
  viewObject_ = component ? engine::Ref<engine::Object>(component) : engine::Ref<engine::Object>();
  if (view_) {
    view_->Bind(this);
    // Shots, probes and box queries that hit the view's colliders find this object.
    battle::ObjectOwner::Attach(view_->GetViewObject(), this);
  }
}

void ViewedSceneObject::CreateView() {
  // A view destroyed by the engine counts as none, so calling this again makes a new one.
  if (GetView() || !GetData()) return;
  BindView(PhysicsObjectUtil::SpawnView(GetData()->GetAssetPath(), GetPosition(), GetRotation()).get());
}

engine::Ref<engine::GameObject> ViewedSceneObject::GetViewObject() const {
  battle::ISceneObjectView* view = GetView();
  return view ? view->GetViewObject() : engine::Ref<engine::GameObject>();
}

engine::Ref<engine::Transform> ViewedSceneObject::GetViewTransform() const {
  engine::Ref<engine::GameObject> go = GetViewObject();
  return go ? go->transform() : engine::Ref<engine::Transform>();
}

void ViewedSceneObject::PlaySound(uint32_t soundId) {
  if (battle::ISceneObjectView* view = GetView()) view->PlaySound(soundId);
}

// The pose is stored before CreateView, which spawns the view from it. In the other order the view
// would appear at the old pose first.
void ViewedSceneObject::Spawn(const engine::Vector3& position, const engine::Quaternion& rotation) {
  SetRotation(rotation);
  SpawnAt(position);
  CreateView();
}

void ViewedSceneObject::Despawn() {
  // The view is fetched before the fields are cleared, as GetView depends on them. Clearing them
  // before Dispose means that code running during the disposal finds no view here, and a later
  // BindView or destructor does not dispose it twice.
  battle::ISceneObjectView* view = GetView();
  view_ = nullptr;
  viewObject_ = {};
  viewIsComponent_ = false;
  if (view) {
    battle::ObjectOwner::Detach(view->GetViewObject(), this);
    view->Dispose();
  }
  SceneObject::Despawn();
}

// ---- markers

std::shared_ptr<SceneObjectMarker> SceneObjectMarker::Create(SceneObject* target) {
  if (!target || !target->GetData() || target->GetData()->GetAssetPathB().empty()) return nullptr;
  return std::make_shared<SceneObjectMarker>(target);
}

engine::Vector3 SceneObjectMarker::GetAnchorA() const {
  if (!target_ || !target_->GetData()) return {};
  // With the target at height 1 and a column value of 1.5, the anchor lies at height 2.5.
  return target_->GetPosition() + engine::Vector3::up() * target_->GetData()->GetColumn23();
}

engine::Vector3 SceneObjectMarker::GetAnchorB() const {
  if (!target_ || !target_->GetData()) return {};
  return target_->GetPosition() + engine::Vector3::up() * target_->GetData()->GetColumn24();
}

// The same low byte that SceneObject::GetOwner looks up. A disposed marker also gives 0, so
// IsDisposed is what tells it from slot 0.
int SceneObjectMarker::GetOwnerSlot() const {
  return target_ ? static_cast<int>(PackedIdUtil::GetOwner(target_->GetId().value) & 0xFF) : 0;
}

std::string SceneObjectMarker::GetIconPath() const {
  const config::PhysicsObjectRow* row = GetData();
  return row ? row->GetAssetPathC() : std::string();
}

void SceneObjectMarkerRegistry::Add(ecs::PackedId id, std::shared_ptr<SceneObjectMarker> marker) {
  if (!marker || markers_.count(id)) return;
  // Filed before the refresh, so that a view which looks the marker up while refreshing finds it.
  markers_.emplace(id, marker);
  battle::Views::Refresh(kMarkerView, battle::ViewArgs{std::any(marker)});
}

void SceneObjectMarkerRegistry::Remove(ecs::PackedId id) {
  auto it = markers_.find(id);
  if (it == markers_.end()) return;
  // The marker is moved out and its entry erased before Dispose, so the registry no longer lists
  // it when it loses its target.
  std::shared_ptr<SceneObjectMarker> marker = std::move(it->second);
  markers_.erase(it);
  if (marker) marker->Dispose();
}

// Walks a copy, so the action may add or remove markers without breaking the iteration. A marker
// removed during the walk is still visited, but disposed by then, so such an action should check
// IsValid; one added during the walk is not visited.
void SceneObjectMarkerRegistry::ForEach(const std::function<void(SceneObjectMarker&)>& action) const {
  if (!action) return;
  std::vector<std::shared_ptr<SceneObjectMarker>> copy;
  copy.reserve(markers_.size());
  for (const auto& [id, marker] : markers_) copy.push_back(marker);
  for (const auto& marker : copy) action(*marker);
}

std::shared_ptr<SceneObjectMarker> SceneObjectMarkerRegistry::Find(ecs::PackedId id) const {
  auto it = markers_.find(id);
  return it == markers_.end() ? nullptr : it->second;
}

}  // namespace kestrel::world
