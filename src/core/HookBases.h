#pragma once
// Two small bases whose public operations forward to overridable hooks with
// empty default bodies, for classes that only care about some of them.
//
// LinkedHookBase carries its own list node, so an object can sit in one
// ordered HookList without any allocation; it leaves the list when destroyed.
//
//   struct Fader : LinkedHookBase { void OnTick() override { ... } };
//   HookList list;  list.AddLast(fader.node());  list.TickAll();

#include <cstddef>
#include <string>
#include <utility>

namespace kestrel {

class HookList;
class LinkedHookBase;

/// An intrusive list node that holds the object it belongs to.
struct HookListNode {
  explicit HookListNode(LinkedHookBase* v) : value(v) {}
  LinkedHookBase* const value;
  HookListNode* prev = nullptr;
  HookListNode* next = nullptr;
  HookList* list = nullptr;
};

class LinkedHookBase {
 public:
  LinkedHookBase() : node_(this) {}
  virtual ~LinkedHookBase();
  LinkedHookBase(const LinkedHookBase&) = delete;
  LinkedHookBase& operator=(const LinkedHookBase&) = delete;

  void Begin() { OnBegin(); }
  void Tick() { OnTick(); }
  void End() { OnEnd(); }

  HookListNode& node() { return node_; }
  /// The list holding this object, or null.
  HookList* list() const { return node_.list; }

 protected:
  virtual void OnBegin() {}
  virtual void OnTick() {}
  virtual void OnEnd() {}

 private:
  HookListNode node_;
};

/// Ordered list of LinkedHookBase objects; it owns none of them. A node
/// already in a list is moved to the new place.
class HookList {
 public:
  HookList() = default;
  ~HookList() { Clear(); }
  HookList(const HookList&) = delete;
  HookList& operator=(const HookList&) = delete;

  void AddLast(HookListNode& node) { InsertBefore(node, nullptr); }
  void AddFirst(HookListNode& node) { InsertBefore(node, first_); }
  /// Inserts before `position` (at the end when null; `position` must be in this list).
  void InsertBefore(HookListNode& node, HookListNode* position);
  /// Removing a node of another list, or of none, does nothing.
  void Remove(HookListNode& node);
  void Clear();

  HookListNode* First() const { return first_; }
  HookListNode* Last() const { return last_; }
  size_t Count() const { return count_; }

  /// Calls Tick on every object in order; an object may remove itself meanwhile.
  void TickAll();

 private:
  HookListNode* first_ = nullptr;
  HookListNode* last_ = nullptr;
  size_t count_ = 0;
};

/// Five forwarding operations (Update passes its delta time on) and six hooks;
/// OnReset is for derived classes' own use and is never called by the base.
class HookBase {
 public:
  HookBase() = default;
  explicit HookBase(std::string name) : name_(std::move(name)) {}
  virtual ~HookBase() = default;

  void Create() { OnCreate(); }
  void Enable() { OnEnable(); }
  void Update(float deltaTime) { OnUpdate(deltaTime); }
  void Disable() { OnDisable(); }
  void Destroy() { OnDestroy(); }

  const std::string& name() const { return name_; }

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnUpdate(float /*deltaTime*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnReset() {}

 private:
  std::string name_;
};

}  // namespace kestrel
