// The crosshair widgets over built prefabs: styles (colour, hidden, feedback,
// label), the spread of the arms, the lock-on crosshair's pooled target
// markers and colour, and the switcher's crosshair panels by id.
#include <gtest/gtest.h>

#include <limits>

#include "BattleHudFixture.h"
#include "config/ConfigTables.h"
#include "engine/AnimationClip.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"
#include "support/PanelRows.h"
#include "ui/UIHelper.h"
#include "ui/battle/Crosshairs.h"
#include "util/CrosshairArms.h"

namespace kestrel::ui::testing {
namespace {

using kestrel::testing::HudChild;

// Fixture that builds two crosshair prefabs by hand, so each test knows exactly which children
// exist. Its constructor also loads a one-language text table, because the label tests resolve
// text id 700 through the language manager.
class Crosshairs : public BattleHudTest {
 protected:
  Crosshairs() {
    // The manager is a shared instance, so it is reset before a single file is announced and
    // parsed. That one file holds both the language entry "1" and the format text with its {0}
    // slot, and the language is selected only after parsing.
    LanguageManager& lm = LanguageManager::GetInstance();
    lm.Reset();
    lm.SetExpectedFileCount(1);
    EXPECT_TRUE(lm.ParseLanguageFile(R"({"texts": {"1": "English", "700": "Locked {0}"}})"));
    lm.SelectInitialLanguage(1);
  }
  // Builds the ordinary crosshair: a body with four image arms and two feedback animations. The
  // flag decides whether the body carries a Renderer, which changes how the widget hides it: with
  // one the renderer is disabled, without one the body is scaled away.
  engine::Ref<engine::GameObject> Plain(bool renderer) {
    auto root = HudChild(canvas, "Crosshair");
    auto body = HudChild(root, CrosshairWidget::kBodyPath);
    if (renderer) body->AddComponent<engine::Renderer>();
    auto arms = body->AddComponent<util::CrosshairArms>();
    // The slots are paired with kArmPaths by index, so the order left, right, up, down has to
    // match the order of the paths. A swapped pair would send an arm along the wrong axis in the
    // spread checks.
    engine::Ref<engine::Transform>* slots[4] = {&arms->left, &arms->right, &arms->up, &arms->down};
    for (int i = 0; i < 4; ++i) {
      auto arm = HudChild(body, CrosshairWidget::kArmPaths[i]);
      arm->AddComponent<engine::Image>();
      *slots[i] = arm->transform();
    }
    for (auto [path, clip] : {std::pair{CrosshairWidget::kFeedbackAPath, CrosshairWidget::kFeedbackAClip},
                              std::pair{CrosshairWidget::kFeedbackBPath, CrosshairWidget::kFeedbackBClip}}) {
      // Each clip is registered under the same name that the assertions later pass to IsPlaying.
      // The clip lasts half a second, and no time is advanced between applying a style and
      // checking it.
      auto anim = HudChild(root, path)->AddComponent<engine::Animation>();
      anim->AddClip(engine::AnimationClip::Create(clip, 0.5f), clip);
    }
    return root;
  }
  // Builds the lock-on crosshair without a body or arms: only its two bars have images, which is
  // why its colour set holds two entries and not four. A single Template child is placed under
  // Markers, although the test later sees three markers.
  engine::Ref<engine::GameObject> LockOn() {
    auto root = HudChild(canvas, "LockOn");
    for (const char* bar : {TargetMarkerCrosshair::kLeftBarPath, TargetMarkerCrosshair::kRightBarPath}) {
      HudChild(root, bar)->AddComponent<engine::Image>();
    }
    HudChild(root, TargetMarkerCrosshair::kLabelPath)->AddComponent<engine::Text>();
    HudChild(HudChild(root, "Markers"), "Template");
    return root;
  }
};

TEST_F(Crosshairs, StylesColourHideAndPlayFeedback) {
  // Both passes run the same styles, so that the two ways of hiding the body are each covered.
  for (bool renderer : {false, true}) {
    CrosshairWidget widget(Plain(renderer));
    ASSERT_EQ(widget.colourSet().size(), 4u);
    CrosshairStyle colour;
    // Type 2 gives green and type 1 red, while 5 ends up white. The fourth arm is the one checked
    // here and the first one further down, so a colour that reached only one end of the set would
    // be noticed.
    for (auto [type, expected] : {std::pair{2, engine::Color(0, 1, 0, 1)}, std::pair{1, engine::Color(1, 0, 0, 1)},
                                  std::pair{5, engine::Color::white()}}) {
      colour.colorType = type;
      widget.ApplyStyle(colour);
      EXPECT_EQ(widget.colourSet()[3]->color(), expected) << type;
    }
    // The loop above ended on white, so red is applied again. Without it, a hidden style that
    // wrongly reset the colour to white could not be told from one that kept it.
    colour.colorType = 1;
    widget.ApplyStyle(colour);
    CrosshairStyle hidden;
    hidden.hidden = true;
    widget.ApplyStyle(hidden);
    EXPECT_EQ(widget.colourSet()[0]->color(), engine::Color(1, 0, 0, 1)) << "hidden alone keeps the colour";
    if (renderer) {
      EXPECT_FALSE(widget.bodyRenderer()->enabled());
      EXPECT_TRUE(UIHelper::IsShownByScale(widget.bodyTransform())) << "the renderer, not the arms";
    } else {
      EXPECT_FALSE(UIHelper::IsShownByScale(widget.bodyTransform()));
    }
    hidden.hidden = false;
    widget.ApplyStyle(hidden);
    EXPECT_TRUE(UIHelper::IsShownByScale(widget.bodyTransform()));
  }
  // A fresh widget keeps the feedback checks clear of the styles applied in the loop. Value 1
  // plays the B animation and leaves A idle; value 0 plays A.
  CrosshairWidget widget(Plain(false));
  CrosshairStyle feedback;
  feedback.feedback = 1;
  widget.ApplyStyle(feedback);
  EXPECT_TRUE(widget.feedbackB()->IsPlaying(CrosshairWidget::kFeedbackBClip));
  EXPECT_FALSE(widget.feedbackA()->isPlaying());
  feedback.feedback = 0;
  widget.ApplyStyle(feedback);
  EXPECT_TRUE(widget.feedbackA()->IsPlaying(CrosshairWidget::kFeedbackAClip));

  // A spread of 30 moves each arm 30 units outward along its own axis: left goes to x = -30 and
  // down to y = -30, with the other coordinates at zero.
  widget.SetSpread(30);
  auto arms = widget.bodyTransform()->gameObject()->GetComponent<util::CrosshairArms>();
  EXPECT_EQ(arms->left->localPosition(), engine::Vector3(-30, 0, 0));
  EXPECT_EQ(arms->down->localPosition(), engine::Vector3(0, -30, 0));
  // SetShown acts on the widget's root, whereas the hidden style above acts on the body beneath
  // it.
  widget.SetShown(false);
  EXPECT_FALSE(UIHelper::IsShownByScale(widget.gameObject()->transform()));
}

TEST_F(Crosshairs, TheLockOnCrosshairPoolsItsTargetMarkersAndTurnsRedWhileTracking) {
  TargetMarkerCrosshair lock(LockOn());
  ASSERT_EQ(lock.colourSet().size(), 2u) << "the bars take the colour";
  const auto& layout = settings::BattleSettings::GetInstance().InterfaceSettings.LockOnLayout;
  // The bars stand symmetrically about the centre, so the right one lies at half of BarSpacing.
  // The expected value is read from the settings, and the check holds whatever spacing is
  // configured.
  EXPECT_EQ(lock.gameObject()->transform()->Find("RightBar")->localPosition().x, layout.BarSpacing / 2.0f);

  std::vector<character::BoneRef> bones;
  for (int i = 0; i < 3; ++i) {
    auto bone = HudChild(nullptr, "Bone");
    bone->transform()->SetPosition({static_cast<float>(i), 0, 10});
    bones.push_back(bone->transform());
  }
  CrosshairStyle style;
  // The style carries a shared pointer to a copy of the list. Markers are compared only after a
  // Tick has followed ApplyStyle, and every later step of this test keeps that order.
  style.targetSource = std::make_shared<std::vector<character::BoneRef>>(bones);
  lock.ApplyStyle(style);
  lock.Tick();
  EXPECT_EQ(lock.shownMarkers().size(), 3u);
  EXPECT_TRUE(lock.HasTargets());
  EXPECT_EQ(lock.colourSet()[0]->color(), engine::Color(1, 0, 0, 1));
  // The count-and-value constructor gives a list of one bone. Going from three targets to one must
  // return two markers to the free stack, hidden by scale and kept for reuse.
  style.targetSource = std::make_shared<std::vector<character::BoneRef>>(1, bones[0]);
  lock.ApplyStyle(style);
  lock.Tick();
  ASSERT_EQ(lock.shownMarkers().size(), 1u);
  ASSERT_EQ(lock.freeMarkers().size(), 2u) << "two back to the free stack";
  for (const auto& m : lock.freeMarkers()) EXPECT_FALSE(UIHelper::IsShownByScale(m));
  EXPECT_EQ(lock.colourSet()[1]->color(), engine::Color(1, 0, 0, 1)) << "still red";
  // This style leaves targetSource null, which means "no change". It differs from the empty list
  // applied further down, which means "no targets" and does clear the marker.
  CrosshairStyle none;
  none.hidden = true;  // nothing to hide: no body
  lock.ApplyStyle(none);
  lock.Tick();
  EXPECT_EQ(lock.shownMarkers().size(), 1u) << "a null source keeps the targets";
  // With an existing but empty list the last marker is freed as well, so all three are back on the
  // stack, and the bars return from red to white.
  style.targetSource = std::make_shared<std::vector<character::BoneRef>>();
  lock.ApplyStyle(style);
  lock.Tick();
  EXPECT_FALSE(lock.HasTargets());
  EXPECT_EQ(lock.colourSet()[0]->color(), engine::Color::white());
  EXPECT_EQ(lock.freeMarkers().size(), 3u);
}

TEST_F(Crosshairs, TheLabelTakesItsTextColourAndArgumentAndTheLargestIdEmptiesIt) {
  TargetMarkerCrosshair lock(LockOn());
  CrosshairStyle style;
  // Text 700 is "Locked {0}", so the argument "two" must give "Locked two".
  style.labelTextId = 700;
  style.labelArgument = engine::FormatArg("two");
  style.labelColor = engine::Color(0, 0, 1, 1);
  lock.ApplyStyle(style);
  EXPECT_EQ(lock.label()->text(), "Locked two");
  EXPECT_EQ(lock.label()->color(), engine::Color(0, 0, 1, 1));
  // Only the colour type is set here. An unset label id has to be read as "leave the label alone",
  // or each plain colour change would wipe the text.
  CrosshairStyle colourOnly;
  colourOnly.colorType = 2;
  lock.ApplyStyle(colourOnly);
  EXPECT_EQ(lock.label()->text(), "Locked two") << "a style without a label id keeps the label";
  // The largest int serves as the id that empties the label. The style still holds the argument
  // "two", which must not show up, and with its label colour reset the text goes back to white.
  style.labelTextId = std::numeric_limits<int>::max();
  style.labelColor.reset();
  lock.ApplyStyle(style);
  EXPECT_EQ(lock.label()->text(), "");
  EXPECT_EQ(lock.label()->color(), engine::Color::white());
}

TEST_F(Crosshairs, TheSwitchersPanelsAreTheWidgetsOfTheirIdsAndDriveThem) {
  // The rows tie panel ids to asset names, and the objects are registered under kPanelFolder plus
  // that same name. The switcher gets from a published id to a prefab through both, so the names
  // have to agree.
  kestrel::testing::SetPanelRows({{3, "Plain"}, {11, "LockOn"}});
  auto assets = kestrel::testing::HudAssets();
  auto plain = Plain(false);
  plain->SetActive(false);
  auto lockOn = LockOn();
  lockOn->SetActive(false);
  assets->assets[std::string(PanelSwitcher::kPanelFolder) + "Plain"] = engine::Ref<engine::Object>(plain.get());
  assets->assets[std::string(PanelSwitcher::kPanelFolder) + "LockOn"] = engine::Ref<engine::Object>(lockOn.get());
  session::AssetHolder holder;
  PanelStateSource source;
  PanelSwitcher switcher(holder, &source, HudChild(canvas, "Crosshairs"), nullptr, &CrosshairPanel::Make);

  // The second value of the state is the panel id. Publishing takes effect at once: the switcher's
  // current panel is read straight afterwards without a frame in between.
  source.Publish(PanelState{false, 3});
  auto* first = dynamic_cast<CrosshairPanel*>(switcher.current());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->widget().id, 3);
  EXPECT_FALSE(dynamic_cast<TargetMarkerCrosshair*>(&first->widget()));
  ASSERT_EQ(first->widget().colourSet().size(), 4u) << "bound to the placed instance";
  // The size reaches the arms through the panel and its widget, so it is read back from the arms
  // component on the placed instance.
  switcher.SetSize(24);
  auto arms = first->widget().bodyTransform()->gameObject()->GetComponent<util::CrosshairArms>();
  EXPECT_FLOAT_EQ(arms->spread(), 24) << "the size spreads the arms";
  switcher.SetOn(false);
  EXPECT_FALSE(UIHelper::IsShownByScale(first->widget().gameObject()->transform()));
  switcher.SetOn(true);
  EXPECT_TRUE(UIHelper::IsShownByScale(first->widget().gameObject()->transform()));

  // Id 11 must yield the lock-on type where id 3 gave the plain one. The first panel is hidden but
  // not destroyed, which is what lets its pointer be used again below.
  source.Publish(PanelState{false, 11});
  auto* lock = dynamic_cast<CrosshairPanel*>(switcher.current());
  ASSERT_TRUE(lock && dynamic_cast<TargetMarkerCrosshair*>(&lock->widget()));
  EXPECT_FALSE(UIHelper::IsShownByScale(first->widget().gameObject()->transform())) << "one crosshair at a time";
  // A redraw ticks the current widget. No style with targets was applied, so the bars must be
  // white.
  switcher.Redraw();
  EXPECT_EQ(lock->widget().colourSet()[0]->color(), engine::Color::white()) << "ticked: no targets, white";

  source.Close();
  EXPECT_FALSE(UIHelper::IsShownByScale(lock->widget().gameObject()->transform())) << "empty hands show no crosshair";
  // Publishing id 3 again has to bring back the very same panel object, shown once more, and not
  // build a second one.
  source.Publish(PanelState{false, 3});
  EXPECT_EQ(switcher.current(), first) << "made once";
  EXPECT_TRUE(UIHelper::IsShownByScale(first->widget().gameObject()->transform()));
  // The asset entries are removed under the same keys they were added with, and the config tables
  // are cleared, so this test's rows do not reach the next one.
  for (const char* name : {"Plain", "LockOn"}) assets->assets.erase(std::string(PanelSwitcher::kPanelFolder) + name);
  config::ConfigTables::Clear();
}

}  // namespace
}  // namespace kestrel::ui::testing
