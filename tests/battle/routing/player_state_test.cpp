// Received player state: kills with their notices and their undo over a
// replay, the local player's item answers, shot hits and shown target items.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "battle/BattleNotice.h"
#include "battle/routing/PlayerStateCommands.h"
#include "battle/routing/RelayAgents.h"
#include "battle/systems/BattleHints.h"
#include "support/LogCapture.h"

namespace kestrel::battle::testing {
namespace {

using Calls = std::vector<std::string>;


// Sends kill, item, shot and display messages through the routed battle and checks what the two
// players' agents and characters were told. The fixture listens to three outputs of the Context,
// the feed entry, the raw kill message and the kill report, so a test can see one kill reach all
// of them. Agents and characters keep their calls as strings in order, and tests clear those
// between phases so that a comparison covers one phase.
class PlayerStateTest : public RoutedBattle {
 protected:
  PlayerStateTest() {
    Context().FeedEntryAdded.Add([this](const BattleNotice& n, const std::any&) { notices.push_back(n); });
    Context().PlayerKilled.Add([this](const net::IBattleMessage*) { ++killMessages; });
    Context().AddKillListener([this](const KillReport& k) { kills.push_back(k); });
  }
  // The hints are one instance shared by every test, so it is set up afresh here; a hint left on
  // screen would carry over.
  ~PlayerStateTest() override { BattleHints::GetInstance().Init(); }
  // Takes the victim before the killer. The 0x99 in Field2 is a marker that must come back as the
  // notice's value.
  static net::BattleMessage51 Kill(uint8_t victim, uint8_t killer, int kind) {
    net::BattleMessage51 m;
    m.Data.Field1.value = victim;
    m.Data.Field2.value = 0x99;
    m.Data.Field3.value = killer;
    m.Data.Field4 = kind;
    m.Data.Field5 = N(1, 2, 3);
    return m;
  }
  std::vector<BattleNotice> notices;
  int killMessages = 0;
  std::vector<KillReport> kills;
};

TEST_F(PlayerStateTest, AKillRaisesItsNoticesWithTheKindsCodeAndAReplayRevivesTheVictimFirst) {
  struct Case {
    int kind, code;
  };
  // Each pair is the kind sent and the code its notice must carry: 84 gives 5, 5 gives 3, 2 gives
  // 2, and 9 gives 0.
  for (const Case& c : {Case{84, 5}, Case{5, 3}, Case{2, 2}, Case{9, 0}}) {
    // Only the notices start over in each round; the kill messages and reports add up to four.
    notices.clear();
    Send(Kill(kRemote, kLocal, c.kind));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, BattleNotice::kMessageKind);
    EXPECT_EQ(notices[0].subKind, c.code) << "kind " << c.kind;
    EXPECT_EQ(notices[0].byteA, kLocal) << "the killer";
    EXPECT_EQ(notices[0].byteB, kRemote) << "the victim";
    EXPECT_EQ(notices[0].value, 0x99);
  }
  EXPECT_EQ(killMessages, 4);
  // The heads-up's kill listeners hear each kill with its players and kind.
  ASSERT_EQ(kills.size(), 4u);
  EXPECT_EQ(kills[0].victim, kRemote);
  EXPECT_EQ(kills[0].killer, kLocal);
  EXPECT_EQ(kills[0].kind, 84);
  // The victim's agent hears of the death and the killer's agent of the kill; front() is the first
  // round, kind 84.
  EXPECT_EQ(remoteAgent.calls.front(), "death 84 0");
  EXPECT_EQ(localAgent.calls.front(), "kill made");

  remoteAgent.calls.clear();
  LiveAt(11);
  Rewind(9);
  // All four kills lie before the live time and after 9, so each is undone by one revive, with no
  // death in between.
  EXPECT_EQ(remoteAgent.calls, (Calls{"revive", "revive", "revive", "revive"}));
  // Without this the four revives would be counted with the deaths of the replay.
  remoteAgent.calls.clear();
  PlayTo(11);
  EXPECT_EQ(remoteAgent.calls.size(), 4u);
  EXPECT_EQ(remoteAgent.calls.front(), "death 84 0") << "killed again";
}

TEST_F(PlayerStateTest, AKillOfTheLocalPlayerHidesTheHintOnScreen) {
  // Puts a hint up first, because a current hint of 0 means none and hiding would otherwise change
  // nothing.
  BattleHints::GetInstance().ShowHint(true, 11, 0);
  ASSERT_EQ(BattleHints::GetInstance().GetCurrentHint(), 11);
  Send(Kill(kRemote, kLocal, 1));
  EXPECT_EQ(BattleHints::GetInstance().GetCurrentHint(), 11) << "another player's death";
  kestrel::testing::LogCapture log;
  Send(Kill(kLocal, kRemote, 1));
  EXPECT_EQ(BattleHints::GetInstance().GetCurrentHint(), 0) << log.Dump();
}

TEST_F(PlayerStateTest, ItemAnswersReachTheLocalAgentOnlyForItsOwnItems) {
  kestrel::testing::LogCapture log;
  net::BattleMessage140 answer;
  answer.Data.SlotId.value = 3;
  // The result travels in the field named PlayerId: 0 is accepted and announced, 2 accepted only,
  // 1 refused, and 7 is treated like 1.
  for (int result : {0, 2, 1, 7}) {
    answer.Data.PlayerId.value = static_cast<uint8_t>(result);
    Send(answer);
  }
  EXPECT_EQ(localAgent.calls, (Calls{"use result accepted announced", "use result accepted", "use result refused",
                                     "use result refused"}));
  answer.Data.SlotId.value = 8;
  Send(answer);
  EXPECT_EQ(log.Errors(), 1u) << "an item the local agent does not hold";

  localAgent.calls.clear();
  net::BattleMessage138 consumed;
  // The player sits in the upper 32 bits and the item in the lower ones. The cast must come before
  // the shift, since shifting a 32-bit or narrower value by 32 is undefined.
  consumed.Data.Field1.value = (uint64_t(kRemote) << 32) | 3;
  Send(consumed);
  EXPECT_EQ(localAgent.calls, Calls{}) << "another player's item";
  consumed.Data.Field1.value = (uint64_t(kLocal) << 32) | 3;
  Send(consumed);
  EXPECT_EQ(localAgent.calls, Calls{"consumed"});
  consumed.Data.Field1.value = (uint64_t(kLocal) << 32) | 9;
  Send(consumed);
  // The count runs over the whole test: one error for item 8 and one for item 9. Another player's
  // item added none.
  EXPECT_EQ(log.Errors(), 2u);
  EXPECT_EQ(localAgent.calls.size(), 1u);
}

TEST_F(PlayerStateTest, ShotHitsRaiseTheContextsEventAndTargetsShowTheActorsItems) {
  std::vector<size_t> raised;
  // Only the number of points is kept, so a shot without hits still leaves a 0 behind.
  Context().RemoteShots.Add(
      [&](const net::IBattleMessage*, const std::vector<engine::Vector3>* points) { raised.push_back(points->size()); });
  net::BattleMessage20 shot;
  shot.Data.Field1.value = kLocal;
  Send(shot);
  shot.Data.Field1.value = kRemote;
  Send(shot);
  EXPECT_EQ(raised, (std::vector<size_t>{0, 0})) << "raised for every shot, the local one plays nothing";

  net::BattleMessage62 display;
  display.Data.Field1.value = kRemote;
  // Field1 is the player who acts and Field2 the one whose character shows the items, so this
  // display lands on the local character.
  display.Data.Field2.value = kLocal;
  display.Data.Field3.Field1.value = 4;
  display.Data.Field3.Field2.value = 9;
  Send(display);
  net::BattleMessage61 other;
  other.Data.Field1.value = kLocal;
  other.Data.Field2.value = kRemote;
  other.Data.Field3.Field1.value = 1;
  Send(other);
  EXPECT_EQ(local.calls, Calls{"display 4 9 2"});
  // Only the first number was set in this message, and the character receives 0 as the second.
  EXPECT_EQ(remote.calls, Calls{"display 1 0 2"});
  other.Data.Field2.value = 30;
  Send(other);
  EXPECT_EQ(remote.calls.size(), 1u) << "an unknown target";
}

TEST_F(PlayerStateTest, TheRaysOfAnotherPlayersShotThatStruckACharacterShowTheHitOnIt) {
  auto ray = [](uint8_t victim, std::optional<engine::Vector3> point, std::optional<engine::Vector3> normal) {
    net::BattleMessage20Data r;
    // The ray starts at 0,1,0 and runs along 0,0,1; with a distance of 4 the hit lies at 0,1,4, as
    // the calls below expect.
    r.Ray.Field1 = N(0, 1, 0);
    r.Ray.Field2 = N(0, 0, 1);
    r.Distance = 4;
    if (victim == 0) return r;  // a miss
    r.Hit.emplace();
    r.Hit->Field1.value = victim;
    r.Hit->Field3.value = 2;
    if (point) r.Hit->LocalPoint = N(point->x, point->y, point->z);
    if (normal) r.Hit->LocalNormal = N(normal->x, normal->y, normal->z);
    return r;
  };
  net::BattleMessage20 shot;
  shot.Data.Field1.value = kRemote;
  shot.Data.Field3.Add(ray(0, {}, {}));
  // Both hits on the local player stand between the miss and the unknown victim, so neither of
  // those may end the loop early.
  shot.Data.Field3.Add(ray(kLocal, engine::Vector3(1, 0, 0), engine::Vector3(0, 0, -1)));
  shot.Data.Field3.Add(ray(kLocal, engine::Vector3(1, 0, 0), std::nullopt));
  shot.Data.Field3.Add(ray(30, {}, {}));
  Send(shot);
  EXPECT_EQ(local.calls, (Calls{"hit 2 1,0,0>0,0,-1 at 0,1,4 along 0,0,1", "hit 2 none at 0,1,4 along 0,0,1"}))
      << "the miss and the unknown victim show nothing; half a local record is none";

  local.calls.clear();
  // The same rays are sent again with only the shooter changed.
  shot.Data.Field1.value = kLocal;
  Send(shot);
  EXPECT_EQ(local.calls, Calls{}) << "the local player's own hits were shown when it fired";
}

TEST_F(PlayerStateTest, ShotTrailsAreDrawnOnlyWithBothEndsForAPlayerWithACharacter) {
  const engine::Vector3 a(0, 0, 0), b(0, 0, 5);
  struct Case {
    uint8_t player;
    std::optional<engine::Vector3> from, to;
    int shown;
  } cases[] = {
      {kRemote, a, b, 1}, {kLocal, a, b, 1}, {kRemote, a, std::nullopt, 0}, {kRemote, std::nullopt, b, 0},
      {30, a, b, 0},  // no such player
  };
  for (const Case& c : cases) {
    // The shooter stays the same while the record's own player varies, so it is the record that
    // decides whose trail is drawn. The result is the number of trails shown.
    EXPECT_EQ(Session().ApplyShotTrails(kRemote, {{c.player, c.from, c.to}}), c.shown) << int(c.player);
  }

  // Each record is a shot's hit record: the player and the trail's two ends, when both are sent.
  net::BattleMessage45 m;
  m.Data.Field1.value = kRemote;
  // Sized before the references below are taken, since a later resize could move the items and
  // leave them dangling.
  m.Data.Field2.MutableItems().resize(2);
  auto& full = m.Data.Field2.MutableItems()[0].Field1;
  full.Field1.value = kRemote;
  // In this message the two local vectors are the trail's ends: LocalPoint is read as from and
  // LocalNormal as to.
  full.LocalPoint = net::NetVector3{net::NetF32(1), net::NetF32(2), net::NetF32(3)};
  full.LocalNormal = net::NetVector3{net::NetF32(4), net::NetF32(5), net::NetF32(6)};
  auto& half = m.Data.Field2.MutableItems()[1].Field1;
  half.Field1.value = kRemote;
  half.LocalPoint = net::NetVector3{net::NetF32(1), net::NetF32(2), net::NetF32(3)};
  std::vector<ShotTrail> trails;
  routing::ShotTrailsCommand::ReadTrails(m, trails);
  // Reading keeps the half record as well; it is dropped only when the trails are applied, which
  // is why two are read and one is shown.
  ASSERT_EQ(trails.size(), 2u);
  EXPECT_EQ(trails[0].player, kRemote);
  // Both ends must be present before the next checks dereference them.
  ASSERT_TRUE(trails[0].from && trails[0].to);
  EXPECT_EQ(*trails[0].from, engine::Vector3(1, 2, 3));
  EXPECT_EQ(*trails[0].to, engine::Vector3(4, 5, 6));
  EXPECT_TRUE(trails[1].from && !trails[1].to) << "one end only: nothing to draw";
  EXPECT_EQ(Session().ApplyShotTrails(kRemote, trails), 1);
}

}  // namespace
}  // namespace kestrel::battle::testing
