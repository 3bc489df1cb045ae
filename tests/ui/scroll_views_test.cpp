/*
 * Checks the order of events during a simulated drag: the content moves first, then the listeners
 * hear of it, and the end report comes once dragging is over.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/EventSystem.h"
#include "ui/ScrollViews.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using engine::Vector2;

TEST_F(UiTestBase, DragReportingScrollViewReportsAfterTheContentMoved) {
  engine::Ref<engine::GameObject> view;
  auto scroll = HorizontalScroll<DragReportingScrollView>(view);
  auto content = scroll->content;

  std::vector<float> seen;  // content x at each report
  int ended = 0;
  scroll->dragged.AddListener([&](const engine::PointerEventData&) { seen.push_back(content->anchoredPosition().x); });
  scroll->dragEnded.AddListener([&](const engine::PointerEventData& e) {
    ++ended;
    EXPECT_FALSE(scroll->dragging());
    EXPECT_EQ(e.position, Vector2(-100, 0));
  });
  // Two steps of -50 each shift the content by -50 between reports. Reports sent before the move
  // would lag one step behind.
  engine::EventSystem::Drag(view, {0, 0}, {-100, 0}, 2);
  EXPECT_EQ(seen, (std::vector<float>{-150, -200}));
  EXPECT_EQ(ended, 1);

  // A file can name the type.
  RegisterScrollViews();
  // Adding the component by its name relies on the registration just above.
  auto made = Child("Made");
  EXPECT_TRUE(made->AddComponent("DragReportingScrollView"));
  EXPECT_TRUE(made->GetComponent<engine::ScrollRect>());
}

}  // namespace
}  // namespace kestrel::ui::testing
