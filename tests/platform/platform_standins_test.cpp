#include <gtest/gtest.h>

#include "platform/Alert.h"
#include "platform/Reachability.h"
#include "platform/ViewController.h"

namespace kestrel::platform {
namespace {

TEST(AlertStandIn, PressesAButtonOfTheNewestOpenAlertOnce) {
  Alerts::Install(nullptr);
  AlertStandIn& a = *Alerts::StandIn();
  std::vector<int> pressed;
  a.Show({"t1", "m", "Cancel", {"OK"}}, [&](int i) { pressed.push_back(10 + i); });
  int second = a.Show({"t2", "m", "Cancel", {}}, [&](int i) { pressed.push_back(20 + i); });
  EXPECT_FALSE(a.Press(1));  // the newest has no button 1
  EXPECT_TRUE(a.Press(0, second));
  EXPECT_TRUE(a.Press(1));
  EXPECT_FALSE(a.Press(0));  // none open
  // Each handler adds its own base to the button index: button 0 of the second alert gives 20,
  // then button 1 of the first gives 11.
  EXPECT_EQ(pressed, (std::vector<int>{20, 11}));
  EXPECT_EQ(a.shown()[0].pressed, 1);
}

TEST(ReachabilityStandIn, ReportsChangesOnlyWhileMonitoring) {
  Reachability::Install(nullptr);
  ReachabilityStandIn& r = *Reachability::StandIn();
  EXPECT_EQ(r.Flags(), reach::kReachable);
  std::vector<uint32_t> seen;
  r.SetChangeHandler([&](uint32_t f) { seen.push_back(f); });
  r.SetFlags(0);
  r.StartMonitoring();
  r.SetFlags(reach::kReachable | reach::kCellular);
  r.SetFlags(std::nullopt);
  r.StopMonitoring();
  r.SetFlags(reach::kReachable);
  // The change to 0 came before monitoring and the last one after it, so neither is seen. Flags of
  // nullopt are reported as 0.
  EXPECT_EQ(seen, (std::vector<uint32_t>{reach::kReachable | reach::kCellular, 0}));
  EXPECT_EQ(r.startCount(), 1);
  EXPECT_EQ(r.stopCount(), 1);
}

TEST(ViewController, RecordsPresentedScreens) {
  ViewController v("test");
  v.Present("sign-in");
  v.Present("share");
  EXPECT_TRUE(v.Dismiss("sign-in"));
  EXPECT_FALSE(v.Dismiss("sign-in"));
  EXPECT_EQ(v.presented(), (std::vector<std::string>{"share"}));
}

}  // namespace
}  // namespace kestrel::platform
