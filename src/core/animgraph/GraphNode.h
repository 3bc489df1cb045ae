#pragma once
// The runtime animation graph: a tree of nodes built from node assets. Each
// node owns one playable in its owner's PlayableGraph and feeds its parent.
//
//   GraphOwner owner(animator);
//   std::unique_ptr<GraphNode> root = GraphNodeFactory::CreateNode(asset, owner, nullptr, true);
//   owner.Tick(dt);                 // evaluates the graph, then the update callbacks
//   root->Teardown();               // stops, disables, releases the subtree
//
// A node is effectively active only while it asks to be and its parent is;
// becoming active runs OnEnable on it and then on its children, becoming
// inactive runs OnDisable on the children first. Assets outlive the nodes
// built from them. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Playable.h"
#include "engine/ScriptableObject.h"

namespace kestrel {

class GraphNode;
class GraphOwner;

/// Base of the small pooled objects of the graph (parameter references,
/// animation event records). Holds one reference, cleared by Reset.
class PooledGraphObjectBase {
 public:
  PooledGraphObjectBase() = default;
  virtual ~PooledGraphObjectBase() = default;
  PooledGraphObjectBase(const PooledGraphObjectBase&) = delete;
  PooledGraphObjectBase& operator=(const PooledGraphObjectBase&) = delete;

  const void* reference() const { return reference_; }
  void SetReference(const void* reference) { reference_ = reference; }
  void Reset() { reference_ = nullptr; }

  /// The object's dispose step: clears its fields (OnDispose), then hands
  /// it back to its pool. Null is ignored.
  static void Dispose(std::unique_ptr<PooledGraphObjectBase> object);

 protected:
  virtual void OnDispose() {}
  /// Gives the object to its pool; by default it is simply freed.
  virtual void ReturnToPool(std::unique_ptr<PooledGraphObjectBase> self) { self.reset(); }

 private:
  const void* reference_ = nullptr;
};

/// The asset of an animation event on a node; makes one runtime event object per node.
class GraphEventAsset : public engine::ScriptableObject {
 public:
  virtual std::unique_ptr<PooledGraphObjectBase> CreateRuntimeEvent(GraphNode& node) const = 0;
};

/// Base of every node asset. Each asset kind builds its own node kind.
class GraphNodeAsset : public engine::ScriptableObject {
 public:
  /// Event assets of the node; a null entry is logged and skipped.
  std::vector<const GraphEventAsset*> events;

  /// A new node of this asset's kind, initialised with the given owner, parent and active flag.
  virtual std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const = 0;
};

class GraphNodeFactory {
 public:
  /// The asset's node, or null for a null asset.
  static std::unique_ptr<GraphNode> CreateNode(const GraphNodeAsset* asset, GraphOwner& owner, GraphNode* parent,
                                               bool active);
};

/// Called with the frame's delta time after each graph update. The owner
/// keeps only a pointer: a callback must outlive its registration.
using GraphUpdateCallback = std::function<void(float)>;

/// Owns the PlayableGraph of one animated object and drives it by hand.
class GraphOwner {
 public:
  explicit GraphOwner(engine::Animator* target = nullptr, std::string name = "AnimationGraph");
  ~GraphOwner();
  GraphOwner(const GraphOwner&) = delete;
  GraphOwner& operator=(const GraphOwner&) = delete;

  /// The graph, created with its animation output and root mixer when not valid.
  engine::PlayableGraph GetGraph();
  engine::AnimationMixerPlayable GetRootMixer();
  bool HasGraph() const { return graph_.IsValid(); }
  void DestroyGraph();

  /// Null is ignored; adding one already present does nothing.
  void AddUpdateCallback(const GraphUpdateCallback* callback);
  /// Removing an absent callback does nothing; safe from inside a callback.
  void RemoveUpdateCallback(const GraphUpdateCallback* callback);
  /// Callbacks run after those of AddUpdateCallback.
  void AddLateUpdateCallback(const GraphUpdateCallback* callback);
  void RemoveLateUpdateCallback(const GraphUpdateCallback* callback);
  size_t UpdateCallbackCount() const;

  /// Evaluates the graph by `deltaTime` (when it exists), then runs every update callback with it.
  void Tick(float deltaTime);

 private:
  static void Add(std::vector<const GraphUpdateCallback*>& list, const GraphUpdateCallback* callback);
  void Remove(std::vector<const GraphUpdateCallback*>& list, const GraphUpdateCallback* callback);
  void Run(std::vector<const GraphUpdateCallback*>& list, float deltaTime);

  engine::Animator* target_;
  std::string name_;
  engine::PlayableGraph graph_;
  engine::AnimationMixerPlayable root_;
  std::vector<const GraphUpdateCallback*> update_;
  std::vector<const GraphUpdateCallback*> lateUpdate_;
  int running_ = 0;
  bool removedWhileRunning_ = false;
};

/// Non-generic base of every runtime node.
class GraphNode {
 public:
  GraphNode() = default;
  virtual ~GraphNode();
  GraphNode(const GraphNode&) = delete;
  GraphNode& operator=(const GraphNode&) = delete;

  /// Clears the requested and effective active flags.
  void ResetFlags();
  /// Stores owner and parent, makes the runtime event objects of the asset,
  /// then applies `active`.
  void Init(GraphOwner* owner, const GraphNodeAsset* asset, GraphNode* parent, bool active);
  /// Destroys the node's playable in the graph and drops owner and parent.
  virtual void Release();
  /// Stops the subtree, deactivates the node, disposes its event objects and releases it.
  void Teardown();

  void SetActive(bool active);
  bool activeSelf() const { return requestedActive_; }
  bool IsActive() const { return active_; }

  GraphOwner* owner() const { return owner_; }
  GraphNode* parent() const { return parent_; }
  const engine::Playable& GetPlayable() const { return playable_; }
  size_t EventCount() const { return events_ ? events_->size() : 0; }

  /// Child nodes in input order (null where an input has none).
  virtual int GetChildCount() const { return 0; }
  virtual GraphNode* GetChild(int /*index*/) const { return nullptr; }

 protected:
  /// The graph calls it when the node becomes effectively active; the base runs OnStart.
  virtual void OnEnable() { OnStart(); }
  virtual void OnDisable() {}
  virtual void OnStart() {}
  /// Stops whatever the node plays (Teardown calls it on the whole subtree).
  virtual void OnStop() {}

  void SetPlayable(const engine::Playable& playable) { playable_ = playable; }

 private:
  using EventList = std::vector<std::unique_ptr<PooledGraphObjectBase>>;
  /// Recomputes the effective flag from the request and the parent's.
  void Refresh();
  void StopTree();
  void DisposeEvents();

  bool requestedActive_ = false;
  bool active_ = false;
  GraphOwner* owner_ = nullptr;
  GraphNode* parent_ = nullptr;
  engine::Playable playable_;
  std::unique_ptr<EventList> events_;
};

}  // namespace kestrel
