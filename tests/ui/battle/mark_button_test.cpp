/*
 * Drives the battle's mark button with clicks against a clock moved by hand, a box collider as the
 * wall, and the process-wide battle and game singletons. The fixture builds the panel, camera,
 * marker registry and placer; a test then initialises a button on the panel, clicks through its
 * listener and reads the fill, the group's alpha and the placed marker. Time moves only through
 * Run, and the look is checked after Refresh, so a change in the cooldown needs both calls before
 * it can be read.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ui/battle/MarkButton.h"
#include "battle/BattleManager.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/physics/Collider.h"
#include "support/LogCapture.h"
#include "world/GameMain.h"

namespace kestrel::ui {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

class MarkButtonTest : public ::testing::Test {
 protected:
  MarkButtonTest() : clock_(std::make_shared<engine::ManualClock>()), player_(clock_) {
    // Names and nesting matter, since Init looks for its parts from the root it is given:
    // Panel/Mark/Button/Fill carries the image and Panel/Inner/MarkGroup the canvas group.
    root = GameObject::Create("Panel");
    auto mark = Child("Mark", root);
    button = Child("Button", mark);
    Child("Fill", button)->AddComponent<engine::Image>();
    Child("MarkGroup", Child("Inner", root))->AddComponent<engine::CanvasGroup>();
    auto cam = GameObject::Create("Camera");
    cam->transform()->SetPosition({1, 2, 3});
    battle::BattleManager::Begin().SetCameraTransform(cam->transform());
    // A wall 6.5 m ahead of the camera for the marker ray.
    auto wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({1, 2, 10});
    wall->AddComponent<engine::BoxCollider>();
    world::PositionMarkerPlacer::Settings settings;
    settings.Cooldown = 4;
    world::GameMain::GetInstance().SetMarkerRegistry(std::make_unique<world::PositionMarkerRegistry>(settings));
    world::GameMain::GetInstance().SetMarkerPlacer(std::make_unique<world::PositionMarkerPlacer>(settings));
  }
  // The singletons outlive a test, so the battle, placer and registry are taken down here;
  // otherwise the next test would start with them.
  ~MarkButtonTest() override {
    battle::BattleManager::End();
    world::GameMain::GetInstance().SetMarkerPlacer(nullptr);
    world::GameMain::GetInstance().SetMarkerRegistry(nullptr);
  }
  static Ref<GameObject> Child(const std::string& name, Ref<GameObject> parent) {
    auto go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
  }
  // The local player's marker, once placed.
  static const world::PositionMarker* Marker() { return world::GameMain::GetInstance().GetMarkerRegistry()->TryGet(0); }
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

  // Must stay declared before player_, which is constructed from it.
  std::shared_ptr<engine::ManualClock> clock_;
  engine::Player player_;
  Ref<GameObject> root;
  Ref<GameObject> button;
};

TEST_F(MarkButtonTest, ClickMarksAlongTheCameraAndCoolsDown) {
  Run(17);  // past the first cooldown of the run
  MarkButton b;
  b.Init(root->transform());
  ASSERT_TRUE(b.listener() && b.fillImage() && b.group());
  b.Refresh();
  EXPECT_FLOAT_EQ(b.fillImage()->fillAmount(), 0);
  EXPECT_FLOAT_EQ(b.group()->alpha(), 1);

  Click(b);
  ASSERT_TRUE(Marker());
  // The wall's centre is at z 10 and its near face half a metre closer, hence 9.5.
  EXPECT_NEAR(Marker()->position.z, 9.5f, 1e-3f) << "where the camera's ray meets the wall";
  b.Refresh();
  EXPECT_FLOAT_EQ(b.fillImage()->fillAmount(), 1);
  EXPECT_FLOAT_EQ(b.group()->alpha(), 0.5f);  // the settings' default

  Run(4);  // one of four seconds
  b.Refresh();
  EXPECT_NEAR(b.fillImage()->fillAmount(), 0.75f, 1e-4f);
  const float placedAt = world::GameMain::GetInstance().GetMarkerPlacer()->GetLastPlaceTime();
  Click(b);  // still cooling down
  EXPECT_EQ(world::GameMain::GetInstance().GetMarkerPlacer()->GetLastPlaceTime(), placedAt);

  // 13 quarters make 3.25 s, which with the 1 s before is 4.25 s since the click, past the
  // cooldown of 4.
  Run(13);
  b.Refresh();
  EXPECT_FLOAT_EQ(b.fillImage()->fillAmount(), 0);
  EXPECT_FLOAT_EQ(b.group()->alpha(), 1);
  Click(b);
  EXPECT_GT(world::GameMain::GetInstance().GetMarkerPlacer()->GetLastPlaceTime(), placedAt);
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
  battle::BattleManager::End();
  // Waits 4.25 s so that the cooldown cannot be what stops the click.
  Run(17);
  Click(good);
  EXPECT_FALSE(Marker()) << "no camera: nothing cast";
  battle::BattleManager::Begin();
  world::GameMain::GetInstance().SetMarkerPlacer(nullptr);
  Click(good);
  good.Refresh();
  EXPECT_FLOAT_EQ(good.fillImage()->fillAmount(), 0) << "no battle markers";

  // Hiding sets a zero local scale, so the parts can still be reached and come back at scale 1.
  good.SetShown(false);
  EXPECT_EQ(good.group()->transform()->localScale(), Vector3(0, 0, 0));
  good.SetShown(true);
  EXPECT_EQ(good.fillImage()->transform()->localScale(), Vector3(1, 1, 1));
}

TEST_F(MarkButtonTest, ADestroyedButtonDropsItsClickHandler) {
  auto b = std::make_unique<MarkButton>();
  b->Init(root->transform());
  // Keeps the listener reachable after the button is gone, so that a handler left behind would
  // still be counted.
  auto listener = b->listener();
  const int before = listener->handlerCount();
  b.reset();
  EXPECT_EQ(listener->handlerCount(), before - 1);
}

}  // namespace
}  // namespace kestrel::ui
