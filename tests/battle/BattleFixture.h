#pragma once
// A running battle for tests: a player on a manual clock, a battle context and
// session held as the running battle, and a battle manager linked to the
// session. Fakes of the targets that commands act on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/commands/Properties.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/util/SessionScheduler.h"
#include "support/FrameDriver.h"

namespace kestrel::battle::testing {

class BattleFixture : public ::testing::Test {
 protected:
  BattleFixture() {
    driver.NewPlayer();
    ActiveBattle::SetContext(std::make_unique<BattleContext>());
    ActiveBattle::SetSession(std::make_unique<BattleSession>(ActiveBattle::GetContext()));
    BattleManager::Begin().SetSession(ActiveBattle::GetSession());
  }
  ~BattleFixture() override {
    BattleManager::End();
    ActiveBattle::Clear();
    SessionScheduler::Reset();
  }
  BattleSession& Session() { return *ActiveBattle::GetSession(); }
  BattleContext& Context() { return *ActiveBattle::GetContext(); }
  /// Puts the session in `state` with Now at `now`.
  void At(int state, float now) {
    Session().SetState(state);
    Session().GetClock().SetTime(now);
  }
  /// Live at `now`, with the timeline advanced there.
  void LiveAt(float now) {
    At(BattleSession::kLive, now);
    Session().GetTimeline().AdvanceTo(now);
  }
  /// Rewinds like a replay from `start`: prepare newest first with the clock at each stamp.
  void Rewind(float start) {
    Session().SetState(BattleSession::kReplaying);
    Session().GetTimeline().BeginReplay([&](ITimelineCommand& c) { Session().GetClock().SetTime(c.GetTime()); },
                                        start);
    Session().GetClock().SetTime(start);
  }
  /// Plays the replay up to `time`.
  void PlayTo(float time) {
    Session().GetClock().SetTime(time);
    Session().GetTimeline().PlayReplayUntil(time);
  }

  kestrel::testing::FrameDriver driver;
};

/// One property of a fake target: a value and a count of writes.
template <class Tag>
struct PropertyBox : IProperty<Tag> {
  using V = typename Tag::Value;
  V Get(Tag) const override { return value; }
  void Set(Tag, const V& v) override {
    value = v;
    ++writes;
  }
  void OnBeforeChange(Tag, const V& next) override { notes.push_back("before"), befores.push_back(next); }
  void OnAfterChange(Tag, const V& previous) override { notes.push_back("after"), afters.push_back(previous); }
  V value{};
  int writes = 0;
  std::vector<std::string> notes;
  std::vector<V> befores;
  std::vector<V> afters;
};

/// One blend channel of a fake character.
template <class Tag>
struct ChannelBox : IBlendChannel<Tag> {
  using V = typename Tag::Value;
  bool IsBlending(Tag) const override { return blending; }
  void SetBlending(Tag, bool on) override { blending = on; }
  float GetBlendStartTime(Tag) const override { return start; }
  void SetBlendStartTime(Tag, float t) override { start = t; }
  float GetBlendDuration(Tag) const override { return duration; }
  void SetBlendDuration(Tag, float d) override { duration = d; }
  V GetBlendFrom(Tag) const override { return from; }
  void SetBlendFrom(Tag, const V& v) override { from = v; }
  V GetBlendTo(Tag) const override { return to; }
  void SetBlendTo(Tag, const V& v) override { to = v; }
  void SetVisibleValue(Tag, const V& v) override { visible = v; }
  bool blending = false;
  float start = 0;
  float duration = 0;
  V from{};
  V to{};
  V visible{};
};

}  // namespace kestrel::battle::testing
