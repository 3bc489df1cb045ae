// The rank move on the match result: the kinds of change, the badge and the
// delta at their moments, the placement series, and the points bar, against
// the real script host's rank table and a manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "net/lobby/lobby.gen.h"
#include "platform/SoundStandIn.h"
#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"
#include "session/DataRegistry.h"
#include "session/PlayerData.h"
#include "support/FrameDriver.h"
#include "ui/RankBadge.h"
#include "ui/result/RankChangeWidget.h"

namespace kestrel::ui {
namespace {

using Go = engine::Ref<engine::GameObject>;
using W = RankChangeWidget;

// Two tiers of five stars and 100 points each; the 100 is the divisor behind the slider values and
// the "60 / 100" label below. Any other target or tier gives nil.
constexpr const char* kRanks = R"(
  Ranks = { [2] = { nameText = 0, icon = "silver", stars = 5, points = 100 },
            [3] = { nameText = 0, icon = "gold", stars = 5, points = 100 } }
  function InvokeQuery(target, value, extra)
    if target == "Ranks" and Ranks[value] then return Ranks[value][extra] end
  end
)";

// Walks the slash-separated path one name at a time, reusing a child that already exists and
// creating the rest. The reuse matters for the mark rows: paths that differ only in the last
// number must end up under one shared parent.
Go Child(const Go& parent, const std::string& path) {
  Go at = parent;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    engine::Ref<engine::Transform> found = at->transform()->Find(name);
    if (found) {
      at = found->gameObject();
    } else {
      Go go = engine::GameObject::Create(name);
      go->transform()->SetParent(at->transform(), false);
      engine::RectTransform::Of(go);
      at = go;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return at;
}

// A rank is tier * 1000 + stars, so 3005 is tier 3 with 5 stars. The arguments go old rank, new
// rank, old points, new points.
std::shared_ptr<net::LobbyRecord115> Rank(int64_t from, int64_t to, int64_t oldPoints, int64_t newPoints) {
  auto r = std::make_shared<net::LobbyRecord115>();
  r->SetField0(from);
  r->SetField1(to);
  r->SetField2(oldPoints);
  r->SetField3(newPoints);
  return r;
}

// Builds the object tree that the widget binds to, with the script host and its rank table ready
// before the widget exists on screen. Tests then call SetData, Show(true) and Start in that order
// and move time with Run.
class RankChangeTest : public ::testing::Test {
 protected:
  RankChangeTest() {
    frames.NewPlayer();
    auto init = script::LuaHost::GetInstance().Init();
    // Init hands back a stepwise routine, so it has to be advanced by hand before the rank table
    // is loaded into the host.
    init->MoveNext();
    script::LuaHost::GetInstance().DoString(kRanks, "=ranks");
    script::LuaCallbacks::Init();
    root = engine::GameObject::Create("Rank");
    for (const char* text : {W::kTierNamePath, W::kDeltaPath, W::kNoChangePath, W::kPointsLabelPath, W::kPointsHintPath}) {
      Child(root, text)->AddComponent<engine::Text>();
    }
    Child(root, W::kBadgePath);
    Child(root, W::kPointsBarPath)->AddComponent<engine::Slider>();
    Child(root, W::kPointsFillPath);
    // Five win and five loss marks, named 0 to 4, one pair for each place in the series.
    for (int i = 0; i < 5; ++i) {
      Child(root, std::string(W::kWinMarksPath) + "/" + std::to_string(i));
      Child(root, std::string(W::kLossMarksPath) + "/" + std::to_string(i));
    }
    root->SetActive(false);
    widget.Bind(root->transform());
    widget.AddCompletedListener(Callback<>([this] { ++completed; }));
    widget.SetShown(true);
  }
  ~RankChangeTest() override {
    // The widget lets go of its bound objects while the tree still exists; the shared singletons
    // are emptied last so the next test starts without this one's records.
    widget.Clear();
    engine::Object::DestroyImmediate(root.get());
    session::PlayerData::GetInstance().Reset();
    session::DataRegistry::GetInstance().Clear();  // the records live in the own player's entry
    script::LuaHost::GetInstance().Release();
  }
  /// Frames of 0.1 s covering `seconds`, the widget stepped after each.
  void Run(float seconds) {
    // The small tolerance absorbs the rounding left by subtracting 0.1f repeatedly; compared with
    // zero, a tiny remainder could add a frame and push a test past the moment it checks.
    for (; seconds > 1e-4f; seconds -= 0.1f) {
      frames.Frame(0.1);
      widget.Update();
    }
  }
  // Reads each mark's own active flag, so a hidden parent does not change the result.
  std::vector<int> Marks(const std::vector<Go>& marks) {
    std::vector<int> on;
    for (const auto& m : marks) on.push_back(m->activeSelf() ? 1 : 0);
    return on;
  }

  platform::testing::ScopedSoundStandIn sound;
  kestrel::testing::FrameDriver frames;
  Go root;
  W widget;
  int completed = 0;
};

// Both ranks are in tier 3, so only the stars move, from 5 to 7. The old state, with the bar at 40
// / 100 = 0.4, has to hold until the change.
TEST_F(RankChangeTest, StarsWithinATierMoveAtHalfASecond) {
  widget.SetData(Rank(3005, 3007, 40, 60));
  EXPECT_EQ(widget.GetTierChangeKind(), 1);
  EXPECT_EQ(widget.GetProgressKind(), 1);
  widget.Show(true);
  ASSERT_NE(widget.badge(), nullptr);
  EXPECT_EQ(widget.badge()->style(), 4);
  EXPECT_EQ(widget.badge()->stars(), 5);
  EXPECT_EQ(widget.progressSlider->value(), 0.4f);
  widget.Start();
  Run(0.4f);
  EXPECT_EQ(widget.badge()->stars(), 5);
  // The fifth frame brings the clock to 0.5 s, where the badge and the delta change together.
  Run(0.1f);
  EXPECT_EQ(widget.badge()->tier(), 3);
  EXPECT_EQ(widget.badge()->stars(), 7);
  EXPECT_EQ(widget.badge()->gains(), 1);
  EXPECT_EQ(widget.deltaLabel->text(), "+2");
  EXPECT_EQ(completed, 0) << "the points bar still runs";
  // At 2.1 s in all both steps are over, and the listener has been called once for the pair.
  Run(1.6f);
  EXPECT_EQ(completed, 1);
  EXPECT_NEAR(widget.progressSlider->value(), 0.6f, 1e-5f);
  EXPECT_EQ(widget.progressLabel->text(), "60 / 100");
  Run(1.0f);
  EXPECT_EQ(completed, 1) << "each step finishes once";
}

TEST_F(RankChangeTest, APromotionShowsTheNewTierFromBelowItsFirstStar) {
  widget.SetData(Rank(2004, 3001, 90, 10));
  ASSERT_EQ(widget.GetTierChangeKind(), 4);
  // One star was left to fill in the old tier of five, plus one in the new tier: 2, shown as "+2".
  EXPECT_EQ(widget.GetStarDelta(), 5 + 1 - 4);
  widget.Show(true);
  widget.Start();
  // Six frames stop at 0.6 s, just short of the tier switch at 0.6667 s; the next frame, at 0.7 s,
  // passes it.
  Run(0.6f);
  EXPECT_EQ(widget.badge()->tier(), 2) << "still the old rank";
  Run(0.1f);  // 0.6667
  EXPECT_EQ(widget.badge()->tier(), 3);
  EXPECT_EQ(widget.badge()->stars(), 0);
  EXPECT_EQ(widget.deltaLabel->text(), "+2");
  // The clock stands at 2.1 s, so the new tier is still shown with no stars and no gain has
  // played; the frame to 2.2 s crosses the gain start at 2.1667 s.
  Run(1.4f);
  EXPECT_EQ(widget.badge()->gains(), 0);
  Run(0.1f);  // 2.1667
  EXPECT_EQ(widget.badge()->stars(), 1);
  EXPECT_EQ(widget.badge()->gains(), 1);
  Run(1.0f);
  EXPECT_TRUE(widget.tierStep()->IsDone());
}

TEST_F(RankChangeTest, ALongFrameFiresEveryMomentInOrder) {
  widget.SetData(Rank(3001, 2004, 10, 90));
  widget.Show(true);
  widget.Start();
  // One step of 3.5 s passes all the moments at once, going straight to the step without the frame
  // clock. They must still run in time order, or an earlier state would be left on the badge.
  widget.tierStep()->Update(3.5f);
  EXPECT_TRUE(widget.tierStep()->IsDone());
  EXPECT_EQ(widget.badge()->tier(), 2);
  EXPECT_EQ(widget.badge()->stars(), 4) << "the new rank, shown after the gain start";
  EXPECT_EQ(widget.badge()->losses(), 1);
  // The promotion sum reversed: 4 - 5 - 1 = -2.
  EXPECT_EQ(widget.deltaLabel->text(), "-2");
}

TEST_F(RankChangeTest, ThePlacementSeriesGainsTheNewestResult) {
  session::PlayerData::GetInstance().SetRecordField("rank_0", "series", 21);
  // With no old or new rank the change is a placement one, and the marks come from the series
  // record written above.
  widget.SetData(Rank(0, 0, 0, 0));
  ASSERT_EQ(widget.GetTierChangeKind(), 3);
  widget.Show(true);
  // Before the start the series is shown without its newest result, the loss that appears in the
  // second place by 0.5 s. Win and loss marks share positions, so a place lights in one row only.
  EXPECT_EQ(Marks(widget.seriesWinMarks), (std::vector<int>{1, 0, 0, 0, 0}));
  EXPECT_EQ(Marks(widget.seriesLossMarks), (std::vector<int>{0, 0, 0, 0, 0}));
  widget.Start();
  Run(0.5f);
  EXPECT_EQ(Marks(widget.seriesWinMarks), (std::vector<int>{1, 0, 0, 0, 0}));
  EXPECT_EQ(Marks(widget.seriesLossMarks), (std::vector<int>{0, 1, 0, 0, 0}));
  EXPECT_EQ(completed, 1) << "the only step";
}

// The rank differs but the points are 40 on both sides, so there is no distance for the bar to
// run.
TEST_F(RankChangeTest, EqualPointsOnARankChangeKeepTheBarEmpty) {
  widget.SetData(Rank(3005, 3006, 40, 40));
  widget.Show(true);
  widget.Start();
  // The value is checked after every frame for 2.5 s, so even a brief jump of the bar would fail.
  for (int i = 0; i < 25; ++i) {
    Run(0.1f);
    EXPECT_EQ(widget.progressSlider->value(), 0.0f);
  }
  EXPECT_TRUE(widget.progressStep()->IsDone());

  widget.Show(false);
  EXPECT_EQ(widget.tierStep(), nullptr) << "a plain show drops the steps";
  EXPECT_EQ(widget.progressSlider->value(), 0.4f) << "the new points at once";
}

}  // namespace
}  // namespace kestrel::ui
