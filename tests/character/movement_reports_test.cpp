// The local agent's movement reports over a recording channel set: one
// pending report per frame, sent by the agent's tick and then cleared.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CharacterFixture.h"
#include "RecordingChannels.h"
#include "battle/RequestSender.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/channels/IMessageChannelSet.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {
namespace {


// Queues movement reports on a local agent, ticks it and checks which requests reach the recording
// channels. The agent holds a single pending report: queuing replaces it, and the tick sends it
// and empties the slot. Each test therefore queues, ticks and then reads the recorded list, which
// has to be emptied before the next round.
class Reports : public testing::AgentWorld {
 protected:
  void SetUp() override {
    AgentWorld::SetUp();
    Live(10);
    agent_ = dynamic_cast<LocalCharacterAgent*>(Make(Kind::kLocal));
    ASSERT_NE(agent_, nullptr);
    agent_->Initialise();
    // Installed after Initialise, so only requests sent from here on are recorded.
    net::NetworkManager::GetInstance().SetSender(std::make_shared<battle::RequestSender>(&channels_));
  }
  void TearDown() override {
    // The sender points into this fixture's channels_, so it is withdrawn before the agent and its
    // world are taken down.
    net::NetworkManager::GetInstance().SetSender(nullptr);
    agent_->Release();
    AgentWorld::TearDown();
  }
  // Reading also empties the record, so each call gives the ids sent since the one before.
  std::vector<uint32_t> Ids() {
    std::vector<uint32_t> ids;
    for (const auto& s : channels_.sent) ids.push_back(static_cast<uint32_t>(std::get<0>(s)));
    channels_.sent.clear();
    return ids;
  }
  testing::RecordingChannels channels_;
  LocalCharacterAgent* agent_ = nullptr;
};

TEST_F(Reports, OnlyTheLastReportOfAFrameIsSentOnce) {
  agent_->QueueClimbReport({1, 2, 3});
  agent_->QueueStateReport(7);
  agent_->TickAgent();
  // The climb report would have gone out as id 5; only id 3, the state report with its code 7, is
  // seen.
  ASSERT_EQ(channels_.sent.size(), 1u);
  EXPECT_EQ(std::get<0>(channels_.sent[0]), 3u);
  EXPECT_EQ(std::get<1>(channels_.sent[0]), 7);
  channels_.sent.clear();
  EXPECT_EQ(agent_->GetPendingReport(), nullptr);
  agent_->TickAgent();
  EXPECT_TRUE(channels_.sent.empty());

  agent_->QueueStateReport(0);  // code 0: nothing is sent, the slot is still cleared
  agent_->TickAgent();
  EXPECT_TRUE(channels_.sent.empty());
  EXPECT_EQ(agent_->GetPendingReport(), nullptr);
}

TEST_F(Reports, EachReportBecomesItsRequest) {
  struct Case {
    std::function<void()> queue;
    uint32_t id;
  } cases[] = {
      {[&] { agent_->QueueClimbReport({}); }, 5},
      {[&] { agent_->QueueVaultReport({}, {}, {}); }, 7},
      {[&] { agent_->QueueRopeReport({}, {}, 1, 2, 3, 4); }, 9},
      {[&] { agent_->QueueRopeEntryReport({}, {}, 9, 0); }, 11},
      {[&] { agent_->QueueRopeExitReport({}, 12); }, 13},
      {[&] { agent_->QueueRopeFlipReport(20); }, 15},
      {[&] { agent_->QueueWindowEntryReport(3, {}, {}, 14); }, 17},
      {[&] {
         agent_->QueueWindowEntryFinalReport(0.5f, {}, engine::Quaternion::identity(), engine::Quaternion::identity(),
                                             {}, 1, {0, 0, 0, 1});
       },
       25},
      {[&] { agent_->QueueIntPairReport(1, 2); }, 29},
      {[&] { agent_->QueuePointValueReport({}, 2, 0.5f); }, 35},
      {[&] { agent_->QueueIntReport(6); }, 65},
  };
  for (const Case& k : cases) {
    k.queue();
    agent_->TickAgent();
    // The whole list is compared, so a second request in the same tick would fail the case as
    // well.
    EXPECT_EQ(Ids(), std::vector<uint32_t>{k.id});
  }
}

}  // namespace
}  // namespace kestrel::character
