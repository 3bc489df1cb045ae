/*
 * Keeps playable graphs in a process-wide slot table and evaluates them. Handles carry only
 * indices and generations that are resolved on use, so a handle may outlive what it names. An
 * evaluation walks from the outputs through the inputs, advancing clocks and collecting work; then
 * it steps controllers, runs PrepareFrame and ProcessFrame, and finally poses the outputs'
 * targets. Callbacks and jobs may change the graph meanwhile, so state is looked up afresh after
 * them. Creating a node can move all nodes of its graph, so a Node reference must not be held
 * across it.
 */
#include "engine/Playable.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/AnimationStream.h"
#include "engine/Animator.h"
#include "engine/AvatarMask.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/detail/Guard.h"
#include "engine/detail/PoseBinding.h"
#include "engine/detail/RotationMath.h"

namespace kestrel::engine {

namespace {
// One end of a connection as stored at the other end. An input's link names the source node and
// its output port; an output's link names the destination node and its input port. The generation
// makes a link to a destroyed node resolve to nothing, even after the slot is reused.
struct Link {
  uint32_t node = 0;  // 0: not connected
  uint32_t generation = 0;
  int port = 0;
};

// The weight belongs to the input port, not to the connection: linking and unlinking leave it
// alone, and a new port starts at 0, which contributes nothing to a pose until a weight is set.
struct Input {
  Link source;
  float weight = 0.0f;
};

// One playable of any kind; the fields for clip, layers, controller, behaviour and job are filled
// just for the kinds that need them. A destroyed node stays in the vector with live false, waiting
// for reuse under a higher generation.
struct Node {
  uint32_t generation = 1;
  bool live = false;
  PlayableKind kind = PlayableKind::Generic;
  std::vector<Input> inputs;
  std::vector<Link> outputs;  // the destination of each output port
  double time = 0.0;
  // Infinite unless set, so such a playable never becomes done through its time alone.
  double duration = std::numeric_limits<double>::infinity();
  double speed = 1.0;
  PlayState state = PlayState::Playing;
  bool done = false;
  std::shared_ptr<AnimationClip> clip;
  bool footIK = true;
  bool playableIK = true;
  // Layer mixers: per input, additive or not and the mask (null: the whole body).
  std::vector<uint8_t> layerAdditive;
  std::vector<Ref<AvatarMask>> layerMasks;
  // Controller playables: the runtime the graph steps.
  std::shared_ptr<Animator> controllerRuntime;
  std::shared_ptr<PlayableBehaviour> behaviour;
  // Animation script playables: the job run while the graph poses.
  std::shared_ptr<detail::AnimationJobHolder> job;
  // The stamp of the last evaluation that reached this node. Each run raises the graph's stamp, so
  // nothing has to be reset between runs.
  uint64_t visited = 0;
};

struct OutputData {
  std::string name;
  Link source;
  float weight = 1.0f;
  Ref<Animator> target;
};

struct WalkVisit {
  uint32_t node;
  float weight;
  float effectiveWeight;
  double effectiveSpeed;
};
// A callback to make once the walk is over. The shared pointer keeps the behaviour alive even if
// an earlier callback destroys its playable.
struct WalkCall {
  Playable playable;
  std::shared_ptr<PlayableBehaviour> behaviour;
  FrameData info;
};

struct Graph {
  std::string name;
  // An evaluation's work lists, kept between evaluations so a steady graph
  // allocates nothing (a nested evaluation finds them taken and makes its own).
  std::vector<WalkVisit> stackScratch;
  std::vector<WalkCall> callScratch;
  std::vector<std::pair<std::shared_ptr<Animator>, float>> runtimeScratch;
  // Poses of the pose pass, one per depth of the walk (kept for the same reason).
  std::deque<std::vector<detail::PoseEntry>> poseScratch;
  bool playing = false;
  DirectorUpdateMode mode = DirectorUpdateMode::GameTime;
  std::vector<Node> nodes = std::vector<Node>(1);  // index 0 is never used
  std::vector<uint32_t> freeNodes;
  std::vector<OutputData> outputs;
  int liveCount = 0;
  uint64_t stamp = 0;
};

// The graph sits behind a pointer so that its address stays put when the slot table grows, for
// example when a callback creates another graph during an evaluation.
struct GraphSlot {
  uint32_t generation = 1;
  std::unique_ptr<Graph> graph;
};

// Allocated once and not freed, so handles used by destructors of static objects at exit still
// find the table. Slot 0 is reserved: index 0 means no graph.
std::vector<GraphSlot>& Graphs() {
  static auto* graphs = new std::vector<GraphSlot>(1);
  return *graphs;
}
std::vector<uint32_t>& FreeGraphs() {
  static auto* free = new std::vector<uint32_t>();
  return *free;
}

// Null for a graph that was destroyed, also when its slot has been given to a new graph, since the
// generations then differ. Use Require where an invalid handle should throw instead.
Graph* Find(const PlayableGraph& g) {
  auto& all = Graphs();
  uint32_t i = g.slotIndex();
  if (i == 0 || i >= all.size() || all[i].generation != g.slotGeneration()) return nullptr;
  return all[i].graph.get();
}

Graph& Require(const PlayableGraph& g) {
  Graph* graph = Find(g);
  if (!graph) throw PlayableError("The PlayableGraph is invalid. It has either been destroyed or was never created.");
  return *graph;
}

// The test for "connected" throughout: null for an empty link and for one whose node has been
// destroyed. The pointer goes stale when the graph's node vector grows.
Node* Resolve(Graph& g, const Link& l) {
  if (l.node == 0 || l.node >= g.nodes.size()) return nullptr;
  Node& n = g.nodes[l.node];
  return n.live && n.generation == l.generation ? &n : nullptr;
}

void CheckPort(int port, size_t count, const char* what) {
  if (port < 0 || static_cast<size_t>(port) >= count)
    throw std::out_of_range(std::string(what) + " port " + std::to_string(port) + " is out of range (count " +
                            std::to_string(count) + ")");
}

// Clears both ends of a connection, starting from the destination's input; an unconnected input is
// simply left empty. The caller must have checked the destination and the port, as neither is
// checked here.
void Unlink(Graph& g, uint32_t destination, int inputPort) {
  Node& d = g.nodes[destination];
  Input& in = d.inputs[inputPort];
  if (Node* s = Resolve(g, in.source)) {
    // The source's port is checked before the write, so a link naming an output port that no
    // longer exists clears just the input side.
    if (in.source.port >= 0 && static_cast<size_t>(in.source.port) < s->outputs.size()) s->outputs[in.source.port] = {};
  }
  in.source = {};
}
}  // namespace

// Graph.

PlayableGraph PlayableGraph::Create(std::string name) {
  auto& all = Graphs();
  auto& free = FreeGraphs();
  uint32_t index;
  // A freed slot is reused before the table grows. Its generation was already raised by Destroy,
  // so old handles to the slot do not match the new graph.
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<uint32_t>(all.size());
    all.emplace_back();
  }
  all[index].graph = std::make_unique<Graph>();
  all[index].graph->name = std::move(name);
  return PlayableGraph(index, all[index].generation);
}

bool PlayableGraph::IsValid() const { return Find(*this) != nullptr; }

void PlayableGraph::Destroy() {
  Graph& g = Require(*this);
  // Behaviours hear of it first, while their playables are still valid.
  std::vector<std::pair<Playable, std::shared_ptr<PlayableBehaviour>>> scripts;
  // The scripts are gathered before any is called, because OnPlayableDestroy may add or destroy
  // playables and so disturb a walk over the nodes. The copied shared pointers keep the behaviours
  // alive through their calls.
  for (size_t i = 1; i < g.nodes.size(); ++i) {
    const Node& n = g.nodes[i];
    if (n.live && n.behaviour) scripts.emplace_back(Playable(*this, static_cast<uint32_t>(i), n.generation), n.behaviour);
  }
  for (auto& script : scripts) detail::Guarded(nullptr, [&script] { script.second->OnPlayableDestroy(script.first); });
  if (!Find(*this)) return;  // a behaviour destroyed the graph itself
  // The slot is fetched only now: a callback that created a graph may have moved the table.
  auto& slot = Graphs()[index_];
  slot.graph.reset();
  // Raising the generation invalidates every handle to this graph. On overflow it wraps to 1, so 0
  // is never a live generation.
  if (++slot.generation == 0) slot.generation = 1;
  FreeGraphs().push_back(index_);
}

const std::string& PlayableGraph::GetEditorName() const { return Require(*this).name; }
// Playing only matters to UpdateGraphs; Evaluate advances a stopped graph too.
void PlayableGraph::Play() { Require(*this).playing = true; }
void PlayableGraph::Stop() { Require(*this).playing = false; }
// Answers false for an invalid graph, where the neighbouring getters throw.
bool PlayableGraph::IsPlaying() const {
  Graph* g = Find(*this);
  return g && g->playing;
}
DirectorUpdateMode PlayableGraph::GetTimeUpdateMode() const { return Require(*this).mode; }
void PlayableGraph::SetTimeUpdateMode(DirectorUpdateMode mode) { Require(*this).mode = mode; }
int PlayableGraph::GetPlayableCount() const { return Require(*this).liveCount; }
int PlayableGraph::GetOutputCount() const { return static_cast<int>(Require(*this).outputs.size()); }

PlayableOutput PlayableGraph::GetOutput(int index) const {
  CheckPort(index, Require(*this).outputs.size(), "output");
  return PlayableOutput(*this, static_cast<uint32_t>(index));
}

// Counts the live playables that feed no other playable. With a clip connected to a mixer the
// result is 1, the mixer. Being the source of a graph output does not count as feeding, since
// outputs are not nodes.
int PlayableGraph::GetRootPlayableCount() const {
  Graph& g = Require(*this);
  int n = 0;
  for (size_t i = 1; i < g.nodes.size(); ++i) {
    const Node& node = g.nodes[i];
    if (!node.live) continue;
    bool feeds = false;
    for (const Link& o : node.outputs) feeds = feeds || Resolve(g, o) != nullptr;
    n += feeds ? 0 : 1;
  }
  return n;
}

// The pose pass (see AnimationStream.h).

struct StreamAccess {
  // The stream works directly on the caller's pose entries, so what a job writes is seen by the
  // nodes that blend this pose afterwards.
  static AnimationStream Make(detail::PoseBinding* binding, detail::PoseEntry* pose, float deltaTime) {
    return AnimationStream(binding, pose, deltaTime);
  }
};

namespace {
using detail::PoseEntry;
using Pose = std::vector<PoseEntry>;

// Computes the pose of one output's target by recursing from its source playable. Each node
// receives a pose that is already filled and overwrites what it animates; whatever it leaves alone
// keeps the incoming value. Bits for the later IK pass are collected on the way.
struct Poser {
  Graph& g;
  detail::PoseBinding& b;
  float deltaTime;
  // The layers whose IK pass runs after the pose, as bits.
  uint32_t ikLayers = 0;

  // Depth d of the walk works in slots 3d .. 3d + 2.
  Pose& Scratch(int depth, int slot) {
    // Depth 2, slot 1 is entry 7. The container is a deque because callers hold references to
    // their slots while deeper levels append new ones; a vector would move the poses under them.
    const size_t at = static_cast<size_t>(depth) * 3 + static_cast<size_t>(slot);
    while (g.poseScratch.size() <= at) g.poseScratch.emplace_back();
    return g.poseScratch[at];
  }

  // The pose is both input and output. The depth must rise by one at each recursion, or a child
  // would overwrite the scratch poses its parent is still using.
  void Run(uint32_t node, Pose& pose, int depth) {
    Node& n = g.nodes[node];
    switch (n.kind) {
      case PlayableKind::AnimationClip:
        if (n.playableIK) ikLayers |= 1u;
        if (n.clip) Sample(*n.clip, n.time, pose);
        return;
      case PlayableKind::AnimatorController:
        // A controller writes nothing to the pose here; as a mixer input it therefore contributes
        // the start pose. It only reports which layers want an IK pass.
        if (n.controllerRuntime) ikLayers |= n.controllerRuntime->IKPassLayers();
        return;
      case PlayableKind::AnimationLayerMixer:
        Layers(node, pose, depth);
        return;
      case PlayableKind::AnimationScript: {
        // The inputs are blended first, so the job sees their result and has the last word. A
        // paused script playable still passes that blend on, without running its job.
        Mix(node, pose, depth);
        // Looked up again after the recursion, since a job among the inputs may have added
        // playables and moved the nodes.
        Node& self = g.nodes[node];
        if (!self.job || self.state != PlayState::Playing) return;
        // A copy of the pointer keeps the job alive should it destroy its own playable while
        // running.
        std::shared_ptr<detail::AnimationJobHolder> job = self.job;
        AnimationStream stream = StreamAccess::Make(&b, pose.data(), deltaTime);
        detail::Guarded(nullptr, [&] {
          job->ProcessRootMotion(stream);
          job->ProcessAnimation(stream);
        });
        return;
      }
      default:
        Mix(node, pose, depth);
    }
  }

  // Writes the clip's curves at `time` into the pose. The targets run parallel to the curves:
  // target k says which entry, channel and component curve k drives, and a negative entry marks a
  // curve to be skipped.
  void Sample(const AnimationClip& clip, double time, Pose& pose) {
    const std::vector<detail::CurveTarget>& targets = b.TargetsOf(clip);
    const float length = clip.length();
    float t = static_cast<float>(time);
    // Looping time wraps in both directions: with a length of 2, time 5 samples at 1, and -0.5
    // gives -0.5 from fmod and then 1.5. A clip that does not loop, or has no length, is held at
    // its ends instead.
    if (clip.isLooping() && length > 0) {
      t = std::fmod(t, length);
      if (t < 0) t += length;
    } else {
      t = std::clamp(t, 0.0f, length);
    }
    int eulerEntry = -1;
    Vector3 euler;
    // Euler components arrive one curve at a time but make one rotation, so they are collected and
    // converted once. Converting after each component could come back from the quaternion as a
    // different but equivalent set of angles and spoil the components already set.
    auto flush = [&] {
      if (eulerEntry >= 0) pose[static_cast<size_t>(eulerEntry)].rotation = Quaternion::Euler(euler);
      eulerEntry = -1;
    };
    const auto& curves = clip.curves();
    for (size_t k = 0; k < targets.size() && k < curves.size(); ++k) {
      const detail::CurveTarget& target = targets[k];
      if (target.entry < 0) continue;
      PoseEntry& e = pose[static_cast<size_t>(target.entry)];
      const float v = curves[k].curve.Evaluate(t);
      // The pending angles are written as soon as a curve of another entry or channel comes up, so
      // that a rotation curve following them works on the updated value.
      if (target.channel != detail::CurveTarget::Euler || target.entry != eulerEntry) flush();
      switch (target.channel) {
        case detail::CurveTarget::Position:
          e.position[target.component] = v;
          break;
        case detail::CurveTarget::Rotation: {
          float* q[] = {&e.rotation.x, &e.rotation.y, &e.rotation.z, &e.rotation.w};
          *q[target.component] = v;
          break;
        }
        case detail::CurveTarget::Euler:
          // The first Euler curve of a run loads the current angles, so components without a curve
          // keep their value.
          if (eulerEntry < 0) {
            eulerEntry = target.entry;
            euler = e.rotation.eulerAngles();
          }
          euler[target.component] = v;
          break;
        case detail::CurveTarget::Scale:
          e.scale[target.component] = v;
          break;
        default:
          break;
      }
    }
    flush();
    // Quaternion components are evaluated independently and need not have unit length together:
    // halfway on straight lines from (0, 0, 0, 1) to (0, 0, 1, 0) they are (0, 0, 0.5, 0.5), of
    // length 0.71. They can only be normalized once all four are in.
    for (const detail::CurveTarget& target : targets)
      if (target.entry >= 0 && target.channel == detail::CurveTarget::Rotation) {
        Quaternion& q = pose[static_cast<size_t>(target.entry)].rotation;
        // A zero quaternion has no direction to normalize, so it becomes the identity.
        q = Quaternion::Dot(q, q) > 0 ? Quaternion::Normalize(q) : Quaternion::identity();
      }
  }

  // Inputs blended by weight; below a total of 1 the start pose fills the rest.
  void Mix(uint32_t node, Pose& pose, int depth) {
    // Only connected inputs with a positive weight count. With none, the pose stays as it came in,
    // which makes an empty mixer transparent.
    int contributing = 0;
    uint32_t only = 0;
    float onlyWeight = 0;
    for (const Input& in : g.nodes[node].inputs)
      if (in.weight > 0 && Resolve(g, in.source)) {
        ++contributing;
        only = in.source.node;
        onlyWeight = in.weight;
      }
    if (contributing == 0) return;
    // A lone input at full weight needs no blending and writes straight into the pose, saving
    // three pose copies. A weight above 1 gives the same result, as the total would be divided out
    // again.
    if (contributing == 1 && onlyWeight >= 1) {
      Run(only, pose, depth + 1);
      return;
    }
    Pose& start = Scratch(depth, 0);
    Pose& child = Scratch(depth, 1);
    Pose& sum = Scratch(depth, 2);
    start = pose;
    // The sum starts at all zeros, the rotation included: an identity here would count as an extra
    // contribution.
    sum.assign(pose.size(), PoseEntry{Vector3::zero(), Quaternion(0, 0, 0, 0), Vector3::zero()});
    float total = 0;
    auto add = [&](const Pose& from, float w) {
      for (size_t e = 0; e < sum.size(); ++e) {
        Quaternion q = from[e].rotation;
        // q and -q are the same rotation, but added with equal weights they cancel to zero. Each
        // rotation is turned to the start pose's side before it is summed.
        if (Quaternion::Dot(q, start[e].rotation) < 0) q = Quaternion(-q.x, -q.y, -q.z, -q.w);
        PoseEntry& s = sum[e];
        s.position = s.position + from[e].position * w;
        s.rotation = Quaternion(s.rotation.x + q.x * w, s.rotation.y + q.y * w, s.rotation.z + q.z * w,
                                s.rotation.w + q.w * w);
        s.scale = s.scale + from[e].scale * w;
      }
    };
    const size_t inputs = g.nodes[node].inputs.size();
    for (size_t i = 0; i < inputs; ++i) {
      // Copied and resolved anew for each input, because posing the previous one may have run a
      // job that moved the nodes or cut this link.
      const Input in = g.nodes[node].inputs[i];
      if (in.weight <= 0 || !Resolve(g, in.source)) continue;
      // Every input begins from the start pose, not from its sibling's result, so transforms it
      // does not animate contribute their start value.
      child = start;
      Run(in.source.node, child, depth + 1);
      add(child, in.weight);
      total += in.weight;
    }
    // Weights below 1 in total are topped up with the start pose: a single input at 0.25 leaves
    // 0.75 of it. Above 1 they are scaled down instead, so weights 1 and 3 count as 0.25 and 0.75.
    if (total < 1) add(start, 1 - total);
    const float divide = std::max(total, 1.0f);
    for (size_t e = 0; e < pose.size(); ++e) {
      const PoseEntry& s = sum[e];
      // The rotation needs no division, as normalizing removes the scale of the sum.
      pose[e] = {s.position / divide, Quaternion::Normalize(s.rotation), s.scale / divide};
    }
  }

  // Each layer over the ones before: blended by its weight, or its change
  // from the start pose added; a mask limits it to its transforms.
  void Layers(uint32_t node, Pose& pose, int depth) {
    Pose& start = Scratch(depth, 0);
    Pose& layer = Scratch(depth, 1);
    start = pose;
    const size_t inputs = g.nodes[node].inputs.size();
    for (size_t i = 0; i < inputs; ++i) {
      const Input in = g.nodes[node].inputs[i];
      if (in.weight <= 0 || !Resolve(g, in.source)) continue;
      const Node& n = g.nodes[node];
      const bool additive = i < n.layerAdditive.size() && n.layerAdditive[i];
      const AvatarMask* mask = i < n.layerMasks.size() ? n.layerMasks[i].get() : nullptr;
      // An additive layer is posed from the start pose, so that the difference taken below is its
      // own change only. An override layer is posed from the result so far, so transforms it does
      // not animate keep the layers beneath.
      layer = additive ? start : pose;
      Run(in.source.node, layer, depth + 1);
      const float w = in.weight;
      // Entry 0 is left out, so it passes through a layer mixer unchanged.
      for (size_t e = 1; e < pose.size(); ++e) {
        if (mask && !mask->IsActive(b.PathOf(static_cast<int>(e)))) continue;
        PoseEntry& to = pose[e];
        const PoseEntry& from = layer[e];
        if (additive) {
          // With a start position of 1, a layer position of 3 and a weight of 0.5, an additive
          // layer moves the result by 1, wherever the layers below have put it.
          to.position = to.position + (from.position - start[e].position) * w;
          // The change is the rotation that leads from the start pose to the layer's pose. Applied
          // on the right of the current rotation and scaled from the identity by the weight, it
          // acts in the transform's own frame; a weight of 0 would leave the rotation as it is.
          const Quaternion change = detail::Multiply(Quaternion::Inverse(start[e].rotation), from.rotation);
          to.rotation =
              Quaternion::Normalize(detail::Multiply(to.rotation, Quaternion::SlerpUnclamped(Quaternion::identity(), change, w)));
          to.scale = to.scale + (from.scale - start[e].scale) * w;
        } else {
          // An override from 2 towards 4 at weight 0.5 gives 3. The blend is not clamped, so a
          // weight above 1 overshoots the layer's pose.
          to.position = Vector3::LerpUnclamped(to.position, from.position, w);
          to.rotation = Quaternion::SlerpUnclamped(to.rotation, from.rotation, w);
          to.scale = Vector3::LerpUnclamped(to.scale, from.scale, w);
        }
      }
    }
  }
};

// The IK pass, layer by layer.
void IKPass(Animator& animator, detail::PoseBinding& binding, Pose& pose, uint32_t layers, float deltaTime) {
  // Layers run in ascending order on the same pose, so a later one sees what the earlier ones
  // changed. A false from RunIKLayer ends the whole pass.
  for (int layer = 0; layer < 32; ++layer)
    if ((layers & (1u << layer)) &&
        !animator.RunIKLayer(StreamAccess::Make(&binding, pose.data(), deltaTime), layer))
      return;
}

// Poses the target of each output and writes the result back. The two flags come from the walk and
// spare the work when nothing it met can alter a pose: without `posing`, only human targets are
// handled, for their IK pass.
void PosePass(Graph& g, float deltaTime, bool posing, bool ikCandidate) {
  if (!posing && !ikCandidate) return;
  // Goes by index and copies the fields it needs, since a job may add outputs and move the list.
  for (size_t o = 0; o < g.outputs.size(); ++o) {
    const Link source = g.outputs[o].source;
    const float weight = g.outputs[o].weight;
    Animator* target = g.outputs[o].target.get();
    // An output without a target, or with no weight, poses nothing, although the walk has already
    // advanced its playables and run their behaviours.
    if (!target || weight <= 0 || !Resolve(g, source)) continue;
    if (!posing && !target->isHuman()) continue;
    detail::PoseBinding* binding = detail::BindingOf(*target);
    if (!binding) continue;
    // The inputs start empty for each target in each evaluation, so nothing set in an earlier
    // frame carries over.
    binding->inputs = HumanIKInputs{};
    Poser poser{g, *binding, deltaTime};
    // Depth 0 of the scratch poses belongs to this function; the graph is run from depth 1 so that
    // the two do not collide.
    Pose& pose = poser.Scratch(0, 0);
    binding->Start(pose);
    // Below full weight the graph's result is blended with the start pose: from position 0 to 4 at
    // weight 0.25 the target gets 1. Entry 0 is skipped and keeps the graph's full result.
    if (weight < 1) {
      Pose& start = poser.Scratch(0, 1);
      start = pose;
      poser.Run(source.node, pose, 1);
      for (size_t e = 1; e < pose.size(); ++e) {
        pose[e].position = Vector3::Lerp(start[e].position, pose[e].position, weight);
        pose[e].rotation = Quaternion::Slerp(start[e].rotation, pose[e].rotation, weight);
        pose[e].scale = Vector3::Lerp(start[e].scale, pose[e].scale, weight);
      }
    } else {
      poser.Run(source.node, pose, 1);
    }
    // IK comes after the output's weight was applied, so it works on the final pose. The target is
    // checked first because a job that just ran may have destroyed it.
    if (poser.ikLayers && IsAlive(target) && target->isHuman()) IKPass(*target, *binding, pose, poser.ikLayers, deltaTime);
    // A job or a behaviour may have destroyed the animator.
    if (IsAlive(target)) binding->Write(pose);
  }
}
}  // namespace

void PlayableGraph::Evaluate(float deltaTime) { Run(deltaTime, FrameData::EvaluationType::Evaluate); }

// The order of the phases is the contract: clocks first, for the whole graph, then controllers,
// then every PrepareFrame before the first ProcessFrame, and the pose last, so that times and
// weights set in callbacks still affect it. After the walk, `g` is not used again, as the graph
// may be gone.
void PlayableGraph::Run(float deltaTime, FrameData::EvaluationType type) {
  Graph& g = Require(*this);
  uint64_t stamp = ++g.stamp;
  // Shared by all graphs: each evaluation gets a new id, even when several graphs run in the same
  // frame.
  static uint64_t frameId = 0;
  ++frameId;
  using Visit = WalkVisit;
  // Iterative pre-order walk: graphs may be deep, and a node feeding two
  // parents advances (and is prepared) once.
  std::vector<Visit> stack = std::move(g.stackScratch);
  std::vector<WalkCall> calls = std::move(g.callScratch);
  auto runtimes = std::move(g.runtimeScratch);
  stack.clear();
  calls.clear();
  runtimes.clear();
  // Pushed in reverse so that the first output is popped, and thus visited, first; the inputs
  // below are pushed the same way.
  for (auto it = g.outputs.rbegin(); it != g.outputs.rend(); ++it)
    if (Resolve(g, it->source)) stack.push_back({it->source.node, 1.0f, it->weight, 1.0});
  bool posing = false, ikCandidate = false;
  while (!stack.empty()) {
    Visit v = stack.back();
    stack.pop_back();
    Node& n = g.nodes[v.node];
    // The first path to reach a shared node decides the weight and speed reported to its
    // behaviour; later paths are dropped.
    if (n.visited == stamp) continue;
    n.visited = stamp;
    posing = posing || n.job || (n.clip && !n.clip->curves().empty());
    // An IK pass only matters for a humanoid target (checked per output).
    ikCandidate = ikCandidate || (n.kind == PlayableKind::AnimationClip && n.playableIK) ||
                  (n.controllerRuntime && n.controllerRuntime->IKPassLayers());
    // Only reported to behaviours. A node's clock advances by its own speed: with a parent at 2, a
    // child at 3 and a delta of 0.1, the child's time grows by 0.3 while its effective speed reads
    // 6.
    double speed = v.effectiveSpeed * n.speed;
    // A paused node keeps its time, does not step its controller and gets no frame callbacks.
    if (n.state == PlayState::Playing) {
      n.time += static_cast<double>(deltaTime) * n.speed;
      if (n.controllerRuntime) runtimes.emplace_back(n.controllerRuntime, static_cast<float>(deltaTime * n.speed));
      if (n.behaviour) {
        FrameData info;
        info.frameId = frameId;
        info.deltaTime = deltaTime;
        info.weight = v.weight;
        info.effectiveWeight = v.effectiveWeight;
        info.effectiveSpeed = speed;
        info.evaluationType = type;
        calls.push_back({Playable(*this, v.node, n.generation), n.behaviour, info});
      }
    }
    // The inputs are walked whatever their weight and even below a paused node, so they go on
    // advancing. Effective weights multiply along the path: an output at 0.5 over an input at 0.4
    // gives 0.2.
    for (auto it = n.inputs.rbegin(); it != n.inputs.rend(); ++it)
      if (Resolve(g, it->source)) stack.push_back({it->source.node, it->weight, v.effectiveWeight * it->weight, speed});
  }
  // Controllers step after the walk: their state behaviours may change the graph.
  for (auto& step : runtimes) detail::Guarded(nullptr, [&step] { step.first->Update(step.second); });
  // Callbacks may change the graph: each one checks its playable again.
  for (WalkCall& c : calls)
    if (c.playable.IsValid()) detail::Guarded(nullptr, [&] { c.behaviour->PrepareFrame(c.playable, c.info); });
  // A second loop on purpose: when the first ProcessFrame runs, all nodes have been prepared. The
  // order within each loop is that of the walk, so a node is called before the inputs first
  // reached through it.
  for (WalkCall& c : calls)
    if (c.playable.IsValid()) detail::Guarded(nullptr, [&] { c.behaviour->ProcessFrame(c.playable, c.info); });
  if (Graph* live = Find(*this)) PosePass(*live, deltaTime, posing, ikCandidate);
  // Give the lists back, emptied (they hold behaviours), unless a callback destroyed the graph.
  calls.clear();
  runtimes.clear();
  if (Graph* live = Find(*this)) {
    live->stackScratch = std::move(stack);
    live->callScratch = std::move(calls);
    live->runtimeScratch = std::move(runtimes);
  }
}

// Advances the playing graphs by scaled or unscaled time; manual ones move only through Evaluate.
// The size is read anew at each step, so a graph that a callback adds at the end of the table,
// already playing, is updated in the same sweep.
void PlayableGraph::UpdateGraphs(float deltaTime, float unscaledDeltaTime) {
  auto& all = Graphs();
  for (size_t i = 1; i < all.size(); ++i) {
    Graph* g = all[i].graph.get();
    if (!g || !g->playing || g->mode == DirectorUpdateMode::Manual) continue;
    PlayableGraph(static_cast<uint32_t>(i), all[i].generation)
        .Run(g->mode == DirectorUpdateMode::UnscaledGameTime ? unscaledDeltaTime : deltaTime,
             FrameData::EvaluationType::Playback);
  }
}

int PlayableGraph::LiveGraphCount() {
  int n = 0;
  for (const auto& s : Graphs()) n += s.graph ? 1 : 0;
  return n;
}

// Misuse of the playables or ports is logged and answered with false, with the graph unchanged;
// only an invalid graph throws. The input's weight is not touched, so a fresh input stays silent
// until it is given one.
bool PlayableGraph::Connect(const Playable& source, int sourceOutputPort, const Playable& destination,
                            int destinationInputPort) {
  Graph& g = Require(*this);
  if (!(source.graph_ == *this) || !(destination.graph_ == *this) || !source.IsValid() || !destination.IsValid()) {
    Debug::LogError("PlayableGraph.Connect: both playables must be valid and belong to this graph");
    return false;
  }
  Node& s = g.nodes[source.index_];
  Node& d = g.nodes[destination.index_];
  if (sourceOutputPort < 0 || static_cast<size_t>(sourceOutputPort) >= s.outputs.size() ||
      destinationInputPort < 0 || static_cast<size_t>(destinationInputPort) >= d.inputs.size()) {
    Debug::LogError("PlayableGraph.Connect: port out of range");
    return false;
  }
  // Ports count as taken only while the other end is alive, so a link left by a destroyed playable
  // does not block a new connection.
  if (Resolve(g, s.outputs[sourceOutputPort]) || Resolve(g, d.inputs[destinationInputPort].source)) {
    Debug::LogError("PlayableGraph.Connect: the port is already connected; disconnect it first");
    return false;
  }
  // A cycle would make the graph's time undefined.
  std::vector<uint32_t> stack{source.index_};
  std::vector<uint32_t> seen;
  // Searches upstream from the source. If A already feeds B, connecting B to A starts at B,
  // reaches A through its inputs and is refused; connecting a playable to itself is caught at the
  // first step.
  while (!stack.empty()) {
    uint32_t i = stack.back();
    stack.pop_back();
    if (i == destination.index_) {
      Debug::LogError("PlayableGraph.Connect: the connection would make a cycle");
      return false;
    }
    // A node reachable by several paths is expanded once, which keeps the search short in graphs
    // with shared inputs.
    if (std::find(seen.begin(), seen.end(), i) != seen.end()) continue;
    seen.push_back(i);
    for (const Input& in : g.nodes[i].inputs)
      if (Resolve(g, in.source)) stack.push_back(in.source.node);
  }
  // Both ends are written together, as Unlink and DestroyPlayable rely on each side to find the
  // other.
  s.outputs[sourceOutputPort] = {destination.index_, destination.generation_, destinationInputPort};
  d.inputs[destinationInputPort].source = {source.index_, source.generation_, sourceOutputPort};
  return true;
}

void PlayableGraph::Disconnect(const Playable& destination, int inputPort) {
  Graph& g = Require(*this);
  if (!destination.IsValid()) throw PlayableError("PlayableGraph.Disconnect: the playable is invalid");
  CheckPort(inputPort, g.nodes[destination.index_].inputs.size(), "input");
  Unlink(g, destination.index_, inputPort);
}

// The behaviour is told first, while its playable and connections still exist. Then the links at
// all neighbours are cleared, the generation is raised and the slot becomes available for reuse.
void PlayableGraph::DestroyPlayable(const Playable& playable) {
  Require(*this);
  if (!(playable.graph_ == *this) || !playable.IsValid()) throw PlayableError("DestroyPlayable: the playable is invalid");
  if (std::shared_ptr<PlayableBehaviour> b = playable.ScriptBehaviour()) {
    detail::Guarded(nullptr, [&] { b->OnPlayableDestroy(playable); });
    if (!playable.IsValid()) return;  // the behaviour destroyed it already
  }
  // The node is fetched after the callback, which may have created playables and moved the nodes.
  Graph& g = Require(*this);
  uint32_t index = playable.index_;
  Node& n = g.nodes[index];
  for (size_t p = 0; p < n.inputs.size(); ++p) Unlink(g, index, static_cast<int>(p));
  for (Link& o : n.outputs) {
    if (Node* d = Resolve(g, o)) d->inputs[o.port].source = {};
  }
  // Outputs hold a one-way link that the node knows nothing about, so they have to be searched.
  for (OutputData& out : g.outputs)
    if (out.source.node == index) out.source = {};
  uint32_t gen = n.generation + 1;
  // Assigning a fresh node drops the clip, behaviour, job and settings at once, so the next user
  // of the slot starts from the defaults. The generation is carried over, raised: a handle with 1
  // no longer matches the node at 2.
  n = Node();
  n.generation = gen == 0 ? 1 : gen;
  g.freeNodes.push_back(index);
  --g.liveCount;
}

void PlayableGraph::DestroySubgraph(const Playable& playable) {
  Graph& g = Require(*this);
  if (!playable.IsValid()) throw PlayableError("DestroySubgraph: the playable is invalid");
  // The list is both the queue and the result: inputs are appended while it is being read, each
  // playable once. Everything upstream is included, even a playable that also feeds something
  // outside this subgraph. Destruction starts only when the list is complete, and goes from the
  // given playable towards its inputs.
  std::vector<Playable> order{playable};
  for (size_t k = 0; k < order.size(); ++k) {
    const Node& n = g.nodes[order[k].index_];
    for (const Input& in : n.inputs) {
      if (!Resolve(g, in.source)) continue;
      Playable p(*this, in.source.node, in.source.generation);
      if (std::find(order.begin(), order.end(), p) == order.end()) order.push_back(p);
    }
  }
  for (const Playable& p : order) DestroyPlayable(p);
}

// Playables.

namespace {
// Throws for a stale handle. The reference is good only until the graph creates another playable,
// so callers fetch it again rather than keep it.
Node& RequireNode(const PlayableGraph& graph, uint32_t index, uint32_t generation) {
  Graph* g = Find(graph);
  if (g && index > 0 && index < g->nodes.size()) {
    Node& n = g->nodes[index];
    if (n.live && n.generation == generation) return n;
  }
  throw PlayableError("The Playable is invalid. It has either been destroyed or was never created.");
}
}  // namespace

// The common start of all playables: a reused or new slot, one output port, and inputs that are
// unconnected at weight 0. A negative input count is taken as 0.
Playable Playable::Make(PlayableGraph graph, PlayableKind kind, int inputCount) {
  Graph& g = Require(graph);
  uint32_t index;
  if (!g.freeNodes.empty()) {
    index = g.freeNodes.back();
    g.freeNodes.pop_back();
  } else {
    index = static_cast<uint32_t>(g.nodes.size());
    g.nodes.emplace_back();
  }
  Node& n = g.nodes[index];
  n.live = true;
  n.kind = kind;
  n.inputs.resize(inputCount > 0 ? static_cast<size_t>(inputCount) : 0);
  n.outputs.resize(1);
  ++g.liveCount;
  return Playable(graph, index, n.generation);
}

Playable Playable::Create(PlayableGraph graph, int inputCount) { return Make(graph, PlayableKind::Generic, inputCount); }

bool Playable::IsValid() const {
  Graph* g = Find(graph_);
  if (!g || index_ == 0 || index_ >= g->nodes.size()) return false;
  const Node& n = g->nodes[index_];
  return n.live && n.generation == generation_;
}

PlayableKind Playable::GetKind() const { return RequireNode(graph_, index_, generation_).kind; }
void Playable::Destroy() {
  RequireNode(graph_, index_, generation_);
  graph_.DestroyPlayable(*this);
}

int Playable::GetInputCount() const { return static_cast<int>(RequireNode(graph_, index_, generation_).inputs.size()); }

void Playable::SetInputCount(int count) {
  Node& n = RequireNode(graph_, index_, generation_);
  size_t c = count > 0 ? static_cast<size_t>(count) : 0;
  Graph& g = *Find(graph_);
  // Dropped ports are unlinked before the resize, so their sources get the output port back and
  // can be connected elsewhere.
  for (size_t p = c; p < n.inputs.size(); ++p) Unlink(g, index_, static_cast<int>(p));
  n.inputs.resize(c);
}

int Playable::GetOutputCount() const {
  return static_cast<int>(RequireNode(graph_, index_, generation_).outputs.size());
}

void Playable::SetOutputCount(int count) {
  Node& n = RequireNode(graph_, index_, generation_);
  Graph& g = *Find(graph_);
  size_t c = count > 0 ? static_cast<size_t>(count) : 0;
  // Works through the destination's input, from which Unlink clears both ends.
  for (size_t p = c; p < n.outputs.size(); ++p) {
    Link o = n.outputs[p];
    if (Resolve(g, o)) Unlink(g, o.node, o.port);
  }
  n.outputs.resize(c);
}

Playable Playable::GetInput(int port) const {
  Node& n = RequireNode(graph_, index_, generation_);
  CheckPort(port, n.inputs.size(), "input");
  const Link& s = n.inputs[port].source;
  return Resolve(*Find(graph_), s) ? Playable(graph_, s.node, s.generation) : Playable();
}

Playable Playable::GetOutput(int port) const {
  Node& n = RequireNode(graph_, index_, generation_);
  CheckPort(port, n.outputs.size(), "output");
  const Link& d = n.outputs[port];
  return Resolve(*Find(graph_), d) ? Playable(graph_, d.node, d.generation) : Playable();
}

float Playable::GetInputWeight(int port) const {
  Node& n = RequireNode(graph_, index_, generation_);
  CheckPort(port, n.inputs.size(), "input");
  return n.inputs[port].weight;
}

void Playable::SetInputWeight(int port, float weight) {
  Node& n = RequireNode(graph_, index_, generation_);
  CheckPort(port, n.inputs.size(), "input");
  n.inputs[port].weight = weight;
}

int Playable::AddInput(const Playable& source, int sourceOutputPort, float weight) {
  Node& n = RequireNode(graph_, index_, generation_);
  int port = static_cast<int>(n.inputs.size());
  n.inputs.emplace_back();
  // The port must exist before Connect can accept it, and is removed again if the connection is
  // refused, so a failed call leaves the input count as it was.
  if (!graph_.Connect(source, sourceOutputPort, *this, port)) {
    RequireNode(graph_, index_, generation_).inputs.pop_back();
    return -1;
  }
  RequireNode(graph_, index_, generation_).inputs[port].weight = weight;
  return port;
}

bool Playable::ConnectInput(int inputPort, const Playable& source, int sourceOutputPort, float weight) {
  if (!graph_.Connect(source, sourceOutputPort, *this, inputPort)) return false;
  // Set only after a successful connection, so a refused one does not alter the port's weight.
  SetInputWeight(inputPort, weight);
  return true;
}

void Playable::DisconnectInput(int inputPort) { graph_.Disconnect(*this, inputPort); }

double Playable::GetTime() const { return RequireNode(graph_, index_, generation_).time; }
void Playable::SetTime(double time) { RequireNode(graph_, index_, generation_).time = time; }
double Playable::GetDuration() const { return RequireNode(graph_, index_, generation_).duration; }
void Playable::SetDuration(double duration) { RequireNode(graph_, index_, generation_).duration = duration; }
double Playable::GetSpeed() const { return RequireNode(graph_, index_, generation_).speed; }
void Playable::SetSpeed(double speed) { RequireNode(graph_, index_, generation_).speed = speed; }
PlayState Playable::GetPlayState() const { return RequireNode(graph_, index_, generation_).state; }
void Playable::Play() { RequireNode(graph_, index_, generation_).state = PlayState::Playing; }
void Playable::Pause() { RequireNode(graph_, index_, generation_).state = PlayState::Paused; }
// True by the explicit flag or by time, so SetDone(false) cannot undo a time past the duration.
// Being done stops nothing by itself: an evaluation goes on advancing the playable.
bool Playable::IsDone() const {
  const Node& n = RequireNode(graph_, index_, generation_);
  return n.done || n.time >= n.duration;
}
void Playable::SetDone(bool done) { RequireNode(graph_, index_, generation_).done = done; }

void Playable::RequireKind(PlayableKind kind, const char* typeName) const {
  if (RequireNode(graph_, index_, generation_).kind != kind)
    throw PlayableError(std::string("The playable is not an ") + typeName);
}

Playable Playable::MakeScript(PlayableGraph graph, std::shared_ptr<PlayableBehaviour> behaviour, int inputCount) {
  Playable p = Make(graph, PlayableKind::Script, inputCount);
  // The behaviour is stored before its callback, so that the playable it receives is complete. The
  // callback may destroy that playable, in which case the returned handle is already invalid.
  RequireNode(graph, p.index_, p.generation_).behaviour = behaviour;
  detail::Guarded(nullptr, [&] { behaviour->OnPlayableCreate(p); });
  return p;
}

std::shared_ptr<PlayableBehaviour> Playable::ScriptBehaviour() const {
  return RequireNode(graph_, index_, generation_).behaviour;
}

Playable Playable::MakeJob(PlayableGraph graph, std::shared_ptr<detail::AnimationJobHolder> job, int inputCount) {
  Playable p = Make(graph, PlayableKind::AnimationScript, inputCount);
  RequireNode(graph, p.index_, p.generation_).job = std::move(job);
  return p;
}

detail::AnimationJobHolder* Playable::JobHolder() const { return RequireNode(graph_, index_, generation_).job.get(); }

AnimationScriptPlayable AnimationScriptPlayable::From(const Playable& p) {
  p.RequireKind(PlayableKind::AnimationScript, "AnimationScriptPlayable");
  return AnimationScriptPlayable(p);
}

void PlayableBehaviour::OnPlayableCreate(Playable) {}
void PlayableBehaviour::OnPlayableDestroy(Playable) {}
void PlayableBehaviour::PrepareFrame(Playable, const FrameData&) {}
void PlayableBehaviour::ProcessFrame(Playable, const FrameData&) {}

AnimationMixerPlayable AnimationMixerPlayable::Create(PlayableGraph graph, int inputCount) {
  return AnimationMixerPlayable(Make(graph, PlayableKind::AnimationMixer, inputCount));
}
AnimationMixerPlayable AnimationMixerPlayable::From(const Playable& p) {
  p.RequireKind(PlayableKind::AnimationMixer, "AnimationMixerPlayable");
  return AnimationMixerPlayable(p);
}

AnimationLayerMixerPlayable AnimationLayerMixerPlayable::Create(PlayableGraph graph, int inputCount) {
  return AnimationLayerMixerPlayable(Make(graph, PlayableKind::AnimationLayerMixer, inputCount));
}
AnimationLayerMixerPlayable AnimationLayerMixerPlayable::From(const Playable& p) {
  p.RequireKind(PlayableKind::AnimationLayerMixer, "AnimationLayerMixerPlayable");
  return AnimationLayerMixerPlayable(p);
}

namespace {
/// The layer mixer's node with room for `layer`; std::out_of_range past its inputs.
Node& LayerNode(const PlayableGraph& graph, uint32_t index, uint32_t generation, int layer) {
  Node& node = RequireNode(graph, index, generation);
  if (layer < 0 || layer >= static_cast<int>(node.inputs.size()))
    throw std::out_of_range("layer " + std::to_string(layer) + " of a layer mixer with " +
                            std::to_string(node.inputs.size()) + " inputs");
  // The layer settings are created on first use and grown to the input count, which may have
  // changed since the mixer was made. New entries mean an override layer without a mask. Even the
  // getters may grow them.
  if (node.layerAdditive.size() < node.inputs.size()) {
    node.layerAdditive.resize(node.inputs.size(), 0);
    node.layerMasks.resize(node.inputs.size());
  }
  return node;
}
}  // namespace

void AnimationLayerMixerPlayable::SetLayerAdditive(int layer, bool additive) {
  LayerNode(graph_, index_, generation_, layer).layerAdditive[static_cast<size_t>(layer)] = additive ? 1 : 0;
}

bool AnimationLayerMixerPlayable::IsLayerAdditive(int layer) const {
  return LayerNode(graph_, index_, generation_, layer).layerAdditive[static_cast<size_t>(layer)] != 0;
}

void AnimationLayerMixerPlayable::SetLayerMaskFromAvatarMask(int layer, AvatarMask& mask) {
  LayerNode(graph_, index_, generation_, layer).layerMasks[static_cast<size_t>(layer)] = Ref<AvatarMask>(&mask);
}

const AvatarMask* AnimationLayerMixerPlayable::GetLayerMask(int layer) const {
  return LayerNode(graph_, index_, generation_, layer).layerMasks[static_cast<size_t>(layer)].get();
}

AnimatorControllerPlayable AnimatorControllerPlayable::Create(PlayableGraph graph,
                                                              Ref<RuntimeAnimatorController> controller) {
  Playable p = Make(graph, PlayableKind::AnimatorController, 0);
  // Each controller playable has an Animator of its own to run the controller on, apart from the
  // one an output targets. The evaluation steps it by the playable's speed.
  auto runtime = std::make_shared<Animator>();
  runtime->SetRuntimeAnimatorController(controller);
  RequireNode(graph, p.index_, p.generation_).controllerRuntime = std::move(runtime);
  return AnimatorControllerPlayable(p);
}

AnimatorControllerPlayable AnimatorControllerPlayable::From(const Playable& p) {
  p.RequireKind(PlayableKind::AnimatorController, "AnimatorControllerPlayable");
  return AnimatorControllerPlayable(p);
}

Animator& AnimatorControllerPlayable::runtime() const {
  return *RequireNode(graph_, index_, generation_).controllerRuntime;
}

AnimationClipPlayable AnimationClipPlayable::Create(PlayableGraph graph, std::shared_ptr<AnimationClip> clip) {
  Playable p = Make(graph, PlayableKind::AnimationClip, 0);
  Node& n = RequireNode(graph, p.index_, p.generation_);
  // Read before the pointer is moved away. Without a clip the duration stays infinite and the
  // playable leaves the pose alone.
  if (clip) n.duration = clip->length();
  n.clip = std::move(clip);
  return AnimationClipPlayable(p);
}
AnimationClipPlayable AnimationClipPlayable::From(const Playable& p) {
  p.RequireKind(PlayableKind::AnimationClip, "AnimationClipPlayable");
  return AnimationClipPlayable(p);
}
std::shared_ptr<AnimationClip> AnimationClipPlayable::GetAnimationClip() const {
  return RequireNode(graph_, index_, generation_).clip;
}
bool AnimationClipPlayable::GetApplyFootIK() const { return RequireNode(graph_, index_, generation_).footIK; }
void AnimationClipPlayable::SetApplyFootIK(bool on) { RequireNode(graph_, index_, generation_).footIK = on; }
bool AnimationClipPlayable::GetApplyPlayableIK() const { return RequireNode(graph_, index_, generation_).playableIK; }
void AnimationClipPlayable::SetApplyPlayableIK(bool on) { RequireNode(graph_, index_, generation_).playableIK = on; }

// Outputs.

namespace {
// Outputs are only ever appended, so an index stays good as long as its graph lives and needs no
// generation.
OutputData& RequireOutput(const PlayableGraph& graph, uint32_t index) {
  Graph* g = Find(graph);
  if (!g || index >= g->outputs.size()) throw PlayableError("The PlayableOutput is invalid.");
  return g->outputs[index];
}
}  // namespace

bool PlayableOutput::IsOutputValid() const {
  Graph* g = Find(graph_);
  return g && index_ < g->outputs.size();
}
const std::string& PlayableOutput::GetName() const { return RequireOutput(graph_, index_).name; }

Playable PlayableOutput::GetSourcePlayable() const {
  OutputData& o = RequireOutput(graph_, index_);
  return Resolve(*Find(graph_), o.source) ? Playable(graph_, o.source.node, o.source.generation) : Playable();
}

// A null playable disconnects the output. The link is one-way and takes up no output port of the
// source; the port is stored, but an evaluation looks only at the node.
void PlayableOutput::SetSourcePlayable(const Playable& source, int port) {
  OutputData& o = RequireOutput(graph_, index_);
  if (source.IsNull()) {
    o.source = {};
    return;
  }
  if (!(source.graph_ == graph_)) throw PlayableError("SetSourcePlayable: the playable belongs to another graph");
  o.source = {source.index_, source.generation_, port};
}

float PlayableOutput::GetWeight() const { return RequireOutput(graph_, index_).weight; }
void PlayableOutput::SetWeight(float weight) { RequireOutput(graph_, index_).weight = weight; }
Animator* PlayableOutput::GetTarget() const { return RequireOutput(graph_, index_).target.get(); }

// The new output has weight 1 and no source, so it is ignored by evaluations until
// SetSourcePlayable gives it one.
AnimationPlayableOutput AnimationPlayableOutput::Create(PlayableGraph graph, std::string name, Animator* target) {
  Graph& g = Require(graph);
  OutputData o;
  o.name = std::move(name);
  o.target = Ref<Animator>(target);
  g.outputs.push_back(std::move(o));
  return AnimationPlayableOutput(PlayableOutput(graph, static_cast<uint32_t>(g.outputs.size() - 1)));
}

}  // namespace kestrel::engine
