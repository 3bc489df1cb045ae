#pragma once
// The facade's object-state command and its three range commands. They carry
// their values through the timeline (recorded, so a replay has them again);
// what the battle does with them once executed is left to the modes that read
// them, so executing one changes nothing here. Main thread only.

#include <cstdint>

#include "battle/commands/CommandLayers.h"

namespace kestrel::battle {

/// An object's state: a 64-bit id and an int.
struct ObjectStateValue {
  uint64_t id = 0;
  int32_t value = 0;
  bool operator==(const ObjectStateValue&) const = default;
};

class ObjectStateCommand final : public PooledCommand<ObjectStateCommand> {
 public:
  ObjectStateCommand* Init(const ObjectStateValue& state) {
    state_ = state;
    return this;
  }
  void Execute() override {}
  void PrepareReplay() override {}
  const ObjectStateValue& GetState() const { return state_; }
  void Dispose() override {
    state_ = {};
    PooledCommand::Dispose();
  }

 private:
  ObjectStateValue state_;
};

/// A start and an end value; Kind tells the three range commands apart.
template <int Kind>
class RangeCommand final : public PooledCommand<RangeCommand<Kind>> {
 public:
  RangeCommand* Init(float start, float end) {
    start_ = start;
    end_ = end;
    return this;
  }
  void Execute() override {}
  void PrepareReplay() override {}
  float GetStart() const { return start_; }
  float GetEnd() const { return end_; }
  void Dispose() override {
    start_ = end_ = 0;
    PooledCommand<RangeCommand<Kind>>::Dispose();
  }

 private:
  float start_ = 0;
  float end_ = 0;
};

using RangeCommandA = RangeCommand<0>;
using RangeCommandB = RangeCommand<1>;
using RangeCommandC = RangeCommand<2>;

/// Submitting them, beside CommandCenter (whose header most of the tree includes).
class ObjectStateCommands {
 public:
  /// A non-zero int is logged (id and int) and nothing is submitted; whether the session took it.
  static bool SubmitObjectState(const ObjectStateValue& state);
  static bool SubmitRangeA(float start, float end);
  static bool SubmitRangeB(float start, float end);
  static bool SubmitRangeC(float start, float end);
};

}  // namespace kestrel::battle
