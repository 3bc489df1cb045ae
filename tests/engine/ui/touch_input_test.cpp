// The engine's touches reach the interface under each finger by its screen
// position: presses, drags, releases and clicks, several fingers at once, and
// fingers that vanish without an end.
#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "engine/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TouchInput.h"

namespace kestrel::engine::testing {
namespace {

// What one object hears of the pointers, in order.
class Probe : public Behaviour,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerClickHandler,
              public IDragHandler {
 public:
  void OnPointerDown(PointerEventData& e) override { heard.push_back("down" + std::to_string(e.pointerId)); }
  void OnPointerUp(PointerEventData& e) override { heard.push_back("up" + std::to_string(e.pointerId)); }
  void OnPointerClick(PointerEventData& e) override { heard.push_back("click" + std::to_string(e.pointerId)); }
  void OnDrag(PointerEventData& e) override { drags.push_back(e.delta); }
  std::vector<std::string> heard;
  std::vector<Vector2> drags;
};

class TouchInputTest : public UiTest {
 protected:
  ~TouchInputTest() override {
    Input::Reset();
    TouchInput::Reset();
  }
  Ref<Probe> Area(const char* name, Vector2 position, Vector2 size = {100, 100}) {
    Ref<GameObject> go = Child(name, nullptr, size, position);
    go->AddComponent<Image>();
    return go->AddComponent<Probe>();
  }
  static Touch At(int finger, Vector2 p, int phase) {
    Touch t;
    t.fingerId = finger;
    t.position = p;
    t.phase = phase;
    return t;
  }
  static void Step(std::vector<Touch> touches) {
    Input::SetTouches(std::move(touches));
    TouchInput::Process();
  }
};

TEST_F(TouchInputTest, AFingerPressesWhatIsUnderItAndClicksWhenLiftedThere) {
  Ref<Probe> left = Area("Left", {-300, 0});
  Ref<Probe> right = Area("Right", {300, 0});
  Step({At(1, {-300, 10}, 0)});
  EXPECT_EQ(left->heard, std::vector<std::string>{"down1"});
  EXPECT_EQ(TouchInput::PressedBy(1), left->gameObject());
  Step({At(1, {-300, 10}, 2)});  // resting: nothing new
  Step({At(1, {-300, 10}, 3)});
  EXPECT_EQ(left->heard, (std::vector<std::string>{"down1", "up1", "click1"}));
  EXPECT_TRUE(right->heard.empty());
  EXPECT_EQ(TouchInput::FingersDown(), 0u);
  // Lifted over another object: the pressed one hears the release and nobody a click.
  Step({At(2, {-300, 0}, 0)});
  Step({At(2, {300, 0}, 1)});
  Step({At(2, {300, 0}, 3)});
  EXPECT_EQ(left->heard.back(), "up2");
  EXPECT_TRUE(right->heard.empty());
  // A press where nothing takes pointers presses nothing.
  Step({At(3, {0, 400}, 0)});
  EXPECT_EQ(TouchInput::PressedBy(3), nullptr);
  Step({});
  EXPECT_EQ(TouchInput::FingersDown(), 0u);
}

TEST_F(TouchInputTest, TwoFingersDragAndPressApartAndAVanishedFingerIsReleased) {
  Ref<Probe> pad = Area("Pad", {300, 0}, {400, 400});
  Ref<Probe> button = Area("Button", {-300, 0});
  Step({At(1, {300, 0}, 0), At(2, {-300, 0}, 0)});
  // The pad's finger moves past the drag threshold while the button's rests.
  Step({At(1, {340, 0}, 1), At(2, {-300, 0}, 2)});
  Step({At(1, {360, 0}, 1), At(2, {-300, 0}, 2)});
  ASSERT_FALSE(pad->drags.empty());
  EXPECT_EQ(pad->drags.back(), Vector2(20, 0));
  EXPECT_EQ(button->heard, std::vector<std::string>{"down2"});
  // The input drops both without an end: both are released, no click for the dragged one.
  Step({});
  EXPECT_EQ(pad->heard, (std::vector<std::string>{"down1", "up1"}));
  EXPECT_EQ(button->heard, (std::vector<std::string>{"down2", "up2", "click2"}));
  EXPECT_EQ(TouchInput::FingersDown(), 0u);
  // A finger first seen moving goes down where it is; repeated fingers in one frame count once.
  Step({At(4, {-300, 0}, 1), At(4, {300, 0}, 1)});
  EXPECT_EQ(button->heard.back(), "down4");
  EXPECT_EQ(TouchInput::FingersDown(), 1u);
}

TEST_F(TouchInputTest, TheCentreOfARectIsWhereAFingerFindsIt) {
  Ref<Probe> button = Area("Button", {-250, 120}, {80, 40});
  const Vector2 centre = TouchInput::ScreenCentreOf(button->gameObject());
  EXPECT_EQ(EventSystem::HitTest(centre), button->gameObject());
  std::vector<Touch> many;
  for (int i = 0; i < 20; ++i) many.push_back(At(i, centre, 0));
  Step(many);
  EXPECT_EQ(TouchInput::FingersDown(), TouchInput::kMaxFingers) << "at most this many fingers are followed";
}

TEST_F(TouchInputTest, AGraphicScaledToNothingTakesNoFinger) {
  Ref<Probe> below = Area("Below", {0, 0}, {200, 200});
  Ref<Probe> hidden = Area("Hidden", {300, 0});
  EXPECT_EQ(EventSystem::HitTest({300, 0}), hidden->gameObject());
  // Hidden by its own scale, then by its parent's: the finger finds what lies below, or nothing.
  hidden->transform()->SetLocalScale({0, 0, 0});
  EXPECT_EQ(EventSystem::HitTest({300, 0}), nullptr);
  EXPECT_EQ(EventSystem::HitTest({10, 10}), below->gameObject());
  hidden->transform()->SetLocalScale({1, 1, 1});
  Ref<GameObject> child = Child("Child", hidden->gameObject(), {50, 50}, {0, 0});
  child->AddComponent<Image>();
  hidden->transform()->SetLocalScale({0, 1, 1});
  EXPECT_EQ(EventSystem::HitTest({300, 0}), nullptr);
  EXPECT_EQ(EventSystem::HitTest({10, 10}), below->gameObject());
}

}  // namespace
}  // namespace kestrel::engine::testing
