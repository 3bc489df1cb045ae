// The device's events of --app-events against the real stand-ins: the player's
// alerts keep one account of ids, and a step that waits on something that never
// comes ends the events instead of holding the road.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/AppController.h"
#include "engine/TaskQueue.h"
#include "host/AppEvents.h"
#include "platform/NotificationCenter.h"

namespace {

using kestrel::host::AppEvents;
using kestrel::host::PlayerAlerts;

TEST(PlayerAlerts, TheRatingQuestionIsAnsweredRateNowAndEveryAlertHasItsOwnId) {
  // The main queue is shared by the whole process; tasks left by an earlier test would run in the
  // RunDue below.
  kestrel::engine::TaskQueue::Main().Clear();
  PlayerAlerts alerts;
  std::vector<int> pressed;
  auto record = [&](int index) { pressed.push_back(index); };
  const int plain = alerts.Show({"Update", "", "Later", {"Now"}}, record);
  const int rating = alerts.Show({"Like it?", "", "No", {"Remind me", "Rate now"}}, record);
  const int noCancel = alerts.Show({"Like it?", "", "", {"Rate now"}}, record);
  const int plainAgain = alerts.Show({"Bye", "", "OK", {}}, record);
  kestrel::engine::TaskQueue::Main().RunDue();

  // Buttons are numbered from the cancel button, if there is one: with "No" as 0 and "Remind me"
  // as 1, "Rate now" is 2. Without a cancel text the same button is 0. The alerts that don't offer
  // it are answered with 0, their cancel button.
  EXPECT_EQ((std::vector<int>{0, 2, 0, 0}), pressed);
  const std::vector<int> ids{plain, rating, noCancel, plainAgain};
  for (size_t i = 0; i < ids.size(); ++i) {
    for (size_t j = i + 1; j < ids.size(); ++j) EXPECT_NE(ids[i], ids[j]) << i << " and " << j;
  }
}

// Completes each callback at once and asks for no presentation, so the centre is never left
// waiting for its delegate.
class NoPresentation final : public kestrel::platform::INotificationDelegate {
 public:
  void willPresentNotification(const kestrel::engine::LocalNotification&,
                               std::function<void(uint64_t)> completion) override {
    completion(0);
  }
  void didReceiveNotificationResponse(const kestrel::engine::LocalNotification&, const std::string&,
                                      std::function<void()> completion) override {
    completion();
  }
  void openSettingsForNotification(const kestrel::engine::LocalNotification*) override {}
};

TEST(AppEvents, WithNoInvitePageTheEventsStopAfterTheirWaitAndStayStopped) {
  auto centre = std::make_shared<kestrel::platform::NotificationCenterStandIn>();
  kestrel::platform::NotificationCenter::Install(centre);
  NoPresentation delegate;
  centre->SetDelegate(&delegate);
  kestrel::engine::AppController controller;
  AppEvents events;
  std::vector<std::string> said;
  auto say = [&](const std::string& line) { said.push_back(line); };

  events.Frame(controller, false, say);
  EXPECT_TRUE(said.empty()) << "nothing before the sign-in";

  int frames = 0;
  // The cap of 1000 frames only keeps the test from hanging when no stop line comes; the limit
  // that counts is the 300 checked below.
  for (; frames < 1000 && (said.empty() || said.back().find("stop") == std::string::npos); ++frames) {
    events.Frame(controller, true, say);
    kestrel::engine::TaskQueue::Main().RunDue();
  }
  ASSERT_FALSE(said.empty());
  EXPECT_EQ("device: no invite page opened; the device's events stop", said.back());
  EXPECT_LT(frames, 300);

  const size_t lines = said.size();
  for (int i = 0; i < 200; ++i) events.Frame(controller, true, say);
  EXPECT_EQ(lines, said.size());

  // The centre was given a plain pointer to a local, so it is detached before the delegate goes
  // out of scope. Clearing the queue drops tasks that could otherwise run in a later test.
  centre->SetDelegate(nullptr);
  kestrel::platform::NotificationCenter::Install(nullptr);
  kestrel::engine::TaskQueue::Main().Clear();
}

}  // namespace
