/*
 * Checks how the result showcase turns the last match result into models, sounds, a stage and a
 * timed sequence of events. The fixture replaces the sound engine, view prefabs and model builder
 * with recording versions, so a test can compare what was requested with what it expects. A test
 * stores a result in GameMain, builds a showcase, shows it and then advances game time with Run,
 * which also ticks the delayed calls. The builder and the event listeners write into fixture
 * fields, so TearDown has to detach them before the fixture goes away.
 */
#include "app/boot/ResultShowcase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/boot/MusicState.h"
#include "battle/DelayedCall.h"
#include "config/SampleTables.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/EngineFixture.h"
#include "platform/SoundEngine.h"
#include "support/LogCapture.h"
#include "ui/ViewManager.h"
#include "support/ResultViewPrefab.h"
#include "support/ViewStage.h"
#include "world/GameMain.h"

namespace kestrel::app {
namespace {

class ShowcaseTest : public engine::testing::EngineTest {
 protected:
  // Everything the showcase reaches through statics is set here, because no test passes these
  // objects in. The sound engine is installed before MusicState::Init so that any sound used from
  // there on goes to the recording one.
  void SetUp() override {
    sound = std::make_shared<platform::SoundEngineStandIn>();
    platform::SoundEngine::Install(sound);
    MusicState::Init(engine::GameObject::Create("emitter"));
    ui::ViewManager::GetInstance().CloseAll(nullptr);
    stage = std::make_unique<::kestrel::testing::ViewStage>();
    stage->SetMaker([](const std::string& path) {
      // Keeps what follows the last slash. A path without a slash is kept whole, since rfind then
      // gives npos and npos + 1 wraps to 0.
      const std::string name = path.substr(path.rfind('/') + 1);
      return name == ui::MatchResultView::kPrefab ? ::kestrel::testing::MakeMatchResultPrefab()
                                                  : engine::GameObject::Create(name);
    });
    battle::DelayedCall::Clear();
    // Records the requested number and returns a minimal model: one animator, one inactive object
    // in the activate list and, for number 1 only, a sound. The lambda holds this, so it must be
    // removed before the fixture is destroyed.
    render::ModelLoader::SetCharacterBuilder([this](const render::ModelRequest& r) {
      numbers.push_back(r.number);
      render::BuiltModel built;
      built.model = engine::GameObject::Create("model");
      built.animators.push_back(built.model->AddComponent<engine::Animator>());
      auto extra = engine::GameObject::Create("extra");
      extra->SetActive(false);
      built.activate.push_back(extra);
      if (r.number == 1) built.sound = render::ModelSound{"Entry", {8200, 81}};  // 81 has no sound row
      return built;
    });
    // Stores the two arguments as one string, so entry 0 from SetResult is seen as "p0:100".
    EventMessenger::AddListener<std::string, int>(EventIds::At(86), Callback<std::string, int>(
                                                                         [this](const std::string& n, const int& id) {
                                                                           announced.push_back(n + ":" + std::to_string(id));
                                                                         }));
    EventMessenger::AddListener(EventIds::At(87), Callback<>([this] { ++opened; }));
  }
  void TearDown() override {
    stage.reset();
    EventMessenger::Cleanup();  // the listeners hold this fixture
    battle::DelayedCall::Clear();
    render::ModelLoader::SetCharacterBuilder(nullptr);
    MusicState::Reset();
  }
  /// A showcase with five anchors at x = 10, 20, ... and a stage root.
  engine::Ref<ResultShowcase> MakeShowcase() {
    // The object is handed back inactive. A test either activates it and lets the start show it,
    // or calls Show itself and leaves it inactive; doing both could show it twice.
    auto go = engine::GameObject::Create("showcase");
    go->SetActive(false);  // Show runs on start; the test fills the fields first
    auto showcase = go->AddComponent<ResultShowcase>();
    for (int i = 0; i < ResultShowcase::kAnchorCount; ++i) {
      auto anchor = engine::GameObject::Create("anchor");
      anchor->transform()->SetPosition({10.0f * (i + 1), 0, 0});
      showcase->Anchor(i) = anchor->transform();
    }
    showcase->stageRoot = engine::GameObject::Create("stage root")->transform();
    return showcase;
  }
  // Entry i gets the name "p" + i and config id 100 + i, so an announcement tells which entry it
  // came from. With entries at 0 the result is stored with an empty list.
  static void SetResult(int field0, int field1, int entries) {
    std::vector<world::ShowcaseEntry> list(entries);
    for (int i = 0; i < entries; ++i) {
      list[i].displayName = "p" + std::to_string(i);
      list[i].configId = 100 + i;
      list[i].skinSetId = 3;
    }
    world::GameMain::GetInstance().SetLastResult({field0, field1}, list);
  }
  /// Advances game time by whole quarters and ticks the delayed calls as the application does.
  void Run(double seconds) {
    // A quarter is exact in binary, so the loop has no rounding drift: Run(1.0) makes exactly four
    // steps and Run(0.25) one.
    for (double t = 0; t < seconds; t += 0.25) {
      // Time moves before the tick, so a delayed call is compared with the time of the frame just
      // run.
      Frame(0.25);
      battle::DelayedCall::Tick();
    }
  }

  config::testing::ScopedSampleTables tables;
  std::shared_ptr<platform::SoundEngineStandIn> sound;
  std::vector<int> numbers;
  std::vector<std::string> announced;
  int opened = 0;
  std::unique_ptr<::kestrel::testing::ViewStage> stage;
};

// Uses more entries than there are anchors, so that building and placing can be told apart: all
// seven get a model, but only the first five get a position.
TEST_F(ShowcaseTest, SevenEntriesBuildSevenModelsAndPlaceFive) {
  SetResult(3, 1, 7);
  auto showcase = MakeShowcase();
  // Posts are counted from here, so sounds posted during the setup do not affect the expected
  // number.
  size_t postedBefore = sound->posted().size();
  showcase->gameObject()->SetActive(true);
  Frame();  // start shows
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7})) << "model numbers start at 1";
  ASSERT_EQ(showcase->GetModels().size(), 7u);
  const auto& entries = world::GameMain::GetInstance().GetShowcaseEntries();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(entries[i].placed, i < 5) << i;
  // Anchor i stands at x = 10 * (i + 1), so entry 4 is at 50 and model 1 at 20.
  EXPECT_FLOAT_EQ(entries[4].anchorPosition.x, 50.0f);
  EXPECT_FLOAT_EQ(showcase->GetModels()[1]->transform()->position().x, 20.0f);
  EXPECT_FLOAT_EQ(showcase->GetModels()[6]->transform()->position().x, 0.0f) << "a sixth and later model stays put";
  // Model 1 names the event "Entry" and the sound ids 8200 and 81. The event is posted first, 8200
  // adds one more post through its row, and 81 adds none, which makes two.
  ASSERT_EQ(sound->posted().size(), postedBefore + 2) << "the entry event and the one sound row";
  EXPECT_EQ(sound->posted()[postedBefore].eventId, platform::SoundIdFromName("Entry"));
  EXPECT_EQ(sound->posted()[postedBefore + 1].eventId, platform::SoundIdFromName("showcase_entry"));
  auto stage = showcase->GetStage();
  ASSERT_TRUE(stage);
  EXPECT_EQ(stage->transform()->parent().get(), showcase->stageRoot.get());
  EXPECT_EQ(showcase->GetFocusIndex(), 0);
}

TEST_F(ShowcaseTest, TheSequenceRunsOneSecondThenEightLater) {
  struct Case {
    int field0, field1, music;
  };
  // The pair is the result's two fields. 3 against 1 leads to music state 8, while a tie at 2 and
  // a 0 against 4 both lead to 9, so the first field must be strictly greater for 8.
  for (Case c : {Case{3, 1, 8}, Case{2, 2, 9}, Case{0, 4, 9}}) {
    SCOPED_TRACE(c.field0 * 10 + c.field1);
    // Two cases in a row expect state 9. Going back to 1 each time keeps a value left from the
    // previous case from passing the check, and closing the views below does the same for GetView.
    MusicState::SetState(1);
    announced.clear();
    opened = 0;
    ui::ViewManager::GetInstance().CloseAll(nullptr);
    SetResult(c.field0, c.field1, 2);
    auto showcase = MakeShowcase();
    showcase->Show();
    // The fourth tick falls exactly on the due time of 1.0 s and must not fire. The fifth, at 1.25
    // s, does.
    Run(1.0);
    EXPECT_EQ(opened, 0) << "a delayed call runs strictly after its due time";
    Run(0.25);
    EXPECT_EQ(opened, 1) << "at the first tick after 1.0 s";
    EXPECT_EQ(MusicState::GetState(), c.music);
    auto* view = ui::ViewManager::GetInstance().GetView<ui::MatchResultView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetLayer(), 5);
    EXPECT_EQ(view->stage(), 2) << "opened as the match result";
    // The second delay counts from the tick at 1.25 s, so it is due at 9.25 s. This run ends
    // exactly there, and the call fires one quarter later, at 9.5 s.
    Run(8.0);
    EXPECT_TRUE(announced.empty());
    Run(0.25);
    EXPECT_EQ(announced, std::vector<std::string>{"p0:100"}) << "at the first tick after 8.0 s past the first step";
  }
}

// With no entries, Show logs one error and builds no stage, yet the result view still opens after
// the first delay. The later announcement needs a first entry, so it is neither sent nor left
// pending.
TEST_F(ShowcaseTest, AnEmptyListSkipsTheStageAndTheAnnouncement) {
  SetResult(1, 0, 0);
  auto showcase = MakeShowcase();
  testing::LogCapture log;
  showcase->Show();
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_FALSE(showcase->GetStage());
  // Ten seconds pass both delays, 1.0 and 8.0 s, so an announcement that had been scheduled would
  // have been seen by now.
  Run(10);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(announced.empty());
  EXPECT_EQ(battle::DelayedCall::Pending(), 0u);
}

TEST_F(ShowcaseTest, ClosingIsBroadcastWithoutNeedingAListener) {
  // The fixture listens to events 86 and 87 but not to 26, so this first broadcast has no
  // receiver.
  EXPECT_NO_THROW(ResultShowcase::BroadcastClosed());
  std::vector<std::string> got;
  EventMessenger::AddListener<std::string>(EventIds::At(26),
                                           Callback<std::string>([&](const std::string& s) { got.push_back(s); }));
  ResultShowcase::BroadcastClosed();
  EXPECT_EQ(got, std::vector<std::string>{""});
}

}  // namespace
}  // namespace kestrel::app
