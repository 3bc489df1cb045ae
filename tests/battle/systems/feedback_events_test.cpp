// The feedback event service: posts reach the listeners in order; a removed
// listener hears nothing and may remove itself while hearing one.

#include <gtest/gtest.h>

#include <vector>

#include "battle/systems/FeedbackEvents.h"

namespace kestrel::battle {
namespace {

TEST(FeedbackEvents, PostsReachTheListenersInOrderUntilRemoved) {
  FeedbackEvents& events = FeedbackEvents::GetInstance();
  std::vector<std::pair<int, FeedbackEvent>> heard;
  int self = 0;
  const int first = events.AddListener([&](const FeedbackEvent& e) { heard.emplace_back(1, e); });
  self = events.AddListener([&](const FeedbackEvent& e) {
    heard.emplace_back(2, e);
    events.RemoveListener(self);
  });
  FeedbackEvents::Post(368, 0, 2.7f);
  FeedbackEvents::Post(12, 3, 0);
  const FeedbackEvent a{368, 0, 2.7f}, b{12, 3, 0};
  EXPECT_EQ(heard, (std::vector<std::pair<int, FeedbackEvent>>{{1, a}, {2, a}, {1, b}}));
  events.RemoveListener(first);
  FeedbackEvents::Post(1, 1, 1);
  EXPECT_EQ(heard.size(), 3u);
  events.Clear();
}

}  // namespace
}  // namespace kestrel::battle
