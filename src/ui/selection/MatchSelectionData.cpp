/*
 * Answers the selection screens from the match report, the choice rules and the config tables.
 * Report state is fetched on each call rather than cached, so it is as current as the report
 * itself. Changes arrive as report events, which private handlers pass on through this source's
 * own events. A choice is only sent to the server here and becomes visible once the report carries
 * it. The icon source at the end holds no state and looks sprite names up by id.
 */
#include "ui/selection/MatchSelectionData.h"

#include "battle/match/MatchReport.h"
#include "config/ConfigTables.h"
#include "config/tables/DisplayRules.h"
#include "config/tables/character_tables.gen.h"
#include <algorithm>
#include <stdexcept>

#include "battle/match/CurrentMatchHolder.h"
#include "battle/match/LobbyRequests.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/presentation_tables.gen.h"
#include "core/Log.h"
#include "session/PlayerData.h"
#include "net/lobby/lobby.gen.h"
#include "ui/LanguageManager.h"
#include "ui/UIHelper.h"
#include "ui/selection/RoleNameText.h"
#include "ui/selection/prep/MatchPrepState.h"
#include "config/tables/battle_tables.gen.h"

namespace kestrel::ui {

// The rules are built from report_, not from the parameter, which has been moved from by then.
// This relies on report_ being declared before rules_, because members are initialised in
// declaration order.
MatchSelectionData::MatchSelectionData(std::shared_ptr<battle::MatchReport> report,
                                       std::shared_ptr<MatchPrepState> state)
    : report_(std::move(report)), state_(std::move(state)), rules_(battle::MatchChoiceRules::Create(report_)) {
  Relay(true);
}

// The report is shared and may outlive this object. Its events hold callbacks bound to this, so
// they have to be taken out here.
MatchSelectionData::~MatchSelectionData() { Relay(false); }

namespace {
template <class C>
void Toggle(C& event, const C& relay, bool on) {
  // Adding and subtracting yield a new callback value, which has to be stored back. Both arguments
  // share the type C, so a relay whose parameters differ from the event's does not compile.
  event = on ? event + relay : event - relay;
}
}  // namespace

void MatchSelectionData::Relay(bool on) {
  if (!report_) return;
  battle::MatchReport& r = *report_;
  using Self = MatchSelectionData;
  Toggle(r.SideValuesApplied, Callback<>::Bind<&Self::OnSideValuesApplied>(*this), on);
  Toggle(r.MemberArrived, Callback<int32_t>::Bind<&Self::OnArrived>(*this), on);
  Toggle(r.MemberProgressChanged, Callback<int32_t, float>::Bind<&Self::OnProgress>(*this), on);
  // Names shift here: the report's MemberValueChanged leaves as SelectionChanged, while its
  // SideMemberValueChanged leaves as MemberValueChanged. Subscribers to this source's
  // MemberValueChanged therefore get side values, not character choices.
  Toggle(r.MemberValueChanged, Callback<int32_t, int32_t>::Bind<&Self::OnChoice>(*this), on);
  Toggle(r.SideMemberValueChanged, Callback<int32_t, int32_t>::Bind<&Self::OnSideValue>(*this), on);
  Toggle(r.LocalFlagSet, Callback<>::Bind<&Self::OnLockSet>(*this), on);
  Toggle(r.LocalFlagCleared, Callback<>::Bind<&Self::OnLockCleared>(*this), on);
  Toggle(r.MemberFlagChanged, Callback<int32_t, bool, bool>::Bind<&Self::OnStatus>(*this), on);
}

int32_t MatchSelectionData::GetOwnPlayerId() const { return report_ ? report_->GetLocalId() : 0; }

engine::DateTime MatchSelectionData::GetCountdownEnd() const {
  return report_ ? report_->GetDeadline() : engine::DateTime();
}

bool MatchSelectionData::IsExcluded(int32_t playerId) const {
  // Without a report or first side everyone counts as excluded, which keeps this the exact
  // opposite of IsOnFirstSide.
  if (!report_ || !report_->GetFirstSide()) return true;
  return report_->GetFirstSide()->FindMember(playerId) == nullptr;
}

std::vector<RosterMember> MatchSelectionData::GetRoster() const {
  std::vector<RosterMember> roster;
  if (!report_ || !report_->GetFirstSide()) return roster;
  for (int32_t id : *report_->GetFirstSide()->GetMemberIds()) {
    RosterMember m;
    m.id = id;
    // A member without a report entry stays in the roster with an empty name and character 0: with
    // ids 7 and 9 and an entry for 7 alone, the result still has two members. The character is
    // copied whether or not ValueKnown is set.
    if (auto entry = report_->FindEntry(id)) {
      m.name = entry->Name;
      m.characterId = entry->Value;
    }
    roster.push_back(std::move(m));
  }
  return roster;
}

std::shared_ptr<battle::MatchMember> MatchSelectionData::EntryOrLog(int32_t memberId) const {
  // A missing report ends in the same null and log line as a missing entry, so callers need to
  // test the entry alone.
  auto entry = report_ ? report_->FindEntry(memberId) : nullptr;
  if (!entry) Log::Error("match selection: no entry for player " + std::to_string(memberId));
  return entry;
}

bool MatchSelectionData::IsOnFirstSide(int32_t memberId) const {
  return report_ && report_->GetFirstSide() && report_->GetFirstSide()->FindMember(memberId) != nullptr;
}

std::shared_ptr<battle::SideReport> MatchSelectionData::GetFirstSide() const {
  return report_ ? report_->GetFirstSide() : nullptr;
}

std::shared_ptr<battle::SideReport> MatchSelectionData::GetSecondSide() const {
  return report_ ? report_->GetSecondSide() : nullptr;
}

int32_t MatchSelectionData::GetFirstSideValue() const { return GetFirstSide() ? GetFirstSide()->GetValue() : 0; }
int32_t MatchSelectionData::GetSecondSideValue() const { return GetSecondSide() ? GetSecondSide()->GetValue() : 0; }

int32_t MatchSelectionData::GetLocalCharacterId() const {
  auto entry = report_ ? report_->GetLocalEntry() : nullptr;
  // Gives the value even while ValueKnown is false, unlike GetMemberConfirmedCharacter.
  return entry ? entry->Value : 0;
}

std::string MatchSelectionData::GetContextName(int32_t id) const {
  return config::WeaponDisplayName(config::ConfigTables::GetConfigTable90().get(), id, &Lang::Get);
}

void MatchSelectionData::RequestSelect(int32_t characterId) {
  battle::LobbyRequests::Send("Send1020", {{characterId}, {}, {}});
}

int32_t MatchSelectionData::GetFirstSideCount() const {
  return GetFirstSide() ? static_cast<int32_t>(GetFirstSide()->GetSideMembers().size()) : 0;
}

int32_t MatchSelectionData::GetSecondSideCount() const {
  return GetSecondSide() ? static_cast<int32_t>(GetSecondSide()->GetSideMembers().size()) : 0;
}

std::vector<int32_t> MatchSelectionData::GetFirstSideMemberIds() const {
  std::vector<int32_t> ids;
  if (!GetFirstSide()) return ids;
  for (const auto& [id, member] : GetFirstSide()->GetSideMembers()) ids.push_back(id);
  // Sorting removes any dependence on the order in which the side's container yields its members.
  std::sort(ids.begin(), ids.end());
  // A local member on the other side leaves the sorted order as it is.
  auto local = std::find(ids.begin(), ids.end(), GetOwnPlayerId());
  // Moves the local id to the front and shifts the ids before it back by one, so the rest stays
  // ascending: 3, 7, 9 with local id 7 becomes 7, 3, 9.
  if (local != ids.end()) std::rotate(ids.begin(), local, local + 1);
  return ids;
}

std::vector<int32_t> MatchSelectionData::GetSecondSideMemberIds() const {
  std::vector<int32_t> ids;
  if (!GetSecondSide()) return ids;
  // Nothing is sorted here, so the ids come in the container's own order.
  for (const auto& [id, member] : GetSecondSide()->GetSideMembers()) ids.push_back(id);
  return ids;
}

bool MatchSelectionData::IsMemberLocked(int32_t memberId) const {
  auto entry = EntryOrLog(memberId);
  return entry && entry->StateFlag;
}

int32_t MatchSelectionData::GetMemberConfirmedCharacter(int32_t memberId) const {
  auto entry = EntryOrLog(memberId);
  // The condition groups as (entry && ValueKnown) ? Value : 0, so an entry with Value 12 and
  // ValueKnown false gives 0.
  return entry && entry->ValueKnown ? entry->Value : 0;
}

std::string MatchSelectionData::GetMemberName(int32_t memberId) const {
  auto entry = EntryOrLog(memberId);
  return entry ? entry->Name : std::string();
}

int32_t MatchSelectionData::GetModeRowId() const { return report_ ? report_->GetValue2() : 0; }

std::string MatchSelectionData::GetMemberRoleText(int32_t memberId, std::string& second) const {
  // Stays -1 for a member not found on the first side. The role lookup still runs with it after
  // the error is logged, so the text is whatever RoleNameText gives for that index.
  int32_t index = -1;
  if (const battle::SideMember* m = GetFirstSide() ? GetFirstSide()->FindMember(memberId) : nullptr) {
    index = m->Value;
  } else {
    Log::Error("match selection: player " + std::to_string(memberId) + " is not on the first side");
  }
  const auto& current = battle::CurrentObjectHolder::GetInstance().GetCurrent();
  const int32_t layout = current ? static_cast<int32_t>(current->GetField3()) : 0;
  return RoleNameText::Get(index, GetModeRowId(), GetFirstSideValue(), layout, second);
}

int32_t MatchSelectionData::GetDefaultCharacterId() const { return rules_->GetFirstChoiceId(); }

int32_t MatchSelectionData::GetContextValue() const { return state_ ? state_->loadout.type1Id : 0; }

bool MatchSelectionData::IsCharacterAvailable(int32_t characterId) const { return rules_->IsOpen(characterId); }

std::string MatchSelectionData::GetLockText(int32_t characterId) const {
  return battle::MatchChoiceRules::GetChoiceText(characterId);
}

bool MatchSelectionData::IsCharacterTaken(int32_t characterId) const {
  return rules_->HasTeammateWithValue(characterId);
}

std::shared_ptr<const std::vector<battle::MatchChoice>> MatchSelectionData::GetSelectableCharacters() const {
  return report_ ? rules_->GetChoices() : nullptr;
}

bool MatchSelectionData::ShowLockReason(int32_t characterId) const { return rules_->CheckAndHint(characterId); }

void MatchSelectionData::RefreshOwnerView() { battle::CurrentObjectHolder::GetInstance().RefreshRoomView(); }

void MatchSelectionData::NotifyOwner() { battle::CurrentObjectHolder::GetInstance().Noop(); }

int32_t MatchSelectionData::GetModelExtra() const { return report_ ? report_->GetExtraValue() : 0; }

bool MatchSelectionData::IsModeFlagSet() const {
  if (!state_) return false;
  auto modes = config::ConfigTables::GetBattleModeTable();
  // The key is the preparation state's mode id, not GetModeRowId, which comes from the report and
  // selects a map row.
  const config::BattleModeRow* row = modes ? modes->GetRow(state_->modeId) : nullptr;
  return row && row->GetColumn12() != 0;
}

CharacterTexts MatchSelectionData::CharacterTextsOf(int32_t characterId) {
  CharacterTexts texts;
  auto characters = config::ConfigTables::GetCharacterTable();
  const config::CharacterRow* row = characters ? characters->GetRow(characterId) : nullptr;
  if (!row) return texts;
  texts.first = Lang::Get(row->GetColumn3());
  // The second text needs Column29 to be 1 and then uses the first listed item only: a list of 40,
  // 41 reads item row 40. A missing item row leaves the text empty.
  if (row->GetColumn29() == 1) {
    // An empty item list shows no second text.
    if (!row->GetColumn23().empty()) {
      auto items = config::ConfigTables::GetConfigTable77();
      if (const config::ConfigRow77* item = items ? items->GetRow(row->GetColumn23()[0]) : nullptr) {
        texts.second = Lang::Get(item->GetColumn5());
      }
    }
  }
  texts.third = Lang::Get(row->GetColumn7());
  return texts;
}

std::optional<std::string> CharacterIconSource::GetCharacterIcon(int32_t choiceId) const {
  auto choices = config::ConfigTables::GetConfigTable23();
  const config::ConfigRow23* choice = choices ? choices->GetRow(choiceId) : nullptr;
  auto characters = config::ConfigTables::GetCharacterTable();
  // The lookup takes two steps: the choice row's Column6 is the character id, and that character's
  // row holds the sprite name in Column11. If choice 5 has Column6 equal to 12, the icon comes
  // from character row 12. GetIconName and Has take the character id directly, so the two kinds of
  // id must not be mixed.
  const config::CharacterRow* row = choice && characters ? characters->GetRow(choice->GetColumn6()) : nullptr;
  if (!row || row->GetColumn11().empty()) return std::nullopt;
  return std::string(UIHelper::kCharacterSpriteFolder) + row->GetColumn11();
}

std::string CharacterIconSource::GetPortraitIcon(int32_t choiceId) const {
  const auto own = static_cast<int32_t>(session::PlayerData::GetInstance().GetPlayerId());
  // When no entry text is found the result is the bare folder, so a caller cannot detect a missing
  // portrait by testing for an empty string.
  return kPortraitFolder + battle::CurrentObjectHolder::GetEntryTextByRow23(own, choiceId).value_or(std::string());
}

std::optional<std::string> CharacterIconSource::GetContextIcon(int32_t id) const {
  auto weapons = config::ConfigTables::GetConfigTable90();
  const config::ConfigRow90* row = weapons ? weapons->GetRow(id) : nullptr;
  if (!row) return std::nullopt;
  return config::WeaponPictureSprite(*row);
}

std::optional<std::string> CharacterIconSource::GetIconName(int characterId) const {
  return UIHelper::GetCharacterSpriteName(characterId);
}

bool CharacterIconSource::Has(int characterId) const {
  auto table = config::ConfigTables::GetCharacterTable();
  return table && table->GetRow(characterId) != nullptr;
}

}  // namespace kestrel::ui
