/*
 * Shows a round's outcome at once and its awards after a delay. OnShow fills title, reason and
 * icons from the open data and schedules RefreshAwards, which reads the awards from the registry
 * given by SetRegistrySource, fills the numbered entries and then clears the awards so that they
 * are not shown again.
 */
#include "ui/battle/RoundResultView.h"

#include "battle/DelayedCall.h"
#include "config/ConfigTables.h"
#include "config/tables/DisplayRules.h"
#include "config/tables/presentation_tables.gen.h"
#include "core/Log.h"
#include "engine/Text.h"
#include "ui/LanguageManager.h"
#include "ui/UIHelper.h"
#include "ui/panels/base/ControlBinding.h"
#include "util/TeamRegistry.h"

namespace kestrel::ui {

namespace {
// Function-local, so it exists whenever SetRegistrySource is first called, even during static
// initialisation. Until a source is set the function is empty and RefreshAwards returns without
// touching the entries.
std::function<util::TeamRegistry*()>& RegistrySource() {
  static std::function<util::TeamRegistry*()> source;
  return source;
}
}  // namespace

void RoundResultView::SetRegistrySource(std::function<util::TeamRegistry*()> source) {
  RegistrySource() = std::move(source);
}

RoundResultView::RoundResultView()
    : reasons_{{0, {52002, 52003}}, {1, {52003, 52002}}, {2, {52004, 52005}}, {3, {52005, 52004}},
               {7, {52006, 52009}}, {8, {52007, 52008}}, {9, {52007, 52008}}, {10, {52010, 52011}}} {
  SetName(kPrefabName);
}

void RoundResultView::OnBindControls() {
  const engine::Ref<engine::Transform> root = gameObject()->transform();
  title_ = BindChild<engine::Text>(root, kTitlePath);
  reason_ = BindChild<engine::Text>(root, kReasonPath);
  for (int i = 0; i < 4; ++i) icons_[i] = BindChild(root, kIconPaths[i]);
}

// Each key holds two text ids, the first for mode 1 and the second for any other mode. Key 0 gives
// 52002 in mode 1 and 52003 in mode 2; key 1 swaps them. An unlisted key such as 4 gives an empty
// text.
std::string RoundResultView::GetReasonText(int32_t mode, int32_t reasonKey) const {
  auto it = reasons_.find(reasonKey);
  if (it == reasons_.end()) return {};
  return LanguageManagerExt::GetText(mode == 1 ? it->second.first : it->second.second);
}

void RoundResultView::OnShow(const std::any& data) {
  const ViewArgs* args = std::any_cast<ViewArgs>(&data);
  const RoundResultData* d = args && !args->empty() ? std::any_cast<RoundResultData>(&(*args)[0]) : nullptr;
  if (!d) {
    Log::Error("round result: the view was opened without its round result");
    return;
  }
  title_->SetText(LanguageManager::GetInstance().GetTextFormatted(d->outcome ? kTitleSet : kTitleClear,
                                                                    {std::to_string(d->number)}));
  reason_->SetText(GetReasonText(d->mode, d->reasonKey));
  UIHelper::SetShownByScale(icons_[0], d->outcome);
  UIHelper::SetShownByScale(icons_[1], !d->outcome);
  // A mode other than 1 or 2 shows neither of these two icons, though GetReasonText still picks
  // the second text for it.
  UIHelper::SetShownByScale(icons_[2], d->mode == 1);
  UIHelper::SetShownByScale(icons_[3], d->mode == 2);
  // The awards follow once the outcome has been read; a later opening's call replaces nothing of this one.
  const int shown = ++shown_;
  std::weak_ptr<bool> alive = alive_;
  battle::DelayedCall::Run([this, shown, alive] {
    // The alive check comes first because shown_ is read through this. If the view is opened twice
    // within the delay, the first call, holding say 4, finds shown_ at 5 and does nothing; the
    // second fills the awards.
    if (alive.lock() && shown == shown_) RefreshAwards();
  }, kAwardDelay);
}

void RoundResultView::RefreshAwards() {
  util::TeamRegistry* registry = RegistrySource() ? RegistrySource()() : nullptr;
  if (!registry) return;
  std::vector<config::ScoreRecord> records;
  for (const util::RoundAward& award : registry->GetRoundAwards()) records.push_back({award.id, award.count});
  const std::vector<config::ScoreLine> lines =
      config::ResultScoreLines(records, config::ConfigTables::GetConfigTable64().get());
  // Entry names count from 0. Lines past kMaxAwards, or without a child of that name, are dropped.
  for (size_t k = 0; k < lines.size() && k < static_cast<size_t>(kMaxAwards); ++k) {
    const std::string name = engine::FormatText(kAwardPattern, static_cast<int>(k));
    if (engine::Ref<engine::Transform> entry = gameObject()->transform()->Find(name)) {
      FillAwardEntry(entry->gameObject(), lines[k]);
    }
  }
  registry->ClearRoundAwards();
}

void RoundResultView::FillAwardEntry(const engine::Ref<engine::GameObject>& entry, const config::ScoreLine& line) {
  entry->SetActive(true);
  auto name = BindChild<engine::Text>(entry->transform(), kAwardNamePath);
  auto count = BindChild<engine::Text>(entry->transform(), kAwardCountPath);
  name->SetText(LanguageManager::GetInstance().GetText(line.TextId));
  count->SetText(line.ValueText);
  name->SetColor(line.Colour);
  count->SetColor(line.Colour);
}

}  // namespace kestrel::ui
