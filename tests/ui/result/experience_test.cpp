// The experience page of the match result on a manual clock: the bar across
// level thresholds, the level-up effect, the level reward's popup, a negative
// gain, a level beyond the table and a second show.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/SampleTables.h"
#include "config/tables/character_tables.gen.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"
#include "session/AppHooks.h"
#include "session/ValueHolders.h"
#include "support/FrameDriver.h"
#include "support/LogCapture.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/result/ExperienceSection.h"
#include "util/TeamRegistry.h"

namespace kestrel::ui {
namespace {

using Go = engine::Ref<engine::GameObject>;
using E = ExperienceSection;

/// Counts the times its object was switched on.
class EnableCounter final : public engine::Behaviour {
 public:
  // Counts activations, not the current state, so an effect switched off and on again between two
  // frames still shows up as two.
  int count = 0;

 protected:
  void OnEnable() override { ++count; }
};

// Item 900 is a reward of kind 2 with three pieces; item 901 is of kind 1.
constexpr const char* kItems = R"(
  Items = { [900] = { kind = 2, count = 3 }, [901] = { kind = 1, count = 3 } }
  function InvokeQuery(target, value, extra)
    if target == "Items" and Items[value] then return Items[value][extra] end
    if target == "Detail" then return detail end
  end
  bonusHidden = false
  function IsBonusHidden() return bonusHidden end
  detail = 0
  function ShowRankDetail(rank, stars, done) detail = rank * 100 + stars end
)";

Go Child(const Go& parent, const char* name) {
  Go go = engine::GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  engine::RectTransform::Of(go);
  return go;
}

class ExperienceTest : public ::testing::Test {
 protected:
  ExperienceTest() {
    frames.NewPlayer();
    // Init returns a routine that does its work when stepped; one MoveNext brings the host far
    // enough to run the chunk below.
    auto init = script::LuaHost::GetInstance().Init();
    init->MoveNext();
    script::LuaHost::GetInstance().DoString(kItems, "=items");
    script::LuaCallbacks::Init();
    session::AppHooks::MatchFlowHooks hooks;
    hooks.teamRegistry = [this] { return &teams; };
    session::AppHooks::SetMatchFlowHooks(hooks);
    // Records the event name with the first and third arguments, for example "LEVEL_REWARD 3 2". A
    // call with fewer than three values would throw from at().
    session::AppHooks::SetScriptEventSender([this](std::string_view name, const script::LuaArgs& values) {
      popups.push_back(std::string(name) + " " + std::to_string(values.at(0).AsInteger()) + " " +
                       std::to_string(values.at(2).AsInteger()));
      return true;
    });
    root = engine::GameObject::Create("Experience");
    // The counter sits on the effect object itself, so a level-up is seen through the activation
    // it causes.
    levelUp = Child(root, E::kLevelUpPath)->AddComponent<EnableCounter>();
    for (const char* text : {E::kLevelPath, E::kProgressPath, E::kGainPath, E::kRewardPath}) {
      Child(root, text)->AddComponent<engine::Text>();
    }
    Child(root, E::kBarPath)->AddComponent<engine::Slider>();
    Child(root, E::kOldFillPath);
    Child(root, E::kFillingPath)->AddComponent<engine::Image>();
    Go bonus = Child(root, E::kBonusPath);
    Child(bonus, "Value")->AddComponent<engine::Text>();
    // The icon is left without an image. The bonus test later finds an AtlasImage on it, so the
    // section has to add that component itself.
    Child(bonus, E::kBonusIconName);
    Child(root, E::kRankPath);
    Child(root, E::kRankDetailPath)->AddComponent<engine::Button>();
    // The tree is hidden before Bind, so the first SetShown(true) is what starts the page.
    root->SetActive(false);
    section.Bind(root->transform());
    section.AddFinishedListener(Callback<>([this] { ++finished; }));
    levelUp->count = 0;  // switched on once while the prefab was made
  }
  ~ExperienceTest() override {
    // The section lets go of its objects before they are destroyed, and the hooks go while the
    // script host they report for still exists.
    section.Clear();
    engine::Object::DestroyImmediate(root.get());
    session::AppHooks::Clear();
    script::LuaHost::GetInstance().Release();
  }
  // Sets the experience before and after the match as level and points, then loads it. The
  // function returns void because ASSERT_EQ leaves by a plain return, so a failed load ends this
  // helper but not the calling test.
  void Load(int level, int exp, int toLevel, int toExp) {
    auto r = std::make_shared<net::LobbyRecord113>();
    r->SetField0(level);
    r->SetField1(exp);
    r->SetField2(toLevel);
    r->SetField3(toExp);
    teams.SetExperienceRecord(r);
    teams.SetRewardAmount(120);
    ASSERT_EQ(section.LoadData(), 1);
  }
  /// Frames of 0.1 s for the fill and a little more.
  void Run(float seconds = 1.7f) {
    // The default of 1.7 s makes 17 frames, a little more than the 1.5 s fill, so the end of the
    // fill is reached with a frame or two to spare.
    for (; seconds > 1e-4f; seconds -= 0.1f) {
      frames.Frame(0.1);
      section.Update();
    }
  }
  float Bar() { return section.expBar->value(); }

  config::testing::ScopedSampleTables tables;
  kestrel::testing::FrameDriver frames;
  util::TeamRegistry teams;
  std::vector<std::string> popups;
  Go root;
  engine::Ref<EnableCounter> levelUp;
  E section;
  int finished = 0;
};

TEST_F(ExperienceTest, WithoutTheRecordNothingLoads) {
  // A missing record is an ordinary case: LoadData reports 0 and the stage is already done, so
  // nothing waits for this page.
  EXPECT_EQ(section.LoadData(), 0);
  EXPECT_EQ(section.stage(), E::kDone);
}

TEST_F(ExperienceTest, AnExactThresholdShowsTheNextLevelWithAnEmptyBar) {
  // Level 1 takes 100 points, so going from 40 to the start of level 2 gains 60. Landing exactly
  // on the threshold must show level 2 with an empty bar, not level 1 with a full one.
  Load(1, 40, 2, 0);
  section.SetShown(true);
  EXPECT_EQ(section.rewardAmountLabel->text(), "+120");
  EXPECT_EQ(section.levelLabel->text(), "1");
  Run();
  EXPECT_EQ(section.shownLevel(), 2);
  EXPECT_EQ(section.levelLabel->text(), "2");
  EXPECT_EQ(Bar(), 0.0f);
  EXPECT_EQ(levelUp->count, 1);
  EXPECT_EQ(section.gainText->text(), "+60");
  EXPECT_FALSE(section.fillingMark->enabled());
  EXPECT_EQ(popups, std::vector<std::string>{"LEVEL_REWARD 3 2"}) << "level 2 rewards item 900";
  EXPECT_EQ(section.stage(), E::kFillDone);
  EXPECT_EQ(finished, 0) << "waiting for the popup";
  // The finished event is held back until the reward popup closes. A second close must not raise
  // it again, or whoever listens would move on twice.
  section.OnRewardClosed();
  EXPECT_EQ(finished, 1) << "no rank record: done";
  section.OnRewardClosed();
  EXPECT_EQ(finished, 1);
}

TEST_F(ExperienceTest, SeveralLevelsRestartTheEffectForEachAndNameTheShownLevel) {
  // Level 2 now rewards item 901, which is of kind 1. With no popup to wait for, the page finishes
  // by itself at the end of the fill.
  config::ConfigTables::GetConfigTable20()->GetRow(2)->SetColumn4(901);  // a reward of another kind: no popup
  // The gain crosses two thresholds: 100 for level 1, 150 for level 2 and 50 into level 3 make
  // 300.
  Load(1, 0, 3, 50);
  EXPECT_EQ(section.expGained(), 300);
  section.SetShown(true);
  Run();
  // OnEnable runs on a change from inactive to active, so a count of 2 proves the effect was
  // switched off and on again for the second level.
  EXPECT_EQ(levelUp->count, 2);
  EXPECT_EQ(section.levelLabel->text(), "3");
  // Searching at position 0 alone makes this a test of the beginning, which leaves the size of
  // level 3 open.
  EXPECT_EQ(section.progressText->text().rfind("50/", 0), 0u) << section.progressText->text();
  EXPECT_TRUE(popups.empty());
  EXPECT_EQ(finished, 1);

  section.SetShown(false);
  section.SetShown(true);
  EXPECT_EQ(finished, 2) << "a second show ends at once";
  EXPECT_FALSE(section.levelUpEffect->activeSelf());
  EXPECT_EQ(section.levelLabel->text(), "3");
}

TEST_F(ExperienceTest, ANegativeGainKeepsTheBarAtTheStart) {
  // Going from level 2 with 50 points to level 1 with 10 would be a loss of 140. The gain is held
  // at 0 and the bar stays at 50 of 150.
  Load(2, 50, 1, 10);
  EXPECT_EQ(section.expGained(), 0);
  section.SetShown(true);
  Run();
  EXPECT_NEAR(Bar(), 50.0f / 150.0f, 1e-5f);
  EXPECT_EQ(section.gainText->text(), "+0");
  EXPECT_EQ(levelUp->count, 0);
}

TEST_F(ExperienceTest, ALevelBeyondTheTableShowsTheHighestOneAndLogsOnce) {
  kestrel::testing::LogCapture log;
  // The levels are looked up again during the fill, and 17 frames pass, yet one error is the
  // limit. The page falls back to the last row and still finishes, so the view is not left
  // waiting.
  Load(7, 0, 8, 0);
  section.SetShown(true);
  Run();
  EXPECT_EQ(log.Count(engine::LogType::Error, "no level row"), 1u) << log.Dump();
  EXPECT_EQ(section.levelLabel->text(), std::to_string(config::ConfigTables::GetConfigTable20()->Rows().size()));
  EXPECT_EQ(finished, 1);
}

TEST_F(ExperienceTest, TheBonusFollowsTheScriptsAndARankedResultOffersTheDetail) {
  auto result = std::make_shared<net::Lobby1032Request>();
  auto record = std::make_shared<net::LobbyRecord111>();
  // Field 5 of the record decides whether the match was ranked: 2 offers the detail button, and
  // the 1 set further down removes it.
  record->SetField5(2);
  result->SetField0(record);
  auto rank = std::make_shared<net::LobbyRecord115>();
  rank->SetField0(3005);
  rank->SetField1(3007);
  result->SetField1(rank);
  // The held message must be in place before SetShown, which is when the section looks at the
  // match and its rank.
  session::HeldLobbyMessage::GetInstance().SetMessage(result);
  Load(1, 0, 1, 10);
  section.SetShown(true);
  EXPECT_TRUE(section.bonusObject->activeSelf());
  EXPECT_EQ(section.bonusValueLabel->text(), "12.5");
  EXPECT_EQ(section.bonusObject->transform()->Find(E::kBonusIconName)->gameObject()->GetComponent<AtlasImage>()->spriteName(),
            E::kBonusSprite);
  // The flag changes while the page is open; the next Update asks the scripts again and hides the
  // bonus without a new show.
  script::LuaHost::GetInstance().DoString("bonusHidden = true", "=hide");
  section.Update();
  EXPECT_FALSE(section.bonusObject->activeSelf());
  ASSERT_TRUE(section.rankDetailButton->gameObject()->activeSelf());
  section.rankDetailButton->onClick.Invoke();
  // ShowRankDetail stores rank times 100 plus stars, and the query reads it back: 3007 with 7
  // stars gives 300707. The old rank, 3005, would give a different number.
  EXPECT_EQ(script::LuaCallbacks::Invoke<long>(script::LuaValue("Detail"), 0, script::LuaValue(), -1), 3007 * 100 + 7) << "the new rank and its stars";
  session::HeldLobbyMessage::GetInstance().ClearMessage();

  section.SetShown(false);
  // The result still points to this same record, so changing it here changes the message that is
  // set again below.
  record->SetField5(1);
  session::HeldLobbyMessage::GetInstance().SetMessage(result);
  section.SetShown(true);
  EXPECT_FALSE(section.rankDetailButton->gameObject()->activeSelf()) << "not a ranked match";
  // The holder is a singleton that outlives the fixture, so a message left in it would reach the
  // tests that follow.
  session::HeldLobbyMessage::GetInstance().ClearMessage();
}

}  // namespace
}  // namespace kestrel::ui
