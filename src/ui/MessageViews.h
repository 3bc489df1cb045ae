#pragma once
// Two small views and a helper: the message box (title, an optional action
// button and one of two footers, opened by the scripts with an argument
// array), the countdown about a player (minutes:seconds, refreshed at most
// once a second) and a scroll view that goes back to its top when it
// becomes active. Main thread only.

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/CountdownTimer.h"
#include "engine/Behaviour.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

class MessageBoxView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "MessageBoxView";
  static constexpr const char* kTitlePath = "Title/Text";
  static constexpr const char* kTitleRootPath = "Title";
  static constexpr const char* kButtonPath = "Button";
  static constexpr const char* kButtonLabelPath = "Label";
  static constexpr const char* kButtonFooterPath = "FooterButton";
  static constexpr const char* kPlainFooterPath = "FooterPlain";
  static constexpr const char* kPlainFooterExtraPath = "Extra";

  /// What a box without an action does on a click: the game flow hides its fixed view (`app::Wiring`).
  static void SetDefaultAction(std::function<void()> action);
  /// Nothing for a missing button; no action takes the default one.
  static void AddClickAction(const engine::Ref<engine::Button>& button, std::function<void()> action);

  MessageBoxView();
  void OnBindControls() override;
  /// [title, button label, action, extra flag]: a missing element is absent, a non-boolean flag false.
  void OnShow(const std::any& data) override;
  void OnHide() override;

 private:
  engine::Ref<engine::Text> title_;
  engine::Ref<engine::GameObject> titleRoot_;
  engine::Ref<engine::Button> button_;
  engine::Ref<engine::Text> buttonLabel_;
  engine::Ref<engine::GameObject> buttonFooter_;
  engine::Ref<engine::GameObject> plainFooter_;
};

struct CountdownData {
  std::string name;
  Ticks duration = std::chrono::seconds(10);
  int32_t mode = 0;
};

class CountdownPanel {
 public:
  static constexpr const char* kMessagePath = "Message";
  static constexpr const char* kTimePath = "Time";
  static constexpr const char* kFormat = "{0:D2}:{1:D2}";
  static constexpr int kNamedText = 16000;
  static constexpr int kPlainText = 16003;
  /// The view refreshed when the panel is made, with [true, the shared settings' second number].
  static constexpr int kRefreshedView = 7;

  void Init(const engine::Ref<engine::Transform>& root);
  void Show(Ticks now, Ticks duration, const std::string& name, int32_t mode);
  void Tick(Ticks now);
  void Hide();
  /// Minutes and seconds of the span (hours are not shown).
  static std::string FormatRemaining(Ticks span);
  const engine::Ref<engine::Text>& timeText() const { return time_; }
  const engine::Ref<engine::Text>& messageText() const { return message_; }

 private:
  engine::Ref<engine::Text> message_;
  engine::Ref<engine::Text> time_;
  std::unique_ptr<CountdownTimer> timer_;
  engine::Ref<engine::GameObject> root_;
};

class CountdownView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "CountdownView";
  CountdownView();
  void OnBindControls() override;
  void OnShow(const std::any& data) override;
  void OnUpdate() override;
  CountdownPanel& panel() { return panel_; }
  /// The local clock (real time since start-up by default).
  static Ticks Now();

 private:
  CountdownPanel panel_;
};

class ScrollToTop final : public engine::Behaviour {
 public:
  void Awake() override;
  void OnEnable() override;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ScrollToTop(*this));
  }

 private:
  engine::Ref<engine::ScrollRect> scroll_;
};

}  // namespace kestrel::ui
