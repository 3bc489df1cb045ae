#pragma once
// The character choice of the match: step 2 of the match preparation. It
// takes the match data, the character icons and the preparation state with
// message 100 and hides with 101; the choice itself is the selection
// screens' own.

#include <memory>

#include "ui/BaseView.h"
#include "ui/selection/MatchSelectionData.h"

namespace kestrel::ui {

class MatchPrepState;

class CharacterSelectView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "CharacterSelectView";
  CharacterSelectView() { SetName(kPrefabName); }

  void OnMessage(BaseView* sender, const ViewArgs& args) override;

  const std::shared_ptr<IMatchSelectionData>& source() const { return source_; }
  const std::shared_ptr<CharacterIconSource>& icons() const { return icons_; }
  const std::shared_ptr<MatchPrepState>& state() const { return state_; }
  bool shown() const { return shown_; }

 private:
  std::shared_ptr<IMatchSelectionData> source_;
  std::shared_ptr<CharacterIconSource> icons_;
  std::shared_ptr<MatchPrepState> state_;
  bool shown_ = false;
};

}  // namespace kestrel::ui
