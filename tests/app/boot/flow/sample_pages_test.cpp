// The sample scripts' lobby pages, match preparation and battle hints, run
// in the real VM over the real services.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppContextFixture.h"
#include "app/session/MatchTeams.h"
#include "app/session/MatchTeamsFromBattle.h"
#include "app/session/NotificationScheduler.h"
#include "battle/ports/Hints.h"
#include "battle/match/VoiceChatBridge.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "net/battle/messages/data.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/lobby/lobby.gen.h"
#include "platform/VoiceChat.h"
#include "script/LuaHost.h"
#include "session/PlayerData.h"
#include "session/ServerDataManagers.h"
#include "script/ScriptApi.h"
#include "support/LogCapture.h"
#include "ui/CopyTextOnClick.h"
#include "ui/UIRoot.h"
#include "ui/panels/hints/HintCenter.h"
#include "util/TeamRegistry.h"
#include "app/boot/AppContext.h"
#include "engine/Resources.h"

namespace kestrel::app::testing {
namespace {

class SamplePagesTest : public AppContextTest {
 protected:
  void SetUp() override {
    AppContextTest::SetUp();
    engine::PlayerPrefs::DeleteAll();
  }
  void TearDown() override {
    session::ServerDataManagerB::GetInstance().Reset();
    engine::PlayerPrefs::DeleteAll();
    AppContextTest::TearDown();
  }
  void SignIn() {
    session::PlayerData& player = session::PlayerData::GetInstance();
    player.SetName("Ada");
    player.SetCharacterIds({2, 1});
    player.SetPlayerId(1001);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame(0.02);
  }
  static void Run(const std::string& chunk) { script::LuaHost::GetInstance().DoString(chunk, "test"); }
  static void ExpectNoScriptErrors(const kestrel::testing::LogCapture& log) {
    for (const char* what : {"scripts", "Tick", "Lua", "HintCenter", "RegionList", "Voice"})
      EXPECT_EQ(log.Count(engine::LogType::Error, what) + log.Count(engine::LogType::Exception, what), 0u) << what << "\n"
                                                                                                        << log.Dump();
  }
};

// The settings page's region choice is a local setting: the player picks the
// other region by hand (saved at once, with the automatic choice off), taps the
// fastest-region button, and when the settings close the earlier choice is
// back, saved too.
TEST_F(SamplePagesTest, TheSettingsPagePicksARegionByHandSavesItAndPutsTheEarlierBackOnClose) {
  BootSampleScripts();
  engine::Debug::SetFilterLogType(engine::LogType::Log);
  kestrel::testing::LogCapture log;
  session::ServerDataManagerB& regions = session::ServerDataManagerB::GetInstance();
  regions.Fill({{"127.0.0.1:1", 1, 0, 30, "east"}, {"127.0.0.1:2", 2, 0, 50, "west"}});
  ASSERT_EQ(regions.GetStoredInt(), 1) << "the automatic choice takes the faster region";
  SignIn();
  Frames(3);
  EXPECT_EQ(log.Count("scripts: the player page shows Ada (player 1001): record "), 1u) << log.Dump();
  EXPECT_EQ(log.Count("characters 2, 1 ("), 1u) << log.Dump();
  EXPECT_EQ(log.Count("scripts: the settings page picks region 2 (west) by hand; read back: region 2, automatic choice off"), 1u)
      << log.Dump();
  // Then the fastest-region button picks the faster region once, saved too; the automatic choice stays off.
  EXPECT_EQ(log.Count("scripts: the settings page's fastest-region button: region 1 (was 2), automatic choice off"), 1u)
      << log.Dump();
  EXPECT_EQ(engine::PlayerPrefs::GetInt(session::RegionListHandler::kSelectedKey, 0), 1) << "saved as it changed";
  EXPECT_EQ(engine::PlayerPrefs::GetInt(session::RegionListHandler::kAutoSelectKey, 1), 0);
  EXPECT_EQ(log.Count("scripts: the settings' about page shows version "), 1u) << log.Dump();
  const bool reminders = NotificationScheduler::GetInstance().IsEnabled();
  EXPECT_EQ(log.Count(std::string("scripts: the settings page switches the reminders ") + (reminders ? "on (read back on" : "off (read back off")),
            1u) << log.Dump();

  Frames(70);  // the settings close after their pages (a second of frames)
  EXPECT_EQ(log.Count("scripts: the settings closed; region 1 again, automatic choice on"), 1u) << log.Dump();
  EXPECT_EQ(regions.GetStoredInt(), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(session::RegionListHandler::kSelectedKey, 0), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(session::RegionListHandler::kAutoSelectKey, 0), 1);
  EXPECT_EQ(NotificationScheduler::GetInstance().IsEnabled(), !reminders) << "the switch is put back";
  // From the settings the player goes to the season page: the sample's seasons are over.
  EXPECT_EQ(log.Count("scripts: the season page lists seasons 1 (2024-03-01 to 2024-06-01), 2 (2024-06-01 to 2024-09-01); "
                      "0 running now"),
            1u)
      << log.Dump();
  ExpectNoScriptErrors(log);
}

// With one region there is nothing to choose: the page leaves the setting alone.
TEST_F(SamplePagesTest, TheSettingsPageLeavesASingleRegionAlone) {
  BootSampleScripts();
  engine::Debug::SetFilterLogType(engine::LogType::Log);
  kestrel::testing::LogCapture log;
  session::ServerDataManagerB::GetInstance().Fill({{"127.0.0.1:1", 1, 0, 30, "east"}});
  SignIn();
  Frames(45);
  EXPECT_EQ(log.Count("scripts: the settings page picks"), 0u) << log.Dump();
  EXPECT_EQ(session::ServerDataManagerB::GetInstance().GetStoredInt(), 1);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(session::RegionListHandler::kAutoSelectKey));
}

// An assignment joins the match's voice channel (the voice SDK's session
// starts), the server's step changes for the local player are followed, and
// the result leaves the channel; a second assignment joins again.
TEST_F(SamplePagesTest, TheMatchPreparationJoinsTheVoiceChannelFollowsTheStepsAndLeavesAtTheResult) {
  BootSampleScripts();
  engine::Debug::SetFilterLogType(engine::LogType::Log);
  kestrel::testing::LogCapture log;
  auto voice = std::make_shared<platform::VoiceChatStandIn>();
  platform::VoiceChat::Install(voice);
  SignIn();
  Frames(2);
  Run("Match.OnEvent('MatchAssigned', {'MatchAssigned'})");
  Frames(1);
  EXPECT_EQ(log.Count("scripts: the match preparation joins the match's voice channel (voice on, session running)"), 1u)
      << log.Dump();
  EXPECT_TRUE(voice->sessionRunning());
  for (int step : {1, 2}) {
    net::Lobby1016Request change;
    change.SetField0(1001);
    change.SetField1(true);
    change.SetField2(step);
    script::ScriptApi::BroadcastObject(1016, &change);
  }
  net::Lobby1016Request other;  // another player's step is not the local player's
  other.SetField0(7);
  other.SetField1(true);
  other.SetField2(4);
  script::ScriptApi::BroadcastObject(1016, &other);
  EXPECT_EQ(ScriptInt("#require('MatchPrep').steps"), 2);

  Run("MatchPrep = require('MatchPrep'); MatchPrep:Tick(Match, true)");
  EXPECT_EQ(log.Count("scripts: the match is over; the voice channel left (session not running)"), 1u) << log.Dump();
  EXPECT_FALSE(voice->sessionRunning());
  Run("Match.events[#Match.events + 1] = 'MatchAssigned'");
  Frames(1);
  EXPECT_EQ(log.Count("scripts: the match preparation joins the match's voice channel"), 2u) << "the next match joins again";
  EXPECT_EQ(ScriptInt("#require('MatchPrep').steps"), 0) << "its steps start afresh";
  battle::VoiceChatBridge::GetInstance().ResetVoiceSession();
  platform::VoiceChat::Install(nullptr);
}

// The battle's roster reads the team tables the battle start loaded: the own
// team leads with the local player, and the player index names it.
TEST_F(SamplePagesTest, TheBattleRosterListsTheTeamsTheBattleStartLoaded) {
  BootSampleScripts();
  engine::Debug::SetFilterLogType(engine::LogType::Log);
  kestrel::testing::LogCapture log;
  SignIn();
  EXPECT_EQ(ScriptInt("require('MatchPrep'):ShowBattleTeams() and 1 or 0"), 0) << "no teams yet, nothing shown";
  auto entry = [](uint32_t player, const char* name) {
    net::BattleData11 e;
    e.Field1 = net::NetU32();
    e.Field1->SetValue(player);
    e.Field6 = name;
    return e;
  };
  net::BattleMessage1006Fields start;
  start.Field6.Add(entry(1200, "Bo"));
  start.Field6.Add(entry(1001, "Ada"));
  start.Field7.Add(entry(1300, "Cy"));
  LoadTeamTablesFromBattle(start, 1);
  EXPECT_EQ(ScriptInt("require('MatchPrep'):ShowBattleTeams() and 1 or 0"), 1);
  EXPECT_EQ(log.Count("scripts: the battle's roster: team 1 on side 1 (Ada, Bo), team 2 on side 2 (Cy); own team 1; "
                      "the index knows 3 player(s), the local player as Ada of team 1"),
            1u)
      << log.Dump();
  ExpectNoScriptErrors(log);
  MatchTeams::GetInstance().TeamA()->Clear();
  MatchTeams::GetInstance().TeamB()->Clear();
  PlayerTeamIndex::GetInstance().Clear();
}

// The battle's hints go to the notices view's hint canvas: the sides' sizes
// fill the row's text, the order hint's shown callback gets its entity, and
// the battle's end clears them and closes the view.
TEST_F(SamplePagesTest, TheBattleHintsShowInTheNoticesViewAndGoWithTheBattle) {
  BootSampleScripts();
  engine::Debug::SetFilterLogType(engine::LogType::Log);
  kestrel::testing::LogCapture log;
  Run("BattleHints = require('BattleHints'); battle = {}; BattleHints:Tick(true, false, battle, 1, {4, 2})");
  EXPECT_EQ(log.Count("scripts: the battle's order hint 504 is up (active), in view "), 1u) << log.Dump();
  EXPECT_EQ(log.Count("scripts: the battle's hints: sides 4 against 2 shown, the order shown, the start's countdown shown"), 1u)
      << log.Dump();
  EXPECT_EQ(log.Count("scripts: the battle's state: holding its equipment no, free no, "), 1u)
      << "no battle agent here: the queries' neutral answers\n" << log.Dump();
  EXPECT_EQ(log.Count("scripts: the battle's panels: queried view up no, weighted no, context counts 0 and 0, client states no, "
                      "panel at its origin no, slot manager no, agent in state two no, slot selection current no"),
            1u)
      << log.Dump();
  EXPECT_EQ(log.Count("scripts: the battle session's overrides: value 1, modes 1/0/0; the battle link has sent "), 1u)
      << "no session: the values it starts with\n" << log.Dump();
  EXPECT_EQ(ScriptInt("Views.IsVisible(14) and 1 or 0"), 1);
  // The list lines: the scripts' feed, and a player's name as the battle's command shows it.
  EXPECT_EQ(log.Count("scripts: the hint view lists the battle's lines: sides listed, the start listed; its feed: "
                      "'4 against 2 in the field', 'Round 1 under way'"),
            1u)
      << log.Dump();
  EXPECT_TRUE(battle::Hints::ShowScrollForSide(1, "Rook", 2));
  Run("BattleHints:Tick(true, false, battle, 1, {4, 2})");
  EXPECT_EQ(log.Count("scripts: the hint view lists the battle's own lines: '"), 1u) << log.Dump();
  EXPECT_EQ(log.Count(" Rook'"), 1u) << "the row's text, then the name\n" << log.Dump();
  Frames(1);
  Run("BattleHints:Tick(true, true, battle, 1, {4, 2})");  // the battle's end screen is up
  EXPECT_EQ(log.Count("scripts: the battle is over; its hints cleared"), 1u) << log.Dump();
  EXPECT_EQ(ScriptInt("Views.IsVisible(14) and 1 or 0"), 0);
  EXPECT_EQ(ScriptInt("HintView.IsVisible() and 1 or 0"), 0);
  EXPECT_EQ(ScriptInt("#HintView.Lines(1)"), 0) << "no view, no lines";
  EXPECT_FALSE(battle::Hints::ShowScrollForSide(1, "Rook", 2)) << "the list lines went with their view";
  Run("BattleHints:Tick(true, false, battle, 1, {4, 2})");
  EXPECT_EQ(log.Count("scripts: the battle's hints: "), 1u) << "once per battle, though its session stays";
  Run("BattleHints:Tick(true, false, {}, 2, {4, 2})");
  EXPECT_EQ(log.Count("scripts: the battle's hints: sides 2 against 4 shown"), 1u) << "the next battle shows them again";
  Run("BattleHints:Tick(false, false, nil)");
  EXPECT_EQ(log.Count("scripts: the battle is over; its hints cleared"), 2u) << "the session's end clears them too";
  ExpectNoScriptErrors(log);
}

// While the notices view is up the scripts keep a mark on it, made by their
// layout function as the interface's script graphic; it goes with the view.
TEST_F(SamplePagesTest, TheNoticesViewCarriesTheScriptsDrawnMarkWhileItIsUp) {
  BootSampleScripts();
  engine::Debug::SetFilterLogType(engine::LogType::Log);
  kestrel::testing::LogCapture log;
  Run("NoticeMark = require('NoticeMark'); NoticeMark:Tick(true)");
  EXPECT_EQ(log.Count("scripts: the notices view's mark is drawn"), 0u) << "no view up: nothing drawn";
  Run("Views.Open(14, 3); NoticeMark:Tick(true); NoticeMark:Tick(true)");
  EXPECT_EQ(log.Count("scripts: the notices view's mark is drawn: 3 points, maskable yes, setting 8"), 1u) << log.Dump();
  EXPECT_EQ(ScriptInt("NoticeMark.mark.transform.parent.gameObject.name == 'BattleNoticeView' and 1 or 0"), 1);
  Run("Views.Close(14)");
  Frames(1);
  Run("NoticeMark:Tick(false)");
  EXPECT_EQ(log.Count("scripts: the notices view's mark is gone"), 1u) << log.Dump();
  EXPECT_EQ(ScriptInt("NoticeMark.mark == nil and 1 or 0"), 1);
  Run("Views.Open(14, 3); NoticeMark:Tick(true); NoticeMark:Tick(false)");
  EXPECT_EQ(log.Count("scripts: the notices view's mark is drawn"), 2u);
  EXPECT_EQ(log.Count("scripts: the notices view's mark is gone"), 2u) << "taken off while the view stays\n" << log.Dump();
  Run("Views.Close(14)");
  ExpectNoScriptErrors(log);
}

// The result card is made from its prefab: preloaded hidden when the battle
// begins, taken into its layer when the result pages show the score, its
// texts filled (the share button's own label, not the prefab's), and
// destroyed when the pages close.
TEST_F(SamplePagesTest, TheResultCardIsPreloadedFilledFromTheScoreAndGoesWithTheResultPages) {
  BootSampleScripts();
  engine::Debug::SetFilterLogType(engine::LogType::Log);
  kestrel::testing::LogCapture log;
  SignIn();
  Run("ResultCard = require('ResultCard'); battle = {}; ResultCard:Tick(battle, false)");
  ui::UIRoot& root = *ui::UIRoot::GetInstance();
  ASSERT_TRUE(root.GetLayerRoot(ui::UIRoot::kPreloadLayer)->Find("ResultCardView")) << "preloaded, hidden";
  Run("ResultCard:Tick(battle, true)");
  EXPECT_FALSE(root.GetLayerRoot(2)->Find("ResultCardView")) << "no score yet: the card waits";
  util::TeamRegistry& teams = AppContext::GetInstance().GetTeamRegistry();
  teams.SetOwnScore(2);
  teams.SetOtherScore(1);
  teams.SetAhead(true);
  teams.SetLoaded(true);
  Run("ResultCard:Tick(battle, true)");
  engine::Ref<engine::Transform> card = root.GetLayerRoot(2)->Find("ResultCardView");
  ASSERT_TRUE(card) << log.Dump();
  auto text = [&](const char* path) { return card->Find(path)->gameObject()->GetComponent<engine::Text>()->text(); };
  EXPECT_EQ(text("Title"), "Won 2:1");
  EXPECT_EQ(text("Player"), "Ada");
  EXPECT_EQ(text("Share/Label"), "Ada won 2:1 in Kestrel");
  EXPECT_EQ(card->Find("Share")->gameObject()->GetComponent<ui::CopyTextOnClick>()->label->text(), "Ada won 2:1 in Kestrel");
  engine::Ref<engine::GameObject> asset = engine::Resources::Load<engine::GameObject>("prefabs/ui/ResultCardView");
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->transform()->Find("Share/Label")->gameObject()->GetComponent<engine::Text>()->text(), "")
      << "the prefab's own label stays as it is";
  EXPECT_EQ(log.Count("scripts: the result card shows 'Won 2:1' for Ada (preloaded), its share button copies "
                      "'Ada won 2:1 in Kestrel'; the top view is "),
            1u)
      << log.Dump();
  root.SetTopViewName("MatchResultView");  // the pages on top, as on the road (an earlier test may have left another)
  EXPECT_EQ(card->localScale().x, 1.0f);
  root.SetTopViewName("SettingsView");
  EXPECT_EQ(card->localScale().x, 0.0f) << "hidden while another view is on top";
  EXPECT_EQ(log.Count("scripts: the result card hides: another view is on top"), 1u) << log.Dump();
  root.SetTopViewName("MatchResultView");
  EXPECT_EQ(card->localScale().x, 1.0f);
  EXPECT_GE(log.Count("scripts: the result card shows again: the result pages are on top"), 1u);
  Run("ResultCard:Tick(battle, false)");
  Frames(1);
  EXPECT_FALSE(root.GetLayerRoot(2)->Find("ResultCardView"));
  EXPECT_EQ(log.Count("scripts: the result card closed with the result pages"), 1u);
  ExpectNoScriptErrors(log);
  teams.Reset();
}

}  // namespace
}  // namespace kestrel::app::testing
