/*
 * Turns the server's slot answers and the player's clicks into the slot choice on screen. Messages
 * enter through OnMessage: kind 100 brings the shared state, kinds 0 and 2 move members in it, and
 * RefreshSlots then redraws the markers, cells, picture and title from it. A click on a marker or
 * a cell changes nothing locally; it sends a request, and the screen changes when an answer
 * arrives as a message. The grid keeps a reference into the state's slot list, so gridState_ holds
 * that state. OnBindControls must run before the first kind 100, since building uses the controls
 * it binds.
 */
#include "ui/selection/prep/SlotAssignView.h"

#include <algorithm>
#include <cctype>

#include "config/ConfigTables.h"
#include "config/tables/MapRules.h"
#include "config/tables/SetupRules.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/map_tables.gen.h"
#include "config/tables/setup_tables.gen.h"
#include "core/Log.h"
#include "engine/Animator.h"
#include "net/lobby/lobby.gen.h"
#include "ui/LanguageManager.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/selection/prep/MatchPrepState.h"
#include "ui/selection/prep/MatchRequests.h"
#include "ui/selection/prep/PrepMessages.h"

namespace kestrel::ui {

namespace {
constexpr const char* kView = "slot choice";

// Works byte by byte. The unsigned char parameter matters: toupper is undefined for the negative
// values that bytes above 127 give where char is signed.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

const config::ConfigRow54* MapRow(int mapId) {
  auto maps = config::ConfigTables::GetConfigTable54();
  const config::ConfigRow54* row = maps ? maps->GetRow(mapId) : nullptr;
  if (!row) Log::Error(std::string(kView) + ": no map row " + std::to_string(mapId));
  return row;
}

config::GroupColumns GroupSet(const MatchPrepState& state) {
  return config::GroupColumnsFor(state.sideKind, state.modeId);
}

std::string TextOf(int id) { return LanguageManager::GetInstance().GetText(id); }
}  // namespace

void PlayViewState(const engine::Ref<engine::GameObject>& object, const char* state) {
  if (!object) return;
  if (engine::Ref<engine::Animator> animator = object->GetComponent<engine::Animator>()) animator->CrossFade(state, 0, 0);
}

// --- map label ---

SlotMapLabel::SlotMapLabel(const engine::Ref<engine::GameObject>& image) {
  image_ = image->GetComponent<AtlasImage>();
  if (!image_) image_ = image->AddComponent<AtlasImage>();
}

void SlotMapLabel::Update(const MatchPrepState& state) {
  const int d = state.slots.FindLocalSlot();
  if (d == lastSlot_) return;
  // Remembered before the row lookup, so a missing row is logged once per slot change and not at
  // each refresh.
  lastSlot_ = d;
  // With no slot the last picture stays. For slots 2, -1, 2 on one map the picture is set once:
  // the second 2 passes the slot check but finds its name already in lastName_.
  if (d == -1) return;
  const config::ConfigRow54* row = MapRow(state.mapId);
  if (!row) return;
  const std::optional<std::string> picture = config::GroupPicture(*row, GroupSet(state), d);
  if (!picture) Log::Error(std::string(kView) + ": the map's pictures have no entry " + std::to_string(d));
  const std::string element = picture.value_or(std::string());
  if (element == lastName_) return;
  lastName_ = element;
  image_->SetSpriteName(config::MapPicturePath(*row, element).value_or(std::string()));
}

// --- grid ---

SlotGrid::SlotGrid(SlotList& slots, const engine::Ref<engine::Transform>& model) : slots_(slots) {
  cells_.reserve(5);
  const int n = static_cast<int>(slots.entries.size());
  if (n <= 0) return;
  const int side = slots.entries[0]->sideKind;
  // Side 1 leaves entry 0 without a cell: with 6 entries, cells 0 to 4 show entries 1 to 5. Other
  // sides pair cell c with entry c.
  const int flag = side == 1 ? 1 : 0;
  engine::Ref<engine::Transform> highlightRoot = model->Find(kHighlightPath);
  const Callback<int> click = Callback<int>::Bind<&SlotGrid::OnCellClicked>(*this);
  for (int c = 0; c < model->childCount(); ++c) {
    if (c >= n) {
      engine::Ref<engine::Transform> child = model->GetChild(c);
      if (child != highlightRoot) child->gameObject()->SetActive(false);
      continue;
    }
    // True only when flag is 1 and c is the last index, where c + flag would read past the
    // entries.
    if (c + flag == n) break;
    const std::shared_ptr<SlotEntry>& entry = slots.entries[static_cast<size_t>(c + flag)];
    if (entry->slotIndex == SlotEntry::kAnySlot) continue;
    engine::Ref<engine::Transform> child = model->Find(std::to_string(c));
    if (!child) {
      Log::Error(std::string(kView) + ": the map model has no cell " + std::to_string(c));
      continue;
    }
    auto cell = std::make_unique<SlotGridCell>(entry, engine::RectTransform::Of(child->gameObject()), slots.modeId, side);
    if (highlightRoot) {
      if (engine::Ref<engine::Transform> h = highlightRoot->Find(std::to_string(c))) {
        // Found by cell number but stored by slot index, which is what HighlightOnly compares
        // with.
        highlights_[entry->slotIndex] = h->gameObject();
      }
    }
    if (entry->sideKind == 1 || entry->slotChoice) cell->AddClicked(click);
    cells_.push_back(std::move(cell));
  }
}

// The local slot is looked up at the click, so a move that came in since the last redraw counts. A
// click on the player's own slot sends nothing.
void SlotGrid::OnCellClicked(const int& slot) {
  if (slot != slots_.FindLocalSlot()) MatchRequests::SendSlot(slot);
}

void SlotGrid::UpdateLocalSlot() {
  const int local = slots_.FindLocalSlot();
  for (auto& cell : cells_) cell->SetLocalSlot(local);
}

void SlotGrid::ShowAllHighlights() {
  for (auto& [slot, h] : highlights_) {
    h->SetActive(true);
    PlayViewState(h, kShowState);
  }
}

void SlotGrid::HighlightOnly(int slot) {
  for (auto& [s, h] : highlights_) {
    h->SetActive(s == slot);
    if (s == slot) PlayViewState(h, kShowState);
  }
}

void SlotGrid::HideAllHighlights() {
  for (auto& [slot, h] : highlights_) h->SetActive(false);
}

// The cells come back through UpdateLocalSlot at the next refresh, which decides again which of
// them to show.
void SlotGrid::HideWidgets() {
  for (auto& cell : cells_) cell->SetShown(false);
}

// --- view ---

void SlotAssignView::OnBindControls() {
  engine::Ref<engine::Transform> root = gameObject()->transform();
  container_ = BindChild(root, kMarkersPath);
  mapLabel_ = std::make_unique<SlotMapLabel>(BindChild(root, kMapImagePath)->gameObject());
  title_ = BindChild<engine::Text>(root, kTitlePath);
  markerClick_ = ToggleWidget::ClickHandler([this](const std::any& key) { OnMarkerClicked(key); });
}

void SlotAssignView::OnShow(const std::any& /*data*/) {
  if (state_) ReshowFreeSlots();
}

void SlotAssignView::OnMessage(BaseView* /*sender*/, const ViewArgs& args) {
  switch (PrepKind(args)) {
    case 0: {
      // A member's move: the lobby's member-value push (1019: member id, slot),
      // which the push hub hands to this view as kind 0.
      auto move = PrepPayload<net::Lobby1019Request>(args, 1, kView);
      if (!move || !state_) return;
      // The state is updated even while the view is hidden; the redraw can wait, as Show does a
      // full refresh.
      state_->MoveMember(move->GetField0(), static_cast<int>(move->GetField1()));
      ApplyHighlight(move->GetField0(), static_cast<int>(move->GetField1()));
      if (IsVisible()) RefreshSlots();
      break;
    }
    case 1:
      if (IsVisible() && state_) RefreshSlots();
      break;
    case 2: {
      auto side = PrepPayload<net::LobbyRecord105>(args, 1, kView);
      if (!side || !state_) return;
      for (const auto& member : side->GetField3()) {
        if (member) state_->MoveMember(member->GetField0(), static_cast<int>(member->GetField3()));
      }
      if (IsVisible()) RefreshSlots();
      break;
    }
    case 100: Show(args); break;
    case 101: Hide(); break;
    default: break;
  }
}

void SlotAssignView::Show(const ViewArgs& args) {
  // A wrong payload leaves state_ null, and kinds 0 to 2 then do nothing until a valid state is
  // shown.
  state_ = ExactPayload<MatchPrepState>(args, 1);
  if (!state_) {
    Log::Error(std::string(kView) + ": shown without the preparation state");
    return;
  }
  if (!built_) {
    BuildMarkers();
    LoadMapModel();
    // Set even if the model could not be loaded. gridState_ is then still empty and differs from
    // state_, so the next Show tries the load again.
    built_ = true;
  } else if (gridState_ != state_) {
    // A later match's state: the grid is rebuilt over its slot list, not left on the last one.
    grid_.reset();
    // Released after the grid, as this may be the last owner of the list the grid refers to;
    // state_ already points to the new one.
    gridState_.reset();
    LoadMapModel();
  }
  PlayViewState(gameObject(), kShowState);
  RefreshSlots();
  // RefreshSlots leaves the highlight objects alone, so a plain redraw does not restart their
  // animation; they are set here instead.
  ApplyHighlight(MatchPrepState::LocalPlayerId(), state_->slots.FindLocalSlot());
}

void SlotAssignView::Hide() {
  PlayViewState(gameObject(), kHideState);
  if (grid_) {
    grid_->HideAllHighlights();
    grid_->HideWidgets();
  }
}

// Acts only for the local player and on side 1. Without a slot all highlights go on; with slot 3
// only the one stored under 3 stays on.
void SlotAssignView::ApplyHighlight(int64_t playerId, int slot) {
  if (!grid_ || !state_ || playerId != MatchPrepState::LocalPlayerId() || state_->sideKind != 1) return;
  if (slot == SlotEntry::kAnySlot) {
    grid_->ShowAllHighlights();
  } else {
    grid_->HighlightOnly(slot);
  }
}

void SlotAssignView::RefreshSlots() {
  if (!state_) return;
  UpdateMarkers();
  if (grid_) grid_->UpdateLocalSlot();
  mapLabel_->Update(*state_);
  int text = kSideOneTitle;
  if (state_->sideKind != 1) {
    auto modes = config::ConfigTables::GetBattleModeTable();
    const config::BattleModeRow* row = modes ? modes->GetRow(state_->modeId) : nullptr;
    // A missing mode table or row counts like a zero in the column and gives the locked title.
    text = row && row->GetColumn11() != 0 ? kChoiceTitle : kLockedTitle;
  }
  title_->SetText(LanguageManager::GetInstance().GetText(text));
}

void SlotAssignView::UpdateMarkers() {
  const int local = state_->slots.FindLocalSlot();
  const bool locked = !state_->slots.entries.empty() && state_->slots.entries[0]->IsLocked();
  for (auto& marker : markers_) {
    const int* key = std::any_cast<int>(&marker->GetKey());
    if (key && *key == local) {
      marker->SetInteractable(true, false);
      marker->SetSelected(true, false);
      marker->SetLocked(false);
    } else {
      marker->SetInteractable(false, false);
      marker->SetSelected(false, false);
      marker->SetLocked(locked);
    }
  }
}

// Both steps read state_ without a check, so a Show with a valid state must come before.
void SlotAssignView::Rebuild() {
  BuildMarkers();
  LoadMapModel();
}

void SlotAssignView::UpdateGrid() {
  if (grid_) grid_->UpdateLocalSlot();
}

void SlotAssignView::ReshowFreeSlots() {
  if (grid_ && state_ && state_->sideKind == 1 && state_->slots.FindLocalSlot() == SlotEntry::kAnySlot) {
    grid_->ShowAllHighlights();
  }
}

void SlotAssignView::OnMarkerClicked(const std::any& key) {
  const int* slot = std::any_cast<int>(&key);
  if (!slot || !state_) return;
  if (*slot != state_->slots.FindLocalSlot()) MatchRequests::SendSlot(*slot);
}

std::string SlotAssignView::SlotLabel(int slot) const {
  const config::ConfigRow54* row = slot == SlotEntry::kAnySlot ? nullptr : MapRow(state_->mapId);
  return Upper(config::GroupListText(row, GroupSet(*state_), slot, config::ConfigTables::GetConfigTable53().get(),
                                     &TextOf));
}

void SlotAssignView::BuildMarkers() {
  markers_.clear();
  markers_.reserve(6);
  const auto& entries = state_->slots.entries;
  const size_t n = entries.size();
  // The marker objects are looked up and switched, not made: 3 entries leave Marker0 to Marker2 on
  // and Marker3 and Marker4 off.
  for (int i = 0; i < kMarkerObjects; ++i) {
    if (engine::Ref<engine::Transform> m = container_->Find(kMarkerPrefix + std::to_string(i))) {
      m->gameObject()->SetActive(static_cast<size_t>(i) < n);
    }
  }
  if (n > static_cast<size_t>(kMarkerObjects)) {
    Log::Error(std::string(kView) + ": " + std::to_string(n) + " slots for " + std::to_string(kMarkerObjects) +
               " markers; the others are not shown");
  }
  for (size_t k = 0; k < n && k < static_cast<size_t>(kMarkerObjects); ++k) {
    engine::Ref<engine::Transform> m = container_->Find(kMarkerPrefix + std::to_string(k));
    if (!m) {
      Log::Error(std::string(kView) + ": no marker object " + std::to_string(k));
      continue;
    }
    m->SetParent(container_, false);
    m->SetLocalScale({1, 1, 1});
    // The key is the slot index, not k, so OnMarkerClicked and UpdateMarkers can compare it with
    // the local slot directly.
    auto marker = std::make_unique<LockableToggle>(engine::RectTransform::Of(m->gameObject()), entries[k]->slotIndex);
    marker->label()->SetText(SlotLabel(entries[k]->slotIndex));
    m->gameObject()->SetActive(true);
    marker->SetInteractable(false, false);
    marker->SetSelected(false, true);
    marker->AddClickHandler(markerClick_);
    markers_.push_back(std::move(marker));
  }
}

void SlotAssignView::LoadMapModel() {
  const int mode = state_->modeId;
  const int map = state_->mapId;
  const std::optional<std::string> found =
      config::PanelPrefabPath(config::ConfigTables::GetConfigTable52().get(), mode, map, state_->sideKind);
  // No path for this mode, map and side means no new model. The view can run without a grid, hence
  // the grid_ checks elsewhere.
  if (!found) return;
  const std::string& name = *found;
  engine::Ref<engine::GameObject> asset = GetAssets().Load<engine::GameObject>(kModelFolder + name);
  if (!asset) {
    Log::Error(std::string(kView) + ": the map model " + name + " is missing");
    return;
  }
  // Done only once the new asset is loaded, so a failed load does not take the old model away.
  if (model_) engine::Object::Destroy(model_.get());
  model_ = engine::Object::Instantiate(asset);
  engine::Ref<engine::Transform> content = BindChild(gameObject()->transform(), kContentPath);
  model_->transform()->SetParent(content, false);
  model_->transform()->SetLocalPosition({0, 0, 0});
  model_->transform()->SetLocalScale({1, 1, 1});
  model_->transform()->SetLocalRotation(engine::Quaternion::identity());
  // Assignment alone would build the new grid before dropping the old one; the reset makes the old
  // cells go first.
  grid_.reset();
  grid_ = std::make_unique<SlotGrid>(state_->slots, model_->transform());
  // Set last: Show compares it with state_ to learn whether the grid belongs to the current state.
  // The old state may be freed here, when its grid is already gone.
  gridState_ = state_;
}

}  // namespace kestrel::ui
