/*
 * Shows the battle map either as a mini map fitted to a dock rectangle or as a full map stretched
 * over its parent, with markers on top. A marker's world position becomes a map position through
 * the origin, rotation and size of the selected floor, which the panel holds and the markers read
 * back. Update fits the mini layout first, because placing a marker needs the followed position
 * and scale set there. Icons are added and removed in one list and drawn from a copy of it,
 * renewed between frames.
 */
#include "ui/battle/BattleMapPanel.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "core/BattleSessionInfo.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/LayerMask.h"
#include "engine/Text.h"
#include "engine/physics/Physics.h"
#include "net/lobby/ConnectionHolder.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

namespace {

// One flag serves both messages, so after the first report neither is logged again while the
// program runs. Floor lookups run per marker and frame and would otherwise flood the log.
void LogFloorDataOnce(const char* what) {
  static bool logged = false;
  if (logged) return;
  logged = true;
  Log::Error(std::string("battle map: ") + what + "; the top floor is used");
}

// Changes of 0.003 or less are not written, which spares the canvas group a write in frames where
// the alpha stays put.
void SetAlpha(const engine::Ref<engine::CanvasGroup>& group, float alpha) {
  if (group && std::fabs(group->alpha() - alpha) > 0.003f) group->SetAlpha(alpha);
}

}  // namespace

// ---- markers

MapMarker::MapMarker(std::shared_ptr<IMapMarkerData> tracked, engine::Ref<engine::Transform> root)
    : tracked_(std::move(tracked)), root_(std::move(root)) {}

// With no rotation, an offset of (10, 5) from the floor origin and floorSizeB 2 give the map
// position (20, 10). On the mini map, with the followed marker at (5, 5) and scale 1.5, the root
// goes to (22.5, 7.5). The conversion uses the floor being shown, while floor_ is the one the
// marker itself stands on.
void MapMarker::Place() {
  if (!map_ || !tracked_) return;
  const engine::Vector3 world = tracked_->GetPosition();
  engine::Vector3 p = world - map_->floorOrigin();
  map_->RotateToFloor(p);
  mapPosition_ = {p.x * map_->floorSizeB(), p.z * map_->floorSizeB(), 0};
  floor_ = map_->GetFloorAt(world);
  if (!root_) return;
  root_->SetLocalPosition(map_->miniApplied() ? (mapPosition_ - map_->followedMapPos()) * map_->contentScale()
                                              : mapPosition_);
}

void MapMarker::RefreshFloor() {
  if (map_ && tracked_) floor_ = map_->GetFloorAt(tracked_->GetPosition());
}

void MapMarker::UpdateOnMap(int, float) {
  UIHelper::SetScaleVisible(root_, true);
  Place();
}

// Clearing root_ matters because the panel's frame list can hold the marker until its next flush;
// Place and SetShown then skip the destroyed object.
void MapMarker::Destroy() {
  if (root_) engine::Object::Destroy(root_->gameObject().get());
  root_ = nullptr;
}

void MapMarker::SetDimmed(bool dimmed) {
  for (const auto& g : graphics) {
    if (!g) continue;
    engine::Color c = g->color();
    c.a = dimmed ? 0.5f : 1.0f;
    g->SetColor(c);
  }
}

// The parameter has been moved into the base by now, so the body must use root_.
NamedMapMarker::NamedMapMarker(std::shared_ptr<IMapMarkerData> tracked, engine::Ref<engine::Transform> root,
                               const char* format)
    : MapMarker(std::move(tracked), std::move(root)) {
  if (root_) root_->gameObject()->SetName(engine::FormatText(format, GetTrackedId().value));
}

void DimmableMapMarker::SetDimmed(bool dimmed) {
  MapMarker::SetDimmed(dimmed);
  if (!third) return;
  engine::Color c = third->color();
  c.a = dimmed ? 0.5f : 1.0f;
  third->SetColor(c);
}

void MapMarker::SetShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  if (root_) root_->gameObject()->SetActive(shown);
}

// The floor is refreshed before the comparison, so a marker that changed floors is hidden or shown
// in the same frame. A tracked object whose flag is set shows only for side 2, and for nobody
// while there is no session info.
void FloorPairMarker::UpdateOnMap(int floor, float dt) {
  RefreshFloor();
  if (map_ && floor != floor_) {
    // The two top floors share one image: a marker on the top floor stays while the alias floor shows.
    const bool shared = floor_ == map_->asset().topFloorId && floor == map_->asset().aliasFloorId;
    if (!shared) {
      UIHelper::SetScaleVisible(root_, false);
      return;
    }
  }
  if (tracked_ && tracked_->GetFlag()) {
    const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
    const bool sideTwo = info && info->GetSide() == 2;
    UIHelper::SetScaleVisible(root_, sideTwo);
    followed_ = false;
    if (!sideTwo) return;
  } else {
    followed_ = map_ && map_->followKind() == 4 && map_->followedId() == GetTrackedId();
  }
  MapMarker::UpdateOnMap(floor, dt);
}

// The time is tested before it is reduced: with 0.03 s left and frames of 0.016 s the marker is
// drawn at 0.03 and 0.014 and hidden at -0.002. It is only scaled away, not removed from the
// panel.
void TimedMapMarker::UpdateOnMap(int floor, float dt) {
  if (remaining_ < 0) {
    UIHelper::SetScaleVisible(root_, false);
    return;
  }
  MapMarker::UpdateOnMap(floor, dt);
  remaining_ -= dt;
}

// ---- the map

BattleMapPanel::BattleMapPanel(engine::Ref<engine::RectTransform> root, engine::Ref<engine::RectTransform> dock,
                               engine::Ref<engine::RectTransform> content, MapAsset asset, MapMarkerFactory factory)
    : asset_(std::move(asset)),
      content_(std::move(content)),
      root_(std::move(root)),
      dock_(std::move(dock)),
      factory_(std::move(factory)) {
  rootGroup_ = root_ ? root_->gameObject()->GetComponent<engine::CanvasGroup>() : nullptr;
  const int layer = engine::LayerMask::NameToLayer(kIndoorLayer);
  // Layer 9 gives the mask 512. If the layer does not exist the mask is 0, and FindFloor then
  // treats each point as outdoors.
  indoorMask_ = layer >= 0 ? 1 << layer : 0;
  for (MapFloorEntry& f : asset_.floors) {
    const float r = f.rotation * 3.14159265f / 180.0f;
    // Computed once here so that placing markers needs no trigonometry. A rotation of 90° gives
    // {0, -1, 1, 0}, which RotateToFloor uses to turn (x 1, z 0) into (x 0, z -1).
    f.matrix = {std::cos(r), -std::sin(r), std::sin(r), std::cos(r)};
  }
  // The default provider captures this panel's address, so the panel must not move while the
  // provider is in use.
  floorProvider_ = [this] { return GetLocalPlayerFloor(); };
  ApplyLayout();
}

// Outdoors only the top height matters, choosing between the alias and the top floor. Indoors
// means a small sphere at the point touches the indoor layer; trigger colliders do not count.
int BattleMapPanel::FindFloor(const MapAsset& asset, engine::Vector3 p, int indoorMask) {
  const bool indoors =
      indoorMask != 0 && engine::Physics::CheckSphere(p, kProbeRadius, indoorMask, engine::QueryTriggerInteraction::Ignore);
  if (!indoors) return p.y > asset.topHeight ? asset.aliasFloorId : asset.topFloorId;
  const auto& f = asset.floors;
  if (f.empty()) {
    LogFloorDataOnce("no floors");
    return asset.topFloorId;
  }
  if (p.y <= f[0].baseHeight) return 0;
  if (p.y > asset.topHeight) return asset.aliasFloorId;
  // A floor takes heights above its own base up to and including the next base, so the entries
  // must be sorted by height. With bases 0, 4 and 8, a height of exactly 4 still belongs to the
  // first entry.
  for (size_t i = 0; i + 2 < f.size(); ++i) {
    if (f[i].baseHeight < p.y && p.y <= f[i + 1].baseHeight) return f[i].id;
  }
  LogFloorDataOnce("a height matches no floor");
  return asset.topFloorId;
}

int BattleMapPanel::GetFloorAt(engine::Vector3 p) const { return FindFloor(asset_, p, indoorMask_); }

// Without a context, local agent or character, the floor at the world origin is returned.
int BattleMapPanel::GetLocalPlayerFloor() const {
  const battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::IBattleAgent* local = context ? context->GetLocalAgent() : nullptr;
  battle::IBattleCharacter* c = local ? local->GetCharacter() : nullptr;
  return GetFloorAt(c ? c->GetPosition() : engine::Vector3());
}

// The floor id doubles as the index into the list, so ids must match positions. The alias floor
// borrows the top floor's data. An id out of range keeps the previous selection, and floorEntry_
// points into the vector, which must therefore not be resized afterwards.
void BattleMapPanel::SelectFloorData(int floor) {
  if (floor == asset_.aliasFloorId) floor = asset_.topFloorId;
  if (floor < 0 || floor >= static_cast<int>(asset_.floors.size())) {
    Log::Error("battle map: no floor " + std::to_string(floor));
    return;
  }
  floorEntry_ = &asset_.floors[floor];
  floorOrigin_ = floorEntry_->origin;
  floorSizeA_ = floorEntry_->sizeA;
  floorSizeB_ = floorEntry_->sizeB;
}

void BattleMapPanel::RotateToFloor(engine::Vector3& v) const {
  if (!floorEntry_) return;
  const auto& m = floorEntry_->matrix;
  // Both results are computed before either is stored, since z still needs the old x.
  const float x = v.x * m[0] + v.z * m[2];
  const float z = v.x * m[1] + v.z * m[3];
  v.x = x;
  v.z = z;
}

void BattleMapPanel::SetFloor(int floor) {
  if (floor == currentFloor_) return;
  // Stored before ShowFloor is called: ShowFloor comes back here when the floors differ, so the
  // other order would recurse without end.
  currentFloor_ = floor;
  ShowFloor(floor);
}

// Called with the current floor it applies the images again, which SetFloor would skip; Open
// relies on that.
void BattleMapPanel::ShowFloor(int floor) {
  if (floor != currentFloor_) {
    SetFloor(floor);
    return;
  }
  const int shown = floor == asset_.aliasFloorId ? asset_.topFloorId : floor;
  SelectFloorData(shown);
  for (const MapFloorEntry& f : asset_.floors) {
    if (!f.image) continue;
    const bool on = f.id == shown;
    if (f.image->activeInHierarchy() != on) f.image->SetActive(on);
  }
  SetFullModeChildShown(mode_ != 1);
}

void BattleMapPanel::SetFullModeChildShown(bool shown) {
  if (!content_) return;
  if (engine::Ref<engine::Transform> child = content_->transform()->Find(kFullModeChild)) child->gameObject()->SetActive(shown);
}

void BattleMapPanel::Open() {
  SetShown(true);
  ShowFloor(floorProvider_ ? floorProvider_() : asset_.topFloorId);
}

void BattleMapPanel::Close() {
  if (content_) content_->gameObject()->SetActive(false);
  SetShown(false);
}

void BattleMapPanel::SetShown(bool shown) {
  if (content_) content_->gameObject()->SetActive(shown);
  // Flushed first, so that icons added since the last frame are switched too.
  FlushIconList();
  for (const auto& icon : frameIcons_) icon->SetShown(shown);
  iconsDirty_ = false;
}

void BattleMapPanel::FlushIconList() {
  if (!iconsDirty_) return;
  iconsDirty_ = false;
  // Iterating over a copy lets a marker's update add or remove icons without disturbing the
  // running loop; the change arrives at the next flush.
  frameIcons_ = icons_;
}

// Spreads the ticks over frames, one icon per call. With three icons the cursor runs 0, 1, 2 and
// then wraps, so each is ticked every third frame. The range check also covers a list that has
// shrunk.
void BattleMapPanel::TickNextIcon() {
  const int k = static_cast<int>(tickIcons_.size());
  if (k == 0) return;
  if (k == 1) {
    tickCursor_ = -1;
    tickIcons_[0]->Tick();
    return;
  }
  if (tickCursor_ < 0 || tickCursor_ >= k) tickCursor_ = 0;
  tickIcons_[tickCursor_]->Tick();
  ++tickCursor_;
}

void BattleMapPanel::Update(float dt) {
  ApplyMiniLayout();
  FlushIconList();
  TickNextIcon();
  for (size_t i = 0; i < frameIcons_.size(); ++i) frameIcons_[i]->UpdateOnMap(currentFloor_, dt);
}

void BattleMapPanel::ApplyMiniLayout() {
  if (mode_ == 2) {
    SetAlpha(rootGroup_, 1);
    // Makes the markers use plain map positions, without the followed offset and scale.
    miniApplied_ = false;
    return;
  }
  if (!root_ || !dock_ || !content_) return;
  const auto [alphaFactor, sizeFactor] = dockFactors_;
  if (followed_) {
    // The floor is switched before the marker is refreshed, so that its map position is read with
    // the origin and sizes of its own floor.
    SetFloor(followed_->GetFloor());
    followed_->RefreshFollowed();
    followedMapPos_ = followed_->GetMapPosition();
    followedWorldPos_ = followed_->GetWorldPosition();
  }
  root_->SetAnchors(dock_->anchorMin(), dock_->anchorMax());
  root_->SetPivot(dock_->pivot());
  root_->SetSizeDelta(dock_->sizeDelta() * sizeFactor);
  root_->transform()->SetLocalPosition(dock_->transform()->localPosition());
  const engine::Vector2 rootSize = root_->sizeDelta();
  if (followed_) {
    const engine::Vector2 contentSize = content_->sizeDelta();
    // Puts the pivot on the followed marker, so scaling leaves that point in place: x 100 on a
    // content 400 wide gives 100 / 400 + 0.5 = 0.75.
    content_->SetPivot({contentSize.x != 0 ? followedMapPos_.x / contentSize.x + 0.5f : 0.5f,
                        contentSize.y != 0 ? followedMapPos_.y / contentSize.y + 0.5f : 0.5f});
    content_->transform()->SetLocalPosition({-rootSize.x / 2, -rootSize.y / 2, 0});
    // With sizes 100 and 2 and a root 150 wide the scale is 150 / 200 = 0.75; a zero product falls
    // back to 1.
    const float across = floorSizeA_ * floorSizeB_;
    contentScale_ = across != 0 ? rootSize.x / across : 1;
  } else {
    content_->SetPivot({1, 1});
    content_->transform()->SetLocalPosition({});
    contentScale_ = dock_->sizeDelta().x / 150.0f;
  }
  content_->transform()->SetLocalScale({contentScale_, contentScale_, 1});
  SetAlpha(rootGroup_, alphaFactor);
  miniApplied_ = true;
}

void BattleMapPanel::ApplyLayout() {
  if (mode_ == 1) {
    ApplyMiniLayout();
    return;
  }
  // Anchors at the corners with a zero size delta fill the parent, and the resets below undo the
  // pivot and scale left by the mini layout. The alpha and miniApplied_ follow in the next Update,
  // before markers are placed.
  if (root_) {
    root_->SetAnchors({0, 0}, {1, 1});
    root_->SetPivot({0.5f, 0.5f});
    root_->transform()->SetLocalPosition({});
    root_->transform()->SetLocalRotation(engine::Quaternion::identity());
    root_->SetSizeDelta({0, 0});
  }
  if (content_) {
    content_->transform()->SetLocalPosition({});
    content_->SetPivot({0.5f, 0.5f});
    content_->transform()->SetLocalScale({1, 1, 1});
  }
}

void BattleMapPanel::EnterMiniMode() {
  if (mode_ == 1) return;
  mode_ = 1;
  ApplyLayout();
}

void BattleMapPanel::ExitFullMode() {
  EnterMiniMode();
  SetFullModeChildShown(false);
}

void BattleMapPanel::EnterFullMode() {
  if (mode_ == 2) return;
  // ShowFloor reads the mode to decide on the full-mode child, so the mode changes before the
  // floor does.
  mode_ = 2;
  // Without a followed marker the full map stays on the current floor.
  if (followed_) SetFloor(GetFloorAt(followed_->GetWorldPosition()));
  // Needed even after SetFloor, which does nothing when the floor is unchanged.
  SetFullModeChildShown(true);
  ApplyLayout();
}

// Searches icons_ and not the frame copy, so a marker added this frame is found. If none matches,
// nothing is followed and the mini map uses its fixed layout.
void BattleMapPanel::FollowPlayer(uint8_t index) {
  if (followed_) followed_->OnUnfollowed();
  followed_ = nullptr;
  followKind_ = 1;
  const ecs::PackedId id(PackedIdUtil::ComposeKindOwner(10, index));
  for (const auto& icon : icons_) {
    if (icon->GetTrackedId() == id) {
      followed_ = icon;
      break;
    }
  }
  if (!followed_) return;
  followedId_ = followed_->GetTrackedId();
  followed_->OnFollowed();
}

// A removed marker must also leave the tick list and the followed slot, or the panel would go on
// using a destroyed one.
void BattleMapPanel::RemoveIcons(const std::function<bool(IMapMarker&)>& predicate) {
  if (!predicate) return;
  const size_t before = icons_.size();
  std::erase_if(icons_, [&](const std::shared_ptr<IMapMarker>& icon) {
    if (!predicate(*icon)) return false;
    icon->Destroy();
    std::erase(tickIcons_, icon);
    if (icon == followed_) followed_ = nullptr;
    return true;
  });
  if (icons_.size() != before) iconsDirty_ = true;
}

void BattleMapPanel::ClearIcons() {
  for (const auto& icon : icons_) icon->Destroy();
  icons_.clear();
  tickIcons_.clear();
  followed_ = nullptr;
  iconsDirty_ = true;
}

void BattleMapPanel::AddIcon(std::shared_ptr<IMapMarker> icon) {
  if (!icon) return;
  // Done before the move below, which leaves the pointer null.
  if (icon->NeedsTicks()) tickIcons_.push_back(icon);
  icons_.push_back(std::move(icon));
  iconsDirty_ = true;
}

std::shared_ptr<IMapMarker> BattleMapPanel::CreateIcon(const MapMarkerInfo& info) {
  std::shared_ptr<IMapMarker> icon = factory_.Create(info);
  if (!icon) return nullptr;
  // The map is set first so that the marker already has it when OnAdded runs.
  icon->SetMap(this);
  icon->OnAdded();
  AddIcon(icon);
  return icon;
}

// For mode 2 the source also gets a marker, added like any other but hidden at once. The object's
// own marker is created in either case, even if the factory makes no companion.
void BattleMapPanel::AddTrackedMarker(int modeValue, ecs::PackedId sourceId, const MapMarkerInfo& own) {
  if (modeValue == 2) {
    MapMarkerInfo companion;
    companion.trackedId = sourceId;
    if (std::shared_ptr<IMapMarker> icon = factory_.Create(companion)) {
      icon->SetMap(this);
      icon->OnAdded();
      AddIcon(icon);
      icon->SetShown(false);
    }
  }
  CreateIcon(own);
}

}  // namespace kestrel::ui
