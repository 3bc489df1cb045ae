/*
 * Fills the roster entries of two displays, the ready panel and the overlay presenter, from the
 * match data. Both build their entries from numbered prefab children, then find them by player id
 * to change state, progress or mark. An entry without a player holds id -1, which lookups and
 * marking pass over. The ready panel also subscribes to model updates while it is shown, whereas
 * the presenter is driven entirely by its owner's calls.
 */
#include "ui/selection/prep/RosterEntries.h"

#include <cmath>
#include <cstdio>

#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/selection/prep/SlotAssignView.h"

namespace kestrel::ui {

// Rounds down, so 100 appears only for a fraction of at least 1: 0.999 gives 99.9 and shows 99,
// while 1.2 gives 120 and is cut to 100. The negated test also sends NaN to 0, which a plain p <=
// 0 would let through to the cast.
int FractionPercent(float fraction) {
  const double p = std::floor(static_cast<double>(fraction) * 100.0);
  if (!(p > 0)) return 0;
  return p > 100 ? 100 : static_cast<int>(p);
}

RosterEntry::RosterEntry(const engine::Ref<engine::Transform>& root) : object_(root->gameObject()) {
  name_ = BindChild<engine::Text>(root, kNamePath);
  engine::Ref<engine::GameObject> portrait = BindChild(root, kPortraitPath)->gameObject();
  portrait_ = portrait->GetComponent<AtlasImage>();
  if (!portrait_) portrait_ = portrait->AddComponent<AtlasImage>();
  progress_ = BindChild<engine::Text>(root, kProgressPath);
  done_ = BindChild(root, kDonePath)->gameObject();
  mark_ = BindChild(root, kMarkPath)->gameObject();
}

// Starts the entry afresh as waiting and unmarked, so a caller that only redraws a member must put
// the state back itself.
void RosterEntry::Show(const RosterMember& member, const CharacterIconSource* icons) {
  playerId_ = member.id;
  object_->SetActive(true);
  name_->SetText(member.name);
  std::optional<std::string> icon;
  if (icons && icons->Has(member.characterId)) icon = icons->GetIconName(member.characterId);
  // An empty name is set when there is no icon, so a portrait from an earlier member does not
  // remain.
  portrait_->SetSpriteName(icon.value_or(std::string()));
  SetState(kWaiting);
  SetMarked(false);
}

void RosterEntry::Hide() {
  playerId_ = -1;
  object_->SetActive(false);
}

void RosterEntry::SetState(int state) {
  state_ = state;
  done_->SetActive(state == kDone);
  progress_->gameObject()->SetActive(state != kDone);
  // Only waiting wipes the text; the done state merely hides it.
  if (state == kWaiting) progress_->SetText({});
}

void RosterEntry::SetPercent(int percent) { progress_->SetText(std::to_string(percent) + kPercentSuffix); }

void RosterEntries::Build(const engine::Ref<engine::Transform>& container, const IMatchSelectionData& source,
                          const CharacterIconSource* icons) {
  entries_.clear();
  const std::vector<RosterMember> roster = source.GetRoster();
  for (int i = 0; i < kMax; ++i) {
    engine::Ref<engine::Transform> child = container->Find(std::to_string(i));
    // Children must be named 0, 1, 2 and so on without a gap, as the first missing one ends the
    // list. With 5 children and 3 players, entries 0 to 2 are shown and 3 and 4 hidden; players
    // beyond the last child get no entry.
    if (!child) break;
    auto entry = std::make_unique<RosterEntry>(child);
    if (static_cast<size_t>(i) < roster.size()) {
      entry->Show(roster[static_cast<size_t>(i)], icons);
    } else {
      entry->Hide();
    }
    entries_.push_back(std::move(entry));
  }
}

RosterEntry* RosterEntries::Find(int32_t playerId) {
  for (auto& e : entries_) {
    // Hidden entries carry -1, so without the second test a search for -1 would return one of
    // them.
    if (e->playerId() == playerId && playerId != -1) return e.get();
  }
  return nullptr;
}

// --- ready panel ---

void ReadyRosterPanel::Bind(std::shared_ptr<IMatchSelectionData> source, std::shared_ptr<CharacterIconSource> icons) {
  // Must come before source_ is replaced, since Subscribe removes the callback from whichever
  // source is held at that moment.
  Subscribe(false);
  source_ = std::move(source);
  icons_ = std::move(icons);
  if (source_) entries_.Build(BindChild(transform(), kMembersPath), *source_, icons_.get());
}

void ReadyRosterPanel::Subscribe(bool on) {
  // The flag keeps a repeated SetShown(true) from adding the callback twice, which would leave one
  // behind after a single removal.
  if (!source_ || on == subscribed_) return;
  const auto model = Callback<>::Bind<&ReadyRosterPanel::OnModelUpdated>(*this);
  source_->ModelUpdated = on ? source_->ModelUpdated + model : source_->ModelUpdated - model;
  subscribed_ = on;
}

void ReadyRosterPanel::SetShown(bool shown) {
  gameObject()->SetActive(shown);
  Subscribe(shown);
}

void ReadyRosterPanel::SetDetailShown(bool shown) {
  // The detail part is optional, hence Find with a check.
  if (engine::Ref<engine::Transform> detail = transform()->Find(kDetailPath)) detail->gameObject()->SetActive(shown);
}

void ReadyRosterPanel::ResetStates() {
  for (auto& e : entries_.all()) e->SetState(RosterEntry::kWaiting);
}

void ReadyRosterPanel::MarkDone(int32_t playerId) {
  if (RosterEntry* e = entries_.Find(playerId)) e->SetState(RosterEntry::kDone);
}

void ReadyRosterPanel::SetProgress(int32_t playerId, float fraction) {
  if (RosterEntry* e = entries_.Find(playerId)) e->SetPercent(FractionPercent(fraction));
}

void ReadyRosterPanel::UpdateMember(int32_t playerId, int32_t /*value*/) {
  RosterEntry* e = entries_.Find(playerId);
  if (!e || !source_) return;
  for (const RosterMember& m : source_->GetRoster()) {
    if (m.id != playerId) continue;
    // Show resets the state to waiting, so it is saved here and restored afterwards; a player who
    // is done stays done through a data update.
    const int state = e->state();
    e->Show(m, icons_.get());
    e->SetState(state);
  }
}

void ReadyRosterPanel::OnModelUpdated() {
  // Empty entries pass -1, which Find rejects, so they stay hidden.
  for (auto& e : entries_.all()) UpdateMember(e->playerId(), 0);
}

void ReadyRosterPanel::PlayShow() { PlayViewState(gameObject(), kShowState); }
void ReadyRosterPanel::PlayHide() { PlayViewState(gameObject(), kHideState); }

void ReadyRosterPanel::HighlightPlayer(int64_t playerId) {
  // Clears the other marks in the same pass; an id that matches no entry leaves nobody marked.
  for (auto& e : entries_.all()) e->SetMarked(e->playerId() != -1 && e->playerId() == playerId);
}

void ReadyRosterPanel::Release() {
  Subscribe(false);
  entries_.Clear();
}

// --- overlay presenter ---

void MatchRosterPresenter::Bind(const engine::Ref<engine::Transform>& root, std::shared_ptr<IMatchSelectionData> source,
                                std::shared_ptr<CharacterIconSource> icons) {
  source_ = std::move(source);
  countdown_ = BindChild<engine::Text>(root, kCountdownPath);
  if (source_) entries_.Build(BindChild(root, kEntriesPath), *source_, icons.get());
}

void MatchRosterPresenter::SetRemaining(engine::TimeSpan remaining) {
  // Whole seconds only, and minutes do not roll over into hours: 125 seconds shows 2:05 and 3725
  // shows 62:05.
  const int64_t seconds = remaining.ticks / engine::TimeSpan::TicksPerSecond;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  countdown_->SetText(text);
}

void MatchRosterPresenter::Update() {}

void MatchRosterPresenter::SetCountdownShown(bool shown) { countdown_->gameObject()->SetActive(shown); }

void MatchRosterPresenter::ResetEntries() {
  for (auto& e : entries_.all()) {
    // Empty entries and excluded players keep what they show.
    if (e->playerId() == -1 || (source_ && source_->IsExcluded(e->playerId()))) continue;
    e->SetState(RosterEntry::kWaiting);
    // Has to follow SetState, because the waiting state clears the progress text.
    e->SetProgressText(kResetText);
  }
}

void MatchRosterPresenter::SetPlayerDone(int32_t playerId) {
  if (RosterEntry* e = entries_.Find(playerId)) e->SetState(RosterEntry::kDone);
}

void MatchRosterPresenter::SetPlayerProgress(int32_t playerId, float value) {
  // Changes the text only; an entry that is done keeps its progress hidden.
  if (RosterEntry* e = entries_.Find(playerId)) e->SetPercent(FractionPercent(value));
}

void MatchRosterPresenter::MarkPlayer(int64_t playerId) {
  for (auto& e : entries_.all()) e->SetMarked(e->playerId() != -1 && e->playerId() == playerId);
}

// Later calls by player id then find no entry and do nothing.
void MatchRosterPresenter::Release() { entries_.Clear(); }

}  // namespace kestrel::ui
