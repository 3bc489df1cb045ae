/*
 * Drives the small panel widgets: the fill bar, timed showing, delayed activation, value types and
 * the label panel. The timing tests step game time by hand through Frame, mostly in quarter
 * seconds, which binary floating point holds exactly, so a test can land precisely on a duration.
 * Widgets that bind children do so in their constructor, so the children must exist before the
 * widget is made.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"
#include "ui/UIHelper.h"
#include "ui/panels/PanelComponents.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/widgets/FillBar.h"
#include "ui/panels/widgets/SmallValueTypes.h"
#include "ui/panels/widgets/TimedVisibility.h"
#include "../UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using PanelWidgets = UiTestBase;

TEST_F(PanelWidgets, AFillBarShowsTheCountAsAFractionAndHidesByScale) {
  auto root = Child("Bar");
  Child(FillBar::kFillChild, root)->AddComponent<engine::Image>();
  FillBar bar(root->transform());
  struct Case {
    uint32_t current, maximum;
    float fill;
  } cases[] = {{7, 30, 7.0f / 30}, {45, 30, 1}, {0, 30, 0}, {30, 30, 1}, {5, 0, 0}, {0, 0, 0}};
  // Counts past the maximum are capped, so 45 of 30 fills to 1 and not 1.5. A maximum of 0 gives
  // an empty bar, where a plain division would give infinity or NaN.
  for (const Case& c : cases) {
    bar.SetValue(c.current, c.maximum);
    EXPECT_FALSE(std::isnan(bar.fillImage()->fillAmount()));
    EXPECT_FLOAT_EQ(bar.fillImage()->fillAmount(), c.fill) << c.current << "/" << c.maximum;
  }
  // Hiding sets the scale to 0 and leaves the object active.
  bar.SetShown(false);
  EXPECT_EQ(root->transform()->localScale().x, 0);
  EXPECT_TRUE(root->activeSelf());
  bar.SetShown(true);
  EXPECT_EQ(root->transform()->localScale().x, 1);

  auto bare = Child("Bare");
  // The two failures have different causes: here the fill child is absent, and below it exists but
  // carries no image.
  EXPECT_THROW(FillBar{bare->transform()}, ViewBindingError);
  Child(FillBar::kFillChild, bare);  // a child without an image
  EXPECT_THROW(FillBar{bare->transform()}, ViewManagerException);
}

TEST_F(PanelWidgets, TimedShowingInGameTime) {
  auto notice = Child("Notice");
  notice->SetActive(false);
  // Showing happens at once, before any frame runs. With no callback the timer hides the object
  // itself.
  UIHelper::ShowTimed(notice, nullptr, -5);  // like 0: handled once game time advanced
  EXPECT_TRUE(notice->activeSelf());
  Frame(0.1);
  EXPECT_FALSE(notice->activeSelf());

  // Again while running restarts the time and replaces the callback.
  int first = 0, second = 0;
  UIHelper::ShowTimed(notice, [&](const engine::Ref<engine::GameObject>&) { ++first; }, 1.0f);
  for (int i = 0; i < 3; ++i) Frame(0.25);
  // Restarted after 0.75 seconds. The next three frames bring the first timer's count to 1.5, past
  // its duration, yet nothing fires because only the new time counts.
  UIHelper::ShowTimed(notice, [&](const engine::Ref<engine::GameObject>& go) {
    ++second;
    EXPECT_EQ(go, notice);
  }, 1.0f);
  for (int i = 0; i < 3; ++i) Frame(0.25);
  EXPECT_EQ(first + second, 0);
  Frame(0.25);
  EXPECT_EQ(second, 0) << "exactly the duration is not past it";
  // This frame brings the second run to 1.25 seconds, the first step beyond its duration of 1.
  Frame(0.25);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(notice->activeSelf()) << "hiding is the callback's job";
  for (int i = 0; i < 4; ++i) Frame(0.25);
  EXPECT_EQ(second, 1) << "the callback is forgotten";

  // Cancelled: the object stays and nothing happens later.
  UIHelper::ShowTimed(notice, nullptr, 0.5f);
  // The four frames that follow add up to a full second, twice the cancelled duration, so a timer
  // still running would have hidden the object.
  UIHelper::CancelTimed(notice);
  for (int i = 0; i < 4; ++i) Frame(0.25);
  EXPECT_TRUE(notice->activeSelf());
  UIHelper::CancelTimed(Child("NoTimer"));  // no timer: nothing
  EXPECT_FALSE(Child("NoTimer2")->GetComponent<AutoHideTimer>());
}

TEST_F(PanelWidgets, ADelayedActivatorFiresOnceAfterItsDelay) {
  auto target = Child("Target");
  target->SetActive(false);
  auto activator = Child("Activator")->AddComponent<DelayedActivator>();
  activator->target = target;
  activator->delay = 0.5f;
  Frame(0.25);  // starts counting at its first frame's time
  Frame(0.25);
  EXPECT_FALSE(target->activeSelf()) << "not past the delay yet";
  Frame(0.25);
  EXPECT_TRUE(target->activeSelf());
  EXPECT_FALSE(activator->pending);
  // The target is hidden by hand and a whole second passes. An activator that still checked its
  // delay would show it again.
  target->SetActive(false);
  Frame(1);
  EXPECT_FALSE(target->activeSelf()) << "never re-armed";
}

TEST_F(PanelWidgets, PausedGameTimeFiresNeither) {
  const float before = engine::Time::timeScale();
  // At a time scale of 0 the frames add no game time. Even a delay of 0 must then wait, because
  // time has to move past it. The scale is global, so the old value is put back at the end.
  engine::Time::SetTimeScale(0);
  auto target = Child("Target");
  target->SetActive(false);
  auto activator = Child("Activator")->AddComponent<DelayedActivator>();
  activator->target = target;
  activator->delay = 0;
  auto notice = Child("Notice");
  UIHelper::ShowTimed(notice, nullptr, 0);
  for (int i = 0; i < 4; ++i) Frame(1);
  EXPECT_FALSE(target->activeSelf());
  EXPECT_TRUE(notice->activeSelf());
  engine::Time::SetTimeScale(before);
}

TEST_F(PanelWidgets, ComponentsAreNamedForSceneFiles) {
  // The names must be registered before components can be added by string.
  RegisterPanelComponents();
  auto go = Child("Named");
  EXPECT_TRUE(go->AddComponent("DelayedActivator"));
  EXPECT_TRUE(go->AddComponent("AutoHideTimer"));
  EXPECT_TRUE(go->AddComponent("EnumLogger"));
}

TEST(SmallValueTypes, BoxesAndAngles) {
  Box2 box(0, 0, 4, 2);
  EXPECT_TRUE(box.Contains(box));
  // Edges count as inside, and the last two numbers are the far corner, not a size: {1, 0, 4, 1}
  // fits because it ends at x = 4. The box ending at y = 2.5 goes past the height of 2 and is
  // refused.
  EXPECT_TRUE(box.Contains({1, 0, 4, 1}));
  EXPECT_FALSE(box.Contains({-0.5f, 0, 1, 1}));
  EXPECT_FALSE(box.Contains({1, 1, 3, 2.5f}));
  EXPECT_EQ(box.GetCenter(), engine::Vector2(2, 1));
  EXPECT_EQ(box.GetSize(), engine::Vector2(4, 2));

  struct Case {
    float in, out;
  } cases[] = {{-10, 350}, {720, 0}, {360, 360}, {0, 0}, {370, 10}, {-400, -40}};
  // Angles above 360 are cut to the remainder, so 720 gives 0, while 360 itself stays. A negative
  // angle gets a single turn added: -10 becomes 350, but -400 only reaches -40.
  for (const Case& c : cases) {
    float angle = c.in;
    LabelPanel::NormalizeAngle(angle);
    EXPECT_FLOAT_EQ(angle, c.out) << c.in;
  }
  EXPECT_EQ(EnumLogger::NameOf(1), "Alert");
  // A value without a name is written as its number.
  EXPECT_EQ(EnumLogger::NameOf(9), "9");
}

TEST_F(PanelWidgets, ALabelPanelBindsItsChildrenAndStartsHidden) {
  auto root = Child("Label");
  for (const char* name : {LabelPanel::kFrame, LabelPanel::kPointer, LabelPanel::kAnchor}) Child(name, root);
  // Binding comes before hiding, so a constructor that throws leaves the root active.
  EXPECT_THROW(LabelPanel{root->transform()}, ViewBindingError);  // no text yet
  EXPECT_TRUE(root->activeSelf());
  Child(LabelPanel::kText, root)->AddComponent<engine::Text>();
  LabelPanel panel(root->transform());
  EXPECT_FALSE(root->activeSelf());
  EXPECT_EQ(panel.text->gameObject()->name(), LabelPanel::kText);
  EXPECT_EQ(panel.anchor->gameObject()->name(), LabelPanel::kAnchor);
}

}  // namespace
}  // namespace kestrel::ui::testing
