// The battle heads-up views' small widgets: a button that reports its index,
// the unit stick's radius and mode, and the graphic the scripts add by name or
// make with their layout functions, which masks clip.
#include <gtest/gtest.h>

#include <vector>

#include "core/GameObjectUtil.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "script/ScriptApi.h"
#include "ui/UiTestBase.h"
#include "ui/battle/BattleWidgets.h"
#include "ui/battle/MoveIndicators.h"
#include "ui/battle/SmallWidgets.h"

namespace kestrel::ui::testing {
namespace {

class SmallWidgets : public UiTestBase {};

TEST_F(SmallWidgets, AnIndexedButtonHandsItsIndexToEachHandlerInOrder) {
  auto button = Child("Button")->AddComponent<engine::Button>();
  std::vector<int> calls;
  {
    IndexedButton indexed(button, 4);
    indexed.AddClicked(Callback<int>([&](int i) { calls.push_back(i * 10 + 1); }));
    indexed.AddClicked(Callback<int>([&](int i) { calls.push_back(i * 10 + 2); }));
    button->onClick.Invoke();
    button->onClick.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{41, 42, 41, 42}));
    indexed.ClearClicked();
    button->onClick.Invoke();
    EXPECT_EQ(calls.size(), 4u);
  }
  button->onClick.Invoke();  // the button outlives it: nothing left listening
  EXPECT_EQ(calls.size(), 4u);
}

TEST_F(SmallWidgets, TheUnitStickKeepsRadius111WhateverItsPrefabWidth) {
  auto stickObject = Child("Stick");
  stickObject->SetActive(false);
  auto stick = stickObject->AddComponent<IndicatorJoystick>();
  auto back = Child("Back", stickObject);
  engine::RectTransform::Of(back)->SetSizeDelta({300, 300});
  stick->background = back->transform();
  stickObject->SetActive(true);
  player->Tick();  // start-up
  EXPECT_FLOAT_EQ(stick->BaseRadius(), 150.0f);
  EXPECT_FLOAT_EQ(stick->Radius(), 111.0f);
  stick->SetMoveMode(3);
  EXPECT_EQ(stick->GetMoveMode(), 3);
}

TEST_F(SmallWidgets, TheScriptsAddTheGraphicByName) {
  RegisterBattleWidgets();
  auto go = Child("Drawn");
  engine::Ref<engine::Component> added = GameObjectUtil::GetOrAddComponent(go, ScriptGraphic::kTypeName);
  auto graphic = go->GetComponent<ScriptGraphic>();
  ASSERT_TRUE(graphic);
  EXPECT_EQ(added.get(), graphic.get());
  EXPECT_GE(graphic->points.capacity(), 3u);
}

// The scripts' layout function makes the interface's script graphic (once the
// interface has registered it), and a mask above it clips it as any framework
// graphic.
TEST_F(SmallWidgets, TheLayoutFunctionsElementIsAMaskableScriptGraphic) {
  RegisterBattleWidgets();
  auto viewport = Child("Viewport");
  engine::RectTransform::Of(viewport)->SetSizeDelta({100, 100});
  engine::Ref<engine::Graphic> made =
      script::ScriptApi::CreateRectChild(viewport->transform(), {0, 0}, {0.5f, 0.5f}, {200, 20}, {0.5f, 0.5f}, {});
  auto* graphic = dynamic_cast<ScriptGraphic*>(made.get());
  ASSERT_TRUE(graphic);
  EXPECT_EQ(graphic->gameObject()->name(), script::ScriptApi::kElementName);
  EXPECT_EQ(graphic->setting, 8);
  EXPECT_TRUE(graphic->maskable);
  const engine::Vector3 at = viewport->transform()->position();
  const engine::Vector2 inside{at.x + 20, at.y}, outside{at.x + 80, at.y};
  EXPECT_FALSE(graphic->IsClippedAt(outside)) << "no mask above it yet";
  viewport->AddComponent<engine::RectMask2D>();
  EXPECT_FALSE(graphic->IsClippedAt(inside));
  EXPECT_TRUE(graphic->IsClippedAt(outside)) << "outside the viewport's mask";
  graphic->maskable = false;
  EXPECT_FALSE(graphic->IsClippedAt(outside));
}

}  // namespace
}  // namespace kestrel::ui::testing
