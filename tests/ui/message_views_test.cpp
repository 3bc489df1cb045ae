// The message box, the countdown and the scroll helper opened through the
// view manager on a manual clock.
#include <gtest/gtest.h>

#include "battle/ports/Prompts.h"
#include "battle/ports/Views.h"
#include "ui/GamePorts.h"

#include "UiTestBase.h"
#include "core/Log.h"
#include "support/LogCapture.h"
#include "support/ViewById.h"
#include "support/ViewStage.h"
#include "ui/LanguageManager.h"
#include "ui/MessageViews.h"
#include "ui/ViewManager.h"

namespace kestrel::ui::testing {
namespace {

// Opens the message box and the countdown through the shared view manager, partly by view id and
// once through the battle's prompt port, and drives a scroll list by hand. Time moves with Frame,
// and the countdown tests follow it with the manager's EarlyUpdate, which is when the new time is
// looked for. The view manager, the language manager and the box's default action outlive a test,
// so the destructor closes or resets them.
class MessageViews : public UiTestBase {
 protected:
  MessageViews() {
    kestrel::testing::UseShippedViews(stage);
    LanguageManager& lm = LanguageManager::GetInstance();
    lm.Reset();
    lm.SetExpectedFileCount(1);
    EXPECT_TRUE(lm.ParseLanguageFile(R"({"texts": {"1": "English", "16000": "{0} left", "16003": "Waiting"}})"));
    lm.SelectInitialLanguage(1);
  }
  ~MessageViews() override {
    vm.CloseAll();
    // The default action is static. Left in place, it would carry a lambda with a reference to a
    // finished test's local counter into the next test.
    MessageBoxView::SetDefaultAction(nullptr);
    LanguageManager::GetInstance().Reset();
  }
  // The path starts below the view's root and must exist, since the result of Find is used
  // unchecked.
  engine::Ref<engine::GameObject> Part(BaseView* view, const char* path) {
    return view->GetTransform()->transform()->Find(path)->gameObject();
  }
  kestrel::testing::ViewStage stage;
  ViewManager& vm = ViewManager::GetInstance();
};

TEST_F(MessageViews, TheBoxShowsItsButtonOnlyWithAnAction) {
  int clicks = 0, defaults = 0;
  MessageBoxView::SetDefaultAction([&] { ++defaults; });
  std::function<void()> action = [&] { ++clicks; };
  // The arguments are title, button text, action and a flag. With an action given, the button
  // shows and the plain footer hides.
  kestrel::testing::OpenViewById<MessageBoxView>(32, 0, std::any(ViewArgs{std::string("Title"), std::string("OK"), action, true}));
  BaseView* box = vm.GetView<MessageBoxView>();
  auto button = Part(box, MessageBoxView::kButtonPath)->GetComponent<engine::Button>();
  EXPECT_TRUE(Part(box, MessageBoxView::kTitleRootPath)->activeSelf());
  EXPECT_TRUE(button->gameObject()->activeSelf());
  EXPECT_FALSE(Part(box, MessageBoxView::kPlainFooterPath)->activeSelf());
  // Three arguments are enough. The box was not hidden in between, so this opening adds a second
  // listener and one press runs the action twice, taking the count from 0 to 2.
  kestrel::testing::OpenViewById<MessageBoxView>(32, 0, std::any(ViewArgs{std::string("Title"), std::string("OK"), action}));
  button->onClick.Invoke();
  EXPECT_EQ(clicks, 2) << "opened twice without a hide: the action twice";
  vm.Hide<MessageBoxView>();
  button->onClick.Invoke();
  EXPECT_EQ(clicks, 2) << "hiding clears the listeners";

  // An empty value and a number both count as no action. The title and the flag have wrong types
  // too, and the box must still open with its plain footer.
  for (const std::any& third : {std::any(), std::any(42)}) {
    kestrel::testing::OpenViewById<MessageBoxView>(32, 0, std::any(ViewArgs{1, std::string("x"), third, std::string("not a bool")}));
    EXPECT_FALSE(button->gameObject()->activeSelf());
    EXPECT_EQ(button->onClick.listenerCount(), 1) << "the default action waits on the hidden button";
    EXPECT_TRUE(Part(box, MessageBoxView::kPlainFooterPath)->activeSelf());
    EXPECT_FALSE(Part(box, MessageBoxView::kTitleRootPath)->activeSelf()) << "a title that is not text: none";
    EXPECT_FALSE(box->GetTransform()->transform()->Find("FooterPlain/Extra")->gameObject()->activeSelf());
    // Hiding clears the listener of this round; otherwise the next round would find two on the
    // button and not one.
    vm.Hide<MessageBoxView>();
  }
  kestrel::testing::LogCapture log;
  kestrel::testing::OpenViewById<MessageBoxView>(32, 0, std::any(ViewArgs{std::string("T")}));
  // The warning about too few arguments depends on the verbose setting, so the expected count
  // follows it.
  EXPECT_EQ(log.Count(engine::LogType::Warning, "fewer than three"), Log::kVerbose ? 1u : 0u);
  EXPECT_TRUE(Part(box, MessageBoxView::kPlainFooterPath)->activeSelf());
  // Invoke runs the listeners even though the button is hidden. The listeners of the loop were
  // cleared unpressed, so this is the first run of the default action.
  button->onClick.Invoke();
  EXPECT_EQ(defaults, 1) << "no action: the default one";
}

TEST_F(MessageViews, TheCountdownTicksOnceASecondAndStopsAtZero) {
  Frame(0.01);
  // The last value picks the message: 1 gives the text with the name filled in, 0 the "Waiting"
  // text checked at the end.
  kestrel::testing::OpenViewById<CountdownView>(34, 0, std::any(ViewArgs{CountdownData{"Rook", std::chrono::seconds(10), 1}}));
  CountdownView* view = vm.GetView<CountdownView>();
  EXPECT_EQ(view->panel().messageText()->text(), "Rook left");
  EXPECT_EQ(view->panel().timeText()->text(), "00:10");
  // Five frames of 0.2 make about one second, and the display must not have moved yet.
  for (int i = 0; i < 5; ++i) {
    Frame(0.2);
    vm.EarlyUpdate();
  }
  EXPECT_EQ(view->panel().timeText()->text(), "00:10") << "no change within the first second";
  // At about 1.2 seconds some 8.8 are left. The fraction is dropped, so the display goes from
  // 00:10 to 00:08 without showing 00:09.
  Frame(0.2);
  vm.EarlyUpdate();
  EXPECT_EQ(view->panel().timeText()->text(), "00:08");
  // Sixty more frames are twelve seconds, well past the end, so this also checks that the time
  // stays at zero and does not go negative.
  for (int i = 0; i < 60; ++i) {
    Frame(0.2);
    vm.EarlyUpdate();
  }
  EXPECT_EQ(view->panel().timeText()->text(), "00:00");
  EXPECT_EQ(CountdownPanel::FormatRemaining(std::chrono::hours(1) + std::chrono::minutes(2) + std::chrono::seconds(3)),
            "02:03") << "hours are not shown";
  kestrel::testing::OpenViewById<CountdownView>(34, 0, std::any(ViewArgs{CountdownData{"Rook", std::chrono::seconds(10), 0}}));
  EXPECT_EQ(view->panel().messageText()->text(), "Waiting");
}

// The battle's death notice, asked for by kind through the game's view port, is this countdown.
TEST_F(MessageViews, TheBattlesDeathNoticeIsTheCountdownOfThePlayersName) {
  // The ports must be installed before the battle side can ask for a prompt by its kind.
  GamePorts::Install();
  battle::Views::OpenPrompt(battle::PromptView::DeathNotice, battle::DeathNoticeData{"Rook", 10, 1});
  CountdownView* view = vm.GetView<CountdownView>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->IsVisible());
  EXPECT_EQ(view->panel().messageText()->text(), "Rook left");
  EXPECT_EQ(view->panel().timeText()->text(), "00:10");
  // Hiding keeps the view in the manager, so it can still be asked whether it is visible. Closing
  // removes it, and GetView then gives null.
  battle::Views::HidePrompts();
  EXPECT_FALSE(view->IsVisible()) << "one of the prompts";
  battle::Views::ClosePrompt(battle::PromptView::DeathNotice);
  EXPECT_EQ(vm.GetView<CountdownView>(), nullptr);
}

TEST_F(MessageViews, AScrollViewGoesBackToItsTopWhenActivated) {
  auto object = Child("List");
  engine::RectTransform::Of(object)->SetSizeDelta({100, 200});
  auto scroll = object->AddComponent<engine::ScrollRect>();
  auto content = engine::RectTransform::Of(Child("Content", object));
  // Content of 600 in a list of 200 leaves 400 to scroll; without that overhang a position of 0.3
  // would mean nothing.
  content->SetSizeDelta({100, 600});
  scroll->content = content;
  scroll->horizontal = false;
  object->AddComponent<ScrollToTop>();
  scroll->SetVerticalNormalizedPosition(0.3f);
  ASSERT_NEAR(scroll->verticalNormalizedPosition(), 0.3f, 1e-4);
  // Switching the object off and on is the activation under test. The position was set after the
  // component was added, so an earlier activation cannot account for the result; 1 is the top.
  object->SetActive(false);
  object->SetActive(true);
  EXPECT_EQ(scroll->verticalNormalizedPosition(), 1);
}

}  // namespace
}  // namespace kestrel::ui::testing
