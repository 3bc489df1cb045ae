// The route search over grid-like node networks of 50 to 500 nodes (each
// node linked to its right and lower neighbours both ways, costs 1 to 4),
// from the first node to the last, beside a binary-heap search over the same
// links. Both report nanoseconds per search.
#include <benchmark/benchmark.h>

#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "battle/features/RouteGuide.h"

namespace kestrel::settings {
namespace {

// Times RouteSearch::FindPath against a hand-written Dijkstra search on identical networks.
// NetworkOf builds a Network once per size and keeps it, so both benchmarks search the same links
// for the same argument and the build stays outside the timed loops. The generator has a constant
// seed, so the costs repeat from run to run. The summed path costs go to DoNotOptimize, which
// keeps the searches from being dropped as unused.
struct Network {
  std::vector<RouteNode*> nodes;
  std::vector<engine::Ref<engine::GameObject>> objects;
  explicit Network(int n) {
    std::mt19937 random(11);
    for (int i = 0; i < n; ++i) {
      engine::Ref<engine::GameObject> go = engine::GameObject::Create("node");
      objects.push_back(go);
      nodes.push_back(go->AddComponent<RouteNode>().get());
    }
    const int width = 10;
    const auto link = [&](int a, int b) {
      // Drawn once per pair, so a link costs the same in both directions.
      const float cost = static_cast<float>(1 + random() % 4);
      nodes[a]->links.push_back({engine::Ref<RouteNode>(nodes[b]), {}, cost});
      nodes[b]->links.push_back({engine::Ref<RouteNode>(nodes[a]), {}, cost});
    };
    for (int i = 0; i < n; ++i) {
      // Rows are ten nodes wide: node 9 gets no right link because (9 + 1) % 10 is 0, while node 8
      // is linked to 9 and 18.
      if ((i + 1) % width != 0 && i + 1 < n) link(i, i + 1);
      if (i + width < n) link(i, i + width);
    }
  }
};

engine::Player& Player() {
  static engine::Player& player = *new engine::Player();
  return player;
}

Network& NetworkOf(int n) {
  Player();
  static auto& networks = *new std::unordered_map<int, Network*>();
  Network*& network = networks[n];
  if (!network) network = new Network(n);
  return *network;
}

void FindPath(benchmark::State& state) {
  Network& net = NetworkOf(static_cast<int>(state.range(0)));
  float total = 0;
  for (auto _ : state) {
    RouteSearch::FindPath(net.nodes.front(), net.nodes.back(), [&](const RouteLink& l) { total += l.cost; });
  }
  benchmark::DoNotOptimize(total);
}
BENCHMARK(FindPath)->Arg(50)->Arg(200)->Arg(500);

void FindPath_Baseline(benchmark::State& state) {
  Network& net = NetworkOf(static_cast<int>(state.range(0)));
  float total = 0;
  for (auto _ : state) {
    std::unordered_map<RouteNode*, float> best;
    std::unordered_map<RouteNode*, const RouteLink*> via;
    using Entry = std::pair<float, RouteNode*>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
    best[net.nodes.front()] = 0;
    heap.push({0, net.nodes.front()});
    while (!heap.empty()) {
      auto [cost, node] = heap.top();
      heap.pop();
      // A node is pushed again whenever a cheaper way to it turns up. If it was queued at 5 and
      // then at 4, the 4 is popped first and the 5 is dropped here.
      if (cost > best[node]) continue;
      // Costs are at least 1, so the last node's first pop already carries its lowest cost.
      if (node == net.nodes.back()) break;
      for (const RouteLink& link : node->links) {
        RouteNode* to = link.to.get();
        auto it = best.find(to);
        if (it == best.end() || cost + link.cost < it->second) {
          best[to] = cost + link.cost;
          via[to] = &link;
          heap.push({cost + link.cost, to});
        }
      }
    }
    total += best[net.nodes.back()];
  }
  benchmark::DoNotOptimize(total);
}
BENCHMARK(FindPath_Baseline)->Arg(50)->Arg(200)->Arg(500);

}  // namespace
}  // namespace kestrel::settings
