/*
 * Runs the battle map in two modes over the same rectangles and markers: a mini map that copies
 * the dock's layout (mode_ 1) and a full map (mode_ 2). Construction goes in a fixed order, since
 * each step uses the one before: bind the view's objects, build floors and marker factory, add
 * listeners, lay out, fill in markers. Each Update then lays out the mini map around the focused
 * marker, ticks one marker of the cycled list and updates all listed markers for the displayed
 * floor. Battle events add markers or move the focus until the destructor unsubscribes.
 */
#include "ui/battle/map/BattleMapPanel.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/Focus.h"
#include "config/tables/MapRules.h"
#include "config/tables/map_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/LayerMask.h"
#include "engine/SerializedFields.h"
#include "engine/Text.h"
#include "engine/physics/Physics.h"
#include "ui/PointerEventListener.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

namespace {

// Counters shared by all panels of the process; they go up and are not reset here.
int g_fullMapsOpened = 0;
int g_floorsChosen = 0;
int g_fullMapsClosed = 0;
int g_revealsMarked = 0;

constexpr engine::Color kYellow{1, 0.92156863f, 0.015686275f, 1};

void LogFloorDataOnce(const char* what) {
  // One flag serves all messages, so after the first problem a different one is not logged either.
  // FindFloor can run very often, and would flood the log otherwise.
  static bool logged = false;
  if (logged) return;
  logged = true;
  Log::Error(std::string("battle map: ") + what + "; the top floor is used");
}

void SetAlpha(const engine::Ref<engine::CanvasGroup>& group, float alpha) {
  // Compares with the group's actual alpha, so skipped steps cannot add up: from 0.5 a request for
  // 0.502 is dropped, while 0.504 is written.
  if (group && std::fabs(group->alpha() - alpha) > 0.003f) group->SetAlpha(alpha);
}

engine::Ref<engine::RectTransform> RectAt(const engine::Ref<engine::Transform>& under, const char* path) {
  engine::Ref<engine::Transform> t = under ? under->Find(path) : nullptr;
  return t ? engine::RectTransform::Of(t->gameObject()) : nullptr;
}

bool ReadFloor(const engine::FieldValue& v, MapFloorEntry& f) {
  // This is the sole failure; the results of the single member reads are not checked. The sprite
  // is read as a name here and loaded later by BuildFloors.
  if (!v.IsObject()) return false;
  v.Member("id").Get(f.id);
  v.Member("label").Get(f.displayName);
  v.Member("origin").Get(f.origin);
  v.Member("rotation").Get(f.rotation);
  v.Member("sizeA").Get(f.sizeA);
  v.Member("sizeB").Get(f.sizeB);
  v.Member("sprite").Get(f.spriteName);
  v.Member("height").Get(f.baseHeight);
  return true;
}

}  // namespace

// ---- map data

void MapDataAsset::Register() {
  // Each panel built from the battle's map row calls this, so repeated calls must do nothing.
  if (engine::ScriptableObjectRegistry::Has(kTypeName)) return;
  engine::ScriptableObjectRegistry::Register<MapDataAsset>(kTypeName);
  engine::SerializedFields::Add(kTypeName, "floors", [](engine::Object& target, const engine::FieldValue& value) {
    auto* data = dynamic_cast<MapDataAsset*>(&target);
    if (!data || !value.IsArray()) return false;
    // Filled apart and moved in at the end, so one bad entry rejects the whole list and leaves the
    // asset's floors as they were.
    std::vector<MapFloorEntry> floors;
    for (size_t i = 0; i < value.size(); ++i) {
      MapFloorEntry f;
      if (!ReadFloor(value.At(i), f)) return false;
      floors.push_back(std::move(f));
    }
    data->asset.floors = std::move(floors);
    return true;
  });
}

// ---- floor buttons

FloorButton::FloorButton(engine::Ref<engine::GameObject> button, int floorId)
    : button_(std::move(button)), floorId_(floorId) {
  if (!button_) return;
  image_ = button_->GetComponent<engine::Image>();
  if (engine::Ref<PointerEventListener> listener = PointerEventListener::Get(button_)) {
    // The handler holds `this`; the destructor takes it off the listener by this token, where 0
    // means that none was added.
    token_ = listener->AddClickHandler([this](engine::PointerEventData&) { Click(); });
  }
}

FloorButton::~FloorButton() {
  if (!button_ || token_ == 0) return;
  if (engine::Ref<PointerEventListener> listener = button_->GetComponent<PointerEventListener>()) {
    listener->RemoveClickHandler(token_);
  }
}

void FloorButton::AddClickHandler(std::function<void(int)> handler) {
  if (handler) handlers_.push_back(std::move(handler));
}

void FloorButton::Click() const {
  ++g_floorsChosen;
  // Runs on a copy, so a handler that adds another handler does not disturb the loop; the new one
  // is first called on the next click.
  const auto handlers = handlers_;
  for (const auto& h : handlers) h(floorId_);
}

void FloorButton::SetSelected(bool selected) {
  if (image_) image_->SetColor(selected ? kYellow : engine::Color::white());
}

// ---- focus targets

MapFocusTarget MapFocusTarget::From(battle::IFocusTarget* focus) {
  // Returned unchanged when there is no focus, no camera target or a view kind not listed below,
  // and SetFocus then finds nothing to follow.
  MapFocusTarget t;
  battle::ICameraTarget* camera = focus ? focus->GetCameraTarget() : nullptr;
  if (!camera) return t;
  switch (camera->GetViewKind()) {
    case battle::ICameraTarget::kCharacterView:
      t.type = Type::Character;
      // Character ids are composed the same way in FollowPlayer, SetFocus and the reveal handlers.
      // They must stay alike, since markers are found by comparing these ids.
      t.id = ecs::PackedId(PackedIdUtil::ComposeKindOwner(10, static_cast<uint32_t>(camera->GetViewCharacterId())));
      break;
    case battle::ICameraTarget::kDeviceView:
      t.type = Type::Controlled;
      t.id = camera->GetViewObjectId();
      break;
    case battle::ICameraTarget::kPropView:
      t.type = Type::Owned;
      t.id = camera->GetViewObjectId();
      break;
    default:
      break;
  }
  return t;
}

// ---- the panel

BattleMapPanel::BattleMapPanel(engine::Ref<engine::RectTransform> first, engine::Ref<engine::RectTransform> second) {
  Bind(std::move(first), std::move(second));
  // Must come before the load below, which needs the type and its floors field to be known.
  MapDataAsset::Register();
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  const config::ConfigRow54* row = session ? session->GetRow54() : nullptr;
  MapAsset asset;
  if (!row) {
    Log::Error("battle map: no map row for the battle; the map has no floors");
  } else {
    const std::string path = config::MapLayoutPath(*row);
    if (engine::Ref<MapDataAsset> data = assets_.Load<MapDataAsset>(path)) {
      asset = data->asset;
    } else {
      Log::Error("battle map: no map data at " + path);
    }
  }
  // Also called with an empty asset after the errors above: the map then has no floors, but the
  // marker factory is still built.
  BuildFloors(std::move(asset));
  AddListeners();
  // Set before ApplyLayout, which picks its layout by the mode.
  mode_ = 1;
  ApplyLayout();
  PopulateMarkers();
}

BattleMapPanel::BattleMapPanel(engine::Ref<engine::RectTransform> first, engine::Ref<engine::RectTransform> second,
                               MapAsset asset) {
  // Takes the map data ready made, so neither the battle's map row nor the stored asset is read.
  Bind(std::move(first), std::move(second));
  BuildFloors(std::move(asset));
  AddListeners();
  mode_ = 1;
  ApplyLayout();
  PopulateMarkers();
}

BattleMapPanel::~BattleMapPanel() {
  // Comes first, so that no click or battle event reaches the panel while its markers are being
  // destroyed.
  RemoveListeners();
  for (const auto& marker : markers_) marker->DestroyInstance();
}

// Missing parts of the view stay null, and the later steps test for that, so an incomplete view
// loses features but does not stop construction.
void BattleMapPanel::Bind(engine::Ref<engine::RectTransform> first, engine::Ref<engine::RectTransform> second) {
  const engine::Ref<engine::Transform> root = first ? first->gameObject()->transform() : nullptr;
  if (engine::Ref<engine::Transform> t = root ? root->Find(kLabelPath) : nullptr) {
    label_ = t->gameObject()->GetComponent<engine::Text>();
  }
  mapRect_ = RectAt(root, kMapPath);
  if (!mapRect_) Log::Error("battle map: the view has no map rectangle");
  mapGroup_ = mapRect_ ? mapRect_->gameObject()->GetComponent<engine::CanvasGroup>() : nullptr;
  dock_ = std::move(second);
  // The dock serves as a layout guide whose anchors, pivot, size and position ApplyMiniLayout
  // copies; its own picture is switched off.
  if (dock_) {
    if (engine::Ref<engine::Image> image = dock_->gameObject()->GetComponent<engine::Image>()) image->SetEnabled(false);
  }
  content_ = RectAt(mapRect_ ? mapRect_->gameObject()->transform() : nullptr, kContentPath);
  const int layer = engine::LayerMask::NameToLayer(kIndoorLayer);
  // Layer 8 gives the mask 256. An unknown layer gives 0, with which FindFloor treats every point
  // as outdoors.
  indoorMask_ = layer >= 0 ? 1 << layer : 0;
  // The default source of the floor that Open shows.
  floorProvider_ = [this] { return GetLocalPlayerFloor(); };
}

// Replaces the whole floor plan: old images and buttons go first, then the ids, matrices, images
// and buttons are made from the new list. The position of an entry matters, as the last two have
// special roles.
void BattleMapPanel::BuildFloors(MapAsset asset) {
  for (auto& [id, image] : floorImages_) {
    if (image) engine::Object::Destroy(image.get());
  }
  floorImages_.clear();
  floorButtons_.clear();
  // The floor data points into the list being replaced.
  floorEntry_ = nullptr;
  displayedFloor_ = -1;
  asset_ = std::move(asset);
  const size_t n = asset_.floors.size();
  if (n < 2) {
    // The shared floor is the second-to-last entry: a plan with fewer than two floors has none.
    Log::Error("battle map: the map data has " + std::to_string(n) + " floors; it needs two or more, so none are built");
    asset_.floors.clear();
    // Markers do not depend on floors, so the factory is built on this path as well.
    BuildFactory();
    return;
  }
  // With floor ids 1, 2, 3, 4 the shared floor is 3, the top floor is 4, and topHeight is the base
  // height of floor 3. The shared floor gets no image or button of its own; wherever it is
  // displayed, the top floor's stand in for it.
  asset_.sharedFloorId = asset_.floors[n - 2].id;
  asset_.topFloorId = asset_.floors[n - 1].id;
  asset_.topHeight = asset_.floors[n - 2].baseHeight;
  for (MapFloorEntry& f : asset_.floors) {
    // Degrees to radians. The matrix is kept per floor so that ToMapSpace needs no trigonometry
    // for each marker.
    const float r = f.rotation * 0.017453292f;
    f.matrix = {std::cos(r), -std::sin(r), std::sin(r), std::cos(r)};
    // A sprite that came with the asset is kept; a name is loaded just when there is none.
    if (!f.sprite && !f.spriteName.empty()) f.sprite = assets_.Load<engine::Sprite>(f.spriteName);
  }
  const engine::Ref<engine::Transform> contentT = content_ ? content_->gameObject()->transform() : nullptr;
  engine::Ref<engine::Transform> floorTemplate = contentT ? contentT->Find(kFloorTemplatePath) : nullptr;
  engine::Ref<engine::Transform> floorHolder = contentT ? contentT->Find(kFloorHolderPath) : nullptr;
  for (size_t j = 0; j < n; ++j) {
    // Skips the shared floor, and all floors if the template is missing. Without images there are
    // no buttons either, because the button loop runs over the images.
    if (j == n - 2 || !floorTemplate) continue;
    const MapFloorEntry& f = asset_.floors[j];
    if (floorImages_.count(f.id)) {
      Log::Error("battle map: floor id " + std::to_string(f.id) + " is listed twice; its first entry is kept");
      continue;
    }
    engine::Ref<engine::GameObject> image = engine::Object::Instantiate(floorTemplate->gameObject());
    image->transform()->SetParent(floorHolder, false);
    // Position, scale and rotation are reset after the parent is set, so the image lines up with
    // its holder whatever the template had.
    image->transform()->SetLocalPosition({});
    image->transform()->SetLocalScale({1, 1, 1});
    image->transform()->SetLocalRotation(engine::Quaternion::identity());
    engine::RectTransform::Of(image)->SetSizeDelta(kFloorImageSize);
    image->SetName(engine::FormatText(kFloorNameFormat, f.id));
    if (engine::Ref<engine::Image> img = image->GetComponent<engine::Image>()) img->SetSprite(f.sprite);
    // Images start inactive; ShowFloorImage switches on the one it needs.
    image->SetActive(false);
    floorImages_[f.id] = image;
  }
  engine::Ref<engine::Transform> buttonTemplate = contentT ? contentT->Find(kButtonTemplatePath) : nullptr;
  engine::Ref<engine::Transform> buttonRow = contentT ? contentT->Find(kButtonRowPath) : nullptr;
  std::vector<engine::Ref<engine::Transform>> made;
  // The map iterates by ascending id, whatever the order in the asset. Ids 1, 2 and 4 are made in
  // that order and end up in the row as 4, 2, 1.
  for (const auto& [id, image] : floorImages_) {
    if (!buttonTemplate) break;
    engine::Ref<engine::GameObject> button = engine::Object::Instantiate(buttonTemplate->gameObject());
    button->transform()->SetParent(buttonRow, false);
    button->transform()->SetLocalRotation(engine::Quaternion::identity());
    button->transform()->SetLocalScale({1, 1, 1});
    const int floorId = id;
    // Finds the first entry with the id, which is also the one whose image was kept when an id is
    // listed twice.
    auto entry = std::find_if(asset_.floors.begin(), asset_.floors.end(),
                              [floorId](const MapFloorEntry& f) { return f.id == floorId; });
    if (engine::Ref<engine::Transform> t = button->transform()->Find(kButtonLabelPath)) {
      if (auto text = t->gameObject()->GetComponent<engine::Text>(); text && entry != asset_.floors.end()) {
        text->SetText(entry->displayName);
      }
    }
    // Switched on explicitly, so the clone shows whether or not its template was active.
    button->SetActive(true);
    floorButtons_[id] = std::make_unique<FloorButton>(button, id);
    made.push_back(button->transform());
  }
  // Each to the front in turn: the row ends in reverse order.
  for (const auto& t : made) t->SetAsFirstSibling();
  // The templates are themselves objects in the view and would show among their clones.
  if (buttonTemplate) buttonTemplate->gameObject()->SetActive(false);
  if (floorTemplate) floorTemplate->gameObject()->SetActive(false);
  BuildFactory();
}

// Collects the marker templates, which are named children of the marker layer, and switches them
// off so that just their clones show.
void BattleMapPanel::BuildFactory() {
  markerLayer_ = mapRect_ ? mapRect_->gameObject()->transform()->Find(kMarkerLayerPath) : nullptr;
  std::map<int, engine::Ref<engine::GameObject>> prefabs;
  for (const auto& [kind, name] : MapMarkerKinds::kNamed) {
    engine::Ref<engine::Transform> t = markerLayer_ ? markerLayer_->Find(name) : nullptr;
    // A kind without a template is left out of the map passed to the factory.
    if (!t) continue;
    t->gameObject()->SetActive(false);
    prefabs[static_cast<int>(kind)] = t->gameObject();
  }
  factory_ = MapMarkerFactory(markerLayer_ ? engine::RectTransform::Of(markerLayer_->gameObject()) : nullptr,
                              std::move(prefabs));
}

// Runs after BuildFloors, since it hooks the floor buttons made there.
void BattleMapPanel::AddListeners() {
  if (mapRect_) {
    if (auto listener = PointerEventListener::Get(mapRect_->gameObject())) {
      mapClickToken_ = listener->AddClickHandler([this](engine::PointerEventData&) {
        // The map rectangle reacts to clicks in the mini map alone; the full map is left through
        // the close button.
        if (mode_ == 1) EnterFullMode();
      });
    }
  }
  if (content_) {
    if (engine::Ref<engine::Transform> close = content_->gameObject()->transform()->Find(kCloseButtonPath)) {
      if (auto listener = PointerEventListener::Get(close->gameObject())) {
        closeClickToken_ = listener->AddClickHandler([this](engine::PointerEventData&) { ExitFullMode(); });
      }
    }
  }
  // Needs no removal: the panel owns the buttons, and the handlers live in them.
  for (auto& [id, button] : floorButtons_) button->AddClickHandler([this](int floor) { ShowFloor(floor); });
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // Outside a battle the clicks still work, and subscribed_ stays null so that RemoveListeners has
  // nothing to undo there.
  if (!context) return;
  // The handlers are members because Remove must be given the same ones that Add was.
  sideTwo_ = decltype(sideTwo_)::Bind<&BattleMapPanel::OnSideTwoRevealed>(*this);
  sideOne_ = decltype(sideOne_)::Bind<&BattleMapPanel::OnSideOneRevealed>(*this);
  enemy_ = decltype(enemy_)::Bind<&BattleMapPanel::OnEnemyRevealed>(*this);
  focus_ = decltype(focus_)([this](battle::IFocusTarget* const&, battle::IFocusTarget* const& current) {
    SetFocus(MapFocusTarget::From(current));
  });
  context->SideTwoRevealed.Add(sideTwo_);
  context->SideOneRevealed.Add(sideOne_);
  context->EnemyRevealed.Add(enemy_);
  context->FocusChanged.Add(focus_);
  subscribed_ = context;
}

// Tokens and subscribed_ are cleared on the way, so a second call does nothing.
void BattleMapPanel::RemoveListeners() {
  if (mapRect_ && mapClickToken_) {
    if (auto listener = mapRect_->gameObject()->GetComponent<PointerEventListener>()) {
      listener->RemoveClickHandler(mapClickToken_);
    }
  }
  if (content_ && closeClickToken_) {
    if (engine::Ref<engine::Transform> close = content_->gameObject()->transform()->Find(kCloseButtonPath)) {
      if (auto listener = close->gameObject()->GetComponent<PointerEventListener>()) {
        listener->RemoveClickHandler(closeClickToken_);
      }
    }
  }
  mapClickToken_ = closeClickToken_ = 0;
  // The battle may have ended (and its context gone) before the map.
  if (subscribed_ && battle::ActiveBattle::GetContext() == subscribed_) {
    subscribed_->SideTwoRevealed.Remove(sideTwo_);
    subscribed_->SideOneRevealed.Remove(sideOne_);
    subscribed_->EnemyRevealed.Remove(enemy_);
    subscribed_->FocusChanged.Remove(focus_);
  }
  subscribed_ = nullptr;
}

int BattleMapPanel::FullMapsOpened() { return g_fullMapsOpened; }
int BattleMapPanel::FloorsChosen() { return g_floorsChosen; }
int BattleMapPanel::FullMapsClosed() { return g_fullMapsClosed; }
int BattleMapPanel::RevealsMarked() { return g_revealsMarked; }

// Markers come first and the focus second, since SetFocus can follow just what is already in
// markers_.
void BattleMapPanel::PopulateMarkers() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (context) participants_.Populate(*this, *context, MapMarkerFactory::LocalTeam());
  if (!context || !context->GetFocusProvider()) return;
  SetFocus(MapFocusTarget::From(context->GetFocusProvider()()));
  if (focusMarker_) {
    // Written directly, so the floor's data is selected but its image is not switched on here;
    // ShowFloor does that even for an unchanged floor.
    displayedFloor_ = GetFloorAt(focusMarker_->GetWorldPosition());
    SelectFloorData(displayedFloor_);
  }
}

// Outdoors there are two answers, the shared floor above topHeight and the top floor at or below
// it; indoors the base heights decide. With bases 0, 4, 8 and a last entry, topHeight is 8:
// indoors, y 3 gives the first floor, y 6 the second and y 9 the shared one. A height equal to a
// base belongs to the floor below it.
int BattleMapPanel::FindFloor(const MapAsset& asset, engine::Vector3 p, int indoorMask) {
  const bool indoors = indoorMask != 0 &&
                       engine::Physics::CheckSphere(p, kProbeRadius, indoorMask, engine::QueryTriggerInteraction::Ignore);
  if (!indoors) return p.y > asset.topHeight ? asset.sharedFloorId : asset.topFloorId;
  const auto& f = asset.floors;
  if (f.empty()) {
    LogFloorDataOnce("no floors");
    return asset.topFloorId;
  }
  // Anything below the plan counts as the lowest floor.
  if (p.y <= f[0].baseHeight) return f[0].id;
  if (p.y > asset.topHeight) return asset.sharedFloorId;
  // Written as i + 2 so that a short list cannot wrap the unsigned size. The last pass compares
  // with the second-to-last base, which is topHeight in a built asset, so ascending heights leave
  // no gap and the fallback below is for unordered ones.
  for (size_t i = 0; i + 2 < f.size(); ++i) {
    if (f[i].baseHeight < p.y && p.y <= f[i + 1].baseHeight) return f[i].id;
  }
  LogFloorDataOnce("a height matches no floor");
  return asset.topFloorId;
}

int BattleMapPanel::GetLocalPlayerFloor() const {
  const battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::IBattleAgent* local = context ? context->GetLocalAgent() : nullptr;
  battle::IBattleCharacter* c = local ? local->GetCharacter() : nullptr;
  // Without a local character the floor at the world origin is used.
  return GetFloorAt(c ? c->GetPosition() : engine::Vector3());
}

void BattleMapPanel::SelectFloorData(int floor) {
  // The shared floor is drawn on the top floor's image, so it also needs that floor's origin,
  // sizes and rotation.
  if (floor == asset_.sharedFloorId) floor = asset_.topFloorId;
  auto it = std::find_if(asset_.floors.begin(), asset_.floors.end(), [floor](const MapFloorEntry& f) { return f.id == floor; });
  if (it == asset_.floors.end()) {
    Log::Error("battle map: no floor " + std::to_string(floor));
    // On an unknown floor the previously selected data stays in use.
    return;
  }
  // Points into asset_.floors, so that list must not be resized or replaced while this is set;
  // BuildFloors clears it first.
  floorEntry_ = &*it;
  floorOrigin_ = floorEntry_->origin;
  floorSizeA_ = floorEntry_->sizeA;
  floorSizeB_ = floorEntry_->sizeB;
}

void BattleMapPanel::ToMapSpace(engine::Vector3& v) const {
  if (!floorEntry_) return;
  const auto& m = floorEntry_->matrix;
  // Both results are computed before either is stored, since each needs the old x and z. At 90
  // degrees (1, 0) becomes (0, -1) in x and z. The height y is left alone, and with no floor
  // selected so is the whole vector.
  const float x = v.x * m[0] + v.z * m[2];
  const float z = v.x * m[1] + v.z * m[3];
  v.x = x;
  v.z = z;
}

void BattleMapPanel::SetDisplayedFloor(int floor) {
  // Called on each mini map layout with a focus, so an unchanged floor must cost nothing.
  if (floor == displayedFloor_) return;
  ShowFloorImage(floor);
  displayedFloor_ = floor;
  SelectFloorData(floor);
  // Comes after displayedFloor_ is set, because the buttons are coloured from it.
  UpdateFloorButtons(false);
}

void BattleMapPanel::ShowFloor(int floor) {
  SetDisplayedFloor(floor);
  // Repeated because SetDisplayedFloor returns early for the current floor, whose image may not be
  // on yet after PopulateMarkers.
  ShowFloorImage(floor);
}

void BattleMapPanel::ShowFloorImage(int floor) {
  const int shown = floor == asset_.sharedFloorId ? asset_.topFloorId : floor;
  SelectFloorData(shown);
  for (const auto& [id, image] : floorImages_) {
    if (!image) continue;
    const bool on = id == shown;
    // Writes just the changes, so repeated calls do not toggle images.
    if (image->activeSelf() != on) image->SetActive(on);
  }
  SetFullModeChildShown(mode_ != 1);
}

void BattleMapPanel::ReselectFloor() {
  SelectFloorData(displayedFloor_);
  UpdateFloorButtons(false);
}

void BattleMapPanel::UpdateFloorButtons(bool force) {
  // In the mini map the colours may go stale; EnterFullMode brings them up to date.
  if (mode_ == 1 && !force) return;
  // The shared floor has no button. With 3 shared and 4 on top, displaying 3 lights button 4.
  const int selected = displayedFloor_ == asset_.sharedFloorId ? asset_.topFloorId : displayedFloor_;
  for (auto& [id, button] : floorButtons_) button->SetSelected(id == selected);
}

void BattleMapPanel::SetFullModeChildShown(bool shown) {
  if (!content_) return;
  if (engine::Ref<engine::Transform> child = content_->gameObject()->transform()->Find(kFullModeChild)) {
    child->gameObject()->SetActive(shown);
  }
}

void BattleMapPanel::Open() {
  SetShown(true);
  // Follows SetShown, so the content is active by the time its floor image is chosen.
  ShowFloor(floorProvider_ ? floorProvider_() : asset_.topFloorId);
}

void BattleMapPanel::SetShown(bool shown) {
  if (content_) content_->gameObject()->SetActive(shown);
  // Takes in markers added since the last frame, so that they are shown or hidden with the rest.
  FlushMarkerList();
  for (const auto& marker : frameMarkers_) marker->SetShown(shown);
  markersDirty_ = false;
}

void BattleMapPanel::FlushMarkerList() {
  if (!markersDirty_) return;
  markersDirty_ = false;
  // Per-frame loops run over this copy, so adding a marker during one does not disturb it; the new
  // marker joins at the next flush.
  frameMarkers_ = markers_;
}

// Spreads the ticks over frames, one marker per call. With three markers the calls tick 0, 1, 2
// and then 0 again, so each waits three frames between ticks.
void BattleMapPanel::TickNextMarker() {
  const int k = static_cast<int>(cycledMarkers_.size());
  if (k == 0) return;
  if (k == 1) {
    // Restarts the round from the first marker once a second one joins.
    cycleIndex_ = -1;
    cycledMarkers_[0]->Tick();
    return;
  }
  if (cycleIndex_ < 0 || cycleIndex_ >= k) cycleIndex_ = 0;
  cycledMarkers_[static_cast<size_t>(cycleIndex_)]->Tick();
  ++cycleIndex_;
}

void BattleMapPanel::Update(float dt) {
  // Goes first because it can change displayedFloor_, which the markers are updated for at the
  // end.
  ApplyMiniLayout();
  FlushMarkerList();
  TickNextMarker();
  for (size_t i = 0; i < frameMarkers_.size(); ++i) frameMarkers_[i]->UpdateOnMap(displayedFloor_, dt);
}

// Makes the mini map match the dock and slides and scales the content so that the focused marker
// sits at a fixed place. In full mode it just keeps the map opaque.
void BattleMapPanel::ApplyMiniLayout() {
  if (mode_ == 2) {
    SetAlpha(mapGroup_, 1);
    miniApplied_ = false;
    return;
  }
  if (!mapRect_ || !dock_ || !content_) return;
  const auto [alphaFactor, sizeFactor] = dockFactors_;
  if (focusMarker_) {
    // The floor is set before the rest because it also selects the sizes from which the scale
    // below is computed.
    SetDisplayedFloor(focusMarker_->GetFloor());
    focusMarker_->RefreshFollowed();
    focusMapPos_ = focusMarker_->GetMapPosition();
    focusWorldPos_ = focusMarker_->GetWorldPosition();
  }
  // Layout writes run through the whole tree below a rectangle: only changes are written.
  if (mapRect_->anchorMin() != dock_->anchorMin() || mapRect_->anchorMax() != dock_->anchorMax()) {
    mapRect_->SetAnchors(dock_->anchorMin(), dock_->anchorMax());
  }
  if (mapRect_->pivot() != dock_->pivot()) mapRect_->SetPivot(dock_->pivot());
  if (mapRect_->sizeDelta() != dock_->sizeDelta() * sizeFactor) mapRect_->SetSizeDelta(dock_->sizeDelta() * sizeFactor);
  const engine::Ref<engine::Transform> mapT = mapRect_->gameObject()->transform();
  const engine::Vector3 dockPosition = dock_->gameObject()->transform()->localPosition();
  if (mapT->localPosition() != dockPosition) mapT->SetLocalPosition(dockPosition);
  const engine::Vector2 rootSize = mapRect_->sizeDelta();
  const engine::Ref<engine::Transform> contentT = content_->gameObject()->transform();
  engine::Vector2 pivot{1, 1};
  engine::Vector3 position;
  if (focusMarker_) {
    const engine::Vector2 contentSize = content_->sizeDelta();
    // Turns the marker's map position into a pivot fraction, so that the content is placed and
    // scaled about the marker. With a content width of 400 and x 100 the pivot is 100 / 400 + 0.5
    // = 0.75. A zero size falls back to the middle.
    pivot = {contentSize.x != 0 ? focusMapPos_.x / contentSize.x + 0.5f : 0.5f,
             contentSize.y != 0 ? focusMapPos_.y / contentSize.y + 0.5f : 0.5f};
    // Half the map's size left and down from its pivot, which is its centre when that pivot is the
    // top right corner.
    position = {-rootSize.x / 2, -rootSize.y / 2, 0};
    const float across = floorSizeA_ * floorSizeB_;
    // A map 200 wide with a product of 400 is scaled by 0.5; a zero product gives 1 instead of a
    // division by zero.
    contentScale_ = across != 0 ? rootSize.x / across : 1;
  } else {
    // With nothing focused the scale depends on the dock alone: a width of 150 gives 1 and 300
    // gives 2.
    contentScale_ = dock_->sizeDelta().x / 150.0f;
  }
  if (content_->pivot() != pivot) content_->SetPivot(pivot);
  if (contentT->localPosition() != position) contentT->SetLocalPosition(position);
  const engine::Vector3 scale{contentScale_, contentScale_, 1};
  if (contentT->localScale() != scale) contentT->SetLocalScale(scale);
  SetAlpha(mapGroup_, alphaFactor);
  miniApplied_ = true;
}

void BattleMapPanel::ApplyLayout() {
  if (mode_ == 1) {
    ApplyMiniLayout();
    return;
  }
  if (mapRect_) {
    // Anchors at opposite corners with a zero size delta make the rectangle fill its parent.
    mapRect_->SetAnchors({0, 0}, {1, 1});
    mapRect_->SetPivot({0.5f, 0.5f});
    mapRect_->gameObject()->transform()->SetLocalPosition({});
    mapRect_->gameObject()->transform()->SetLocalRotation(engine::Quaternion::identity());
    mapRect_->SetSizeDelta({0, 0});
  }
  if (content_) {
    // Undoes the offset, pivot and scale that the mini layout left on the content.
    content_->gameObject()->transform()->SetLocalPosition({});
    content_->SetPivot({0.5f, 0.5f});
    content_->gameObject()->transform()->SetLocalScale({1, 1, 1});
  }
}

// Unlike EnterMiniMode, it also runs when already in mini mode, and it fills in markers and focus
// again.
void BattleMapPanel::ResetToMinimap() {
  mode_ = 1;
  ApplyLayout();
  PopulateMarkers();
}

void BattleMapPanel::EnterMiniMode() {
  if (mode_ == 1) return;
  mode_ = 1;
  ApplyLayout();
}

void BattleMapPanel::ExitFullMode() {
  // Counts and logs just a real change of mode; the full map's child object is hidden in either
  // case.
  if (mode_ == 2) {
    ++g_fullMapsClosed;
    Log::Info("battle map: back to the mini map");
  }
  EnterMiniMode();
  SetFullModeChildShown(false);
}

void BattleMapPanel::EnterFullMode() {
  if (mode_ == 2) return;
  // Set before the calls below, since ShowFloorImage shows or hides the full map's child by the
  // mode.
  mode_ = 2;
  ++g_fullMapsOpened;
  Log::Info("battle map: the full map shows");
  // Without a focused marker the full map stays on the displayed floor.
  if (focusMarker_) SetDisplayedFloor(GetFloorAt(focusMarker_->GetWorldPosition()));
  // Needed even if the floor did not change, because SetDisplayedFloor then returns early and the
  // colours were not kept up in the mini map.
  UpdateFloorButtons(true);
  SetFullModeChildShown(true);
  ApplyLayout();
}

template <class M>
std::shared_ptr<M> BattleMapPanel::FindMarker(const std::function<bool(M&)>& match) const {
  // Returns the first match in the order the markers were added.
  for (const auto& marker : markers_) {
    if (auto typed = std::dynamic_pointer_cast<M>(marker); typed && match(*typed)) return typed;
  }
  return nullptr;
}

void BattleMapPanel::FollowPlayer(uint8_t index) {
  MapFocusTarget t;
  t.type = MapFocusTarget::Type::Character;
  t.id = ecs::PackedId(PackedIdUtil::ComposeKindOwner(10, index));
  SetFocus(t);
}

void BattleMapPanel::SetFocus(const MapFocusTarget& target) {
  // The old marker is let go before the search, so a target without a marker leaves nothing
  // focused and the mini map uses its unfocused layout.
  if (focusMarker_) focusMarker_->OnUnfollowed();
  focusMarker_ = nullptr;
  using Type = MapFocusTarget::Type;
  auto byId = [this](ecs::PackedId id) -> std::shared_ptr<IMapMarker> {
    for (const auto& marker : markers_) {
      if (marker->GetId() == id) return marker;
    }
    return nullptr;
  };
  // Matches by type as well as id, because reported and revealed position markers carry the same
  // player id as the character's own marker.
  auto character = [this](ecs::PackedId id) -> std::shared_ptr<IMapMarker> {
    return FindMarker<CharacterMapMarker>([id](CharacterMapMarker& m) { return m.GetId() == id; });
  };
  std::shared_ptr<IMapMarker> found;
  switch (target.type) {
    case Type::Character:
      focusMode_ = 1;
      found = character(target.id);
      if (found) focusKeyId_ = found->GetId();
      break;
    case Type::Linked:
      // A linked target is resolved by the first field present: owner, then controller, then
      // player index. The key is the owner's id, an empty id or the marker's id respectively.
      if (target.linkedOwner) {
        focusMode_ = 3;
        const uint64_t owner = *target.linkedOwner;
        auto owned = FindMarker<OwnedObjectMarker>([owner](OwnedObjectMarker& m) { return m.ownedData().GetOwnerId() == owner; });
        if (owned) focusKeyId_ = ecs::PackedId(owned->ownedData().GetOwnerId());
        found = owned;
      } else if (target.linkedController) {
        focusMode_ = 4;
        found = byId(*target.linkedController);
        if (found) focusKeyId_ = ecs::PackedId();
      } else {
        focusMode_ = 1;
        found = character(ecs::PackedId(PackedIdUtil::ComposeKindOwner(10, target.linkedIndex)));
        if (found) focusKeyId_ = found->GetId();
      }
      break;
    case Type::Owned:
      focusMode_ = 3;
      found = byId(target.id);
      break;
    case Type::Controlled:
      focusMode_ = 4;
      found = byId(target.id);
      break;
    case Type::None:
      break;
  }
  // focusMode_ has been set by now even without a match, while focusId_ and focusKeyId_ keep their
  // earlier values.
  if (!found) return;
  focusMarker_ = found;
  focusId_ = found->GetId();
  focusMarker_->OnFollowed();
}

void BattleMapPanel::AddMarker(std::shared_ptr<IMapMarker> marker) {
  if (!marker) return;
  // Copied here before the move below empties the pointer; a marker that needs ticks is in both
  // lists.
  if (marker->NeedsTicks()) cycledMarkers_.push_back(marker);
  markers_.push_back(std::move(marker));
  markersDirty_ = true;
}

std::shared_ptr<IMapMarker> BattleMapPanel::CreateMarker(const std::shared_ptr<IMapMarkerData>& data) {
  std::shared_ptr<IMapMarker> marker = factory_.Create(data);
  if (!marker) return nullptr;
  // The marker gets its panel before OnAdded, so it can use the map there, and it joins the lists
  // last. Null is returned when the factory makes nothing for the data.
  marker->SetMap(this);
  marker->OnAdded();
  AddMarker(marker);
  return marker;
}

void BattleMapPanel::AddTrackedMarker(const std::shared_ptr<ObjectTracker>& tracker) {
  if (!tracker) return;
  if (tracker->GetModeValue() == 2) {
    // The companion has the tracker's id and starts hidden, with the origin as a placeholder
    // position. It is added ahead of the tracker's own marker.
    if (std::shared_ptr<IMapMarker> companion =
            factory_.Create(std::make_shared<PositionMarkerData>(tracker->GetId(), engine::Vector3()))) {
      companion->SetMap(this);
      companion->OnAdded();
      AddMarker(companion);
      companion->SetShown(false);
    }
  }
  CreateMarker(tracker);
}

void BattleMapPanel::OnEnemyRevealed(const battle::RevealReport& report) {
  const uint8_t index = report.playerIndex;
  // One marker per player is reused, so repeated reports do not pile up; a new one is made for the
  // first report alone.
  auto marker = FindMarker<ReportedPositionMarker>([index](ReportedPositionMarker& m) { return m.playerIndex() == index; });
  if (!marker) {
    const ecs::PackedId id(PackedIdUtil::ComposeKindOwner(10, index));
    marker = std::dynamic_pointer_cast<ReportedPositionMarker>(
        CreateMarker(std::make_shared<ReportedPositionData>(id, report.position)));
    if (!marker) return;
    marker->SetShown(true);
    Log::Info("battle map: a reported position for player " + std::to_string(index));
  }
  // Runs for new and reused markers alike, so the latest duration and position apply.
  marker->ApplyReport(report.durationMs, report.position);
}

void BattleMapPanel::RevealList(const battle::RevealList& list) {
  for (const battle::RevealEntry& e : list.entries) {
    const ecs::PackedId id(PackedIdUtil::ComposeKindOwner(10, e.playerIndex));
    // A player who already has a timed marker keeps it with its countdown restarted, and both
    // cases add to the count. If no marker can be made, the entry is not counted.
    if (auto marker = FindMarker<TimedPositionMarker>([id](TimedPositionMarker& m) { return m.GetId() == id; })) {
      marker->ResetCountdown();
      ++g_revealsMarked;
    } else if (CreateMarker(std::make_shared<PositionMarkerData>(id, e.position))) {
      ++g_revealsMarked;
      Log::Info("battle map: player " + std::to_string(e.playerIndex) + " revealed by player " +
                std::to_string(list.reporter));
    }
  }
}

void BattleMapPanel::OnSideOneRevealed(const battle::RevealList& list) {
  // Each side's list is dropped when it is the local team's own number: on team 2 this handler
  // acts, and the one below returns.
  if (MapMarkerFactory::LocalTeam() == 1) return;
  RevealList(list);
}

void BattleMapPanel::OnSideTwoRevealed(const battle::RevealList& list) {
  if (MapMarkerFactory::LocalTeam() == 2) return;
  RevealList(list);
}

}  // namespace kestrel::ui
