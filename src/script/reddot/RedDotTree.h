#pragma once
// The interface's notification marks (red dots): nodes addressed by dotted
// paths ("Mail.Inbox"). Producers write a state into leaves; every inner node
// holds the aggregate of its children (marked when any child is, the counts
// summed), and the listeners of a path hear each write to it, from the
// written leaf upward. Main thread only; a listener may call back into the
// tree, even to add or remove nodes.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/Callback.h"
#include "core/Singleton.h"

namespace kestrel::script {

struct RedDotState {
  bool Marked = false;
  int32_t Count = 0;
  friend bool operator==(const RedDotState&, const RedDotState&) = default;
};

class RedDotTree;

class RedDotNode : public std::enable_shared_from_this<RedDotNode> {
 public:
  RedDotNode(RedDotTree* tree, std::string name, std::string path)
      : tree_(tree), name_(std::move(name)), path_(std::move(path)) {}
  virtual ~RedDotNode() = default;

  const std::string& Name() const { return name_; }
  /// The path text that created the node, separators as written; empty for the root.
  const std::string& Path() const { return path_; }

  RedDotState GetState() const { return state_; }
  /// Stores, tells the path's listeners (even when nothing changed), then
  /// the parent recomputes itself, and so on up to the root.
  void SetState(RedDotState state);

  RedDotNode* GetParent() const { return parent_; }
  /// Leaves the current parent's children and joins the new one's (null: none).
  virtual void SetParent(RedDotNode* parent);
  size_t ChildCount() const { return children_.size(); }
  bool HasChild(std::string_view name) const { return children_.find(name) != children_.end(); }
  /// Null when absent.
  RedDotNode* GetChild(std::string_view name) const;
  /// Refuses (one error line each) a null node, an empty name and a name present.
  virtual void AddChild(RedDotNode* node);
  /// Refuses a null node and an empty name; an absent name does nothing.
  virtual void RemoveChild(RedDotNode* node);
  /// Discards every descendant, states left as they were, nobody told.
  void Clear();
  /// Zeroes this node and every descendant, nobody told.
  void ResetStates();
  /// Marked when any child is, the counts summed (wrapping); zero without children.
  void Recalculate();

 private:
  RedDotTree* tree_;
  std::string name_;
  std::string path_;
  RedDotState state_;
  RedDotNode* parent_ = nullptr;
  std::map<std::string, std::shared_ptr<RedDotNode>, std::less<>> children_;
};

class RedDotTree final : public Singleton<RedDotTree> {
 public:
  using Listener = Callback<RedDotState>;
  static constexpr char kSeparator = '.';

  /// Walks the path (empty segments skipped) creating every missing node;
  /// null for an empty path. A path of separators only gives the root.
  RedDotNode* GetOrCreate(std::string_view path);
  /// Null at the first missing segment, and for an empty path.
  RedDotNode* Find(std::string_view path);
  /// Only leaves take a written state: a node with children logs one error.
  /// A path without a node does nothing.
  void SetState(std::string_view path, bool marked, int32_t count);
  /// Discards every descendant of the node and keeps the node.
  void RemoveChildren(std::string_view path);
  /// Detaches the node with its subtree; the former parent recomputes itself
  /// (and its listeners hear it), so no stale aggregate stays shown.
  void Remove(std::string_view path);
  /// Listeners may come before their node and outlive it; one path's
  /// listeners run in the order they subscribed.
  void AddListener(std::string_view path, const Listener& listener);
  /// Removes one occurrence.
  void RemoveListener(std::string_view path, const Listener& listener);
  void Notify(std::string_view path, RedDotState state);
  /// Drops every listener and node (the root's own state stays).
  void Reset();
  void Clear() { Reset(); }
  /// Zeroes every state without telling anyone.
  void ResetStates() { root_->ResetStates(); }

  RedDotNode& Root() { return *root_; }
  size_t ListenerCount(std::string_view path) const;

 private:
  friend class Singleton<RedDotTree>;
  RedDotTree();
  RedDotNode* Walk(std::string_view path, bool create);

  struct Holder {
    Listener callback;
  };
  struct PathHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Holder, PathHash, std::equal_to<>> listeners_;
  std::shared_ptr<RedDotNode> root_;
};

}  // namespace kestrel::script
