#pragma once
// The match preparation screen: four steps (slot choice, character, loadout,
// ready), each its own view in layer 0, under one tab bar with the step
// title, the map and mode names, a next button and a mode button. The screen
// builds the preparation state from the current match, opens the roster on
// top and moves between steps only when the lobby server agrees: a step is
// asked for with a request and shown when the answer is forwarded here.
// Other code reaches it by view messages whose element 0 is the kind.

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>

#include "engine/ui/Selectable.h"
#include "ui/BaseView.h"
#include "ui/selection/prep/ToggleWidgets.h"

namespace kestrel::net {
class Lobby1014Request;
}
namespace kestrel::battle {
class MatchReport;
}

namespace kestrel::ui {

class MatchPrepState;
class MatchSelectionData;
class CharacterIconSource;

/// A step tab: a toggle keyed by its step number with a label, an icon and a marker.
class StepTabButton final : public ToggleWidget {
 public:
  static constexpr const char* kLabelPath = "Tab/Label";
  static constexpr const char* kIconPath = "Tab/Icon";
  static constexpr const char* kMarkerPath = "Tab/Marker";

  StepTabButton(const engine::Ref<engine::RectTransform>& tab, int step);
  int step() const { return step_; }

 private:
  int step_;
  engine::Ref<engine::Text> label_;
  engine::Ref<engine::Graphic> icon_;
  engine::Ref<engine::GameObject> marker_;
};

class MatchPrepView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "MatchPrepView";
  static constexpr const char* kContentPath = "Content";
  static constexpr const char* kTabBarPath = "Content/Tabs";
  static constexpr const char* kTabPaths[4] = {"Step1", "Step2", "Step3", "Step4"};
  static constexpr const char* kModeButtonPath = "Content/ModeButton";
  static constexpr const char* kMapNamePath = "Content/MapName";
  static constexpr const char* kModeNamePath = "Content/ModeName";
  static constexpr const char* kNextButtonPath = "NextButton";
  static constexpr const char* kTitlePath = "Title";

  /// Its own id and the overlay's in the view id table.
  static constexpr int kViewId = 44;
  static constexpr int kOverlayViewId = 47;
  static constexpr int kRosterLayer = 5;
  static constexpr int kModeEvent = 107;
  static constexpr const char* kModeKey = "modeId";
  /// Titles of steps 1 to 4.
  static constexpr int kStepTitles[4] = {51406, 51505, 51609, 51704};

  enum RequestState : int { kUninitialised = 0, kAwaiting = 1, kReady = 2 };

  MatchPrepView() { SetName(kPrefabName); }
  ~MatchPrepView() override;

  void OnBindControls() override;
  void OnAddListeners() override;
  void OnInit() override;
  void OnMessage(BaseView* sender, const ViewArgs& args) override;

  /// The step view class of a step 1 to 4; any other raises std::invalid_argument.
  static std::type_index GetStepViewType(int step);
  /// The state of the current match; null (logged) without a current match.
  static std::shared_ptr<MatchPrepState> BuildState(const net::Lobby1014Request& match,
                                                    const battle::MatchReport* report);

  void SelectStep(int step);
  void ShowStep(int step, std::type_index type);
  void OnTabClicked(int step);
  void OnNextClicked();
  void OnModeButtonClicked();

  int requestState() const { return requestState_; }
  const std::optional<std::type_index>& currentStepType() const { return currentStep_; }
  const std::shared_ptr<MatchPrepState>& state() const { return state_; }
  const std::shared_ptr<MatchSelectionData>& source() const { return source_; }
  StepTabButton* tab(int step) const;
  const engine::Ref<engine::Text>& title() const { return title_; }
  const engine::Ref<engine::GameObject>& nextButtonObject() const { return nextObject_; }
  const engine::Ref<engine::GameObject>& modeButtonObject() const { return modeObject_; }

 private:
  void HandleStepChange(const ViewArgs& args);
  void UpdateStepTabs(int step);
  void UpdateStepButtons();
  void ApplyNames();

  int requestState_ = kUninitialised;
  std::map<int, std::unique_ptr<StepTabButton>> tabs_;
  std::optional<std::type_index> currentStep_;
  std::shared_ptr<MatchSelectionData> source_;
  std::shared_ptr<CharacterIconSource> characters_;
  engine::Ref<engine::Button> modeButton_;
  engine::Ref<engine::GameObject> modeObject_;
  engine::Ref<engine::Text> mapName_;
  engine::Ref<engine::Text> modeName_;
  engine::Ref<engine::Button> nextButton_;
  engine::Ref<engine::GameObject> nextObject_;
  engine::Ref<engine::Text> title_;
  engine::Ref<engine::GameObject> content_;
  engine::Ref<engine::GameObject> tabBar_;
  std::shared_ptr<MatchPrepState> state_;
};

}  // namespace kestrel::ui
