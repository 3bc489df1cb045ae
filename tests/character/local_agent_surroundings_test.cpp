// What the local agent tracks around the character and tells the server and
// the interface: the context hint its buffs ask for, actions refused under a
// disabling effect, the cover test, and the small queries and forwarders the
// interface, the item code and battle messages reach.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "LocalAgentWorld.h"
#include "battle/buffs/BuffSet.h"
#include "battle/buffs/BuffTables.h"
#include "battle/buffs/StatusBoard.h"
#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/Character.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

class LocalAgentSurroundingsTest : public testing::LocalAgentWorld {
 protected:
  // Returns whole entries with the given id and leaves the record as it is, unlike a draining
  // read. A test that wants the count for one step clears channels_.sent first.
  std::vector<testing::RecordingChannels::Entry> Sent(uint32_t id) {
    std::vector<testing::RecordingChannels::Entry> out;
    for (const auto& e : channels_.sent)
      if (std::get<0>(e) == id) out.push_back(e);
    return out;
  }
};

TEST_F(LocalAgentSurroundingsTest, TheContextHintFollowsTheFirstBuffOfTheStateValueList) {
  // Rows 1 and 2 carry the hints 321 and 654, and row 3 sets none. The tables are in place before
  // any buff that refers to them is added.
  battle::testing::ScopedBuffTables tables({{1, {0, [](config::BuffEffectRow& r) { r.SetColumn20(321); }}},
                                            {2, {0, [](config::BuffEffectRow& r) { r.SetColumn20(654); }}},
                                            {3, {0, {}}}});
  battle::BuffSet& buffs = c_->GetBuffSetRef();
  // The first argument is the key under which the buff is held and later removed; the first number
  // of BuffData is its table row. Here key 30 uses row 3.
  buffs.AddOrUpdate(30, battle::BuffData{3, 0, 10, 0}, c_.get());
  Frame();
  EXPECT_EQ(agent_->GetContextHint(), 0) << "a buff without a state value asks for no hint";
  buffs.AddOrUpdate(31, battle::BuffData{1, 0, 10, 0}, c_.get());
  buffs.AddOrUpdate(32, battle::BuffData{2, 0, 10, 0}, c_.get());
  // Buff 30 was added first but has no state value, so it does not count as first: key 31 with row
  // 1 gives 321. Once 31 is removed, key 32 with row 2 gives 654.
  Frame();
  EXPECT_EQ(agent_->GetContextHint(), 321) << "the first buff of the list wins";
  buffs.Remove(31);
  Frame();
  EXPECT_EQ(agent_->GetContextHint(), 654);
  buffs.Clear();
  Frame();
  EXPECT_EQ(agent_->GetContextHint(), 0);
}

TEST_F(LocalAgentSurroundingsTest, AnActionUnderADisablingEffectIsReportedOnceAndRefused) {
  EXPECT_FALSE(agent_->TryReportDisabledAction(7, 0x1234));
  EXPECT_TRUE(Sent(142).empty());

  battle::StatusBoard& status = c_->GetAttributes();
  // Each attribute is set alone and put back to 0 at the end of its pass, so the second pass
  // cannot succeed because of the first attribute.
  for (int attribute : {battle::StatusBoard::kDisabling, battle::StatusBoard::kDisablingB}) {
    SCOPED_TRACE(attribute);
    channels_.sent.clear();
    status.SetValue(attribute, 1);
    EXPECT_TRUE(agent_->TryReportDisabledAction(7, 0x1234));
    ASSERT_EQ(Sent(142).size(), 1u);
    // The message puts the target before the action, the reverse of the call's argument order.
    EXPECT_EQ(Sent(142)[0], (testing::RecordingChannels::Entry{142, 0x1234, 7, 2})) << "target, action, kind 2";
    status.SetValue(attribute, 0);
  }

  channels_.sent.clear();
  status.SetValue(battle::StatusBoard::kDisabling, 1);
  // The disabling attribute is still 1 here, so only the blocked state can explain the missing
  // report.
  c_->SetBlockedState(1);
  EXPECT_FALSE(agent_->TryReportDisabledAction(7, 0x1234)) << "a blocked character has no disabling effect";
  EXPECT_TRUE(Sent(142).empty());
  c_->SetBlockedState(0);
  status.SetValue(battle::StatusBoard::kDisabling, 0);
}

TEST_F(LocalAgentSurroundingsTest, CoverIsMeasuredAfterEveryMoveWhileTheTestIsOnAndReadsFalseWhileOff) {
  std::vector<engine::Vector3> asked;
  // The query is static and not held by one agent. This one records each point it is asked about
  // and calls everything below x = 5 covered, so x = 1 is under cover and x = 6 is not.
  LocalCharacterAgent::SetCoverQuery([&](const engine::Vector3& p) {
    asked.push_back(p);
    return p.x < 5;
  });
  c_->SetPositionMoveViewPoint({1, 0, 0});
  EXPECT_TRUE(asked.empty()) << "nothing measured while off";
  EXPECT_FALSE(agent_->IsUnderCover());
  agent_->SetCoverTestEnabled(true);
  ASSERT_EQ(asked.size(), 1u) << "switching it on measures";
  EXPECT_NEAR(asked[0].y, c_->GetPosition().y + 0.1f, 1e-5f) << "at the position raised by 0.1";
  EXPECT_TRUE(agent_->IsUnderCover());
  c_->SetPositionMoveViewPoint({6, 0, 0});
  EXPECT_FALSE(agent_->IsUnderCover());
  c_->SetPositionMoveViewPoint({1, 0, 0});
  EXPECT_TRUE(agent_->IsUnderCover());
  // The last measurement, at x = 1, was true, so reading false now cannot come from a stored
  // result.
  agent_->SetCoverTestEnabled(false);
  EXPECT_FALSE(agent_->IsUnderCover()) << "off reads false, whatever was measured";
  // Besides setting up the last case, this removes the lambda, which refers to a local of this
  // test.
  LocalCharacterAgent::SetCoverQuery(nullptr);
  agent_->SetCoverTestEnabled(true);
  EXPECT_FALSE(agent_->IsUnderCover()) << "no cover query: never covered";
  agent_->SetCoverTestEnabled(false);
}

TEST_F(LocalAgentSurroundingsTest, TheSmallQueriesReadTheCharacterAndTheForwardersReachIt) {
  battle::StatusBoard& status = c_->GetAttributes();
  EXPECT_FALSE(agent_->HasAttribute(26));
  status.SetValue(26, 2);
  EXPECT_TRUE(agent_->HasAttribute(26));
  status.SetValue(26, 0);
  EXPECT_FALSE(agent_->IsAttribute15Zero()) << "attribute 15 is 1 when unset";
  // The check is for exactly zero, and the default is 1, so the attribute has to be set to 0
  // explicitly; it goes back to 1 afterwards.
  status.SetValue(15, 0);
  EXPECT_TRUE(agent_->IsAttribute15Zero());
  status.SetValue(15, 1);

  EXPECT_EQ(agent_->GetPitchMin(), agent_->GetLookLimits().x);
  EXPECT_EQ(agent_->GetPitchMax(), agent_->GetLookLimits().y);
  EXPECT_EQ(agent_->IsNotBusy(), !agent_->IsHeldItemBusy());
  EXPECT_TRUE(LocalCharacterAgent::AlwaysTrue());
  EXPECT_EQ(agent_->HeldControllerQuery(), agent_->GetHeldController());
  EXPECT_EQ(agent_->GetTeamId(), spawn_->GetTeamId());
  EXPECT_FALSE(agent_->IsAimFullyRaised());
  // With these arguments a single frame is enough to raise the aim fully.
  agent_->SetAimBlend(true, 0, 0);
  Frame();
  EXPECT_TRUE(agent_->IsAimFullyRaised());
  EXPECT_FLOAT_EQ(c_->GetWeight(), 1) << "the aim blend is the character's aim weight";
  // The last argument is the rate: from 1, half a second at 1 per second leaves 1 - 0.5 = 0.5,
  // which no longer counts as fully raised.
  agent_->SetAimBlend(false, 0, 1);
  Frame(0.5f);
  EXPECT_NEAR(c_->GetWeight(), 0.5f, 0.05f) << "it blends at 1 per second";
  EXPECT_FALSE(agent_->IsAimFullyRaised());

  const Equipment* rifle = c_->GetLoadoutEquipment1();
  ASSERT_NE(rifle, nullptr);
  EXPECT_EQ(LocalCharacterAgent::GetItemSlotId(rifle->GetEquipmentId()), rifle->GetSlotId());
  {
    // The inner scope limits the capture to this one lookup. An id without a row gives slot 0 and
    // one log message.
    kestrel::testing::LogCapture log;
    EXPECT_EQ(LocalCharacterAgent::GetItemSlotId(-5), 0);
    EXPECT_EQ(log.Count("no EquipmentTable row"), 1u);
  }

  int notices = 0;
  // The handler adds up its values, so 4 also shows a single call; two would give 8.
  agent_->ItemNotice.Add([&](int32_t v) { notices += v; });
  agent_->RaiseItemNotice(4);
  EXPECT_EQ(notices, 4);
  // Drops the lambda, which refers to the local counter.
  agent_->ItemNotice.Clear();

  agent_->SendObjectPosition(ecs::PackedId(77));
  EXPECT_EQ(Sent(92).size(), 1u);

  const int32_t bodyMode = c_->GetBodyMode();
  agent_->SetDisplayPairWithMode(3, 4, 2, engine::Vector3(1, 2, 3));
  EXPECT_EQ(c_->GetDisplayPair().First, 3);
  EXPECT_EQ(c_->GetDisplayPair().Second, 4);
  EXPECT_EQ(c_->GetDisplayMode(), 2);
  EXPECT_EQ(c_->GetDisplayExtra(), engine::Vector3(1, 2, 3));
  EXPECT_EQ(c_->GetBodyMode(), bodyMode) << "the display mode is not the body mode";

  // The cue reaches the heads-up's notice event as a hint request of the same values.
  std::vector<battle::BattleHintRequest> cues;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  ASSERT_NE(context, nullptr);
  // The handler is kept in a variable because Remove needs the same one that was added. It refers
  // to cues, so it is removed before that vector goes out of scope.
  battle::ContextEvent<battle::BattleHintRequest>::HandlerType record(
      [&](const battle::BattleHintRequest& request) { cues.push_back(request); });
  context->NoticeRequested.Add(record);
  agent_->RaiseBattleCue();
  context->NoticeRequested.Remove(record);
  // This must stop the test on failure, since the checks below index the first entry.
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_EQ(cues[0].kind, 2);
  EXPECT_EQ(cues[0].code, 8);
  EXPECT_EQ(cues[0].flag, 18);
  EXPECT_FLOAT_EQ(cues[0].duration, 1.5f);

  EXPECT_FALSE(agent_->CanUseFromCurrentMoveState()) << "standing is not the planar traversal";
  EXPECT_EQ(agent_->GetAuxiliaryController(), nullptr);
}

}  // namespace
}  // namespace kestrel::character
