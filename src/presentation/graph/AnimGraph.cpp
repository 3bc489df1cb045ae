/*
 * Plays motion sets through a playable graph that is built on demand: the output reads a ticker,
 * the ticker reads a mixer, and the mixer has one input per registered set. Choosing a set only
 * records a request. The switch and the fade happen in the graph's own tick, which the ticker's
 * frame callback drives. Node trees are owned by a map keyed by set instance id and kept until the
 * graph is destroyed, while the active and requested entries hold raw pointers into that map. A
 * rag-doll node can be spliced in between output and ticker.
 */
#include "presentation/graph/AnimGraph.h"

#include <cmath>
#include <string>

#include "core/Log.h"
#include "core/PlayableWeightUtil.h"
#include "engine/GameObject.h"
#include "presentation/graph/GraphStats.h"

namespace kestrel {

namespace {
// One source shared by all graphs; while it is empty, no rag-doll node is created ahead of need.
std::function<bool()>& EagerRagdoll() {
  static std::function<bool()> source;
  return source;
}
}  // namespace

void GraphTicker::PrepareFrame(engine::Playable, const engine::FrameData& info) {
  // The callback is empty once DestroyGraph has detached it, and calling an empty std::function
  // would throw.
  if (Ticked) Ticked(info.deltaTime);
}

AnimGraph::AnimGraph() = default;

AnimGraph::~AnimGraph() { DestroyGraph(); }

void AnimGraph::SetEagerRagdollSource(std::function<bool()> source) { EagerRagdoll() = std::move(source); }

std::unique_ptr<engine::Component> AnimGraph::Clone() const {
  auto copy = std::make_unique<AnimGraph>();
  copy->UpdateMode = UpdateMode;
  copy->RagdollAsset = RagdollAsset;
  // Only settings and the chosen set are copied. Nodes and playables belong to this component's
  // graph and must not be shared.
  copy->current_ = current_;
  return copy;  // a clone builds its own graph when it wakes
}

void AnimGraph::Awake() {
  awake_ = true;
  if (!graph_.IsValid()) InitGraph();
  // The set may have been copied by Clone, which registers nothing, so its node is looked up or
  // built here.
  requested_ = GetSetNode(current_);
  // Index -1 differs from that of a registered set, so the first tick performs a real switch and
  // turns the tree on.
  active_ = {nullptr, -1};
}

void AnimGraph::OnEnable() {
  if (!graph_.IsValid()) return;
  if (active_.first) active_.first->SetEnabled(true);
  graph_.Play();
}

void AnimGraph::OnDisable() {
  if (!graph_.IsValid()) return;
  graph_.Stop();
  if (active_.first && active_.first->enabled()) active_.first->SetEnabled(false);
}

void AnimGraph::OnDestroy() { DestroyGraph(); }

// Creates just the parts that are not valid yet, so the getters can call it whenever they find one
// missing.
void AnimGraph::InitGraph() {
  engine::Ref<engine::Animator> animator = gameObject() ? gameObject()->GetComponent<engine::Animator>() : nullptr;
  if (!graph_.IsValid()) {
    graph_ = engine::PlayableGraph::Create((gameObject() ? gameObject()->name() : std::string()) + " graph " +
                                           std::to_string(GetInstanceID()));
    graph_.SetTimeUpdateMode(static_cast<engine::DirectorUpdateMode>(UpdateMode));
    graph_.Play();
  }
  if (!output_.IsOutputValid()) output_ = engine::AnimationPlayableOutput::Create(graph_, "Animation", animator.get());
  if (!ticker_.IsValid()) {
    ticker_ = engine::ScriptPlayable<GraphTicker>::Create(graph_, 1);
    // Captures this, which is why DestroyGraph must clear the callback before the component goes.
    ticker_.GetBehaviour()->Ticked = [this](float dt) { TickGraph(dt); };
  }
  if (!setMixer_.IsValid()) {
    setMixer_ = engine::AnimationMixerPlayable::Create(graph_, 0);
    mixerInUse_ = 0.0f;
    graph_.Connect(setMixer_, 0, ticker_, 0);
    ticker_.SetInputWeight(0, 1.0f);
  }
  output_.SetSourcePlayable(ticker_, 0);
  // Comes last because the splice wraps the output's current source, which must already be the
  // ticker.
  if (EagerRagdoll() && EagerRagdoll()()) GetRagdollNode();
}

engine::PlayableGraph AnimGraph::GetGraph() {
  if (!graph_.IsValid()) InitGraph();
  return graph_;
}

engine::AnimationPlayableOutput AnimGraph::GetOutput() {
  if (!output_.IsOutputValid()) InitGraph();
  return output_;
}

engine::AnimationMixerPlayable AnimGraph::GetSetMixer() {
  GetGraph();
  return setMixer_;
}

// Can run twice, from OnDestroy and again from the destructor: the second pass finds no nodes and
// no valid graph.
void AnimGraph::DestroyGraph() {
  // These raw pointers lead into the node map, so they are dropped before the nodes are freed.
  active_ = {nullptr, -1};
  requested_ = {nullptr, -1};
  if (ragdoll_) {
    ragdoll_->Teardown();
    ragdoll_.reset();
  }
  // The trees' playables go with the graph; the nodes are released first so none outlives it.
  for (auto& [id, entry] : setNodes_) {
    if (entry.first) entry.first->Teardown();
  }
  setNodes_.clear();
  if (ticker_.IsValid()) ticker_.GetBehaviour()->Ticked = nullptr;
  if (graph_.IsValid()) graph_.Destroy();
  graph_ = {};
  output_ = {};
  ticker_ = {};
  setMixer_ = {};
}

void AnimGraph::Evaluate(float deltaTime) { GetGraph().Evaluate(deltaTime); }

void AnimGraph::SetUpdateMode(int mode) {
  UpdateMode = mode;
  GetGraph().SetTimeUpdateMode(static_cast<engine::DirectorUpdateMode>(mode));
}

void AnimGraph::SetActiveMotionSet(engine::Ref<MotionSet> set) {
  if (set == current_) return;
  current_ = set;
  // Takes effect at the next tick. Of several requests before that tick only the last counts, and
  // going back to the active set causes no switch. A null set requests index -1, which empties the
  // mixer without a fade.
  requested_ = GetSetNode(set);
}

std::pair<GraphNode*, int> AnimGraph::Register(const MotionSet& set) {
  engine::AnimationMixerPlayable mixer = GetSetMixer();
  // The new input goes at the end: with two inputs present the set gets index 2 and the count
  // becomes 3. Inputs are never removed singly, so a stored index stays valid for the life of the
  // graph.
  const int index = mixer.GetInputCount();
  mixer.SetInputCount(index + 1);
  mixer.SetInputWeight(index, 0.0f);
  std::unique_ptr<GraphNode> node =
      set.Root ? set.Root->CreateNode(*this, nullptr, false) : std::unique_ptr<GraphNode>();
  if (!node) Log::ErrorFormatWithContext(&set, "Motion set {0} has no root node", set.name());
  GraphNode* raw = node.get();
  if (raw && raw->GetPlayable().IsValid()) {
    engine::Playable p = raw->GetPlayable();
    // Holds the tree's time still until a switch plays it.
    p.Pause();
  }
  // A set without a root is stored too, with a null node, so later lookups find it and the error
  // is not logged again.
  setNodes_[set.GetInstanceID()] = {std::move(node), index};
  return {raw, index};
}

std::pair<GraphNode*, int> AnimGraph::GetSetNode(const engine::Ref<MotionSet>& set) {
  const MotionSet* s = set.get();
  if (!s) return {nullptr, -1};
  auto it = setNodes_.find(s->GetInstanceID());
  if (it != setNodes_.end()) return {it->second.first.get(), it->second.second};
  return Register(*s);
}

void AnimGraph::AddMotionSet(engine::Ref<MotionSet> set) {
  const MotionSet* s = set.get();
  if (!s || !s->Root || setNodes_.count(s->GetInstanceID())) return;
  Register(*s);
}

void AnimGraph::TickGraph(float deltaTime) {
  GraphRunStats& stats = GetGraphRunStats();
  // Counts this graph as running once, however many ticks follow.
  if (!ticked_) {
    ticked_ = true;
    ++stats.graphsRunning;
  }
  ++stats.ticks;
  UpdateGraph(deltaTime);
  RunTickSteps(deltaTime);
}

void AnimGraph::UpdateGraph(float deltaTime) {
  engine::AnimationMixerPlayable mixer = setMixer_;
  if (!mixer.IsValid()) return;
  // Switch: the outgoing tree parks its state, freezes and goes off; the
  // incoming one comes on and restores from the slots just written.
  if (requested_.second != active_.second) {
    if (GraphNode* old = active_.first) {
      // Cleared first, so the slots hold only what the outgoing tree saves.
      ClearSlots();
      old->SaveTree();
      engine::Playable p = old->GetPlayable();
      // Paused but still connected: the frozen pose keeps blending until its weight has faded to
      // 0.
      if (p.IsValid()) p.Pause();
      if (old->enabled()) old->SetEnabled(false);
    }
    active_ = requested_;
    if (GraphNode* now = active_.first) {
      engine::Playable p = now->GetPlayable();
      if (p.IsValid()) p.Play();
      now->SetEnabled(true);
    }
  }
  GraphNode* node = active_.first;
  const int index = active_.second;
  if (node && index >= 0) {
    const float w = mixer.GetInputWeight(index);
    // The fade is complete, so there is nothing to change until the next switch.
    if (w >= 1.0f) return;
    const MotionSet* set = current_.get();
    const float fade = set ? set->FadeDuration : 0.0f;
    const int count = mixer.GetInputCount();
    if (fade > 0.0f) {
      // With a FadeDuration of 0.25 and ticks of 0.0625 the weight grows by 0.25 a tick and is
      // full after four. A set chosen again while fading out continues from the weight it still
      // has.
      float next = w + deltaTime / fade;
      // A NaN step ends the fade at 1 instead of spreading into the mixer weights.
      if (next > 1.0f || std::isnan(next)) next = 1.0f;
      // Connects once, on the step that leaves 0; a tick with zero delta time leaves the input
      // unconnected.
      if (w == 0.0f && next > 0.0f) mixer.ConnectInput(index, node->GetPlayable(), 0, 0.0f);
      if (PlayableWeightUtil::SetWeightExclusive(mixer, index, true, next)) {
        for (int i = 0; i < count; ++i) {
          if (i != index && mixer.GetInputWeight(i) == 0.0f && mixer.GetInput(i).IsValid()) {
            mixer.DisconnectInput(i);
            mixer.SetInputWeight(i, 0.0f);
          }
        }
      }
    } else {
      // Without a fade the switch completes in this tick: the chosen input goes to 1 and the
      // weighted others are cut off.
      for (int i = 0; i < count; ++i) {
        if (i == index) {
          if (mixer.GetInputWeight(i) == 0.0f) mixer.ConnectInput(i, node->GetPlayable(), 0, 0.0f);
          mixer.SetInputWeight(i, 1.0f);
        } else if (mixer.GetInputWeight(i) > 0.0f) {
          mixer.DisconnectInput(i);
          mixer.SetInputWeight(i, 0.0f);
        }
      }
    }
    mixerInUse_ = 1.0f;
  } else if (mixerInUse_ > 0.0f) {
    for (int i = 0; i < mixer.GetInputCount(); ++i) {
      mixer.DisconnectInput(i);
      mixer.SetInputWeight(i, 0.0f);
    }
    mixerInUse_ = 0.0f;
  }
}

engine::Animator* AnimGraph::GetAnimator() const {
  return gameObject() ? gameObject()->GetComponent<engine::Animator>().get() : nullptr;
}

GraphNode* AnimGraph::GetRagdollNode() {
  if (!RagdollAsset) {
    Log::ErrorFormatWithContext(this, "Animation graph {0} has no rag-doll asset", name());
    return nullptr;
  }
  if (!ragdoll_) ragdoll_ = RagdollAsset->CreateNode(*this, nullptr, true);
  if (!ragdoll_) return nullptr;
  engine::Playable p = ragdoll_->GetPlayable();
  engine::AnimationPlayableOutput output = GetOutput();
  // Once spliced, the output's source is the rag-doll itself; without this test a second call
  // would connect it to its own input.
  if (p.IsValid() && !(output.GetSourcePlayable() == p)) {
    engine::Playable previous = output.GetSourcePlayable();
    output.SetSourcePlayable(p, 0);
    if (p.GetInputCount() < 1) p.SetInputCount(1);
    p.ConnectInput(0, previous, 0, 1.0f);
  }
  return ragdoll_.get();
}

}  // namespace kestrel
