#pragma once
// A live battle with the sample tables and character 4 driven by a started
// remote agent; steps move battle time and engine time on together.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "CharacterFixture.h"
#include "battle/DelayedCall.h"
#include "character/core/Equipment.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "support/LogCapture.h"

namespace kestrel::character::testing {

/// An item whose holster, draw and lower times the test sets.
class TimedItem final : public Equipment {
 public:
  using Equipment::Equipment;
  battle::FloatPair holster{0, 1};
  battle::FloatPair draw{0, 1};
  float lower = 0;
  battle::FloatPair GetHolsterTimes(const Equipment*, bool) const override { return holster; }
  battle::FloatPair GetDrawTimes(const Equipment*, bool) const override { return draw; }
  float GetActionTime54() const override { return lower; }
};

class RemoteAgentWorld : public AgentWorld {
 protected:
  void SetUp() override {
    AgentWorld::SetUp();
    Live(10);
    battle::DelayedCall::Clear();
    agent_ = dynamic_cast<RemoteCharacterAgent*>(Make(Kind::kRemote));
    ASSERT_NE(agent_, nullptr);
    BeforeStart();
    agent_->Initialise();
    rifle_ = c_->GetLoadoutEquipment1();
    grenade_ = c_->GetLoadoutEquipment2();
  }
  void TearDown() override {
    battle::DelayedCall::Clear();
    agent_->Release();
    AgentWorld::TearDown();
  }
  /// Runs before the agent starts (and makes its modules).
  virtual void BeforeStart() {}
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

  /// An item of class T standing in the slot of `old` (the old item leaves the character).
  template <class T>
  T* Replace(Equipment* old) {
    kestrel::testing::LogCapture quiet;
    auto item = std::make_unique<T>(old->GetItemConfigId(), c_.get());
    const uint16_t slot = old->GetSlotId();
    c_->RemoveItem(slot, old);
    c_->AddItem(slot, item.get());
    T* raw = item.get();
    items_.push_back(std::move(item));
    return raw;
  }

  float now_ = 10;
  std::vector<std::unique_ptr<Equipment>> items_;
  RemoteCharacterAgent* agent_ = nullptr;
  Equipment* rifle_ = nullptr;
  Equipment* grenade_ = nullptr;
};

}  // namespace kestrel::character::testing
