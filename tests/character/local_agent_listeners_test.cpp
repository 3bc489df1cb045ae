// The local agent's listener slots: one per entry of its character, filled by
// the factories, ticked in slot order, and the request channels they join.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LocalAgentWorld.h"
#include "character/core/Character.h"
#include "character/local_agent/SensorListener.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

class TickLog final : public SensorListener {
 public:
  TickLog(LocalCharacterAgent& agent, int32_t kind, std::vector<int32_t>& log) : SensorListener(agent, kind), log_(log) {}
  void Tick() override { log_.push_back(GetKind()); }
  /// Recorded as minus the kind.
  void Release() override { log_.push_back(-GetKind()); }

 private:
  std::vector<int32_t>& log_;
};

class LocalAgentListenersTest : public testing::LocalAgentWorld {
 protected:
  std::vector<int32_t> ticks_;
  std::unique_ptr<TickLog> Listener(int32_t kind) { return std::make_unique<TickLog>(*agent_, kind, ticks_); }
};

TEST_F(LocalAgentListenersTest, TheSlotsFollowTheCharactersEntriesAndTickInSlotOrder) {
  ASSERT_EQ(agent_->GetSensorListenerCount(), c_->GetComponentCount());
  ASSERT_GE(agent_->GetSensorListenerCount(), 3u);
  agent_->StoreListener(2, Listener(12));
  agent_->StoreListener(0, Listener(10));
  Frame();
  EXPECT_EQ(ticks_, (std::vector<int32_t>{10, 12})) << "by index, empty slots skipped";
  EXPECT_EQ(agent_->GetSensorListener(0)->GetKind(), 10);
  EXPECT_EQ(agent_->GetSensorListener(1), nullptr);
  EXPECT_EQ(agent_->GetSensorListener(-1), nullptr);
}

TEST_F(LocalAgentListenersTest, AnIndexOutsideTheSlotsIsLoggedAndNotStored) {
  kestrel::testing::LogCapture log;
  const auto n = static_cast<int32_t>(agent_->GetSensorListenerCount());
  EXPECT_EQ(agent_->StoreListener(n, Listener(7)), nullptr);
  EXPECT_EQ(agent_->StoreListener(-1, Listener(8)), nullptr);
  EXPECT_EQ(log.Count("outside the"), 2u);
  Frame();
  EXPECT_EQ(ticks_, (std::vector<int32_t>{-7, -8})) << "released, never ticked";
}

TEST_F(LocalAgentListenersTest, OnlyPanelIndexesJoinTheirChannel) {
  TickLog a(*agent_, 1, ticks_), b(*agent_, 2, ticks_), c(*agent_, 3, ticks_);
  agent_->RegisterInChannel(4, &a);
  agent_->RegisterInChannel(5, &b);
  agent_->RegisterInChannel(-1, &c);
  EXPECT_EQ(agent_->GetChannelRequester(4), &a);
  EXPECT_EQ(agent_->GetChannelRequester(5), nullptr);
  EXPECT_EQ(agent_->GetChannelRequester(-1), nullptr);
  agent_->SetChannelRequest7(&b, true);
  agent_->SetChannelRequest8(&c, true);
  agent_->SetChannelRequest9(&a, true);
  EXPECT_EQ(agent_->GetChannelRequester(7), &b);
  EXPECT_EQ(agent_->GetChannelRequester(8), &c);
  EXPECT_EQ(agent_->GetChannelRequester(9), &a);
  agent_->SetChannelRequest7(&b, false);
  agent_->RemoveChannelRequester(4, &a);
  EXPECT_EQ(agent_->GetChannelRequester(7), nullptr);
  EXPECT_EQ(agent_->GetChannelRequester(4), nullptr);
}

TEST_F(LocalAgentListenersTest, AReplacedListenerAndTheRestAreReleasedWithTheAgent) {
  agent_->StoreListener(1, Listener(1));
  SensorListener* second = agent_->StoreListener(1, Listener(2));
  EXPECT_EQ(agent_->GetSensorListener(1), second);
  EXPECT_EQ(ticks_, (std::vector<int32_t>{-1}));
  agent_->Release();
  EXPECT_EQ(ticks_, (std::vector<int32_t>{-1, -2}));
}

}  // namespace
}  // namespace kestrel::character
