// The hooks the local agent runs for the layers above it: once a frame
// after its input step, and once as it is released.

#include <gtest/gtest.h>

#include "CharacterFixture.h"
#include "battle/session/InputState.h"
#include "character/local_agent/LocalAgentFrameHooks.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "engine/physics/CharacterController.h"

namespace kestrel::character {
namespace {

// Fills the two static hooks, ticks a local agent twice and releases it to see when each hook
// runs. Test and agent share the InputState singleton: the crouch request is set there before the
// first tick, and the hook reads it back to tell whether the agent's own step came first. The
// hooks capture locals of the test, so TearDown empties them before the base fixture takes the
// world down.
class LocalAgentFrameHooksTest : public testing::AgentWorld {
 protected:
  void TearDown() override {
    LocalAgentFrameHooks::InputStep() = nullptr;
    LocalAgentFrameHooks::Teardown() = nullptr;
    battle::InputState::GetInstance().ResetAll();
    AgentWorld::TearDown();
  }
};

TEST_F(LocalAgentFrameHooksTest, TheInputStepHookRunsEveryFrameAfterTheCrouchRequestIsReadAndTeardownOnce) {
  Live(10);
  auto* agent = dynamic_cast<LocalCharacterAgent*>(Make(Kind::kLocal));
  ASSERT_NE(agent, nullptr);
  agent->gameObject()->AddComponent<engine::CharacterController>();
  agent->Initialise();
  int steps = 0, teardowns = 0;
  // Starts as true, so the check below fails if the hook never writes it.
  bool requestSeen = true;
  LocalAgentFrameHooks::InputStep() = [&](LocalCharacterAgent& a) {
    EXPECT_EQ(&a, agent);
    ++steps;
    requestSeen = battle::InputState::GetInstance().CrouchRequest;
  };
  LocalAgentFrameHooks::Teardown() = [&] { ++teardowns; };
  battle::InputState::GetInstance().CrouchRequest = true;
  agent->TickAgent();
  agent->TickAgent();
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(requestSeen) << "the agent's own input step has taken the request first";
  EXPECT_EQ(teardowns, 0);
  agent->Release();
  EXPECT_EQ(teardowns, 1);
}

}  // namespace
}  // namespace kestrel::character
