// The segmented bars over a small bar prefab: which segments play their loss
// as the value drops, what a rise and a reset only record, the colours and the
// inverse bar's fill.
#include <gtest/gtest.h>

#include "support/LogCapture.h"

#include <string>

#include "engine/ui/Graphic.h"
#include "ui/UiTestBase.h"
#include "ui/framework/SegmentBar.h"

namespace kestrel::ui::testing {
namespace {

class SegmentBars : public UiTestBase {
 protected:
  /// A bar of `count` segments, each with an overlay image of alpha 0.5, and the inverse bar's images.
  engine::Ref<engine::GameObject> Bar(int count) {
    // The children are named by the path constants of the bar classes, and segments and images are
    // numbered from 0, because the bars find their parts by name.
    auto root = Child("Bar");
    Child(SegmentBar::kFillPath, root)->AddComponent<engine::Image>();
    auto segments = Child(SegmentBar::kSegmentsPath, root);
    auto images = Child(InverseSegmentBar::kImagesPath, root);
    for (int i = 0; i < count; ++i) {
      auto segment = Child(SegmentBar::kSegmentPrefix + std::to_string(i), segments);
      auto overlay = Child(SegmentBar::kOverlayPath, segment);
      overlay->AddComponent<engine::Image>();
      overlay->AddComponent<SegmentAlpha>()->alpha = 0.5f;
      Child(std::to_string(i), images)->AddComponent<engine::Image>();
    }
    return root;
  }
  // Character i stands for segment i, so the string reads from segment 0 on the left, while
  // lostMask has segment 0 in its lowest bit: segments 0 and 1 are "1100" here but 0b0011 there.
  static std::string Lost(const SegmentBar& bar) {
    std::string shown;
    for (int i = 0; i < bar.count(); ++i) shown += bar.segmentObject(i)->activeSelf() ? '1' : '0';
    return shown;
  }
};

TEST_F(SegmentBars, EachSegmentPassedByADropPlaysOnceAndTheLastOnlyAtZero) {
  SegmentBar bar(Bar(4));
  bar.Init(4, true, true);
  EXPECT_EQ(Lost(bar), "0000") << "Init hides every overlay";
  EXPECT_EQ(bar.lastValue(), SegmentBar::kNone);

  struct Step {
    uint32_t value;
    const char* lost;
    float fill;
  };
  // Four segments put the limits at 75, 50, 25 and 0. 70 passes the first; 50 only touches the
  // second, which is not enough; 49 passes it. The drop to 0 passes the last two in one call.
  for (const Step& s : {Step{70, "1000", 0.7f}, Step{50, "1000", 0.5f}, Step{49, "1100", 0.49f}, Step{0, "1111", 0.0f}}) {
    bar.SetValue(s.value, 100, true);
    EXPECT_EQ(Lost(bar), s.lost) << s.value;
    EXPECT_FLOAT_EQ(bar.fillImage()->fillAmount(), s.fill) << s.value;
  }
}

TEST_F(SegmentBars, ARiseAndAResetRecordThePassedSegmentsWithoutPlayingThem) {
  SegmentBar bar(Bar(4));
  bar.Init(4, true, true);
  // A fill the bar would not compute itself, so that any write by SetValue would show.
  bar.fillImage()->SetFillAmount(0.3f);
  bar.SetValue(100, 100, true);
  EXPECT_FLOAT_EQ(bar.fillImage()->fillAmount(), 0.3f) << "a first value at full changes nothing";
  EXPECT_EQ(bar.lastValue(), SegmentBar::kNone);

  bar.SetValue(20, 100, false);
  EXPECT_EQ(Lost(bar), "0000") << "no play flag, nothing played";
  // 60 lies below 75 but not below 50, so only segment 0 counts as lost. The mask is worked out
  // anew on a rise, so segments 1 and 2, passed at 20, are no longer recorded.
  bar.SetValue(60, 100, true);
  EXPECT_EQ(bar.lostMask(), 0b0001) << "the rise records one lost segment of four at 0.6";
  EXPECT_EQ(Lost(bar), "0000");
  // 10 passes the limits 75, 50 and 25. Segment 0 is already in the mask, so only 1 and 2 play.
  bar.SetValue(10, 100, true);
  EXPECT_EQ(Lost(bar), "0110") << "the recorded segment is not played again";

  bar.Reset(30, 100, 4, true, true);
  // 30 is below 75 and 50, which marks segments 0 and 1, while the overlays keep the state left by
  // the drop to 10.
  EXPECT_EQ(bar.lostMask(), 0b0011);
  EXPECT_EQ(Lost(bar), "0110") << "a reset hides nothing";
  EXPECT_FLOAT_EQ(bar.fillImage()->fillAmount(), 0.3f);
}

TEST_F(SegmentBars, ColoursFollowTheNormalFlagAndOverlaysKeepTheirOwnAlpha) {
  SegmentBar bar(Bar(2));
  bar.Init(2, false, false);
  // The flag swaps the two colours: without it the fill is red and the overlays are white, with it
  // the fill is white and the overlays are red. The overlay's alpha of 0.5 comes from its
  // SegmentAlpha component in both cases.
  EXPECT_EQ(bar.fillImage()->color(), (engine::Color{1, 0, 0, 1}));
  engine::Ref<engine::Image> overlay =
      bar.segmentObject(0)->transform()->Find(SegmentBar::kOverlayPath)->gameObject()->GetComponent<engine::Image>();
  EXPECT_EQ(overlay->color(), (engine::Color{1, 1, 1, 0.5f}));
  bar.Init(2, true, false);
  EXPECT_EQ(bar.fillImage()->color(), (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(overlay->color(), (engine::Color{1, 0, 0, 0.5f}));

  // Black is neither of the bar's own colours, so it shows whether CheckColour writes. At 40 of
  // 100 one of two segments is lost, and the colour stays as it is.
  bar.fillImage()->SetColor({0, 0, 0, 1});
  bar.SetValue(40, 100, false);
  bar.CheckColour(100);
  EXPECT_EQ(bar.fillImage()->color(), (engine::Color{0, 0, 0, 1})) << "one of two segments left";
}

TEST_F(SegmentBars, TheInverseBarFillsByTheMissingPartAndClearEmptiesIt) {
  InverseSegmentBar bar(Bar(3));
  bar.Init(3, true, false);
  ASSERT_EQ(bar.segmentImages().size(), 3u);
  EXPECT_EQ(bar.segmentImages()[2]->color(), (engine::Color{1, 1, 1, 1}));
  bar.SetValue(25, 100, true);
  // 25 of 100 leaves 1 - 0.25 = 0.75 missing, and that is what the inverse bar shows.
  EXPECT_FLOAT_EQ(bar.fillImage()->fillAmount(), 0.75f);
  bar.Clear();
  EXPECT_FLOAT_EQ(bar.fillImage()->fillAmount(), 0.0f);
  EXPECT_EQ(bar.lastValue(), SegmentBar::kNone);
}

TEST_F(SegmentBars, AZeroMaximumAndSegmentCountsOutsideOneToEightStayInBounds) {
  SegmentBar bar(Bar(2));
  kestrel::testing::LogCapture log;
  // The prefab has only two segments, so this also covers a count larger than the number of
  // segment objects.
  bar.Init(12, true, true);
  EXPECT_EQ(bar.count(), SegmentBar::kMaxSegments);
  bar.Reset(0, 0, 0, true, true);
  EXPECT_EQ(bar.count(), 1);
  EXPECT_FLOAT_EQ(bar.fillImage()->fillAmount(), 0.0f) << "0 of 0 is an empty bar";
  // One error for each count out of range, 12 and 0; the segments the prefab lacks add none.
  EXPECT_EQ(log.Errors(), 2u);
  bar.Init(8, true, true);
  bar.SetValue(5, 0, true);
  EXPECT_FLOAT_EQ(bar.fillImage()->fillAmount(), 1.0f) << "a value over a zero maximum is full";
  EXPECT_EQ(bar.lostMask(), 0);
  // A bar without a root object still takes calls and keeps the last value; it just has nothing to
  // draw on.
  SegmentBar missing(nullptr);
  missing.Init(3, true, true);
  missing.SetValue(1, 2, true);
  EXPECT_EQ(missing.lastValue(), 1u);
}

}  // namespace
}  // namespace kestrel::ui::testing
