// What the local agent tracks around the character and tells the server and
// the interface: the context hint its buffs ask for, actions refused under a
// disabling effect.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "LocalAgentWorld.h"
#include "battle/buffs/BuffSet.h"
#include "battle/buffs/BuffTables.h"
#include "battle/buffs/StatusBoard.h"
#include "character/core/Character.h"

namespace kestrel::character {
namespace {

class LocalAgentSurroundingsTest : public testing::LocalAgentWorld {
 protected:
  std::vector<testing::RecordingChannels::Entry> Sent(uint32_t id) {
    std::vector<testing::RecordingChannels::Entry> out;
    for (const auto& e : channels_.sent)
      if (std::get<0>(e) == id) out.push_back(e);
    return out;
  }
};

TEST_F(LocalAgentSurroundingsTest, TheContextHintFollowsTheFirstBuffOfTheStateValueList) {
  battle::testing::ScopedBuffTables tables({{1, {0, [](config::BuffEffectRow& r) { r.SetColumn20(321); }}},
                                            {2, {0, [](config::BuffEffectRow& r) { r.SetColumn20(654); }}},
                                            {3, {0, {}}}});
  battle::BuffSet& buffs = c_->GetBuffSetRef();
  buffs.AddOrUpdate(30, battle::BuffData{3, 0, 10, 0}, c_.get());
  Frame();
  EXPECT_EQ(agent_->GetContextHint(), 0) << "a buff without a state value asks for no hint";
  buffs.AddOrUpdate(31, battle::BuffData{1, 0, 10, 0}, c_.get());
  buffs.AddOrUpdate(32, battle::BuffData{2, 0, 10, 0}, c_.get());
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
  for (int attribute : {battle::StatusBoard::kDisabling, battle::StatusBoard::kDisablingB}) {
    SCOPED_TRACE(attribute);
    channels_.sent.clear();
    status.SetValue(attribute, 1);
    EXPECT_TRUE(agent_->TryReportDisabledAction(7, 0x1234));
    ASSERT_EQ(Sent(142).size(), 1u);
    EXPECT_EQ(Sent(142)[0], (testing::RecordingChannels::Entry{142, 0x1234, 7, 2})) << "target, action, kind 2";
    status.SetValue(attribute, 0);
  }

  channels_.sent.clear();
  status.SetValue(battle::StatusBoard::kDisabling, 1);
  c_->SetBlockedState(1);
  EXPECT_FALSE(agent_->TryReportDisabledAction(7, 0x1234)) << "a blocked character has no disabling effect";
  EXPECT_TRUE(Sent(142).empty());
  c_->SetBlockedState(0);
  status.SetValue(battle::StatusBoard::kDisabling, 0);
}

}  // namespace
}  // namespace kestrel::character
