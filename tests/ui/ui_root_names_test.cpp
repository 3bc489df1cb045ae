#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/LogCapture.h"
#include "ui/UIRoot.h"

namespace kestrel::ui {
namespace {

TEST(UIRootNamesTest, TrackedViewNamesAreDistinctAndOutOfRangeIsEmpty) {
  testing::LogCapture log;
  std::set<std::string> seen;
  for (int i = 0; i < UIRoot::kTrackedViewCount; ++i) {
    std::string_view t = UIRoot::GetTrackedViewName(i);
    EXPECT_FALSE(t.empty()) << i;
    EXPECT_TRUE(UIRoot::IsTrackedViewName(t));
    seen.emplace(t);
  }
  EXPECT_EQ(seen.size(), 114u);
  EXPECT_EQ(log.Errors(), 0u);
  EXPECT_TRUE(UIRoot::IsTrackedViewName("AlertDialogView"));
  EXPECT_TRUE(UIRoot::IsTrackedViewName(UIRoot::kMaskName));
  EXPECT_FALSE(UIRoot::IsTrackedViewName("Shop"));

  EXPECT_TRUE(UIRoot::GetTrackedViewName(-1).empty());
  EXPECT_TRUE(UIRoot::GetTrackedViewName(114).empty());
  EXPECT_EQ(log.Count(engine::LogType::Error, "no tracked view name"), 2u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::ui
