#include "core/animgraph/GraphNode.h"

#include <algorithm>

#include "core/ListPool.h"
#include "core/Log.h"

namespace kestrel {

void PooledGraphObjectBase::Dispose(std::unique_ptr<PooledGraphObjectBase> object) {
  if (!object) return;
  PooledGraphObjectBase* raw = object.get();
  raw->OnDispose();
  raw->ReturnToPool(std::move(object));
}

std::unique_ptr<GraphNode> GraphNodeFactory::CreateNode(const GraphNodeAsset* asset, GraphOwner& owner,
                                                        GraphNode* parent, bool active) {
  if (!asset) return nullptr;
  return asset->CreateNode(owner, parent, active);
}

// ---------------------------------------------------------------------------

GraphOwner::GraphOwner(engine::Animator* target, std::string name) : target_(target), name_(std::move(name)) {}

GraphOwner::~GraphOwner() { DestroyGraph(); }

engine::PlayableGraph GraphOwner::GetGraph() {
  if (!graph_.IsValid()) {
    graph_ = engine::PlayableGraph::Create(name_);
    // Driven by Tick only, so the callbacks always see the graph just evaluated.
    graph_.SetTimeUpdateMode(engine::DirectorUpdateMode::Manual);
    auto output = engine::AnimationPlayableOutput::Create(graph_, "Animation", target_);
    root_ = engine::AnimationMixerPlayable::Create(graph_, 0);
    output.SetSourcePlayable(root_);
    graph_.Play();
  }
  return graph_;
}

engine::AnimationMixerPlayable GraphOwner::GetRootMixer() {
  GetGraph();
  return root_;
}

void GraphOwner::DestroyGraph() {
  if (graph_.IsValid()) graph_.Destroy();
  graph_ = {};
  root_ = {};
}

void GraphOwner::Add(std::vector<const GraphUpdateCallback*>& list, const GraphUpdateCallback* callback) {
  if (!callback) return;
  if (std::find(list.begin(), list.end(), callback) != list.end()) return;
  list.push_back(callback);
}

void GraphOwner::Remove(std::vector<const GraphUpdateCallback*>& list, const GraphUpdateCallback* callback) {
  auto it = std::find(list.begin(), list.end(), callback);
  if (it == list.end() || !callback) return;
  if (running_ > 0) {
    // Compacted once the run is over, so indices stay stable meanwhile.
    *it = nullptr;
    removedWhileRunning_ = true;
  } else {
    list.erase(it);
  }
}

void GraphOwner::AddUpdateCallback(const GraphUpdateCallback* callback) { Add(update_, callback); }
void GraphOwner::RemoveUpdateCallback(const GraphUpdateCallback* callback) { Remove(update_, callback); }
void GraphOwner::AddLateUpdateCallback(const GraphUpdateCallback* callback) { Add(lateUpdate_, callback); }
void GraphOwner::RemoveLateUpdateCallback(const GraphUpdateCallback* callback) { Remove(lateUpdate_, callback); }

size_t GraphOwner::UpdateCallbackCount() const {
  return static_cast<size_t>(std::count_if(update_.begin(), update_.end(), [](auto* c) { return c != nullptr; }));
}

void GraphOwner::Run(std::vector<const GraphUpdateCallback*>& list, float deltaTime) {
  // Callbacks added during the run wait for the next one.
  const size_t count = list.size();
  for (size_t i = 0; i < count && i < list.size(); ++i) {
    const GraphUpdateCallback* callback = list[i];
    if (!callback || !*callback) continue;
    try {
      (*callback)(deltaTime);
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
}

void GraphOwner::Tick(float deltaTime) {
  if (graph_.IsValid()) graph_.Evaluate(deltaTime);
  ++running_;
  Run(update_, deltaTime);
  Run(lateUpdate_, deltaTime);
  --running_;
  if (running_ == 0 && removedWhileRunning_) {
    removedWhileRunning_ = false;
    std::erase(update_, nullptr);
    std::erase(lateUpdate_, nullptr);
  }
}

// ---------------------------------------------------------------------------

GraphNode::~GraphNode() {
  // A node dropped without Teardown still hands its event objects back.
  DisposeEvents();
}

void GraphNode::ResetFlags() {
  requestedActive_ = false;
  active_ = false;
}

void GraphNode::Init(GraphOwner* owner, const GraphNodeAsset* asset, GraphNode* parent, bool active) {
  owner_ = owner;
  parent_ = parent;
  if (asset && !asset->events.empty()) {
    DisposeEvents();
    events_ = ListPool::Get<EventList>();
    events_->clear();
    for (const GraphEventAsset* eventAsset : asset->events) {
      if (!eventAsset) {
        Log::ErrorFormatWithContext(asset, "Graph node asset {0} lists a missing animation event", asset->name());
        continue;
      }
      if (auto event = eventAsset->CreateRuntimeEvent(*this)) events_->push_back(std::move(event));
    }
  }
  SetActive(active);
}

void GraphNode::SetActive(bool active) {
  requestedActive_ = active;
  Refresh();
}

void GraphNode::Refresh() {
  const bool effective = requestedActive_ && (!parent_ || parent_->IsActive());
  if (effective == active_) return;
  active_ = effective;
  const int count = GetChildCount();
  if (effective) {
    OnEnable();
    for (int i = 0; i < count; ++i)
      if (GraphNode* child = GetChild(i)) child->Refresh();
  } else {
    for (int i = 0; i < count; ++i)
      if (GraphNode* child = GetChild(i)) child->Refresh();
    OnDisable();
  }
}

void GraphNode::Release() {
  if (playable_.IsValid()) playable_.Destroy();
  playable_ = {};
  owner_ = nullptr;
  parent_ = nullptr;
}

void GraphNode::StopTree() {
  OnStop();
  const int count = GetChildCount();
  for (int i = 0; i < count; ++i)
    if (GraphNode* child = GetChild(i)) child->StopTree();
}

void GraphNode::DisposeEvents() {
  if (!events_) return;
  for (auto& event : *events_) PooledGraphObjectBase::Dispose(std::move(event));
  events_->clear();
  ListPool::Release(std::move(events_));
}

void GraphNode::Teardown() {
  StopTree();
  if (active_) SetActive(false);
  DisposeEvents();
  Release();
}

}  // namespace kestrel
