#pragma once
// Dependency order of entity system types: a graph of "must come after" edges
// and a depth-first post-order sort. Every value comes after the values it
// depends on; among independent values the order of first insertion decides.
// A cycle raises SystemOrderCycleError naming the values on it.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrel::ecs {

class SystemOrderCycleError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

template <class T>
struct SystemOrderNode {
  explicit SystemOrderNode(T v) : value(std::move(v)) {}
  T value;
  /// Nodes that must come before this one, in the order the edges were added.
  std::vector<SystemOrderNode*> dependencies;

  friend bool operator==(const SystemOrderNode& a, const SystemOrderNode& b) { return a.value == b.value; }
};

/// Depth-first post-order of `nodes` (visited in the given order) into `out`.
template <class T>
void SystemOrderSort(const std::vector<SystemOrderNode<T>*>& nodes, std::vector<T>& out,
                     const std::function<std::string(const T&)>& nameOf = {}) {
  out.clear();
  std::unordered_map<const SystemOrderNode<T>*, bool> visiting;  // true: on the path, false: done
  std::vector<const SystemOrderNode<T>*> path;
  std::function<void(const SystemOrderNode<T>*)> visit = [&](const SystemOrderNode<T>* node) {
    auto it = visiting.find(node);
    if (it != visiting.end()) {
      if (!it->second) return;
      std::string text = "dependency cycle among entity systems:";
      bool on = false;
      for (const auto* p : path) {
        if (p == node) on = true;
        if (on) text.append(" ").append(nameOf ? nameOf(p->value) : std::string("?")).append(" ->");
      }
      text.append(" ").append(nameOf ? nameOf(node->value) : std::string("?"));
      throw SystemOrderCycleError(text);
    }
    visiting[node] = true;
    path.push_back(node);
    for (const auto* dep : node->dependencies) visit(dep);
    path.pop_back();
    visiting[node] = false;
    out.push_back(node->value);
  };
  for (const auto* node : nodes) visit(node);
}

template <class T, class Hash = std::hash<T>>
class SystemOrderGraph {
 public:
  /// a is placed after b; with b null, only makes sure a has a node.
  void AddEdge(const T& a, const T* b) {
    SystemOrderNode<T>& na = GetOrAddNode(a);
    if (!b) return;
    SystemOrderNode<T>& nb = GetOrAddNode(*b);
    na.dependencies.push_back(&nb);
  }
  void AddEdge(const T& a, const T& b) { AddEdge(a, &b); }

  SystemOrderNode<T>& GetOrAddNode(const T& value) {
    auto it = byValue_.find(value);
    if (it != byValue_.end()) return *it->second;
    auto node = std::make_unique<SystemOrderNode<T>>(value);
    SystemOrderNode<T>* raw = node.get();
    nodes_.push_back(std::move(node));
    byValue_.emplace(value, raw);
    return *raw;
  }

  /// Replaces the list's content by every node's value in dependency order.
  void SortInto(std::vector<T>& out, const std::function<std::string(const T&)>& nameOf = {}) const {
    std::vector<SystemOrderNode<T>*> order;
    order.reserve(nodes_.size());
    for (const auto& n : nodes_) order.push_back(n.get());
    std::vector<T> sorted;
    SystemOrderSort(order, sorted, nameOf);
    out = std::move(sorted);
  }

  size_t NodeCount() const { return nodes_.size(); }
  /// Nodes in order of first insertion.
  const std::vector<std::unique_ptr<SystemOrderNode<T>>>& Nodes() const { return nodes_; }

 private:
  std::vector<std::unique_ptr<SystemOrderNode<T>>> nodes_;
  std::unordered_map<T, SystemOrderNode<T>*, Hash> byValue_;
};

}  // namespace kestrel::ecs
