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

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

  /// The node holding this object became active (after its own activation,
  /// before its children's) or inactive (after its children's).
  virtual void OnNodeActivated() {}
  virtual void OnNodeDeactivated() {}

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
/// Enabling validates the settings, resolves the parameter names to ids and
/// builds the lookup tables the nodes read; disabling releases the tables.
class GraphNodeAsset : public engine::ScriptableObject {
 public:
  /// Event (behaviour) assets of the node; a null entry is logged and skipped.
  std::vector<const GraphEventAsset*> events;
  /// Objects described in the asset's own file (clips, masks), kept alive
  /// with it because motions hold them only by weak handle.
  std::vector<std::shared_ptr<engine::Object>> ownedObjects;

  /// Keeps settings in range (a blend's entries sorted and the like).
  virtual void OnValidate() {}
  /// Looks up the id of every parameter name the asset holds, nested ones too.
  virtual void ResolveIds() {}
  /// Builds the tables the asset's nodes read.
  virtual void Build() {}
  /// Drops the tables, giving pooled collections back.
  virtual void Release() {}
  /// Copies the settings of another asset of the same class (the base part:
  /// the behaviours). Overrides copy the base part first, then raise
  /// std::bad_cast for an asset of another class.
  virtual void CopyFrom(const GraphNodeAsset& other);
  /// Appends one runtime behaviour per listed behaviour asset to `list`; an
  /// empty entry is logged with this asset and skipped.
  void CreateBehaviours(GraphNode& node, std::vector<std::unique_ptr<PooledGraphObjectBase>>& list) const;

  void OnEnable() override {
    OnValidate();
    ResolveIds();
    Build();
  }
  void OnDisable() override { Release(); }

  /// A new node of this asset's kind, initialised with the given owner, parent and active flag.
  virtual std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const = 0;

 protected:
  /// `other` as T, or std::bad_cast.
  template <class T>
  static const T& SameClass(const GraphNodeAsset& other) {
    return dynamic_cast<const T&>(other);
  }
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
  GraphOwner(const GraphOwner&) = delete;
  GraphOwner& operator=(const GraphOwner&) = delete;

  virtual ~GraphOwner();
  /// The graph, created with its animation output and root mixer when not valid.
  virtual engine::PlayableGraph GetGraph();
  engine::AnimationMixerPlayable GetRootMixer();
  virtual bool HasGraph() const { return graph_.IsValid(); }
  /// The animator the graph poses (null when none).
  virtual engine::Animator* GetAnimator() const { return target_; }
  virtual void DestroyGraph();

  /// Null is ignored; adding one already present does nothing.
  void AddUpdateCallback(const GraphUpdateCallback* callback);
  /// Removing an absent callback does nothing; safe from inside a callback.
  void RemoveUpdateCallback(const GraphUpdateCallback* callback);
  /// Callbacks run after those of AddUpdateCallback.
  void AddLateUpdateCallback(const GraphUpdateCallback* callback);
  void RemoveLateUpdateCallback(const GraphUpdateCallback* callback);
  size_t UpdateCallbackCount() const;

  /// Evaluates the graph by `deltaTime` (when it exists), then raises
  /// Updated, runs the update callbacks, then the late ones, and last clears
  /// the changed flags.
  void Tick(float deltaTime);

 protected:
  /// The steps of a tick after the graph's own evaluation: Updated, the
  /// update callbacks, the late ones, the changed flags cleared.
  void RunTickSteps(float deltaTime);

 public:

  // Parameters and slots by parameter id (ParamName). Reads of an id never
  // written give the neutral value (0, false, the caller's default); writes
  // grow the storage, which starts with room for every known name. A
  // negative id is no parameter: writes ignore it (logged once per owner).
  float GetFloat(int id) const { return Read(floats_, floatCount_, id, 0.0f); }
  int GetInt(int id) const { return Read(ints_, intCount_, id, 0); }
  /// Stores the value and marks the id changed, also when the value is the same.
  void SetFloat(int id, float value) {
    if (id >= 0 && id < floatCount_ && id < changedCount_) {  // the usual case: no growth
      floats_[static_cast<size_t>(id)] = value;
      changed_[static_cast<size_t>(id)] = 1;
      return;
    }
    SetFloatGrowing(id, value);
  }
  void SetInt(int id, int value);
  void MarkChanged(int id);
  /// True from a write until the end of the next Tick.
  bool HasChanged(int id) const { return Read(changed_, changedCount_, id, uint8_t{0}) != 0; }
  float GetSlotFloat(int id, float defaultValue) const { return Read(floatSlots_, floatSlotCount_, id, defaultValue); }
  int GetSlotInt(int id, int defaultValue) const { return Read(intSlots_, intSlotCount_, id, defaultValue); }
  /// Slots hold nodes' parked state; writing one marks nothing changed.
  void SetSlotFloat(int id, float value);
  void SetSlotInt(int id, int value);
  /// Zeroes the slots written so far; their count stays.
  void ClearSlots();
  /// How many ids of each store are in use (the highest written + 1).
  int FloatCount() const { return floatCount_; }
  int IntCount() const { return intCount_; }
  int ChangedCount() const { return changedCount_; }
  int SlotFloatCount() const { return floatSlotCount_; }
  int SlotIntCount() const { return intSlotCount_; }

  /// Outside listeners run once per Tick, before the update callbacks.
  using UpdatedHandler = std::function<void()>;
  /// A handle for RemoveUpdated; null handlers are ignored (0).
  int AddUpdated(UpdatedHandler handler);
  void RemoveUpdated(int handle);

 private:
  template <class T>
  static T Read(const std::vector<T>& array, int count, int id, T neutral) {
    return id >= 0 && id < count ? array[static_cast<size_t>(id)] : neutral;
  }
  /// Makes `id` a used index of `array`, growing it from the array pool.
  template <class T>
  bool EnsureCapacity(std::vector<T>& array, int& count, int id);
  void RaiseUpdated();
  void SetFloatGrowing(int id, float value);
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

  std::vector<int> ints_;
  std::vector<float> floats_;
  std::vector<int> intSlots_;
  std::vector<float> floatSlots_;
  std::vector<uint8_t> changed_;
  int intCount_ = 0;
  int floatCount_ = 0;
  int intSlotCount_ = 0;
  int floatSlotCount_ = 0;
  int changedCount_ = 0;
  bool negativeIdLogged_ = false;
  std::vector<std::pair<int, UpdatedHandler>> updated_;
  int nextUpdatedHandle_ = 1;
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
  /// The node's own switch (SetActive under the graph's name for it).
  void SetEnabled(bool enabled) { SetActive(enabled); }
  bool enabled() const { return requestedActive_; }
  /// Moves the node under another parent (which drops its cached weights);
  /// the node is then active when enabled and the new parent is.
  void SetParent(GraphNode* parent);

  /// When active: SaveState here, then on every child (inactive subtrees skipped).
  void SaveTree();
  /// While set, SetTime leaves this node (and its subtree) alone.
  bool externallyTimed() const { return externallyTimed_; }
  void SetExternallyTimed(bool on) { externallyTimed_ = on; }
  /// When active and not externally timed: the playable's time becomes
  /// speed x t and every child gets speed x t.
  virtual void SetTime(float t);
  virtual float GetTime() const { return playable_.IsValid() ? static_cast<float>(playable_.GetTime()) : 0.0f; }
  virtual float GetDuration() const {
    return playable_.IsValid() ? static_cast<float>(playable_.GetDuration()) : 0.0f;
  }
  virtual float GetSpeed() const { return playable_.IsValid() ? static_cast<float>(playable_.GetSpeed()) : 1.0f; }
  /// The node's own output weight in 0..1.
  virtual float GetWeight() const { return 1.0f; }
  /// Drops cached weights up the tree.
  virtual void Invalidate() {
    if (parent_) parent_->Invalidate();
  }
  /// The weight of a container: the cached one, else the sum over inputs of
  /// input weight x child weight (empty children count 0), then cached. No
  /// children: 0, nothing cached.
  float ComputeWeight(std::optional<float>& cache) const;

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
  /// Ends an activation, after the children have activated: the node picks
  /// its parked state up from the owner's slots.
  virtual void RestoreState() {}
  /// Parks the node's state in the owner's slots (SaveTree calls it).
  virtual void SaveState() {}

  void SetPlayable(const engine::Playable& playable) { playable_ = playable; }

 private:
  using EventList = std::vector<std::unique_ptr<PooledGraphObjectBase>>;
  /// Recomputes the effective flag from the request and the parent's.
  void Refresh();
  void StopTree();
  void DisposeEvents();

  bool requestedActive_ = false;
  bool active_ = false;
  bool externallyTimed_ = false;
  GraphOwner* owner_ = nullptr;
  GraphNode* parent_ = nullptr;
  engine::Playable playable_;
  std::unique_ptr<EventList> events_;
};

}  // namespace kestrel
