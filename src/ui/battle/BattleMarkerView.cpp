/*
 * Turns kill reports, network object events and scene object registrations into pooled marker
 * objects under one root, and ticks them until they end or their object leaves. Handlers choose a
 * marker class, take an instance from Spawn, initialise it and hand it to AddMarker. The live list
 * markers_ is the authority; frameMarkers_ is a copy of it that OnUpdate walks, so the live list
 * may change during a tick. Markers of scene objects are also paired with their object in
 * followed_, through weak pointers. Controls must be bound before a marker can be made, since
 * Spawn needs the prefabs and the root.
 */
#include "ui/battle/BattleMarkerView.h"

#include <algorithm>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/Time.h"
#include "net/lobby/ConnectionHolder.h"
#include "render/pool/ObjectPool.h"
#include "render/pool/PrefabRegistry.h"
#include "settings/BattleSettings.h"
#include "ui/battle/HudMarkers.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

namespace {

constexpr int kNetObjectAdded = EventIds::kValues[48];
constexpr int kNetObjectRemoved = EventIds::kValues[49];
// The values index kMarkerPrefabs, kPoolSizes and prefabs_, so their order must match those
// arrays; kTeamObject is 4 and takes the fifth prefab.
enum Kind { kPlacedIcon, kTeammateDeath, kNetObject, kSceneObject, kTeamObject, kPlacedModel };

// Gives 0 when there is no session info, and callers then compare teams against 0.
int LocalSide() {
  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  return info ? info->GetSide() : 0;
}

}  // namespace

BattleMarkerView::BattleMarkerView() { SetName(kPrefabName); }

void BattleMarkerView::OnBindControls() {
  for (size_t i = 0; i < kMarkerPrefabs.size(); ++i) {
    prefabs_[i] = GetAssets().Load<engine::GameObject>(kMarkerPrefabs[i]);
    // A prefab that fails to load leaves its slot null; the other kinds still work, and Spawn logs
    // an error when this one is asked for.
    if (!prefabs_[i]) continue;
    // Another battle's view registered it already: the pool is there.
    if (!render::PrefabRegistry::Contains(kMarkerPrefabs[i])) {
      render::PrefabRegistry::Register(kMarkerPrefabs[i], prefabs_[i], kPoolSizes[i]);
    }
  }
  camera_ = HudMarkers::BattleCamera();
  markerRoot_ = engine::RectTransform::Of(BindChild(gameObject()->transform(), kRootPath)->gameObject());
  // Picks up objects registered before this view opened. It comes last because making their
  // markers uses the prefabs, the root and, for team objects, the camera.
  battle::SceneObjectRegistry::ForEach([this](battle::SceneObject* o) { OnSceneObjectAdded(o); });
}

void BattleMarkerView::OnAddListeners() {
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    // The old handler is taken off before the member is overwritten, so a repeated call does not
    // leave two kill handlers and two markers per death.
    context->RemoveKillListener(killHandler_);
    killHandler_ = decltype(killHandler_)([this](const battle::KillReport& k) { OnKillMessage(k); });
    context->AddKillListener(killHandler_);
  }
  // The callbacks are kept in members because OnDestroying has to pass the same ones to remove
  // them.
  addedHandler_ = Callback<uint64_t>([this](uint64_t id) { OnNetObjectAdded(id); });
  removedHandler_ = Callback<uint64_t>([this](uint64_t id) { OnNetObjectRemoved(id); });
  EventMessenger::AddListener<uint64_t>(kNetObjectAdded, addedHandler_);
  EventMessenger::AddListener<uint64_t>(kNetObjectRemoved, removedHandler_);
  battle::SceneObjectRegistry::RemoveAddedHandler(sceneAddedHandler_);
  battle::SceneObjectRegistry::RemoveRemovedHandler(sceneRemovedHandler_);
  sceneAddedHandler_ = battle::SceneObjectRegistry::AddAddedHandler([this](battle::SceneObject* o) { OnSceneObjectAdded(o); });
  sceneRemovedHandler_ =
      battle::SceneObjectRegistry::AddRemovedHandler([this](battle::SceneObject* o) { OnSceneObjectRemoved(o); });
}

void BattleMarkerView::OnDestroying() {
  BaseView::OnDestroying();
  // The view can close while the battle goes on (the kill replay closes the
  // heads-up and plays the kill again), so its kill listener goes with it.
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->RemoveKillListener(killHandler_);
  EventMessenger::RemoveListener<uint64_t>(kNetObjectAdded, addedHandler_);
  EventMessenger::RemoveListener<uint64_t>(kNetObjectRemoved, removedHandler_);
  battle::SceneObjectRegistry::RemoveAddedHandler(sceneAddedHandler_);
  battle::SceneObjectRegistry::RemoveRemovedHandler(sceneRemovedHandler_);
  sceneAddedHandler_ = sceneRemovedHandler_ = 0;
}

void BattleMarkerView::OnMessage(BaseView*, const ViewArgs& args) {
  if (args.empty()) return;
  // The pointer form of any_cast gives null for another type, so messages whose first argument is
  // not a scene object are ignored.
  if (battle::SceneObject* const* object = std::any_cast<battle::SceneObject*>(&args[0])) OnSceneObjectAdded(*object);
}

// The kind is used as an index unchecked, so it must be 0 to 5. Null means no prefab, no root or
// no pooled instance, and callers then make no marker.
engine::Ref<engine::GameObject> BattleMarkerView::Spawn(int kind) {
  if (!prefabs_[kind] || !markerRoot_) {
    Log::Error(std::string("battle markers: no prefab ") + kMarkerPrefabs[kind]);
    return nullptr;
  }
  engine::Ref<engine::GameObject> object = render::ObjectPool::SpawnStatic(
      prefabs_[kind], {}, engine::Quaternion::identity(), markerRoot_->transform(), false);
  // The instance may be a reused one, so its scale is set back to 1 whatever it was before.
  if (object) object->transform()->SetLocalScale({1, 1, 1});
  return object;
}

void BattleMarkerView::OnKillMessage(const battle::KillReport& kill) {
  if (LocalSide() != battle::BattleSession::GetTeamId(kill.victim)) return;
  if (std::shared_ptr<IBattleMarker> marker = CreateTeammateMarker(kill.victim)) {
    marker->Init();
    AddMarker(std::move(marker));
    Log::Info("battle markers: a death marker for player " + std::to_string(kill.victim) + " of the local side");
  }
}

// The teammate is found by comparing packed ids built from kind 10 and the player number. With no
// context or no match the marker is still made, with a null teammate.
std::shared_ptr<IBattleMarker> BattleMarkerView::CreateTeammateMarker(uint8_t player) {
  engine::Ref<engine::GameObject> object = Spawn(kTeammateDeath);
  if (!object) return nullptr;
  battle::IBattleParticipant* teammate = nullptr;
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    const uint64_t id = PackedIdUtil::ComposeKindOwner(10, player);
    for (battle::IBattleParticipant* p : context->GetListenerList()) {
      if (p && p->GetPackedId().value == id) {
        teammate = p;
        break;
      }
    }
  }
  if (teammate) Log::Info("battle markers: the death marker of player " + std::to_string(player) + " follows " + teammate->GetDisplayName());
  return std::make_shared<TeammateDeathMarker>(object, teammate);
}

void BattleMarkerView::OnNetObjectAdded(uint64_t id) {
  engine::Ref<engine::GameObject> object = Spawn(kNetObject);
  if (!object) return;
  auto marker = std::make_shared<NetObjectMarker>(object, ecs::PackedId(id));
  marker->Init();
  // The row serves only the log line; a marker without one is added all the same.
  if (const config::ThrowableRow* row = marker->marker().data().row()) {
    Log::Info("battle markers: a thrown-object marker for the " + row->GetColumn1() + " (throwable " +
              std::to_string(row->GetColumn0()) + ")");
  }
  AddMarker(std::move(marker));
}

void BattleMarkerView::OnSceneObjectAdded(battle::SceneObject* object) {
  const battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // Markers are made only while the context's state value is 0; a null object is turned away here
  // too.
  if (!object || !context || context->GetStateValue() != 0) return;
  // The new markers are those past the old size. With 4 markers before, a placed object that gets
  // an icon and a model adds indexes 4 and 5, and both are paired with the object.
  const size_t before = markers_.size();
  AddMarkersFor(object, *context);
  // Markers that ended by their own tick leave expired entries behind; they are cleared here.
  std::erase_if(followed_, [](const auto& f) { return f.second.expired(); });
  for (size_t i = before; i < markers_.size(); ++i) followed_.emplace_back(object, markers_[i]);
}

void BattleMarkerView::OnSceneObjectRemoved(battle::SceneObject* object) {
  std::vector<std::shared_ptr<IBattleMarker>> going;
  std::erase_if(followed_, [&](const auto& f) {
    if (f.first != object) return false;
    if (std::shared_ptr<IBattleMarker> m = f.second.lock()) going.push_back(std::move(m));
    return true;
  });
  for (const auto& m : going) {
    // A marker that already ended can still be held by frameMarkers_, so its weak pointer locks.
    // Skipping it avoids a second Release and a wrong count in letGo.
    if (std::find(markers_.begin(), markers_.end(), m) == markers_.end()) continue;
    RemoveMarker(m);
    ++Totals().letGo;
  }
  // This frame's list may still hold them; they are not ticked once out of markers_.
}

// The first interface that matches decides, so an object that is both marked and team counted gets
// only the scene object marker.
void BattleMarkerView::AddMarkersFor(battle::SceneObject* object, const battle::BattleContext& context) {
  if (auto* marked = dynamic_cast<battle::IMarkedSceneObject*>(object)) {
    if (engine::Ref<engine::GameObject> m = Spawn(kSceneObject)) {
      auto marker = std::make_shared<SceneObjectMarker>(m, marked);
      marker->Init();
      AddMarker(std::move(marker));
    }
  } else if (auto* counted = dynamic_cast<battle::ITeamCountedObject*>(object)) {
    CreateTeamObjectMarker(counted);
  } else if (auto* placed = dynamic_cast<battle::ITeamPlacedObject*>(object)) {
    if (context.IsObjectMarkingOff() == 0) CreatePlacedObjectMarkers(placed);
  }
}

void BattleMarkerView::CreateTeamObjectMarker(battle::ITeamCountedObject* object) {
  const battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::IBattleAgent* local = context ? context->GetLocalAgent() : nullptr;
  battle::IBattleCharacter* character = local ? local->GetCharacter() : nullptr;
  // Without a local character there is no team to compare with, so no marker is made.
  if (!character || object->GetTeamId() != character->GetTeamId()) return;
  engine::Ref<engine::GameObject> m = Spawn(kTeamObject);
  if (!m) return;
  auto marker = std::make_shared<TeamObjectMarker>(object, m, camera_);
  // The inset is read once, when the marker is made.
  marker->Init(settings::BattleSettings::GetInstance().InterfaceSettings.MarkerInset);
  AddMarker(std::move(marker));
}

void BattleMarkerView::CreatePlacedObjectMarkers(battle::ITeamPlacedObject* object) {
  if (battle::BattleSession::GetTeamId(object->GetTeamId()) != LocalSide()) return;
  const config::PhysicsObjectRow* row = object->GetConfigRow();
  if (!row) {
    Log::Error("battle markers: a placed object without its row");
    return;
  }
  if (engine::Ref<engine::GameObject> m = Spawn(kPlacedIcon)) {
    auto icon = std::make_shared<PlacedObjectIconMarker>(object, m);
    icon->Setup();
    icon->Init();
    AddMarker(std::move(icon));
    ++Totals().placedIcons;
  }
  // The icon and the model are independent: an empty path gives the icon alone, and a failed icon
  // spawn does not stop the model.
  if (row->GetAssetPathC().empty()) return;
  if (engine::Ref<engine::GameObject> m = Spawn(kPlacedModel)) {
    auto model = std::make_shared<PlacedObjectModelMarker>(object, m);
    model->Setup();
    model->Init();
    AddMarker(std::move(model));
    ++Totals().placedModels;
  }
}

void BattleMarkerView::AddMarker(std::shared_ptr<IBattleMarker> marker) {
  if (!marker) return;
  markers_.push_back(std::move(marker));
  dirty_ = true;
}

// The reference must not be to an element of markers_ itself, because std::erase compares against
// it while moving elements. Callers here pass one from frameMarkers_ or from a local list.
void BattleMarkerView::RemoveMarker(const std::shared_ptr<IBattleMarker>& marker) {
  if (!marker) return;
  marker->Release();
  std::erase(markers_, marker);
  dirty_ = true;
}

void BattleMarkerView::SyncFrameMarkers() {
  if (!dirty_) return;
  dirty_ = false;
  // The copy shares ownership, so a marker removed during the walk stays alive until a later sync
  // replaces the list.
  frameMarkers_ = markers_;
}

void BattleMarkerView::OnUpdate() {
  BaseView::OnUpdate();
  SyncFrameMarkers();
  if (frameMarkers_.empty()) return;
  const float dt = engine::Time::deltaTime();
  for (const auto& marker : frameMarkers_) {
    // A marker removed earlier this frame is not ticked again.
    if (std::find(markers_.begin(), markers_.end(), marker) == markers_.end()) continue;
    // Removal changes only markers_, which leaves this loop's iterators valid. A marker added
    // during a tick sets dirty_ and gets its first tick on the next update.
    if (!marker->Tick(dt)) RemoveMarker(marker);
  }
}

}  // namespace kestrel::ui
