#pragma once
// The overlay over the match preparation: the preparation countdown and one
// entry per player with loading progress and state (drawn by the presenter),
// the players' final-step changes recorded in the match report, and a button
// opening the shared opener view.

#include <any>
#include <memory>

#include "core/CountdownTimer.h"
#include "ui/BaseView.h"
#include "ui/selection/prep/RosterEntries.h"

namespace kestrel::ui {

class MatchPrepState;

/// The view several screens open with the kind of their opener (1 to 3).
class SharedOpenerView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "SharedOpenerView";
  SharedOpenerView() { SetName(kPrefabName); }
  void OnShow(const std::any& data) override;
  int openerKind() const { return openerKind_; }

 private:
  int openerKind_ = 0;
};

class MatchRosterView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "MatchRosterView";
  static constexpr const char* kButtonPath = "OpenButton";
  static constexpr int kOpenerLayer = 5;
  static constexpr int kOpenerKind = 2;

  MatchRosterView() { SetName(kPrefabName); }
  ~MatchRosterView() override;

  void OnAddListeners() override;
  void OnShow(const std::any& data) override;
  void OnDestroying() override;
  void OnLateUpdate() override;
  void OnMessage(BaseView* sender, const ViewArgs& args) override;
  void OnButtonClicked();

  bool stopped() const { return stopped_; }
  MatchRosterPresenter* presenter() const { return presenter_.get(); }
  const std::shared_ptr<MatchPrepState>& state() const { return state_; }

 private:
  void Subscribe(bool on);
  void OnWaitOver();
  void OnPlayerDone(const int32_t& id);
  void OnPlayerProgress(const int32_t& id, const float& value);

  std::unique_ptr<CountdownTimer> countdown_;
  std::shared_ptr<IMatchSelectionData> source_;
  std::shared_ptr<CharacterIconSource> characters_;
  std::unique_ptr<MatchRosterPresenter> presenter_;
  bool stopped_ = false;
  std::shared_ptr<MatchPrepState> state_;
};

}  // namespace kestrel::ui
