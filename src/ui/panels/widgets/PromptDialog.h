#pragma once
// The prompt of the start-up update flow: a title, a content text and up to
// three buttons. The owner fills the texts, picks the visible buttons and
// sets two callbacks; a click raises the button's event, then a callback
// (the third button shares the second one). The update view drives it as its
// prompt.

#include <functional>
#include <string>

#include "update/UpdatePrompt.h"

#include "engine/Behaviour.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"
#include "ui/LocalizedText.h"

namespace kestrel::ui {

class PromptDialog final : public engine::Behaviour, public app::IUpdatePrompt {
 public:
  using Event = engine::UiEvent<>;

  PromptDialog() = default;
  /// A copy listens to its own buttons once it starts.
  PromptDialog(const PromptDialog& other)
      : engine::Behaviour(other),
        app::IUpdatePrompt(other),
        button1(other.button1),
        button2(other.button2),
        button3(other.button3),
        callback1(other.callback1),
        callback2(other.callback2),
        titleText_(other.titleText_),
        contentText_(other.contentText_) {}

  engine::Ref<engine::Button> button1, button2, button3;
  std::function<void()> callback1, callback2;

  engine::Ref<LocalizedText> GetTitleText() const { return titleText_; }
  void SetTitleText(engine::Ref<LocalizedText> text) { titleText_ = std::move(text); }
  engine::Ref<LocalizedText> GetContentText() const { return contentText_; }
  void SetContentText(engine::Ref<LocalizedText> text) { contentText_ = std::move(text); }
  Event& GetEvent1() { return event1_; }
  Event& GetEvent2() { return event2_; }
  Event& GetEvent3() { return event3_; }
  void SetEvent1(const Event& e) { event1_ = e; }
  void SetEvent2(const Event& e) { event2_ = e; }
  void SetEvent3(const Event& e) { event3_ = e; }

  /// (De)activates the button's object; nothing without the button.
  void SetButton1Active(bool on) { SetActive(button1, on); }
  void SetButton2Active(bool on) { SetActive(button2, on); }
  void SetButton3Active(bool on) { SetActive(button3, on); }

  void OnButton1Click();
  void OnButton2Click();
  void OnButton3Click();

  // The update view's prompt: literal texts on the two localized texts.
  void ShowTitle(const std::string& text) override;
  void ShowContent(const std::string& text) override;
  void SetButtonsActive(bool first, bool second, bool third) override;
  void SetCallbacks(std::function<void()> first, std::function<void()> second) override;
  void Press(int index) override;

  /// A prompt under `parent` (inactive): title and content texts, three buttons.
  static engine::Ref<PromptDialog> Create(const engine::Ref<engine::GameObject>& parent);

  /// Listens to the buttons present.
  void Start() override;
  /// Stops listening to all three buttons and forgets them.
  void OnDestroy() override;
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  static void SetActive(const engine::Ref<engine::Button>& button, bool on);
  engine::Ref<LocalizedText> titleText_, contentText_;
  Event event1_, event2_, event3_;
  int tokens_[3] = {-1, -1, -1};
};

}  // namespace kestrel::ui
