#include "wordfilter/LinkedTrie.h"

#include <algorithm>

namespace kestrel::ui {

LinkedTrie::LinkedTrie() : nodes_(1), first_(new NodeId[kTableSize]()) {}

LinkedTrie::NodeId LinkedTrie::FindChild(const Child* children, const Node& n, char16_t c) {
  const Child* begin = children + n.firstChild;
  const Child* end = begin + n.childCount;
  if (n.childCount <= 8) {
    for (const Child* e = begin; e != end; ++e)
      if (e->unit == c) return e->node;
    return kNone;
  }
  // Halving without a branch on the comparison: a node's units are as likely
  // either side of any probe, so a branching search pays a mispredicted jump
  // at most steps, and the fan-out of a node grows with the list.
  const Child* base = begin;
  for (size_t len = n.childCount; len > 1;) {
    const size_t half = len / 2;
    base = base[half].unit <= c ? base + half : base;
    len -= half;
  }
  return base->unit == c ? base->node : kNone;
}

void LinkedTrie::BuildImpl(const std::vector<Entry>& entries, SameFn same, const void* sameData) {
  // A new table every build: starting a match stays one array read.
  std::unique_ptr<NodeId[]> first(new NodeId[kTableSize]());
  size_t maxDepth = 0;

  // The paths in order (equal ones in list order): the entries below a node
  // are then one run, those that end at it first, and its children are made
  // together, in unit order.
  // Sorted by value (an index per entry would send every comparison through
  // the list); the list position keeps equal paths in list order.
  struct Sorted {
    uint64_t head;  // the first four units, high first, zero past the end
    std::u16string_view path;
    uint32_t item;
    uint32_t at;
  };
  std::vector<Sorted> sorted;
  sorted.reserve(entries.size());
  size_t units = 0;
  for (uint32_t i = 0; i < entries.size(); ++i) {
    const std::u16string_view path = entries[i].path;
    if (path.empty()) continue;
    uint64_t head = 0;
    for (size_t k = 0; k < 4; ++k) head = head << 16 | (k < path.size() ? path[k] : 0u);
    sorted.push_back(Sorted{head, path, entries[i].item, i});
    units += path.size();
  }
  // The heads decide most comparisons without reading the words: padding
  // with the lowest unit keeps a shorter path before its extensions.
  std::sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) {
    if (a.head != b.head) return a.head < b.head;
    const int c = a.path.compare(b.path);
    return c != 0 ? c < 0 : a.at < b.at;
  });
  // The paths copied out in sorted order: each depth of the walk below then
  // reads them front to back instead of jumping about the caller's strings.
  std::u16string pool;
  pool.reserve(units);
  for (const Sorted& e : sorted) pool.append(e.path);
  // Each path adds a node per unit beyond what it shares with the one before
  // it, so the arrays are sized exactly once and never copied to shrink.
  size_t made = 0;
  std::u16string_view previous;
  for (size_t k = 0, at = 0; k < sorted.size(); ++k) {
    const std::u16string_view path = std::u16string_view(pool).substr(at, sorted[k].path.size());
    size_t shared = 0;
    while (shared < path.size() && shared < previous.size() && path[shared] == previous[shared]) ++shared;
    made += path.size() - shared;
    sorted[k].path = previous = path;
    at += path.size();
  }

  struct Span {
    uint32_t begin = 0, end = 0;
  };
  // Room for exactly the nodes the list makes: the arrays never grow by copying.
  std::vector<Node> nodes(1);
  nodes.reserve(made + 1);
  std::vector<Span> below(1, Span{0, static_cast<uint32_t>(sorted.size())});  // a node's run of `sorted`
  below.reserve(made + 1);
  std::vector<Child> children;
  children.reserve(made);
  std::vector<uint32_t> own;  // each node's own items, node by node
  own.reserve(sorted.size());
  std::vector<Span> ownOf(1);
  ownOf.reserve(made + 1);
  // Breadth first: a node's children get the next ids and the next run of `children`.
  for (NodeId x = 0; x < nodes.size(); ++x) {
    const size_t depth = nodes[x].depth;
    uint32_t k = below[x].begin;
    const uint32_t end = below[x].end;
    ownOf[x].begin = static_cast<uint32_t>(own.size());
    for (; k < end && sorted[k].path.size() == depth; ++k) {
      const uint32_t item = sorted[k].item;
      bool present = false;
      for (uint32_t i = ownOf[x].begin; i < own.size() && !present; ++i) present = same(sameData, own[i], item);
      if (!present) own.push_back(item);
      nodes[x].isEnd = true;
      maxDepth = std::max(maxDepth, depth);
    }
    ownOf[x].end = static_cast<uint32_t>(own.size());
    nodes[x].firstChild = static_cast<uint32_t>(children.size());
    while (k < end) {
      const char16_t c = sorted[k].path[depth];
      uint32_t groupEnd = k + 1;
      while (groupEnd < end && sorted[groupEnd].path[depth] == c) ++groupEnd;
      const auto id = static_cast<NodeId>(nodes.size());
      children.push_back(Child{c, id});
      Node child;
      child.depth = static_cast<uint32_t>(depth + 1);
      nodes.push_back(child);
      below.push_back(Span{k, groupEnd});
      ownOf.emplace_back();
      if (x == 0) first[c] = id;
      k = groupEnd;
    }
    Node& n = nodes[x];
    n.childCount = static_cast<uint32_t>(children.size()) - n.firstChild;
    if (n.childCount > 0) {
      n.minChar = children[n.firstChild].unit;
      n.maxChar = children[n.firstChild + n.childCount - 1].unit;
    }
  }

  // Suffix links in id order, which is breadth first, so a node's link target
  // (always shallower) has its own link when the node needs it: the link of
  // Y, reached from X on c, is the transition on c of the nearest node of X's
  // link chain that has one, else the depth-1 node of c.
  for (NodeId x = 1; x < nodes.size(); ++x) {
    const Node& nx = nodes[x];
    for (uint32_t i = nx.firstChild; i < nx.firstChild + nx.childCount; ++i) {
      const Child& e = children[i];
      NodeId g = kNone;
      for (NodeId f = nx.link; f != kNone && g == kNone; f = nodes[f].link) {
        const Node& nf = nodes[f];
        if (e.unit >= nf.minChar && e.unit <= nf.maxChar) g = FindChild(children.data(), nf, e.unit);
      }
      if (g == kNone) g = first[e.unit];
      nodes[e.node].link = g;
    }
  }

  // Each node's words: its own, then its link target's, merged shallowest
  // first: a target is complete (its own chain merged) before any deeper node
  // takes from it, so one merge per node brings in the whole chain, nearest first.
  std::vector<uint32_t> items;
  items.reserve(own.size());
  std::vector<Span> itemsOf(nodes.size());
  for (NodeId y = 1; y < nodes.size(); ++y) {
    Node& n = nodes[y];
    itemsOf[y].begin = static_cast<uint32_t>(items.size());
    items.insert(items.end(), own.begin() + ownOf[y].begin, own.begin() + ownOf[y].end);
    const NodeId t = n.link;
    if (t != kNone && nodes[t].isEnd) {
      n.isEnd = true;
      for (uint32_t i = itemsOf[t].begin; i < itemsOf[t].end; ++i) {
        const uint32_t item = items[i];
        items.push_back(item);
      }
    }
    itemsOf[y].end = static_cast<uint32_t>(items.size());
  }
  for (NodeId y = 1; y < nodes.size(); ++y) {
    nodes[y].items = std::span<const uint32_t>(items.data() + itemsOf[y].begin, itemsOf[y].end - itemsOf[y].begin);
  }

  nodes_ = std::move(nodes);
  children_ = std::move(children);
  items_ = std::move(items);
  first_ = std::move(first);
  maxDepth_ = maxDepth;
}

}  // namespace kestrel::ui
