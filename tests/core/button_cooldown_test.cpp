/*
 * Drives a component that blocks a button after a click and frees it once a delay has passed. The
 * fixture puts a button under a canvas, counts clicks in its own listener and moves time by a
 * manual clock. Frame advances that clock before it ticks the player, so the tick sees the new
 * time. Tests run a frame before the first click, because the component subscribes in Start.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/ButtonCooldown.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace kestrel {
namespace {

using engine::Ref;

class ButtonCooldownTest : public ::testing::Test {
 protected:
  ButtonCooldownTest() : clock(std::make_shared<engine::ManualClock>()), player(clock) {
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    go = engine::GameObject::Create("Button");
    go->transform()->SetParent(canvas->transform(), false);
    button = go->AddComponent<engine::Button>();
    button->onClick.AddListener([this] { ++clicks; });
  }

  void Frame(double seconds) {
    clock->AdvanceSeconds(seconds);
    player.Tick();
  }
  void Click() { engine::EventSystem::Click(go); }

  // Must stay ahead of player: members are built in declaration order, and player's constructor
  // takes the clock.
  std::shared_ptr<engine::ManualClock> clock;
  engine::Player player;
  Ref<engine::GameObject> canvas, go;
  Ref<engine::Button> button;
  int clicks = 0;
};

TEST_F(ButtonCooldownTest, DefaultDelayBlocksRepeatedClicksForHalfASecond) {
  Ref<ButtonCooldown> cooldown = go->AddComponent<ButtonCooldown>();
  Frame(0.1);  // Start subscribes
  EXPECT_FLOAT_EQ(cooldown->delay, 0.5f);

  float clickedAt = engine::Time::time();
  Click();
  Click();
  EXPECT_EQ(clicks, 1) << "the second tap meets a blocked button";
  EXPECT_FALSE(button->interactable());
  EXPECT_FLOAT_EQ(cooldown->reenableAt(), clickedAt + 0.5f);

  Frame(0.25);
  Click();
  EXPECT_EQ(clicks, 1);
  Frame(0.2);  // 0.45 s after the click
  EXPECT_FALSE(button->interactable());
  Frame(0.05);  // reaches the moment exactly
  EXPECT_TRUE(button->interactable());
  // -1 means that no re-enabling is pending.
  EXPECT_FLOAT_EQ(cooldown->reenableAt(), -1.0f);
  Click();
  EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonCooldownTest, ZeroDelayAtTimeZeroStillComesBack) {
  Ref<ButtonCooldown> cooldown = go->AddComponent<ButtonCooldown>();
  cooldown->delay = 0.0f;
  Frame(0);  // Start at game time 0
  ASSERT_FLOAT_EQ(engine::Time::time(), 0.0f);
  // With delay 0 at time 0 the moment to re-enable is 0 itself, so 0 has to count as pending and
  // cannot double as the idle mark.
  Click();
  EXPECT_FALSE(button->interactable());
  Frame(0.1);
  EXPECT_TRUE(button->interactable());
}

TEST_F(ButtonCooldownTest, WithoutAButtonItSwitchesItselfOff) {
  Ref<engine::GameObject> plain = engine::GameObject::Create("Plain");
  Ref<ButtonCooldown> cooldown = plain->AddComponent<ButtonCooldown>();
  Frame(0.1);
  EXPECT_FALSE(cooldown->enabled());
}

TEST_F(ButtonCooldownTest, DestroyingItUnsubscribesAndFreesABlockedButton) {
  Ref<ButtonCooldown> cooldown = go->AddComponent<ButtonCooldown>();
  Frame(0.1);
  Click();
  // One listener is the fixture's click counter, the other the component's.
  EXPECT_EQ(button->onClick.listenerCount(), 2);
  engine::Object::DestroyImmediate(cooldown);
  EXPECT_EQ(button->onClick.listenerCount(), 1);
  EXPECT_TRUE(button->interactable()) << "a pending block is not left behind";
  Click();
  Click();
  // One click came before the destruction and two after it, with nothing left to block the second.
  EXPECT_EQ(clicks, 3);
}

}  // namespace
}  // namespace kestrel
