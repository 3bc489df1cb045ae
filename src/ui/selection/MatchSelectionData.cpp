#include "ui/selection/MatchSelectionData.h"

#include "battle/match/MatchReport.h"
#include "config/ConfigTables.h"
#include "config/tables/character_tables.gen.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

MatchSelectionData::MatchSelectionData(std::shared_ptr<battle::MatchReport> report,
                                       std::shared_ptr<MatchPrepState> state)
    : report_(std::move(report)), state_(std::move(state)) {
  if (!report_) return;
  report_->SideValuesApplied = report_->SideValuesApplied + Callback<>::Bind<&MatchSelectionData::OnSideValuesApplied>(*this);
  report_->MemberArrived = report_->MemberArrived + Callback<int32_t>::Bind<&MatchSelectionData::OnArrived>(*this);
  report_->MemberProgressChanged =
      report_->MemberProgressChanged + Callback<int32_t, float>::Bind<&MatchSelectionData::OnProgress>(*this);
  report_->MemberValueChanged =
      report_->MemberValueChanged + Callback<int32_t, int32_t>::Bind<&MatchSelectionData::OnValue>(*this);
}

MatchSelectionData::~MatchSelectionData() {
  if (!report_) return;
  report_->SideValuesApplied = report_->SideValuesApplied - Callback<>::Bind<&MatchSelectionData::OnSideValuesApplied>(*this);
  report_->MemberArrived = report_->MemberArrived - Callback<int32_t>::Bind<&MatchSelectionData::OnArrived>(*this);
  report_->MemberProgressChanged =
      report_->MemberProgressChanged - Callback<int32_t, float>::Bind<&MatchSelectionData::OnProgress>(*this);
  report_->MemberValueChanged =
      report_->MemberValueChanged - Callback<int32_t, int32_t>::Bind<&MatchSelectionData::OnValue>(*this);
}

int32_t MatchSelectionData::GetOwnPlayerId() const { return report_ ? report_->GetLocalId() : 0; }

engine::DateTime MatchSelectionData::GetCountdownEnd() const {
  return report_ ? report_->GetDeadline() : engine::DateTime();
}

bool MatchSelectionData::IsExcluded(int32_t playerId) const {
  if (!report_ || !report_->GetFirstSide()) return true;
  return report_->GetFirstSide()->FindMember(playerId) == nullptr;
}

std::vector<RosterMember> MatchSelectionData::GetRoster() const {
  std::vector<RosterMember> roster;
  if (!report_ || !report_->GetFirstSide()) return roster;
  for (int32_t id : *report_->GetFirstSide()->GetMemberIds()) {
    RosterMember m;
    m.id = id;
    if (auto entry = report_->FindEntry(id)) {
      m.name = entry->Name;
      m.characterId = entry->Value;
    }
    roster.push_back(std::move(m));
  }
  return roster;
}

std::optional<std::string> CharacterIconSource::GetIconName(int characterId) const {
  return UIHelper::GetCharacterSpriteName(characterId);
}

bool CharacterIconSource::Has(int characterId) const {
  auto table = config::ConfigTables::GetCharacterTable();
  return table && table->GetRow(characterId) != nullptr;
}

}  // namespace kestrel::ui
