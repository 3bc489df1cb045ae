#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "ui/panels/widgets/PromptDialog.h"
#include "../UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

class PromptDialogTest : public UiTestBase {
 protected:
  PromptDialogTest() {
    auto go = Child("Prompt");
    prompt = go->AddComponent<PromptDialog>();
    for (int i = 0; i < 3; ++i) buttons.push_back(Child("Button" + std::to_string(i + 1))->AddComponent<engine::Button>());
    prompt->button1 = buttons[0];
    prompt->button2 = buttons[1];
    prompt->button3 = buttons[2];
    prompt->GetEvent1().AddListener([this] { got.push_back("event1"); });
    prompt->GetEvent3().AddListener([this] { got.push_back("event3"); });
    Frame();  // starts: listens to the buttons
  }
  engine::Ref<PromptDialog> prompt;
  std::vector<engine::Ref<engine::Button>> buttons;
  std::vector<std::string> got;
};

TEST_F(PromptDialogTest, ClicksRaiseTheEventThenTheCallback) {
  buttons[2]->onClick.Invoke();  // no second callback: only event 3
  prompt->callback1 = [this] { got.push_back("callback1"); };
  prompt->callback2 = [this] { got.push_back("callback2"); };
  buttons[0]->onClick.Invoke();
  buttons[1]->onClick.Invoke();  // event 2 has no listener: the callback still runs
  buttons[2]->onClick.Invoke();  // the third button shares the second callback
  EXPECT_EQ(got, (std::vector<std::string>{"event3", "event1", "callback1", "callback2", "event3", "callback2"}));
}

TEST_F(PromptDialogTest, PressClicksTheButtonOnceListeningAndStandsInBefore) {
  // Started: a press is the button's own click, so whatever else listens to it hears it too.
  buttons[0]->onClick.AddListener([this] { got.push_back("button1"); });
  prompt->Press(0);
  prompt->Press(3);   // out of range: nothing
  prompt->Press(-1);
  EXPECT_EQ(got, (std::vector<std::string>{"event1", "button1"}));

  // Not started yet: the handler stands in for the click.
  got.clear();
  auto early = Child("Early")->AddComponent<PromptDialog>();
  early->button3 = buttons[2];
  early->GetEvent3().AddListener([this] { got.push_back("early3"); });
  early->Press(2);
  early->Press(1);  // no second button: nothing
  EXPECT_EQ(got, (std::vector<std::string>{"early3"}));
}

TEST_F(PromptDialogTest, ButtonsShowAndHideAndAreLeftOnDestroy) {
  prompt->SetButton1Active(true);
  prompt->SetButton2Active(false);
  prompt->SetButton3Active(false);
  EXPECT_TRUE(buttons[0]->gameObject()->activeSelf());
  EXPECT_FALSE(buttons[1]->gameObject()->activeSelf());
  EXPECT_FALSE(buttons[2]->gameObject()->activeSelf());

  prompt->callback2 = [this] { got.push_back("callback2"); };
  engine::Object::DestroyImmediate(prompt->gameObject().get());
  for (auto& b : buttons) EXPECT_EQ(b->onClick.listenerCount(), 0);
  buttons[2]->onClick.Invoke();  // the dialog is gone: nothing runs
  EXPECT_TRUE(got.empty());

  auto bare = Child("Bare")->AddComponent<PromptDialog>();
  bare->SetButton2Active(false);  // no button: nothing, no error
  bare->OnButton1Click();
}

}  // namespace
}  // namespace kestrel::ui::testing
