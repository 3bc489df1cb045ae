/*
 * Turns a match-assignment message into a model of the match, applies later updates to it and
 * answers which choices can be taken. A player from the message is held twice: as a SideMember
 * inside a side and as a MatchMember in the report's map. The two have separate Value fields,
 * written by different methods, so a reader has to pick the right one. MatchChoiceRules is created
 * from a built report; it shares the report's choice vector and the first side's id vector, but
 * looks windows up in its own copy made at creation.
 */
#include "battle/match/MatchReport.h"

#include <algorithm>

#include "battle/ports/Hints.h"
#include "battle/ports/Texts.h"
#include "config/ConfigTables.h"
#include "config/tables/TableRules.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/setup_tables.gen.h"
#include "core/Log.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::battle {

namespace {

// Null when the table itself is not available; the callers here hand the result on without
// checking it.
const config::ConfigRow23* ChoiceRow(int32_t id) {
  auto table = config::ConfigTables::GetConfigTable23();
  return table ? table->GetRow(id) : nullptr;
}

}  // namespace

// --- SideReport

SideReport::SideReport(int32_t sideValueA, int32_t status, int32_t value, const std::vector<SideMember>& members)
    : sideValueA_(sideValueA), status_(status), value_(value) {
  // The 5 only sizes the first allocation; a longer side still fits because the vector grows.
  ids_->reserve(5);
  for (const SideMember& member : members) AddMember(member);
}

// The map holds the data and ids_ the order of arrival. A repeated id overwrites the map value but
// is not pushed again, so it keeps its earlier place in ids_. The vector is shared with
// MatchChoiceRules, which therefore sees ids added later.
void SideReport::AddMember(const SideMember& member) {
  auto [it, added] = members_.insert_or_assign(member.Id, member);
  if (added) {
    ids_->push_back(member.Id);
  } else {
    Log::Error("Match side lists member " + std::to_string(member.Id) + " twice; the later one is kept");
  }
}

bool SideReport::RemoveMember(int32_t id) { return members_.erase(id) != 0; }

int32_t SideReport::GetMemberValue(int32_t id) const {
  auto it = members_.find(id);
  if (it == members_.end()) {
    Log::Error("Match side has no member " + std::to_string(id));
    return -1;
  }
  return it->second.Value;
}

SideMember* SideReport::FindMember(int32_t id) {
  auto it = members_.find(id);
  return it == members_.end() ? nullptr : &it->second;
}

// --- MatchReport

bool MatchReport::IsTimeReached(int64_t time) {
  // The sign test comes first, so a time of -1 is never reached, although the server time is
  // numerically past it. A time of 0 is an ordinary time.
  return time >= 0 && net::LobbyConnectionManager::GetInstance().GetTimeValue() >= time;
}

// The record's field order differs from the constructor's: field 2 becomes side value A, field 0
// the status and field 1 the value that ApplySideValues later compares with 1. Null member records
// are skipped.
std::shared_ptr<SideReport> MatchReport::SideFromRecord(const net::LobbyRecord105& record) {
  std::vector<SideMember> members;
  for (const auto& m : record.GetField3()) {
    if (m) members.push_back({static_cast<int32_t>(m->GetField0()), static_cast<int32_t>(m->GetField3())});
  }
  return std::make_shared<SideReport>(static_cast<int32_t>(record.GetField2()), static_cast<int32_t>(record.GetField0()),
                                      static_cast<int32_t>(record.GetField1()), members);
}

std::shared_ptr<MatchMember> MatchReport::MemberFromRecord(const net::LobbyRecord108& record) {
  auto member = std::make_shared<MatchMember>();
  member->Id = static_cast<int32_t>(record.GetField0());
  member->Name = record.GetField2();
  return member;
}

std::vector<int32_t> MatchReport::CollectIds(const std::vector<std::shared_ptr<MatchMember>>& members) {
  std::vector<int32_t> ids;
  ids.reserve(members.size());
  // A null member becomes 0 instead of being dropped, so the result has the same length and
  // positions as the input.
  for (const auto& m : members) ids.push_back(m ? m->Id : 0);
  return ids;
}

std::shared_ptr<MatchReport> MatchReport::BuildFromMessage(int32_t localId, const net::Lobby1014Request& message) {
  const auto& first = message.GetField5();
  const auto& second = message.GetField6();
  // Checked before anything is built, since both records are dereferenced below and in the member
  // loop at the end.
  if (!first || !second) {
    Log::Error("Match assignment without both sides; no report built");
    return nullptr;
  }
  auto report = std::make_shared<MatchReport>();
  report->localId_ = localId;
  report->firstSide_ = SideFromRecord(*first);
  report->secondSide_ = SideFromRecord(*second);
  report->flag_ = static_cast<uint8_t>(message.GetField0());
  report->value2_ = static_cast<int32_t>(message.GetField2());
  report->value3_ = static_cast<int32_t>(message.GetField3());
  report->countdown_ = static_cast<float>(message.GetField4());

  // Holds the latest version of each choice by id. It detects repeats in the loop and supplies the
  // windows when the sorted list is rebuilt.
  std::map<int32_t, MatchChoice> seen;
  std::vector<MatchChoice>& choices = *report->choices_;
  for (const auto& c : message.GetField7()) {
    if (!c) continue;
    MatchChoice choice{static_cast<int32_t>(c->GetField0()), c->GetField1(), c->GetField2()};
    if (seen.count(choice.Id) != 0) {
      Log::Error("Match assignment lists choice " + std::to_string(choice.Id) + " twice; the later one is kept");
      // The search cannot miss: an id enters seen only in the same pass that puts it into choices.
      // The repeat takes over the earlier one's position.
      auto same = std::find_if(choices.begin(), choices.end(), [&](const MatchChoice& x) { return x.Id == choice.Id; });
      *same = choice;
    } else {
      choices.push_back(choice);
    }
    seen[choice.Id] = choice;
  }
  if (!choices.empty()) {
    std::vector<int32_t> order;
    for (const MatchChoice& c : choices) order.push_back(c.Id);
    // Only the ids are sorted, with the opening test looking up each window in seen. The table
    // handle is a temporary that lives until the end of this statement, so the raw pointer stays
    // valid during the sort.
    config::SortEntries(order, config::ConfigTables::GetConfigTable23().get(),
                        [&seen](int32_t id) { return IsTimeReached(seen[id].Opens); });
    std::vector<MatchChoice> sorted;
    for (int32_t id : order) sorted.push_back(seen[id]);
    choices = std::move(sorted);
    // The front choice moves out of the list: sorted ids 7, 3, 9 give a first choice of 7 and
    // leave 3, 9 in choices. With no choices at all the first choice id stays 0.
    report->firstChoiceId_ = choices.front().Id;
    choices.erase(choices.begin());
  }
  // Counted from the local clock at the moment of building, using the same field as the countdown.
  report->deadline_ = engine::DateTime::Now().AddSeconds(static_cast<double>(message.GetField4()));

  // The same member records that filled the sides now give the report's own entries. The first
  // side goes first, so for a player listed on both sides the second side's entry is the one kept.
  for (const auto* side : {first.get(), second.get()}) {
    for (const auto& m : side->GetField3()) {
      if (m) report->AddMember(MemberFromRecord(*m));
    }
  }
  return report;
}

void MatchReport::AddMember(std::shared_ptr<MatchMember> member) {
  if (!member) return;
  // Read before the pointer is moved into the map, after which member is empty.
  const int32_t id = member->Id;
  if (members_.count(id) != 0) Log::Error("Match lists player " + std::to_string(id) + " twice; the later one is kept");
  members_[id] = std::move(member);
}

std::shared_ptr<MatchMember> MatchReport::FindEntry(int32_t id) const {
  auto it = members_.find(id);
  return it == members_.end() ? nullptr : it->second;
}

void MatchReport::SetSideMemberValue(int32_t id, int32_t value) {
  // The braces copy both shared pointers, so the sides stay alive through the loop even if a
  // handler replaces them in the report.
  for (const auto& side : {firstSide_, secondSide_}) {
    if (!side) continue;
    if (SideMember* member = side->FindMember(id)) {
      member->Value = value;
      SideMemberValueChanged(id, value);
    }
  }
}

std::shared_ptr<MatchMember> MatchReport::EntryOrLog(int32_t id) const {
  auto entry = FindEntry(id);
  if (!entry) Log::Error("Match has no player " + std::to_string(id));
  return entry;
}

// Does not touch ValueKnown; making the value known is left to AnnounceMemberValue or
// ApplySideValues. The side's own SideMember value is not changed either.
void MatchReport::SetMemberValue(int32_t id, int32_t value, std::vector<int32_t> itemIds) {
  auto entry = EntryOrLog(id);
  if (!entry) return;
  entry->Value = value;
  entry->ItemIds = std::move(itemIds);
  MemberValueChanged(id, value);
}

void MatchReport::AnnounceMemberValue(int32_t id, int32_t state) {
  auto entry = FindEntry(id);
  if (!entry) {
    Log::Error("Match state for a player who is not in the match");
    return;
  }
  // Once the value is known, later calls return here, so this method raises the event at most once
  // per entry.
  if (state == 1 || entry->ValueKnown) return;
  entry->ValueKnown = true;
  MemberValueChanged(id, entry->Value);
}

void MatchReport::SetLocalFlag() {
  auto entry = EntryOrLog(localId_);
  if (!entry) return;
  entry->StateFlag = true;
  LocalFlagSet();
}

void MatchReport::ClearLocalFlag() {
  auto entry = EntryOrLog(localId_);
  if (!entry) return;
  entry->StateFlag = false;
  LocalFlagCleared();
}

void MatchReport::SetMemberFlag(int32_t id, bool flag) {
  auto entry = EntryOrLog(id);
  if (!entry) return;
  entry->StateFlag = flag;
  // False also covers a missing first side and an id that is on neither side.
  const bool onFirst = firstSide_ && firstSide_->FindMember(id) != nullptr;
  MemberFlagChanged(id, onFirst, flag);
}

// Writes the values of the SideMembers, not those of the MatchMember entries, and raises one event
// for the whole update. With a first side value of 1, list A goes to the first side and B to the
// second; with 2, or without a first side, the second side gets A.
void MatchReport::ApplySideValues(const IdValues& listA, const IdValues& listB) {
  for (auto& [id, entry] : members_) {
    entry->Synced = true;
    entry->ValueKnown = true;
  }
  const bool firstTakesA = firstSide_ && firstSide_->GetValue() == 1;
  auto apply = [](SideReport* side, const IdValues& list) {
    if (!side) return;
    // Changing values through FindMember during the loop is fine because no key is added or
    // removed. The lookup cannot return null, as the id comes from the same map. Members without a
    // pair keep their value.
    for (const auto& [id, member] : side->GetSideMembers()) {
      auto pair = std::find_if(list.begin(), list.end(), [id = id](const auto& p) { return p.first == id; });
      if (pair != list.end()) side->FindMember(id)->Value = pair->second;
    }
  };
  apply(firstSide_.get(), firstTakesA ? listA : listB);
  apply(secondSide_.get(), firstTakesA ? listB : listA);
  SideValuesApplied();
}

void MatchReport::MarkMemberArrived(int32_t id) {
  auto entry = FindEntry(id);
  if (!entry) return;
  entry->Arrived = true;
  MemberArrived(id);
}

void MatchReport::RaiseMemberProgress(int32_t id, float progress) {
  auto entry = EntryOrLog(id);
  // After 0.4 has been stored, reports of 0.3 or 0.4 stop here and 0.5 passes.
  if (!entry || entry->Progress >= progress) return;
  entry->Progress = progress;
  MemberProgressChanged(id, progress);
}

bool MatchReport::HasFirstSideValue(int32_t value) const {
  if (!firstSide_) return false;
  for (const auto& [id, member] : firstSide_->GetSideMembers()) {
    // The side supplies only the ids; the value compared is the one in the report's entry, as
    // SetMemberValue stored it.
    auto entry = FindEntry(id);
    if (entry && entry->Value == value) return true;
  }
  return false;
}

void MatchReport::RemoveMember(int32_t id) {
  members_.erase(id);
  // The second side is tried only when the first is missing or did not hold the id.
  if (!(firstSide_ && firstSide_->RemoveMember(id)) && secondSide_) secondSide_->RemoveMember(id);
}

// --- MatchChoiceRules

std::shared_ptr<MatchChoiceRules> MatchChoiceRules::Create(std::shared_ptr<MatchReport> report) {
  auto rules = std::make_shared<MatchChoiceRules>();
  // Without a report the rules are still an object, but with null choices, team ids and report, so
  // callers of GetChoices must allow for null.
  if (!report) return rules;
  rules->firstChoiceId_ = report->GetFirstChoiceId();
  rules->choices_ = report->GetChoices();
  for (const MatchChoice& choice : *rules->choices_) rules->choiceById_[choice.Id] = choice;
  rules->teamIds_ = report->GetFirstSide() ? report->GetFirstSide()->GetMemberIds() : nullptr;
  // Must come last, because the move empties the report pointer that the lines above read.
  rules->report_ = std::move(report);
  return rules;
}

// The first choice was taken out of the list at building, so it normally has no window here and is
// recognised by firstChoiceId_ instead. An unknown id also goes on with a null period.
bool MatchChoiceRules::IsOpen(int32_t choiceId) const {
  auto it = choiceById_.find(choiceId);
  std::optional<config::EntryPeriod> period;
  if (it != choiceById_.end()) period = config::EntryPeriod{it->second.Opens, it->second.Closes};
  return config::IsEntryAvailable(choiceId, firstChoiceId_, period ? &*period : nullptr,
                                  net::LobbyConnectionManager::GetInstance().GetTimeValue());
}

bool MatchChoiceRules::CheckAndHint(int32_t choiceId) const {
  if (IsOpen(choiceId)) return false;
  if (const std::optional<int32_t> hint = config::UnavailableHintId(ChoiceRow(choiceId))) battle::Hints::Show(*hint);
  return true;
}

bool MatchChoiceRules::HasTeammateWithValue(int32_t value) const {
  if (!teamIds_ || !report_) return false;
  for (int32_t id : *teamIds_) {
    if (id == report_->GetLocalId()) continue;
    auto member = report_->FindEntry(id);
    // The null check matters: a removed player's id stays in the shared id list while the entry is
    // gone.
    if (member && member->Value == value) return true;
  }
  return false;
}

std::string MatchChoiceRules::GetChoiceText(int32_t choiceId) {
  const std::optional<int32_t> id = config::EntryTextHintId(ChoiceRow(choiceId));
  if (!id) return {};
  auto hints = config::ConfigTables::GetHintTable();
  const config::HintRow* hint = hints ? hints->GetRow(*id) : nullptr;
  return hint ? battle::Texts::GetChecked(hint->GetTextId()) : std::string();
}

// Whole division drops the remainder: 119 gives "1m", 3599 gives "59m" and 172799 gives "1d".
std::string MatchChoiceRules::FormatDuration(int64_t seconds) {
  if (seconds < 60) return std::to_string(seconds) + "s";
  if (seconds < 3600) return std::to_string(seconds / 60) + "m";
  if (seconds < 86400) return std::to_string(seconds / 3600) + "h";
  return std::to_string(seconds / 86400) + "d";
}

}  // namespace kestrel::battle
