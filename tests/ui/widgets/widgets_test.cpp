// The countdown button over real frames, the frame graphic's mesh and the
// entry slot widget's bindings.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/CollectionErrors.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Selectable.h"
#include "script/LuaEnv.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "ui/ItemIdView.h"
#include "ui/PointerEventListener.h"
#include "ui/widgets/CountdownButton.h"
#include "ui/widgets/EntrySlotWidget.h"
#include "ui/widgets/FrameGraphic.h"
#include "ui/widgets/WidgetsBinding.h"
#include "../UiTestBase.h"

namespace kestrel::ui {
namespace {

using engine::Ref;

// The fixture builds a button whose fill image and count label sit under the path constants of
// CountdownButton, so the countdown can find its parts by itself. Tests then start it with StartOn
// and move time with Frame. In StartOn the first flag inverts the fill, the third switches colours
// while counting, the fourth chooses real time over game time, and the last value is the length of
// one interval in seconds.
class CountdownButtonTest : public testing::UiTestBase {
 protected:
  CountdownButtonTest() {
    go = Child("Button");
    go->AddComponent<engine::Image>();
    button = go->AddComponent<engine::Button>();
    fill = Child(CountdownButton::kFillPath, go)->AddComponent<engine::Image>();
    label = Child(CountdownButton::kCountPath, go)->AddComponent<engine::Text>();
    // A known text lets a test tell a label that was never touched from one that the countdown
    // wrote or cleared.
    label->SetText("scene");
  }
  // The time scale is global. A test that stops while the game is paused would otherwise leave it
  // at 0 for the next one.
  ~CountdownButtonTest() override { engine::Time::SetTimeScale(1); }
  Ref<engine::GameObject> go;
  Ref<engine::Button> button;
  Ref<engine::Image> fill;
  Ref<engine::Text> label;
};

TEST_F(CountdownButtonTest, CountsThreeIntervalsThenFinishesTheFrameAfter) {
  Ref<CountdownButton> c = CountdownButton::StartOn(go, false, false, false, true, 2.0f);
  int finished = 0;
  c->onFinished = [&] { ++finished; };
  // Three intervals of 2 s make 6 s, which the twelve frames of 0.5 s below use up exactly.
  c->SetCount(3);
  EXPECT_EQ(label->text(), "");  // nothing computed before the first frame
  std::vector<std::string> shown;
  std::vector<float> fills;
  for (int i = 0; i < 12; ++i) {  // 0.5 s frames: 6 s
    Frame(0.5);
    // Only changes of the label are kept, so twelve frames shrink to the sequence 3, 2, 1.
    if (shown.empty() || shown.back() != label->text()) shown.push_back(label->text());
    fills.push_back(fill->fillAmount());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
  // Full to empty within each interval.
  EXPECT_FLOAT_EQ(fills[0], 0.75f);
  // 1.5 s of the 2 s have passed, so 1 - 0.75 = 0.25 is left. The entry two places on is 0.5 s
  // into the second interval and back at 0.75.
  EXPECT_FLOAT_EQ(fills[2], 0.25f);
  EXPECT_FLOAT_EQ(fills[4], 0.75f);
  // Finishing takes two frames. The last tick only sets kFinished, with the component still
  // enabled and the callback not yet run. The next frame calls onFinished, disables the component
  // and returns it to kIdle.
  EXPECT_EQ(c->state(), CountdownButton::kFinished);
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(c->enabled());
  Frame(0.5);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(c->enabled());
  EXPECT_EQ(c->state(), CountdownButton::kIdle);
  // The count ends one below zero, so the label has to be blanked for it instead of showing the
  // number.
  EXPECT_EQ(c->remaining, -1);
  EXPECT_EQ(label->text(), "");  // not "-1"
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f);
}

TEST_F(CountdownButtonTest, InvertedFillRunsFromEmptyToFull) {
  Ref<CountdownButton> c = CountdownButton::StartOn(go, true, false, false, true, 2.0f);
  Frame(0.5);
  // Inverted, the fill is the elapsed share: 0.5 / 2 = 0.25, then 1.5 / 2 = 0.75 after the next
  // frame.
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.25f);
  Frame(1.0);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.75f);
  // The fill direction follows invert and reverse.
  c->SetReverse(true);
  // With invert on, the fill runs clockwise exactly when reverse is on as well.
  EXPECT_TRUE(fill->fillClockwise);
  c->SetReverse(false);
  EXPECT_FALSE(fill->fillClockwise);
}

TEST_F(CountdownButtonTest, PressesReachTheirCallbackOnlyWhenNotCounting) {
  Ref<CountdownButton> c = CountdownButton::StartOn(go, false, false, false, true, 1.0f);
  int clicks = 0, downs = 0;
  c->onClick = [&] { ++clicks; };
  c->onDown = [&](engine::PointerEventData&) { ++downs; };
  // The test adds no listener itself; the countdown must have put one on the button's object for
  // pointer presses to reach it.
  Ref<PointerEventListener> listener = go->GetComponent<PointerEventListener>();
  ASSERT_TRUE(listener);
  engine::PointerEventData e;
  // triggerKind chooses which event counts as a press. It can be changed at any time, so one
  // countdown serves for both kinds here.
  c->triggerKind = CountdownButton::kTriggerButton;
  button->onClick.Invoke();
  c->triggerKind = CountdownButton::kTriggerDown;
  listener->OnPointerDown(e);
  // Both counters only go up, so a sum of 0 proves that neither callback ran.
  EXPECT_EQ(clicks + downs, 0);

  CountdownButton::FinishOn(go);
  EXPECT_FALSE(c->IsCounting());
  // The kind is still kTriggerDown, so the down event counts and the up event after it is ignored.
  // The click needs the kind switched back first.
  listener->OnPointerDown(e);
  listener->OnPointerUp(e);  // another kind
  c->triggerKind = CountdownButton::kTriggerButton;
  button->onClick.Invoke();
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(CountdownButtonTest, BadCountsAndDisabledButtonsRaise) {
  Ref<CountdownButton> c = CountdownButton::StartOn(go, false, false, false, true, 1.0f);
  EXPECT_THROW(c->SetCount(0), std::invalid_argument);
  EXPECT_THROW(c->SetCount(-2), std::invalid_argument);
  c->SetEnabled(false);
  // The count itself is valid here; the call is refused because the component is disabled.
  EXPECT_THROW(c->SetCount(2), InvalidOperationError);
  EXPECT_THROW(CountdownButton::StartOn(nullptr, false, false, false, true, 1.0f), ArgumentNullError);
}

TEST_F(CountdownButtonTest, GameTimeCountdownHoldsWhileTheGameIsPaused) {
  Ref<CountdownButton> c = CountdownButton::StartOn(go, false, false, false, false, 1.0f);
  c->SetCount(2);
  Frame(0.5);
  EXPECT_EQ(label->text(), "2");
  engine::Time::SetTimeScale(0);
  // Ten frames of 0.5 s are 5 s of real time, more than the 1.5 s still to run, so a countdown on
  // the wrong clock would end here.
  for (int i = 0; i < 10; ++i) Frame(0.5);
  EXPECT_EQ(label->text(), "2");
  EXPECT_TRUE(c->IsCounting());
  engine::Time::SetTimeScale(1);
  // Eight frames of 0.25 s give 2 s of game time, enough for the 1.5 s left.
  for (int i = 0; i < 8; ++i) Frame(0.25);
  EXPECT_FALSE(c->IsCounting());
}

TEST_F(CountdownButtonTest, AnIntervalOfZeroEndsInTheFirstTick) {
  Ref<CountdownButton> c = CountdownButton::StartOn(go, false, false, false, true, 0.0f);
  int finished = 0;
  c->onFinished = [&] { ++finished; };
  Frame(0.1);
  // With no length to divide the time by, the countdown must go straight to kFinished. The
  // callback still waits for the following frame, as with any other interval.
  EXPECT_EQ(c->state(), CountdownButton::kFinished);
  Frame(0.1);
  EXPECT_EQ(finished, 1);
}

TEST_F(CountdownButtonTest, ColoursSwitchWhileCountingAndCheckFinishedEndsARunOutCountdown) {
  Ref<engine::Image> own = go->GetComponent<engine::Image>();
  Ref<CountdownButton> c = CountdownButton::StartOn(go, false, false, true, true, 1.0f);
  // The counting alpha goes on both the button's own image and the label as soon as the countdown
  // starts.
  EXPECT_FLOAT_EQ(own->color().a, CountdownButton::kCountingAlpha);
  EXPECT_FLOAT_EQ(label->color().a, CountdownButton::kCountingAlpha);
  c->CheckFinishedIfCounting();  // time left: nothing
  EXPECT_TRUE(c->IsCounting());
  go->SetActive(false);
  // The clock moves 3 s without a frame while the object is inactive, so the 1 s countdown has run
  // out but no tick has noticed it.
  clock->AdvanceSeconds(3);
  go->SetActive(true);
  int finished = 0;
  c->onFinished = [&] { ++finished; };
  // Here the finish happens inside the call: onFinished runs and the colour returns without
  // waiting for a frame.
  c->CheckFinishedIfCounting();
  EXPECT_EQ(finished, 1);
  EXPECT_FLOAT_EQ(own->color().a, 1.0f);
}

TEST_F(CountdownButtonTest, ScriptsStartAndFinishACountdown) {
  script::LuaEnv env;
  OpenWidgetsBinding(env.State());
  script::binding::Stack<Ref<engine::GameObject>>::Push(env.State(), go);
  lua_setglobal(env.State(), "Target");
  // pcall turns the exception from SetCount(0) into a false and a message, which must say that the
  // count has to be above 0. FinishOn runs the Lua callback at once, so Finished is already 1 when
  // the chunk returns.
  script::LuaArgs r = env.DoString(R"(
    local c = CountdownButton.StartOn(Target, false, false, false, true, 2.0)
    c:SetCount(3)
    local ok, err = pcall(function() c:SetCount(0) end)
    Finished = 0
    c:SetOnFinished(function() Finished = Finished + 1 end)
    local counting = c:IsCounting()
    CountdownButton.FinishOn(Target)
    return counting, ok, tostring(err), Finished, c.State, c.enabled
  )",
                                   "=widgets");
  ASSERT_EQ(r.size(), 6u);
  EXPECT_TRUE(r[0].AsBoolean());
  EXPECT_FALSE(r[1].AsBoolean());
  EXPECT_NE(r[2].AsString().find("above 0"), std::string::npos) << r[2].AsString();
  EXPECT_EQ(r[3].AsInteger(), 1);
  EXPECT_EQ(r[4].AsInteger(), CountdownButton::kIdle);
  EXPECT_FALSE(r[5].AsBoolean());
}

// A panel made from a prefab copies a button that may already be awake: the
// copy must take its own object's presses and show on its own parts.
TEST_F(CountdownButtonTest, ACopyOfAButtonInUseTakesItsOwnPressesAndShowsOnItsOwnParts) {
  Ref<CountdownButton> original = go->AddComponent<CountdownButton>();
  // The label is found when the component is added, before any StartOn. The button is therefore
  // already wired to its own parts when it is copied below.
  ASSERT_EQ(original->countLabel, label);
  original->triggerKind = CountdownButton::kTriggerButton;
  int originalClicks = 0, copyClicks = 0;
  original->onClick = [&] { ++originalClicks; };
  Ref<engine::GameObject> copyObject = engine::Object::Instantiate(go);
  Ref<CountdownButton> copy = copyObject->GetComponent<CountdownButton>();
  ASSERT_TRUE(copy);
  copy->onClick = [&] { ++copyClicks; };
  // Only the copy's button is pressed. Had the copy kept the original's links, the press would be
  // lost or counted for the original.
  copyObject->GetComponent<engine::Button>()->onClick.Invoke();
  EXPECT_EQ(copyClicks, 1);
  EXPECT_EQ(originalClicks, 0);

  CountdownButton::StartOn(copyObject, false, false, false, true, 1.0f)->SetCount(2);
  Frame(0.25);
  Ref<engine::Text> copyLabel = copyObject->transform()->Find(CountdownButton::kCountPath)->gameObject()->GetComponent<engine::Text>();
  EXPECT_EQ(copy->countLabel, copyLabel);
  EXPECT_EQ(copyLabel->text(), "2");
  EXPECT_EQ(label->text(), "scene") << "the original's label is not the copy's";
}

TEST_F(CountdownButtonTest, ScriptsSetAnItemViewsId) {
  script::LuaEnv env;
  OpenWidgetsBinding(env.State());
  Ref<ItemIdView> view = go->AddComponent<ItemIdView>();
  // The view writes its level through this label and the text on it, so both are linked by hand
  // before the script sets an id.
  view->LevelLabel = Child("Level", go)->AddComponent<ItemLevelLabel>();
  view->LevelLabel->LevelText = view->LevelLabel->gameObject()->AddComponent<engine::Text>();
  script::binding::Stack<Ref<ItemIdView>>::Push(env.State(), view);
  lua_setglobal(env.State(), "View");
  env.DoString("View:SetId(12004)", "=itemview");
  // Id 12004 gives level 4, shown after the label's fixed prefix.
  EXPECT_EQ(view->LevelLabel->LevelText->text(), std::string(ItemLevelLabel::kPrefix) + "4");
}

class FrameGraphicTest : public testing::UiTestBase {};

TEST_F(FrameGraphicTest, FourStripsOutsideTheRectangle) {
  Ref<engine::GameObject> go = Child("Frame");
  auto rt = engine::RectTransform::Of(go);
  // With the pivot in the lower left corner the rectangle runs from (0, 0) to (100, 50), which
  // keeps the expected corners easy to read.
  rt->SetPivot({0, 0});
  rt->SetSizeDelta({100, 50});
  Ref<FrameGraphic> frame = go->AddComponent<FrameGraphic>();
  ASSERT_EQ(frame->GetPixelAdjustedRect(), (engine::Rect{0, 0, 100, 50}));
  engine::VertexHelper vh;
  vh.AddVert({}, {}, {});  // cleared first
  frame->OnPopulateMesh(vh);
  // Four strips of four vertices make 16, and two triangles each make 4 × 6 = 24 indices. A count
  // of 17 would mean that the vertex added above was kept.
  ASSERT_EQ(vh.currentVertCount(), 16);
  EXPECT_EQ(vh.currentIndexCount(), 24);
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (const engine::UIVertex& v : vh.vertices()) {
    minX = std::min(minX, v.position.x), minY = std::min(minY, v.position.y);
    maxX = std::max(maxX, v.position.x), maxY = std::max(maxY, v.position.y);
    EXPECT_EQ(v.uv0, (engine::Vector2{0, 0}));  // no sprite
    EXPECT_EQ(v.color, engine::Color32(255, 255, 255, 255));
  }
  // The default border is 5 wide and lies wholly outside, so 0 to 100 becomes -5 to 105 and 0 to
  // 50 becomes -5 to 55.
  EXPECT_EQ((engine::Vector4{minX, minY, maxX, maxY}), (engine::Vector4{-5, -5, 105, 55}));
  // No vertex lies strictly inside the rectangle.
  for (const engine::UIVertex& v : vh.vertices())
    EXPECT_FALSE(v.position.x > 0 && v.position.x < 100 && v.position.y > 0 && v.position.y < 50);
  // The first quad is the left strip, its triangles (0, 1, 2) and (2, 3, 0).
  EXPECT_EQ(vh.vertices()[1].position, (engine::Vector3{-5, 55, 0}));
  EXPECT_EQ(std::vector<int>(vh.indices().begin(), vh.indices().begin() + 6), (std::vector<int>{0, 1, 2, 2, 3, 0}));
  // Index 12 opens the third quad, whose first vertex is 2 × 4 = 8.
  EXPECT_EQ(vh.indices()[12], 8);

  // A sprite gives its outer UV corners; width 0 still gives 16 vertices.
  auto sprite = std::make_unique<engine::Sprite>("s");
  sprite->SetOuterUV({0.25f, 0.5f, 0.75f, 1.0f});
  frame->SetSprite(Ref<engine::Sprite>(sprite.get()));
  frame->borderWidth = 0;
  frame->OnPopulateMesh(vh);
  EXPECT_EQ(vh.currentVertCount(), 16);
  // Vertices 0 and 2 are opposite corners of a strip, so they carry the lower and upper ends of
  // the sprite's outer UV.
  EXPECT_EQ(vh.vertices()[0].uv0, (engine::Vector2{0.25f, 0.5f}));
  EXPECT_EQ(vh.vertices()[2].uv0, (engine::Vector2{0.75f, 1.0f}));
}

class EntrySlotTest : public testing::UiTestBase {
 protected:
  // Builds a slot with every part but the extra one. The icon sits one level deeper than the
  // others, so the widget has to search by name below the direct children; A and B under State
  // become childA and childB.
  Ref<engine::GameObject> Slot() {
    Ref<engine::GameObject> root = Child("Slot");
    Child(EntrySlotWidget::kIconName, Child("Deep", root))->AddComponent<engine::Image>();
    Child(EntrySlotWidget::kMarkerName, root)->AddComponent<engine::Image>();
    Child(EntrySlotWidget::kLabelName, root)->AddComponent<engine::Text>();
    Ref<engine::GameObject> state = Child("State", root);
    Child("A", state);
    Child("B", state);
    return root;
  }
};

TEST_F(EntrySlotTest, NewWidgetHidesLabelMarkerAndStateChildren) {
  EntrySlotWidget w(Slot());
  ASSERT_TRUE(w.icon && w.marker && w.label && w.childA && w.childB);
  EXPECT_FALSE(w.label->enabled());
  EXPECT_FALSE(w.marker->enabled());
  EXPECT_FALSE(w.childA->activeSelf());
  EXPECT_FALSE(w.childB->activeSelf());
  w.SetLabel("7");
  w.SetLabelEnabled(true);
  w.SetChildAActive(true);
  // Setting the same state twice must leave the child active, not toggle it.
  w.SetChildAActive(true);
  EXPECT_EQ(w.label->text(), "7");
  EXPECT_TRUE(w.childA->activeSelf());
  EXPECT_FALSE(w.extra);
}

TEST_F(EntrySlotTest, MissingElementsRaiseWhenUsed) {
  EXPECT_THROW(EntrySlotWidget(nullptr), ArgumentNullError);
  Ref<engine::GameObject> bare = Child("Bare");
  // The braces matter: with round brackets this statement would declare a variable called bare
  // instead of building a widget from it.
  EXPECT_THROW(EntrySlotWidget{bare}, NullReferenceError);
  Ref<engine::GameObject> slot = Slot();
  Child(EntrySlotWidget::kExtraName, slot)->AddComponent<engine::Image>();
  // With the flag set the widget also takes up the extra image that was added to the slot.
  EntrySlotWidget w(slot, true);
  EXPECT_TRUE(w.extra);
}

}  // namespace
}  // namespace kestrel::ui
