/*
 * Fills the match summary from the data it is opened with. OnBindControls has to run first,
 * because OnShow writes to the bound controls without checking them. OnShow reduces the accepted
 * forms of data to one MatchSummaryData, then sets heading, outcome, side blocks, number pair and
 * map entry from it and the config tables, and finally switches the music. Data of another kind
 * ends the method before any control changes, while a missing table row is logged and costs only
 * its own part.
 */
#include "ui/MatchSummaryView.h"

#include <limits>
#include <string>

#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/map_tables.gen.h"
#include "core/Log.h"
#include "engine/Text.h"
#include "ui/InterfaceMusic.h"
#include "ui/LanguageManager.h"
#include "ui/UIHelper.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/widgets/AtlasImage.h"

namespace kestrel::ui {

namespace {
engine::Ref<engine::Behaviour> Marker(const engine::Ref<engine::Transform>& root, const char* path) {
  return BindChild<engine::Behaviour>(root, path);
}

// Accepts a null marker, so the side block's methods can switch markers without checking each one.
void Enable(const engine::Ref<engine::Behaviour>& b, bool on) {
  if (b) b->SetEnabled(on);
}
}  // namespace

void ResultSideBlock::Bind(const engine::Ref<engine::Transform>& root) {
  // Tested before any field is assigned, so a throw leaves the block as it was.
  if (!root || !root->gameObject()->GetComponent<engine::RectTransform>()) throw ViewBindingError("result side block: the root is not an interface rectangle");
  root_ = root;
  label_ = BindChild<engine::Text>(root, kLabelPath);
  win_ = Marker(root, kWinPath);
  lose_ = Marker(root, kLosePath);
  own_ = Marker(root, kOwnPath);
  other_ = Marker(root, kOtherPath);
}

void ResultSideBlock::Hide() { UIHelper::SetShownByScale(root_, false); }

// Switches both markers on each call, so an earlier outcome cannot stay visible beside the new
// one.
void ResultSideBlock::SetOutcome(bool won) {
  Enable(win_, won);
  Enable(lose_, !won);
}

void ResultSideBlock::MarkOwnSide() {
  Enable(own_, true);
  Enable(other_, false);
}

void ResultSideBlock::MarkOtherSide() {
  Enable(own_, false);
  Enable(other_, true);
}

void ScorePairWidget::Init(const engine::Ref<engine::Transform>& root) {
  root_ = root;
  firstText_ = BindChild<engine::Text>(root, kFirstPath);
  secondText_ = BindChild<engine::Text>(root, kSecondPath);
  // Writes the cached numbers so that labels and fields agree from the start. Set skips unchanged
  // numbers: for Set(0, 5) the first label is not written and relies on the 0 shown here.
  firstText_->SetText(std::to_string(first_));
  secondText_->SetText(std::to_string(second_));
}

void ScorePairWidget::Set(int32_t first, int32_t second) {
  // Hiding leaves fields and labels alone, so they still match each other. After Set(3, 1) and
  // Set(0, 0), a Set(3, 2) shows the pair again and rewrites only the second label.
  if (first == 0 && second == 0) {
    UIHelper::SetShownByScale(root_, false);
    return;
  }
  UIHelper::SetShownByScale(root_, true);
  if (first != first_) {
    first_ = first;
    firstText_->SetText(std::to_string(first));
  }
  if (second != second_) {
    second_ = second;
    secondText_->SetText(std::to_string(second));
  }
}

MatchSummaryView::MatchSummaryView() { SetName(kPrefabName); }

void MatchSummaryView::OnBindControls() {
  const engine::Ref<engine::Transform> root = gameObject()->transform();
  heading_ = BindChild<engine::Text>(root, kHeadingPath);
  outcome_ = BindChild<engine::Text>(root, kOutcomePath);
  firstSide_.Bind(BindChild(root, kFirstSidePath));
  secondSide_.Bind(BindChild(root, kSecondSidePath));
  entryName_ = BindChild<engine::Text>(root, kEntryNamePath);
  numbers_.Init(BindChild(root, kNumbersPath));
  entryPicture_ = BindChild<AtlasImage>(root, kEntryPicturePath);
}

MatchSummaryData MatchSummaryView::FromScriptRecord(const script::ScriptApi::DetailRecord& record) {
  // Out-of-range values are held to their field's range; the record is named once with all of them.
  std::string outOfRange;
  // Returns the value or the nearer limit and adds a note for the shared warning. A heading of 300
  // in slot 2 becomes 255 and is noted as "value 2 = 300 (held to 255)".
  const auto clamp = [&](int slot, int64_t lo, int64_t hi) {
    const int64_t v = record.values[slot];
    if (v >= lo && v <= hi) return v;
    outOfRange += (outOfRange.empty() ? "" : ", ") + std::string("value ") + std::to_string(slot) + " = " +
                  std::to_string(v) + " (held to " + std::to_string(v < lo ? lo : hi) + ")";
    return v < lo ? lo : hi;
  };
  const auto i32 = [&](int slot) {
    return static_cast<int32_t>(clamp(slot, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  };
  MatchSummaryData d;
  d.ownSide = i32(0);
  d.outcome = i32(1);
  // Limited to 0 to 255 before the cast, which would otherwise wrap 300 to 44.
  d.heading = static_cast<uint8_t>(clamp(2, 0, 255));
  d.entryId = i32(3);
  d.modeId = i32(4);
  if (!outOfRange.empty()) Log::Warning("match summary: the scripts' record is out of range: " + outOfRange);
  return d;
}

void MatchSummaryView::OnShow(const std::any& data) {
  // The game hands the whole summary; the scripts open the same id with
  // their five-number record, which carries no number pair.
  const ViewArgs* args = std::any_cast<ViewArgs>(&data);
  // Looks at element 0 of a non-empty argument array, and otherwise at the data itself. An empty
  // array therefore matches neither cast below and ends in the error.
  const std::any* first = args && !args->empty() ? &(*args)[0] : &data;
  // Declared outside the branch that fills it, because `d` may point to it for the rest of the
  // method.
  MatchSummaryData fromScripts;
  const MatchSummaryData* d = std::any_cast<MatchSummaryData>(first);
  if (const auto* record = std::any_cast<script::ScriptApi::DetailRecord>(first); !d && record) {
    fromScripts = FromScriptRecord(*record);
    d = &fromScripts;
  }
  if (!d) {
    Log::Error("match summary: the view was opened without its match summary");
    return;
  }
  LanguageManager& texts = LanguageManager::GetInstance();
  heading_->SetText(texts.GetTextFormatted(kHeadingText, {std::to_string(d->heading)}));

  const auto modes = config::ConfigTables::GetBattleModeTable();
  const config::BattleModeRow* mode = modes ? modes->GetRow(d->modeId) : nullptr;
  if (!mode) {
    Log::Error("match summary: no battle mode row " + std::to_string(d->modeId) + "; both sides stay shown");
  } else if (mode->GetColumn12() == 0) {
    // Hiding works through the root's scale, so the steps below can still write this side's label
    // and markers.
    secondSide_.Hide();
  }

  // Only 1 counts as a win for the first side; any other value gives the win to the second.
  const bool firstWon = d->outcome == 1;
  outcome_->SetText(texts.GetText(firstWon ? kFirstWonText : kSecondWonText));
  firstSide_.SetOutcome(firstWon);
  secondSide_.SetOutcome(!firstWon);

  numbers_.Set(d->first, d->second);

  // Likewise, only 2 makes the second side the player's own; every other value picks the first.
  // The two references always name different blocks, so each side gets exactly one role.
  ResultSideBlock& own = d->ownSide == 2 ? secondSide_ : firstSide_;
  ResultSideBlock& other = d->ownSide == 2 ? firstSide_ : secondSide_;
  own.label()->SetText(texts.GetText(kOwnSideText));
  own.MarkOwnSide();
  other.label()->SetText(texts.GetText(kOtherSideText));
  other.MarkOtherSide();

  const auto entries = config::ConfigTables::GetConfigTable54();
  const config::ConfigRow54* entry = entries ? entries->GetRow(d->entryId) : nullptr;
  if (!entry) {
    // Name and picture keep what they showed before, and the method goes on to the music.
    Log::Error(engine::FormatText(kMissingEntry, d->entryId));
  } else {
    entryName_->SetText(texts.GetText(entry->GetColumn3()));
    entryPicture_->SetSpriteName(kPicturePrefix + entry->GetIconName());
  }

  InterfaceMusic::SetState(kResultMusicState);
}

}  // namespace kestrel::ui
