/*
 * Runs an animation graph: GraphOwner holds the engine graph, the parameter values and the tick
 * callbacks, and GraphNode forms the tree that plays in it. Assets create the nodes and their
 * pooled event objects; Init links a node to its owner and parent, then applies its active state.
 * Activation, time, saving and stopping travel from parent to children, while weights are summed
 * from the children. A tick evaluates the graph, raises the updated handlers, runs the update and
 * then the late callbacks, and clears the changed flags last.
 */
#include "core/animgraph/GraphNode.h"

#include <algorithm>

#include "core/ArrayPool.h"
#include "core/ListPool.h"
#include "core/animgraph/ParamName.h"
#include "core/Log.h"

namespace kestrel {

// OnDispose runs while the object is still owned here; ReturnToPool then receives ownership of the
// very object it is called on, which is why the raw pointer is taken first.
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

void GraphNodeAsset::CopyFrom(const GraphNodeAsset& other) {
  events = other.events;
  ownedObjects = other.ownedObjects;
}

void GraphNodeAsset::CreateBehaviours(GraphNode& node,
                                      std::vector<std::unique_ptr<PooledGraphObjectBase>>& list) const {
  for (const GraphEventAsset* behaviour : events) {
    if (!behaviour) {
      Log::ErrorFormatWithContext(this, "Graph node asset lists a missing behaviour: {0}", name());
      continue;
    }
    // A null result is left out, so the list gains no null entries and Refresh can call each event
    // unchecked.
    if (auto made = behaviour->CreateRuntimeEvent(node)) list.push_back(std::move(made));
  }
}

// ---------------------------------------------------------------------------

namespace {
/// Room for every name known so far, and at least 32 ids.
int StartCapacity() { return std::max(ParamName::NextId() + 1, 32); }

// Clears the whole array, as EnsureCapacity relies on entries at or above the count being zero.
template <class T>
std::vector<T> RentZeroed(int length) {
  std::vector<T> array = ArrayPool::Rent<T>(length);
  std::fill(array.begin(), array.end(), T{});
  return array;
}
}  // namespace

GraphOwner::GraphOwner(engine::Animator* target, std::string name)
    : target_(target),
      name_(std::move(name)),
      ints_(RentZeroed<int>(StartCapacity())),
      floats_(RentZeroed<float>(StartCapacity())),
      intSlots_(RentZeroed<int>(StartCapacity())),
      floatSlots_(RentZeroed<float>(StartCapacity())),
      changed_(RentZeroed<uint8_t>(StartCapacity())) {}

GraphOwner::~GraphOwner() {
  DestroyGraph();
  ArrayPool::Return(std::move(ints_));
  ArrayPool::Return(std::move(floats_));
  ArrayPool::Return(std::move(intSlots_));
  ArrayPool::Return(std::move(floatSlots_));
  ArrayPool::Return(std::move(changed_));
}

// Makes `id` a valid index and raises the count to cover it; false means the write must be
// dropped. With 32 entries and a count of 5, id 9 only moves the count to 10, and entries 5 to 8
// read as zero. With id 40 and NextId() at 45, an array of 46 is rented and the old values are
// copied over.
template <class T>
bool GraphOwner::EnsureCapacity(std::vector<T>& array, int& count, int id) {
  if (id < 0) {
    if (!negativeIdLogged_) {
      negativeIdLogged_ = true;
      Log::Error("animation graph " + name_ + ": a write to no parameter (an empty name) is ignored");
    }
    return false;
  }
  if (id < count) return true;
  if (array.size() < static_cast<size_t>(id) + 1) {
    std::vector<T> grown = RentZeroed<T>(std::max(ParamName::NextId() + 1, id + 1));
    std::copy(array.begin(), array.begin() + count, grown.begin());
    ArrayPool::Return(std::move(array));
    array = std::move(grown);
  }
  count = id + 1;
  return true;
}

void GraphOwner::SetFloatGrowing(int id, float value) {
  if (!EnsureCapacity(floats_, floatCount_, id)) return;
  floats_[static_cast<size_t>(id)] = value;
  MarkChanged(id);
}

// Marks the id even when the value is unchanged. Ints and floats share one set of flags, indexed
// by id.
void GraphOwner::SetInt(int id, int value) {
  if (!EnsureCapacity(ints_, intCount_, id)) return;
  ints_[static_cast<size_t>(id)] = value;
  MarkChanged(id);
}

void GraphOwner::MarkChanged(int id) {
  if (EnsureCapacity(changed_, changedCount_, id)) changed_[static_cast<size_t>(id)] = 1;
}

void GraphOwner::SetSlotFloat(int id, float value) {
  if (EnsureCapacity(floatSlots_, floatSlotCount_, id)) floatSlots_[static_cast<size_t>(id)] = value;
}

void GraphOwner::SetSlotInt(int id, int value) {
  if (EnsureCapacity(intSlots_, intSlotCount_, id)) intSlots_[static_cast<size_t>(id)] = value;
}

// Clearing up to the counts is enough, because the entries beyond them are still zero.
void GraphOwner::ClearSlots() {
  std::fill(intSlots_.begin(), intSlots_.begin() + intSlotCount_, 0);
  std::fill(floatSlots_.begin(), floatSlots_.begin() + floatSlotCount_, 0.0f);
}

int GraphOwner::AddUpdated(UpdatedHandler handler) {
  if (!handler) return 0;
  const int handle = nextUpdatedHandle_++;
  updated_.emplace_back(handle, std::move(handler));
  return handle;
}

void GraphOwner::RemoveUpdated(int handle) {
  auto it = std::find_if(updated_.begin(), updated_.end(), [handle](const auto& h) { return h.first == handle; });
  if (it != updated_.end()) it->second = nullptr;  // dropped after the current raise
}

void GraphOwner::RaiseUpdated() {
  // Handlers added during the raise wait for the next one; one removed before its turn is null by
  // then and is skipped.
  const size_t count = updated_.size();
  for (size_t i = 0; i < count && i < updated_.size(); ++i) {
    // A copy: a handler may add others, which moves the list.
    UpdatedHandler handler = updated_[i].second;
    if (!handler) continue;
    try {
      handler();
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
  std::erase_if(updated_, [](const auto& h) { return !h.second; });
}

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
  // Both handles are cleared, since the mixer belonged to the graph; the next GetGraph builds a
  // new pair.
  graph_ = {};
  root_ = {};
}

// The list stores the address, so the callback must outlive its registration.
void GraphOwner::Add(std::vector<const GraphUpdateCallback*>& list, const GraphUpdateCallback* callback) {
  if (!callback) return;
  if (std::find(list.begin(), list.end(), callback) != list.end()) return;
  list.push_back(callback);
}

void GraphOwner::Remove(std::vector<const GraphUpdateCallback*>& list, const GraphUpdateCallback* callback) {
  auto it = std::find(list.begin(), list.end(), callback);
  // The null test keeps a null argument from matching a slot emptied during a run.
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
  RunTickSteps(deltaTime);
}

void GraphOwner::RunTickSteps(float deltaTime) {
  if (!updated_.empty()) RaiseUpdated();
  // Counts nested ticks: one started from a callback must not compact the lists that the outer run
  // is still indexing.
  ++running_;
  Run(update_, deltaTime);
  // The late list's length is read only now, so a late callback added by an update callback still
  // runs in this tick.
  Run(lateUpdate_, deltaTime);
  --running_;
  if (running_ == 0 && removedWhileRunning_) {
    removedWhileRunning_ = false;
    std::erase(update_, nullptr);
    std::erase(lateUpdate_, nullptr);
  }
  // Every step of this tick has seen the flags; the count stays.
  std::fill(changed_.begin(), changed_.begin() + changedCount_, uint8_t{0});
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
  externallyTimed_ = false;
  if (asset && !asset->events.empty()) {
    DisposeEvents();
    events_ = ListPool::Get<EventList>();
    events_->clear();
    asset->CreateBehaviours(*this, *events_);
  }
  // Comes last, so that the hooks and events it fires find the owner, parent and event list in
  // place.
  SetActive(active);
}

void GraphNode::SetActive(bool active) {
  requestedActive_ = active;
  Refresh();
}

// A node is active only while it is requested and its parent, if it has one, is active. The
// request is kept apart from the result: a child requested under an inactive parent stays off and
// turns on when the parent's Refresh reaches it.
void GraphNode::Refresh() {
  const bool effective = requestedActive_ && (!parent_ || parent_->IsActive());
  if (effective == active_) return;
  // Set before the children refresh, since they read it through parent_->IsActive().
  active_ = effective;
  const int count = GetChildCount();
  // Going on, this node and its events come before the children, and RestoreState follows them.
  // Going off, the children come first and OnDisable last.
  if (effective) {
    Invalidate();
    OnEnable();
    if (events_)
      for (auto& event : *events_) event->OnNodeActivated();
    for (int i = 0; i < count; ++i)
      if (GraphNode* child = GetChild(i)) child->Refresh();
    RestoreState();
  } else {
    for (int i = 0; i < count; ++i)
      if (GraphNode* child = GetChild(i)) child->Refresh();
    if (events_)
      for (auto& event : *events_) event->OnNodeDeactivated();
    OnDisable();
  }
}

void GraphNode::SetParent(GraphNode* parent) {
  if (parent == parent_) return;
  parent_ = parent;
  if (parent_) parent_->Invalidate();
  Refresh();
}

void GraphNode::SaveTree() {
  if (!active_) return;
  SaveState();
  const int count = GetChildCount();
  for (int i = 0; i < count; ++i)
    if (GraphNode* child = GetChild(i)) child->SaveTree();
}

// Each level applies its own speed: with t at 3, a speed of 2 gives 6 here, and a child with speed
// 0.5 gets 3. An inactive or externally timed node also stops the time from reaching its children.
void GraphNode::SetTime(float t) {
  if (!active_ || externallyTimed_) return;
  const float scaled = GetSpeed() * t;
  if (playable_.IsValid()) playable_.SetTime(scaled);
  const int count = GetChildCount();
  for (int i = 0; i < count; ++i)
    if (GraphNode* child = GetChild(i)) child->SetTime(scaled);
}

float GraphNode::ComputeWeight(std::optional<float>& cache) const {
  if (cache) return *cache;
  const int count = GetChildCount();
  if (count == 0) return 0.0f;
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) {
    const float w = playable_.IsValid() ? playable_.GetInputWeight(i) : 0.0f;
    if (w <= 0.0f) continue;
    if (const GraphNode* child = GetChild(i)) sum += w * child->GetWeight();
  }
  cache = sum;
  return sum;
}

void GraphNode::Release() {
  if (playable_.IsValid()) playable_.Destroy();
  playable_ = {};
  owner_ = nullptr;
  parent_ = nullptr;
}

// Reaches inactive children too, which SaveTree passes over.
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

// The order matters: SaveTree does nothing on an inactive node, so it precedes deactivation; the
// events must still exist to receive OnNodeDeactivated; and Release clears the owner and parent
// only after the hooks have run.
void GraphNode::Teardown() {
  SaveTree();
  StopTree();
  if (active_) SetActive(false);
  DisposeEvents();
  Release();
}

}  // namespace kestrel
