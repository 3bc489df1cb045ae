#pragma once
// The node assets of the animation graph besides the clip asset. Each holds
// one node kind's settings, resolves its parameter names when enabled,
// builds the lookup tables its nodes read, and makes those nodes. Assets are
// shared by every character whose graph uses them: they hold no
// per-character state, and nodes read the tables only while the asset is
// enabled.

#include <array>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "core/animgraph/FloatValue.h"
#include "core/animgraph/GraphNode.h"
#include "core/animgraph/ParamName.h"
#include "engine/AnimationCurve.h"
#include "engine/AnimatorController.h"
#include "engine/AvatarMask.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Vector.h"
#include "presentation/graph/MotionRef.h"
#include "anim-jobs/SampledAnimationCurve.h"
#include "render/HeldAsset.h"

namespace kestrel {

/// The distinct motions of an asset's entries, in order of first
/// appearance; a node makes one child per element. Taken from the list pool
/// while the asset is enabled.
class ChildMotionTable {
 public:
  ChildMotionTable() = default;
  ChildMotionTable(const ChildMotionTable&) = delete;
  ChildMotionTable& operator=(const ChildMotionTable&) = delete;

  /// Starts an empty list (an earlier one is given back first).
  void Begin();
  /// The motion's position in the list, appended when absent.
  int IndexOf(const MotionRef& motion);
  /// Empties the list and gives it back.
  void Release();

  bool IsBuilt() const { return list_ != nullptr; }
  int Count() const { return list_ ? static_cast<int>(list_->size()) : 0; }
  /// None out of range or while not built.
  const MotionRef& At(int index) const;

 private:
  std::unique_ptr<std::vector<MotionRef>> list_;
};

struct Blend1DEntry {
  float Threshold = 0.0f;
  MotionRef Motion;
  /// The entry's child (filled when the asset is enabled).
  int ChildIndex = 0;
};

struct Blend2DEntry {
  engine::Vector2 Position;
  MotionRef Motion;
  int ChildIndex = 0;
};

/// Runs a controller inside the graph.
class ControllerAsset final : public GraphNodeAsset {
 public:
  // The controller loaded by path is no scene's and no asset's but this one's: held, so the unload
  // of unused assets between battles leaves it for the next battle's graphs.
  render::HeldAsset<engine::RuntimeAnimatorController> Controller;

  void CopyFrom(const GraphNodeAsset& other) override;
  std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const override;
};

/// Blends entries placed on a line by their thresholds, by one float parameter.
class Blend1DAsset final : public GraphNodeAsset {
 public:
  ParamName Parameter;
  std::vector<Blend1DEntry> Entries;

  ChildMotionTable ChildMotions;

  /// Entries sorted by ascending threshold (entries of equal thresholds keep their order).
  void OnValidate() override;
  void ResolveIds() override { Parameter.ResolveId(); }
  void Build() override;
  void Release() override { ChildMotions.Release(); }
  void CopyFrom(const GraphNodeAsset& other) override;
  std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const override;
};

/// From entry i to entry j: (dx, dy) = Position[j] - Position[i] and its squared length.
struct BlendPairVector {
  float dx = 0.0f;
  float dy = 0.0f;
  float lengthSquared = 0.0f;
};

/// Blends entries placed in a plane by two float parameters (gradient bands).
class Blend2DAsset final : public GraphNodeAsset {
 public:
  ParamName ParameterX;
  ParamName ParameterY;
  std::vector<Blend2DEntry> Entries;

  ChildMotionTable ChildMotions;
  /// [i][j] for every pair of entries; [i][i] is all zero.
  std::vector<std::vector<BlendPairVector>> PairTable;

  void ResolveIds() override {
    ParameterX.ResolveId();
    ParameterY.ResolveId();
  }
  void Build() override;
  void Release() override;
  void CopyFrom(const GraphNodeAsset& other) override;
  std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const override;
};

struct DirectionalAngle {
  int Entry = 0;
  /// atan2(y, x) of the entry's position, in radians.
  float Angle = 0.0f;
};

/// Blends the two entries whose directions enclose the parameter vector's,
/// with an optional centre entry (at exactly (0, 0)) taking the remainder.
class DirectionalBlendAsset final : public GraphNodeAsset {
 public:
  ParamName ParameterX;
  ParamName ParameterY;
  std::vector<Blend2DEntry> Entries;

  ChildMotionTable ChildMotions;
  /// Every entry but the centre, by ascending angle.
  std::vector<DirectionalAngle> AngleTable;
  /// The entry at (0, 0), or -1.
  int CenterEntry = -1;

  void ResolveIds() override {
    ParameterX.ResolveId();
    ParameterY.ResolveId();
  }
  void Build() override;
  void Release() override;
  void CopyFrom(const GraphNodeAsset& other) override;
  std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const override;
};

/// A main motion with a low and a high side motion chosen by a trigger parameter.
class SideMotionAsset final : public GraphNodeAsset {
 public:
  ParamName TriggerParameter;
  ParamName CancelParameter;
  float SideFade = 0.0f;
  float MainFade = 0.0f;
  float Threshold = 50.0f;
  ParamName SelectionSlot;
  MotionRef MainMotion;
  ParamName MainWeightSlot;
  MotionRef LowMotion;
  ParamName LowWeightSlot;
  MotionRef HighMotion;
  ParamName HighWeightSlot;

  /// The threshold is never negative.
  void OnValidate() override;
  void ResolveIds() override;
  void CopyFrom(const GraphNodeAsset& other) override;
  std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const override;
};

/// Humanoid hand goals and look-at weights for the engine's IK pass.
class HumanIKAsset final : public GraphNodeAsset {
 public:
  float LeftHandPositionWeight = 1.0f;
  float LeftHandRotationWeight = 1.0f;
  float RightHandPositionWeight = 1.0f;
  float RightHandRotationWeight = 1.0f;
  float LookAtBodyWeight = 1.0f;
  float LookAtEyesWeight = 1.0f;
  float LookAtHeadWeight = 1.0f;

  /// The base part only.
  void CopyFrom(const GraphNodeAsset& other) override;
  std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const override;
};

/// Two keys, (0, 0.3) and (1, 1): the default weight curves.
engine::AnimationCurve DefaultGraphWeightCurve();

/// Turns head and spine toward a point.
class LookAtAsset final : public GraphNodeAsset {
 public:
  /// Humanoid bone values: 10 is the head; 55 (the last bone) means the
  /// parent of the bone before.
  static constexpr int kHeadBone = 10;
  static constexpr int kParentOfPrevious = 55;
  static constexpr int kCurveSamples = 4;

  /// The sampled spine weight curve the job reads; this asset's own, never copied.
  SampledAnimationCurve SampledSpineWeightCurve;
  int HeadBone = kHeadBone;
  std::array<int, 3> SpineBones{kParentOfPrevious, kParentOfPrevious, kParentOfPrevious};
  engine::AnimationCurve SpineWeightCurve = DefaultGraphWeightCurve();
  float HeadWeight = 0.5f;
  float SpineWeight = 0.5f;
  float Weight = 1.0f;
  float AngleLimit = 0.5f;
  int EaseIterations = 2;

  ~LookAtAsset() override { SampledSpineWeightCurve.Dispose(); }
  /// The base enable, then the sampled curve when not made yet.
  void OnEnable() override;
  /// The base disable, then the sampled curve freed.
  void OnDisable() override;
  void CopyFrom(const GraphNodeAsset& other) override;
  std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const override;
};

/// Reaches one limb toward a goal: 0 left foot, 1 right foot, 2 left hand, 3 right hand.
class LimbIKAsset final : public GraphNodeAsset {
 public:
  int Limb = 0;
  float PositionWeight = 1.0f;
  float RotationWeight = 1.0f;

  void CopyFrom(const GraphNodeAsset& other) override;
  std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const override;
};

struct GraphLayer {
  MotionRef Motion;
  bool Additive = false;
  engine::Ref<engine::AvatarMask> Mask;
};

/// Layers of motion, each over the ones before (masked, or added).
class LayerMixerAsset final : public GraphNodeAsset {
 public:
  std::vector<GraphLayer> Layers;

  void CopyFrom(const GraphNodeAsset& other) override;
  std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const override;
};

/// Blends from the animated pose into a physics rag-doll.
class RagdollAsset final : public GraphNodeAsset {
 public:
  static constexpr int kCurveSamples = 4;

  SampledAnimationCurve SampledWeightCurve;
  /// Held through the unloads between battles: the asset outlives them, so must its bodies.
  render::HeldAsset<engine::GameObject> RagdollPrefab;
  engine::AnimationCurve WeightCurve = DefaultGraphWeightCurve();
  float Threshold = 0.85f;

  ~RagdollAsset() override { SampledWeightCurve.Dispose(); }
  void OnEnable() override;
  void OnDisable() override;
  /// The base part only.
  void CopyFrom(const GraphNodeAsset& other) override;
  std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const override;
};

/// Motions played one after another.
class SequenceAsset final : public GraphNodeAsset {
 public:
  std::vector<MotionRef> Motions;

  void CopyFrom(const GraphNodeAsset& other) override;
  std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const override;
};

struct StateTransition {
  /// The index of the state this transition comes from.
  int FromState = 0;
  /// Played between the two states; optional.
  MotionRef Motion;
  float FadeDuration = 0.0f;
  float BlendDuration = 0.2f;
  bool BlendInSeconds = true;
  /// 1 + the motion's position in its state's child's transition motions; -1 until built.
  int MotionIndex = -1;
};

struct MachineState {
  /// The state parameter values that select this state.
  std::vector<int> Values;
  MotionRef Motion;
  /// Where the state's input weight is parked.
  ParamName WeightSlot;
  FloatValue FadeDuration;
  bool RestartOnReentry = false;
  /// Kept from the files; nothing at run time reads it.
  bool EditorOnly = false;
  std::vector<StateTransition> Transitions;

  /// The state's child in the machine's child list; -1 when it has nothing to play.
  int ChildIndex = -1;
  /// The transition from `fromState` (the last one listed for it), or null.
  const StateTransition* TransitionFrom(int fromState) const;

 private:
  friend class StateMachineAsset;
  /// From FromState to the transition's index; pooled while built.
  std::unique_ptr<std::unordered_map<int, int>> transitionsByFrom_;
};

/// States selected by an int parameter, with fades and transition motions.
class StateMachineAsset final : public GraphNodeAsset {
 public:
  ParamName TimeParameter;
  ParamName StateParameter;
  ParamName EntryTimeParameter;
  ParamName FromStateParameter;
  FloatValue NoStateFade = FloatValue(0.1f);
  bool FillWeight = false;
  bool DisconnectInactive = false;
  std::vector<MachineState> States;

  ChildMotionTable ChildMotions;
  /// One list per child: the distinct transition motions of the states
  /// playing that child (null for a child without any).
  std::vector<std::unique_ptr<std::vector<MotionRef>>> TransitionMotions;

  /// The state for the value; else, unless the value is -2, the default
  /// state (the one for -1); else -1.
  int StateIndexForValue(int value) const;

  void ResolveIds() override;
  void Build() override;
  void Release() override;
  void CopyFrom(const GraphNodeAsset& other) override;
  std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const override;

 private:
  std::unique_ptr<std::unordered_map<int, int>> valueToState_;
};

/// What a placeholder asset raises for everything it is asked to do.
class NotSupportedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// Stands where an asset is still to be made; using it in any way raises NotSupportedError.
class PlaceholderAsset final : public GraphNodeAsset {
 public:
  void ResolveIds() override;
  void Build() override;
  void Release() override;
  std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const override;
};

}  // namespace kestrel
