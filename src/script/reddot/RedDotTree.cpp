/*
 * Keeps a tree of marked-and-count states addressed by path, and tells listeners when a state is
 * set. A state set on a leaf is stored and announced, then each ancestor recomputes its own from
 * its children, up to the root. Parents own their children through shared pointers, while the link
 * back to the parent is a raw pointer that must be cleared on removal. Listeners are held by path
 * apart from the nodes, so they outlast a removed node.
 */
#include "script/reddot/RedDotTree.h"

#include "core/Log.h"

namespace kestrel::script {

void RedDotNode::SetState(RedDotState state) {
  // A listener may remove this node (or its parent) while it is told.
  std::shared_ptr<RedDotNode> keep = shared_from_this();
  // Stored before the listeners run, so they read the new state here, though the ancestors still
  // hold their old sums. Setting an equal state notifies again.
  state_ = state;
  tree_->Notify(path_, state);
  // Read after the notification: if a listener removed this node, the link is null and the climb
  // ends here.
  if (parent_) {
    std::shared_ptr<RedDotNode> parent = parent_->shared_from_this();
    parent->Recalculate();
  }
}

// The caller must hold a shared pointer to this node, because leaving the old parent may drop the
// last other reference.
void RedDotNode::SetParent(RedDotNode* parent) {
  if (parent_) parent_->RemoveChild(this);
  parent_ = parent;
  if (parent_) parent_->AddChild(this);
}

RedDotNode* RedDotNode::GetChild(std::string_view name) const {
  auto it = children_.find(name);
  return it == children_.end() ? nullptr : it->second.get();
}

void RedDotNode::AddChild(RedDotNode* node) {
  if (!node) {
    Log::Error("red dot: a null node cannot be added as a child");
    return;
  }
  if (node->name_.empty()) {
    Log::Error("red dot: a node without a name cannot be added as a child");
    return;
  }
  if (children_.count(node->name_) != 0) {
    Log::Error("red dot: a child of that name exists already: " + node->name_);
    return;
  }
  children_.emplace(node->name_, node->shared_from_this());
}

void RedDotNode::RemoveChild(RedDotNode* node) {
  if (!node) {
    Log::Error("red dot: a null node cannot be removed as a child");
    return;
  }
  if (node->name_.empty()) {
    Log::Error("red dot: a node without a name cannot be removed as a child");
    return;
  }
  auto it = children_.find(node->name_);
  if (it != children_.end()) children_.erase(it);
}

// Detaches the whole subtree without telling listeners or changing this node's own state. Links
// are cleared directly, as the children have already left the map.
void RedDotNode::Clear() {
  auto children = std::move(children_);
  children_.clear();
  for (auto& [name, child] : children) {
    child->parent_ = nullptr;
    child->Clear();
  }
}

void RedDotNode::ResetStates() {
  state_ = RedDotState{};
  for (auto& [name, child] : children_) child->ResetStates();
}

// Marked if one child is, with all counts added, even those of unmarked children: (true, 3) and
// (false, 2) give (true, 5). Without children the node returns to the default state.
void RedDotNode::Recalculate() {
  if (children_.empty()) {
    SetState(RedDotState{});
    return;
  }
  RedDotState sum;
  // Summed unsigned, so a total beyond the int32 range wraps instead of being undefined signed
  // overflow.
  uint32_t count = 0;
  for (const auto& [name, child] : children_) {
    sum.Marked = sum.Marked || child->state_.Marked;
    count += static_cast<uint32_t>(child->state_.Count);
  }
  sum.Count = static_cast<int32_t>(count);
  // Called after the loop, so listeners may alter the children without disturbing the iteration.
  SetState(sum);
}

RedDotTree::RedDotTree() : root_(std::make_shared<RedDotNode>(this, std::string(), std::string())) {}

// Empty segments are skipped, so doubled or trailing separators reach the same node, and a path of
// separators alone gives the root.
RedDotNode* RedDotTree::Walk(std::string_view path, bool create) {
  if (path.empty()) return nullptr;
  RedDotNode* node = root_.get();
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(kSeparator, start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (!segment.empty()) {
      RedDotNode* child = node->GetChild(segment);
      if (!child) {
        if (!create) return nullptr;
        // The new node's path is the text up to and including its segment.
        auto made = std::make_shared<RedDotNode>(this, std::string(segment), std::string(path.substr(0, end)));
        made->SetParent(node);
        child = node->GetChild(segment);
        // AddChild may have refused the node; `made` then holds the only reference and the node
        // dies here.
        if (child != made.get()) return nullptr;
      }
      node = child;
    }
    start = end + 1;
  }
  return node;
}

RedDotNode* RedDotTree::GetOrCreate(std::string_view path) { return Walk(path, true); }

RedDotNode* RedDotTree::Find(std::string_view path) { return Walk(path, false); }

void RedDotTree::SetState(std::string_view path, bool marked, int32_t count) {
  RedDotNode* node = Find(path);
  if (!node) return;
  if (node->ChildCount() > 0) {
    Log::Error("red dot: only a node without children takes a state: " + std::string(path));
    return;
  }
  node->SetState(RedDotState{marked, count});
}

void RedDotTree::RemoveChildren(std::string_view path) {
  if (RedDotNode* node = Find(path)) node->Clear();
}

void RedDotTree::Remove(std::string_view path) {
  RedDotNode* found = Find(path);
  if (!found || found == root_.get()) {
    // The root itself stays; only what is below it goes.
    if (found) root_->Clear();
    return;
  }
  // Both are held because detaching drops the parent's reference, and recalculating runs listeners
  // that may remove more. The sum comes last, so it no longer counts the node: children of 3 and 2
  // leave 2 once the first is gone.
  std::shared_ptr<RedDotNode> node = found->shared_from_this();
  std::shared_ptr<RedDotNode> parent = node->GetParent()->shared_from_this();
  node->SetParent(nullptr);
  node->Clear();
  parent->Recalculate();
}

void RedDotTree::AddListener(std::string_view path, const Listener& listener) {
  if (path.empty()) return;
  // No node need exist yet. The key is the exact text, without the skipping of empty segments done
  // for nodes.
  Holder& holder = listeners_[std::string(path)];
  holder.callback = holder.callback + listener;
}

void RedDotTree::RemoveListener(std::string_view path, const Listener& listener) {
  if (path.empty()) return;
  auto it = listeners_.find(path);
  if (it != listeners_.end()) it->second.callback = it->second.callback - listener;
}

void RedDotTree::Notify(std::string_view path, RedDotState state) {
  if (path.empty()) return;
  auto it = listeners_.find(path);
  if (it == listeners_.end() || it->second.callback.empty()) return;
  // A copy, since a listener may add, remove or reset while being told; such changes count from
  // the next notification.
  Listener snapshot = it->second.callback;
  snapshot(state);
}

void RedDotTree::Reset() {
  listeners_.clear();
  root_->SetParent(nullptr);
  root_->Clear();
}

size_t RedDotTree::ListenerCount(std::string_view path) const {
  auto it = listeners_.find(path);
  return it == listeners_.end() ? 0 : it->second.callback.size();
}

}  // namespace kestrel::script
