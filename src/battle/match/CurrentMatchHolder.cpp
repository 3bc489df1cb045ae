/*
 * Owns the state of the match at hand and drives the screens around its end. SetMatch replaces the
 * copied push, the kind and the report together; the entry methods then work on that report, and
 * UpdateEntry also writes to the team registry. FinishMatch closes the match's views, shows the
 * results from the report and schedules the room view. The report has to be held until ShowResults
 * has read it, or the summary goes out with its default values.
 */
#include "battle/match/CurrentMatchHolder.h"

#include <any>

#include "battle/DelayedCall.h"
#include "battle/ports/Prompts.h"
#include "battle/ports/Views.h"
#include "config/ConfigTables.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/lobby/MessageCopy.h"
#include "net/lobby/lobby.gen.h"
#include "session/AppHooks.h"
#include "util/TeamRegistry.h"

namespace kestrel::battle {

namespace {
constexpr int kMatchEndEvent = 25;
constexpr int kResultsLayer = 0;
constexpr int kBackdropLayer = -5;
constexpr int kRoomLayer = 5;

// A missing side gives 0, so a key of 0 does not tell an absent side from one whose value is 0.
int32_t SideKey(const std::shared_ptr<SideReport>& side) { return side ? side->GetSideValueA() : 0; }
}  // namespace

// The holder takes its own copy, so the caller's message need not outlive the call. The battle
// start message is not touched here; it stays until SetBattleStart replaces it or Reset drops it.
void CurrentObjectHolder::SetMatch(int32_t localId, const net::Lobby1014Request& message) {
  current_ = net::CopyMessage(message);
  // Kept apart from the report, so GetMatchKind still answers after ClearReport or DropReport.
  matchKind_ = static_cast<int32_t>(message.GetField1());
  report_ = MatchReport::BuildFromMessage(localId, message);
}

void CurrentObjectHolder::Reset() {
  report_.reset();
  current_.reset();
  battleStart_.reset();
  matchKind_ = 0;
}

void CurrentObjectHolder::FinishMatch() {
  EventMessenger::Broadcast(EventIds::At(kMatchEndEvent));
  for (int id : kStepViews) battle::Views::Close(id);
  for (int id : {kMatchViewA, kMatchViewB}) battle::Views::Close(id);
  // When the results are already on screen this returns at once, and the steps below still run.
  ShowResults();
  session::AppHooks::SwitchSceneFlow(0);
  session::AppHooks::SwitchSceneFlow(6);
  if (util::TeamRegistry* teams = session::AppHooks::TeamRegistry()) teams->ClearEntryStates();
  // The lambda captures nothing and works by view id alone, so it does not depend on the report
  // still being held when it runs.
  DelayedCall::Run(
      [] {
        // The results may have been closed during the delay, for example by CloseMatchViews; the
        // room view is then not opened.
        if (!battle::Views::IsVisible(kResultsView)) return;
        battle::Views::Open(kRoomView, kRoomLayer, std::any());
        battle::Views::Hide(kResultsView);
        battle::Views::Hide(kResultsBackdropView);
      },
      kRoomViewDelay);
  session::AppHooks::HideFixedView();
}

void CurrentObjectHolder::ShowResults() {
  if (battle::Views::IsVisible(kResultsView)) return;
  battle::Views::Open(kResultsBackdropView, kBackdropLayer, std::any());
  // The report's values in the summary's order: the first side's status and value, the report's
  // flag, map row and mode row, and both sides' keys.
  MatchSummaryData summary;
  // Without a report the summary keeps its defaults and both keys are 0, yet the view still opens.
  // A report without a first side still supplies the flag and the two rows.
  if (report_) {
    if (const auto& first = report_->GetFirstSide()) {
      summary.ownSide = first->GetStatus();
      summary.outcome = first->GetValue();
    }
    summary.heading = report_->GetFlag();
    summary.entryId = report_->GetValue2();
    summary.modeId = report_->GetValue3();
  }
  summary.first = GetFirstSideKey();
  summary.second = GetSecondSideKey();
  // The summary sits in an argument list that is itself wrapped in std::any, so the receiver
  // unwraps the list first.
  battle::Views::Open(kResultsView, kResultsLayer, std::any(battle::ViewArgs{summary}));
}

void CurrentObjectHolder::CloseMatchViews() {
  for (int id : {kResultsView, kRoomView, kMatchViewA, kMatchViewB}) battle::Views::Close(id);
  for (int id : kStepViews) battle::Views::Close(id);
}

bool CurrentObjectHolder::HasFlag(int64_t playerId) {
  const util::TeamRegistry* teams = session::AppHooks::TeamRegistry();
  const util::TeamEntry* state = teams ? teams->FindMemberState(playerId) : nullptr;
  return state && state->lastFlag;
}

void CurrentObjectHolder::RefreshRoomView() { battle::Views::Refresh(kRoomView, battle::ViewArgs{1, 3}); }

// The two targets are independent: the registry takes the value even while no report is held. The
// items go to the report alone.
void CurrentObjectHolder::UpdateEntry(int32_t entryId, int32_t value, std::vector<int32_t> itemIds) {
  if (util::TeamRegistry* teams = session::AppHooks::TeamRegistry()) teams->SetEntryState(entryId, value);
  if (report_) report_->SetMemberValue(entryId, value, std::move(itemIds));
}

// The member is looked up after the announcement. This asks the report directly, so an unknown id
// gives null without the log line that the holder's own FindEntry writes.
std::shared_ptr<MatchMember> CurrentObjectHolder::SetEntryFlag(int32_t entryId, int32_t mode) {
  if (!report_) return nullptr;
  report_->AnnounceMemberValue(entryId, mode);
  return report_->FindEntry(entryId);
}

void CurrentObjectHolder::SetEntryValue(int32_t entryId, int32_t value) {
  if (report_) report_->SetSideMemberValue(entryId, value);
}

// With a local id of 7, SetReady(7) sets the local flag, while SetReady(9) sets the member flag of
// entry 9.
void CurrentObjectHolder::SetReady(int32_t entryId) {
  if (!report_) return;
  if (entryId == report_->GetLocalId()) {
    report_->SetLocalFlag();
  } else {
    report_->SetMemberFlag(entryId, true);
  }
}

void CurrentObjectHolder::ClearReady(int32_t entryId) {
  if (!report_) return;
  if (entryId == report_->GetLocalId()) {
    report_->ClearLocalFlag();
  } else {
    report_->SetMemberFlag(entryId, false);
  }
}

void CurrentObjectHolder::ApplyToReport(const MatchReport::IdValues& listA, const MatchReport::IdValues& listB) {
  if (report_) report_->ApplySideValues(listA, listB);
}

void CurrentObjectHolder::MarkEntryDone(int32_t entryId) {
  if (report_) report_->MarkMemberArrived(entryId);
}

std::shared_ptr<MatchMember> CurrentObjectHolder::FindEntry(int32_t entryId) const {
  if (!report_) return nullptr;
  auto entry = report_->FindEntry(entryId);
  if (!entry) Log::Error("The current match has no player " + std::to_string(entryId));
  return entry;
}

// Hands back the member it changed, so null tells the caller that nothing was highlighted.
// FindEntry has then logged the id if a report is held.
std::shared_ptr<MatchMember> CurrentObjectHolder::SetEntryHighlight(int32_t entryId) {
  auto entry = FindEntry(entryId);
  if (entry) entry->Highlighted = true;
  return entry;
}

std::shared_ptr<MatchMember> CurrentObjectHolder::ClearEntryHighlight(int32_t entryId) {
  auto entry = FindEntry(entryId);
  if (entry) entry->Highlighted = false;
  return entry;
}

bool CurrentObjectHolder::IsEntryHighlighted(int32_t entryId) const {
  auto entry = FindEntry(entryId);
  return entry && entry->Highlighted;
}

void CurrentObjectHolder::RemoveEntry(int32_t entryId) {
  if (report_) report_->RemoveMember(entryId);
}

int32_t CurrentObjectHolder::GetFirstSideKey() const { return report_ ? SideKey(report_->GetFirstSide()) : 0; }
int32_t CurrentObjectHolder::GetSecondSideKey() const { return report_ ? SideKey(report_->GetSecondSide()) : 0; }

// A missing table or row turns into character id 0 and is no early exit: the entry's items are
// still tried first and can supply a text.
std::optional<std::string> CurrentObjectHolder::GetEntryTextByRow23(int32_t entryId, int32_t row23Id) {
  auto rows = config::ConfigTables::GetConfigTable23();
  const config::ConfigRow23* row = rows ? rows->GetRow(row23Id) : nullptr;
  return GetEntryText(entryId, row ? row->GetColumn6() : 0);
}

// Static, so it reads the report through the singleton. Without a report or an entry it goes
// straight to the character table.
std::optional<std::string> CurrentObjectHolder::GetEntryText(int32_t entryId, int32_t characterId) {
  const auto& report = GetInstance().report_;
  if (auto entry = report ? report->FindEntry(entryId) : nullptr) {
    auto sets = config::ConfigTables::GetSkinSetTable();
    // Item order decides. With items {12, 30} where only 30 has a skin set row, the text of 30 is
    // returned and the character is never looked up.
    for (int32_t item : entry->ItemIds) {
      if (const config::SkinSetRow* set = sets ? sets->GetRow(item) : nullptr) return set->GetColumn5();
    }
  }
  // The character comes from the caller's id, not from the entry, so this also works for an id the
  // report does not know.
  auto characters = config::ConfigTables::GetCharacterTable();
  if (const config::CharacterRow* row = characters ? characters->GetRow(characterId) : nullptr) return row->GetColumn12();
  return std::nullopt;
}

}  // namespace kestrel::battle
