/*
 * Drives interface objects through their public calls and the event system, and checks the
 * geometry, clicks and notices that come out. Trees are built under the fixture's 1920 x 1080
 * canvas, whose centre is the origin, so pointer positions can be read straight from the anchored
 * positions. Click counters are captured by reference and mostly add up over a whole test, so an
 * expected count includes the clicks before it. The groups cover rect layout, event routing with
 * masks and canvas groups, single controls, scrolling and cloning.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/ComponentRegistry.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiComponents.h"
#include "support/LogCapture.h"
#include "UiFixture.h"

namespace kestrel::engine::testing {
namespace {

using UiLayout = UiTest;

TEST_F(UiLayout, AnchorsPivotAndSizeGiveRectAndPosition) {
  Ref<GameObject> panel = Child("Panel", nullptr, {200, 100});
  Ref<GameObject> child = Child("Stretch", panel);
  auto rt = RectTransform::Of(child);
  rt->SetAnchors({0, 0}, {1, 1});
  // With stretched anchors the size is a difference from the anchored span: 200 - 20 = 180 and 100
  // - 10 = 90.
  rt->SetSizeDelta({-20, -10});
  EXPECT_EQ(rt->rect().width, 180);
  EXPECT_EQ(rt->rect().height, 90);

  // Top-right corner anchor, pivot at the corner, inset by (10, 5).
  Ref<GameObject> corner = Child("Corner", panel, {20, 20});
  auto ct = RectTransform::Of(corner);
  ct->SetAnchors({1, 1}, {1, 1});
  ct->SetPivot({1, 1});
  ct->SetAnchoredPosition({-10, -5});
  // The parent's corner is at (100, 50) from its centre; the inset takes it to (90, 45).
  EXPECT_EQ(corner->transform()->localPosition(), Vector3(90, 45, 0));
  // A rect is measured from the pivot, so a pivot at the top right puts the whole rect at negative
  // coordinates.
  EXPECT_EQ(ct->rect(), Rect(-20, -20, 20, 20));

  // A grandchild on the stretched child's right edge.
  Ref<GameObject> edge = Child("Edge", child, {10, 10});
  auto et = RectTransform::Of(edge);
  et->SetAnchors({1, 0.5f}, {1, 0.5f});
  // Half of the stretched child's 180.
  EXPECT_EQ(edge->transform()->localPosition(), Vector3(90, 0, 0));

  // Resizing the parent through its rect moves anchored children with it, and theirs.
  RectTransform::Of(panel)->SetSizeDelta({400, 100});
  // The new half width is 200, less the inset of 10. The grandchild follows too: its parent is now
  // 380 wide, so it sits at 190.
  EXPECT_EQ(corner->transform()->localPosition(), Vector3(190, 45, 0));
  EXPECT_EQ(rt->rect().width, 380);
  EXPECT_EQ(edge->transform()->localPosition(), Vector3(190, 0, 0));
  EXPECT_EQ(et->parentRect(), rt->rect());

  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
  EXPECT_EQ(rt->rect().width, 100);
  // The anchors span 400, so a width of 100 is stored as 100 - 400.
  EXPECT_EQ(rt->sizeDelta().x, -300);
}

TEST_F(UiLayout, WorldPointContainment) {
  Ref<GameObject> box = Child("Box", nullptr, {100, 50}, {300, 0});
  auto rt = RectTransform::Of(box);
  // The box covers x from 250 to 350 and y from -25 to 25. The points lie just inside or just
  // outside those edges, not on them.
  EXPECT_TRUE(rt->ContainsWorldPoint({300, 0}));
  EXPECT_TRUE(rt->ContainsWorldPoint({349, 24}));
  EXPECT_FALSE(rt->ContainsWorldPoint({351, 0}));
  EXPECT_FALSE(rt->ContainsWorldPoint({300, 26}));
}

using UiEvents = UiTest;

TEST_F(UiEvents, ButtonClickReachesItsHandlerOnce) {
  int clicks = 0;
  Ref<Button> b = MakeButton("Ok", clicks);
  EventSystem::Click(b->gameObject());
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiEvents, NoClickWhileNotTakingInput) {
  int clicks = 0;
  Ref<Button> b = MakeButton("Ok", clicks);
  Ref<GameObject> go = b->gameObject();

  // Each block switches off one condition and puts it back before the next, so a missing click has
  // a single cause.
  b->SetInteractable(false);
  EventSystem::Click(go);
  EXPECT_EQ(clicks, 0);
  b->SetInteractable(true);

  b->SetEnabled(false);
  EventSystem::Click(go);
  EXPECT_EQ(clicks, 0);
  b->SetEnabled(true);

  // A locked canvas group above the button.
  Ref<CanvasGroup> group = canvasObject->AddComponent<CanvasGroup>();
  group->interactable = false;
  EventSystem::Click(go);
  EXPECT_EQ(clicks, 0);
  group->SetEnabled(false);  // a disabled group has no say
  EventSystem::Click(go);
  EXPECT_EQ(clicks, 1);

  // The count stays at the 1 from the block before.
  go->SetActive(false);
  EventSystem::Click(go);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiEvents, ClickOnLabelClimbsToTheButton) {
  int clicks = 0;
  Ref<Button> b = MakeButton("Ok", clicks);
  Ref<GameObject> label = Child("Label", b->gameObject());
  label->AddComponent<Text>()->SetText("OK");
  // The label has no click handler of its own, so the click is passed up to the nearest parent
  // that has one.
  EventSystem::Click(label);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiEvents, ReleaseElsewhereOrAfterDragIsNoClick) {
  int clicks = 0;
  Ref<Button> a = MakeButton("A", clicks);
  int otherClicks = 0;
  Ref<Button> other = MakeButton("B", otherClicks, {300, 0});
  // The same event data goes to both calls and carries the press over to the release, which is how
  // the release finds the button that was pressed although it lands on another.
  PointerEventData data;
  EventSystem::PointerDown(a->gameObject(), data);
  EXPECT_TRUE(a->isPointerDown());
  EventSystem::PointerUp(other->gameObject(), data);
  EXPECT_FALSE(a->isPointerDown());
  EXPECT_EQ(clicks + otherClicks, 0);

  // The 40 units stay inside the 100-wide button, so it is the dragging and not leaving the button
  // that rules out a click.
  EventSystem::Drag(a->gameObject(), {0, 0}, {40, 0});
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiEvents, ThrowingListenerIsLoggedAndInputGoesOn) {
  int clicks = 0;
  Ref<Button> b = MakeButton("Ok", clicks);
  // Added after the counting listener, which therefore still runs on the first click. The second
  // click, with this one removed, brings the count to 2.
  int token = b->onClick.AddListener([] { throw std::runtime_error("listener failed"); });
  kestrel::testing::LogCapture log;
  EventSystem::Click(b->gameObject());
  EXPECT_EQ(log.Count(LogType::Exception, "listener failed"), 1u);
  EXPECT_TRUE(b->onClick.RemoveListener(token));
  EventSystem::Click(b->gameObject());
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiEvents, HitTestPicksTopmostGraphicThatTakesRaycasts) {
  int below = 0, above = 0;
  MakeButton("Below", below, {0, 0});
  Ref<Button> top = MakeButton("Above", above, {40, 0});  // later sibling: drawn on top
  // The lower button covers x from -50 to 50 and the upper one from -10 to 90, so 30 lies in both
  // and -40 only in the lower.
  EXPECT_TRUE(EventSystem::ClickAt({30, 0}));  // the overlap
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 0);
  EXPECT_TRUE(EventSystem::ClickAt({-40, 0}));  // only the lower one
  EXPECT_EQ(below, 1);

  // The upper button stays visible and active but lets the pointer through to the one below.
  top->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_TRUE(EventSystem::ClickAt({30, 0}));
  EXPECT_EQ(below, 2);
  EXPECT_EQ(above, 1);

  // Inside the canvas but over no graphic: the canvas itself takes no hit.
  EXPECT_FALSE(EventSystem::ClickAt({900, 500}));
  // A graphic that is not under a canvas takes no pointer.
  Ref<GameObject> loose = GameObject::Create("Loose");
  RectTransform::Of(loose);
  loose->AddComponent<Image>();
  // Compared with the loose object and not with null, because the lower button also covers this
  // point.
  EXPECT_FALSE(EventSystem::HitTest({0, 0}) == loose);
}

// Hits are looked for only in the trees that hold a canvas: a tree that gains
// one, by a canvas added or by moving under one, takes hits from then on.
TEST_F(UiEvents, TreesThatGainACanvasTakeHits) {
  int clicks = 0;
  // Gives the fixture's canvas a graphic that takes hits, placed away from the points asked about
  // below.
  MakeButton("Far", clicks, {-600, 0});
  auto looseGraphic = [](const std::string& name, Vector2 at) {
    Ref<GameObject> root = GameObject::Create(name);
    RectTransform::Of(root)->SetSizeDelta({100, 100});
    root->transform()->SetPosition({at.x, at.y, 0});
    root->AddComponent<Image>();
    return root;
  };
  Ref<GameObject> late = looseGraphic("Late", {600, 0});
  Ref<GameObject> moved = looseGraphic("Moved", {-300, 300});
  // Asked before either tree has a canvas, so an answer kept from this time would show up in the
  // checks that follow.
  EXPECT_EQ(EventSystem::HitTest({600, 0}), nullptr);
  EXPECT_EQ(EventSystem::HitTest({-300, 300}), nullptr);

  late->AddComponent<Canvas>();
  EXPECT_EQ(EventSystem::HitTest({600, 0}), late);
  // The world pose is kept, so the same point must now hit the object.
  moved->transform()->SetParent(canvasObject->transform(), true);
  EXPECT_EQ(EventSystem::HitTest({-300, 300}), moved);

  // A canvas in a tree made as a copy counts as well.
  Ref<GameObject> copy = Object::Instantiate(late);
  // Moved 400 up, clear of the original, whose rect reaches only 50 above its centre.
  copy->transform()->SetPosition({600, 400, 0});
  EXPECT_EQ(EventSystem::HitTest({600, 400}), copy);
}

/// A touch area: a maskable graphic that draws nothing.
class Pad final : public MaskableGraphic {
 public:
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new Pad(*this)); }
};

TEST_F(UiEvents, MasksClipTheHitsOfMaskableGraphicsBelowThem) {
  // A 100 x 100 viewport at the origin with a 200-wide touch area half outside it.
  Ref<GameObject> viewport = Child("Viewport", nullptr, {100, 100});
  Ref<RectMask2D> rectMask = viewport->AddComponent<RectMask2D>();
  Ref<GameObject> wide = Child("Wide", viewport, {200, 100}, {50, 0});
  Ref<Pad> pad = wide->AddComponent<Pad>();
  int clicks = 0;
  wide->AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
  // The viewport ends at x = 50 while the touch area runs from -50 to 150, so 20 is inside both
  // and 120 only in the touch area.
  EXPECT_TRUE(EventSystem::ClickAt({20, 0})) << "inside the mask";
  EXPECT_FALSE(EventSystem::ClickAt({120, 0})) << "outside the mask: clipped";
  EXPECT_EQ(clicks, 1);

  pad->maskable = false;
  EXPECT_TRUE(EventSystem::ClickAt({120, 0})) << "a graphic that is not maskable ignores masks";
  pad->maskable = true;
  // Stays disabled for the rest of the test, so any clipping below comes from the stencil mask
  // alone.
  rectMask->SetEnabled(false);
  EXPECT_TRUE(EventSystem::ClickAt({120, 0})) << "a disabled mask clips nothing";
  EXPECT_EQ(clicks, 3);

  // The stencil mask takes its shape from its own graphic and never clips that graphic.
  Ref<Mask> mask = viewport->AddComponent<Mask>();
  EXPECT_FALSE(mask->MaskEnabled()) << "no graphic of its own: it masks nothing";
  EXPECT_TRUE(EventSystem::ClickAt({120, 0}));
  // Adding a graphic to the mask's own object gives it a shape, and the point that was clicked
  // just before is now clipped.
  Ref<Pad> shape = viewport->AddComponent<Pad>();
  EXPECT_TRUE(mask->MaskEnabled());
  EXPECT_FALSE(EventSystem::ClickAt({120, 0}));
  EXPECT_FALSE(shape->IsClippedAt({0, 0}));
  EXPECT_EQ(clicks, 4);
}

TEST_F(UiEvents, MasksAndTheMaskableBaseAreKnownByNameForPrefabs) {
  // Fills the registry, so it has to come before the lookups by name.
  RegisterUiComponents();
  for (const char* name : {"RectMask2D", "Mask", "MaskableGraphic"}) {
    EXPECT_NE(ComponentRegistry::Find(name), nullptr) << name;
  }
  std::unique_ptr<Component> mask = ComponentRegistry::Create("Mask");
  EXPECT_NE(dynamic_cast<Mask*>(mask.get()), nullptr);
  Ref<Pad> pad = Child("P")->AddComponent<Pad>();
  // The entry also accepts derived types: Pad is found through its base class.
  EXPECT_TRUE(ComponentRegistry::Find("MaskableGraphic")->isInstance(pad.get()));
}

using UiControls = UiTest;

TEST_F(UiControls, ToggleGroupKeepsOneOn) {
  Ref<ToggleGroup> group = canvasObject->AddComponent<ToggleGroup>();
  Ref<Toggle> a = Child("A")->AddComponent<Toggle>();
  Ref<Toggle> b = Child("B")->AddComponent<Toggle>();
  a->SetGroup(group);
  b->SetGroup(group);  // joins on: a turns off
  EXPECT_FALSE(a->isOn());
  EXPECT_TRUE(b->isOn());

  // Listening starts only after the joining above, so that switch is not recorded.
  std::vector<bool> seen;
  a->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
  EventSystem::Click(a->gameObject());
  EXPECT_TRUE(a->isOn());
  EXPECT_FALSE(b->isOn());
  EventSystem::Click(a->gameObject());  // the last one on stays on
  EXPECT_TRUE(a->isOn());
  // One entry: the second click is refused without a notice.
  EXPECT_EQ(seen, std::vector<bool>{true});

  group->allowSwitchOff = true;
  a->SetIsOn(false);
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(UiControls, InputFieldValidatesAndNotifiesChanges) {
  Ref<GameObject> go = Child("Input");
  Ref<InputField> input = go->AddComponent<InputField>();
  input->textComponent = Child("Text", go)->AddComponent<Text>();
  std::vector<std::string> changes, ends;
  input->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
  input->onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });

  input->characterLimit = 3;
  // Five code points are cut to three, which are four bytes since the accented letter takes two.
  // Cutting by bytes would lose the l.
  input->SetText("h\xC3\xA9llo");  // the limit counts code points
  EXPECT_EQ(input->text(), "h\xC3\xA9l");
  EXPECT_EQ(input->textComponent->text(), "h\xC3\xA9l");
  input->SetText("h\xC3\xA9l");  // unchanged: no notice
  EXPECT_EQ(changes.size(), 1u);

  // Zero means no limit, which lets the four characters below through.
  input->characterLimit = 0;
  input->contentType = InputField::ContentType::IntegerNumber;
  // The letter and the point are dropped and the rest is kept, so the text becomes a whole number
  // and is not refused.
  input->SetText("-1a2.5");
  EXPECT_EQ(input->text(), "-125");

  EventSystem::Click(go);
  EXPECT_TRUE(input->isFocused());
  // Leaving the field reports the final text once, after validation.
  input->DeactivateInputField();
  EXPECT_EQ(ends, std::vector<std::string>{"-125"});
}

TEST_F(UiControls, GraphicStateAndTextMetrics) {
  Ref<GameObject> go = Child("G");
  Ref<Image> image = go->AddComponent<Image>();
  image->SetFillAmount(1.5f);
  EXPECT_EQ(image->fillAmount(), 1.0f);
  image->SetFillAmount(-1);
  EXPECT_EQ(image->fillAmount(), 0.0f);
  Sprite sprite("icon", {0, 0, 64, 32});
  image->SetSprite(&sprite);
  image->SetNativeSize();
  EXPECT_EQ(RectTransform::Of(go)->rect().size(), Vector2(64, 32));

  image->SetColor({1, 1, 1, 0.5f});
  Ref<CanvasGroup> group = canvasObject->AddComponent<CanvasGroup>();
  group->SetAlpha(0.5f);
  // The colour's alpha and the group's are multiplied: 0.5 * 0.5.
  EXPECT_FLOAT_EQ(image->visibleAlpha(), 0.25f);
  group->SetAlpha(7);
  EXPECT_EQ(group->alpha(), 1.0f);

  Ref<Text> text = Child("T")->AddComponent<Text>();
  text->fontSize = 20;
  EXPECT_EQ(text->preferredWidth(), 0);
  // The widest line counts, measured in code points: the second line has four of them in six
  // bytes.
  text->SetText("ab\n\xC3\xA9t\xC3\xA9!");
  EXPECT_EQ(text->preferredWidth(), 40);   // 4 code points * 10
  EXPECT_EQ(text->preferredHeight(), 40);  // 2 lines * 20
}

class ScrollFixture : public UiTest {
 protected:
  ScrollFixture() {
    view = Child("Scroll", nullptr, {200, 100});
    scroll = view->AddComponent<ScrollRect>();
    Ref<GameObject> c = Child("Content", view, {600, 300});
    content = RectTransform::Of(c);
    // With the pivot at the content's bottom left, its anchored position is directly the offset of
    // that corner from the view's centre.
    content->SetPivot({0, 0});
    content->SetAnchoredPosition({-100, -50});  // bottom-left at the view's bottom-left
    scroll->content = content;
  }
  Ref<GameObject> view;
  Ref<ScrollRect> scroll;
  Ref<RectTransform> content;
};

TEST_F(ScrollFixture, NormalizedPositionMapsToContentOffset) {
  EXPECT_EQ(scroll->normalizedPosition(), Vector2(0, 0));
  scroll->SetNormalizedPosition({1, 0.5f});
  // From the start at (-100, -50) the content moves by 1 * 400 and 0.5 * 200 to the left and down.
  EXPECT_EQ(content->anchoredPosition(), Vector2(-500, -150));  // hidden 400 x 200
  EXPECT_EQ(scroll->normalizedPosition(), Vector2(1, 0.5f));
  scroll->SetNormalizedPosition({2, -1});  // clamped
  EXPECT_EQ(scroll->normalizedPosition(), Vector2(1, 0));
}

TEST_F(ScrollFixture, DragMovesContentWithinBounds) {
  int changes = 0;
  scroll->onValueChanged.AddListener([&](Vector2) { ++changes; });
  scroll->vertical = false;
  // Made in two moves, hence the two notices. Only x follows, as vertical scrolling is off, and
  // 100 of the hidden 400 gives 0.25.
  EventSystem::Drag(view, {0, 0}, {-100, -100}, 2);
  EXPECT_EQ(content->anchoredPosition(), Vector2(-200, -50));
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.25f);
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(scroll->dragging());
  // Far past the end, where the content stops at its bound.
  EventSystem::Drag(view, {0, 0}, {-5000, 0});
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 1.0f);
}

TEST_F(UiEvents, ClonedTreeRemapsReferencesAndDropsListeners) {
  int clicks = 0;
  Ref<Button> b = MakeButton("Ok", clicks);
  // A reference within the tree being copied: the copy must point to its own image, not to the
  // original's.
  b->targetGraphic = b->gameObject()->GetComponent<Image>();
  Ref<GameObject> copy = Object::Instantiate(b->gameObject());
  Ref<Button> cb = copy->GetComponent<Button>();
  ASSERT_TRUE(cb);
  EXPECT_EQ(cb->targetGraphic, copy->GetComponent<Image>());
  EXPECT_EQ(cb->onClick.listenerCount(), 0);
  // The listener holds a reference to the test's counter, so a copied listener would raise it
  // here.
  EventSystem::Click(copy);
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace kestrel::engine::testing
