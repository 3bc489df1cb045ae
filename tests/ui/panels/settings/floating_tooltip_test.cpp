// The floating tooltip view through the view manager: where a screen point
// puts the bubble, a second show, the catcher, malformed messages and the
// bubble's layout rebuilt in the same frame.
#include <gtest/gtest.h>

#include <string>

#include "engine/Screen.h"
#include "engine/ui/Layout.h"
#include "support/ViewById.h"
#include "support/ViewStage.h"
#include "ui/PointerEventListener.h"
#include "ui/UiTestBase.h"
#include "ui/ViewManager.h"
#include "ui/panels/widgets/FloatingTooltipView.h"

namespace kestrel::ui::testing {
namespace {

using View = FloatingTooltipView;

class Tooltip : public UiTestBase {
 protected:
  Tooltip() {
    engine::Screen::SetResolution(1920, 1080);
    // The program opens the tooltip by class, from its prefab over the whole screen.
    kestrel::testing::UseShippedViews(stage);
    stage.root->Update();  // the interface covers the screen
    if (!vm.IsViewType(typeid(View))) vm.RegisterView<View>(View::kPrefabName);
    vm.Open<View>(5, ViewArgs{});
    view = vm.GetView<View>();
  }
  engine::Vector3 At() const { return view->tip()->transform()->localPosition(); }

  kestrel::testing::ViewStage stage;
  ViewManager& vm = ViewManager::GetInstance();
  View* view = nullptr;
};

TEST_F(Tooltip, TheScreenCentreIsTheAreasCentreAndASecondShowMovesWithoutHiding) {
  ASSERT_NE(view, nullptr);
  vm.SendToView<View>({0, engine::Vector2(960, 540), std::string("Frame rate")});
  EXPECT_TRUE(view->tip()->activeSelf());
  EXPECT_TRUE(view->catcher()->activeSelf());
  EXPECT_EQ(At(), engine::Vector3(0, 0, 0));
  EXPECT_EQ(view->text()->text(), "Frame rate");

  engine::LayoutRebuilder::MarkLayoutForRebuild(engine::RectTransform::Of(view->tip()));
  vm.SendToView<View>({0, engine::Vector2(1920, 0), std::string("Quality")});
  EXPECT_EQ(At(), engine::Vector3(960, -540, 0));
  EXPECT_EQ(view->text()->text(), "Quality");
  EXPECT_FALSE(engine::LayoutRebuilder::IsMarked(engine::RectTransform::Of(view->tip()).get()))
      << "the bubble's layout is rebuilt at once";
}

TEST_F(Tooltip, TheCatcherHidesAndMalformedMessagesAreIgnored) {
  vm.SendToView<View>({0, engine::Vector2(10, 10), std::string("Tip")});
  engine::PointerEventData e;
  view->catcher()->GetComponent<PointerEventListener>()->OnPointerClick(e);
  EXPECT_FALSE(view->tip()->activeSelf());
  EXPECT_FALSE(view->catcher()->activeSelf());

  for (const ViewArgs& bad : {ViewArgs{}, ViewArgs{7}, ViewArgs{0, engine::Vector2(1, 1)}, ViewArgs{std::string("0")},
                              ViewArgs{0, 5, std::string("x")}}) {
    vm.SendToView<View>(bad);
    EXPECT_FALSE(view->tip()->activeSelf());
  }
  vm.SendToView<View>({0, engine::Vector2(10, 10), std::string("Again")});
  EXPECT_TRUE(view->tip()->activeSelf());
  vm.SendToView<View>({1});
  EXPECT_FALSE(view->tip()->activeSelf());
}

}  // namespace
}  // namespace kestrel::ui::testing
