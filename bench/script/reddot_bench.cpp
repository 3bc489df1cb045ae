// Red-dot writes as the lobby screens make them: a leaf 10 levels deep (each
// level with a listener, so one write tells 10 paths), and one leaf among
// 1,000 siblings with a listener each (the parent sums 1,000 children per
// write). Baselines: the deep write as ten entries of a flat map of states
// with one callback per written path; the wide write as a hash lookup of the
// leaf, its callback, and the parent summed over the 1,000 sibling states.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/reddot/RedDotTree.h"

namespace {

using kestrel::script::RedDotState;
using kestrel::script::RedDotTree;

struct Flat {
  std::unordered_map<std::string, std::pair<RedDotState, std::function<void(const RedDotState&)>>> entries;
  void Set(const std::string& path, RedDotState s) {
    auto& e = entries[path];
    e.first = s;
    if (e.second) e.second(s);
  }
};

std::vector<std::string> DeepPaths() {
  std::vector<std::string> paths;
  std::string p;
  for (int i = 0; i < 10; ++i) {
    p += (i ? "." : "") + std::string("L") + std::to_string(i);
    paths.push_back(p);
  }
  return paths;
}

void DeepWrite(benchmark::State& state) {
  RedDotTree& tree = RedDotTree::GetInstance();
  tree.Reset();
  long heard = 0;
  std::vector<std::string> paths = DeepPaths();
  for (const std::string& p : paths) tree.AddListener(p, RedDotTree::Listener([&](const RedDotState&) { ++heard; }));
  tree.GetOrCreate(paths.back());
  int i = 0;
  for (auto _ : state) tree.SetState(paths.back(), true, ++i & 7);
  state.counters["notified"] = benchmark::Counter(static_cast<double>(heard) / static_cast<double>(state.iterations()));
  tree.Reset();
}

void DeepWrite_Baseline(benchmark::State& state) {
  Flat flat;
  long heard = 0;
  std::vector<std::string> paths = DeepPaths();
  for (const std::string& p : paths) flat.entries[p].second = [&](const RedDotState&) { ++heard; };
  int i = 0;
  for (auto _ : state) {
    // Ten entries written, as the tree tells ten paths.
    RedDotState s{true, ++i & 7};
    for (const std::string& p : paths) flat.Set(p, s);
  }
  benchmark::DoNotOptimize(heard);
}

void WideWrite(benchmark::State& state) {
  RedDotTree& tree = RedDotTree::GetInstance();
  tree.Reset();
  long heard = 0;
  std::vector<std::string> leaves;
  for (int i = 0; i < 1000; ++i) {
    leaves.push_back("Wide.N" + std::to_string(i));
    tree.GetOrCreate(leaves.back());
    tree.AddListener(leaves.back(), RedDotTree::Listener([&](const RedDotState&) { ++heard; }));
  }
  size_t k = 0;
  for (auto _ : state) {
    tree.SetState(leaves[k], (k & 1) != 0, 1);
    k = (k + 1) % leaves.size();
  }
  benchmark::DoNotOptimize(heard);
  tree.Reset();
}

// The same write by hand: the leaf found by its path, its state set and its
// callback told, then the parent's state summed again over its 1,000 children
// and the root's over its one child.
void WideWrite_Baseline(benchmark::State& state) {
  struct Leaf {
    RedDotState state;
    std::function<void(const RedDotState&)> callback;
  };
  std::unordered_map<std::string, size_t> index;
  std::vector<Leaf> children;
  RedDotState parent, root;
  long heard = 0;
  std::vector<std::string> leaves;
  for (int i = 0; i < 1000; ++i) {
    leaves.push_back("Wide.N" + std::to_string(i));
    index.emplace(leaves.back(), children.size());
    children.push_back(Leaf{{}, [&](const RedDotState&) { ++heard; }});
  }
  size_t k = 0;
  for (auto _ : state) {
    auto it = index.find(leaves[k]);
    if (it == index.end()) continue;
    Leaf& leaf = children[it->second];
    leaf.state = RedDotState{(k & 1) != 0, 1};
    if (leaf.callback) leaf.callback(leaf.state);
    RedDotState sum;
    uint32_t count = 0;
    for (const Leaf& c : children) {
      sum.Marked = sum.Marked || c.state.Marked;
      count += static_cast<uint32_t>(c.state.Count);
    }
    sum.Count = static_cast<int32_t>(count);
    parent = sum;
    root = parent;
    benchmark::DoNotOptimize(root);
    k = (k + 1) % leaves.size();
  }
  benchmark::DoNotOptimize(heard);
}

BENCHMARK(DeepWrite_Baseline);
BENCHMARK(DeepWrite);
BENCHMARK(WideWrite_Baseline);
BENCHMARK(WideWrite);

}  // namespace
