#pragma once
// Step 3 of the match preparation: the local player chooses the loadout.
// The view builds the option picker, the detail panel and the cell panel on
// its prefab, shows the chosen character's portrait, applies the server's
// loadout messages to the state and has the panels redraw while visible.

#include <memory>

#include "ui/BaseView.h"

namespace kestrel::ui {

class AtlasImage;
class LoadoutCellPanel;
class LoadoutDetailPanel;
class MatchPrepState;
class OptionPicker;

class LoadoutStepView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "LoadoutStepView";
  static constexpr const char* kPortraitPath = "Portrait";
  static constexpr const char* kPickerPath = "Picker";
  static constexpr const char* kDetailPath = "Detail";
  static constexpr const char* kDetailSlotsPath = "DetailSlots";
  static constexpr const char* kCellsPath = "Cells";
  static constexpr const char* kPortraitPrefix = "ui/portraits/";
  static constexpr const char* kShowState = "Show";
  static constexpr const char* kHideState = "Hide";

  LoadoutStepView();
  ~LoadoutStepView() override;

  void OnBindControls() override;
  void OnMessage(BaseView* sender, const ViewArgs& args) override;
  void OnDestroying() override;
  void UpdatePortrait();

  LoadoutCellPanel* cells() const { return cells_.get(); }
  LoadoutDetailPanel* detail() const { return detail_.get(); }
  OptionPicker* picker() const { return picker_.get(); }
  const engine::Ref<AtlasImage>& portrait() const { return portrait_; }
  const std::shared_ptr<MatchPrepState>& state() const { return state_; }
  void SetState(std::shared_ptr<MatchPrepState> state) { state_ = std::move(state); }

 private:
  void Redraw(bool playShow);

  std::unique_ptr<OptionPicker> picker_;
  std::unique_ptr<LoadoutDetailPanel> detail_;
  std::unique_ptr<LoadoutCellPanel> cells_;
  engine::Ref<AtlasImage> portrait_;
  std::shared_ptr<MatchPrepState> state_;
};

/// A view whose prefab carries all of its content.
class ContentOnlyView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "ContentOnlyView";
  ContentOnlyView() { SetName(kPrefabName); }
};

}  // namespace kestrel::ui
