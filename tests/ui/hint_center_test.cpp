// Hints built from the packed sample hint table and handed to registered handlers.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "config/SampleTables.h"
#include "support/LogCapture.h"
#include "ui/HintCenter.h"
#include "ui/LanguageManager.h"

namespace kestrel::ui {
namespace {

// Keeps copies of what it is handed, in call order, so a test can check both the content and which
// of the two handlers received it.
struct RecordingHandler final : IHintHandler {
  std::vector<HintRequest> shown;
  std::vector<int> hidden;
  void Show(const HintRequest& r) override { shown.push_back(r); }
  void Hide(int id) override { hidden.push_back(id); }
};

// Type 0 goes to plain and type 1 to banner, so the recorder that fills up shows which type a
// request carried. The members are constructed before the constructor body runs, so the tables are
// in place and both handlers exist when they are registered.
class Hints : public ::testing::Test {
 protected:
  Hints() {
    LanguageManager& lm = LanguageManager::GetInstance();
    lm.Reset();
    lm.SetExpectedFileCount(1);
    EXPECT_TRUE(lm.ParseLanguageFile(
        R"({"texts": {"1": "English", "20001": "Small", "20401": "Wait for {0}", "20405": "Held", "20421": "Blocked",
            "20076": "Logged"}})"));
    lm.SelectInitialLanguage(1);
    HintCenter::RegisterHandler(0, plain);
    HintCenter::RegisterHandler(1, banner);
  }
  // Handlers and language texts sit in shared state that outlives a test. This body runs before
  // the members are destroyed, so the handlers are unregistered while they and the tables still
  // exist.
  ~Hints() override {
    HintCenter::ClearHandlers();
    LanguageManager::GetInstance().Reset();
  }
  config::testing::ScopedSampleTables tables;
  std::shared_ptr<RecordingHandler> plain = std::make_shared<RecordingHandler>();
  std::shared_ptr<RecordingHandler> banner = std::make_shared<RecordingHandler>();
};

TEST_F(Hints, ShowBuildsTheRequestFromTheRow) {
  ASSERT_TRUE(HintCenter::Show(401, {"Rook"}));
  ASSERT_EQ(banner->shown.size(), 1u) << "the handler of the row's type";
  const HintRequest& r = banner->shown[0];
  EXPECT_EQ(r.Text, "Wait for Rook");
  EXPECT_FLOAT_EQ(r.Delay, 1.5f);
  EXPECT_FLOAT_EQ(r.Duration, 3.0f) << "no duration given: the row's";
  EXPECT_EQ(r.Slot, 2);
  EXPECT_EQ(r.Priority, 2);
  EXPECT_EQ(r.PrefabName, "hint_banner");
  EXPECT_FALSE(r.Colour);

  // With no arguments, {0} stays in the text as it is.
  HintCenter::Show(401, {}, 0.0f, HintColour{0, 0, 1, 1});
  EXPECT_FLOAT_EQ(banner->shown[1].Duration, 0.0f) << "a duration of 0 is used as given";
  EXPECT_EQ(banner->shown[1].Text, "Wait for {0}");
  EXPECT_EQ(banner->shown[1].Colour, (HintColour{0, 0, 1, 1})) << "the caller's colour wins";
  HintCenter::Show(1);
  EXPECT_EQ(plain->shown.back().Colour, (HintColour{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(HintCenter::BuildRequest(405)->Duration, -1.0f) << "kept until hidden";
}

TEST_F(Hints, RequestObjectsHandlersAndHiding) {
  HintRequest request;
  request.HintId = 401;
  request.Text = "from a panel";
  // The hand-built request leaves its type at the default, so it reaches plain although row 401
  // itself is of type 1.
  ASSERT_TRUE(HintCenter::ShowRequest(request));
  ASSERT_EQ(plain->shown.size(), 1u) << "the default handler";
  EXPECT_FLOAT_EQ(plain->shown[0].Duration, 3.0f) << "a request's 0 takes the row's duration";
  EXPECT_EQ(plain->shown[0].Text, "from a panel");

  EXPECT_FALSE(HintCenter::Show(421)) << "type 7 has no handler";
  EXPECT_FALSE(HintCenter::Hide(421));
  EXPECT_FALSE(HintCenter::Show(999)) << "no row";
  // Hide goes by the row's type alone: 405 was not shown in this test, yet banner gets the id and
  // the call succeeds.
  EXPECT_TRUE(HintCenter::Hide(405));
  EXPECT_EQ(banner->hidden, (std::vector<int>{405}));
  EXPECT_EQ(HintCenter::GetHintColor(1), (HintColour{1, 0, 0, 1}));
  EXPECT_EQ(HintCenter::GetHintColor(405), std::nullopt);

  kestrel::testing::LogCapture log;
  EXPECT_TRUE(HintCenter::Show(HintCenter::kLoggedHint));
  EXPECT_EQ(log.Count(engine::LogType::Error, "1000076"), 1u) << "the one hint that also logs";
  EXPECT_EQ(plain->shown.back().Text, "Logged");
}

}  // namespace
}  // namespace kestrel::ui
