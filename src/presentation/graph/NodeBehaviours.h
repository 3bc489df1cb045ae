#pragma once
// Behaviours a node asset lists: small pooled objects bound to one runtime
// node that adjust it from graph parameters while it is active (its speed,
// its clip's position) or write a parameter when its clip passes a point.
// Each asset resolves its parameter ids when it is enabled.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/animgraph/GraphNodeBases.h"
#include "core/animgraph/ParamName.h"
#include "engine/GameObject.h"

namespace kestrel {

/// The base of behaviour assets (the landed event asset under its graph name).
using NodeBehaviourAsset = GraphEventAsset;

/// Node speed = a float parameter (at least MinSpeed for the minimum kind).
class SpeedParameterAsset : public NodeBehaviourAsset {
 public:
  ParamName Parameter;
  void OnEnable() override { Parameter.ResolveId(); }
  std::unique_ptr<PooledGraphObjectBase> CreateRuntimeEvent(GraphNode& node) const override;
  virtual float SpeedFor(float value) const { return value; }
};

class MinSpeedParameterAsset final : public SpeedParameterAsset {
 public:
  float MinSpeed = 0.0f;
  float SpeedFor(float value) const override { return value > MinSpeed ? value : MinSpeed; }
};

/// Node speed = Speed, set once when the behaviour is made.
class ConstantSpeedAsset final : public NodeBehaviourAsset {
 public:
  float Speed = 0.0f;
  std::unique_ptr<PooledGraphObjectBase> CreateRuntimeEvent(GraphNode& node) const override;
};

/// The node is paused and externally timed while active.
class FreezeTimeAsset final : public NodeBehaviourAsset {
 public:
  std::unique_ptr<PooledGraphObjectBase> CreateRuntimeEvent(GraphNode& node) const override;
};

/// The clip's position = clamp01(parameter) x its length (clip nodes).
class NormalizedTimeAsset : public NodeBehaviourAsset {
 public:
  ParamName Parameter;
  void OnEnable() override { Parameter.ResolveId(); }
  std::unique_ptr<PooledGraphObjectBase> CreateRuntimeEvent(GraphNode& node) const override;
  virtual float FractionFor(float value) const { return value; }
};

/// The clip's position = clamp01(inverse lerp(Min, Max, parameter)) x its length.
class RemappedTimeAsset final : public NormalizedTimeAsset {
 public:
  float Min = 0.0f;
  float Max = 1.0f;
  float FractionFor(float value) const override { return Min == Max ? 0.0f : (value - Min) / (Max - Min); }
};

/// Writes Value to Target when the clip's normalised time passes Threshold
/// (or when the node goes off before it did). Kind 1 writes a float, 2 an int.
class TimeEventAsset final : public NodeBehaviourAsset {
 public:
  static constexpr int kFloat = 1;
  static constexpr int kInt = 2;
  float Threshold = 0.0f;
  ParamName Target;
  int Kind = kFloat;
  /// 32 bits, read by Kind.
  int32_t IntValue = 0;
  float FloatValue() const;
  void SetFloatValue(float v);
  /// A value as a file gives it: read by Kind when the asset is enabled.
  void SetFileValue(double v) {
    fileValue_ = v;
    hasFileValue_ = true;
  }
  /// Resolves the target; an unknown kind is logged here (it then writes nothing).
  void OnEnable() override;
  std::unique_ptr<PooledGraphObjectBase> CreateRuntimeEvent(GraphNode& node) const override;

 private:
  double fileValue_ = 0;
  bool hasFileValue_ = false;
};

/// Two sound events per loop of a clip node: one when its position within
/// the loop enters the window, one when it passes the window's end. Gated:
/// only while the gate parameter is at least the threshold.
class ClipSoundEventsAsset final : public NodeBehaviourAsset {
 public:
  ClipSoundEventsAsset();
  ParamName GateParameter = ParamName{"FootstepGate", -1};
  float GateThreshold = 0.1f;
  uint32_t WindowEvent = 0;
  uint32_t EndEvent = 0;
  float WindowStart = 0.25f;
  float WindowEnd = 0.7f;
  bool Gated = false;

  void OnEnable() override { GateParameter.ResolveId(); }
  std::unique_ptr<PooledGraphObjectBase> CreateRuntimeEvent(GraphNode& node) const override;

  /// Posts a sound event on an object; the battle's sound facade by default (null restores it).
  using Poster = std::function<void(uint32_t eventId, engine::GameObject* target)>;
  static void SetPoster(Poster poster);
};

}  // namespace kestrel
