// Hint requests built from the sample rows and handed to recording handlers.

#include <gtest/gtest.h>

#include <limits>

#include "HintFixture.h"
#include "support/LogCapture.h"

namespace kestrel::ui::testing {
namespace {

// Recording handlers stand at types 0, 1 and 3, so the vector that grows tells which type a
// request was sent to. Type 7 and the default handler are left empty; tests that need a default
// handler install their own.
class HintCenterTest : public HintTest {
 protected:
  HintCenterTest() {
    HintCenter::RegisterHandler(plain, 0, false);
    HintCenter::RegisterHandler(banner, 1, false);
    HintCenter::RegisterHandler(three, 3, false);
  }
  std::shared_ptr<RecordingHints> plain = std::make_shared<RecordingHints>();
  std::shared_ptr<RecordingHints> banner = std::make_shared<RecordingHints>();
  std::shared_ptr<RecordingHints> three = std::make_shared<RecordingHints>();
};

TEST_F(HintCenterTest, ShowCompletesATextRequestFromTheRow) {
  // kNoDuration is the lowest float because 0 and negative values are durations a caller may
  // really mean, as the calls with 0 and -2 below show.
  ASSERT_TRUE(HintCenter::Show(401, std::nullopt, HintCenter::kNoDuration, true, {"Rook"}));
  ASSERT_EQ(banner->shown.size(), 1u) << "the handler of the row's type";
  const auto& r = banner->Last<NormalTextEntityData>();
  EXPECT_EQ(r.Id, 401);
  EXPECT_EQ(r.Text, "Wait for Rook");
  EXPECT_FLOAT_EQ(r.Delay, 1.5f);
  EXPECT_FLOAT_EQ(r.Duration, 3.0f) << "the lowest float: the row's duration";
  EXPECT_EQ(r.Group, 2);
  EXPECT_EQ(r.Priority, 2);
  EXPECT_FALSE(r.ContentColor);
  EXPECT_TRUE(banner->forced.back());

  HintCenter::Show(401, HintColour{0, 0, 1, 1}, 0.0f);
  EXPECT_FLOAT_EQ(banner->Last<NormalTextEntityData>().Duration, 0.0f) << "an explicit 0 stays";
  EXPECT_EQ(banner->Last<NormalTextEntityData>().Text, "Wait for {0}") << "no arguments: the braces stay";
  EXPECT_EQ(banner->Last<NormalTextEntityData>().ContentColor, (HintColour{0, 0, 1, 1})) << "the caller's colour wins";
  HintCenter::Show(405, std::nullopt, -2.0f);
  EXPECT_FLOAT_EQ(banner->Last<NormalTextEntityData>().Duration, -2.0f);
  EXPECT_FALSE(banner->Last<NormalTextEntityData>().OnShown);
  HintCenter::ShowWithArgs(401, {"Kite"}, HintCenter::kNoDuration, [](HintEntity&) {});
  EXPECT_EQ(banner->Last<NormalTextEntityData>().Text, "Wait for Kite");
  EXPECT_FLOAT_EQ(banner->Last<NormalTextEntityData>().Duration, 3.0f);
  EXPECT_TRUE(banner->Last<NormalTextEntityData>().OnShown) << "the shown-hint callback travels with the request";

  // Neither a colour nor an extra is passed, so both values checked here come from the row.
  HintCenter::Show(501, std::nullopt, HintCenter::kNoDuration, false, {"blood"});
  EXPECT_EQ(plain->Last<NormalTextEntityData>().Extra, "first");
  EXPECT_EQ(plain->Last<NormalTextEntityData>().ContentColor, (HintColour{0, 0, 1, 1}));

  // A colour needs four numbers: row 1 lists five and the last is ignored, while row 405 lists
  // three and gives no colour rather than one with an assumed alpha.
  EXPECT_EQ(HintCenter::GetHintColor(1), (HintColour{1, 0, 0, 1})) << "five entries: the first four";
  EXPECT_EQ(HintCenter::GetHintColor(405), std::nullopt) << "three entries: none";
  EXPECT_FALSE(HintCenter::Show(999)) << "no row";
  EXPECT_FALSE(HintCenter::Show(421)) << "type 7 has no handler";
  HintCenter::Hide(405);
  // Hide finds the handler through the hint's row. 405 leads to the type 1 handler, and 999 has no
  // row, so nobody is told.
  HintCenter::Hide(999);
  EXPECT_EQ(banner->hidden, std::vector<int>{405});
}

TEST_F(HintCenterTest, RowTextsThatDoNotTakeTheArgumentsShowAsTheyAre) {
  kestrel::testing::LogCapture log;
  HintCenter::Show(1, std::nullopt, HintCenter::kNoDuration, false, {"unused"});
  EXPECT_EQ(plain->Last<NormalTextEntityData>().Text, "Small") << "no places: the arguments are not used";
  // The open brace makes formatting fail. That is the single error counted below; surplus
  // arguments, as for row 1, are not an error.
  HintCenter::Show(504, std::nullopt, HintCenter::kNoDuration, false, {"x"});
  EXPECT_EQ(plain->Last<NormalTextEntityData>().Text, "Kept {0") << "not a valid format: shown unformatted";
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
}

TEST_F(HintCenterTest, RequestObjectsTakeTheRowsDurationAndColourAndGoToTypeZero) {
  NormalTextEntityData request;
  request.Id = 430;  // a type-3 row
  request.Text = "from a script";
  // Set to white so that the check below can show the caller's colour being discarded in favour of
  // the row, which has none.
  request.ContentColor = HintColour{1, 1, 1, 1};
  ASSERT_TRUE(HintCenter::ShowRequest(request));
  ASSERT_EQ(plain->shown.size(), 1u) << "a request goes to type 0";
  EXPECT_FLOAT_EQ(plain->Last<NormalTextEntityData>().Duration, 2.0f) << "0 takes the row's";
  EXPECT_EQ(plain->Last<NormalTextEntityData>().Text, "from a script");
  EXPECT_EQ(plain->Last<NormalTextEntityData>().Group, 4);
  EXPECT_FALSE(plain->Last<NormalTextEntityData>().ContentColor) << "always the row's colour";
  // Tiny but not zero: only an exact 0 is replaced by the row's duration, with no tolerance around
  // it.
  request.Duration = 0.0000001f;
  HintCenter::ShowRequest(request, true);
  EXPECT_FLOAT_EQ(plain->Last<NormalTextEntityData>().Duration, 0.0000001f);
  EXPECT_TRUE(plain->forced.back());
  // The same row sent through Show reaches type 3, while the two request objects above went to
  // type 0.
  HintCenter::Show(430);
  EXPECT_EQ(three->shown.size(), 1u) << "Show follows the row's type";

  // Scroll items are the exception to the type 0 rule: they go to the default handler, and without
  // one the request is refused.
  ScrollTTTextItemEntityData item;
  item.Id = 510;
  EXPECT_FALSE(HintCenter::ShowRequest(item)) << "a scroll item without a default handler";
  auto scroll = std::make_shared<RecordingHints>();
  HintCenter::SetDefaultHandler(scroll);
  EXPECT_TRUE(HintCenter::ShowRequest(item));
  EXPECT_EQ(scroll->shown.size(), 1u);
  // A default handler is present by now, so this refusal can only come from the missing row.
  item.Id = 999;
  EXPECT_FALSE(HintCenter::ShowRequest(item)) << "no row";
}

TEST_F(HintCenterTest, TheOtherKindsAndTheScrollItems) {
  // 5.2 is the value to count down from, not the time on screen. ShowDynamic takes its text from
  // the row, whereas ShowDynamicText brings its own.
  HintCenter::ShowDynamic(520, std::nullopt, 5.2f);
  EXPECT_EQ(plain->Last<DynamicTextEntityData>().Text, "Back in|f1");
  EXPECT_FLOAT_EQ(plain->Last<DynamicTextEntityData>().Value, 5.2f);
  HintCenter::ShowDynamicText(520, "own", HintColour{1, 1, 0, 1}, 3, 4);
  EXPECT_EQ(plain->Last<DynamicTextEntityData>().Text, "own");
  EXPECT_FLOAT_EQ(plain->Last<DynamicTextEntityData>().Duration, 4);
  int called = 0;
  // The recorder stores requests without presenting them, so the callback can be checked for
  // presence but is not run here.
  HintCenter::ShowTT(501, "a", "b", std::nullopt, HintCenter::kNoDuration, false, [&](HintEntity&) { ++called; });
  const auto& tt = plain->Last<TTTextEntityData>();
  EXPECT_EQ(tt.Text1 + tt.Text2, "ab");
  EXPECT_FALSE(tt.Text1Color);
  EXPECT_EQ(tt.ContentColor, (HintColour{0, 0, 1, 1}));
  EXPECT_TRUE(tt.OnShown);

  const std::vector<HintColour> two = {HintColour{1, 0, 0, 1}, HintColour{0, 1, 0, 1}};
  // The same single colour passes here and throws below, since the list is checked only once a
  // default handler exists. Two texts need two colours.
  EXPECT_NO_THROW(HintCenter::ShowScrollTT(510, "a", {HintColour{1, 0, 0, 1}})) << "no default handler: nothing checked";
  auto scroll = std::make_shared<RecordingHints>();
  HintCenter::SetDefaultHandler(scroll);
  EXPECT_THROW(HintCenter::ShowScrollTT(510, "a", {HintColour{1, 0, 0, 1}}), std::invalid_argument);
  // The check comes before the handover, so a rejected call leaves nothing behind in the handler.
  EXPECT_TRUE(scroll->shown.empty());
  HintCenter::ShowScrollTT(510, "killer", "victim", two);
  EXPECT_EQ(scroll->Last<ScrollTTTextItemEntityData>().Text1, "killer");
  EXPECT_EQ(scroll->Last<ScrollTTTextItemEntityData>().Text2Color, two[1]);
  EXPECT_FALSE(scroll->Last<ScrollTTTextItemEntityData>().ContentColor);
  // With one text given, the row supplies the other: this overload puts the row's text first, and
  // the RowSecond form puts it second.
  HintCenter::ShowScrollTT(510, "second", two);
  EXPECT_EQ(scroll->Last<ScrollTTTextItemEntityData>().Text1, "Row");
  HintCenter::ShowScrollTTRowSecond(510, "first", two);
  EXPECT_EQ(scroll->Last<ScrollTTTextItemEntityData>().Text2, "Row");
  HintCenter::ShowScrollTIT(511, "rifle", "a", "b", two, 1.5f);
  const auto& tit = scroll->Last<ScrollTITTextItemEntityData>();
  EXPECT_EQ(tit.IconName, "rifle");
  EXPECT_FALSE(tit.MirrorIcon);
  EXPECT_FLOAT_EQ(tit.Duration, 1.5f);
  HintCenter::ShowScrollTIT(511, "rifle", "b", two);
  EXPECT_EQ(scroll->Last<ScrollTITTextItemEntityData>().Text1, "Row icon");
  HintCenter::ShowScrollTITRowSecond(511, "rifle", "a", two);
  EXPECT_EQ(scroll->Last<ScrollTITTextItemEntityData>().Text2, "Row icon");
  // Three calls for two texts and three with an icon make six; the rejected call is not among
  // them.
  EXPECT_EQ(scroll->shown.size(), 6u);
  EXPECT_EQ(plain->shown.size(), 3u) << "scroll items never reach the typed handlers";
}

TEST_F(HintCenterTest, TheLoggedHintShowsAndReleasedHandlersLeaveTheRegistry) {
  kestrel::testing::LogCapture log;
  // This id is shown like any other hint but also writes one error to the log.
  EXPECT_TRUE(HintCenter::Show(HintCenter::kLoggedHint));
  EXPECT_EQ(plain->shown.size(), 1u);
  EXPECT_EQ(log.Errors(), 1u);

  // Releasing tells the handler once and empties its place, so the repeat below finds nothing to
  // release.
  HintCenter::ReleaseHandler(1);
  EXPECT_EQ(banner->releases, 1);
  EXPECT_EQ(HintCenter::GetHandler(1), nullptr) << "released: no later show reaches it";
  EXPECT_FALSE(HintCenter::Show(401));
  HintCenter::ReleaseHandler(1);
  EXPECT_EQ(banner->releases, 1);

  auto scroll = std::make_shared<RecordingHints>();
  HintCenter::SetDefaultHandler(scroll);
  HintCenter::RemoveDefaultHandler();
  EXPECT_EQ(scroll->releases, 1);
  EXPECT_EQ(HintCenter::GetDefaultHandler(), nullptr);
  // Forget looks for the handler by address instead of by type, and its entry is gone afterwards.
  HintCenter::Forget(plain.get());
  EXPECT_EQ(HintCenter::GetHandler(0), nullptr);
  EXPECT_THROW(HintCenter::RegisterHandler(nullptr, 0), std::invalid_argument);
}

}  // namespace
}  // namespace kestrel::ui::testing
