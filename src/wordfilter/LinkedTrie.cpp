#include "wordfilter/LinkedTrie.h"

#include <algorithm>

namespace kestrel::ui {

namespace {

using Child = LinkedTrie::Child;

bool ByUnit(const Child& a, const Child& b) { return a.unit < b.unit; }

void SetRange(LinkedTrie::Node& n) {
  if (n.children.empty()) return;
  n.minChar = n.children.front().unit;
  n.maxChar = n.children.back().unit;
}

}  // namespace

LinkedTrie::LinkedTrie() : nodes_(1), first_(new NodeId[kTableSize]()) {}

LinkedTrie::NodeId LinkedTrie::FindChild(const Node& n, char16_t c) {
  const auto& ch = n.children;
  if (ch.size() <= 8) {
    for (const Child& e : ch)
      if (e.unit == c) return e.node;
    return kNone;
  }
  auto it = std::lower_bound(ch.begin(), ch.end(), Child{c, 0}, ByUnit);
  return it != ch.end() && it->unit == c ? it->node : kNone;
}

size_t LinkedTrie::TransitionCount() const {
  size_t n = 0;
  for (const Node& node : nodes_) n += node.children.size();
  return n;
}

void LinkedTrie::BuildImpl(const std::vector<Entry>& entries, SameFn same, const void* sameData) {
  // A new table every build: starting a match stays one array read.
  std::unique_ptr<NodeId[]> first(new NodeId[kTableSize]());
  std::vector<Node> nodes(1);
  size_t maxDepth = 0;

  auto addChild = [&nodes](NodeId parent, char16_t c) {
    NodeId id = static_cast<NodeId>(nodes.size());
    nodes.emplace_back();
    nodes.back().depth = nodes[parent].depth + 1;
    auto& ch = nodes[parent].children;
    ch.insert(std::upper_bound(ch.begin(), ch.end(), Child{c, 0}, ByUnit), Child{c, id});
    SetRange(nodes[parent]);
    return id;
  };

  for (const Entry& e : entries) {
    if (e.path.empty()) continue;
    char16_t c0 = e.path[0];
    if (first[c0] == kNone) {
      // The root's children are listed from the table after the loop.
      NodeId id = static_cast<NodeId>(nodes.size());
      nodes.emplace_back();
      nodes.back().depth = 1;
      first[c0] = id;
    }
    NodeId n = first[c0];
    for (size_t i = 1; i < e.path.size(); ++i) {
      NodeId next = FindChild(nodes[n], e.path[i]);
      n = next != kNone ? next : addChild(n, e.path[i]);
    }
    Node& end = nodes[n];
    bool present = false;
    for (uint32_t item : end.items)
      if (same(sameData, item, e.item)) present = true;
    if (!present) end.items.push_back(e.item);
    end.isEnd = true;
    maxDepth = std::max(maxDepth, e.path.size());
  }
  for (size_t c = 0; c < kTableSize; ++c)
    if (first[c] != kNone) nodes[0].children.push_back(Child{static_cast<char16_t>(c), first[c]});
  SetRange(nodes[0]);

  // Suffix links, breadth first so that a node's link target (always
  // shallower) has its own link when the node needs it: the link of Y, reached
  // from X on c, is the transition on c of the nearest node of X's link chain
  // that has one, else the depth-1 node of c.
  std::vector<NodeId> link(nodes.size(), kNone);
  std::vector<NodeId> order;
  order.reserve(nodes.size());
  for (const Child& e : nodes[0].children) order.push_back(e.node);
  for (size_t k = 0; k < order.size(); ++k) {
    NodeId x = order[k];
    for (const Child& e : nodes[x].children) {
      NodeId g = kNone;
      for (NodeId f = link[x]; f != kNone && g == kNone; f = link[f]) g = FindChild(nodes[f], e.unit);
      if (g == kNone) g = first[e.unit];
      link[e.node] = g;
      order.push_back(e.node);
    }
  }

  // Merge each link target's words into the node, shallowest first: a target
  // is complete (its own chain merged) before any deeper node takes from it,
  // so one merge per node brings in the whole chain, nearest first.
  for (NodeId y : order) {
    NodeId t = link[y];
    nodes[y].link = t;
    if (t == kNone) continue;
    Node& n = nodes[y];
    const Node& target = nodes[t];
    if (target.isEnd) {
      n.isEnd = true;
      n.items.insert(n.items.end(), target.items.begin(), target.items.end());
    }
  }

  nodes_ = std::move(nodes);
  first_ = std::move(first);
  maxDepth_ = maxDepth;
}

}  // namespace kestrel::ui
