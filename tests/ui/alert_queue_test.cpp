/*
 * Drives the alert queue and the dialog it opens, from request to button press or timeout. A
 * request goes through the queue to the dialog view on layer 10, and a click on a dialog button
 * closes it and runs the request's callback, which records itself in ran. Timeouts need two steps:
 * Frame moves the clock, then the view manager's EarlyUpdate lets the dialog notice.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/AlertDialogFixture.h"
#include "engine/Time.h"
#include "support/LogCapture.h"
#include "support/ViewStage.h"
#include "ui/AlertDialogView.h"
#include "ui/AlertQueue.h"
#include "ui/ViewManager.h"
#include "UiTestBase.h"

namespace kestrel::ui {
namespace {

class AlertQueueTest : public testing::UiTestBase {
 protected:
  // The queue is a singleton that outlives the test. This body runs before the members are
  // destroyed, so the queue lets go of its requests, whose callbacks refer to ran, while ran and
  // the stage still exist.
  ~AlertQueueTest() override { queue.Release(); }
  // Looked up on each call and null until a dialog has been made, which is why Shown tests it
  // first.
  AlertDialogView* Dialog() { return ViewManager::GetInstance().GetView<AlertDialogView>(); }
  bool Shown() { return Dialog() && Dialog()->IsVisible(); }
  std::string Message() {
    // Kind 2 is shown in the timed layout and the rest in the button layout, so the text must be
    // read from the one in use.
    auto layout = Dialog()->GetRequest()->kind == 2 ? AlertDialogView::kTimedLayout : AlertDialogView::kButtonLayout;
    auto t = Dialog()->GetGameObject()->transform()->Find(std::string(layout) + "/" + AlertDialogView::kMessage);
    return t->GetComponent<engine::Text>()->text();
  }
  // A missing button counts as inactive.
  static bool Active(const engine::Ref<engine::Button>& b) { return b && b->gameObject()->activeSelf(); }
  void Click(const engine::Ref<engine::Button>& b) {
    engine::PointerEventData e;
    b->OnPointerClick(e);
  }

  AlertQueue& queue = AlertQueue::GetInstance();
  ::kestrel::testing::ViewStage stage{{10}, [](const std::string&) { return ::kestrel::testing::MakeAlertDialogPrefab(); }};
  std::vector<std::string> ran;
};

TEST_F(AlertQueueTest, ANewRequestReplacesTheShownOneWithoutItsCallbacks) {
  // The last argument is the close action; null here, so the dialog hides its close button.
  queue.ShowConfirm("t", "first", "ok", "no", [&] { ran.push_back("ok1"); }, [&] { ran.push_back("no1"); }, nullptr);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Dialog()->GetLayer(), 10);
  EXPECT_TRUE(Active(Dialog()->secondButton()));
  EXPECT_FALSE(Active(Dialog()->closeButton())) << "no close action, no close button";
  queue.ShowAlert("t", "second", "ok", [&] { ran.push_back("ok2"); });
  // Still one: the second request took the place of the first instead of waiting behind it.
  EXPECT_EQ(queue.Count(), 1);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Message(), "second");
  EXPECT_FALSE(Active(Dialog()->secondButton())) << "one button for an alert";
  EXPECT_TRUE(ran.empty());

  Click(Dialog()->firstButton());
  EXPECT_EQ(ran, std::vector<std::string>{"ok2"});
  EXPECT_EQ(queue.Count(), 0);
  EXPECT_FALSE(Shown());
  queue.CloseCurrent();  // an empty queue leaves the dialog alone
  EXPECT_FALSE(Shown());
}

TEST_F(AlertQueueTest, AButtonClosesBeforeItsCallbackSoTheCallbacksRequestShows) {
  // The callback asks for a new dialog while the click is still being handled. If the close came
  // after the callback, it would take down the follow-up as well.
  queue.ShowConfirm("t", "ask", "yes", "no", [&] { queue.ShowTimed("t", "follow-up"); }, nullptr,
                    [&] { ran.push_back("closed"); });
  EXPECT_TRUE(Active(Dialog()->closeButton()));
  Click(Dialog()->firstButton());
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Message(), "follow-up");
  EXPECT_EQ(queue.Count(), 1);
  EXPECT_FALSE(Active(Dialog()->closeButton())) << "a timed request has no close action";
}

TEST_F(AlertQueueTest, TimedRequestsCloseAfterTheirDurationInRealTimeOnly) {
  queue.ShowTimed("t", "forever");
  Frame(30);
  ViewManager::GetInstance().EarlyUpdate();
  EXPECT_TRUE(Shown()) << "no duration: never closes by itself";

  queue.ShowTimed("t", "two seconds", 2);
  // 1.5 s and then 0.6 s make 2.1 s of real time but just 0.21 s of scaled time, so a dialog
  // counting scaled time would still be open at the end.
  engine::Time::SetTimeScale(0.1f);
  Frame(1.5);
  ViewManager::GetInstance().EarlyUpdate();
  EXPECT_TRUE(Shown());
  Frame(0.6);
  ViewManager::GetInstance().EarlyUpdate();
  EXPECT_FALSE(Shown()) << "2 s of real time, whatever the time scale";
  EXPECT_EQ(queue.Count(), 0);
  // The time scale is global and would carry over into later tests.
  engine::Time::SetTimeScale(1);
}

TEST_F(AlertQueueTest, ATimedRequestOfZeroStaysAndThreeSecondsCloseWithTheGamePaused) {
  queue.ShowTimed("t", "zero", 0);
  Frame(10);
  ViewManager::GetInstance().EarlyUpdate();
  EXPECT_TRUE(Shown()) << "a duration of 0 never closes by itself";
  queue.ShowTimed("t", "three", 3);
  // With the scale at 0 no game time passes; 2.5 s is short of the 3 s duration, and 3.25 s is
  // past it.
  engine::Time::SetTimeScale(0);
  Frame(2.5);
  ViewManager::GetInstance().EarlyUpdate();
  EXPECT_TRUE(Shown());
  Frame(0.75);
  ViewManager::GetInstance().EarlyUpdate();
  EXPECT_FALSE(Shown());
  engine::Time::SetTimeScale(1);
}

TEST_F(AlertQueueTest, BadParametersAndKindsShowNothing) {
  // Opens the dialog, so that there is a view to send messages to directly.
  queue.ShowAlert("t", "m", "ok", nullptr);
  ASSERT_TRUE(Dialog());
  // Three bad parameter lists: none at all, a value of the wrong type, and an empty any.
  EXPECT_THROW(Dialog()->OnMessage(nullptr, {}), std::invalid_argument);
  EXPECT_THROW(Dialog()->OnMessage(nullptr, {std::any(5)}), std::invalid_argument);
  EXPECT_THROW(Dialog()->OnMessage(nullptr, {std::any()}), std::invalid_argument);
  auto odd = std::make_shared<AlertRequest>();
  odd->kind = 7;
  ::kestrel::testing::LogCapture log;
  // std::any matches the exact type alone, hence the explicit AlertRequestPtr. An unknown kind
  // logs one error and hides both layouts, including the button layout the alert had opened.
  Dialog()->OnMessage(nullptr, {std::any(AlertRequestPtr(odd))});
  EXPECT_EQ(log.Errors(), 1u);
  auto root = Dialog()->GetGameObject()->transform();
  EXPECT_FALSE(root->Find(AlertDialogView::kButtonLayout)->gameObject()->activeSelf());
  EXPECT_FALSE(root->Find(AlertDialogView::kTimedLayout)->gameObject()->activeSelf());
}

TEST_F(AlertQueueTest, DefaultButtonPressesCloseThenSecondThenFirst) {
  queue.ShowAlert("t", "m", "ok", [&] { ran.push_back("first"); });
  Dialog()->PressDefaultButton();
  EXPECT_EQ(ran, std::vector<std::string>{"first"});
  // No close action, so the second button is pressed ahead of the first; the alert above had just
  // its first button to press.
  queue.ShowConfirm("t", "m", "a", "b", nullptr, [&] { ran.push_back("second"); }, nullptr);
  Dialog()->PressDefaultButton();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace kestrel::ui
