#pragma once
// The character choice of the match (step 2 of the match preparation). Its
// messages: 100 opens the pick panel with the match data and the icon source
// (the first one sets the panel up, later ones show it again; a preparation
// state may follow as element 3), 101 plays the closing animation, 0 with a
// player id refreshes after that player's choice. The local member's lock
// hides the panel, as does the whole match being updated. A message shorter
// than its command needs is logged and changes nothing.

#include <memory>

#include "ui/BaseView.h"
#include "ui/selection/MatchSelectionData.h"

namespace kestrel::ui {

class CharacterPickPanel;
class MatchPrepState;

class CharacterSelectView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "CharacterSelectView";
  static constexpr const char* kPanelPath = "PickPanel";
  static constexpr const char* kOpenState = "Open";
  static constexpr const char* kCloseState = "Close";
  static constexpr int kMusicState = 3;

  CharacterSelectView() { SetName(kPrefabName); }

  void OnMessage(BaseView* sender, const ViewArgs& args) override;

  const std::shared_ptr<IMatchSelectionData>& source() const { return source_; }
  const std::shared_ptr<CharacterIconSource>& icons() const { return icons_; }
  const std::shared_ptr<MatchPrepState>& state() const { return state_; }
  const engine::Ref<CharacterPickPanel>& panel() const { return panel_; }
  bool shown() const { return shown_; }

 protected:
  void OnBindControls() override;
  void OnDestroying() override;

 private:
  void Open(const ViewArgs& args);
  void Subscribe(bool on);
  void OnLockSet();
  void OnLockCleared() {}
  void OnModelUpdated();

  std::shared_ptr<IMatchSelectionData> source_;
  std::shared_ptr<CharacterIconSource> icons_;
  std::shared_ptr<MatchPrepState> state_;
  engine::Ref<CharacterPickPanel> panel_;
  bool shown_ = false;
};

}  // namespace kestrel::ui
