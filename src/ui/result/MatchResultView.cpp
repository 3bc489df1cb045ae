/*
 * Shows the two sides of a match and, after it, turns through the result pages. The view keeps no
 * roster of its own: RefreshAll redraws from the team registry and the session info whenever the
 * registry reports a change. OnShow picks the display kind and sets stage_, which decides whether
 * OnUpdate drives the experience and roll pages. The automatic advance lives in autoMode_,
 * countdown_ and countdownTimer_; StepCountdown moves it on, OnExperienceFinished resumes it after
 * the animation, and SetPage with reset cancels it.
 */
#include "ui/result/MatchResultView.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "battle/RequestSender.h"
#include "battle/match/CurrentMatchHolder.h"
#include "battle/match/LobbyRequests.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/map_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/DateTime.h"
#include "engine/Time.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/NetworkManager.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"
#include "session/AppHooks.h"
#include "session/PlayerActionRegistry.h"
#include "session/ServerTime.h"
#include "session/ValueHolders.h"
#include "ui/LanguageManager.h"
#include "ui/PointerEventListener.h"
#include "ui/UIHelper.h"
#include "ui/ViewManager.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/result/ChanceRollGauge.h"
#include "ui/result/ExperienceSection.h"
#include "ui/result/ResultParts.h"
#include "ui/result/ResultTabBar.h"
#include "util/TeamRegistry.h"

namespace kestrel::ui {

namespace {

using namespace result;

constexpr const char* kView = "match result view";

// May be null, so callers check it before use.
util::TeamRegistry* Registry() { return session::AppHooks::TeamRegistry(); }

const BattleSessionInfo* SessionInfo() { return net::ConnectionHolder::GetInstance().GetSessionInfo(); }

// Packs one side for the scripts, skipping empty entries so the array has no gaps. The last three
// counters are widened as unsigned: one stored as -1 goes out as 4294967295.
script::LuaValue SideArray(const util::TeamPair::Side& side) {
  script::LuaArgs entries;
  for (const auto& [id, e] : side) {
    if (!e) continue;
    entries.push_back(script::LuaCallbacks::ArrayOf(
        {e->id, e->name, e->counters[0], static_cast<int64_t>(static_cast<uint32_t>(e->counters[1])),
         static_cast<int64_t>(static_cast<uint32_t>(e->counters[2])),
         static_cast<int64_t>(static_cast<uint32_t>(e->counters[3])), e->extra}));
  }
  return script::LuaCallbacks::ArrayOf(entries);
}

void ShowByScale(const engine::Ref<engine::Transform>& t, bool shown) {
  if (t) UIHelper::SetShownByScale(t, shown);
}

}  // namespace

MatchResultView::MatchResultView() { SetName(kPrefab); }

// Defined here because the header only forward-declares the page classes, and unique_ptr needs
// their full types to delete them.
MatchResultView::~MatchResultView() = default;

// The children fetched with BindChild are used without a check, so the prefab must contain them.
// The experience page comes from Find and may be absent.
void MatchResultView::OnBindControls() {
  const engine::Ref<engine::Transform> at = GetTransform()->transform();
  const int64_t now = session::ServerTime::GetInstance().GetTimestamp();
  // Taken once, in UTC, so each SendLists call from this view carries the same time.
  timeStamp_ = engine::DateTime::FromUnixSeconds(now, engine::DateTimeKind::Utc).ToString(kTimeFormat);
  backdrop_.dimmer = BindChild(at, kBackdropPath)->gameObject();
  backdrop_.clickTarget = BindChild(at, kBackdropClickPath);
  tabBar_ = std::make_unique<ResultTabBar>();
  tabBar_->Bind(at);
  rosterPage_ = BindChild(at, kRosterPagePath)->gameObject();
  rosterAnimator_ = rosterPage_->GetComponent<engine::Animator>();
  for (int side = 0; side < 2; ++side) {
    const engine::Ref<engine::Transform> group = BindChild(at, kGroupPaths[side]);
    groupRoots_[side] = group->gameObject();
    groups_[side].title = ComponentAt<engine::Text>(group, kGroupTitlePath);
    groups_[side].secondLabel = ComponentAt<engine::Text>(group, kGroupLabelPath);
    for (int i = 0; i < RosterGroup::kRows; ++i) {
      char path[32];
      // Row names count from zero, so the first is Rows/Row0.
      std::snprintf(path, sizeof path, kGroupRowFormat, i);
      groups_[side].AddRow(BindChild(group, path)->gameObject());
    }
  }
  experience_ = std::make_unique<ExperienceSection>();
  experience_->Bind(at->Find(kExperiencePath));
  // Has to come after Bind, which clears the section's listeners.
  experience_->AddFinishedListener(Callback<>::Bind<&MatchResultView::OnExperienceFinished>(*this));
  rollGauge_ = std::make_unique<ChanceRollGauge>();
  rollGauge_->Bind(at->Find(kRollPath));
}

void MatchResultView::OnAddListeners() {
  PointerEventListener::Get(backdrop_.clickTarget->gameObject())->AddClickHandler([this](engine::PointerEventData&) {
    Close();
  });
  ResultTabBar& bar = *tabBar_;
  if (bar.actionButtonA) bar.actionButtonA->onClick.AddListener([] { battle::LobbyRequests::Send("Send418", {}); });
  if (bar.actionButtonB) bar.actionButtonB->onClick.AddListener([] { battle::LobbyRequests::Send("Send417", {}); });
  // Tab numbers are the page numbers SetPage takes. The loop value is captured by copy, so each
  // button keeps its own page, and the reset flag makes a tap end the automatic advance.
  for (int page = 1; page <= 3; ++page) {
    if (const auto& button = bar.GetTab(page)->GetButton()) {
      button->onClick.AddListener([this, page] { SetPage(page, true); });
    }
  }
  if (bar.toggleA) {
    bar.toggleA->onValueChanged.AddListener(
        [](bool on) { EventMessenger::Broadcast<bool>(EventIds::At(kToggleEventIndex), on); });
  }
  if (bar.infoRect) {
    const engine::Ref<engine::Transform> info = bar.infoRect->transform();
    bar.infoRect->gameObject()->SetActive(!BonusHidden());
    SetText(ComponentAt<engine::Text>(info, "Text"), BonusConstantText());
    if (engine::Ref<engine::Transform> icon = info->Find("Icon")) {
      engine::Ref<AtlasImage> image = icon->gameObject()->GetComponent<AtlasImage>();
      if (!image) image = icon->gameObject()->AddComponent<AtlasImage>();
      image->SetSpriteName(kInfoSprite);
    }
  }
  if (bar.buttonC) {
    bar.buttonC->gameObject()->SetActive(script::LuaCallbacks::IsRankDetailAllowed());
    bar.buttonC->onClick.AddListener([this] { SendLists(); });
  }
  // The view passes itself as the owner, and OnDestroying uses the same key to take the callback
  // out again.
  if (util::TeamRegistry* teams = Registry()) teams->SetChangedCallback([this] { OnRegistryChanged(); }, this);
}

// The callback is removed before the registry is emptied, so clearing it cannot trigger a redraw
// of a view that is being torn down.
void MatchResultView::OnDestroying() {
  if (util::TeamRegistry* teams = Registry()) {
    teams->ClearChangedCallback(this);
    teams->Clear();
  }
  for (RosterGroup& group : groups_) group.Clear();
  if (experience_) experience_->Clear();
  if (rollGauge_) rollGauge_->Unbind();
}

void MatchResultView::OnShow(const std::any& data) {
  SetActive(tabBar_->panelA, false);
  SetActive(tabBar_->panelB, false);
  SetActive(backdrop_.dimmer, false);
  RefreshSideMarks();
  // The pointer form of any_cast gives null for a wrong type instead of throwing, so a missing or
  // different argument ends quietly with the panels hidden.
  const ViewArgs* args = std::any_cast<ViewArgs>(&data);
  if (!args || args->empty()) return;
  const int* kind = std::any_cast<int>(&args->front());
  if (!kind) {
    Log::Warning(std::string(kView) + ": the display kind is not an int");
    return;
  }
  // This value stands for the rosters and for unknown kinds. The scoreboard changes it to 0 and
  // ShowResult to 2, and RefreshRosters hands it to the rows, so it has to be set before
  // RefreshAll.
  stage_ = 1;
  SetActive(backdrop_.dimmer, true);
  switch (*kind) {
    case kScoreboard:
      stage_ = 0;
      HideRows();
      RefreshAll();
      SetPage(1, true);
      // The page is first drawn from what the registry holds now; later changes arrive through
      // OnRegistryChanged. A sender of another type, or none, sends no request.
      if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender())) {
        sender->SendMessage2030();
      }
      break;
    case kRosters:
      HideRows();
      RefreshAll();
      SetPage(1, true);
      break;
    case kMatchResult:
      ShowResult();
      break;
    default:
      HideRows();
      RefreshAll();
      break;
  }
}

// Prepares all three pages before one is selected, then lets the registry's kind choose the first
// page and whether it advances by itself.
void MatchResultView::ShowResult() {
  stage_ = 2;
  HideRows();
  RefreshAll();
  // A failing script hook is logged and the result still opens.
  try {
    script::LuaHost::GetInstance().DoString(kShownChunk, kShownChunkName);
  } catch (const std::exception& e) {
    Log::Error(std::string(kView) + ": the shown chunk failed: " + e.what());
  }
  SetActive(tabBar_->panelA, true);
  SetActive(tabBar_->panelB, true);

  const auto& result = session::HeldLobbyMessage::GetInstance().GetMessage();
  rollAvailable_ = result && result->GetField2();
  if (rollAvailable_) {
    const util::TeamRegistry* teams = Registry();
    rollGauge_->SetData(result->GetField2(), teams && teams->GetRollFlag());
  }
  // StepCountdown later reads this button's active state to decide whether the advance goes on
  // past the experience page.
  if (const auto& tab3 = tabBar_->GetTab(3)->GetButton()) tab3->gameObject()->SetActive(rollAvailable_);

  SetActive(backdrop_.dimmer, false);
  RefreshAll();
  if (rosterAnimator_) rosterAnimator_->SetTrigger(kRosterTrigger);

  // Must precede any SetPage(2), because the first showing starts the fill from the loaded values.
  const bool hasExperience = experience_->LoadData() != 0;
  const util::TeamRegistry* teams = Registry();
  // Without a registry the kind is 0 and LoadData has returned 0 as well, so the last branch opens
  // the rosters and leaves them standing.
  const int registryKind = teams ? teams->GetKind() : 0;
  if (registryKind == 4) {
    SetPage(1, true);
    StopCountdown(true);
  } else if (registryKind == 5) {
    if (!hasExperience) {
      Log::Error(std::string(kView) + ": the experience page was asked for without experience data");
      return;
    }
    SetPage(2, true);
    StopCountdown(false);
  } else {
    SetPage(1, true);
    if (hasExperience) {
      // Has to follow SetPage, whose reset would otherwise wipe the mode and the count just
      // started.
      StartRostersCountdown();
    } else {
      StopCountdown(true);
    }
  }
}

// Leaves the count at -1, a value StepCountdown never acts on, and clears the mode so that
// OnUpdate stops calling it. The number -1 gives the labels their plain text.
void MatchResultView::StopCountdown(bool bothLabels) {
  countdown_ = -1;
  SetTabLabel(1, kRostersTabText, -1);
  if (bothLabels) SetTabLabel(2, kExperienceTabText, -1);
  countdownTimer_ = 0;
  autoMode_ = kNone;
  for (int tab = 1; tab <= 3; ++tab) {
    if (const auto& image = tabBar_->GetTab(tab)->GetImage()) ShowByScale(image->transform(), false);
  }
  tabBar_->ShowActionButtons();
}

// The label starts at 5 and drops by one each second. The 0 stays up for a last second before the
// page turns, so about six seconds pass in all.
void MatchResultView::StartRostersCountdown() {
  countdown_ = kCountdownSeconds;
  SetTabLabel(1, kRostersTabText, countdown_);
  countdownTimer_ = 1.0f;
  autoMode_ = kCountingRosters;
  tabBar_->HideActionButtons();
}

void MatchResultView::SetTabLabel(int tab, int textId, int number) const {
  const auto& label = tabBar_->GetTab(tab)->GetLabel();
  if (!label) return;
  std::string text = LanguageManager::GetInstance().GetText(textId);
  // Zero still counts as a number: 5 appends " (5)" and 0 appends " (0)", while a negative value
  // leaves the bare text.
  if (number >= 0) text += kCountdownOpen + std::to_string(number) + kCountdownClose;
  label->SetText(text);
}

// The single place where pages change, so exactly the chosen one is shown. Without reset the
// countdown and its mode survive, which the automatic step to the experience page relies on.
void MatchResultView::SetPage(int page, bool reset) {
  page_ = page;
  tabBar_->SelectTab(page);
  SetActive(rosterPage_, page == 1);
  experience_->SetShown(page == 2);
  rollGauge_->SetShown(page == 3);
  if (!reset) return;
  countdown_ = 0;
  autoMode_ = kNone;
  SetTabLabel(1, kRostersTabText, -1);
  SetTabLabel(2, kExperienceTabText, -1);
  tabBar_->ShowActionButtons();
}

void MatchResultView::OnUpdate() {
  BaseView::OnUpdate();
  // Repeated on every frame so the panel follows BonusHidden while the view is open.
  RefreshInfoPanel();
  if (autoMode_ != kNone) StepCountdown();
  if (stage_ == 2) {
    // The section returns by itself while hidden, so the current page needs no test here.
    experience_->Update();
    rollGauge_->Update();
  }
  groups_[0].RefreshRows();
}

void MatchResultView::StepCountdown() {
  // Returning before the timer is touched freezes the count, and it resumes with the same fraction
  // of a second left.
  if (session::PlayerActionRegistry::GetInstance().IsBusy()) return;
  countdownTimer_ -= engine::Time::deltaTime();
  if (countdown_ >= 1) {
    if (countdownTimer_ > 0) return;
    --countdown_;
    countdownTimer_ = 1.0f;
    if (autoMode_ == kCountingExperience) SetTabLabel(2, kExperienceTabText, countdown_);
    if (autoMode_ == kCountingRosters) SetTabLabel(1, kRostersTabText, countdown_);
    return;
  }
  // Reached once the count has run out. While waiting for the experience page neither branch below
  // applies, so the count rests at 0 until the animation ends.
  if (countdown_ != 0 || countdownTimer_ > 0) return;
  if (autoMode_ == kCountingExperience) {
    // The roll is the last page, and the reset ends the automatic advance.
    SetPage(3, true);
  } else if (autoMode_ == kCountingRosters) {
    countdown_ = kCountdownSeconds;
    const auto& tab3 = tabBar_->GetTab(3)->GetButton();
    // The button is active only when a roll was received. Without one, the experience page is the
    // last stop and the advance ends there.
    if (tab3 && tab3->gameObject()->activeSelf()) {
      // Set before SetPage because a page shown for a second time raises finished inside that
      // call, and OnExperienceFinished accepts it only in this mode.
      autoMode_ = kWaitingForExperience;
      SetPage(2, false);
    } else {
      autoMode_ = kNone;
      SetPage(2, true);
    }
    SetTabLabel(1, kRostersTabText, -1);
  }
}

// In other modes the signal is ignored: a player who tapped the experience tab has ended the
// advance and stays on that page.
void MatchResultView::OnExperienceFinished() {
  if (autoMode_ != kWaitingForExperience) return;
  autoMode_ = kCountingExperience;
  // StepCountdown kept lowering the count unseen during the wait, so it is set back to 5 here.
  countdown_ = kCountdownSeconds;
}

void MatchResultView::OnRegistryChanged() {
  // Changes that arrive while the view is hidden are not drawn; OnShow with a display kind redraws
  // from the registry.
  if (IsVisible()) RefreshAll();
}

void MatchResultView::RefreshAll() {
  RefreshTitles();
  RefreshSideMarks();
  RefreshTexts();
  RefreshRosters();
}

void MatchResultView::RefreshInfoPanel() {
  if (tabBar_->infoRect) tabBar_->infoRect->gameObject()->SetActive(!BonusHidden());
}

// Colour side 1 titles the first group Blue and the second Red. Any other value, or no session,
// swaps them.
void MatchResultView::RefreshTitles() {
  const BattleSessionInfo* info = SessionInfo();
  const bool first = info && info->GetColourSide() == 1;
  groups_[0].SetTitle(kSideTitles[first ? 0 : 1]);
  groups_[1].SetTitle(kSideTitles[first ? 1 : 0]);
}

void MatchResultView::RefreshSideMarks() {
  const BattleSessionInfo* info = SessionInfo();
  const bool colourFirst = info && info->GetColourSide() == 1;
  const engine::Ref<engine::Transform> at = GetTransform()->transform();
  SetActive(ObjectAt(at, kSideMarkPaths[0]), colourFirst);
  SetActive(ObjectAt(at, kSideMarkPaths[1]), !colourFirst);
  const int side = info ? info->GetSide() : 0;
  // For a side other than 1 or 2 the group marks stay as they were.
  if (side != 1 && side != 2) return;
  for (int g = 0; g < 2; ++g) {
    if (!groupRoots_[g]) continue;
    // On side 1 the first group gets mark A and the second mark B; on side 2 it is the other way
    // round.
    const bool a = (g == 0) == (side == 1);
    SetActive(ObjectAt(groupRoots_[g]->transform(), kGroupMarkAPath), a);
    SetActive(ObjectAt(groupRoots_[g]->transform(), kGroupMarkBPath), !a);
  }
}

void MatchResultView::RefreshTexts() {
  const util::TeamRegistry* teams = Registry();
  if (tabBar_->labelA) {
    const auto& report = battle::CurrentObjectHolder::GetInstance().GetReport();
    auto maps = config::ConfigTables::GetConfigTable54();
    // A missing table, report or row gives an empty label, so no text from an earlier refresh
    // stays behind.
    const config::ConfigRow54* row = maps && report ? maps->GetRow(report->GetValue2()) : nullptr;
    tabBar_->labelA->SetText(row ? LanguageManager::GetInstance().GetText(row->GetColumn3()) : std::string());
  }
  if (tabBar_->labelB) {
    auto modes = config::ConfigTables::GetBattleModeTable();
    const config::BattleModeRow* row = modes && teams ? modes->GetRow(teams->GetMode()) : nullptr;
    tabBar_->labelB->SetText(row ? LanguageManager::GetInstance().GetText(row->GetColumn2()) : std::string());
  }
  if (!teams) return;
  SetText(groups_[0].secondLabel, std::to_string(teams->GetSideValue1()));
  SetText(groups_[1].secondLabel, std::to_string(teams->GetSideValue2()));
  // Without a side mark both anchors keep their state; with one, exactly one of the two is active.
  if (teams->HasSideMark()) {
    if (tabBar_->anchorA) tabBar_->anchorA->gameObject()->SetActive(teams->GetRollFlag());
    if (tabBar_->anchorB) tabBar_->anchorB->gameObject()->SetActive(!teams->GetRollFlag());
  }
}

void MatchResultView::RefreshRosters() {
  const util::TeamRegistry* teams = Registry();
  if (!teams) return;
  // The order matches groups_: the registry's first side fills group 0 and the second fills group
  // 1.
  const util::TeamPair::Side* sides[2] = {&teams->GetTeams().First(), &teams->GetTeams().Second()};
  for (int s = 0; s < 2; ++s) {
    // Sorting works on a list of shared pointers, so the registry's own order stays untouched.
    std::vector<std::shared_ptr<util::TeamEntry>> entries;
    for (const auto& [id, entry] : *sides[s]) {
      if (entry) entries.push_back(entry);
    }
    if (!entries.empty()) std::sort(entries.begin(), entries.end(), RosterEntryComparer());
    // Called for an empty side too, so the group learns that it has no entries.
    groups_[s].Fill(entries, stage_);
  }
}

void MatchResultView::HideRows() {
  for (RosterGroup& group : groups_) group.HideRows();
}

void MatchResultView::Close() {
  // Closing goes through the manager by view type; a view without a manager does nothing.
  if (ViewManager* manager = GetManager()) manager->Close(typeid(MatchResultView));
}

// Sends both sides as the registry holds them at the moment of the tap, in its own order and not
// in the sorted order on screen.
void MatchResultView::SendLists() {
  const util::TeamRegistry* teams = Registry();
  if (!teams) return;
  script::LuaCallbacks::SubmitResultLists(script::LuaValue(timeStamp_), SideArray(teams->GetTeams().First()),
                                          SideArray(teams->GetTeams().Second()), [](const script::LuaArgs&) {});
}

}  // namespace kestrel::ui
