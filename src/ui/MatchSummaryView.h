#pragma once
// A finished match at a glance: a heading with a number, the outcome, two
// side blocks marking the winner and the player's own side, a pair of numbers
// (hidden while both are 0) and the name and picture of the match's map row.
// Opened with a MatchSummaryData as element 0; showing it switches the music
// to the result state through a hook the application fills.
// Main thread only.

#include <any>
#include <cstdint>
#include <memory>

#include "battle/ports/Prompts.h"
#include "engine/Behaviour.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "script/ScriptApi.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

class AtlasImage;

using MatchSummaryData = battle::MatchSummaryData;

/// One side of the summary: its label and its win, lose, own and other markers.
class ResultSideBlock {
 public:
  static constexpr const char* kLabelPath = "Label";
  static constexpr const char* kWinPath = "Win";
  static constexpr const char* kLosePath = "Lose";
  static constexpr const char* kOwnPath = "Own";
  static constexpr const char* kOtherPath = "Other";

  /// The root must be an interface rectangle (else a ViewBindingError).
  void Bind(const engine::Ref<engine::Transform>& root);
  void Hide();
  void SetOutcome(bool won);
  void MarkOwnSide();
  void MarkOtherSide();
  const engine::Ref<engine::Text>& label() const { return label_; }
  const engine::Ref<engine::Transform>& root() const { return root_; }

 private:
  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::Text> label_;
  engine::Ref<engine::Behaviour> win_, lose_, own_, other_;
};

/// Two numbers side by side; both 0 hides the pair.
class ScorePairWidget {
 public:
  static constexpr const char* kFirstPath = "First";
  static constexpr const char* kSecondPath = "Second";

  void Init(const engine::Ref<engine::Transform>& root);
  void Set(int32_t first, int32_t second);
  const engine::Ref<engine::Transform>& root() const { return root_; }

 private:
  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::Text> firstText_, secondText_;
  int32_t first_ = 0, second_ = 0;
};

class MatchSummaryView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "MatchSummaryView";
  static constexpr int kViewId = 7;
  static constexpr const char* kHeadingPath = "Heading";
  static constexpr const char* kOutcomePath = "Outcome";
  static constexpr const char* kFirstSidePath = "SideOne";
  static constexpr const char* kSecondSidePath = "SideTwo";
  static constexpr const char* kEntryNamePath = "Entry/Name";
  static constexpr const char* kEntryPicturePath = "Entry/Picture";
  static constexpr const char* kNumbersPath = "Numbers";
  static constexpr const char* kPicturePrefix = "ui/maps/";
  static constexpr const char* kMissingEntry = "match summary: no map row {0}";
  static constexpr int kHeadingText = 51305;
  static constexpr int kFirstWonText = 51306;
  static constexpr int kSecondWonText = 51307;
  static constexpr int kOwnSideText = 50700;
  static constexpr int kOtherSideText = 50701;
  static constexpr int kResultMusicState = 3;

  MatchSummaryView();
  void OnBindControls() override;
  /// Element 0 must be a MatchSummaryData, or the data the scripts' record:
  /// anything else is logged and shows nothing.
  void OnShow(const std::any& data) override;
  /// The scripts' five numbers in the summary's order (own side, outcome,
  /// heading, map row, battle mode), each kept in its field's range; the
  /// number pair stays 0, so it hides.
  static MatchSummaryData FromScriptRecord(const script::ScriptApi::DetailRecord& record);

  const engine::Ref<engine::Text>& heading() const { return heading_; }
  const engine::Ref<engine::Text>& outcome() const { return outcome_; }
  const engine::Ref<engine::Text>& entryName() const { return entryName_; }
  const engine::Ref<AtlasImage>& entryPicture() const { return entryPicture_; }
  const ResultSideBlock& side(int index) const { return index == 0 ? firstSide_ : secondSide_; }
  const ScorePairWidget& numbers() const { return numbers_; }

 private:
  engine::Ref<engine::Text> heading_, outcome_, entryName_;
  engine::Ref<AtlasImage> entryPicture_;
  ResultSideBlock firstSide_, secondSide_;
  ScorePairWidget numbers_;
};

}  // namespace kestrel::ui
