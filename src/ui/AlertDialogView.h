#pragma once
// The modal message box the alert queue opens on layer 10 with one request
// (a one-element argument array). Its prefab carries a button layout (kinds
// 0 and 1) and a timed layout (kind 2); each wired button first closes the
// dialog through the queue, then runs the request's action. A timed request
// with a positive duration closes itself once that much real time passed.

#include <any>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "ui/AlertQueue.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

class AlertDialogView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "AlertDialogView";
  static constexpr const char* kButtonLayout = "ButtonLayout";
  static constexpr const char* kTimedLayout = "TimedLayout";
  static constexpr const char* kTitle = "Title";
  static constexpr const char* kMessage = "Message";
  static constexpr const char* kFirstButton = "FirstButton";
  static constexpr const char* kSecondButton = "SecondButton";
  static constexpr const char* kCloseButton = "CloseButton";
  static constexpr const char* kLabel = "Label";

  AlertDialogView();
  /// Registers the view type with the view manager (once).
  static void RegisterType();

  void OnShow(const std::any& data) override;
  void OnMessage(BaseView* sender, const ViewArgs& args) override;
  void OnUpdate() override;
  void OnHide() override;

  /// Clicks the close button when active, else the second, else the first.
  void PressDefaultButton();
  /// Replaces the button's listeners by the queue's close, then the action.
  static void SetButtonAction(const engine::Ref<engine::Button>& button, const AlertRequest::Action& action);

  AlertRequestPtr GetRequest() const { return request_; }
  float GetCloseAt() const { return closeAt_; }
  engine::Ref<engine::Button> firstButton() const { return firstButton_; }
  engine::Ref<engine::Button> secondButton() const { return secondButton_; }
  engine::Ref<engine::Button> closeButton() const { return closeButton_; }

 private:
  void ShowRequest(const ViewArgs& args);
  void UseLayout(const engine::Ref<engine::Transform>& layout);
  void WireClose();

  engine::Ref<engine::Button> closeButton_;
  engine::Ref<engine::Text> titleText_;
  engine::Ref<engine::Button> secondButton_;
  AlertRequestPtr request_;
  engine::Ref<engine::Text> messageText_;
  engine::Ref<engine::Button> firstButton_;
  float closeAt_ = -1;
};

}  // namespace kestrel::ui
