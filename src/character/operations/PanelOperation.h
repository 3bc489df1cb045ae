#pragma once
// A button as the operation panel reads it: the timed operation it shows, its
// count, its two windows and whether it can be used; a click presses it. The
// agent keeps one per shown panel slot. Main thread only.

#include <memory>
#include <utility>

#include "character/local_agent/OperationSource.h"
#include "character/operations/AgentOperation.h"

namespace kestrel::character {

class PanelOperation final : public IOperationSource {
 public:
  explicit PanelOperation(AgentOperation& button) : button_(button) {}
  AgentOperation& GetButton() const { return button_; }
  /// The button this one was shown over, shown again when this one goes.
  void Cover(std::shared_ptr<IOperationSource> covered) { covered_ = std::move(covered); }
  std::shared_ptr<IOperationSource> TakeCovered() { return std::move(covered_); }
  bool IsValid() const override { return button_.IsShownUsable(); }
  int GetId() const override { return button_.GetOperationId(); }
  int GetCount() const override { return button_.GetShownCount(); }
  TimeWindow GetEffectWindow() const override { return button_.GetShownEffectWindow(); }
  TimeWindow GetCooldownWindow() const override { return button_.GetShownCooldownWindow(); }
  // Most buttons take one-frame presses (the click); a button that takes holds is used while the finger
  // is down and lets go when it lifts.
  void Click() override {
    if (!button_.TakesHold()) button_.Press();
  }
  void Press() override {
    if (button_.TakesHold()) button_.Press();
  }
  void Release() override {
    if (button_.TakesHold()) button_.LetGo();
  }

 private:
  AgentOperation& button_;
  std::shared_ptr<IOperationSource> covered_;
};

}  // namespace kestrel::character
