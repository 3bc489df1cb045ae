/*
 * Drives one side's unit controls each frame from the session, the battle context and the side's
 * control object `side_`. Binding finds the controls, the listeners route presses to the input
 * state or to the side's actions, and OnInit fetches the side and builds one entry per unit.
 * OnUpdate then runs a fixed chain in which later steps may override earlier ones: the buttons are
 * set from the current entry, the entries choose a new current one, and a used unit hides the
 * controls again. Two context events reach the view outside that chain and are unsubscribed in
 * OnDestroying.
 */
#include "ui/battle/SideTwoControlView.h"

#include <algorithm>
#include <string>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/session/InputState.h"
#include "config/ConfigTables.h"
#include "config/tables/DisplayRules.h"
#include "config/tables/map_tables.gen.h"
#include "config/tables/presentation_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/Object.h"
#include "net/lobby/ConnectionHolder.h"
#include "settings/ConfigText.h"
#include "ui/LanguageManager.h"
#include "ui/UIHelper.h"
#include "ui/battle/BattleControlView.h"
#include "ui/battle/HudControlParts.h"
#include "ui/battle/BattleMarkerView.h"
#include "ui/battle/UnitControlView.h"
#include "ui/battle/UnitMarkerView.h"
#include "ui/framework/TouchPad.h"
#include "ui/misc/HudWidgets.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/hints/HintCenter.h"

namespace kestrel::ui {

namespace {

constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};

const BattleSessionInfo* Info() { return net::ConnectionHolder::GetInstance().GetSessionInfo(); }
battle::BattleContext* Context() { return battle::ActiveBattle::GetContext(); }
battle::BattleSession* Session() { return battle::ActiveBattle::GetSession(); }
// Without a session the clock reads 0, so a view shown then gets a broadcast time of 7.
float Now() { return Session() ? Session()->GetNow() : 0.0f; }


}  // namespace

// Makes the copied object visible and caches its three markers and the image SetFlags tints.
// Without an object nothing is bound, and SetFlags then returns early for lack of an image.
void SideTwoUnitEntry::Init() {
  if (!object_) return;
  if (!object_->activeSelf()) object_->SetActive(true);
  engine::Ref<engine::Transform> root = object_->transform();
  UIHelper::SetShownByScale(root, true);
  for (size_t i = 0; i < markers_.size(); ++i) markers_[i] = BindChild(root, kMarkerPaths[i]);
  currentImage_ = markers_[2]->gameObject()->GetComponent<engine::Image>();
  UIHelper::SetShownByScale(markers_[0], true);
  // Unit id 7 gives "Unit7"; an entry without a unit becomes "Unit0".
  object_->SetName(kNamePrefix + std::to_string(unit_ ? unit_->GetId().ToInt64() : 0));
  // The stored flags start at 1, so this first call draws nothing: the first frame's flags do.
  SetFlags(1);
}

// Draws only when the flags change, so calling it every frame is cheap. 0x11 shows the current
// marker and hides the used one, 0x21 does the reverse, and 0x31 shows both.
void SideTwoUnitEntry::SetFlags(int flags) {
  if (flags == flags_ || !unit_ || !currentImage_) return;
  UIHelper::SetShownByScale(markers_[2], (flags & 0x10) != 0);
  if (!(flags & 0x20)) {
    // The tint is chosen just for units that are not used; a used one keeps the colour it last
    // had.
    currentImage_->SetColor(unit_->IsDimmed() ? kGrey : kWhite);
    UIHelper::SetShownByScale(markers_[1], false);
  } else {
    UIHelper::SetShownByScale(markers_[1], true);
  }
  // Stored after the drawing, so a call that left early for lack of a unit or image does not count
  // as drawn.
  flags_ = flags;
}

// -1 stands for "no unit's names sent yet", so the first driven unit with an entry counts as a
// change in UpdateNames.
SideTwoControlView::SideTwoControlView() : currentUnitId_(ecs::PackedId::FromInt64(-1)) { SetName(kPrefabName); }

// Defined here and not in the header, because there HudButton is just forward declared and the
// unique_ptr members need the complete type to delete it.
SideTwoControlView::~SideTwoControlView() = default;

// Compares by text through std::string, as comparing the raw pointers would fail for an equal path
// stored elsewhere. An unknown path gives null.
HudButton* SideTwoControlView::button(const char* path) const {
  const std::string p = path;
  if (p == kHoldAPath) return holdA_.get();
  if (p == kTogglePath) return toggle_.get();
  if (p == kHoldBPath) return holdB_.get();
  if (p == kSideBPath) return sideB_.get();
  if (p == kSideAPath) return sideA_.get();
  if (p == kProgressActionPath) return progressAction_.get();
  return nullptr;
}

SideTwoUnitEntry* SideTwoControlView::FindEntry(ecs::PackedId id) const {
  auto it = entryById_.find(id);
  return it == entryById_.end() ? nullptr : it->second.get();
}

void SideTwoControlView::OnBindControls() {
  engine::Ref<engine::Transform> root = GetTransform()->transform();
  // The look pad has to be bound before the buttons, since its object is handed to the HoldB
  // button below.
  lookPadObject_ = BindChild(root, kLookPadPath)->gameObject();
  lookPad_ = lookPadObject_->GetComponent<TouchPad>();
  holdA_ = MakeHudButton(root, kHoldAPath);
  toggle_ = MakeHudButton(root, kTogglePath);
  // Hidden until UpdateControls finds the context's optional value set. This flag is separate from
  // the secondary one, which the layout row controls.
  toggle_->SetShownPrimary(false);
  holdB_ = MakeHudButton(root, kHoldBPath, lookPadObject_);
  sideB_ = MakeHudButton(root, kSideBPath);
  sideA_ = MakeHudButton(root, kSideAPath);
  progressAction_ = MakeHudButton(root, kProgressActionPath);
  icon_ = BindChild<engine::Image>(root, kIconPath);
  nameText_ = BindChild<engine::Text>(root, kNamePath);
  progressTransform_ = BindChild(root, kProgressPath);
  progressObject_ = progressTransform_->gameObject();
  progressFill_ = BindChild<engine::Image>(root, kProgressFillPath);
  UIHelper::SetShownByScale(progressTransform_, false);
  // Transform, object and text all belong to the one tip node: showing goes by the transform's
  // scale, while the timed calls take the object.
  tipTransform_ = BindChild(root, kTipPath);
  tipObject_ = tipTransform_->gameObject();
  tipText_ = BindChild<engine::Text>(root, kTipPath);
  alert_ = BindChild(root, kAlertPath)->gameObject();
  entryParent_ = BindChild(root, kEntryParentPath);
  entryTemplate_ = BindChild(root, kEntryTemplatePath)->gameObject();
  areaText_ = BindChild<engine::Text>(root, kAreaPath);
}

void SideTwoControlView::OnAddListeners() {
  // The hold buttons are polled every update, so a hold is requested for as long as one is
  // pressed, unlike the toggle, which acts once per click. With both pressed Hold runs twice,
  // which sets the same request again.
  AddUpdateHandler([this] {
    if (holdA_->IsPressed()) Hold();
  });
  AddUpdateHandler([this] {
    if (holdB_->IsPressed()) Hold();
  });
  toggle_->AddClickHandler([this](engine::PointerEventData&) { Toggle(); });
  // `side_` is tested at the click and not when the listener is added, as OnInit sets it
  // separately and may leave it null.
  sideB_->AddClickHandler([this](engine::PointerEventData&) {
    if (side_) side_->RunActionB();
  });
  sideA_->AddClickHandler([this](engine::PointerEventData&) {
    if (side_) side_->RunActionA();
  });
  progressAction_->AddClickHandler([this](engine::PointerEventData&) {
    if (side_) side_->RunActionC();
  });
  // Both handlers are kept as members because OnDestroying has to pass the same ones to Remove.
  reportHandler_ =
      battle::ContextEvent<battle::RevealList>::HandlerType([this](const battle::RevealList& l) { OnReport(l); });
  alertHandler_ = battle::ContextEvent<int32_t, ecs::PackedId>::HandlerType(
      [this](int32_t side, ecs::PackedId id) { OnUnitAlert(side, id); });
  if (battle::BattleContext* context = Context()) {
    context->SideOneRevealed.Add(reportHandler_);
    context->ObjectDestroyed.Add(alertHandler_);
  }
}

void SideTwoControlView::OnInit() {
  // The cast gives null when the context's object is of another kind; the side-driven update steps
  // then do nothing and the side buttons ignore clicks.
  if (battle::BattleContext* context = Context()) side_ = dynamic_cast<battle::ISideTwoControl*>(context->GetObjectB());
  BuildEntries();
}

// Copies the template once per unit, in ascending id order, so the row's order does not depend on
// how the context lists its units. The map and the vector share each entry: one serves lookup by
// id, the other keeps the order.
void SideTwoControlView::BuildEntries() {
  battle::BattleContext* context = Context();
  if (!context || !entryTemplate_) return;
  std::vector<battle::IControllableUnit*> units = context->GetUnits();
  std::sort(units.begin(), units.end(), UnitIdAscendingComparer());
  for (battle::IControllableUnit* unit : units) {
    if (!unit) continue;
    engine::Ref<engine::GameObject> copy = engine::Object::Instantiate(entryTemplate_, entryParent_, false);
    // Sets full scale explicitly, so the copy does not depend on the scale the template was left
    // with.
    copy->transform()->SetLocalScale({1, 1, 1});
    auto entry = std::make_shared<SideTwoUnitEntry>(unit, copy);
    entry->Init();
    entryById_[unit->GetId()] = entry;
    entries_.push_back(entry);
  }
  orderDirty_ = true;
}

namespace {
int g_shown = 0;
int g_hidden = 0;
}  // namespace

int SideTwoControlView::TimesShown() { return g_shown; }
int SideTwoControlView::TimesHidden() { return g_hidden; }

void SideTwoControlView::OnShow(const std::any& /*data*/) {
  ++g_shown;
  // Restarts the delay on every show: shown at 12.0, the broadcast goes out on the first update
  // later than 19.0.
  broadcastAt_ = Now() + kBroadcastDelay;
  SetAlertVisible(false);
  SendToView<BattleControlView>({1, true});
}

void SideTwoControlView::OnHide() {
  ++g_hidden;
  SendToView<BattleControlView>({0, false});
}

// The handlers capture `this`, so they must leave the context's events before the view is gone.
void SideTwoControlView::OnDestroying() {
  BaseView::OnDestroying();
  if (battle::BattleContext* context = Context()) {
    context->SideOneRevealed.Remove(reportHandler_);
    context->ObjectDestroyed.Remove(alertHandler_);
  }
}

// The order matters. Touches are read before WriteInput uses the pad, and UpdateVisibility follows
// UpdateControls so that it can hide what that step has just shown. UpdateControls still works
// with the entry chosen in the previous update, because UpdateEntries runs after it.
void SideTwoControlView::OnUpdate() {
  BaseView::OnUpdate();
  if (lookPad_) lookPad_->UpdateTouches();
  CheckLayout();
  UpdateControls();
  UpdateEntries();
  UpdateSideButtons();
  UpdateVisibility();
  UpdateAreaName();
  WriteInput();
  if (Now() > broadcastAt_) {
    // Pushing the time to the maximum makes this a single broadcast per show; OnShow arms it
    // again.
    broadcastAt_ = std::numeric_limits<float>::max();
    EventMessenger::Broadcast<int>(EventIds::At(kBroadcastEvent), 1);
  }
}

void SideTwoControlView::CheckLayout() {
  battle::BattleSession* session = Session();
  const int key = session ? session->GetSideTwoLayoutId() : 0;
  if (key == layoutId_) return;
  // Remembered before the row is looked up, so a missing row is logged once per id change and not
  // every frame.
  layoutId_ = key;
  ApplyLayout();
}

void SideTwoControlView::ApplyLayout() {
  const config::ConfigTable74* table = config::ConfigTables::GetConfigTable74().get();
  const config::ConfigRow74* row = table ? table->GetRow(layoutId_) : nullptr;
  // With no row the buttons keep the visibility of the last layout that was applied.
  if (!row) {
    Log::Error(kNoLayout + std::to_string(layoutId_));
    return;
  }
  // The three flags cover groups: the first the toggle, the second both hold buttons, the third
  // both side buttons.
  const std::array<bool, 3> flags = config::SecondViewLayoutFlags(*row);
  toggle_->SetShownSecondary(flags[0]);
  holdA_->SetShownSecondary(flags[1]);
  holdB_->SetShownSecondary(flags[1]);
  sideB_->SetShownSecondary(flags[2]);
  sideA_->SetShownSecondary(flags[2]);
}

// Sets the look pad, hold buttons, progress bar and tip from the side and the current entry.
// Before any entry is current the hold buttons are hidden and the progress part is left untouched.
void SideTwoControlView::UpdateControls() {
  if (!side_) return;
  const bool look = side_->IsLookAllowed();
  if (lookPadObject_->activeSelf() != look) lookPadObject_->SetActive(look);
  const bool usable = currentEntry_ && !currentEntry_->unit()->IsUsed() && !currentEntry_->unit()->IsDimmed();
  holdB_->SetShownPrimary(usable);
  holdA_->SetShownPrimary(usable);
  if (currentEntry_) {
    battle::IControllableUnit* unit = currentEntry_->unit();
    if (unit->HasProgress()) {
      UIHelper::SetShownByScale(progressTransform_, true);
      progressAction_->SetShownPrimary(true);
      // The text is fetched just when the tip goes from hidden to shown, not on every frame of
      // progress.
      if (!UIHelper::IsShownByScale(tipTransform_)) {
        tipText_->SetText(LanguageManager::GetInstance().GetText(kTipText));
        UIHelper::SetShownByScale(tipTransform_, true);
      }
      progressFill_->SetFillAmount(unit->GetProgress());
      holdA_->SetState(3);
      holdB_->SetState(3);
    } else {
      UIHelper::SetShownByScale(progressTransform_, false);
      progressAction_->SetShownPrimary(false);
      holdA_->SetState(0);
      holdB_->SetState(0);
    }
  }
  battle::BattleContext* context = Context();
  // Turned on here and not off again when the value disappears.
  if (context && context->GetOptionalInt().has_value()) toggle_->SetShownPrimary(true);
}

// Finds the driven unit's entry, reports a switch, and gives each entry its flags: a driven unit
// in use gets 0x11 | 0x20 = 0x31, an undriven one in use 0x21. If the driven id matches no entry,
// the previous current entry stays.
void SideTwoControlView::UpdateEntries() {
  if (orderDirty_) {
    orderedEntries_ = entries_;
    orderDirty_ = false;
  }
  if (orderedEntries_.empty() || !side_) return;
  const ecs::PackedId current = side_->GetCurrentUnitId();
  for (const auto& shared : orderedEntries_) {
    SideTwoUnitEntry* entry = shared.get();
    int flags = 0x01;
    if (entry->unit()->GetId() == current) {
      // The first entry to become current is just stored; the two switch calls need an earlier
      // entry. Deselecting comes before the assignment, selecting after it.
      if (currentEntry_ && currentEntry_ != entry) {
        OnEntryDeselected();
        currentEntry_ = entry;
        OnEntrySelected();
      } else {
        currentEntry_ = entry;
      }
      if (!entry->unit()->IsUsed()) currentUsed_ = false;
      flags = 0x11;
    }
    // Comes after the current entry has been updated, so a unit that is already used when the side
    // switches to it raises the alert in the same pass, even though OnEntrySelected has just
    // hidden it.
    if (entry->unit()->IsUsed()) {
      if (entry == currentEntry_) {
        SetAlertVisible(true);
        currentUsed_ = true;
      }
      flags |= 0x20;
    }
    entry->SetFlags(flags);
  }
  UpdateNames();
}

void SideTwoControlView::OnEntryDeselected() {
  if (!IsVisible()) return;
  if (UIHelper::IsShownByScale(tipTransform_)) {
    // Cancels the pending timed hide first, or it could fire later and hide a tip shown for the
    // next unit.
    UIHelper::CancelTimed(tipObject_);
    HideTip();
  }
  SendToView<BattleControlView>({1, true});
}

void SideTwoControlView::OnEntrySelected() {
  if (!IsVisible()) return;
  SetAlertVisible(false);
  HideTip();
}

// Called from UpdateEntries alone, which has already checked `side_`. It forwards a newly driven
// unit to the marker views, then handles the player the side names; without a driven unit both are
// skipped.
void SideTwoControlView::UpdateNames() {
  const ecs::PackedId id = side_->GetCurrentUnitId();
  if (id == ecs::PackedId()) return;
  if (id != currentUnitId_) {
    SideTwoUnitEntry* entry = FindEntry(id);
    if (!entry) {
      // A unit the row was not built with: its names are skipped (logged once per id).
      if (loggedMissingUnit_ != id) {
        loggedMissingUnit_ = id;
        Log::ErrorFormat("side-two controls: the driven unit {0} has no entry", id.ToInt64());
      }
    } else {
      SendToView<UnitMarkerView>({entry->unit()});
      SendToView<BattleMarkerView>({entry->unit()});
      // Set only once an entry was found, so an unknown id is looked up again on each update.
      currentUnitId_ = id;
    }
  }
  const uint8_t p = side_->GetNamedPlayerIndex();
  // Index 0, or the player already handled, leaves the name and icon as they are.
  if (p == 0 || p == namedPlayer_) return;
  namedPlayer_ = p;
  battle::BattleSession* session = Session();
  battle::IBattleCharacter* character = session ? session->FindCharacter(p) : nullptr;
  const battle::CharacterSpawnInfo* spawn = character ? character->GetSpawnInfo() : nullptr;
  if (!spawn) {
    // A named player without a character yet: name and icon wait (one line per player named).
    Log::Error("side-two controls: no character for the named player " + std::to_string(p));
    return;
  }
  nameText_->SetText(battle::BattleSession::GetCharacterDisplayName(p));
  UIHelper::SetConfigIcon(icon_, static_cast<int>(spawn->GetMessage().Field8.Value()));
}

void SideTwoControlView::UpdateSideButtons() {
  if (!side_) return;
  sideB_->SetState(side_->CanRunActionB() ? 0 : 3);
  sideA_->SetState(side_->CanRunActionA() ? 0 : 3);
}

// While the driven unit is used, undoes what UpdateControls showed this frame. The flag drops once
// UpdateEntries sees a driven unit that is not used.
void SideTwoControlView::UpdateVisibility() {
  if (!currentUsed_) return;
  if (lookPadObject_->activeSelf()) lookPadObject_->SetActive(false);
  UIHelper::SetShownByScale(progressTransform_, false);
  progressAction_->SetShownPrimary(false);
  holdA_->SetShownPrimary(false);
  holdB_->SetShownPrimary(false);
  HideTip();
}

void SideTwoControlView::UpdateAreaName() {
  battle::BattleContext* context = Context();
  if (!context) return;
  const int32_t area = context->GetAreaId();
  // Writes the text just on a change of area; an area without a name gets the default text.
  if (area == lastAreaId_) return;
  lastAreaId_ = area;
  areaText_->SetText(AreaNameOf(area).value_or(kDefaultArea));
}

void SideTwoControlView::WriteInput() {
  if (lookPad_) WriteLookInput(*lookPad_);
}

void SideTwoControlView::OnReport(const battle::RevealList& list) {
  const BattleSessionInfo* info = Info();
  // Only the local player's own report counts, and never when the local team is 1.
  if (!info || info->GetLocalTeamId() == 1 || list.reporter != info->GetLocalPlayerIndex()) return;
  if (!list.entries.empty()) {
    UIHelper::ShowTimed(tipObject_, [this](const engine::Ref<engine::GameObject>&) { HideTip(); }, kTipSeconds);
  } else {
    HideTip();
    HintCenter::Show(kEmptyRevealHint);
  }
}

// The event covers any destroyed object, so the id must match the unit driven on the given side
// before the alert shows.
void SideTwoControlView::OnUnitAlert(int32_t sideCode, ecs::PackedId id) {
  const std::optional<ecs::PackedId> driven = DrivenUnitOfSide(sideCode);
  if (driven && *driven == id) SetAlertVisible(true);
}

void SideTwoControlView::Hold() {
  battle::InputState::GetInstance().HoldRequest = true;
  tipText_->SetText(LanguageManager::GetInstance().GetText(kTipText));
  // Drops a hide left over from Toggle or a report, so it cannot take the tip away during the
  // hold.
  UIHelper::CancelTimed(tipObject_);
}

void SideTwoControlView::Toggle() {
  battle::InputState::GetInstance().ToggleRequest = true;
  UIHelper::ShowTimed(tipObject_, [this](const engine::Ref<engine::GameObject>&) { HideTip(); }, kTipSeconds);
}

void SideTwoControlView::SetAlertVisible(bool visible) {
  if (alert_) alert_->SetActive(visible);
}

void SideTwoControlView::HideTip() { UIHelper::SetShownByScale(tipTransform_, false); }

}  // namespace kestrel::ui
