/*
 * Checks that a view can open another by type through the manager that opened it, and that
 * UIHelper switches a graphic and its object's scale together. ViewManager is a singleton, and
 * both view types must be registered with it before the first is opened.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "support/LogCapture.h"
#include "ui/PointerEventListener.h"
#include "ui/UIHelper.h"
#include "ui/ViewManager.h"
#include "support/ViewStage.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using Helpers = UiTestBase;

class OpenerView : public BaseView {};
class TargetView : public BaseView {
 public:
  // The data must hold exactly a std::string, as any_cast throws for any other type; a bare string
  // literal would be stored as const char*.
  void OnShow(const std::any& data) override { opened.push_back(std::any_cast<std::string>(data)); }
  std::vector<std::string> opened;
};

TEST_F(Helpers, OpenViewOpensTheTypeOnTheOpenersLayer) {
  kestrel::testing::ViewStage stage;
  ViewManager& views = ViewManager::GetInstance();
  views.RegisterView<OpenerView>("Opener");
  views.RegisterView<TargetView>("Target");
  // Layer 3 is passed only here, so finding it on the target shows that OpenView took it from the
  // opener.
  views.Open<OpenerView>(3, false, std::any());
  BaseView* opener = views.GetView(typeid(OpenerView));
  ASSERT_NE(opener, nullptr);

  opener->OpenView<TargetView>(std::string("hello"));
  auto* target = views.GetView<TargetView>();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetLayer(), 3);
  EXPECT_EQ(target->opened, std::vector<std::string>{"hello"});

  // A view no manager opened has nobody to ask.
  OpenerView loose;
  kestrel::testing::LogCapture log;
  loose.OpenView<TargetView>(std::string("again"));
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(target->opened.size(), 1u);
}

TEST_F(Helpers, SetEnabledAndShownTouchesTheScaleOnlyOnAChange) {
  auto go = Child("Badge");
  auto image = go->AddComponent<engine::Image>();
  // A scale that is neither 0 nor 1 reveals any write the helper makes.
  go->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});

  UIHelper::SetEnabledAndShown(image, true);  // already enabled: the scale stays
  EXPECT_EQ(go->transform()->localScale(), engine::Vector3(0.5f, 0.5f, 0.5f));

  UIHelper::SetEnabledAndShown(image, false);
  EXPECT_FALSE(image->enabled());
  EXPECT_EQ(go->transform()->localScale(), engine::Vector3(0, 0, 0));

  // Showing sets the scale to 1 and does not bring back the 0.5 from before it was hidden.
  UIHelper::SetEnabledAndShown(image, true);
  EXPECT_TRUE(image->enabled());
  EXPECT_EQ(go->transform()->localScale(), engine::Vector3(1, 1, 1));

  UIHelper::SetEnabledAndShown(engine::Ref<engine::Image>(), true);  // missing: ignored
}

}  // namespace
}  // namespace kestrel::ui::testing
