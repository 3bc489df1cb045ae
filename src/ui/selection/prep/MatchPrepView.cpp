/*
 * Turns lobby answers into the visible step of the preparation screen and keeps tabs, title and
 * buttons in line with it. OnInit builds one shared state from the current match, hands it to the
 * roster and the selection source, then asks for step 1. SelectStep sends a request and locks
 * further ones; the answer comes back through OnMessage, and ShowStep opens the view and releases
 * the lock. The loadout step takes one more round trip, because its data must be queried before it
 * is shown. Controls have to be bound before listeners are added or a step is shown.
 */
#include "ui/selection/prep/MatchPrepView.h"

#include <stdexcept>
#include <string>

#include "battle/match/CurrentMatchHolder.h"
#include "config/ConfigTables.h"
#include "config/tables/MapRules.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/map_tables.gen.h"
#include "core/Log.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaCallbacks.h"
#include "ui/LanguageManager.h"
#include "ui/ViewCommands.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/selection/CharacterSelectView.h"
#include "ui/selection/MatchSelectionData.h"
#include "ui/selection/prep/LoadoutStepView.h"
#include "ui/selection/prep/MatchPrepState.h"
#include "ui/selection/prep/MatchReadyView.h"
#include "ui/selection/prep/MatchRequests.h"
#include "ui/selection/prep/MatchRosterView.h"
#include "ui/selection/prep/PrepMessages.h"
#include "ui/selection/prep/SlotAssignView.h"

namespace kestrel::ui {

namespace {
constexpr const char* kView = "match preparation";

std::string Text(int id) { return LanguageManager::GetInstance().GetText(id); }

// Guards values that come from outside before they reach GetStepViewType, which throws, or index
// kStepTitles.
bool ValidStep(int step) { return step >= 1 && step <= 4; }
}  // namespace

// The step number is also the toggle's key, and the click handler set in OnAddListeners reads it
// back as an int.
StepTabButton::StepTabButton(const engine::Ref<engine::RectTransform>& tab, int step)
    : ToggleWidget(tab, step), step_(step) {
  label_ = BindChild<engine::Text>(root(), kLabelPath);
  icon_ = BindChild<engine::Graphic>(root(), kIconPath);
  marker_ = BindChild(root(), kMarkerPath)->gameObject();
}

MatchPrepView::~MatchPrepView() = default;

// Step views are identified by their class, so the same type serves to open a view, to address
// messages to it and to compare it with currentStep_.
std::type_index MatchPrepView::GetStepViewType(int step) {
  switch (step) {
    case 1: return typeid(SlotAssignView);
    case 2: return typeid(CharacterSelectView);
    case 3: return typeid(LoadoutStepView);
    case 4: return typeid(MatchReadyView);
    default: throw std::invalid_argument("match preparation: no step " + std::to_string(step));
  }
}

StepTabButton* MatchPrepView::tab(int step) const {
  auto it = tabs_.find(step);
  return it == tabs_.end() ? nullptr : it->second.get();
}

void MatchPrepView::OnBindControls() {
  engine::Ref<engine::Transform> root = gameObject()->transform();
  content_ = BindChild(root, kContentPath)->gameObject();
  engine::Ref<engine::Transform> bar = BindChild(root, kTabBarPath);
  tabBar_ = bar->gameObject();
  // Steps count from 1 and the path array from 0, so step 3 binds kTabPaths[2], "Step3".
  for (int step = 1; step <= 4; ++step) {
    auto tabRect = engine::RectTransform::Of(BindChild(bar, kTabPaths[step - 1])->gameObject());
    tabs_[step] = std::make_unique<StepTabButton>(tabRect, step);
  }
  // No tab reacts until ShowStep has recorded a highest step and UpdateStepTabs unlocks the tabs
  // up to it.
  for (auto& [step, t] : tabs_) {
    t->SetInteractable(false, true);
    t->SetSelected(false, true);
  }
  modeButton_ = BindChild<engine::Button>(root, kModeButtonPath);
  modeObject_ = modeButton_->gameObject();
  mapName_ = BindChild<engine::Text>(root, kMapNamePath);
  modeName_ = BindChild<engine::Text>(root, kModeNamePath);
  nextButton_ = BindChild<engine::Button>(root, kNextButtonPath);
  nextObject_ = nextButton_->gameObject();
  title_ = BindChild<engine::Text>(root, kTitlePath);
}

void MatchPrepView::OnAddListeners() {
  for (auto& [step, t] : tabs_) {
    t->AddClickHandler(ToggleWidget::ClickHandler([this](const std::any& key) {
      // The key arrives as std::any; the pointer form of any_cast gives null instead of throwing,
      // so a key that is not an int is ignored.
      if (const int* s = std::any_cast<int>(&key)) OnTabClicked(*s);
    }));
  }
  modeButton_->onClick.AddListener([this] { OnModeButtonClicked(); });
  nextButton_->onClick.AddListener([this] { OnNextClicked(); });
}

// Builds a state even from incomplete data: a missing mode row, map row or first side is logged
// and leaves the mode flag off, the slot list without numbered slots, or the side kind 0 with no
// members. The report may be null; the local character then stays -1.
std::shared_ptr<MatchPrepState> MatchPrepView::BuildState(const net::Lobby1014Request& match,
                                                          const battle::MatchReport* report) {
  auto state = std::make_shared<MatchPrepState>();
  if (report) {
    if (auto own = report->FindEntry(report->GetLocalId())) state->loadout.characterId = own->Value;
  }
  state->modeId = static_cast<int>(match.GetField3());
  state->mapId = static_cast<int>(match.GetField2());
  auto modes = config::ConfigTables::GetBattleModeTable();
  const config::BattleModeRow* modeRow = modes ? modes->GetRow(state->modeId) : nullptr;
  if (!modeRow) Log::Error(std::string(kView) + ": no battle mode row " + std::to_string(state->modeId));
  state->modeFlag = modeRow && modeRow->GetColumn13() != 0;
  const std::shared_ptr<net::LobbyRecord105>& side = match.GetField5();
  if (!side) Log::Error(std::string(kView) + ": the match has no first side");
  state->sideKind = side ? static_cast<int>(side->GetField1()) : 0;
  state->slots.sideKind = state->sideKind;
  state->slots.modeId = state->modeId;

  auto maps = config::ConfigTables::GetConfigTable54();
  const config::ConfigRow54* mapRow = maps ? maps->GetRow(state->mapId) : nullptr;
  if (!mapRow) Log::Error(std::string(kView) + ": no map row " + std::to_string(state->mapId));
  // The number of numbered slots depends on the map together with side kind and mode; without a
  // map row it is 0.
  const int32_t groups =
      mapRow ? config::GroupCount(*mapRow, config::GroupColumnsFor(state->sideKind, state->modeId)) : 0;
  auto add = [&](int index) {
    auto entry = std::make_shared<SlotEntry>();
    entry->sideKind = state->sideKind;
    entry->mapId = state->mapId;
    entry->SetMode(state->modeId);
    entry->slotIndex = index;
    state->slots.entries.push_back(std::move(entry));
  };
  // The any-slot entry goes in first and only for side kind 1. With three groups that side gets
  // the entries 255, 0, 1, 2, any other side 0, 1, 2.
  if (state->sideKind == 1) add(SlotEntry::kAnySlot);
  for (int i = 0; i < groups; ++i) add(i);
  if (side) {
    // Members are matched to entries by slot index, so the entries must all exist by now. A record
    // naming a slot without an entry gets no member. characterId stays -1 here, since the match
    // record is not read for it; later messages fill it in.
    for (const auto& entry : state->slots.entries) {
      for (const auto& record : side->GetField3()) {
        if (!record || record->GetField3() != entry->slotIndex) continue;
        auto member = std::make_shared<SlotMember>();
        member->playerId = static_cast<int>(record->GetField0());
        member->slotIndex = entry->slotIndex;
        entry->AddMember(std::move(member));
      }
    }
  }
  return state;
}

// A missing table or row leaves the text already on the control.
void MatchPrepView::ApplyNames() {
  auto modes = config::ConfigTables::GetBattleModeTable();
  if (const config::BattleModeRow* row = modes ? modes->GetRow(state_->modeId) : nullptr) {
    modeName_->SetText(Text(row->GetColumn2()));
  }
  auto maps = config::ConfigTables::GetConfigTable54();
  if (maps && maps->GetRow(state_->mapId)) mapName_->SetText(config::MapNameText(maps.get(), state_->mapId, &Text));
}

// The order matters: the state comes first because the source, the roster and the step request
// rely on it, and requestState_ must be kReady before SelectStep, which otherwise returns without
// sending. Without a current match a default state is used, so state_ is never null afterwards.
void MatchPrepView::OnInit() {
  battle::CurrentObjectHolder& holder = battle::CurrentObjectHolder::GetInstance();
  const auto& match = holder.GetCurrent();
  if (!match) {
    Log::Error(std::string(kView) + ": opened without a current match");
    state_ = std::make_shared<MatchPrepState>();
  } else {
    state_ = BuildState(*match, holder.GetReport().get());
    ApplyNames();
  }
  source_ = std::make_shared<MatchSelectionData>(holder.GetReport(), state_);
  characters_ = std::make_shared<CharacterIconSource>();
  if (ViewTypeMap::GetId(typeid(MatchPrepView)) == kViewId) LockableToggle::SetPrepViewId(kViewId);
  OpenView<MatchRosterView>(kRosterLayer,
                            ViewArgs{std::shared_ptr<IMatchSelectionData>(source_), characters_, state_});
  if (state_->modeId != 3) {
    // A failure to open the overlay is logged and swallowed, so the first step is still requested.
    try {
      ViewCommands::Open(kOverlayViewId, kRosterLayer, ViewArgs{});
    } catch (const std::exception& e) {
      Log::Error(std::string(kView) + ": the overlay view cannot be opened: " + e.what());
    }
  }
  // From here on requests can go out; step 1 appears when the server's answer arrives, not in this
  // call.
  requestState_ = kReady;
  SelectStep(1);
}

// Kinds 1 and 8 expect an int as element 1: at() throws when it is absent and any_cast when it has
// another type. The kinds carrying a lobby message do nothing when PrepPayload yields null.
void MatchPrepView::OnMessage(BaseView* /*sender*/, const ViewArgs& args) {
  switch (PrepKind(args)) {
    case 0: HandleStepChange(args); break;
    case 1: SelectStep(std::any_cast<int>(args.at(1))); break;
    case 2:
      if (auto m = PrepPayload<net::Lobby1021Request>(args, 1, kView)) state_->ApplyCharacterChoice(*m);
      break;
    case 3:
      if (auto m = PrepPayload<net::Lobby1044Request>(args, 1, kView)) state_->ApplyRosterData(*m);
      break;
    case 4:
      if (auto m = PrepPayload<net::Lobby1023Request>(args, 1, kView)) {
        // The step is shown first, so the loadout view is open and has received the state with
        // message 100 before the data follows. If step 3 is already current, ShowStep just
        // releases the request lock and the data refreshes the view.
        ShowStep(3, typeid(LoadoutStepView));
        SendToView<LoadoutStepView>(ViewArgs{0, m});
      }
      break;
    case 5:
      if (auto m = PrepPayload<net::Lobby1072Request>(args, 1, kView)) state_->ApplyMarkedPlayer(*m);
      break;
    case 6: ShowStep(1, typeid(SlotAssignView)); break;
    case 7: tabBar_->SetActive(false); break;
    case 8: title_->SetText(Text(std::any_cast<int>(args.at(1)))); break;
    // The tabs, names and mode button lie under this object; the title and the next button do not,
    // so they are unaffected.
    case 9: content_->SetActive(false); break;
    default: break;
  }
}

void MatchPrepView::HandleStepChange(const ViewArgs& args) {
  auto m = PrepPayload<net::Lobby1016Request>(args, 1, kView);
  if (!m || !m->GetField1()) return;
  const auto player = static_cast<int32_t>(m->GetField0());
  const auto step = static_cast<int32_t>(m->GetField2());
  // The report is told about every player's step change; the check below then keeps other players
  // from moving this screen.
  if (const auto& report = battle::CurrentObjectHolder::GetInstance().GetReport()) {
    report->AnnounceMemberValue(player, step);
  }
  if (!source_ || player != source_->GetOwnPlayerId()) return;
  if (!ValidStep(step)) {
    Log::Error(std::string(kView) + ": the server moved to step " + std::to_string(step));
    return;
  }
  const std::type_index type = GetStepViewType(step);
  // Step 3 is not shown yet: the query's answer arrives as kind 4 and shows it. Until then
  // requestState_ stays as it is, so a pending request keeps blocking new ones.
  if (type == typeid(LoadoutStepView)) {
    MatchRequests::SendLoadoutQuery();
  } else {
    ShowStep(step, type);
  }
}

// Allows one request at a time: clicks are dropped while an answer is pending, and asking for the
// step already shown sends nothing. A step outside 1 to 4 throws, unless a pending request makes
// the call return first.
void MatchPrepView::SelectStep(int step) {
  if (requestState_ != kReady) return;
  const std::type_index type = GetStepViewType(step);
  if (currentStep_ == type) return;
  MatchRequests::SendStep(step);
  requestState_ = kAwaiting;
}

void MatchPrepView::ShowStep(int step, std::type_index type) {
  // Must precede the early return, or an answer naming the step already shown would leave the
  // screen locked.
  requestState_ = kReady;
  if (currentStep_ == type) return;
  // Message 101 tells the old step to leave and 100 hands the new one its data, so the new view
  // has to be opened in between.
  if (currentStep_) SendToView(*currentStep_, ViewArgs{101});
  OpenView(type, 0, ViewArgs{});
  if (type == typeid(CharacterSelectView) || type == typeid(MatchReadyView)) {
    // The cast to the interface pointer matters because std::any keeps the exact type put into it,
    // and the receiver asks for IMatchSelectionData.
    SendToView(type, ViewArgs{100, std::shared_ptr<IMatchSelectionData>(source_), characters_, state_});
  } else {
    SendToView(type, ViewArgs{100, state_});
  }
  currentStep_ = type;
  // The highest step never goes down, so going back from step 3 to 1 keeps tabs 2 and 3 clickable.
  // It must be set before UpdateStepTabs reads it.
  if (!state_->highestStep || *state_->highestStep < step) state_->highestStep = step;
  state_->currentStep = step;
  UpdateStepTabs(step);
  UpdateStepButtons();
}

void MatchPrepView::UpdateStepTabs(int step) {
  const int highest = state_->highestStep.value_or(0);
  for (auto& [k, t] : tabs_) {
    if (k == step) {
      t->SetInteractable(true, false);
      t->SetSelected(true, false);
    } else {
      t->SetInteractable(highest >= k, false);
      t->SetSelected(false, true);
    }
  }
}

void MatchPrepView::UpdateStepButtons() {
  const std::optional<int>& current = state_->currentStep;
  if (current == 4) {
    if (nextObject_->activeInHierarchy()) nextObject_->SetActive(false);
    if (modeObject_->activeSelf()) modeObject_->SetActive(false);
  } else {
    if (!nextObject_->activeInHierarchy()) nextObject_->SetActive(true);
    // The mode button returns only in modes whose row set modeFlag; the next button returns on
    // each step before the last.
    if (!modeObject_->activeSelf()) modeObject_->SetActive(state_->modeFlag);
  }
  std::string text;
  if (current && ValidStep(*current)) text = Text(kStepTitles[*current - 1]);
  title_->SetText(text);
}

void MatchPrepView::OnTabClicked(int step) {
  if (!state_ || !state_->highestStep) {
    Log::Error(std::string(kView) + ": a tab was clicked before any step was shown");
    return;
  }
  // With highest step 2, a click on tab 3 does nothing, while tabs 1 and 2 send a request.
  if (*state_->highestStep >= step) SelectStep(step);
}

void MatchPrepView::OnNextClicked() {
  if (!state_ || !state_->highestStep || !state_->currentStep) return;
  if (*state_->currentStep > 3) {
    Log::Error(std::string(kView) + ": there is no step after the last");
    return;
  }
  // Going from step 3 requests 4; the highest step is not checked here, as this is how new steps
  // are reached.
  SelectStep(*state_->currentStep + 1);
}

void MatchPrepView::OnModeButtonClicked() {
  script::LuaCallbacks::SendEvent(kModeEvent, script::LuaValue(kModeKey), static_cast<int64_t>(state_->modeId));
}

}  // namespace kestrel::ui
