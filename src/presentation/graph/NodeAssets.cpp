/*
 * Turns the settings of the graph's node assets into lookup tables and runtime nodes. A build
 * numbers the distinct motions of an asset in a ChildMotionTable and writes the numbers back into
 * the entries or states that use them; two of the blends and the state machine derive further
 * tables from the same settings. A rebuild first clears what the last one left, and Release gives
 * the tables up. CreateNode passes the asset itself to the new node, so nodes share its settings
 * and tables. CopyFrom takes over settings, and child indices can be relied on only after the copy
 * has had its own Build.
 */
#include "presentation/graph/NodeAssets.h"

#include <algorithm>
#include <cmath>

#include "core/ListPool.h"
#include "core/Log.h"
#include "presentation/graph/BlendNodes.h"
#include "presentation/graph/ClipNode.h"
#include "presentation/graph/IKNodes.h"
#include "presentation/graph/LayerMixerNode.h"
#include "presentation/graph/LookAtNode.h"
#include "presentation/graph/RagdollNode.h"
#include "presentation/graph/SequenceNode.h"
#include "presentation/graph/SideMotionNode.h"
#include "presentation/graph/StateMachineNode.h"

namespace kestrel {

namespace {
// At returns a reference and so needs an object even when there is no motion; this static one
// outlives the call and is shared by all such lookups.
const MotionRef& NoMotion() {
  static const MotionRef none;
  return none;
}

/// A node of kind N initialised from the asset.
template <class N, class A>
std::unique_ptr<GraphNode> Made(const A& asset, GraphOwner& owner, GraphNode* parent, bool active) {
  std::unique_ptr<N> node = N::Create();
  // The asset goes in by address and nothing is copied here, so it has to exist for as long as the
  // node reads from it.
  node->Init(&owner, &asset, parent, active);
  return node;
}

// Entries with equal motions end up on one child: motions A, B, A give the child indices 0, 1, 0.
// Entries without a motion are equal to each other as well and share one empty child. With no
// entries the table stays unbuilt and its count is 0.
template <class E>
void BuildChildren(ChildMotionTable& table, std::vector<E>& entries) {
  table.Release();
  if (entries.empty()) return;
  table.Begin();
  for (E& entry : entries) entry.ChildIndex = table.IndexOf(entry.Motion);
}

template <class K, class V>
std::unique_ptr<std::unordered_map<K, V>> PooledMap() {
  auto map = ListPool::Get<std::unordered_map<K, V>>();
  // Cleared on taking as well as on giving back, so the build starts from an empty map whatever
  // the pool hands out.
  map->clear();
  return map;
}

// Clearing before the return drops the motion handles now instead of parking them in the pool. A
// null pointer is passed over, which lets Release run on an asset that was never built or that has
// no entries.
template <class T>
void GiveBack(std::unique_ptr<T>& pooled) {
  if (!pooled) return;
  pooled->clear();
  ListPool::Release(std::move(pooled));
}
}  // namespace

// ---------------------------------------------------------------------------

void ChildMotionTable::Begin() {
  Release();
  list_ = ListPool::Get<std::vector<MotionRef>>();
  list_->clear();
}

// A linear search by MotionRef's equality; the order of the calls decides the numbering. An append
// can move the list's storage, so a reference obtained from At does not survive a call that adds a
// motion.
int ChildMotionTable::IndexOf(const MotionRef& motion) {
  if (!list_) Begin();
  auto it = std::find(list_->begin(), list_->end(), motion);
  if (it != list_->end()) return static_cast<int>(it - list_->begin());
  list_->push_back(motion);
  return static_cast<int>(list_->size()) - 1;
}

void ChildMotionTable::Release() { GiveBack(list_); }

// The -1 of a state with nothing to play may be passed in and reads as no motion. While the table
// is unbuilt Count is 0, so every index is out of range and the null list is not touched.
const MotionRef& ChildMotionTable::At(int index) const {
  return index >= 0 && index < Count() ? (*list_)[static_cast<size_t>(index)] : NoMotion();
}

engine::AnimationCurve DefaultGraphWeightCurve() {
  return engine::AnimationCurve({engine::Keyframe{0.0f, 0.3f}, engine::Keyframe{1.0f, 1.0f}});
}

// ---------------------------------------------------------------------------

void ControllerAsset::CopyFrom(const GraphNodeAsset& other) {
  GraphNodeAsset::CopyFrom(other);
  Controller = SameClass<ControllerAsset>(other).Controller;
}

std::unique_ptr<GraphNode> ControllerAsset::CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const {
  return Made<ControllerNode>(*this, owner, parent, active);
}

// Thresholds 1, 0, 0.5 become 0, 0.5, 1. ChildIndex is part of the entry and moves with it, so
// sorting after a build leaves each entry on its own child.
void Blend1DAsset::OnValidate() {
  std::stable_sort(Entries.begin(), Entries.end(),
                   [](const Blend1DEntry& a, const Blend1DEntry& b) { return a.Threshold < b.Threshold; });
}

void Blend1DAsset::Build() { BuildChildren(ChildMotions, Entries); }

void Blend1DAsset::CopyFrom(const GraphNodeAsset& other) {
  GraphNodeAsset::CopyFrom(other);
  const auto& from = SameClass<Blend1DAsset>(other);
  Parameter = from.Parameter;
  // The entries bring the source's child indices along; those refer to the source's table until
  // Build here overwrites them.
  Entries = from.Entries;
}

std::unique_ptr<GraphNode> Blend1DAsset::CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const {
  return Made<Blend1DNode>(*this, owner, parent, active);
}

// Precomputes the vector between each two entries, so nodes need not derive them again. The table
// grows with the square of the entry count, and it has to be rebuilt when an entry is added,
// removed or moved.
void Blend2DAsset::Build() {
  PairTable.clear();
  PairTable.resize(Entries.size());
  for (size_t i = 0; i < Entries.size(); ++i) {
    std::vector<BlendPairVector>& row = PairTable[i];
    row.resize(Entries.size());
    for (size_t j = 0; j < Entries.size(); ++j) {
      // The diagonal keeps the zeros that resize gave it, so its squared length is 0 and must not
      // be used as a divisor.
      if (i == j) continue;
      const float dx = Entries[j].Position.x - Entries[i].Position.x;
      const float dy = Entries[j].Position.y - Entries[i].Position.y;
      // From (1, 2) to (4, 6) this stores dx 3, dy 4 and squared length 25; the opposite cell
      // holds -3, -4 and 25.
      row[j] = {dx, dy, dx * dx + dy * dy};
    }
  }
  BuildChildren(ChildMotions, Entries);
}

void Blend2DAsset::Release() {
  PairTable.clear();
  ChildMotions.Release();
}

void Blend2DAsset::CopyFrom(const GraphNodeAsset& other) {
  GraphNodeAsset::CopyFrom(other);
  const auto& from = SameClass<Blend2DAsset>(other);
  ParameterX = from.ParameterX;
  ParameterY = from.ParameterY;
  Entries = from.Entries;
}

std::unique_ptr<GraphNode> Blend2DAsset::CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const {
  return Made<Blend2DNode>(*this, owner, parent, active);
}

// Works in two passes: the centre has to be known before the angles are collected, because it has
// no direction and is left out of them.
void DirectionalBlendAsset::Build() {
  CenterEntry = -1;
  AngleTable.clear();
  BuildChildren(ChildMotions, Entries);
  for (int i = 0; i < static_cast<int>(Entries.size()); ++i) {
    const engine::Vector2 p = Entries[static_cast<size_t>(i)].Position;
    // An exact comparison: an entry at (0.001, 0) is no centre and gets an angle like the others.
    if (p.x != 0.0f || p.y != 0.0f) continue;
    if (CenterEntry < 0) {
      CenterEntry = i;
    } else {
      // The first centre stays; the further one is reported and remains among the entries that get
      // an angle.
      Log::ErrorFormatWithContext(this, "Directional blend {0}: entry {1} is a second centre (entry {2} is the centre)",
                                  name(), i, CenterEntry);
    }
  }
  AngleTable.reserve(Entries.size());
  for (int i = 0; i < static_cast<int>(Entries.size()); ++i) {
    if (i == CenterEntry) continue;
    const engine::Vector2 p = Entries[static_cast<size_t>(i)].Position;
    // atan2 takes y first and gives angles from -pi to pi. Entries 0 to 3 at (1, 0), (0, 1), (-1,
    // 0), (0, -1) get 0, pi/2, pi and -pi/2, so the sorted table lists entries 3, 0, 1, 2. The
    // entry index is stored because the table's order differs from that of Entries.
    AngleTable.push_back({i, std::atan2(p.y, p.x)});
  }
  // Entries in the same direction keep their listed order, so the table comes out the same on each
  // build.
  std::stable_sort(AngleTable.begin(), AngleTable.end(),
                   [](const DirectionalAngle& a, const DirectionalAngle& b) { return a.Angle < b.Angle; });
}

void DirectionalBlendAsset::Release() {
  AngleTable.clear();
  ChildMotions.Release();
}

void DirectionalBlendAsset::CopyFrom(const GraphNodeAsset& other) {
  GraphNodeAsset::CopyFrom(other);
  const auto& from = SameClass<DirectionalBlendAsset>(other);
  ParameterX = from.ParameterX;
  ParameterY = from.ParameterY;
  Entries = from.Entries;
}

std::unique_ptr<GraphNode> DirectionalBlendAsset::CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const {
  return Made<DirectionalBlendNode>(*this, owner, parent, active);
}

// A threshold of -5 becomes 0; zero and positive values stay as they are.
void SideMotionAsset::OnValidate() { Threshold = std::max(0.0f, Threshold); }

void SideMotionAsset::ResolveIds() {
  // A parameter name added to this asset has to join this list, or its id is not resolved here.
  for (ParamName* name : {&TriggerParameter, &CancelParameter, &SelectionSlot, &MainWeightSlot, &LowWeightSlot,
                          &HighWeightSlot})
    name->ResolveId();
}

// Copies field by field, so a new setting needs a line here. The three motions are held directly
// and not through a child table, which is why this asset has no Build of its own.
void SideMotionAsset::CopyFrom(const GraphNodeAsset& other) {
  GraphNodeAsset::CopyFrom(other);
  const auto& from = SameClass<SideMotionAsset>(other);
  TriggerParameter = from.TriggerParameter;
  CancelParameter = from.CancelParameter;
  SideFade = from.SideFade;
  MainFade = from.MainFade;
  Threshold = from.Threshold;
  SelectionSlot = from.SelectionSlot;
  MainMotion = from.MainMotion;
  MainWeightSlot = from.MainWeightSlot;
  LowMotion = from.LowMotion;
  LowWeightSlot = from.LowWeightSlot;
  HighMotion = from.HighMotion;
  HighWeightSlot = from.HighWeightSlot;
}

std::unique_ptr<GraphNode> SideMotionAsset::CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const {
  return Made<SideMotionNode>(*this, owner, parent, active);
}

void HumanIKAsset::CopyFrom(const GraphNodeAsset& other) {
  // The weights of this class are left alone: the target keeps its own, which are 1 unless they
  // were changed.
  GraphNodeAsset::CopyFrom(other);
  (void)SameClass<HumanIKAsset>(other);
}

std::unique_ptr<GraphNode> HumanIKAsset::CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const {
  return Made<HumanIKNode>(*this, owner, parent, active);
}

void LookAtAsset::OnEnable() {
  GraphNodeAsset::OnEnable();
  // The check keeps a repeated enable from creating the samples over existing ones. They are taken
  // at this point, so a change to SpineWeightCurve on an enabled asset does not touch samples
  // already made.
  if (!SampledSpineWeightCurve.IsCreated()) SampledSpineWeightCurve.Create(SpineWeightCurve, kCurveSamples);
}

void LookAtAsset::OnDisable() {
  GraphNodeAsset::OnDisable();
  // Checked because a disable can come without samples to free. The destructor disposes of them
  // too, for an asset that is destroyed while enabled.
  if (SampledSpineWeightCurve.IsCreated()) SampledSpineWeightCurve.Dispose();
}

// The sampled curve is left out because it is a resource its owner frees; sharing it would have
// two assets dispose of the same samples. The copy makes its own from SpineWeightCurve in
// OnEnable.
void LookAtAsset::CopyFrom(const GraphNodeAsset& other) {
  GraphNodeAsset::CopyFrom(other);
  const auto& from = SameClass<LookAtAsset>(other);
  HeadBone = from.HeadBone;
  SpineBones = from.SpineBones;
  SpineWeightCurve = from.SpineWeightCurve;
  HeadWeight = from.HeadWeight;
  SpineWeight = from.SpineWeight;
  Weight = from.Weight;
  AngleLimit = from.AngleLimit;
  EaseIterations = from.EaseIterations;
}

std::unique_ptr<GraphNode> LookAtAsset::CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const {
  return Made<LookAtNode>(*this, owner, parent, active);
}

void LimbIKAsset::CopyFrom(const GraphNodeAsset& other) {
  GraphNodeAsset::CopyFrom(other);
  const auto& from = SameClass<LimbIKAsset>(other);
  Limb = from.Limb;
  PositionWeight = from.PositionWeight;
  RotationWeight = from.RotationWeight;
}

std::unique_ptr<GraphNode> LimbIKAsset::CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const {
  return Made<LimbIKNode>(*this, owner, parent, active);
}

void LayerMixerAsset::CopyFrom(const GraphNodeAsset& other) {
  GraphNodeAsset::CopyFrom(other);
  Layers = SameClass<LayerMixerAsset>(other).Layers;
}

std::unique_ptr<GraphNode> LayerMixerAsset::CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const {
  return Made<LayerMixerNode>(*this, owner, parent, active);
}

void RagdollAsset::OnEnable() {
  GraphNodeAsset::OnEnable();
  // Made once per enable from WeightCurve and released in OnDisable, in the same way as the
  // look-at asset's samples.
  if (!SampledWeightCurve.IsCreated()) SampledWeightCurve.Create(WeightCurve, kCurveSamples);
}

void RagdollAsset::OnDisable() {
  GraphNodeAsset::OnDisable();
  if (SampledWeightCurve.IsCreated()) SampledWeightCurve.Dispose();
}

void RagdollAsset::CopyFrom(const GraphNodeAsset& other) {
  // The prefab, the weight curve and the threshold are not taken over; the target keeps those it
  // has.
  GraphNodeAsset::CopyFrom(other);
  (void)SameClass<RagdollAsset>(other);
}

std::unique_ptr<GraphNode> RagdollAsset::CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const {
  return Made<RagdollNode>(*this, owner, parent, active);
}

void SequenceAsset::CopyFrom(const GraphNodeAsset& other) {
  GraphNodeAsset::CopyFrom(other);
  Motions = SameClass<SequenceAsset>(other).Motions;
}

std::unique_ptr<GraphNode> SequenceAsset::CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const {
  return Made<SequenceNode>(*this, owner, parent, active);
}

// ---------------------------------------------------------------------------

const StateTransition* MachineState::TransitionFrom(int fromState) const {
  // Before a build there is no map, and the state reads as having no transitions. The map stores
  // positions in Transitions, so that list must not be reordered or shortened between Build and
  // Release.
  if (!transitionsByFrom_) return nullptr;
  auto it = transitionsByFrom_->find(fromState);
  return it == transitionsByFrom_->end() ? nullptr : &Transitions[static_cast<size_t>(it->second)];
}

// With state 0 listing 1 and 2 and state 1 listing -1, value 2 gives 0, value 7 falls back to 1,
// and value -2 gives -1. A state that lists -2 itself is still found, because the direct lookup
// comes first.
int StateMachineAsset::StateIndexForValue(int value) const {
  if (!valueToState_) return -1;
  auto it = valueToState_->find(value);
  if (it != valueToState_->end()) return it->second;
  if (value == -2) return -1;
  it = valueToState_->find(-1);
  return it == valueToState_->end() ? -1 : it->second;
}

// Covers the names inside the fades and the states too; a fade duration can be driven by a
// parameter of its own.
void StateMachineAsset::ResolveIds() {
  for (ParamName* name : {&TimeParameter, &StateParameter, &EntryTimeParameter, &FromStateParameter})
    name->ResolveId();
  NoStateFade.Parameter.ResolveId();
  for (MachineState& state : States) {
    state.WeightSlot.ResolveId();
    state.FadeDuration.Parameter.ResolveId();
  }
}

// The first pass maps values to states and gives states their children; the second collects
// transition motions per child. They cannot be merged, since the number of children is known only
// after the first.
void StateMachineAsset::Build() {
  Release();
  // With no states the value map stays null, and StateIndexForValue answers -1 for everything.
  if (States.empty()) return;
  valueToState_ = PooledMap<int, int>();
  ChildMotions.Begin();
  for (int i = 0; i < static_cast<int>(States.size()); ++i) {
    MachineState& state = States[static_cast<size_t>(i)];
    for (int v : state.Values) {
      // try_emplace leaves an existing entry untouched, so the message can still name the earlier
      // state before it is overwritten. With state 0 listing 1 and state 1 listing 1 and 2, the
      // error names states 0 and 1, and both values end on state 1.
      auto [it, added] = valueToState_->try_emplace(v, i);
      if (!added) {
        Log::ErrorFormatWithContext(this, "State machine {0}: value {1} selects state {2} and state {3}; the later wins",
                                    name(), v, it->second, i);
        it->second = i;
      }
    }
    const bool hasTransitionMotion = std::any_of(state.Transitions.begin(), state.Transitions.end(),
                                                 [](const StateTransition& t) { return t.Motion.HasMotion(); });
    // A state with only transition motions still needs a child to play them
    // on: the empty motion's, shared by every such state.
    state.ChildIndex = state.Motion.HasMotion() || hasTransitionMotion ? ChildMotions.IndexOf(state.Motion) : -1;
  }
  // Release emptied this vector, so each slot starts null, and a list is taken from the pool only
  // for a child that needs one.
  TransitionMotions.resize(static_cast<size_t>(ChildMotions.Count()));
  for (MachineState& state : States) {
    state.transitionsByFrom_ = PooledMap<int, int>();
    for (int t = 0; t < static_cast<int>(state.Transitions.size()); ++t) {
      StateTransition& transition = state.Transitions[static_cast<size_t>(t)];
      if (transition.Motion.HasMotion() && state.ChildIndex >= 0) {
        // States playing the same motion share a child and therefore this list. If states 0 and 1
        // both play A, with transition motion X in state 0 and Y, X in state 1, the list is X, Y
        // and the MotionIndex values are 1, then 2 and 1. Index 0 is left free by the offset.
        auto& list = TransitionMotions[static_cast<size_t>(state.ChildIndex)];
        if (!list) {
          list = ListPool::Get<std::vector<MotionRef>>();
          list->clear();
        }
        auto it = std::find(list->begin(), list->end(), transition.Motion);
        if (it == list->end()) it = list->insert(list->end(), transition.Motion);
        transition.MotionIndex = 1 + static_cast<int>(it - list->begin());
      }
      (*state.transitionsByFrom_)[transition.FromState] = t;
    }
  }
}

// Works on a built, an unbuilt and a partly filled asset alike, since GiveBack skips null
// pointers; Build relies on that when it calls this first.
void StateMachineAsset::Release() {
  for (MachineState& state : States) {
    state.ChildIndex = -1;
    GiveBack(state.transitionsByFrom_);
  }
  for (auto& list : TransitionMotions) GiveBack(list);
  TransitionMotions.clear();
  ChildMotions.Release();
  GiveBack(valueToState_);
}

void StateMachineAsset::CopyFrom(const GraphNodeAsset& other) {
  GraphNodeAsset::CopyFrom(other);
  const auto& from = SameClass<StateMachineAsset>(other);
  TimeParameter = from.TimeParameter;
  StateParameter = from.StateParameter;
  EntryTimeParameter = from.EntryTimeParameter;
  FromStateParameter = from.FromStateParameter;
  NoStateFade = from.NoStateFade;
  FillWeight = from.FillWeight;
  DisconnectInactive = from.DisconnectInactive;
  // Settings only: the copy builds its own tables when it is enabled.
  States.clear();
  States.reserve(from.States.size());
  for (const MachineState& state : from.States) {
    // MachineState owns its lookup map through a unique_ptr and cannot be copied whole, so the
    // settings are taken one by one. The new state starts with no map and child index -1. A
    // setting added to MachineState needs a line here as well.
    MachineState& copy = States.emplace_back();
    copy.Values = state.Values;
    copy.Motion = state.Motion;
    copy.WeightSlot = state.WeightSlot;
    copy.FadeDuration = state.FadeDuration;
    copy.RestartOnReentry = state.RestartOnReentry;
    copy.EditorOnly = state.EditorOnly;
    copy.Transitions = state.Transitions;
  }
}

std::unique_ptr<GraphNode> StateMachineAsset::CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const {
  return Made<StateMachineNode>(*this, owner, parent, active);
}

// ---------------------------------------------------------------------------

namespace {
// Being noreturn lets PlaceholderAsset::CreateNode end in this call without returning a value.
[[noreturn]] void NotSupported() { throw NotSupportedError("A placeholder graph asset cannot be used"); }
}  // namespace

void PlaceholderAsset::ResolveIds() { NotSupported(); }
void PlaceholderAsset::Build() { NotSupported(); }
void PlaceholderAsset::Release() { NotSupported(); }
std::unique_ptr<GraphNode> PlaceholderAsset::CreateNode(GraphOwner&, GraphNode*, bool) const { NotSupported(); }

}  // namespace kestrel
