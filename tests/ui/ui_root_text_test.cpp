/*
 * Walks the UI root's fixed texts by index and checks that they are filled and distinct, and that
 * an index outside the table gives an empty text and one logged error.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/LogCapture.h"
#include "ui/UIRoot.h"

namespace kestrel::ui {
namespace {

TEST(UIRootTextTest, FixedTextsAreDistinctAndOutOfRangeIsEmpty) {
  testing::LogCapture log;
  std::set<std::string> seen;
  for (int i = 0; i < UIRoot::kTextCount; ++i) {
    std::string_view t = UIRoot::GetText(i);
    EXPECT_FALSE(t.empty()) << i;
    seen.emplace(t);
  }
  // Any repeated text would leave fewer than 114 entries.
  EXPECT_EQ(seen.size(), 114u);
  EXPECT_EQ(log.Errors(), 0u);

  EXPECT_TRUE(UIRoot::GetText(-1).empty());
  EXPECT_TRUE(UIRoot::GetText(114).empty());
  EXPECT_EQ(log.Count(engine::LogType::Error, "no fixed text"), 2u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::ui
