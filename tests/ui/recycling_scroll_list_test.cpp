// The recycling scroll list on real interface objects: a 300 x 500 view over
// a grid content of 100 x 100 cells, three to a row, sized by a fitter.
#include <unordered_map>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Scrollbar.h"
#include "support/LogCapture.h"
#include "ui/framework/RecyclingScrollList.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using engine::Bounds;
using engine::Ref;
using engine::RectTransform;
using engine::Vector2;
using Mode = RecyclingScrollList::MovementMode;

// Fixture that builds a list and then calls its methods directly or steps it with Frame(). The
// fill callback records into `filled` and `shown`, which the helpers below compare with the list's
// own indices.
class RecyclingScrollListTest : public UiTestBase {
 protected:
  // Both registries are reset through static calls, so what one test registers would still be
  // there for the next. They are therefore cleared before and after each test.
  RecyclingScrollListTest() {
    engine::CanvasUpdateRegistry::Reset();
    engine::LayoutRebuilder::Reset();
  }
  ~RecyclingScrollListTest() override {
    engine::CanvasUpdateRegistry::Reset();
    engine::LayoutRebuilder::Reset();
  }

  // Builds the list but does not fill it, so a test can still change its mode, direction or view
  // size before calling Refill(). Each call overwrites listObject, contentObject and grid; a test
  // that builds lists in a loop destroys the previous listObject first. `filled` and `shown` are
  // kept across calls.
  Ref<VerticalRecyclingScrollList> MakeVertical(int count, int perRow = 3) {
    listObject = Child("List");
    RectTransform::Of(listObject)->SetSizeDelta({300, 500});
    contentObject = Child("Content", listObject);
    auto content = RectTransform::Of(contentObject);
    // Anchors and pivot sit at the top left, so position 0 puts the content's top on the view's
    // top. A positive y moves the content up, which scrolls down the list.
    content->SetAnchors({0, 1}, {0, 1});
    content->SetPivot({0, 1});
    content->SetAnchoredPosition({});
    grid = contentObject->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {100, 100};
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = perRow;
    auto fitter = contentObject->AddComponent<engine::ContentSizeFitter>();
    fitter->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    auto list = listObject->AddComponent<VerticalRecyclingScrollList>();
    list->SetContent(content);
    // Writing the field leaves the live cells as they are until the list next runs, while
    // SetTotalCount() adjusts them within the call. Several tests use the field for that reason. A
    // negative count means an infinite list.
    list->totalCount = count;
    // The callback captures the fixture. `filled` keeps the order of the fills, and `shown` keeps
    // the latest index for each cell, so reusing a cell overwrites its entry.
    list->onFillCell = [this](int index, Ref<RectTransform> cell) {
      filled.push_back(index);
      shown[cell.get()] = index;
      cell->SetSizeDelta({100, 100});
    };
    return list;
  }

  // The item each live cell was last filled with.
  std::vector<int> LiveIndices(const RecyclingScrollList& list) const {
    std::vector<int> out;
    for (const auto& cell : list.liveCells()) {
      auto it = shown.find(cell.get());
      // A live cell that was never filled gets a value no test reaches. A marker such as -1 would
      // not do, because infinite lists have real negative indices.
      out.push_back(it != shown.end() ? it->second : -999999);
    }
    return out;
  }

  // Half open: Range(0, 15) holds 0 to 14. When `from` is not below `to` the result is empty,
  // which matches a list without live cells.
  static std::vector<int> Range(int from, int to) {
    std::vector<int> out;
    for (int i = from; i < to; ++i) out.push_back(i);
    return out;
  }

  // Live cells show first..end-1 in order, in the content's active child order;
  // pooled cells are inactive.
  void ExpectInvariant(const RecyclingScrollList& list, const std::string& step) {
    // One comparison covers order, gaps and duplicates, and also a cell that moved to another
    // index without being filled again.
    EXPECT_EQ(LiveIndices(list), Range(list.firstIndex(), list.endIndex())) << step;
    std::vector<const RectTransform*> active, live;
    int inactive = 0;
    // The grid places cells by child order, so an active child out of step with liveCells() would
    // show its item in the wrong place. Pooled cells may sit anywhere among the children; they are
    // just counted.
    for (const auto& child : contentObject->transform()->children()) {
      if (child->gameObject()->activeSelf()) {
        active.push_back(child->GetComponent<RectTransform>().get());
      } else {
        ++inactive;
      }
    }
    for (const auto& cell : list.liveCells()) live.push_back(cell.get());
    EXPECT_EQ(active, live) << step;
    EXPECT_EQ(inactive, list.pooledCount()) << step;
    // An infinite list has a negative count and may run below 0 and without end, so the bounds
    // apply to finite lists alone.
    if (list.totalCount >= 0) {
      EXPECT_GE(list.firstIndex(), 0) << step;
      EXPECT_LE(list.endIndex(), list.totalCount) << step;
    }
  }

  engine::PointerEventData Pointer(Vector2 position) {
    engine::PointerEventData e;
    e.position = position;
    return e;
  }

  // Leaves the drag open, so the caller ends it with OnEndDrag() when the release matters. The
  // press is at (0, 0), which makes `to` the distance dragged as well as the pointer's position.
  void Drag(RecyclingScrollList& list, Vector2 to) {
    auto begin = Pointer({0, 0});
    list.OnInitializePotentialDrag(begin);
    list.OnBeginDrag(begin);
    auto move = Pointer(to);
    list.OnDrag(move);
  }

  Ref<engine::GameObject> listObject, contentObject;
  Ref<engine::GridLayoutGroup> grid;
  // Grows with each fill until a test clears it, usually just before the step whose fills it wants
  // to see.
  std::vector<int> filled;
  // Keyed by address. Entries of destroyed cells stay behind, but lookups start from liveCells(),
  // so such an entry is not read unless a new cell takes the address, and filling that cell
  // overwrites it.
  std::unordered_map<const RectTransform*, int> shown;
};

TEST_F(RecyclingScrollListTest, RefillFillsTheViewWithWholeRowsAndScrollingRecyclesThem) {
  auto list = MakeVertical(20);
  list->Refill();
  EXPECT_EQ(LiveIndices(*list), Range(0, 15)) << "five rows of 100 fill the 500 view";
  EXPECT_EQ(filled, Range(0, 15));
  // The margin is one and a half rows of 100. It decides below when a row is far enough above the
  // view to leave.
  EXPECT_FLOAT_EQ(list->recycleThreshold, 150);
  list->UpdateBounds(true);
  EXPECT_EQ(list->endIndex(), 15) << "the view is exactly covered";

  filled.clear();
  // The view now spans 130 to 630 of the content, so rows are added until they reach 700. The
  // first row's top is 130 above the view, within the margin of 150, and it stays.
  list->SetContentPosition({0, 130});
  EXPECT_EQ(filled, Range(15, 20)) << "two rows come at the end, the second a partial one";
  EXPECT_FLOAT_EQ(RectTransform::Of(contentObject)->rect().height, 700) << "the content encloses the new cells";
  ExpectInvariant(*list, "after scrolling down");

  // Row by row: 290 is over 150, so a row goes and the content moves back to 190; that is over
  // too, leaving 90, which stays. Two rows are six cells in the pool and a front shift of -2.
  list->SetContentPosition({0, 290});
  EXPECT_EQ(list->firstIndex(), 6) << "rows whose top is more than the margin above the view go";
  EXPECT_NEAR(list->GetContentPosition().y, 90, 1e-3) << "the content moved back by the removed rows";
  EXPECT_EQ(list->GetFrontShift(), -2);
  EXPECT_EQ(list->pooledCount(), 6);
  ExpectInvariant(*list, "after rows left at the start");

  // The child count includes live and pooled cells, so an unchanged count shows that no new cell
  // was created.
  const int cellsBefore = contentObject->transform()->childCount();
  // Two rows left at the start, so item 0 now lies at -200. Adding them back moves the content by
  // 100 each time, from -200 through -100 to 0.
  list->SetContentPosition({0, -200});  // where the list began
  EXPECT_EQ(list->firstIndex(), 0);
  EXPECT_NEAR(list->GetContentPosition().y, 0, 1e-3) << "each row at the start shifted the content back";
  EXPECT_EQ(contentObject->transform()->childCount(), cellsBefore) << "the rows at the start came from the pool";
  ExpectInvariant(*list, "back at the start");
}

TEST_F(RecyclingScrollListTest, AnEmptyListHasNoRowsAndIsAtItsEnd) {
  auto list = MakeVertical(0);
  auto bar = Child("Bar", listObject)->AddComponent<engine::Scrollbar>();
  list->SetVerticalScrollbar(bar);
  // A leftover offset, so that the zero position checked below has to come from Refill().
  RectTransform::Of(contentObject)->SetAnchoredPosition({0, 77});
  list->Refill();
  EXPECT_EQ(list->firstIndex(), 0);
  EXPECT_EQ(list->endIndex(), 0);
  EXPECT_EQ(list->GetContentPosition(), Vector2(0, 0));
  EXPECT_TRUE(list->IsAtEnd());
  EXPECT_EQ(list->AddRowAtEnd(), 0);
  EXPECT_EQ(list->AddRowAtStart(), 0);
  Frame();
  // With no range to scroll through, the position reads as the middle on both axes and the bar's
  // handle fills its whole track.
  EXPECT_EQ(list->normalizedPosition(), Vector2(0.5f, 0.5f));
  EXPECT_FLOAT_EQ(bar->size(), 1);
  list->SetNormalizedPosition({1, 1});
  EXPECT_EQ(list->GetContentPosition(), Vector2(0, 0)) << "nothing to position";
  EXPECT_TRUE(filled.empty());
}

// Rows are aligned to multiples of three from item 0, whatever number of cells is live. Adding or
// removing a row therefore stops at the next such boundary and may handle fewer than three cells.
TEST_F(RecyclingScrollListTest, RowsCompletePartialRowsAndStopAtRowBoundaries) {
  auto list = MakeVertical(30);
  RectTransform::Of(listObject)->SetSizeDelta({300, 300});  // three rows
  list->Refill();
  ASSERT_EQ(list->endIndex(), 9);

  list->SetTotalCount(8);
  EXPECT_EQ(LiveIndices(*list), Range(0, 8)) << "the cell past the new count went";
  // A partial row still counts as a full row height, hence 100 for two cells.
  EXPECT_EQ(list->RemoveRowAtEnd(), 100);
  EXPECT_EQ(LiveIndices(*list), Range(0, 6)) << "7 and 6 go, the row boundary stops it";

  // The field is raised directly so that the two calls alone add rows: the end goes from 6 to 9 to
  // 12. Cutting the count to 7 then leaves item 6 alone in its row.
  list->totalCount = 30;
  list->AddRowAtEnd();
  list->AddRowAtEnd();
  list->SetTotalCount(7);
  ASSERT_EQ(list->endIndex(), 7);
  list->totalCount = 30;
  filled.clear();
  list->AddRowAtEnd();
  EXPECT_EQ(filled, (std::vector<int>{7, 8})) << "the partial row is completed first";
  list->AddRowAtEnd();
  EXPECT_EQ(filled, (std::vector<int>{7, 8, 9, 10, 11}));
  ExpectInvariant(*list, "after the rows");
}

TEST_F(RecyclingScrollListTest, LoweringTheCountRemovesEveryCellPastIt) {
  auto list = MakeVertical(20);
  list->Refill();
  ASSERT_EQ(list->endIndex(), 15);
  // Five is inside a row, so the cut has to go by item and not by whole rows: 5 to 14 leave, and 3
  // and 4 stay as a partial row.
  list->SetTotalCount(5);
  EXPECT_EQ(LiveIndices(*list), Range(0, 5));
  EXPECT_TRUE(list->IsAtEnd());
  ExpectInvariant(*list, "lowered to 5");

  list->SetTotalCount(0);
  EXPECT_TRUE(list->liveCells().empty());
  EXPECT_EQ(list->endIndex(), 0);
  ExpectInvariant(*list, "lowered to 0");

  // Nine items make three rows, 300 of the 500 view, so the whole list becomes live without a call
  // to Refill().
  list->SetTotalCount(9);
  EXPECT_EQ(LiveIndices(*list), Range(0, 9)) << "raising the count brings the rows the view needs";
}

// With 15 live cells the end index is 15. A count of 16 leaves one item out and still counts as
// the end; a count of 17 leaves two out and does not.
TEST_F(RecyclingScrollListTest, IsAtEndHoldsFromTheLastItemButOne) {
  auto list = MakeVertical(16);
  list->Refill();
  ASSERT_EQ(list->endIndex(), 15);
  EXPECT_TRUE(list->IsAtEnd());
  list->totalCount = 17;
  EXPECT_FALSE(list->IsAtEnd());
}

TEST_F(RecyclingScrollListTest, InfiniteModeRunsIntoNegativeIndices) {
  auto list = MakeVertical(-1);
  list->Refill();
  EXPECT_EQ(LiveIndices(*list), Range(0, 15));
  filled.clear();
  // The content's top is 250 below the view's top, so three rows of 100 are needed to cover the
  // gap. Cells are added outwards from item 0, which is why the fills run from -1 down to -9.
  list->SetContentPosition({0, -250});
  EXPECT_EQ(list->firstIndex(), -9);
  EXPECT_EQ(filled, (std::vector<int>{-1, -2, -3, -4, -5, -6, -7, -8, -9}));
  ExpectInvariant(*list, "rows before 0");
  // The jump of 5000 is far longer than the live cells, so the list has to add and recycle many
  // rows within one call.
  list->SetContentPosition(list->GetContentPosition() + Vector2(0, 5000));
  EXPECT_GT(list->endIndex(), 45) << "no end";
  ExpectInvariant(*list, "far down");
}

// Filling starts at the last item and adds rows at the start: five rows of three from 20 give a
// first index of 5. Each row raises the front shift by one, but with the pivot at the bottom the
// content grows upwards and its position stays 0.
TEST_F(RecyclingScrollListTest, ReverseDirectionFillsFromTheCountWithoutShifting) {
  auto list = MakeVertical(20);
  list->reverseDirection = true;
  RectTransform::Of(contentObject)->SetPivot({0, 0});
  list->Refill();
  EXPECT_EQ(list->firstIndex(), 5);
  EXPECT_EQ(list->endIndex(), 20);
  EXPECT_EQ(filled, (std::vector<int>{19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5}));
  EXPECT_EQ(list->GetContentPosition(), Vector2(0, 0));
  EXPECT_EQ(list->GetFrontShift(), 5);
  ExpectInvariant(*list, "reversed");
}

TEST_F(RecyclingScrollListTest, FrontShiftCountsRowsAtTheStartOnly) {
  auto list = MakeVertical(30);
  list->Refill(9);
  // Taken as a baseline instead of assuming 0, because the refill may add rows at the start
  // itself.
  const int before = list->GetFrontShift();
  EXPECT_GT(list->AddRowAtStart(), 0);
  EXPECT_GT(list->RemoveRowAtStart(), 0);
  EXPECT_EQ(list->GetFrontShift(), before);
  list->Refill(0);
  const int atStart = list->GetFrontShift();
  EXPECT_EQ(list->AddRowAtStart(), 0) << "nothing before item 0";
  EXPECT_EQ(list->GetFrontShift(), atStart);
  // Makes sure that the counter has been touched, so the reset has something to clear.
  list->IncrementFrontShift();
  list->ResetFrontShift();
  EXPECT_EQ(list->GetFrontShift(), 0);
}

// Fifteen items exactly fill the view, so the end index equals the count from the beginning. The
// same call removes nothing during the drag and a row of 100 after it, which leaves the drag as
// the deciding condition.
TEST_F(RecyclingScrollListTest, NoRowLeavesTheStartWhileDraggingAtTheEnd) {
  auto list = MakeVertical(15);
  list->Refill();
  ASSERT_EQ(list->endIndex(), 15);
  auto e = Pointer({0, 0});
  list->OnBeginDrag(e);
  EXPECT_EQ(list->RemoveRowAtStart(), 0);
  list->OnEndDrag(e);
  EXPECT_EQ(list->RemoveRowAtStart(), 100);
}

TEST_F(RecyclingScrollListTest, DestroyedPooledCellsAreReplaced) {
  auto list = MakeVertical(30);
  list->Refill();
  list->RemoveRowAtEnd();
  ASSERT_EQ(list->pooledCount(), 3);
  // Destroys the pooled cells behind the list's back. Adding a row must then pass over the dead
  // references and create cells, and the invariant checks that the pool count no longer includes
  // them.
  for (const auto& child : contentObject->transform()->children()) {
    if (!child->gameObject()->activeSelf()) engine::Object::DestroyImmediate(child->gameObject());
  }
  EXPECT_EQ(list->AddRowAtEnd(), 100);
  EXPECT_EQ(list->liveCells().size(), 15u);
  ExpectInvariant(*list, "after destroyed pool cells");
}

// One refill raises both warnings, and neither of them stops it. The log capture has to exist
// before the call.
TEST_F(RecyclingScrollListTest, WarningsForAMisalignedRefillAndAFlexibleGrid) {
  auto list = MakeVertical(30);
  grid->constraint = engine::GridLayoutGroup::Constraint::Flexible;
  kestrel::testing::LogCapture log;
  list->Refill(4);
  EXPECT_TRUE(log.Contains("flexible grid"));
  EXPECT_TRUE(log.Contains("inside a row"));
  EXPECT_EQ(list->firstIndex(), 4) << "the refill proceeds";
}

TEST_F(RecyclingScrollListTest, RandomRunsKeepTheInvariant) {
  auto list = MakeVertical(40);
  list->Refill();
  // The fixed seed gives the same sequence on every run, so a failing step number can be
  // reproduced.
  std::mt19937 rng(7);
  for (int step = 0; step < 300; ++step) {
    const int op = static_cast<int>(rng() % 6);
    const std::string label = "step " + std::to_string(step) + " op " + std::to_string(op);
    switch (op) {
      case 0:
        list->SetTotalCount(static_cast<int>(rng() % 60));
        break;
      case 1:
        // Offsets are multiples of three, so they start a row. They go up to 57 and may lie past
        // the current count, where the invariant must hold too.
        list->Refill(static_cast<int>(rng() % 20) * 3);
        break;
      case 2:
        // The count can be 0 after the first operation, and the remainder by 0 is undefined.
        if (list->totalCount > 0) list->JumpToIndex(static_cast<int>(rng() % static_cast<unsigned>(list->totalCount)));
        break;
      case 3:
        // Moves by -450 to 449, more than four rows either way. The cast comes before the
        // subtraction, since the generator's unsigned value would wrap below zero.
        list->SetContentPosition(list->GetContentPosition() + Vector2(0, static_cast<float>(rng() % 900) - 450.0f));
        break;
      case 4:
        list->SetVelocity({0, static_cast<float>(rng() % 4000) - 2000.0f});
        Frame(0.1);
        break;
      default:
        Drag(*list, {0, static_cast<float>(rng() % 600) - 300.0f});
        Frame(0.1);
        {
          auto e = Pointer({});
          // Closes the drag, so the next random operation does not run with the list still held.
          list->OnEndDrag(e);
        }
        break;
    }
    ExpectInvariant(*list, label);
    // Later steps would start from an already broken list and only add noise to the first failure.
    if (HasFailure()) break;
  }
}

// ---- movement ------------------------------------------------------------

TEST_F(RecyclingScrollListTest, ElasticDragPastTheEndPullsBackByTheRubberBand) {
  // Scale 1 gives the full rubber band; scale 0 gives no stretch at all, so the content stays at
  // the start.
  for (float scale : {1.0f, 0.0f}) {
    auto list = MakeVertical(30);
    list->rubberScale = scale;
    list->Refill();
    Drag(*list, {0, -100});  // 100 past the start of the list, in a 500 view
    // 100 * 0.55 / 500 is 0.11, and 1 - 1 / 1.11 is about 0.0991, which times the view's 500 gives
    // 49.55. A drag of 100 past the start thus moves the content by about half of that.
    const float expected = scale == 1 ? -(1 - 1 / (100 * 0.55f / 500 + 1)) * 500 : 0;
    EXPECT_NEAR(list->GetContentPosition().y, expected, 1e-3) << "rubber scale " << scale;
    if (scale == 1) EXPECT_NEAR(expected, -49.55f, 0.01f);
    auto e = Pointer({});
    list->OnEndDrag(e);
    for (int i = 0; i < 20; ++i) Frame(0.1);
    EXPECT_NEAR(list->GetContentPosition().y, 0, 0.01f) << "springs back after the release";
    engine::Object::DestroyImmediate(listObject);
  }
}

// Speed falls to 0.135 of itself per second, whatever the frame length: four frames of 0.25 take
// 1000 to 135. About ten more frames bring it below 1, where it becomes 0; the limit of 40 keeps a
// failure from looping forever.
TEST_F(RecyclingScrollListTest, ReleasedVelocityDeceleratesAndStops) {
  auto list = MakeVertical(300);
  list->Refill(30);
  list->SetVelocity({0, 1000});
  for (int i = 0; i < 4; ++i) Frame(0.25);
  EXPECT_NEAR(list->velocity().y, 135, 0.01f) << "13.5 percent after a second";
  EXPECT_GT(list->GetContentPosition().y, 0);
  ExpectInvariant(*list, "gliding");
  for (int i = 0; i < 40 && list->velocity().y != 0; ++i) Frame(0.25);
  EXPECT_EQ(list->velocity().y, 0) << "stops once below 1";
}

TEST_F(RecyclingScrollListTest, ClampedListNeverShowsSpaceBeyondItsEnds) {
  auto list = MakeVertical(30);
  list->movementType = Mode::Clamped;
  list->Refill();
  auto inside = [&](const std::string& step) {
    // The bounds are measured again first, since the content may have moved after the last
    // measure.
    list->UpdateBounds(false);
    const Bounds c = list->contentBounds(), v = list->viewBounds();
    EXPECT_GE(c.max().y, v.max().y - 1e-3f) << step;
    EXPECT_LE(c.min().y, v.min().y + 1e-3f) << step;
  };
  Drag(*list, {0, -300});
  inside("dragged past the start");
  auto e = Pointer({});
  list->OnEndDrag(e);
  // A frame of 0.1 at this speed asks for about 2000, while ten rows of 100 in a 500 view allow
  // 500, so the clamp is needed at once.
  list->SetVelocity({0, 20000});
  for (int i = 0; i < 10; ++i) {
    Frame(0.1);
    inside("gliding, frame " + std::to_string(i));
  }
  EXPECT_EQ(list->endIndex(), 30) << "it reached the end";
  engine::PointerEventData wheel;
  wheel.scrollDelta = {0, -5000};
  list->OnScroll(wheel);
  inside("wheel past the end");
  wheel.scrollDelta = {0, 100000};
  list->OnScroll(wheel);
  inside("wheel past the start");
}

TEST_F(RecyclingScrollListTest, WheelOnAVerticalOnlyListTakesTheLargerDelta) {
  auto list = MakeVertical(30);
  list->horizontal = false;
  list->Refill();
  engine::PointerEventData wheel;
  // The sideways 50 outweighs the vertical 10 and is applied to y, since horizontal movement is
  // off.
  wheel.scrollDelta = {50, 10};
  list->OnScroll(wheel);
  EXPECT_NEAR(list->GetContentPosition().y, 50, 1e-3);
  EXPECT_EQ(list->GetContentPosition().x, 0);
}

TEST_F(RecyclingScrollListTest, NormalizedPositionAndScrollbarFollowTheLiveCells) {
  auto list = MakeVertical(30);
  auto bar = Child("Bar", listObject)->AddComponent<engine::Scrollbar>();
  list->SetVerticalScrollbar(bar);
  list->Refill();
  // The bar is read after a frame, so the list has had a chance to update it.
  Frame();
  EXPECT_NEAR(list->verticalNormalizedPosition(), 0, 1e-4);
  EXPECT_NEAR(bar->size(), 0.5f, 1e-4) << "the view shows half of the 1000 the ten rows would take";
  std::vector<Vector2> changes;
  list->onValueChanged.AddListener([&](Vector2 p) { changes.push_back(p); });
  list->SetVerticalNormalizedPosition(1);
  Frame();
  EXPECT_EQ(list->endIndex(), 30);
  EXPECT_NEAR(list->verticalNormalizedPosition(), 1, 1e-3);
  EXPECT_NEAR(bar->value(), 1, 1e-3);
  ASSERT_FALSE(changes.empty());
  EXPECT_NEAR(changes.back().y, 1, 1e-3);
  // Setting the bar's value reaches the list within the call, so no frame is needed before the
  // checks.
  bar->SetValue(0);
  EXPECT_EQ(list->firstIndex(), 0) << "the bar moves the list back to the start";
  EXPECT_NEAR(list->verticalNormalizedPosition(), 0, 1e-3);
}

// An idle list keeps its last measure, so whatever it depends on has to show:
// its content moved by hand, and its view resized from a parent.
TEST_F(RecyclingScrollListTest, AnIdleListFollowsItsContentMovedByHandAndItsViewResizedFromAbove) {
  auto list = MakeVertical(30);
  auto view = RectTransform::Of(listObject);
  view->SetAnchors({0.5f, 0}, {0.5f, 1});
  view->SetSizeDelta({300, -580});  // 500 of the canvas's 1080
  auto bar = Child("Bar", listObject)->AddComponent<engine::Scrollbar>();
  list->SetVerticalScrollbar(bar);
  list->Refill();
  Frame();
  // The second frame has nothing new to measure, so the list is idle when the changes below
  // arrive.
  Frame();
  ASSERT_NEAR(bar->size(), 0.5f, 1e-4);
  ASSERT_NEAR(bar->value(), 0, 1e-4);

  auto content = RectTransform::Of(contentObject);
  // Writes the transform directly, past SetContentPosition(), so the list has to notice the move
  // by itself.
  content->SetAnchoredPosition({0, 200});
  Frame();
  EXPECT_GT(bar->value(), 0.05f) << "the bar follows a content moved by hand";

  content->SetAnchoredPosition({});
  Frame();
  // The view is stretched to the canvas less 580, so a height of 830 leaves 250: a quarter of the
  // 1000 the rows take. Neither the list nor its own rect is touched.
  RectTransform::Of(canvas)->SetSizeDelta({1920, 830});
  Frame();
  EXPECT_NEAR(view->rect().height, 250, 1e-3);
  EXPECT_NEAR(bar->size(), 0.25f, 1e-3) << "the bar follows a view its parent made shorter";
}

TEST_F(RecyclingScrollListTest, DisabledListIgnoresPointersAndLeavesTheRegistry) {
  auto list = MakeVertical(30);
  list->Refill();
  EXPECT_TRUE(engine::CanvasUpdateRegistry::IsRegistered(list.get()));
  list->SetEnabled(false);
  EXPECT_FALSE(engine::CanvasUpdateRegistry::IsRegistered(list.get()));
  Drag(*list, {0, 200});
  EXPECT_EQ(list->GetContentPosition(), Vector2(0, 0));
  auto right = Pointer({0, 0});
  right.button = engine::PointerEventData::InputButton::Right;
  // Enabled again before the right button is tried, so the button alone is what keeps the drag
  // from starting.
  list->SetEnabled(true);
  list->OnBeginDrag(right);
  EXPECT_FALSE(list->dragging());
}

// ---- navigation ----------------------------------------------------------

TEST_F(RecyclingScrollListTest, ScrollToIndexFromBelowAlignsTheItemsTopWithTheView) {
  auto list = MakeVertical(300);
  list->Refill(60);
  // From item 60 to item 6 is 18 rows, or 1800. At 200 per frame that takes about nine frames, and
  // the rest show that the list then stays still.
  list->ScrollToIndex(6, 2000);
  std::vector<float> positions;
  for (int i = 0; i < 100; ++i) {
    Frame(0.1);
    positions.push_back(list->GetContentPosition().y);
  }
  list->UpdateBounds(false);
  EXPECT_NEAR(list->GetCellBounds(6).max().y, list->viewBounds().max().y, 1e-3);
  ASSERT_GE(positions.size(), 2u);
  EXPECT_EQ(positions.back(), positions[positions.size() - 2]) << "finished";
}

// Item 27 starts the last row, with its top at 900, but a 500 view can scroll only to 500 of the
// 1000. It therefore ends about 400 below the view's top, in each movement mode.
TEST_F(RecyclingScrollListTest, ScrollToIndexStopsAtTheEndOfAFiniteList) {
  for (Mode mode : {Mode::Elastic, Mode::Clamped, Mode::Unrestricted}) {
    auto list = MakeVertical(30);
    list->movementType = mode;
    list->Refill();
    list->ScrollToIndex(27, 3000);
    for (int i = 0; i < 30; ++i) Frame(0.1);
    list->UpdateBounds(false);
    EXPECT_EQ(list->endIndex(), 30) << static_cast<int>(mode);
    EXPECT_GE(list->GetCellBounds(29).min().y, list->viewBounds().min().y - 1e-3) << static_cast<int>(mode);
    EXPECT_LT(list->GetCellBounds(27).max().y, list->viewBounds().max().y) << "cannot reach the top";
    const Vector2 settled = list->GetContentPosition();
    Frame(0.1);
    EXPECT_EQ(list->GetContentPosition(), settled);
    engine::Object::DestroyImmediate(listObject);
  }
}

TEST_F(RecyclingScrollListTest, ADragPausesScrollToIndex) {
  auto list = MakeVertical(300);
  list->Refill();
  // Rows leaving or joining at the start shift the content back by a row each.
  auto scrolled = [&] { return list->GetContentPosition().y - 100.0f * static_cast<float>(list->GetFrontShift()); };
  const float start = scrolled();
  list->ScrollToIndex(90, 1000);
  EXPECT_EQ(scrolled(), start) << "the routine waits for the next frame";
  Frame(0.1);
  const float moved = scrolled();
  EXPECT_NEAR(moved - start, 100, 1e-3);
  auto e = Pointer({0, 0});
  list->OnBeginDrag(e);
  // The pointer does not move, so any change in these frames would come from the scroll routine.
  // After the release it goes on with one frame's 100 and does not make up for the paused time.
  Frame(0.1);
  Frame(0.1);
  EXPECT_NEAR(scrolled(), moved, 1e-3);
  list->OnEndDrag(e);
  Frame(0.1);
  EXPECT_NEAR(scrolled() - moved, 100, 1e-3);
}

TEST_F(RecyclingScrollListTest, JumpToIndexBringsTheItemInWithinTheCall) {
  auto list = MakeVertical(300);
  list->Refill();
  list->JumpToIndex(150);
  Bounds item;
  // No frame runs between the jump and this lookup, so the cell must already be live.
  ASSERT_TRUE(list->FindCellBounds(150, item));
  list->UpdateBounds(false);
  EXPECT_NEAR(item.max().y, list->viewBounds().max().y, 1e-3);
  ExpectInvariant(*list, "after the jump");

  list->JumpToIndex(0);
  EXPECT_EQ(list->firstIndex(), 0);
  EXPECT_EQ(list->GetContentPosition(), Vector2(0, 0)) << "item 0 only refills";
}

TEST_F(RecyclingScrollListTest, InfiniteListsTakeAnyIndexAndBadRequestsWarn) {
  auto list = MakeVertical(-1);
  list->Refill();
  kestrel::testing::LogCapture log;
  // An infinite list accepts negative indices, so neither this jump nor the scroll to -1000 may
  // warn.
  list->JumpToIndex(-40);
  Bounds item;
  EXPECT_TRUE(list->FindCellBounds(-40, item));
  EXPECT_EQ(log.Count(engine::LogType::Warning), 0u);
  list->ScrollToIndex(-1000, 500);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 0u);

  // Turns the same list finite, with valid indices 0 to 9. The next three calls each break one
  // rule: just past the end, below 0, and no speed.
  list->totalCount = 10;
  list->ScrollToIndex(10, 100);
  list->JumpToIndex(-1);
  list->ScrollToIndex(3, 0);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "index 10"), 1u);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "index -1"), 1u);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "speed"), 1u);
}

TEST_F(RecyclingScrollListTest, HorizontalListScrollsLeftToRightByColumns) {
  listObject = Child("List");
  RectTransform::Of(listObject)->SetSizeDelta({500, 200});
  contentObject = Child("Content", listObject);
  auto content = RectTransform::Of(contentObject);
  content->SetAnchors({0, 1}, {0, 1});
  content->SetPivot({0, 1});
  auto g = contentObject->AddComponent<engine::GridLayoutGroup>();
  g->cellSize = {100, 100};
  g->constraint = engine::GridLayoutGroup::Constraint::FixedRowCount;
  g->constraintCount = 2;
  // Items run down each column first: 0 and 1 share the first column, 2 and 3 the second.
  g->startAxis = engine::GridLayoutGroup::Axis::Vertical;
  auto fitter = contentObject->AddComponent<engine::ContentSizeFitter>();
  fitter->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  auto list = listObject->AddComponent<HorizontalRecyclingScrollList>();
  list->SetContent(content);
  list->totalCount = 40;
  // Records nothing in `shown`, so LiveIndices() and ExpectInvariant() cannot be used with this
  // list.
  list->onFillCell = [](int, Ref<RectTransform> cell) { cell->SetSizeDelta({100, 100}); };
  list->Refill();
  EXPECT_EQ(list->endIndex(), 10) << "five columns of two";
  // Scrolling right is a negative x. The view reaches 750, which needs eight columns of two, so
  // the end index is 16.
  list->SetContentPosition({-250, 0});
  EXPECT_EQ(list->endIndex(), 16);
  // Item 21 is the second in its column, after 20, and both share the left edge that is compared
  // with the view.
  list->JumpToIndex(21);
  Bounds item;
  ASSERT_TRUE(list->FindCellBounds(21, item));
  list->UpdateBounds(false);
  EXPECT_NEAR(item.min().x, list->viewBounds().min().x, 1e-3) << "its column starts the view";
}

}  // namespace
}  // namespace kestrel::ui::testing
