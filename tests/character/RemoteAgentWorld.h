#pragma once
// A live battle with the sample tables and character 4 driven by a started
// remote agent; steps move battle time and engine time on together.

#include <algorithm>
#include <cmath>

#include "CharacterFixture.h"
#include "battle/DelayedCall.h"
#include "character/remote/RemoteCharacterAgent.h"

namespace kestrel::character::testing {

class RemoteAgentWorld : public AgentWorld {
 protected:
  void SetUp() override {
    AgentWorld::SetUp();
    Live(10);
    battle::DelayedCall::Clear();
    agent_ = dynamic_cast<RemoteCharacterAgent*>(Make(Kind::kRemote));
    ASSERT_NE(agent_, nullptr);
    agent_->Initialise();
    rifle_ = c_->GetLoadoutEquipment1();
    grenade_ = c_->GetLoadoutEquipment2();
  }
  void TearDown() override {
    battle::DelayedCall::Clear();
    agent_->Release();
    AgentWorld::TearDown();
  }
  /// Battle time and engine time move on together; the agent and the delayed calls step.
  void Step(float seconds) {
    now_ += seconds;
    Live(now_);
    // Engine frames are capped in length; long steps take several.
    for (float left = seconds; left > 0; left -= 0.1f) AdvanceEngineTime(std::min(left, 0.1f));
    battle::DelayedCall::Tick();
    agent_->TickAgent();
  }
  /// Steps of 10 ms (the timers chain their phases from frame to frame).
  void Run(float seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / 0.01f)); i < n; ++i) Step(0.01f);
  }

  float now_ = 10;
  RemoteCharacterAgent* agent_ = nullptr;
  Equipment* rifle_ = nullptr;
  Equipment* grenade_ = nullptr;
};

}  // namespace kestrel::character::testing
