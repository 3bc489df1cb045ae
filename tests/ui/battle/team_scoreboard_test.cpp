// The team scoreboard over a fixture battle: the clock's text, the elapsed
// seconds event, the music in the last seconds of phase 2, the order of the
// own items, reveals of the other team, the bars, and the activity message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleHudFixture.h"
#include "UnitHudFixture.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/PackedIdUtil.h"
#include "session/AppHooks.h"
#include "support/LogCapture.h"
#include "ui/HudHooks.h"
#include "ui/UIHelper.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/TeamScoreboardView.h"
#include "util/TeamRegistry.h"

namespace kestrel::ui::testing {
namespace {

using View = TeamScoreboardView;

// Records what the scoreboard sends out: music states through a HUD hook, elapsed seconds through
// an event listener and revealed characters through the team registry. The hooks and the listener
// are installed before a test opens the view, so what is sent during opening is recorded too.
class Scoreboard : public BattleHudTest {
 protected:
  Scoreboard() {
    RegisterBattleHudViews();
    session::AppHooks::SetMatchFlowHooks({.teamRegistry = [this] { return &teams; }});
    HudHooks::Install({.setMusicState = [this](int s) { music.push_back(s); }});
    EventMessenger::AddListener<int>(EventIds::At(View::kElapsedEvent), elapsedListener);
  }
  // The listener and both hooks capture this fixture, so they are taken down here, before the
  // members they write to are destroyed. The optional int is the battle phase and goes back to
  // none.
  ~Scoreboard() override {
    EventMessenger::RemoveListener<int>(EventIds::At(View::kElapsedEvent), elapsedListener);
    ViewManager::GetInstance().CloseAll();
    context().GetListenerList().clear();
    context().SetOptionalInt(std::nullopt);
    HudHooks::Clear();
    session::AppHooks::Clear();
  }
  // The player list must be filled before the view opens, because the items are read right
  // afterwards. It holds pointers to players that belong to the test.
  View* Open(std::vector<HudPlayer*> players) {
    context().GetListenerList().assign(players.begin(), players.end());
    kestrel::testing::OpenViewById<View>(2, 0);
    return vm.GetView<View>();
  }
  void Remaining(float seconds) { context().SetPhaseEnd(seconds); }
  static bool Shown(const engine::Ref<engine::Transform>& t) { return UIHelper::IsShownByScale(t); }

  ViewManager& vm = ViewManager::GetInstance();
  util::TeamRegistry teams;
  std::vector<int> music;
  std::vector<int> elapsed;
  // Kept as a member so that the same callback object can be passed to both AddListener and
  // RemoveListener.
  Callback<int> elapsedListener{[this](const int& s) { elapsed.push_back(s); }};
};

// Each text is five characters long, with a space in place of a leading zero in the minutes. Below
// zero the clock stays at 0:00 and from 3600 seconds on it stays at 59:59, so the length never
// changes. The data pointer is compared to show that no new buffer was allocated.
TEST(ScoreboardClock, TheBufferIsRewrittenInPlace) {
  struct Case {
    int seconds;
    const char* text;
  };
  std::string buffer = View::kClockStart;
  const char* const before = buffer.data();
  for (const Case& c : {Case{76, " 1:16"}, Case{60, " 1:00"}, Case{59, " 0:59"}, Case{0, " 0:00"}, Case{-3, " 0:00"},
                        Case{600, "10:00"}, Case{3599, "59:59"}, Case{3600, "59:59"}}) {
    View::WriteClock(buffer, c.seconds);
    EXPECT_EQ(buffer, c.text) << c.seconds;
  }
  EXPECT_EQ(buffer.data(), before);
}

// The elapsed value is the phase duration minus the shown second, so it follows the rounding up:
// 75.3 shows 76 and sends 120 - 76 = 44, 59.2 shows 60 and sends 60, and 58.9 shows 59 and sends
// 61.
TEST_F(Scoreboard, TheClockShowsTheRoundedUpSecondsAndSendsTheElapsedOncePerSecond) {
  context().SetPhaseDuration(120);
  Remaining(75.3f);
  View* view = Open({});
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->clock()->text(), " 1:16");
  EXPECT_EQ(elapsed, std::vector<int>{120 - 76});
  Step(0.1);
  EXPECT_EQ(elapsed.size(), 1u) << "the same shown second sends nothing";
  Remaining(59.2f);
  // A step of 0 lets a frame run without moving time, so the remaining seconds are the ones just
  // set.
  Step(0);
  EXPECT_EQ(view->clock()->text(), " 1:00");
  Remaining(58.9f);
  Step(0);
  EXPECT_EQ(view->clock()->text(), " 0:59");
  EXPECT_EQ(elapsed, (std::vector<int>{44, 60, 61}));
}

// Both ends are excluded: 14.0 and 15.0 give nothing. Two frames inside the range give two calls,
// so the state is set on every frame there and not just on entering.
TEST_F(Scoreboard, MusicStateTenOnlyStrictlyBetween14And15SecondsOfPhase2) {
  struct Case {
    int phase;
    float remaining;
    bool music;
  };
  View* view = Open({});
  ASSERT_NE(view, nullptr);
  for (const Case& c : {Case{2, 14.5f, true}, Case{2, 15.0f, false}, Case{2, 14.0f, false}, Case{1, 14.5f, false}}) {
    music.clear();
    context().SetOptionalInt(c.phase);
    Remaining(c.remaining);
    Step(0);
    Step(0);
    EXPECT_EQ(music, (c.music ? std::vector<int>{10, 10} : std::vector<int>{})) << c.phase << " " << c.remaining;
  }
}

// Of the five own items, three are used and they are the last ones: items 2 and 3 for the two
// mates and item 4 for the local player. The player of team 2 goes to the other list, which fills
// from item 0.
TEST_F(Scoreboard, OwnPlayersFillFromTheRightWithTheLocalPlayerLast) {
  HudPlayer five{5, 1}, nine{9, 1}, seven{kLocal, 1}, enemy{4, 2};
  seven.id = ecs::PackedId(PackedIdUtil::ComposeKindOwner(10, kLocal));
  five.id = ecs::PackedId(PackedIdUtil::ComposeKindOwner(10, 5));
  View* view = Open({&five, &nine, &seven, &enemy});
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->ownItem(0).player(), nullptr);
  EXPECT_EQ(view->ownItem(1).player(), nullptr);
  EXPECT_FALSE(Shown(view->ownItem(1).root()));
  EXPECT_EQ(view->ownItem(2).player(), &nine);
  EXPECT_EQ(view->ownItem(3).player(), &five);
  EXPECT_EQ(view->ownItem(4).player(), &seven);
  EXPECT_EQ(view->otherItem(0).player(), &enemy);
  // A player of the other team starts as a placeholder, with the icon hidden until a reveal names
  // that player.
  EXPECT_TRUE(Shown(view->otherItem(0).placeholder()));
  EXPECT_FALSE(Shown(view->otherItem(0).iconTransform()));
}

// The list names players by index, 2 and 4, but the registry is keyed by uid, so the enemy is
// found under 4004. The mate keeps the default uid 0, and looking that up gives -1 for no entry.
TEST_F(Scoreboard, ARevealShowsOnlyOtherTeamPlayersAndRecordsTheirCharacters) {
  HudPlayer mate{2, 1}, enemy{4, 2};
  enemy.uid = 4004;
  View* view = Open({&mate, &enemy});
  battle::RevealList list;
  list.entries = {{2, {}}, {4, {}}};
  context().RaiseSideTwoRevealed(list);
  EXPECT_TRUE(Shown(view->otherItem(0).iconTransform()));
  EXPECT_FALSE(Shown(view->otherItem(0).placeholder()));
  EXPECT_EQ(teams.GetIconCharacterId(4004), 1);
  EXPECT_EQ(teams.GetIconCharacterId(0), -1) << "the own-team player is not recorded";
}

// A lone own player sits in item 4, the last one. Both bars are divided by the same maximum: 50 /
// 200 = 0.25 and 100 / 200 = 0.5.
TEST_F(Scoreboard, OwnBarsRedrawOnChangeAndTheSecondBarShowsAboveZero) {
  HudPlayer mate{2, 1};
  mate.values = {50, 0};
  mate.maximum = 200;
  View* view = Open({&mate});
  TeamMemberItem& item = view->ownItem(4);
  EXPECT_FLOAT_EQ(item.valueBar()->fillAmount(), 0.25f);
  EXPECT_FALSE(Shown(item.secondBarTransform()));
  mate.values = {50, 100};
  mate.badge = true;
  Step();
  EXPECT_FLOAT_EQ(item.secondBar()->fillAmount(), 0.5f);
  EXPECT_TRUE(Shown(item.secondBarTransform()));
  EXPECT_TRUE(Shown(item.badge()));
  // With a maximum of 0 the division would be 0 / 0, so the bar needs a case of its own.
  mate.maximum = 0;
  mate.values = {0, 100};
  Step();
  EXPECT_FLOAT_EQ(item.valueBar()->fillAmount(), 0.0f) << "0 of 0 is empty, not NaN";
}

// The message carries a uid and a value, both as text. The local player is in item 4 and the mate
// with uid 77 in item 3. A value of 0.5 or 1 shows the activity mark and -1 hides it.
TEST_F(Scoreboard, TheActivityMessageParsesWhateverTheCultureAndIgnoresMalformedOnes) {
  HudPlayer local{kLocal, 1}, mate{2, 1};
  local.uid = static_cast<int64_t>(info().GetPlayerId());
  mate.uid = 77;
  View* view = Open({&local, &mate});
  view->OnMessage(nullptr, {0, std::string("77"), std::string("0.5")});
  EXPECT_TRUE(Shown(view->ownItem(3).activity()));
  view->OnMessage(nullptr, {0, std::string("0"), std::string("1")});
  EXPECT_TRUE(Shown(view->ownItem(4).activity())) << "uid 0 is the local player";
  kestrel::testing::LogCapture log;
  // A decimal comma is refused, not read as 0 or as 0.5, and so is a message without its value.
  // Both log an error line and leave the mark as the last good message set it.
  view->OnMessage(nullptr, {0, std::string("77"), std::string("0,5")});
  view->OnMessage(nullptr, {0, std::string("77")});
  EXPECT_EQ(log.Count("malformed"), 2u);
  EXPECT_TRUE(Shown(view->ownItem(3).activity())) << "unchanged";
  view->OnMessage(nullptr, {0, std::string("77"), std::string("-1")});
  EXPECT_FALSE(Shown(view->ownItem(3).activity()));
}

}  // namespace
}  // namespace kestrel::ui::testing
