// A button's cooldown on a manual clock: nothing for no duration, the fill by
// elapsed time (either way), the lock and its end, and a stop.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "support/FrameDriver.h"
#include "util/CooldownFill.h"

namespace kestrel::util {
namespace {

using C = CooldownFill;

class CooldownFillTest : public ::testing::Test {
 protected:
  CooldownFillTest() {
    frames.NewPlayer();
    button = engine::GameObject::Create("Button");
    button->AddComponent<engine::Image>();
    button->AddComponent<engine::Button>();
    for (const char* name : {C::kTintName, C::kFillName}) {
      auto child = engine::GameObject::Create(name);
      child->transform()->SetParent(button->transform(), false);
      child->AddComponent<engine::Image>();
    }
  }
  ~CooldownFillTest() override { engine::Object::DestroyImmediate(button.get()); }
  float Fill() { return button->GetComponent<C>()->fill()->fillAmount(); }
  bool Locked() { return !button->GetComponent<engine::Button>()->enabled(); }

  kestrel::testing::FrameDriver frames;
  engine::Ref<engine::GameObject> button;
};

TEST_F(CooldownFillTest, NoDurationDoesNothing) {
  C::Play(button, true, true, false, 0);
  EXPECT_FALSE(button->GetComponent<C>());
  EXPECT_FALSE(C::IsRunning(button));
  C::Stop(button);  // without the component: nothing
}

TEST_F(CooldownFillTest, TheFillFollowsTheTimeEitherWayAndTheButtonComesBack) {
  for (bool reverse : {false, true}) {
    C::Play(button, true, reverse, true, 2);
    EXPECT_TRUE(C::IsRunning(button));
    EXPECT_TRUE(Locked());
    EXPECT_EQ(Fill(), reverse ? 1.0f : 0.0f);
    for (int i = 0; i < 10; ++i) frames.Frame(0.1);
    EXPECT_NEAR(Fill(), 0.5f, 0.06f) << "reverse " << reverse;
    EXPECT_EQ(button->GetComponent<C>()->mainImage()->color().a, 0.2921f) << "dimmed while running";
    for (int i = 0; i < 12; ++i) frames.Frame(0.1);
    EXPECT_FALSE(C::IsRunning(button));
    EXPECT_FALSE(Locked());
    EXPECT_EQ(Fill(), 0.0f) << "cleared at the end";
    EXPECT_EQ(button->GetComponent<C>()->tintImage()->color(), (engine::Color{1, 1, 1, 1}));
  }
}

TEST_F(CooldownFillTest, StopEndsAtOnceAndUnlocks) {
  C::Play(button, false, false, false, 5);
  frames.Frame(0.1);
  C::Stop(button);
  EXPECT_FALSE(C::IsRunning(button));
  EXPECT_FALSE(Locked());
  EXPECT_EQ(Fill(), 0.0f);
  for (int i = 0; i < 5; ++i) frames.Frame(0.1);
  EXPECT_EQ(Fill(), 0.0f) << "a stopped cooldown stays still";
}

}  // namespace
}  // namespace kestrel::util
