/*
 * Drives a HoldButton with simulated pointer events and checks that a press puts the character
 * into the hold motion state and a release brings the earlier state back. The fixture joins a
 * hero, its control, a pointer listener and the button, and records each state number the control
 * sends. Tests can therefore compare what the character holds with what went out through the
 * sender.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/boot/HoldButton.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/Graphic.h"

namespace kestrel::app {
namespace {

using character::Character;
using character::CharacterControl;
using engine::GameObject;
using engine::Ref;

class HoldButtonTest : public ::testing::Test {
 protected:
  HoldButtonTest() : clock_(std::make_shared<engine::ManualClock>()), player_(clock_) {
    CharacterControl::SetStateSender([this](int s) { sent.push_back(s); });
    hero = std::make_shared<Character>();
    hero->SetMotionState({5, 0, 0});
    control = GameObject::Create("Hero")->AddComponent<CharacterControl>();
    control->character = hero;
    auto go = GameObject::Create("Hold");
    listener = ui::PointerEventListener::Get(go, control->gameObject());
    button = go->AddComponent<HoldButton>();
  }
  // The sender is static and its lambda captures this fixture, so leaving it installed would let a
  // later send write into a destroyed vector.
  ~HoldButtonTest() override { CharacterControl::SetStateSender(nullptr); }
  void Down() {
    engine::PointerEventData e;
    listener->OnPointerDown(e);
  }
  void Up() {
    engine::PointerEventData e;
    listener->OnPointerUp(e);
  }

  std::shared_ptr<engine::ManualClock> clock_;
  engine::Player player_;
  std::vector<int> sent;
  std::shared_ptr<Character> hero;
  Ref<CharacterControl> control;
  Ref<ui::PointerEventListener> listener;
  Ref<HoldButton> button;
};

TEST_F(HoldButtonTest, PressHoldsAndReleaseRestoresTheMotionState) {
  Down();
  EXPECT_EQ(hero->GetMotionState(), CharacterControl::kHoldMotionState);
  EXPECT_TRUE(button->target() == control);
  Down();  // already held: the state from before stays remembered
  Up();
  EXPECT_EQ(hero->GetMotionState(), 5);
  EXPECT_FALSE(button->target());
  // Both presses send 31, but the second does not replace the remembered 5, so the release sends
  // 5.
  EXPECT_EQ(sent, (std::vector<int>{31, 31, 5}));
  Up();  // nothing held: nothing sent
  EXPECT_EQ(sent.size(), 3u);
}

TEST_F(HoldButtonTest, DisablingReleasesAndUnsubscribes) {
  Down();
  button->SetEnabled(false);
  EXPECT_EQ(hero->GetMotionState(), 5);
  EXPECT_EQ(listener->handlerCount(), 0);
  // With no handler subscribed this press reaches nothing, and the state stays 5.
  Down();
  EXPECT_EQ(hero->GetMotionState(), 5);
  button->SetEnabled(true);
  Down();
  button->ReleaseHeld();
  EXPECT_EQ(hero->GetMotionState(), 5);
}

TEST_F(HoldButtonTest, ComponentsWithoutALiveControlAreIgnored) {
  auto plain = GameObject::Create("Plain")->AddComponent<engine::Image>();
  button->OnPressed(plain);
  button->OnPressed(nullptr);
  // Now a real press is tried: the listener still works, but no live control remains to become the
  // target.
  engine::Object::DestroyImmediate(control);
  Down();
  EXPECT_FALSE(button->target());
  EXPECT_EQ(hero->GetMotionState(), 5);
  EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace kestrel::app
