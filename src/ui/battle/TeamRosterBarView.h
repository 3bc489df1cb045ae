/*
 * Keeps references to the bar's bound controls and hands them out read-only, with the child names
 * they are looked up by. The references are null until OnBindControls has run, and stay null where
 * the prefab lacks the child, so users of the accessors must check them. The view owns its
 * entries, while the session's choice of emblems and colours is applied to the controls and not
 * stored.
 */
#pragma once
// The battle's top bar: the remaining time, a block for each side (emblem,
// score, header) and a row of five player entries under each. The left side
// is always the local player's. Main thread only.

#include <array>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

/// One player entry of the bar, with a look for each side.
class RosterBarEntry {
 public:
  static constexpr const char* kLeftPart = "LeftStyle";
  static constexpr const char* kRightPart = "RightStyle";

  // The side is fixed here, but the two looks stay null until Init is called. Init dereferences
  // the object, so it must not be null.
  RosterBarEntry(engine::Ref<engine::GameObject> object, bool left) : object_(std::move(object)), left_(left) {}
  /// Binds the two looks.
  void Init();
  const engine::Ref<engine::GameObject>& object() const { return object_; }
  bool left() const { return left_; }
  const engine::Ref<engine::Transform>& leftPart() const { return leftPart_; }
  const engine::Ref<engine::Transform>& rightPart() const { return rightPart_; }

 private:
  engine::Ref<engine::GameObject> object_;
  bool left_;
  engine::Ref<engine::Transform> leftPart_, rightPart_;
};

class TeamRosterBarView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "TeamRosterBarView";
  // These names are relative to different parents: the panel, both rows and HeaderA and HeaderB
  // sit under the bar, the time and both blocks under the panel, and the emblems, Header and Score
  // under each block.
  static constexpr const char* kBarPath = "Bar";
  static constexpr const char* kPanelPath = "Panel";
  static constexpr const char* kTimePath = "Time";
  static constexpr const char* kLeftBlockPath = "LeftBlock";
  static constexpr const char* kRightBlockPath = "RightBlock";
  static constexpr const char* kEmblemAPath = "EmblemA";
  static constexpr const char* kEmblemBPath = "EmblemB";
  static constexpr const char* kHeaderPath = "Header";
  static constexpr const char* kScorePath = "Score";
  static constexpr const char* kLeftRowPath = "LeftRow";
  static constexpr const char* kRightRowPath = "RightRow";
  static constexpr const char* kFirstHeaderPath = "HeaderA";
  static constexpr const char* kSecondHeaderPath = "HeaderB";
  /// Entry i of a row is its child "Entry<i>".
  static constexpr const char* kEntryPrefix = "Entry";
  // Sizes both arrays and bounds the binding loop, so Entry0 to Entry4 are looked up and a further
  // child would be ignored.
  static constexpr int kEntries = 5;
  // Applied to the two headers directly under the bar; the block headers keep the alpha of their
  // own colours.
  static constexpr float kBarHeaderAlpha = 0.63f;

  TeamRosterBarView();

  void OnBindControls() override;
  void OnUpdate() override;

  const engine::Ref<engine::Text>& timeText() const { return timeText_; }
  const engine::Ref<engine::Image>& leftEmblemA() const { return leftEmblemA_; }
  const engine::Ref<engine::Image>& leftEmblemB() const { return leftEmblemB_; }
  const engine::Ref<engine::Image>& rightEmblemA() const { return rightEmblemA_; }
  const engine::Ref<engine::Image>& rightEmblemB() const { return rightEmblemB_; }
  const engine::Ref<engine::Image>& leftHeader() const { return leftHeader_; }
  const engine::Ref<engine::Image>& rightHeader() const { return rightHeader_; }
  const engine::Ref<engine::Image>& firstHeader() const { return firstHeader_; }
  const engine::Ref<engine::Image>& secondHeader() const { return secondHeader_; }
  const engine::Ref<engine::RectTransform>& rightBlock() const { return rightBlock_; }
  // An element is null where the row has no child of that index.
  const std::array<std::unique_ptr<RosterBarEntry>, kEntries>& leftEntries() const { return leftEntries_; }
  const std::array<std::unique_ptr<RosterBarEntry>, kEntries>& rightEntries() const { return rightEntries_; }
  // The width of the left row's first entry, or 0 if it was not measured.
  float entryWidth() const { return entryWidth_; }

 private:
  // Fills the four references passed in, overwriting them with null for missing children.
  void BindBlock(const engine::Ref<engine::Transform>& block, engine::Ref<engine::Image>& a, engine::Ref<engine::Image>& b,
                 engine::Ref<engine::Image>& header, engine::Ref<engine::Text>& score);
  void BindRow(const engine::Ref<engine::Transform>& row, bool left,
               std::array<std::unique_ptr<RosterBarEntry>, kEntries>& entries);

  engine::Ref<engine::Text> timeText_;
  engine::Ref<engine::Image> leftEmblemA_, leftEmblemB_;
  engine::Ref<engine::Text> leftScoreText_;
  engine::Ref<engine::Image> rightEmblemA_, rightEmblemB_;
  engine::Ref<engine::Text> rightScoreText_;
  std::array<std::unique_ptr<RosterBarEntry>, kEntries> leftEntries_, rightEntries_;
  // The second last written; -1 can't come from the clamped time, so the first update with a
  // battle context writes the text.
  int lastSeconds_ = -1;
  float entryWidth_ = 0;
  engine::Ref<engine::Image> leftHeader_, rightHeader_, firstHeader_, secondHeader_;
  engine::Ref<engine::RectTransform> rightBlock_;
};

}  // namespace kestrel::ui
