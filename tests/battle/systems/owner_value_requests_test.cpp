// Owner-filtered value requests: only the owner's client sends message 111,
// every client drops the request, and without a local agent it waits.

#include <gtest/gtest.h>

#include <memory>

#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/systems/OwnerValueRequests.h"
#include "character/RecordingChannels.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/SystemTypes.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::battle {
namespace {

// Registers the system during static initialisation, before gtest runs a test. The comma
// expression discards the call's own result and yields true, which the test asserts.
const bool kRegistered = (RegisterOwnerValueRequests(), true);

struct Character final : IBattleCharacter {
  uint64_t GetPackedId() const override { return 0; }
  int GetTeamId() const override { return 1; }
  // This 4 is the player number that counts as the owner. Team 1 and packed id 0 match neither
  // player 4 nor player 5, so a system comparing one of those instead would send nothing.
  int GetCharacterId() const override { return 4; }
  bool IsDead() const override { return false; }
};
struct Agent final : IBattleAgent {
  void Tick() override {}
  void Teardown() override {}
  IBattleCharacter* GetCharacter() override { return &character; }
  Character character;
};

class OwnerValueRequestsTest : public ::testing::Test {
 protected:
  // The context goes in first because the session is built from ActiveBattle::GetContext(). The
  // sender holds a plain pointer to channels, which is declared before it and so is destroyed
  // after it.
  OwnerValueRequestsTest() {
    ActiveBattle::SetContext(std::make_unique<BattleContext>());
    ActiveBattle::SetSession(std::make_unique<BattleSession>(ActiveBattle::GetContext()));
    sender = std::make_shared<RequestSender>(&channels);
    net::NetworkManager::GetInstance().SetSender(sender);
  }
  ~OwnerValueRequestsTest() override {
    // The world is shared by the whole process, so entities left behind would still be there for
    // later tests.
    for (const ecs::EntityId& e : entities)
      if (ecs::EntityWorldHost::IsAlive(e)) ecs::EntityWorldHost::GetWorld().DestroyEntity(e);
    net::NetworkManager::GetInstance().SetSender(nullptr);
    // The context points at a fixture member, so the pointer is dropped while the context can
    // still be reached; Clear() comes last.
    ActiveBattle::GetContext()->SetLocalAgent(nullptr);
    ActiveBattle::Clear();
  }
  ecs::EntityId Request(uint8_t player, int32_t value) {
    ecs::EntityWorld& world = ecs::EntityWorldHost::GetWorld();
    entities.push_back(world.CreateEntity());
    world.AddComponentValue(entities.back(), OwnerValueRequest{value});
    world.AddComponentValue(entities.back(), RequestingPlayer{player});
    return entities.back();
  }
  size_t Sent111() const {
    size_t n = 0;
    for (const auto& e : channels.sent) n += std::get<0>(e) == 111;
    return n;
  }
  static bool Pending(const ecs::EntityId& e) { return ecs::EntityWorldHost::GetWorld().HasComponent<OwnerValueRequest>(e); }

  character::testing::RecordingChannels channels;
  std::shared_ptr<RequestSender> sender;
  std::vector<ecs::EntityId> entities;
  Agent agent;
};

TEST_F(OwnerValueRequestsTest, OnlyTheOwnersClientSendsAndEveryClientDropsTheRequest) {
  ASSERT_TRUE(kRegistered);
  // Both requests carry the value 9, so only the player number tells them apart.
  const ecs::EntityId mine = Request(4, 9);
  const ecs::EntityId theirs = Request(5, 9);
  ecs::EntityWorldHost::Instance().Update();
  EXPECT_TRUE(Pending(mine));  // no local agent yet: both wait
  EXPECT_TRUE(Pending(theirs));
  EXPECT_EQ(Sent111(), 0u);

  ActiveBattle::GetContext()->SetLocalAgent(&agent);
  // A request that survived the first update would be sent again by the second and raise the count
  // to 2.
  ecs::EntityWorldHost::Instance().Update();
  ecs::EntityWorldHost::Instance().Update();
  EXPECT_FALSE(Pending(mine));
  EXPECT_FALSE(Pending(theirs));
  EXPECT_EQ(Sent111(), 1u);
  // Compares addresses, not contents: both getters must return the same mask object.
  EXPECT_EQ(&OwnerValueRequestSystem::GetTriggerMask(), &OwnerValueRequestSystem::GetFilterMask());
}

}  // namespace
}  // namespace kestrel::battle
