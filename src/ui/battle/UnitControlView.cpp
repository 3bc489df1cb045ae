/*
 * Runs the on-screen controls for a side that commands several units, turning presses into
 * requests on the shared input state or calls on the side object. Binding has to come first,
 * because the listeners, the unit row and the per-frame pass all use the widgets and side object
 * it finds. Each frame the pass compares the side's current unit with the remembered entry,
 * refreshes buttons, row, names and effect, and finally writes stick and pad input. The order
 * inside that pass matters: the visibility step overrides what earlier steps showed. Without a
 * side object the pass ends right after the base update.
 */
#include "ui/battle/UnitControlView.h"

#include <algorithm>
#include <string>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "config/ConfigTables.h"
#include "config/tables/DisplayRules.h"
#include "config/tables/map_tables.gen.h"
#include "config/tables/presentation_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "core/Log.h"
#include "core/TransformUtil.h"
#include "engine/Object.h"
#include "net/lobby/ConnectionHolder.h"
#include "settings/BattleSettings.h"
#include "settings/ConfigText.h"
#include "ui/LanguageManager.h"
#include "ui/UIHelper.h"
#include "ui/battle/BattleControlView.h"
#include "ui/battle/HudControlParts.h"
#include "ui/battle/BattleMarkerView.h"
#include "ui/battle/HudEffectSet.h"
#include "ui/battle/MoveIndicators.h"
#include "ui/battle/OptionLetterPanel.h"
#include "ui/battle/OptionLetterSource.h"
#include "ui/battle/SpectatePanelView.h"
#include "ui/battle/UnitMarkerView.h"
#include "ui/framework/TouchPad.h"
#include "ui/misc/HudWidgets.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/hints/HintCenter.h"
#include "util/CooldownFill.h"

namespace kestrel::ui {

namespace {

constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kYellow{1, 0.92156863f, 0.015686275f, 1};
constexpr engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};

const BattleSessionInfo* Info() { return net::ConnectionHolder::GetInstance().GetSessionInfo(); }
// Team and player index fall back to 0 without session info, so callers can compare plain numbers.
int LocalTeam() { return Info() ? Info()->GetLocalTeamId() : 0; }
int LocalIndex() { return Info() ? Info()->GetLocalPlayerIndex() : 0; }

battle::BattleContext* Context() { return battle::ActiveBattle::GetContext(); }
battle::BattleSession* Session() { return battle::ActiveBattle::GetSession(); }

// Empty both without a context and when the context holds no value; UpdateControls then hides the
// skip button and CheckPhaseEnd does nothing.
std::optional<int32_t> Phase() {
  battle::BattleContext* c = Context();
  return c ? c->GetOptionalInt() : std::nullopt;
}

void SetGraphicColour(const engine::Ref<engine::Image>& image, engine::Color colour) {
  if (image) image->SetColor(colour);
}

engine::Ref<engine::Image> ImageOf(const engine::Ref<engine::Transform>& t) {
  return t ? t->gameObject()->GetComponent<engine::Image>() : nullptr;
}


}  // namespace

// ---- small parts

bool DualFlagVisibility::IsShown() const { return config::IsElementShown(second_, first_); }

// Without a transform the flags are still stored and nothing is drawn, as with a
// default-constructed instance.
void DualFlagVisibility::Apply() {
  if (transform_) UIHelper::SetShownByScale(transform_, IsShown());
}

// Caches the three child transforms and their images, so SetFlags need not search the hierarchy
// again. The copy is activated here because showing and hiding afterwards goes through scale, not
// through the active state.
void UnitEntryItem::Init() {
  if (!object_) return;
  if (!object_->activeSelf()) object_->SetActive(true);
  engine::Ref<engine::Transform> root = object_->transform();
  frame_ = BindChild(root, kFramePath);
  frameImage_ = ImageOf(frame_);
  destroyed_ = BindChild(root, kDestroyedPath);
  destroyedImage_ = ImageOf(destroyed_);
  selection_ = BindChild(root, kSelectionPath);
  selectionImage_ = ImageOf(selection_);
  // Only a present unit starts as shown. An absent one is hidden by its first SetFlags call, which
  // cannot be skipped as unchanged: UpdateEntries adds 4 or 8, so its value differs from the
  // initial 1.
  if (unit_ && unit_->IsPresent()) {
    UIHelper::SetShownByScale(root, true);
    shown_ = true;
  }
}

// Redraws only when the value changes. Example: a present, driven unit of the local player gets 1
// + 4 + 16 = 21, which shows a yellow frame and, unless dimmed, a yellow selection.
void UnitEntryItem::SetFlags(int flags) {
  if (flags == flags_ || !object_) return;
  engine::Ref<engine::Transform> root = object_->transform();
  // Absence wins over the other bits: 3 + 4 = 7 hides the whole entry and leaves its children as
  // they were. The value is still stored, so a later return to 5 counts as a change and redraws.
  if (flags & 2) {
    UIHelper::SetShownByScale(root, false);
    shown_ = false;
    flags_ = flags;
    return;
  }
  UIHelper::SetShownByScale(root, true);
  shown_ = true;
  const bool dimmed = unit_ && unit_->IsDimmed();
  if (flags & 4) {
    SetGraphicColour(frameImage_, kYellow);
    UIHelper::SetShownByScale(frame_, true);
  }
  // Sets the base colour first; the driven case below may replace it with yellow. A destroyed unit
  // skips this step and keeps its earlier selection colour unless it is driven and not dimmed.
  if (!(flags & 32)) SetGraphicColour(selectionImage_, dimmed ? kGrey : kWhite);
  if (flags & 8) {
    SetGraphicColour(frameImage_, kWhite);
    UIHelper::SetShownByScale(frame_, true);
  }
  if (flags & 16) {
    UIHelper::SetShownByScale(selection_, true);
    if (!dimmed) SetGraphicColour(selectionImage_, (flags & 4) ? kYellow : kWhite);
  } else {
    UIHelper::SetShownByScale(selection_, false);
  }
  UIHelper::SetShownByScale(destroyed_, (flags & 32) != 0);
  flags_ = flags;
}

// Clearing the shown state takes the entry out of LayoutRow's count. The game object is hidden,
// not destroyed.
void UnitEntryItem::MarkRemoved() {
  removed_ = true;
  shown_ = false;
  if (object_) UIHelper::SetShownByScale(object_->transform(), false);
}

// ---- the view

UnitControlView::UnitControlView() : currentUnitId_(ecs::PackedId::FromInt64(-1)), loggedMissingUnit_() {
  SetName(kPrefabName);
}

UnitControlView::~UnitControlView() {
  // The panel holds a raw pointer to a member of this view, so it must be cleared before the
  // member dies, even if OnDestroying did not run. The comparison leaves a model set by someone
  // else in place.
  if (character::DevicePanel::GetModel() == &deviceModel_) character::DevicePanel::SetModel(nullptr);
}

HudButton* UnitControlView::button(const char* path) const {
  // The copy into a string makes the comparisons below go by content rather than by pointer. An
  // unknown path gives null, as does a known one before the controls are bound.
  const std::string p = path;
  if (p == kHoldAPath) return holdButtonA_.get();
  if (p == kHoldBPath) return holdButtonB_.get();
  if (p == kSkipPath) return skipButton_.get();
  if (p == kSkillPath) return skillButton_.get();
  if (p == kSideAPath) return sideButtonA_.get();
  if (p == kSideBPath) return sideButtonB_.get();
  if (p == kTogglePath) return toggleButton_.get();
  if (p == kCounterAPath) return counterButtonA_.get();
  if (p == kCounterBPath) return counterButtonB_.get();
  return nullptr;
}

// The map keeps entries that RemoveEntry has taken out of the row, so a destroyed unit can still
// be found here. It also keeps the raw currentEntry_ pointer valid after such a removal.
UnitEntryItem* UnitControlView::FindEntry(ecs::PackedId id) const {
  auto it = entryById_.find(id);
  return it == entryById_.end() ? nullptr : it->second.get();
}

void UnitControlView::OnBindControls() {
  engine::Ref<engine::Transform> root = GetTransform()->transform();
  areaNameText_ = BindChild<engine::Text>(root, kAreaNamePath);
  engine::Ref<engine::Transform> main = BindChild(root, kMainPanelPath);

  // The stick that reads input and the visual that is shown or hidden are separate objects;
  // AlignJoystick keeps their horizontal positions matched.
  joystick_ = BindChild<IndicatorJoystick>(main, kJoystickPath);
  joystickObject_ = BindChild(main, kJoystickVisualPath)->gameObject();
  joystickTransform_ = joystick_->transform();
  joystickShown_ = DualFlagVisibility(joystickObject_->transform());

  // Bound before the skill, hold B and counter B buttons, which are handed this object when they
  // are made.
  lookPadObject_ = BindChild(main, kLookPadPath)->gameObject();
  lookPad_ = lookPadObject_->GetComponent<TouchPad>();

  holdButtonA_ = MakeHudButton(main, kHoldAPath);
  skipButton_ = MakeHudButton(main, kSkipPath);
  skipButton_->SetShownPrimary(false);
  skillButton_ = MakeHudButton(main, kSkillPath, lookPadObject_);
  holdButtonB_ = MakeHudButton(main, kHoldBPath, lookPadObject_);

  engine::Ref<engine::Transform> second = BindChild(root, kSecondPanelPath);
  sideButtonA_ = MakeHudButton(second, kSideAPath);
  sideButtonB_ = MakeHudButton(second, kSideBPath);
  entryParent_ = BindChild(second, kEntryParentPath);
  entryTemplate_ = BindChild(second, kEntryTemplatePath)->gameObject();
  unitIcon_ = BindChild<engine::Image>(second, kUnitIconPath);
  namedPlayerText_ = BindChild<engine::Text>(second, kNamedPlayerPath);
  ownerText_ = BindChild<engine::Text>(second, kOwnerPath);

  engine::Ref<engine::Transform> third = BindChild(root, kThirdPanelPath);
  progressRoot_ = BindChild(third, kProgressRootPath);
  progressFill_ = BindChild<engine::Image>(third, kProgressFillPath);
  progressFillObject_ = progressFill_->gameObject();
  UIHelper::SetShownByScale(progressRoot_, false);
  // The tip is looked up by name and checked here, because its object and transform are used later
  // without a null check. Its text component may be missing, so uses of tipText_ are guarded.
  engine::Ref<engine::Transform> tip = TransformFinder::FindChild(third, kTipName);
  if (!tip) throw ViewBindingError(std::string("unit controls: no tip under '") + kThirdPanelPath + "'");
  tipText_ = tip->gameObject()->GetComponent<engine::Text>();
  tipObject_ = tip->gameObject();
  tipTransform_ = tip;
  toggleButton_ = MakeHudButton(third, kTogglePath);

  alertObject_ = BindChild(root, kAlertPath)->gameObject();
  counterButtonA_ = MakeHudButton(main, kCounterAPath);
  counterButtonB_ = MakeHudButton(main, kCounterBPath, lookPadObject_);

  // The cast gives null when the context's object is not a unit control side. side_ then stays
  // null, no effects or entries are created, and the click handlers that need it do nothing.
  if (battle::BattleContext* context = Context()) side_ = dynamic_cast<battle::ISideUnitControl*>(context->GetObjectA());
  if (side_) {
    effects_ = std::make_unique<HudEffectSet>(GetAssets(), side_->GetEffectSource(), BindChild(root, kEffectParentPath));
    effects_->Load({kEffectNames[0], kEffectNames[1]});
    // Effects start switched off; UpdateEffect turns them on once a current entry calls for them.
    if (effects_->HasCurrent()) effects_->SwitchOff();
  }
  optionPanel_ = std::make_unique<OptionLetterPanel>(std::make_shared<OptionLetterSource>());
  optionPanel_->Init(BindChild(main, kOptionPanelPath));
  markerTransform_ = BindChild(root, kMarkerPath);
}

void UnitControlView::OnAddListeners() {
  Subscribe();
  // The handler is bound before the model is made current, so the first publish already reaches
  // OnDevicePanel.
  deviceModel_.Bind([this](const character::DevicePanelState& update) { OnDevicePanel(update); }, {}, {});
  character::DevicePanel::SetModel(&deviceModel_);
}

void UnitControlView::OnDevicePanel(const character::DevicePanelState& update) {
  // Each publish names only what changed; a reset starts over.
  if (update.resetFlag) {
    deviceState_ = {};
    return;
  }
  if (update.hasTarget) deviceState_.hasTarget = update.hasTarget;
  if (update.weaponIconId) deviceState_.weaponIconId = update.weaponIconId;
  if (update.promptKind) deviceState_.promptKind = update.promptKind;
  // Text id and arguments are taken over as a pair, so new arguments never end up with an old
  // text. Arguments arriving without a text id are ignored.
  if (update.statusTextId) {
    deviceState_.statusTextId = update.statusTextId;
    deviceState_.statusArgs = update.statusArgs;
  }
  if (update.statusColour) deviceState_.statusColour = update.statusColour;
  if (update.fireCallback) deviceState_.fireCallback = update.fireCallback;
}

void UnitControlView::FireDevice() {
  if (deviceState_.fireCallback) deviceState_.fireCallback();
}

// Mixes two kinds of input: click handlers run once per click, while the hold and skill buttons
// are polled through update handlers and so act for as long as they are pressed.
void UnitControlView::Subscribe() {
  skipButton_->AddClickHandler([this](engine::PointerEventData&) {
    int ignored = 0;
    if (side_) side_->RunActionC(ignored);
    ResetSkill();
  });
  // A click matters here only during the cooldown, when it raises a notice. Starting the skill is
  // left to the polling handler below.
  skillButton_->AddClickHandler([this](engine::PointerEventData&) {
    if (!util::CooldownFill::IsRunning(skillButton_->GetGameObject())) return;
    battle::BattleHintRequest request;
    request.kind = kCoolingKind;
    request.code = kCoolingCode;
    request.duration = kCoolingSeconds;
    if (battle::BattleContext* context = Context()) context->RaiseNotice(request);
  });
  // The pairing is crossed on purpose of the calls: side button A runs action B and side button B
  // runs action A. OnUpdate takes their enabled states from the same crossed pairs, so change both
  // places together.
  sideButtonA_->AddClickHandler([this](engine::PointerEventData&) {
    if (side_) side_->RunActionB();
  });
  sideButtonB_->AddClickHandler([this](engine::PointerEventData&) {
    if (side_) side_->RunActionA();
  });
  toggleButton_->AddClickHandler([this](engine::PointerEventData&) {
    battle::InputState::GetInstance().ToggleRequest = true;
    UIHelper::ShowTimed(tipObject_, [this](const engine::Ref<engine::GameObject>&) { HideTip(); }, kTipSeconds);
  });
  counterButtonA_->AddClickHandler([this](engine::PointerEventData&) { CountedAction(); });
  counterButtonB_->AddClickHandler([this](engine::PointerEventData&) { CountedAction(); });

  AddUpdateHandler([this] {
    if (holdButtonA_->IsPressed()) OnHoldPressed();
  });
  AddUpdateHandler([this] {
    if (holdButtonB_->IsPressed()) OnHoldPressed();
  });
  // Polls the press before setting the state, so a skill started in this frame already shows state
  // 3, the one used for buttons that cannot act.
  AddUpdateHandler([this] {
    if (skillButton_->IsPressed()) TryStartSkill();
    skillButton_->SetState(util::CooldownFill::IsRunning(skillButton_->GetGameObject()) ? 3 : 0);
  });

  // Both handlers are kept as members because OnDestroying needs the same objects to remove them
  // from the context's events.
  revealHandler_ = battle::ContextEvent<battle::RevealList>::HandlerType(
      [this](const battle::RevealList& list) { OnSideTwoRevealed(list); });
  destroyedHandler_ = battle::ContextEvent<int32_t, ecs::PackedId>::HandlerType(
      [this](int32_t side, ecs::PackedId id) { OnUnitDestroyed(side, id); });
  if (battle::BattleContext* context = Context()) {
    context->SideTwoRevealed.Add(revealHandler_);
    context->ObjectDestroyed.Add(destroyedHandler_);
  }
}

void UnitControlView::OnInit() { AttachSide(); }

void UnitControlView::AttachSide() {
  resetHandler_ = battle::ContextEvent<>::HandlerType([this] { ResetSkill(); });
  if (!side_) return;
  side_->AddResetListener(resetHandler_);
  BuildEntries();
  // Sets the marker here because currentEntry_ is still null, and UpdateEntries does not call
  // OnEntrySelected when it fills that pointer for the first time.
  const ecs::PackedId current = side_->GetCurrentUnitId();
  for (const auto& entry : entries_) {
    if (entry->unit()->GetId() == current) {
      UpdateMarker(entry.get());
      break;
    }
  }
}

void UnitControlView::BuildEntries() {
  battle::BattleContext* context = Context();
  if (!context || !entryTemplate_) return;
  std::vector<battle::IControllableUnit*>& units = context->GetUnits();
  // Sorts the vector the context hands out by reference, so the context's own order changes too.
  // Entries are created in this order and the row runs left to right by ascending id.
  std::sort(units.begin(), units.end(), UnitIdAscendingComparer());
  int index = 0;
  for (battle::IControllableUnit* unit : units) {
    if (!unit) continue;
    engine::Ref<engine::GameObject> copy = engine::Object::Instantiate(entryTemplate_, entryParent_, false);
    std::string name = kEntryName;
    // Names count up from Unit0. The pattern must contain the placeholder: without it, find
    // returns npos and replace throws.
    name.replace(name.find("{0}"), 3, std::to_string(index++));
    copy->SetName(name);
    // Resets the scale so the copy does not depend on the template's, which matters because
    // visibility is expressed through scale.
    copy->transform()->SetLocalScale({1, 1, 1});
    auto entry = std::make_shared<UnitEntryItem>(unit, copy);
    entry->Init();
    entryById_[unit->GetId()] = entry;
    entries_.push_back(entry);
    orderDirty_ = true;
  }
}

void UnitControlView::OnMessage(BaseView* /*sender*/, const ViewArgs& args) {
  if (args.empty()) throw std::out_of_range("unit controls: a message needs its code");
  // The pointer form of any_cast gives null for another type instead of throwing, so messages with
  // a foreign first argument are ignored like unknown codes.
  const int* code = std::any_cast<int>(&args[0]);
  if (!code || *code != 1) return;
  // Switching off alone would not last, since UpdateEffect would switch the effect on again in the
  // next frame. Nothing here sets the flag back to true.
  effectAllowed_ = false;
  if (effects_ && effects_->HasCurrent()) effects_->SwitchOff();
}

void UnitControlView::DoRefresh() {
  UpdateMarker(currentEntry_);
  OnUpdate();
}

void UnitControlView::OnDestroying() {
  BaseView::OnDestroying();
  // The model goes with the view: no device may publish into it after.
  if (character::DevicePanel::GetModel() == &deviceModel_) character::DevicePanel::SetModel(nullptr);
  // The handlers capture this view, so they have to leave the events before it goes away. The
  // context is fetched again because the battle may already have ended.
  if (battle::BattleContext* context = Context()) {
    context->SideTwoRevealed.Remove(revealHandler_);
    context->ObjectDestroyed.Remove(destroyedHandler_);
  }
  if (side_) side_->RemoveResetListener(resetHandler_);
}

// ---- buttons

bool UnitControlView::CurrentCountedReady() const { return effects_ && effects_->IsReady(); }

// The request is raised whenever the unit has a count left; readiness decides only whether the
// cooldown is played. Both counter buttons stand for the same action, so they get the same
// cooldown.
void UnitControlView::CountedAction() {
  if (!currentEntry_ || currentEntry_->unit()->GetCount() == 0) return;
  battle::InputState::GetInstance().CountedActionRequest = true;
  if (CurrentCountedReady()) {
    const float cooldown = currentEntry_->unit()->GetCountedCooldown();
    util::CooldownFill::Play(counterButtonA_->GetGameObject(), false, true, true, cooldown);
    util::CooldownFill::Play(counterButtonB_->GetGameObject(), false, true, true, cooldown);
  }
}

void UnitControlView::OnHoldPressed() {
  battle::InputState::GetInstance().HoldRequest = true;
  UIHelper::CancelTimed(tipObject_);
}

// Polled on each update while the button is pressed. Starting the cooldown is what limits a held
// press to one request, since the next poll finds it running and returns.
void UnitControlView::TryStartSkill() {
  if (!currentEntry_ || util::CooldownFill::IsRunning(skillButton_->GetGameObject()) ||
      !currentEntry_->unit()->CanUseSkill()) {
    return;
  }
  util::CooldownFill::Play(skillButton_->GetGameObject(), false, true, false,
                           settings::BattleSettings::GetInstance().InterfaceSettings.UnitSkillCooldown);
  skillButton_->SetState(3);
  battle::InputState::GetInstance().SkillRequest = true;
}

// Stopping the cooldown makes the skill available again at once if the unit allows it. Called by
// the side's reset event, the skip button and the end of the phase.
void UnitControlView::ResetSkill() {
  if (skillButton_) util::CooldownFill::Stop(skillButton_->GetGameObject());
  if (alertObject_) alertObject_->SetActive(false);
}

// A null entry leaves the marker as it is, which lets DoRefresh call this before any unit is
// current.
void UnitControlView::UpdateMarker(UnitEntryItem* entry) {
  if (!entry) return;
  UIHelper::SetShownByScale(markerTransform_, !entry->unit()->IsMarkerHidden());
}

void UnitControlView::HideTip() { UIHelper::SetShownByScale(tipTransform_, false); }

// ---- per frame

void UnitControlView::OnUpdate() {
  BaseView::OnUpdate();
  if (!side_) return;
  // Touches are updated at the start of the pass so that WriteInput, at its end, reads this
  // frame's pad state.
  if (lookPad_) lookPad_->UpdateTouches();
  battle::BattleSession* session = Session();
  const int layout = session ? session->GetLayoutId() : 0;
  if (layout != layoutId_) {
    // Stored before it is applied: ApplyLayout reads it, and a missing row is logged once per
    // layout change instead of every frame. The initial 0 means that layout 0 is not applied at
    // the start.
    layoutId_ = layout;
    ApplyLayout();
  }
  // Works on the entry remembered from the previous frame, because UpdateEntries runs after it.
  // UpdateVisibility follows both and has the last word on the hold and skill buttons.
  UpdateControls();
  UpdateEntries();
  sideButtonA_->SetState(side_->CanRunActionB() ? 0 : 3);
  sideButtonB_->SetState(side_->CanRunActionA() ? 0 : 3);
  UpdateVisibility();
  UpdateEffect();
  AlignJoystick();
  optionPanel_->Tick();
  UpdateAreaName();
  WriteInput();
}

void UnitControlView::ApplyLayout() {
  const config::ConfigTable73* table = config::ConfigTables::GetConfigTable73().get();
  const config::ConfigRow73* row = table ? table->GetRow(layoutId_) : nullptr;
  // An unknown layout leaves the flags of the previous one in force.
  if (!row) {
    Log::ErrorFormat(kNoLayout, layoutId_);
    return;
  }
  // The layout owns the secondary flag of the buttons and the first flag of the joystick; the
  // per-frame code writes the other one. Paired buttons share an entry, such as flags[1] for both
  // hold buttons.
  const std::array<bool, 7> flags = config::MainViewLayoutFlags(*row);
  skipButton_->SetShownSecondary(flags[0]);
  holdButtonA_->SetShownSecondary(flags[1]);
  holdButtonB_->SetShownSecondary(flags[1]);
  skillButton_->SetShownSecondary(flags[2]);
  counterButtonB_->SetShownSecondary(flags[3]);
  counterButtonA_->SetShownSecondary(flags[3]);
  sideButtonA_->SetShownSecondary(flags[4]);
  sideButtonB_->SetShownSecondary(flags[4]);
  joystickShown_.SetFirst(flags[5]);
  UIHelper::SetShownByScale(areaNameText_->transform(), flags[6]);
}

void UnitControlView::UpdateControls() {
  joystickShown_.SetSecond(side_->IsJoystickAllowed());
  if (currentEntry_) {
    battle::IControllableUnit* unit = currentEntry_->unit();
    int state = 0;
    if (unit->HasProgress()) {
      UIHelper::SetShownByScale(progressRoot_, true);
      toggleButton_->SetShownPrimary(true);
      // The text is looked up only when the tip goes from hidden to shown, not in every frame with
      // progress.
      if (!UIHelper::IsShownByScale(tipTransform_)) {
        if (tipText_) tipText_->SetText(LanguageManager::GetInstance().GetText(kTipText));
        UIHelper::SetShownByScale(tipTransform_, true);
      }
      progressFill_->SetFillAmount(unit->GetProgress());
      // While progress runs, both hold buttons are drawn in state 3.
      state = 3;
    } else {
      if (tipText_) tipText_->SetText("");
      UIHelper::SetShownByScale(progressRoot_, false);
      toggleButton_->SetShownPrimary(false);
    }
    holdButtonA_->SetState(state);
    holdButtonB_->SetState(state);
    skillButton_->SetShownPrimary(unit->ShowsSkillButton());
    if (unit->ShowsCountedAction()) {
      const int count = unit->GetCount();
      // A count of 2 gives state 0 when ready and 3 when not; a count of 0 gives 3 either way.
      const int counterState = count == 0 ? 3 : (CurrentCountedReady() ? 0 : 3);
      for (HudButton* b : {counterButtonA_.get(), counterButtonB_.get()}) {
        b->SetShownPrimary(true);
        b->SetLabel(std::to_string(count));
        b->SetState(counterState);
      }
    } else {
      counterButtonA_->SetShownPrimary(false);
      counterButtonB_->SetShownPrimary(false);
    }
  }
  const std::optional<int32_t> phase = Phase();
  // Skip needs a known phase other than 1: phase 2 shows it, while phase 1 or no phase hides it.
  skipButton_->SetShownPrimary(phase.has_value() && *phase != 1);
}

// Derives each entry's flags from its unit, follows changes of the driven unit and drops destroyed
// units. Names and the phase check come last, so they see the updated row.
void UnitControlView::UpdateEntries() {
  if (orderDirty_) {
    orderDirty_ = false;
    // The loop walks this copy, so RemoveEntry can erase from entries_ without invalidating the
    // iteration. A removal reaches the copy in the next frame.
    orderedEntries_ = entries_;
  }
  if (orderedEntries_.empty()) return;
  const ecs::PackedId current = side_->GetCurrentUnitId();
  const int local = LocalIndex();
  int present = 0;
  for (const auto& shared : orderedEntries_) {
    UnitEntryItem* entry = shared.get();
    battle::IControllableUnit* unit = entry->unit();
    // Absent is 3, not 2: the present bit stays set, and SetFlags hides the entry by testing bit
    // 2.
    int flags = unit->IsPresent() ? 1 : 3;
    flags += unit->GetOwnerId() == local ? 4 : 8;
    bool remove = false;
    if (unit->GetId() == current) {
      // Handover between two units: the old one is deselected before the pointer moves, and the
      // new one selected after, because OnEntrySelected reads currentEntry_. The very first
      // assignment skips both calls.
      if (currentEntry_ && currentEntry_ != entry) {
        OnEntryDeselected();
        currentEntry_ = entry;
        OnEntrySelected();
      } else {
        currentEntry_ = entry;
      }
      flags += 16;
      if (!unit->IsDestroyed()) unitDestroyed_ = false;
    }
    if (unit->IsDestroyed()) {
      flags += 32;
      // A destroyed unit keeps its entry while it is the current one, with the alert on and the
      // controls hidden by UpdateVisibility. It leaves the row once another entry has become
      // current.
      if (entry == currentEntry_) {
        alertObject_->SetActive(true);
        unitDestroyed_ = true;
      } else {
        alertObject_->SetActive(false);
        remove = true;
      }
    }
    // Must come before the removal, because SetFlags marks a present entry as shown and would undo
    // MarkRemoved.
    entry->SetFlags(flags);
    if (unit->IsPresent()) ++present;
    if (remove) RemoveEntry(entry);
  }
  // Positions are recomputed only when the number of present units changes. A removed unit that
  // still counted as present drops out of the count one frame later, and the row closes up then.
  if (present != visibleCount_) {
    visibleCount_ = present;
    LayoutRow();
  }
  UpdateNames();
  CheckPhaseEnd();
}

// The entry outlives the erase because orderedEntries_ and entryById_ still share it, so marking
// it afterwards is valid.
void UnitControlView::RemoveEntry(UnitEntryItem* entry) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [entry](const std::shared_ptr<UnitEntryItem>& e) { return e.get() == entry; }),
                 entries_.end());
  orderDirty_ = true;
  entry->MarkRemoved();
}

void UnitControlView::LayoutRow() {
  int n = 0;
  for (const auto& entry : entries_) n += entry->shown() ? 1 : 0;
  if (n == 0) return;
  int k = 0;
  for (const auto& entry : entries_) {
    if (!entry->shown()) continue;
    // Centres the row on x = 0. With a spacing of 43, three entries land at -43, 0 and 43, and two
    // at -21.5 and 21.5.
    const float x = (1 - n) * kEntrySpacing * 0.5f + k * kEntrySpacing;
    entry->object()->transform()->SetLocalPosition({x, 0, 0});
    ++k;
  }
}

void UnitControlView::OnEntryDeselected() {
  if (IsVisible() && UIHelper::IsShownByScale(tipTransform_)) {
    UIHelper::CancelTimed(tipObject_);
    HideTip();
  }
  SendToView<BattleControlView>({1, true});
}

void UnitControlView::OnEntrySelected() {
  // Hiding the tip also makes UpdateControls set its text afresh if the new unit has progress.
  if (IsVisible()) HideTip();
  UpdateMarker(currentEntry_);
}

void UnitControlView::UpdateNames() {
  const ecs::PackedId id = side_->GetCurrentUnitId();
  // A default id means that no unit is driven; the names on screen then stay.
  if (id == ecs::PackedId()) return;
  if (id != currentUnitId_) {
    UnitEntryItem* entry = FindEntry(id);
    if (!entry) {
      // A unit the row was not built with: skip its names (logged once per id).
      if (loggedMissingUnit_ != id) {
        loggedMissingUnit_ = id;
        Log::ErrorFormat("unit controls: the driven unit {0} has no entry", id.ToInt64());
      }
    } else {
      battle::IControllableUnit* unit = entry->unit();
      ownerText_->SetText(battle::BattleSession::GetCharacterDisplayName(unit->GetOwnerId()));
      SendToView<UnitMarkerView>({unit});
      SendToView<BattleMarkerView>({unit});
      // Advanced only after an entry was found, so a missing one is looked for again each frame.
      currentUnitId_ = id;
    }
  }
  const uint8_t p = side_->GetNamedPlayerIndex();
  // Index 0 means no named player. The initial 255 lets the first ordinary index through; after
  // that, name and icon change only with the index.
  if (p == 0 || p == namedPlayer_) return;
  namedPlayer_ = p;
  namedPlayerText_->SetText(battle::BattleSession::GetCharacterDisplayName(p));
  // Takes the icon from the player's first entry still in the row, the one with the lowest id. If
  // there is none, the previous icon stays.
  for (const auto& entry : entries_) {
    if (entry->unit()->GetOwnerId() == namedPlayer_) {
      UIHelper::SetConfigIcon(unitIcon_, entry->unit()->GetConfigId());
      break;
    }
  }
}

void UnitControlView::CheckPhaseEnd() {
  const std::optional<int32_t> phase = Phase();
  if (!phase || *phase != 1) return;
  // One present, undestroyed unit is enough to keep the view going; otherwise phase 1 leads to the
  // spectate panel.
  for (const auto& entry : orderedEntries_) {
    if (entry->unit()->IsPresent() && !entry->unit()->IsDestroyed()) return;
  }
  ResetSkill();
  OpenView<SpectatePanelView>(0, ViewArgs{});
}

void UnitControlView::UpdateVisibility() {
  // Overrides what UpdateControls has just shown for the destroyed unit, so it has to run after
  // it.
  if (unitDestroyed_) {
    joystickShown_.SetSecond(false);
    UIHelper::SetShownByScale(progressRoot_, false);
    for (HudButton* b : {toggleButton_.get(), skillButton_.get(), holdButtonB_.get(), holdButtonA_.get()}) {
      b->SetShownPrimary(false);
    }
    HideTip();
    return;
  }
  if (currentEntry_ && currentEntry_->unit()->ShowsSkillButton()) skillButton_->SetShownPrimary(true);
  // Without a current entry the hold buttons are hidden, as they are for a dimmed unit.
  const bool holds = currentEntry_ && !currentEntry_->unit()->IsDimmed();
  holdButtonB_->SetShownPrimary(holds);
  holdButtonA_->SetShownPrimary(holds);
}

void UnitControlView::UpdateEffect() {
  if (!effects_) return;
  if (currentEntry_ && effectAllowed_ && currentEntry_->unit()->ShowsCountedAction()) {
    effects_->SwitchOn();
  } else {
    effects_->SwitchOff();
  }
}

void UnitControlView::AlignJoystick() {
  if (!joystickShown_.transform() || !joystickTransform_) return;
  engine::Ref<engine::RectTransform> shown = engine::RectTransform::Of(joystickShown_.transform()->gameObject());
  engine::Ref<engine::RectTransform> stick = engine::RectTransform::Of(joystickTransform_->gameObject());
  engine::Ref<engine::Transform> above = joystickShown_.transform()->parent();
  const float width = above ? engine::RectTransform::Of(above->gameObject())->rect().width : 0;
  // Shifts the visual's x by half the parent's width: at 300 in a parent 1000 wide, the stick goes
  // to 300 - 500 = -200. Its y is kept, and the position is written only when x differs.
  const float x = shown->anchoredPosition().x - width * 0.5f;
  const engine::Vector2 at = stick->anchoredPosition();
  if (at.x != x) stick->SetAnchoredPosition({x, at.y});
}

void UnitControlView::UpdateAreaName() {
  battle::BattleContext* context = Context();
  if (!context) return;
  const int32_t area = context->GetAreaId();
  if (area == lastAreaId_) return;
  // Remembered before the name lookup, so an area without a name is not looked up every frame; the
  // previous name stays on screen.
  lastAreaId_ = area;
  if (const std::optional<std::string> name = AreaNameOf(area)) areaNameText_->SetText(*name);
}

void UnitControlView::WriteInput() {
  battle::InputState& in = battle::InputState::GetInstance();
  in.Move = joystick_->Direction();
  in.MoveMode = joystick_->GetMoveMode();
  // Movement is written every time, but the pad only while the side allows looking.
  if (side_->IsLookAllowed() && lookPad_) WriteLookInput(*lookPad_);
}

// ---- events

void UnitControlView::OnSideTwoRevealed(const battle::RevealList& list) {
  // Team 2 ignores reveals, and others react only to those reported by the local player. A list
  // with entries shows the tip briefly; an empty one hides it and gives a hint instead.
  if (LocalTeam() == 2) return;
  if (list.reporter != LocalIndex()) return;
  if (!list.entries.empty()) {
    UIHelper::ShowTimed(tipObject_, [this](const engine::Ref<engine::GameObject>&) { HideTip(); }, kTipSeconds);
  } else {
    HideTip();
    HintCenter::Show(kEmptyRevealHint);
  }
}

void UnitControlView::OnUnitDestroyed(int32_t sideCode, ecs::PackedId id) {
  // The alert comes on at the event itself, and only if the destroyed unit is the one driven on
  // that side; the loss of another unit leaves it alone.
  const std::optional<ecs::PackedId> driven = DrivenUnitOfSide(sideCode);
  if (driven && *driven == id && alertObject_) alertObject_->SetActive(true);
}

}  // namespace kestrel::ui
