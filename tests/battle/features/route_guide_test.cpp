// The route guide over hand-placed route nodes: the cheapest chain of links,
// its markers shown and hidden, the toggle, the followed character and the
// target's end; the search against a brute-force shortest path.

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>
#include <vector>

#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Player.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "battle/features/FeatureComponents.h"
#include "battle/features/RouteGuide.h"
#include "engine/SerializedAsset.h"
#include "support/LogCapture.h"

namespace kestrel::settings {
namespace {

// Builds small graphs of route nodes out of real game objects and checks the search on its own and
// the guide that draws its result. Node and Link make the objects, Path asks RouteSearch for the
// links between two nodes, and Guide makes a RouteGuide that looks character positions up in
// positions_. A guide test stores a position, calls Update to name the followed character and then
// ShowRoute; the outcome is read from GetTarget and from which markers are active. The last two
// tests take their nodes from a scene file and from a copied hierarchy instead, to check that
// links end at the right objects.
constexpr int kNodeLayer = 20;

// A target whose answers the test sets by hand. The guide is given its address, so a change to a
// field takes effect at the guide's next question.
struct Target final : IRouteTarget {
  engine::Vector3 at;
  bool active = true;
  bool reached = false;
  bool IsActive() const override { return active; }
  bool IsReachedFrom(const engine::Vector3&) const override { return reached; }
  engine::Vector3 GetPosition() const override { return at; }
};

class RouteGuideTest : public ::testing::Test {
 protected:
  // Ties the layer name the search uses to the number Node puts on its objects; the two have to
  // agree for nodes to be found by position.
  RouteGuideTest() { engine::LayerMask::SetLayerName(kNodeLayer, RouteSearch::kLayerName); }
  ~RouteGuideTest() override {
    // The destructor body runs before the members are destroyed, so player_ still exists while the
    // objects go, and no collider is left for the next test to hit.
    for (auto& o : objects_) engine::Object::DestroyImmediate(o.get());
  }
  /// A node at (x, 0, 0) with a collider on the node layer.
  RouteNode* Node(float x, const char* name = "node") {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
    go->SetLayer(kNodeLayer);
    go->transform()->SetPosition({x, 0, 0});
    // Nodes within a test stand at least 2 apart, so spheres of radius 0.4 do not overlap: the one
    // at 0 ends at 0.4 and the one at 2 begins at 1.6.
    go->AddComponent<engine::SphereCollider>()->SetRadius(0.4f);
    objects_.push_back(go);
    // Hands the new position to physics, so that a query finds the collider at x and not where the
    // object was created.
    engine::Physics::SyncTransforms();
    return go->AddComponent<RouteNode>().get();
  }
  // The link leads one way, from `from` to `to`; a way back needs a second call. The marker is
  // returned so that a test can watch it being shown and hidden.
  engine::Ref<engine::GameObject> Link(RouteNode* from, RouteNode* to, float cost = 1) {
    engine::Ref<engine::GameObject> marker = engine::GameObject::Create("marker");
    objects_.push_back(marker);
    from->links.push_back({engine::Ref<RouteNode>(to), marker, cost});
    return marker;
  }
  // The position callback returns false for an id missing from positions_ and leaves `out`
  // untouched. It reads the map through `this`, so positions added after the guide was made are
  // seen too.
  RouteGuide Guide() {
    return RouteGuide(
        [this](ecs::PackedId id, engine::Vector3& out) {
          auto it = positions_.find(id);
          if (it == positions_.end()) return false;
          out = it->second;
          return true;
        },
        [](ecs::PackedId) { return true; });
  }
  // Returns addresses of the links inside the nodes, which lets a test compare them with
  // &a->links[0]. An empty result alone does not tell a failed search from a route without links;
  // `found` does.
  static std::vector<const RouteLink*> Path(RouteNode* a, RouteNode* b, bool* found = nullptr) {
    std::vector<const RouteLink*> links;
    const bool ok = RouteSearch::FindPath(a, b, [&](const RouteLink& l) { links.push_back(&l); });
    if (found) *found = ok;
    return links;
  }

  // Declared first and so destroyed last, after the references in objects_ are released.
  engine::Player player_;
  std::vector<engine::Ref<engine::GameObject>> objects_;
  std::map<ecs::PackedId, engine::Vector3> positions_;
};

TEST_F(RouteGuideTest, AskingTwiceRemovesTheRouteAndOneNodeGivesAnEmptyOne) {
  RouteNode* a = Node(0);
  RouteNode* b = Node(2);
  engine::Ref<engine::GameObject> ab = Link(a, b);
  RouteGuide guide = Guide();
  positions_[ecs::PackedId(1)] = {0, 0, 0};
  // The route starts at the followed character, so the guide has to be told who that is before a
  // route is requested.
  guide.Update(ecs::PackedId(1));
  Target far;
  far.at = {2, 0, 0};
  guide.ShowRoute(&far);
  EXPECT_EQ(guide.GetTarget(), &far);
  EXPECT_TRUE(ab->activeSelf());
  guide.ShowRoute(&far);
  EXPECT_EQ(guide.GetTarget(), nullptr) << "a second request takes the route away";
  EXPECT_FALSE(ab->activeSelf());

  Target near;
  // 0.1 lies inside the 0.4 sphere of the node at 0, where the character stands as well.
  near.at = {0.1f, 0, 0};
  guide.ShowRoute(&near);
  EXPECT_EQ(guide.GetTarget(), &near);
  EXPECT_FALSE(ab->activeSelf()) << "start and end in one node: no link to show";
}

TEST_F(RouteGuideTest, EqualCostsExpandTheEarlierAndACheaperLaterPathWins) {
  RouteNode* a = Node(0);
  RouteNode* b = Node(2);
  RouteNode* c = Node(4);
  RouteNode* d = Node(6);
  // Two ways from a to d, both costing 1 + 1 = 2. The link to b is added before the link to c, and
  // that order decides the tie.
  Link(a, b);
  Link(a, c);
  Link(b, d);
  Link(c, d);
  std::vector<const RouteLink*> path = Path(a, d);
  ASSERT_EQ(path.size(), 2u);
  EXPECT_EQ(path[0], &b->links[0]) << "the links arrive end first, through the earlier of two equal ways";
  EXPECT_EQ(path[1], &a->links[0]);

  RouteNode* e = Node(8);
  RouteNode* f = Node(10);
  RouteNode* g = Node(12);
  // The direct link reaches g at cost 5; the detour through f costs 1 + 1 = 2 and has to replace
  // that first result although it uses more links.
  Link(e, g, 5);  // found first, dear
  Link(e, f, 1);
  Link(f, g, 1);
  path = Path(e, g);
  ASSERT_EQ(path.size(), 2u);
  EXPECT_EQ(path[0], &f->links[0]) << "updated in place to the cheaper way";
  EXPECT_EQ(path[1], &e->links[1]);
}

TEST_F(RouteGuideTest, NoPathLogsBothNodesAndKeepsTheOldRoute) {
  RouteNode* a = Node(0, "start");
  RouteNode* b = Node(2, "middle");
  // Has a collider but no links, so the target's position resolves to a node and it is the search
  // that fails.
  Node(4, "island");
  engine::Ref<engine::GameObject> ab = Link(a, b);
  RouteGuide guide = Guide();
  positions_[ecs::PackedId(1)] = {0, 0, 0};
  guide.Update(ecs::PackedId(1));
  Target mid, island;
  mid.at = {2, 0, 0};
  island.at = {4, 0, 0};
  guide.ShowRoute(&mid);
  // Started after the successful request, so the log holds just what the failing one writes.
  kestrel::testing::LogCapture log;
  guide.ShowRoute(&island);
  EXPECT_TRUE(log.Contains("start") && log.Contains("island")) << log.Dump();
  EXPECT_EQ(guide.GetTarget(), &mid) << "the old route stays";
  EXPECT_TRUE(ab->activeSelf());
  bool found = true;
  Path(nullptr, b, &found);
  EXPECT_FALSE(found);
}

TEST_F(RouteGuideTest, AnotherFollowedCharacterSwapsTheMarkersAndAReachedTargetEndsTheRoute) {
  RouteNode* a = Node(0);
  RouteNode* b = Node(2);
  RouteNode* c = Node(4);
  engine::Ref<engine::GameObject> ab = Link(a, b);
  // Links are one way, so the character standing at c needs a link of its own into b.
  engine::Ref<engine::GameObject> cb = Link(c, b);
  RouteGuide guide = Guide();
  positions_[ecs::PackedId(1)] = {0, 0, 0};
  positions_[ecs::PackedId(2)] = {4, 0, 0};
  Target t;
  t.at = {2, 0, 0};
  guide.Update(ecs::PackedId(1));
  guide.ShowRoute(&t);
  guide.Update(ecs::PackedId(2));
  // The same target as before, yet not a toggle: routes are kept per character, and character 2
  // has none so far.
  guide.ShowRoute(&t);
  EXPECT_FALSE(ab->activeSelf()) << "the first character's route is kept hidden";
  EXPECT_TRUE(cb->activeSelf());
  guide.Update(ecs::PackedId(1));
  EXPECT_TRUE(ab->activeSelf());
  EXPECT_FALSE(cb->activeSelf());
  // A repeated Update for the same character must leave its route alone.
  guide.Update(ecs::PackedId(1));
  EXPECT_EQ(guide.GetTarget(), &t);
  t.reached = true;
  // Arrival is noticed in Update, so the route ends here and not when the flag is set.
  guide.Update(ecs::PackedId(1));
  EXPECT_EQ(guide.GetTarget(), nullptr);
  EXPECT_FALSE(ab->activeSelf());
  guide.SetRouteVisible(ecs::PackedId(2), true);
  EXPECT_TRUE(cb->activeSelf()) << "the other character's route stays";
}

TEST_F(RouteGuideTest, RandomGraphsMatchTheBruteForceShortestPaths) {
  // A fixed seed gives the same graphs in each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const int n = 12;
    std::vector<RouteNode*> nodes;
    // Nodes of earlier rounds stay in the scene until teardown. Each round moves on by 40 while
    // its nodes span 22: round 0 covers 100 to 122, round 1 covers 140 to 162.
    for (int i = 0; i < n; ++i) nodes.push_back(Node(static_cast<float>(100 + round * 40 + i * 2)));
    std::vector<std::vector<float>> cost(n, std::vector<float>(n, std::numeric_limits<float>::infinity()));
    for (int e = 0; e < 30; ++e) {
      // i and j may be equal and a pair may be drawn twice, so self links and parallel links are
      // part of the test.
      const int i = static_cast<int>(random() % n), j = static_cast<int>(random() % n);
      const float w = static_cast<float>(1 + random() % 9);
      Link(nodes[i], nodes[j], w);
      // Of parallel links the cheapest counts, as it must for the search.
      cost[i][j] = std::min(cost[i][j], w);
    }
    // Set after the links are drawn, so a self link cannot make staying in place cost anything.
    for (int i = 0; i < n; ++i) cost[i][i] = 0;
    // Floyd-Warshall: k must be the outermost loop, since each pass allows one more node as a stop
    // between i and j. Infinity plus anything here stays infinity, so unreachable pairs remain so.
    for (int k = 0; k < n; ++k)
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) cost[i][j] = std::min(cost[i][j], cost[i][k] + cost[k][j]);
    for (int j = 1; j < n; ++j) {
      bool found = false;
      std::vector<const RouteLink*> path = Path(nodes[0], nodes[j], &found);
      ASSERT_EQ(found, cost[0][j] < std::numeric_limits<float>::infinity()) << j;
      float total = 0;
      for (const RouteLink* link : path) total += link->cost;
      // Totals are compared and not the links, because several paths can share the lowest cost.
      // The costs are small whole numbers, which float adds exactly.
      if (found) EXPECT_FLOAT_EQ(total, cost[0][j]) << j;
      if (found && !path.empty()) EXPECT_EQ(path.front()->to.get(), nodes[j]) << "end first";
    }
  }
}


// A scene file's nodes: each link names the node it leads to and its marker by path; the markers start
// hidden, the cost is read, a link to nothing is logged and leads nowhere.
TEST_F(RouteGuideTest, NodesReadFromAFileLinkByPathAndHideTheirMarkers) {
  // The file names its components by type, so the types must be registered before it is
  // instantiated.
  RegisterFeatureComponents();
  engine::RegisterPhysicsComponents();
  auto scene = engine::SerializedAsset::Parse(R"({"kind": "scene", "name": "routes", "objects": [
    {"name": "Routes", "children": [
      {"name": "A", "components": [{"type": "RouteNode", "fields": {"Links": [
        {"To": "../B", "Marker": "Marker", "Cost": 2.5}, {"To": "../Nowhere"}]}}],
       "children": [{"name": "Marker"}]},
      {"name": "B", "components": [{"type": "RouteNode", "fields": {"Links": []}}]}]}]})",
                                              "routes.scene");
  ASSERT_NE(scene, nullptr);
  std::vector<engine::Ref<engine::GameObject>> roots;
  {
    kestrel::testing::LogCapture log;
    roots = scene->Instantiate();
    EXPECT_NE(log.Dump().find("no route node at '../Nowhere'"), std::string::npos) << log.Dump();
    // B stands after A in the file, so this also shows that a link may name a node that comes
    // later.
    EXPECT_EQ(log.Dump().find("'../B'"), std::string::npos) << log.Dump();
  }
  for (auto& r : roots) objects_.push_back(r);
  ASSERT_EQ(roots.size(), 1u);
  engine::Ref<RouteNode> a = engine::GameObject::Find("Routes/A")->GetComponent<RouteNode>();
  engine::Ref<RouteNode> b = engine::GameObject::Find("Routes/B")->GetComponent<RouteNode>();
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  // The broken link keeps its place with an empty `to`, so the indices still match the file.
  ASSERT_EQ(a->links.size(), 2u);
  EXPECT_EQ(a->links[0].to, b);
  EXPECT_FLOAT_EQ(a->links[0].cost, 2.5f);
  ASSERT_TRUE(a->links[0].marker);
  EXPECT_FALSE(a->links[0].marker->activeSelf()) << "a route shows it only while it uses the link";
  EXPECT_FALSE(a->links[1].to);
}

// A route network in a prefab: each copy's nodes lead through the copy's own nodes and markers.
TEST_F(RouteGuideTest, ACopiedNetworkLinksItsOwnNodesAndMarkers) {
  RegisterFeatureComponents();
  engine::RegisterPhysicsComponents();  // a copy takes only the components whose types are registered
  engine::Ref<engine::GameObject> root = engine::GameObject::Create("Network");
  objects_.push_back(root);
  RouteNode* a = Node(0, "A");
  RouteNode* b = Node(2, "B");
  a->gameObject()->transform()->SetParent(root->transform(), false);
  b->gameObject()->transform()->SetParent(root->transform(), false);
  engine::Ref<engine::GameObject> marker = Link(a, b);
  marker->transform()->SetParent(a->gameObject()->transform(), false);

  engine::Ref<engine::GameObject> copy = engine::Object::Instantiate(root);
  objects_.push_back(copy);
  // Moves the copy 10 away from the original; without this both networks' colliders would share
  // the same places and FindNode could return an original node.
  copy->transform()->SetPosition({0, 0, 10});
  engine::Physics::SyncTransforms();
  RouteNode* copyA = RouteSearch::FindNode({0, 0, 10});
  RouteNode* copyB = RouteSearch::FindNode({2, 0, 10});
  ASSERT_NE(copyA, nullptr);
  ASSERT_NE(copyB, nullptr);
  ASSERT_NE(copyA, a);
  ASSERT_EQ(copyA->links.size(), 1u);
  EXPECT_EQ(copyA->links[0].to.get(), copyB);
  ASSERT_TRUE(copyA->links[0].marker);
  EXPECT_NE(copyA->links[0].marker, marker);
  EXPECT_TRUE(copyA->links[0].marker->transform()->IsChildOf(copy->transform()));
  bool found = false;
  EXPECT_EQ(Path(copyA, copyB, &found).size(), 1u);
  EXPECT_TRUE(found);
  EXPECT_EQ(a->links[0].to.get(), b) << "the original keeps its own links";
}

}  // namespace
}  // namespace kestrel::settings
