/*
 * Tests the small components that prefabs use for layout and switching: a width limiter for
 * labels, two switches driven by a toggle, a relay for calls, and a fitter that sizes a rect after
 * another element. The layout tests change a text, run a frame or a layout pass, and read the size
 * or the rebuilder's running count of marks. The switch tests set up their component on an
 * inactive object and then activate it, because the switches read their references and subscribe
 * when enabled. Listener counts show whether each subscription is given back when a component is
 * disabled.
 */
#include <gtest/gtest.h>

#include "engine/SerializedAsset.h"
#include "engine/Transform.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/Layout.h"
#include "ui/UIRoot.h"
#include "ui/framework/PrefabHelpers.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

// The rebuilder's marks and counts are global, so they are reset before and after each test to
// keep one from seeing another's.
class PrefabHelpers : public UiTestBase {
 protected:
  PrefabHelpers() { engine::LayoutRebuilder::Reset(); }
  ~PrefabHelpers() override { engine::LayoutRebuilder::Reset(); }

  // A label with a horizontally fitting fitter and a limiter, under a panel.
  void MakeLabel() {
    panel = Child("Panel");
    label = Child("Label", panel);
    text = label->AddComponent<engine::Text>();
    text->fontSize = 20;  // ten pixels a character
    fitter = label->AddComponent<engine::ContentSizeFitter>();
    fitter->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    // The height of 40 has no part in the limiter's work and serves to show that it is left alone.
    engine::RectTransform::Of(label)->SetSizeDelta({100, 40});
    label->AddComponent<TextWidthLimiter>();
  }

  engine::Ref<engine::GameObject> panel, label;
  engine::Ref<engine::Text> text;
  engine::Ref<engine::ContentSizeFitter> fitter;
};

// At ten pixels a character, 60 characters are 600 wide, the maximum, and that is already enough
// to fix the width. 80 would need 800 and stay at 600. 30 need 300, so the fitter takes over
// again.
TEST_F(PrefabHelpers, TheLimiterFixesTheWidthFromTheMaximumAndReleasesItWhenTheTextShrinks) {
  MakeLabel();
  auto rect = engine::RectTransform::Of(label);
  text->SetText(std::string(60, 'x'));  // exactly 600
  Frame();
  // The fitter has to be off while the width is fixed, or its next pass would set the text's
  // preferred width again.
  EXPECT_FALSE(fitter->enabled());
  EXPECT_EQ(rect->sizeDelta().x, 600);
  EXPECT_EQ(rect->sizeDelta().y, 40) << "the height is kept";

  text->SetText(std::string(80, 'x'));
  Frame();
  EXPECT_EQ(rect->sizeDelta().x, 600);

  text->SetText(std::string(30, 'x'));
  Frame();
  EXPECT_TRUE(fitter->enabled());
  // Called directly, so the width checked next doesn't depend on the frame's own layout pass.
  fitter->Fit();
  EXPECT_EQ(rect->sizeDelta().x, 300);
}

TEST_F(PrefabHelpers, TheLimiterMarksTheParentOncePerChangeOfWidth) {
  MakeLabel();
  // The count only grows, so the checks compare it with this starting value and not with a fixed
  // number.
  const int before = engine::LayoutRebuilder::markCount();
  text->SetText("abc");
  Frame();
  EXPECT_EQ(engine::LayoutRebuilder::markCount(), before + 1);
  EXPECT_FALSE(engine::LayoutRebuilder::IsMarked(engine::RectTransform::Of(panel).get()))
      << "the frame's layout pass rebuilt the marked parent";
  Frame();
  Frame();
  EXPECT_EQ(engine::LayoutRebuilder::markCount(), before + 1) << "an unchanged width marks nothing";
  // A fourth character makes the label 40 wide instead of 30, and that is the change which marks
  // the parent a second time.
  text->SetText("abcd");
  Frame();
  EXPECT_EQ(engine::LayoutRebuilder::markCount(), before + 2);
  EXPECT_FALSE(engine::LayoutRebuilder::IsMarked(engine::RectTransform::Of(panel).get()));
  EXPECT_EQ(engine::RectTransform::Of(label)->sizeDelta().x, 40) << "the frame's pass fits the label";
}

TEST_F(PrefabHelpers, TheLimiterWithoutTextOrFitterOrParentDoesNothingHarmful) {
  auto bare = engine::GameObject::Create("Bare");  // no parent, no text, no fitter
  bare->AddComponent<TextWidthLimiter>();
  auto lone = engine::GameObject::Create("Lone");  // no parent
  auto t = lone->AddComponent<engine::Text>();
  t->SetText("hello");
  auto f = lone->AddComponent<engine::ContentSizeFitter>();
  // With a maximum of 10 the text is too wide, so the limiter still turns the fitter off. With no
  // parent there is nothing to mark, and the count stays the same.
  lone->AddComponent<TextWidthLimiter>()->maxWidth = 10;
  const int before = engine::LayoutRebuilder::markCount();
  Frame();
  EXPECT_FALSE(f->enabled());
  EXPECT_EQ(engine::LayoutRebuilder::markCount(), before);
  // Both objects were created outside the canvas, so the test removes them itself.
  engine::Object::DestroyImmediate(bare);
  engine::Object::DestroyImmediate(lone);
}

TEST_F(PrefabHelpers, TheActiveSwitchAppliesTheToggleAtOnceAndFollowsItWhileEnabled) {
  auto toggleGo = Child("Toggle");
  auto toggle = toggleGo->AddComponent<engine::Toggle>();
  // A new toggle is on. It is turned off silently, so the switch has to read the state for itself
  // when it is enabled.
  toggle->SetIsOnWithoutNotify(false);
  auto on = Child("On");
  auto off = Child("Off");
  off->SetActive(false);
  auto holder = Child("Switch");
  // Inactive while the fields are set: on an active object the component would be enabled at once,
  // before it had a toggle to follow.
  holder->SetActive(false);
  auto sw = holder->AddComponent<ToggleActiveSwitch>();
  sw->toggle = toggle;
  // The null entry must be skipped and not stop the objects around it from being switched.
  sw->onObjects = {on, nullptr};
  sw->offObjects = {off};
  holder->SetActive(true);
  EXPECT_FALSE(on->activeSelf()) << "applied on enable, before any toggle event";
  EXPECT_TRUE(off->activeSelf());

  toggle->SetIsOn(true);
  EXPECT_TRUE(on->activeSelf());
  EXPECT_FALSE(off->activeSelf());

  // A copy subscribes on its own; disabling it leaves the original's subscription.
  auto copy = engine::Object::Instantiate(holder);
  EXPECT_EQ(toggle->onValueChanged.listenerCount(), 2);
  copy->SetActive(false);
  EXPECT_EQ(toggle->onValueChanged.listenerCount(), 1);
  toggle->SetIsOn(false);
  EXPECT_TRUE(off->activeSelf()) << "the original still follows";
  // Turned on again, so that On is active when the switch is disabled and a change it still
  // followed would be visible.
  toggle->SetIsOn(true);

  sw->SetEnabled(false);
  EXPECT_EQ(toggle->onValueChanged.listenerCount(), 0);
  toggle->SetIsOn(false);
  EXPECT_TRUE(on->activeSelf()) << "a disabled switch no longer follows";
}

// A prefab sets the switch's toggle and objects as paths from its own object; each instance follows its own toggle.
TEST_F(PrefabHelpers, TheActiveSwitchIsConfiguredByItsPrefab) {
  engine::RegisterUiComponents();
  RegisterInterfaceComponents();
  // The path "." is the object itself, whose Toggle the switch follows, and "On" and "Off" are its
  // children.
  auto asset = engine::SerializedAsset::Parse(R"({"kind": "prefab", "root": {"name": "Toggle",
      "components": [{"type": "RectTransform"}, {"type": "Toggle"},
                     {"type": "ToggleActiveSwitch", "fields": {"toggle": ".", "onObjects": ["On"], "offObjects": ["Off"]}}],
      "children": [{"name": "On"}, {"name": "Off"}]}})",
                                              "toggle.prefab");
  ASSERT_NE(asset, nullptr);
  auto first = asset->Instantiate(canvas->transform());
  auto second = asset->Instantiate(canvas->transform());
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  const auto shown = [](const engine::Ref<engine::GameObject>& root, const char* name) {
    return root->transform()->Find(name)->gameObject()->activeSelf();
  };
  // No toggle has been touched yet, so these states come from the switch being enabled in each new
  // instance.
  for (const auto& root : {first[0], second[0]}) {
    EXPECT_TRUE(shown(root, "On")) << "a toggle is on as built";
    EXPECT_FALSE(shown(root, "Off"));
  }
  first[0]->GetComponent<engine::Toggle>()->SetIsOn(false);
  EXPECT_FALSE(shown(first[0], "On"));
  EXPECT_TRUE(shown(first[0], "Off"));
  EXPECT_TRUE(shown(second[0], "On")) << "the other instance keeps its own toggle's state";
}

// A pose is the local position, rotation and scale of another transform. With the toggle, the
// target or a pose missing, the switch doesn't act on its own half of the setup but stays out
// entirely.
TEST_F(PrefabHelpers, TheTransformSwitchCopiesThePoseAndIgnoresTheToggleWithAReferenceMissing) {
  auto toggle = Child("Toggle")->AddComponent<engine::Toggle>();
  auto target = Child("Target")->transform();
  auto onPose = Child("OnPose")->transform();
  auto offPose = Child("OffPose")->transform();
  onPose->SetLocalPosition({1, 2, 3});
  onPose->SetLocalScale({2, 2, 2});
  onPose->SetLocalEulerAngles({0, 0, 90});
  offPose->SetLocalPosition({-5, 0, 0});

  auto holder = Child("Switch");
  // Kept inactive until all four references are set, as the switch needs them when it is enabled.
  holder->SetActive(false);
  auto sw = holder->AddComponent<ToggleTransformSwitch>();
  sw->toggle = toggle;
  sw->target = target;
  sw->onPose = onPose;
  sw->offPose = offPose;
  holder->SetActive(true);  // the toggle starts on
  EXPECT_EQ(target->localPosition(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(target->localScale(), (engine::Vector3{2, 2, 2}));
  // Compared with a tolerance, since the angles may be worked out from a stored rotation and not
  // come back exactly.
  EXPECT_NEAR(target->localEulerAngles().z, 90, 1e-3);
  toggle->SetIsOn(false);
  EXPECT_EQ(target->localPosition(), (engine::Vector3{-5, 0, 0}));
  // OffPose has the default scale, so the 2 copied from OnPose must go back to 1.
  EXPECT_EQ(target->localScale(), (engine::Vector3{1, 1, 1}));

  // Switching off first gives up the old subscription. Enabling again with a pose missing must not
  // make a new one.
  holder->SetActive(false);
  sw->offPose = nullptr;
  holder->SetActive(true);
  EXPECT_EQ(toggle->onValueChanged.listenerCount(), 0);
  // OnPose is still set, and the target still isn't moved to (1, 2, 3).
  toggle->SetIsOn(true);
  EXPECT_EQ(target->localPosition(), (engine::Vector3{-5, 0, 0})) << "ignored entirely";
}

// A relay target for the test: it returns a chosen object and counts the calls, so a call that was
// made can be told from one that was skipped.
class Answering final : public engine::Behaviour, public ICallRelayTarget {
 public:
  engine::Ref<engine::Object> answer;
  int calls = 0;
  engine::Ref<engine::Object> RelayCall() override {
    ++calls;
    return answer;
  }
  // The copy takes over the answer and the count as they stand.
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Answering>(*this); }
};

TEST_F(PrefabHelpers, TheCallRelayForwardsToTheTargetsRelayComponentAndCachesIt) {
  auto relay = Child("Relay")->AddComponent<ComponentCallRelay>();
  EXPECT_EQ(relay->GetTarget(), nullptr);
  EXPECT_EQ(relay->Invoke(), nullptr);

  // An object without a relay component gives null, and that miss isn't remembered: once Answering
  // is added to the same object, it is found.
  auto plain = Child("Plain");
  relay->target = plain->transform();
  EXPECT_EQ(relay->GetTarget(), nullptr) << "the target holds no relay component";
  EXPECT_EQ(relay->Invoke(), nullptr);

  auto answering = plain->AddComponent<Answering>();
  answering->answer = plain;
  relay->target = plain->transform();
  EXPECT_EQ(relay->GetTarget(), answering.get());
  EXPECT_EQ(relay->Invoke().get(), plain.get());
  EXPECT_EQ(answering->calls, 1);

  // The two methods treat a cleared target differently. GetTarget still returns the component it
  // found before, while Invoke checks the target first and calls nothing.
  relay->target = nullptr;
  EXPECT_EQ(relay->GetTarget(), answering.get()) << "cached";
  EXPECT_EQ(relay->Invoke(), nullptr) << "no target, no call";
  EXPECT_EQ(answering->calls, 1);
}

// Mode 0 leaves an axis alone, 1 takes the source's minimum size and 2 its preferred size, each
// plus the extra. The height is the minimum 12 + 20 = 32, and later the width is the preferred 60
// + 4 = 64.
TEST_F(PrefabHelpers, TheSourceFitterFollowsTheSourcesMinimumOrPreferredSizePlusItsExtra) {
  auto source = Child("Source");
  auto text = source->AddComponent<engine::Text>();
  text->fontSize = 20;
  text->SetText("abcdef");  // preferred 60 x 20
  auto element = source->AddComponent<engine::LayoutElement>();
  // Gives the source a minimum height of 12, different from its preferred 20, so the two modes
  // can't be mistaken for each other.
  element->minHeightValue = 12;
  auto frame = Child("Frame");
  engine::RectTransform::Of(frame)->SetSizeDelta({5, 5});
  auto fitter = frame->AddComponent<SourceSizeFitter>();
  fitter->source = text;
  fitter->verticalMode = 1;
  fitter->verticalExtra = 20;
  fitter->SetLayoutHorizontal();
  fitter->SetLayoutVertical();
  EXPECT_EQ(engine::RectTransform::Of(frame)->sizeDelta(), engine::Vector2(5, 32)) << "mode 0 leaves the width";

  fitter->horizontalMode = 2;
  fitter->horizontalExtra = 4;
  fitter->SetLayoutHorizontal();
  EXPECT_EQ(engine::RectTransform::Of(frame)->sizeDelta().x, 64);

  fitter->source = nullptr;
  // With the source still in use, the width would now be 60 + 100 = 160, so an unchanged 64 shows
  // that the call did nothing.
  fitter->horizontalExtra = 100;
  fitter->SetLayoutHorizontal();
  EXPECT_EQ(engine::RectTransform::Of(frame)->sizeDelta().x, 64) << "no source: nothing";
}

// The marks are counted step by step from before: enabling gives 1, the text's change 2 and
// disabling 3. After that, neither the old source nor a fitter without a source adds another.
TEST_F(PrefabHelpers, TheSourceFitterMarksItsRectWhileItsSourceChanges) {
  auto source = Child("Source");
  auto text = source->AddComponent<engine::Text>();
  auto frame = Child("Frame");
  // Inactive during the setup, so that being enabled is a step of its own and its mark can be
  // counted.
  frame->SetActive(false);
  auto fitter = frame->AddComponent<SourceSizeFitter>();
  fitter->source = text;
  fitter->horizontalMode = 2;
  auto rect = engine::RectTransform::Of(frame);
  const int before = engine::LayoutRebuilder::markCount();

  frame->SetActive(true);
  EXPECT_EQ(engine::LayoutRebuilder::markCount(), before + 1) << "enabling marks";
  text->SetText("abc");
  EXPECT_EQ(engine::LayoutRebuilder::markCount(), before + 2) << "the source's change marks";
  EXPECT_TRUE(engine::LayoutRebuilder::IsMarked(rect.get()));
  // Runs the layout pass by hand, without a frame, so that nothing else can change the size or the
  // count.
  engine::LayoutRebuilder::RebuildMarked();
  EXPECT_EQ(rect->sizeDelta().x, text->preferredWidth()) << "the pass sizes it";

  fitter->source = nullptr;  // reassigned while enabled: the old source is still left
  frame->SetActive(false);
  EXPECT_EQ(engine::LayoutRebuilder::markCount(), before + 3) << "disabling marks";
  // Changes the source that the fitter had joined at first. A subscription left on it would mark
  // the rect a fourth time.
  text->SetText("abcd");
  EXPECT_EQ(engine::LayoutRebuilder::markCount(), before + 3) << "no longer followed";

  auto bare = Child("Bare")->AddComponent<SourceSizeFitter>();
  // Switched off and on again so that both the disabling and the enabling path run without a
  // source.
  bare->SetEnabled(false);
  bare->SetEnabled(true);
  EXPECT_EQ(engine::LayoutRebuilder::markCount(), before + 3) << "without a source nothing is marked";
}

}  // namespace
}  // namespace kestrel::ui::testing
