// Interface components as prefabs carry them: the references a prefab names
// resolve inside each instance, and the components act on them there.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/SerializedAsset.h"
#include "engine/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiComponents.h"
#include "ui/ScrollViews.h"
#include "ui/ToggleIndexSelector.h"
#include "ui/UIRoot.h"
#include "ui/UiTestBase.h"
#include "ui/panels/PanelComponents.h"
#include "ui/panels/widgets/TimedVisibility.h"

namespace kestrel::ui::testing {
namespace {

// Registers the component types before a prefab is parsed, since prefabs refer to them by name.
// The panel components and scroll views have registrations of their own, and the tests below use
// types beyond the basic set.
class PrefabComponentsTest : public UiTestBase {
 protected:
  PrefabComponentsTest() {
    engine::RegisterUiComponents();
    RegisterInterfaceComponents();
    RegisterPanelComponents();
    RegisterScrollViews();
  }

  // Builds one instance under the canvas. Returns null when the text doesn't parse or doesn't give
  // exactly one root, so each test asserts the result before using it.
  engine::Ref<engine::GameObject> Make(const char* json) {
    auto asset = engine::SerializedAsset::Parse(json, "made.prefab");
    if (!asset) return nullptr;
    auto made = asset->Instantiate(canvas->transform());
    return made.size() == 1 ? made[0] : nullptr;
  }
};

// Paths are resolved from the object that holds the component: "A" is a child of the root, and
// ".." leads from a toggle back to the root with its ToggleGroup. The order of the toggles list
// sets the indices, so A is 0, B is 1 and C is 2, and A starts on.
constexpr const char* kTabs = R"({"kind": "prefab", "root": {"name": "Tabs",
    "components": [{"type": "RectTransform"}, {"type": "ToggleGroup"},
                   {"type": "ToggleIndexSelector", "fields": {"toggles": ["A", "B", "C"]}}],
    "children": [
      {"name": "A", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Toggle", "fields": {"isOn": true, "group": ".."}}]},
      {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Toggle", "fields": {"isOn": false, "group": ".."}}]},
      {"name": "C", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Toggle", "fields": {"isOn": false, "group": ".."}}]}]}})";

// Two instances of one prefab: each selector follows its own toggles, in the
// prefab's order, and raises only for a toggle its screen did not select.
TEST_F(PrefabComponentsTest, EachInstancesSelectorFollowsItsOwnToggles) {
  auto first = Make(kTabs);
  auto second = Make(kTabs);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  Frame();
  auto selector = first->GetComponent<ToggleIndexSelector>();
  ASSERT_EQ(selector->toggles.size(), 3u);
  // The reference must lead to this instance's own C, which the parent shows: the names are the
  // same in both instances.
  EXPECT_EQ(selector->toggles[2]->gameObject()->transform()->parent(), first->transform());
  std::vector<int> heard;
  selector->Selected->AddListener([&](int index) { heard.push_back(index); });

  // Select(1) turns B on without raising Selected. Turning C on directly then raises it once with
  // 2, and B going off in the same group adds nothing to the list.
  selector->Select(1);
  EXPECT_TRUE(first->transform()->Find("B")->GetComponent<engine::Toggle>()->isOn());
  first->transform()->Find("C")->GetComponent<engine::Toggle>()->SetIsOn(true);
  EXPECT_EQ(heard, std::vector<int>{2}) << "the screen's own pick raises nothing";
  EXPECT_EQ(selector->GetSelectedIndex(), 2);
  // Still 0, the A that the prefab turned on. References shared between the instances would have
  // moved it.
  EXPECT_EQ(second->GetComponent<ToggleIndexSelector>()->GetSelectedIndex(), 0) << "the other instance is untouched";
  EXPECT_TRUE(second->transform()->Find("A")->GetComponent<engine::Toggle>()->isOn());
}

// The activator's target is the instance's own child, shown only once the delay has passed.
TEST_F(PrefabComponentsTest, ADelayedActivatorShowsItsInstancesTarget) {
  // The activator sits on the panel, which is active, and not on Tip, which starts inactive and so
  // would get no updates of its own.
  auto panel = Make(R"({"kind": "prefab", "root": {"name": "Panel",
      "components": [{"type": "RectTransform"}, {"type": "DelayedActivator", "fields": {"delay": 1.0, "target": "Tip"}}],
      "children": [{"name": "Tip", "components": [{"type": "RectTransform"}], "active": false}]}})");
  ASSERT_NE(panel, nullptr);
  auto tip = panel->transform()->Find("Tip")->gameObject();
  EXPECT_EQ(panel->GetComponent<DelayedActivator>()->target, tip);
  // Frames of the default length: three of them stay short of the delay of 1 second, and six get
  // past it.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FALSE(tip->activeSelf()) << "not before the delay";
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(tip->activeSelf());
}

// A scroll view of the scripts' kinds takes its content and view from the
// prefab, moves its content under a finger's drag and reports the drag.
TEST_F(PrefabComponentsTest, ADragReportingScrollViewFromAPrefabScrollsAndReports) {
  // The viewport stretches over the strip and is 200 wide, while the content is 300 wide and
  // starts at the left edge. It can therefore move 300 - 200 = 100 pixels to the left before its
  // right end meets the view's, which gives the lower limit of -100 checked at the end.
  auto strip = Make(R"({"kind": "prefab", "root": {"name": "Strip",
      "components": [{"type": "RectTransform", "fields": {"sizeDelta": [200, 50]}}, {"type": "Image"},
                     {"type": "DragReportingScrollView", "fields": {"content": "Viewport/Content", "viewport": "Viewport", "vertical": false}}],
      "children": [{"name": "Viewport", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}],
        "children": [{"name": "Content", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5], "sizeDelta": [300, 0]}}]}]}]}})");
  ASSERT_NE(strip, nullptr);
  auto scroll = strip->GetComponent<DragReportingScrollView>();
  auto content = strip->transform()->Find("Viewport/Content");
  // The path in the prefab names an object, and the field receives that object's RectTransform.
  ASSERT_EQ(scroll->content, engine::RectTransform::Of(content->gameObject()));
  EXPECT_FALSE(scroll->vertical);
  int drags = 0, ends = 0;
  scroll->dragged.AddListener([&](const engine::PointerEventData&) { ++drags; });
  scroll->dragEnded.AddListener([&](const engine::PointerEventData&) { ++ends; });

  // The finger goes 60 pixels to the left in 6 steps of 10. The steps are checked only for being
  // reported at all, but the end of the drag must be reported exactly once.
  engine::EventSystem::Drag(strip, {500, 300}, {440, 300}, 6);
  EXPECT_GT(drags, 0);
  EXPECT_EQ(ends, 1);
  // Only the range is checked, so the test doesn't depend on how much of the movement is used up
  // before the drag begins.
  EXPECT_LT(scroll->content->anchoredPosition().x, 0) << "the content follows the finger to the left";
  EXPECT_GE(scroll->content->anchoredPosition().x, -100) << "and stops where its end meets the view's";
}

}  // namespace
}  // namespace kestrel::ui::testing
