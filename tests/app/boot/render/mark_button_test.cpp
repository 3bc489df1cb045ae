/*
 * Checks a MarkButton against a small hand-built panel, a running battle with a camera, and the
 * process-wide world services. Clicks go in through the button's listener and are judged by the
 * services' mark count and last mark, while the cooldown is read from the fill amount and the
 * group alpha after a Refresh. Time moves only when Run steps the manual clock, so the expected
 * fractions can be worked out exactly.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/boot/MarkButton.h"
#include "battle/BattleManager.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "support/LogCapture.h"
#include "world/GameMain.h"

namespace kestrel::app {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

// The tree is Panel/Mark/Button/Fill beside Panel/Inner/MarkGroup. Init receives the Panel's
// transform and finds the fill image, the group and the listener from there.
class MarkButtonTest : public ::testing::Test {
 protected:
  MarkButtonTest() : clock_(std::make_shared<engine::ManualClock>()), player_(clock_) {
    root = GameObject::Create("Panel");
    auto mark = Child("Mark", root);
    button = Child("Button", mark);
    Child("Fill", button)->AddComponent<engine::Image>();
    Child("MarkGroup", Child("Inner", root))->AddComponent<engine::CanvasGroup>();
    auto cam = GameObject::Create("Camera");
    cam->transform()->SetPosition({1, 2, 3});
    battle::BattleManager::Begin().SetCameraTransform(cam->transform());
    services().SetMarkCooldown(4);
  }
  ~MarkButtonTest() override { battle::BattleManager::End(); }
  static Ref<GameObject> Child(const std::string& name, Ref<GameObject> parent) {
    auto go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
  }
  static world::WorldServices& services() { return world::GameMain::GetInstance().GetWorldServices(); }
  void Run(int quarterSeconds) {
    for (int i = 0; i < quarterSeconds; ++i) {
      clock_->AdvanceSeconds(0.25);
      player_.Tick();
    }
  }
  void Click(MarkButton& b) {
    engine::PointerEventData e;
    b.listener()->OnPointerClick(e);
  }

  std::shared_ptr<engine::ManualClock> clock_;
  engine::Player player_;
  Ref<GameObject> root;
  Ref<GameObject> button;
};

TEST_F(MarkButtonTest, ClickMarksAlongTheCameraAndCoolsDown) {
  const int marks = services().MarkCount();  // the world services live for the process
  Run(1);
  MarkButton b;
  b.Init(root->transform());
  ASSERT_TRUE(b.listener() && b.fillImage() && b.group());
  b.Refresh();
  EXPECT_FLOAT_EQ(b.fillImage()->fillAmount(), 0);
  EXPECT_FLOAT_EQ(b.group()->alpha(), 1);

  Click(b);
  EXPECT_EQ(services().MarkCount(), marks + 1);
  EXPECT_EQ(services().GetLastMarkPosition(), Vector3(1, 2, 3));
  // The camera was moved but never rotated, so its forward direction is plain +z.
  EXPECT_EQ(services().GetLastMarkDirection(), Vector3(0, 0, 1));
  b.Refresh();
  EXPECT_FLOAT_EQ(b.fillImage()->fillAmount(), 1);
  EXPECT_FLOAT_EQ(b.group()->alpha(), 0.5f);  // the settings' default

  Run(4);  // one of four seconds
  b.Refresh();
  // Four quarter steps make one second, which leaves 3 of 4 seconds: 0.75.
  EXPECT_NEAR(b.fillImage()->fillAmount(), 0.75f, 1e-4f);
  Click(b);  // still cooling down
  EXPECT_EQ(services().MarkCount(), marks + 1);

  // Three more seconds complete the four, and the next click counts again.
  Run(12);
  b.Refresh();
  EXPECT_FLOAT_EQ(b.fillImage()->fillAmount(), 0);
  EXPECT_FLOAT_EQ(b.group()->alpha(), 1);
  Click(b);
  EXPECT_EQ(services().MarkCount(), marks + 2);
}

TEST_F(MarkButtonTest, OutsideABattleOrWithMissingPartsNothingBreaks) {
  testing::LogCapture log;
  MarkButton b;
  b.Init(button->transform());  // the wrong root: nothing to find
  EXPECT_GE(log.Errors(), 1u);
  b.Refresh();
  b.SetShown(false);

  MarkButton good;
  good.Init(root->transform());
  // The fixture's destructor ends the battle once more, so End has to accept a call when none is
  // running.
  battle::BattleManager::End();
  const int marks = services().MarkCount();
  Click(good);
  EXPECT_EQ(services().MarkCount(), marks);

  good.SetShown(false);
  EXPECT_EQ(good.group()->transform()->localScale(), Vector3(0, 0, 0));
  good.SetShown(true);
  EXPECT_EQ(good.fillImage()->transform()->localScale(), Vector3(1, 1, 1));
}

TEST_F(MarkButtonTest, ADestroyedButtonDropsItsClickHandler) {
  auto b = std::make_unique<MarkButton>();
  b->Init(root->transform());
  auto listener = b->listener();
  const int before = listener->handlerCount();
  // The listener belongs to the scene object and outlives the MarkButton, so a handler left behind
  // would call into a freed object.
  b.reset();
  EXPECT_EQ(listener->handlerCount(), before - 1);
}

}  // namespace
}  // namespace kestrel::app
