#pragma once
// Step 4 of the match preparation: the side's roster with each player's
// readiness and loading progress, and, in the marked-player mode (mode 4 on
// side 1), a button with which the local player volunteers to be the marked
// player or withdraws. The server's answer updates the state; a later
// message 5 redraws the button.

#include <memory>

#include "engine/Behaviour.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

class CharacterIconSource;
class IMatchSelectionData;
class MatchPrepState;
class ReadyRosterPanel;

/// Scales a row of grid cells down when it would be wider than the screen
/// (the canvas at a reference height of 1080).
class ScreenFitRow final : public engine::Behaviour {
 public:
  int cellCount = 5;
  float referenceWidth = 100;

  void Awake() override;
  void Update() override;
  float contentWidth() const { return contentWidth_; }
  float appliedScale() const { return appliedScale_; }

 private:
  engine::Ref<engine::RectTransform> rect_;
  engine::Ref<engine::GridLayoutGroup> grid_;
  float contentWidth_ = 0;
  float appliedScale_ = 1;
};

class MatchReadyView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "MatchReadyView";
  static constexpr const char* kRosterPath = "Roster";
  static constexpr const char* kButtonPath = "MarkButton";
  static constexpr const char* kLabelPath = "MarkButton/Label";
  static constexpr const char* kShowState = "Show";
  static constexpr const char* kHideState = "Hide";
  static constexpr int kVolunteerText = 51702;
  static constexpr int kWithdrawText = 51703;
  static constexpr int kSideOneTitle = 51705;
  static constexpr int kOtherTitle = 51706;
  /// The layer the preparation's other views move to when the roster is rebuilt.
  static constexpr int kFrontLayer = 10;
  enum ButtonMode : int { kNobodyMarked = 1, kLocalMarked = 2, kHidden = 3 };

  MatchReadyView() { SetName(kPrefabName); }
  ~MatchReadyView() override;

  void OnBindControls() override;
  void OnAddListeners() override;
  void OnMessage(BaseView* sender, const ViewArgs& args) override;
  void OnHide() override;
  /// Once shown with its state, a later open redraws the button.
  void OnShow(const std::any& data) override;
  void OnDestroying() override;

  void Rebuild();
  void UpdateMode();
  void UpdateButton();
  void UpdateButtonLabel();
  void OnButtonClicked();
  bool IsMarkedMode() const;

  int buttonMode() const { return buttonMode_; }
  const engine::Ref<ReadyRosterPanel>& roster() const { return roster_; }
  const engine::Ref<engine::Text>& label() const { return label_; }
  const engine::Ref<engine::GameObject>& buttonObject() const { return buttonObject_; }
  const std::shared_ptr<MatchPrepState>& state() const { return state_; }
  void SetState(std::shared_ptr<MatchPrepState> state) { state_ = std::move(state); }

 private:
  void Show(const ViewArgs& args);
  void PlayTransition(bool show);
  void Subscribe(bool on);
  void OnPlayerDone(const int32_t& id);
  void OnPlayerProgress(const int32_t& id, const float& fraction);
  void OnPlayerUpdate(const int32_t& id, const int32_t& value);

  engine::Ref<ReadyRosterPanel> roster_;
  std::shared_ptr<IMatchSelectionData> source_;
  std::shared_ptr<CharacterIconSource> characters_;
  engine::Ref<engine::Button> button_;
  engine::Ref<engine::Text> label_;
  engine::Ref<engine::GameObject> buttonObject_;
  int buttonMode_ = kHidden;
  std::shared_ptr<MatchPrepState> state_;
};

}  // namespace kestrel::ui
