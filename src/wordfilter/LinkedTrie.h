#pragma once
// The word store the searches share: a trie with one node per prefix of a
// listed word, a 65,536-entry table giving the depth-1 node of every unit in
// one step, and suffix links whose words are merged into each node at build
// time. A transition is the node's own or, failing that, the first along its
// link chain (transitions are not copied down the chains: that would make the
// store grow faster than the list); with none, a search restarts at the
// depth-1 node of the unit. A node's words are every listed word that ends
// there, the longest (its own) first.
//
// Nodes live in one array, breadth first, and refer to each other by index
// (0 is the root, never a depth-1 node, so 0 also means "no node"). A node's
// children are one sorted run of a shared array and its words one run of a
// shared pool: a build allocates a handful of arrays, not two per node. The
// lowest and highest child unit are kept apart so that a unit outside that
// range is refused by two comparisons.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::ui {

class LinkedTrie {
 public:
  using NodeId = uint32_t;
  static constexpr NodeId kNone = 0;
  static constexpr size_t kTableSize = 65536;

  struct Child {
    char16_t unit;
    NodeId node;
  };

  struct Node {
    bool isEnd = false;
    /// Items (indexes into the build's list) that end here: own first, then
    /// those of the link chain, longest first.
    std::span<const uint32_t> items;
    uint32_t firstChild = 0;  // the run of children, sorted by unit
    uint32_t childCount = 0;
    uint32_t minChar = 0xFFFFFFFFu;
    uint32_t maxChar = 0;
    uint32_t depth = 0;
    NodeId link = kNone;  // the longest proper suffix in the trie (none: the root)
  };

  /// One entry of a build: the units walked and the item reported.
  struct Entry {
    std::u16string_view path;
    uint32_t item;
  };

  LinkedTrie();

  /// Replaces the trie. Empty paths are skipped; an item is added to its end
  /// node unless `sameItem` says the node already holds an equal one.
  template <class Same>
  void Build(const std::vector<Entry>& entries, Same sameItem) {
    BuildImpl(entries, [](const void* f, uint32_t a, uint32_t b) { return (*static_cast<const Same*>(f))(a, b); },
              &sameItem);
  }

  /// The depth-1 node of unit c, or null.
  const Node* First(char16_t c) const { return At(first_[c]); }
  /// The transition of n on c (its own, else the nearest along its link chain), or null.
  const Node* Next(const Node& n, char16_t c) const {
    for (const Node* m = &n; m; m = At(m->link)) {
      if (c < m->minChar || c > m->maxChar) continue;
      if (NodeId id = FindChild(*m, c); id != kNone) return &nodes_[id];
    }
    return nullptr;
  }
  const Node& Root() const { return nodes_[0]; }
  size_t NodeCount() const { return nodes_.size(); }
  /// Transitions held by all nodes, for memory figures.
  size_t TransitionCount() const { return children_.size(); }
  /// The longest path built.
  size_t MaxDepth() const { return maxDepth_; }

 private:
  using SameFn = bool (*)(const void*, uint32_t, uint32_t);
  void BuildImpl(const std::vector<Entry>& entries, SameFn same, const void* sameData);
  const Node* At(NodeId id) const { return id == kNone ? nullptr : &nodes_[id]; }
  static NodeId FindChild(const Child* children, const Node& n, char16_t c);
  NodeId FindChild(const Node& n, char16_t c) const { return FindChild(children_.data(), n, c); }

  std::vector<Node> nodes_;
  std::vector<Child> children_;
  std::vector<uint32_t> items_;  // what the nodes' item spans look at
  std::unique_ptr<NodeId[]> first_;
  size_t maxDepth_ = 0;
};

}  // namespace kestrel::ui
