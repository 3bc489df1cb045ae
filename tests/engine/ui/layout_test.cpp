// Layout sizes read from an object's elements, the rebuild pass over layout
// controllers, dirty-layout callbacks and screen points in a rect's space.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Scrollbar.h"
#include "UiFixture.h"

namespace kestrel::engine::testing {
namespace {

// Both queues are static and outlive a test. They are emptied before the test and again in this
// destructor, which runs ahead of the base fixture's, so no mark or registration is carried into
// the next test.
class LayoutTest : public UiTest {
 protected:
  LayoutTest() {
    LayoutRebuilder::Reset();
    CanvasUpdateRegistry::Reset();
  }
  ~LayoutTest() override {
    LayoutRebuilder::Reset();
    CanvasUpdateRegistry::Reset();
  }
};

TEST_F(LayoutTest, SizesComeFromTheHighestPriorityElementWithAnOpinion) {
  auto go = Child("Label");
  auto rect = RectTransform::Of(go);
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(rect), 0) << "no elements";
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(nullptr), 0);

  auto text = go->AddComponent<Text>();
  // Each character is half the font size wide: 4 * 10 = 40, and one line is 20 high.
  text->fontSize = 20;
  text->SetText("abcd");  // 40 x 20
  EXPECT_EQ(LayoutUtility::GetMinWidth(rect), 0);
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(rect), 40);
  EXPECT_EQ(LayoutUtility::GetPreferredHeight(rect), 20);

  auto element = go->AddComponent<LayoutElement>();
  element->preferredWidthValue = 15;  // priority 1 beats the text's 0
  // The element states no preferred height, so the text's 20 is still the one found, and is then
  // raised to this minimum of 30.
  element->minHeightValue = 30;
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(rect), 15);
  EXPECT_EQ(LayoutUtility::GetPreferredHeight(rect), 30) << "never below the minimum";
  EXPECT_EQ(LayoutUtility::GetMinHeight(rect), 30);

  auto second = go->AddComponent<LayoutElement>();
  second->preferredWidthValue = 25;  // same priority: the larger wins
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(rect), 25);
  // Switching the elements off one by one peels back the answers: 25, then 15 from the first
  // element, then the text's own 40.
  second->SetEnabled(false);
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(rect), 15) << "a disabled element has no say";
  element->SetEnabled(false);
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(rect), 40);
}

TEST_F(LayoutTest, AnImageIsAsLargeAsItsSprite) {
  auto go = Child("Icon");
  auto image = go->AddComponent<Image>();
  // Without a sprite there is nothing to measure.
  EXPECT_EQ(LayoutUtility::GetPreferredSize(RectTransform::Of(go), RectTransform::Axis::Horizontal), 0);
  auto sprite = std::make_unique<Sprite>("icon", Rect{0, 0, 64, 32});
  image->SetSprite(Ref<Sprite>(sprite.get()));
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(RectTransform::Of(go)), 64);
  EXPECT_EQ(LayoutUtility::GetPreferredHeight(RectTransform::Of(go)), 32);
  // The unique_ptr frees the sprite when the test ends, while the image lives on in the fixture's
  // tree, so the image lets go of it first.
  image->SetSprite(nullptr);
}

// Records the order in which the pass asks it.
class RecordingController final : public Behaviour, public ILayoutController {
 public:
  // Borrowed from the test, and to be set before a pass reaches the controller, since both methods
  // write through it unchecked. A clone shares the same log.
  std::vector<std::string>* log = nullptr;
  void SetLayoutHorizontal() override { log->push_back(name() + ":h"); }
  void SetLayoutVertical() override { log->push_back(name() + ":v"); }
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new RecordingController(*this)); }
};

TEST_F(LayoutTest, ThePassSizesEveryWidthBeforeAnyHeight) {
  std::vector<std::string> log;
  auto parent = Child("Parent");
  auto child = Child("Child", parent);
  parent->AddComponent<RecordingController>()->log = &log;
  child->AddComponent<RecordingController>()->log = &log;
  // Only the parent is marked. The child is reached by the walk down from it, once for widths and
  // once for heights, because a height can depend on a width that is already settled.
  LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(parent));
  LayoutRebuilder::RebuildMarked();
  EXPECT_EQ(log, (std::vector<std::string>{"Parent:h", "Child:h", "Parent:v", "Child:v"}));
  log.clear();
  LayoutRebuilder::RebuildMarked();
  EXPECT_TRUE(log.empty()) << "the queue is spent";
  // Forcing the child lays out its own subtree at once, without the queue and without asking the
  // parent.
  LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(child));
  EXPECT_EQ(log, (std::vector<std::string>{"Child:h", "Child:v"}));
}

TEST_F(LayoutTest, AFitterTakesTheMinimumOrPreferredSize) {
  auto go = Child("Label", nullptr, {100, 100});
  auto text = go->AddComponent<Text>();
  text->fontSize = 20;
  text->SetText("abcdef");  // 60 x 20
  auto element = go->AddComponent<LayoutElement>();
  element->minHeightValue = 8;
  element->priority = 0;  // level with the text: each property takes the larger value
  auto fitter = go->AddComponent<ContentSizeFitter>();
  fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  fitter->verticalFit = ContentSizeFitter::FitMode::MinSize;
  // The width takes the preferred 6 * 10 = 60. The height takes the larger minimum, the element's
  // 8 over the text's 0, and not the text's preferred 20.
  fitter->Fit();
  EXPECT_EQ(RectTransform::Of(go)->sizeDelta(), Vector2(60, 8));
  fitter->SetEnabled(false);
  text->SetText("ab");
  // The shorter text would give a width of 20, so the 60 that stays shows that the disabled fitter
  // did not run.
  fitter->Fit();
  EXPECT_EQ(RectTransform::Of(go)->sizeDelta().x, 60) << "disabled: nothing";
}

TEST_F(LayoutTest, DirtyLayoutCallbacksFollowTextAndSpriteChangesUntilRemoved) {
  auto go = Child("Label");
  auto text = go->AddComponent<Text>();
  int calls = 0;
  // The token is the only handle for removing the callback again.
  const int token = text->RegisterDirtyLayoutCallback([&] { ++calls; });
  text->SetText("a");
  text->SetText("a");
  EXPECT_EQ(calls, 1) << "the same text changes nothing";
  text->SetText("b");
  EXPECT_EQ(calls, 2);

  // The copy's text changes without reaching the counter. Had the callback been copied, the count
  // would be 3.
  auto copy = Object::Instantiate(go);
  copy->GetComponent<Text>()->SetText("other");
  EXPECT_EQ(calls, 2) << "a copy starts without callbacks";

  text->UnregisterDirtyLayoutCallback(token);
  text->SetText("c");
  EXPECT_EQ(calls, 2);

  // A callback that removes itself while running leaves the others running.
  int other = 0;
  // Declared before the lambda that reads it, because the token is known only once registering
  // returns. The lambda captures it by reference and first runs on the next text change, when it
  // is set.
  int self = 0;
  self = text->RegisterDirtyLayoutCallback([&] { text->UnregisterDirtyLayoutCallback(self); });
  text->RegisterDirtyLayoutCallback([&] { ++other; });
  text->SetText("d");
  text->SetText("e");
  // The first change runs both callbacks and removes one in the middle of the run; the second runs
  // the one left. A loop upset by the removal would skip it the first time and end at 1.
  EXPECT_EQ(other, 2);

  auto image = Child("Icon")->AddComponent<Image>();
  int imageCalls = 0;
  image->RegisterDirtyLayoutCallback([&] { ++imageCalls; });
  auto sprite = std::make_unique<Sprite>("s");
  image->SetSprite(Ref<Sprite>(sprite.get()));
  // Setting the same sprite again is no change, while clearing it below is one.
  image->SetSprite(Ref<Sprite>(sprite.get()));
  EXPECT_EQ(imageCalls, 1);
  image->SetSprite(nullptr);
  EXPECT_EQ(imageCalls, 2);
}

TEST_F(LayoutTest, AScreenPointLandsInTheRectsOwnSpace) {
  // The canvas is 1920 x 1080 centred on the origin's pivot; a 200 x 100 box
  // at (300, 200), scaled by 2.
  auto box = Child("Box", nullptr, {200, 100}, {300, 200});
  box->transform()->SetLocalScale({2, 2, 1});
  auto rect = RectTransform::Of(box);
  const Vector3 centre = box->transform()->position();
  Vector2 local;
  // The offset from the box's centre is divided by its scale: (40, -20) becomes (20, -10).
  // Measuring from the world position keeps the check independent of where the canvas sits.
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {centre.x + 40, centre.y - 20}, &local));
  EXPECT_NEAR(local.x, 20, 1e-4);
  EXPECT_NEAR(local.y, -10, 1e-4);

  // An odd starting value, so that a failed conversion writing to the output would be noticed.
  Vector2 untouched{7, 7};
  EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(nullptr, {0, 0}, &untouched));
  // Turned by 90 degrees about y, the rect's plane runs along the viewing direction, so a screen
  // point has no single place on it.
  box->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
  EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {0, 0}, &untouched)) << "edge-on";
  EXPECT_EQ(untouched, Vector2(7, 7));
}

TEST_F(LayoutTest, GroupsPlaceActiveChildrenFromTheTopLeftAndReportTheirExtent) {
  auto column = Child("Column");
  auto v = column->AddComponent<VerticalLayoutGroup>();
  v->spacing = 10;
  Child("A", column, {80, 30});
  auto hidden = Child("Hidden", column, {50, 500});
  hidden->SetActive(false);
  auto b = Child("B", column, {120, 40});
  LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(column));
  EXPECT_EQ(LayoutUtility::GetPreferredHeight(RectTransform::Of(column)), 80) << "30 + 10 + 40: the inactive child is left out";
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(RectTransform::Of(column)), 120);
  // The offset runs from the top-left corner to the pivot: half of 120 across, and 30 + 10 + 40 /
  // 2 = 60 down.
  EXPECT_EQ(RectTransform::Of(b)->anchoredPosition(), Vector2(60, -60)) << "below A and the spacing, pivot centred";

  auto gridObject = Child("Grid", nullptr, {0, 0});
  auto grid = gridObject->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 50};
  grid->spacing = {4, 6};
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 2;
  std::vector<Ref<GameObject>> cells;
  // The cells start at 1 x 1 so that the grid's own cell size is seen to replace theirs.
  for (int i = 0; i < 5; ++i) cells.push_back(Child("c", gridObject, {1, 1}));
  auto fitter = gridObject->AddComponent<ContentSizeFitter>();
  fitter->horizontalFit = fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(gridObject));
  // Width 2 * 100 + 4 = 204. Five cells in two columns need three rows: 3 * 50 + 2 * 6 = 162.
  EXPECT_EQ(RectTransform::Of(gridObject)->sizeDelta(), Vector2(204, 162)) << "two columns, three rows";
  EXPECT_EQ(RectTransform::Of(cells[3])->sizeDelta(), Vector2(100, 50));
  // Index 3 is column 1, row 1: x = 100 + 4 + 50 = 154 and y = -(50 + 6 + 25) = -81.
  EXPECT_EQ(RectTransform::Of(cells[3])->anchoredPosition(), Vector2(154, -81));
  grid->startAxis = GridLayoutGroup::Axis::Vertical;
  // The count of 2 now limits rows. Index 3 keeps its place, so index 4 tells the difference: it
  // opens the third column at x = 2 * 104 + 50 = 258 in the top row.
  grid->constraint = GridLayoutGroup::Constraint::FixedRowCount;
  LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(gridObject));
  EXPECT_EQ(RectTransform::Of(cells[3])->anchoredPosition(), Vector2(154, -81)) << "column by column: 3 is in the second";
  EXPECT_EQ(RectTransform::Of(cells[4])->anchoredPosition(), Vector2(258, -25));
}

class RecordingElement : public Behaviour, public ICanvasElement {
 public:
  // The phases in the order they ran, with 9 added for the completion call, a number none of the
  // phases here uses.
  std::vector<int> phases;
  bool registerAgain = false;
  void Rebuild(CanvasUpdate phase) override {
    phases.push_back(static_cast<int>(phase));
    // Registers while the update is still running, to show that this neither repeats a phase nor
    // gets lost.
    if (registerAgain) CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
  }
  void LayoutComplete() override { phases.push_back(9); }
  bool IsDestroyed() const override { return !IsAlive(this); }
};

TEST_F(LayoutTest, TheCanvasUpdateRunsEachRegistrationOnceInPhaseOrder) {
  auto a = Child("A")->AddComponent<RecordingElement>();
  auto b = Child("B")->AddComponent<RecordingElement>();
  // The result says whether the element was newly queued. A second registration is turned down, so
  // it is rebuilt once.
  EXPECT_TRUE(CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(a.get()));
  EXPECT_FALSE(CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(a.get())) << "already queued";
  CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(b.get());
  a->registerAgain = true;
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(a->phases, (std::vector<int>{0, 1, 2, 9}));
  EXPECT_EQ(b->phases, (std::vector<int>{0, 1, 2, 9}));
  EXPECT_TRUE(CanvasUpdateRegistry::IsRegistered(a.get())) << "registered during the update: waits for the next";
  EXPECT_FALSE(CanvasUpdateRegistry::IsRegistered(b.get()));
  a->registerAgain = false;
  // The registration left from the last update is withdrawn, so the next update has nothing to run
  // and the four recorded entries stay four.
  CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(a.get());
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(a->phases.size(), 4u);
  EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingLayout());
}

// Registers itself from its LateUpdate, as a list scrolled in that frame does.
class LateRegisteringElement : public RecordingElement {
 protected:
  // Runs within the frame but ahead of its layout pass, the last moment at which a registration
  // can still count for the same frame.
  void LateUpdate() override {
    if (registerInLateUpdate) CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
  }

 public:
  bool registerInLateUpdate = false;
};

TEST_F(LayoutTest, EachFrameRunsTheLayoutPassAfterLateUpdate) {
  auto list = Child("List", nullptr, {200, 300});
  list->AddComponent<VerticalLayoutGroup>();
  auto first = Child("First", list, {200, 40});
  auto second = Child("Second", list, {200, 40});
  first->AddComponent<LayoutElement>()->preferredHeightValue = 40;
  second->AddComponent<LayoutElement>()->preferredHeightValue = 40;
  Frame();
  LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(list));
  auto element = Child("Element")->AddComponent<LateRegisteringElement>();
  element->registerInLateUpdate = true;
  Frame();
  EXPECT_EQ(element->phases, (std::vector<int>{0, 1, 2, 9})) << "registered in LateUpdate: rebuilt the same frame";
  EXPECT_FALSE(LayoutRebuilder::IsMarked(RectTransform::Of(list).get())) << "the marked rect was laid out";
  // Both children were created at the same position, so any difference comes from the group.
  EXPECT_NE(RectTransform::Of(first)->anchoredPosition(), RectTransform::Of(second)->anchoredPosition())
      << "the group placed its children one below the other";
  element->registerInLateUpdate = false;
  Frame();
  EXPECT_EQ(element->phases.size(), 4u) << "nothing registered: nothing rebuilt";
}

TEST_F(LayoutTest, AScrollbarKeepsValueAndSizeInRangeAndNotifiesChanges) {
  auto bar = Child("Bar")->AddComponent<Scrollbar>();
  std::vector<float> seen;
  bar->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  // Clamped to 1, and the listener is given the clamped value. Setting 1 again changes nothing,
  // and the quiet setter and the size raise no notice, which leaves a single entry.
  bar->SetValue(1.5f);
  bar->SetValue(1.0f);
  bar->SetValueWithoutNotify(0.25f);
  bar->SetSize(-2);
  EXPECT_EQ(seen, (std::vector<float>{1.0f}));
  EXPECT_EQ(bar->value(), 0.25f);
  EXPECT_EQ(bar->size(), 0.0f);
}

}  // namespace
}  // namespace kestrel::engine::testing
