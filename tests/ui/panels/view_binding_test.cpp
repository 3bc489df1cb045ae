/*
 * Opens a view whose bind step fails because its prefab lacks a control, and checks that the view
 * manager logs the exception, skips the show and keeps no view.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>

#include "engine/ui/Graphic.h"
#include "support/LogCapture.h"
#include "support/ViewStage.h"
#include "ui/ViewManager.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/widgets/FillBar.h"
#include "../UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

int g_shown = 0;

/// Binds a fill bar its prefab does not carry.
class BarView final : public BaseView {
 public:
  // The empty prefab has no fill child, so constructing the bar throws and bar_ stays null.
  void OnBindControls() override { bar_ = std::make_unique<FillBar>(GetGameObject()->transform()); }
  void OnShow(const std::any&) override { ++g_shown; }

 private:
  std::unique_ptr<FillBar> bar_;
};

class ViewBinding : public UiTestBase {
 protected:
  ::kestrel::testing::ViewStage stage;
};

TEST_F(ViewBinding, AMissingControlIsLoggedByTheOpenAndTheViewIsDropped) {
  ViewManager& vm = ViewManager::GetInstance();
  vm.RegisterView<BarView>("Bar");
  // The counter is global and must start from zero here.
  g_shown = 0;
  kestrel::testing::LogCapture log;
  vm.Open<BarView>(1, std::any());
  EXPECT_EQ(vm.GetView<BarView>(), nullptr) << "nothing registered";
  EXPECT_EQ(g_shown, 0) << "no show";
  EXPECT_EQ(log.Count(engine::LogType::Exception, FillBar::kFillChild), 1u);
  vm.CloseAll();
}

}  // namespace
}  // namespace kestrel::ui::testing
