/*
 * Tests the small screen components and static helpers of the boot code: fitting to half the
 * screen, counters and markers, activation helpers, and a bobbing tween. Static helpers are called
 * directly, while components that react to the screen or to time are driven through Frame, which
 * advances a manual clock and ticks the player. Screen resolution and running tweens are shared by
 * the whole process, so the fixture resets both when a test ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/boot/ScreenHelpers.h"
#include "engine/Animator.h"
#include "engine/Clock.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/Tween.h"

namespace kestrel::app {
namespace {

using engine::GameObject;
using engine::Ref;

class ScreenHelpersTest : public ::testing::Test {
 protected:
  ScreenHelpersTest() : clock_(std::make_shared<engine::ManualClock>()), player_(clock_) {}
  ~ScreenHelpersTest() override {
    // A tween left running would go on moving in the next test's frames.
    engine::Tween::KillAll();
    engine::Screen::SetResolution(1920, 1080);
  }
  void Frame(double seconds = 0.25) {
    clock_->AdvanceSeconds(seconds);
    player_.Tick();
  }
  Ref<GameObject> Child(const std::string& name, Ref<GameObject> parent) {
    auto go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    // Makes sure the child has a RectTransform, as a UI element needs.
    engine::RectTransform::Of(go);
    return go;
  }

  std::shared_ptr<engine::ManualClock> clock_;
  engine::Player player_;
};

TEST_F(ScreenHelpersTest, HalfAspectFitterSizesFromTheReferenceHeight) {
  auto go = GameObject::Create("Half");
  auto fitter = go->AddComponent<HalfAspectFitter>();
  auto rect = engine::RectTransform::Of(go);
  // The width is half of 1080 times the aspect, with the product rounded up and the aspect limited
  // to 16:9, and x is minus half the width. For 1.5 the product is 1620, giving 810 and -405. One
  // float step above 1.5 gives just over 1620, which rounds up to 1621 and yields 810.5 and
  // -405.25. For 2.0 the limit holds the width at 960.
  struct Case {
    float aspect;
    float x, width;
  } cases[] = {
      {1.5f, -405, 810},
      {2.0f, -480, 960},
      {16.0f / 9.0f, -480, 960},
      {std::nextafter(1.5f, 2.0f), -405.25f, 810.5f},  // the ceiling of the float product
      {0.5f, -135, 270},
  };
  for (const auto& c : cases) {
    fitter->Fit(c.aspect);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, c.x) << c.aspect;
    EXPECT_FLOAT_EQ(rect->sizeDelta().x, c.width) << c.aspect;
    EXPECT_FLOAT_EQ(rect->sizeDelta().y, 1080) << c.aspect;
  }

  // Driven by the screen: a change of 0.001 or less does not refit.
  engine::Screen::SetResolution(1500, 1000);
  Frame();
  EXPECT_FLOAT_EQ(rect->sizeDelta().x, 810);
  // A size the fitter would never choose serves as a marker: if it survives the next frame, no
  // refit took place.
  rect->SetSizeDelta({1, 1});
  engine::Screen::SetResolution(15009, 10000);  // 1.5009
  Frame();
  EXPECT_FLOAT_EQ(rect->sizeDelta().x, 1);
  // The aspect goes from about 1.5 to 2.0, far beyond the threshold, so the marker size is
  // replaced.
  engine::Screen::SetResolution(2000, 1000);
  Frame();
  EXPECT_FLOAT_EQ(rect->sizeDelta().x, 960);
}

TEST_F(ScreenHelpersTest, SmallWidgetsShowWhatTheyAreGiven) {
  auto form = GameObject::Create("Form");
  auto input = form->AddComponent<engine::InputField>();
  input->characterLimit = 20;
  auto lengthLabel = Child("Length", form)->AddComponent<engine::Text>();
  auto length = form->AddComponent<InputLengthCounter>();
  length->input = input;
  length->label = lengthLabel;
  Frame();
  EXPECT_EQ(lengthLabel->text(), "0/20");
  // The accented letter takes two bytes in UTF-8, so this is six bytes but five characters. The
  // label follows the change without another frame.
  input->SetText("h\xC3\xA9llo");
  EXPECT_EQ(lengthLabel->text(), "5/20") << "characters, not bytes";

  auto marker = GameObject::Create("Marker")->AddComponent<ScalableMarker>();
  marker->scaleTransform = marker->transform();
  marker->SetShown(false);
  EXPECT_EQ(marker->transform()->localScale().x, 0);
  marker->SetShown(true);
  marker->SetScale(2);
  EXPECT_EQ(marker->transform()->localScale().y, 2);
  EXPECT_EQ(ScalableMarker::ParameterHash(), engine::Animator::StringToHash("Show"));
}

TEST_F(ScreenHelpersTest, ActivationHelpersSkipDestroyedObjects) {
  auto go = GameObject::Create("Panel");
  auto image = go->AddComponent<engine::Image>();
  ComponentActivator::SetActive(image, false);
  EXPECT_FALSE(go->activeSelf());
  ComponentActivator::Show(image);
  EXPECT_TRUE(go->activeSelf());
  engine::Object::DestroyImmediate(go);
  // The image was destroyed together with its object, so the helper receives a reference to a dead
  // component.
  ComponentActivator::SetActive(image, false);  // nothing to do, nothing thrown

  auto shown = GameObject::Create("Shown");
  // current() returns a reference to the shared slot, so it can be assigned to directly.
  ActiveObjectHider::current() = shown;
  ActiveObjectHider::HideCurrent();
  EXPECT_FALSE(shown->activeSelf());
  engine::Object::DestroyImmediate(shown);
  ActiveObjectHider::HideCurrent();

  auto touch = GameObject::Create("Touch")->AddComponent<EmptyGraphic>();
  EXPECT_TRUE(touch->raycastTarget);
  // No vertices means nothing is drawn, yet the graphic still takes part in raycasts.
  EXPECT_EQ(touch->vertexCount(), 0);
  auto pair = IdRefPair::Create(4, touch, nullptr);
  EXPECT_EQ(pair->id, 4);
  EXPECT_EQ(pair->first, Ref<engine::Object>(touch));
  EXPECT_EQ(TextRecord12{}.fields[11], "");
}

TEST_F(ScreenHelpersTest, BobTweenMovesDownAndBackForItsLoops) {
  auto go = GameObject::Create("Bob");
  go->transform()->SetLocalPosition({0, 100, 0});
  auto bob = go->AddComponent<BobTween>();
  bob->distance = 40;
  bob->duration = 1;
  bob->loops = 2;
  // A frame of zero length lets Start run without using up any of the first leg's time.
  Frame(0.0);  // Start
  // Four quarters complete the first one-second leg: 100 - 40 = 60.
  for (int i = 0; i < 4; ++i) Frame(0.25);
  EXPECT_NEAR(go->transform()->localPosition().y, 60, 0.01);
  // The second leg needs one second; the extra half second would show a third leg if the tween did
  // not stop.
  for (int i = 0; i < 6; ++i) Frame(0.25);
  EXPECT_NEAR(go->transform()->localPosition().y, 100, 0.01) << "back up on the second leg, then it stops";
  EXPECT_EQ(bob->LegsDone(), 2);
}

}  // namespace
}  // namespace kestrel::app
