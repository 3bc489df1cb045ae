#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <vector>

#include "app/boot/BlackFadeView.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Tween.h"
#include "support/LogCapture.h"
#include "ui/ViewManager.h"
#include "support/ViewById.h"
#include "support/ViewStage.h"

namespace kestrel::app {
namespace {

using engine::Color;
using engine::Ref;

class BlackFadeViewTest : public ::testing::Test {
 protected:
  BlackFadeViewTest() : clock_(std::make_shared<engine::ManualClock>()), player_(clock_) {
    stage = std::make_unique<::kestrel::testing::ViewStage>(std::initializer_list<int>{0});
    ::kestrel::testing::UseShippedViews(*stage);
    Open({});
    view = vm.GetView<BlackFadeView>();
  }
  ~BlackFadeViewTest() override {
    stage.reset();
    engine::Tween::KillAll();
  }
  void Open(std::any data) { ::kestrel::testing::OpenViewById<BlackFadeView>(5, 0, data); }
  /// Whole seconds in frames of a quarter second (longer frames are clamped by the engine).
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.25) {
      clock_->AdvanceSeconds(0.25);
      player_.Tick();
    }
  }
  bool Shown() const { return view->fadeImage()->gameObject()->activeSelf(); }

  std::shared_ptr<engine::ManualClock> clock_;
  engine::Player player_;
  ui::ViewManager& vm = ui::ViewManager::GetInstance();
  BlackFadeView* view = nullptr;
  std::unique_ptr<::kestrel::testing::ViewStage> stage;
};

TEST_F(BlackFadeViewTest, FadesFromOpaqueBlackAndHidesWhenDone) {
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->fadeImage());
  EXPECT_FALSE(Shown());  // hidden once created

  Open(std::vector<std::any>{true, 2.0f});
  EXPECT_TRUE(Shown());
  EXPECT_EQ(view->fadeImage()->color(), Color(0, 0, 0, 1));
  Run(1.0);
  // In-quad: half the time gives a quarter of the way.
  EXPECT_NEAR(view->fadeImage()->color().a, 0.75f, 1e-4f);
  Run(1.25);
  EXPECT_FALSE(Shown());

  // A false flag hides at once and stops a running fade.
  Open(std::vector<std::any>{true, 4.0});
  Run(1.0);
  Open(std::vector<std::any>{false});
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(engine::Tween::TweensOf(view->fadeImage().get()).empty());
}

TEST_F(BlackFadeViewTest, MissingOrBadArgumentsChangeNothing) {
  testing::LogCapture log;
  Open(std::vector<std::any>{true, 1.0f});
  const Color before = view->fadeImage()->color();
  for (const std::any& data : {std::any(), std::any(std::vector<std::any>{})}) {
    Open(data);
    EXPECT_TRUE(Shown());
  }
  EXPECT_EQ(log.Errors(), 0u);
  Open(std::vector<std::any>{true});            // the duration is needed as well
  Open(std::vector<std::any>{1, 2.0f});         // not a flag
  Open(std::vector<std::any>{true, "2"});       // not a number
  EXPECT_EQ(log.Errors(), 3u);
  EXPECT_EQ(view->fadeImage()->color(), before);
  EXPECT_EQ(engine::Tween::TweensOf(view->fadeImage().get()).size(), 1u);
}

}  // namespace
}  // namespace kestrel::app
