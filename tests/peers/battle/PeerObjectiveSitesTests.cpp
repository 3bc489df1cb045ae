// The objective mode's server side: the sites read from the scene prefab the client loads, the round's
// active sites and quiet states, and the site holding a device put down.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "peers/PeerObjectiveSites.h"
#include "support/TempDir.h"

namespace kestrel::peers {
namespace {

std::string ObjectivePrefab() {
  return (kestrel::testing::SourceDir() / "data/bundles/battle/Scenes/Scene_objective_depot.prefab").string();
}

template <class M>
const M* As(const PeerPlayers::Messages& out, size_t i) {
  return i < out.size() ? dynamic_cast<const M*>(out[i].get()) : nullptr;
}

TEST(PeerObjectiveSites, TheSamplePrefabsSitesAreTheBoxesOfTheirColliders) {
  std::string error;
  const auto sites = PeerObjectiveSites::FromPrefabFile(ObjectivePrefab(), error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(sites.size(), 3u);
  EXPECT_EQ(sites[0].id, 1u);
  EXPECT_EQ(sites[0].name, "Alpha");
  EXPECT_FLOAT_EQ(sites[0].min.z, 0.0f);
  EXPECT_FLOAT_EQ(sites[0].max.z, 3.0f);
  EXPECT_FLOAT_EQ(sites[0].min.y, 0.0f);
  const PeerObjectiveSites server(sites);
  // The spot in front of the client's spawn where the device goes down.
  EXPECT_EQ(server.SiteAt({0, 0.2f, 1.6f}), 1u);
  EXPECT_EQ(server.SiteAt({0, 0.2f, -0.3f}), 0u);
}

TEST(PeerObjectiveSites, AFileItCannotReadGivesNoSitesAndSaysWhy) {
  kestrel::testing::TempDir dir;
  const auto prefab = [](const std::string& root) { return R"({"kind": "prefab", "root": )" + root + "}"; };
  const std::string site = R"({"type": "ObjectiveSite", "fields": {"SiteId": 4, "Name": "Delta"}})";
  const std::string box = R"({"type": "BoxCollider", "fields": {"size": [2, 2, 2]}})";
  const std::pair<const char*, std::string> files[] = {
      {"not JSON", "{\"root\": {"},
      {"no root", R"({"kind": "prefab"})"},
      {"no site", prefab(R"({"name": "r"})")},
      {"a site without a box", prefab(R"({"name": "r", "children": [{"name": "S", "components": [)" + site + "]}]}")},
      {"a turned site",
       prefab(R"({"name": "r", "children": [{"name": "S", "rotation": [0, 90, 0], "components": [)" + site + ", " + box +
              "]}]}")},
      {"a site of id 0", prefab(R"({"name": "r", "components": [{"type": "ObjectiveSite", "fields": {"SiteId": 0}}, )" +
                                box + "]}")},
      {"a box of two numbers",
       prefab(R"({"name": "r", "components": [)" + site + R"(, {"type": "BoxCollider", "fields": {"size": [1, 2]}}]})")},
  };
  for (const auto& [what, text] : files) {
    const std::string path = (dir.path() / "bad.prefab").string();
    std::ofstream(path, std::ios::trunc) << text;
    std::string error;
    EXPECT_TRUE(PeerObjectiveSites::FromPrefabFile(path, error).empty()) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
  // A nested site adds up its parents' positions and its box's centre.
  const std::string path = (dir.path() / "good.prefab").string();
  std::ofstream(path, std::ios::trunc)
      << prefab(R"({"name": "r", "position": [1, 0, 1], "children": [{"name": "S", "position": [2, 0, 3], "components": [)" +
                site + R"(, {"type": "BoxCollider", "fields": {"size": [2, 2, 2], "center": [0, 1, 0]}}]}]})");
  std::string error;
  const auto sites = PeerObjectiveSites::FromPrefabFile(path, error);
  ASSERT_EQ(sites.size(), 1u) << error;
  EXPECT_FLOAT_EQ(sites[0].min.x, 2.0f);
  EXPECT_FLOAT_EQ(sites[0].max.z, 5.0f);
  EXPECT_FLOAT_EQ(sites[0].min.y, 0.0f);
  EXPECT_TRUE(PeerObjectiveSites::FromPrefabFile((dir.path() / "absent.prefab").string(), error).empty());
  EXPECT_FALSE(error.empty());
}

TEST(PeerObjectiveSites, ARoundNamesItsActiveSitesAndADevicePutDownInOneMakesItTheSiteHoldingIt) {
  PeerObjectiveSites server({{7, "Alpha", {0, 0, 0}, {2, 2, 2}}, {8, "Bravo", {5, 0, 5}, {7, 2, 7}},
                             {9, "Alpha Store", {10, 0, 0}, {12, 2, 2}}});
  PeerPlayers::Messages out = server.RoundPlay();
  // The first two sites active in the prefab's order, then every site's state quietly.
  ASSERT_EQ(out.size(), 4u);
  const auto* active = As<net::BattleMessage652>(out, 0);
  ASSERT_NE(active, nullptr);
  ASSERT_EQ(active->Data.Field1.GetCount(), 2);
  EXPECT_EQ(active->Data.Field1.GetItem(0).value, 7u);
  EXPECT_EQ(active->Data.Field1.GetItem(1).value, 8u);
  for (size_t i = 1; i < 4; ++i) {
    const auto* state = As<net::BattleMessage651>(out, i);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->Data.Field1.value, 0);
    EXPECT_TRUE(state->Data.Field3.value);
  }
  // Put down in the second site: it holds the device and is announced with the placer's state.
  out = server.DevicePlaced({6, 1, 6}, 3);
  ASSERT_EQ(out.size(), 2u);
  ASSERT_NE(As<net::BattleMessage661>(out, 0), nullptr);
  EXPECT_EQ(As<net::BattleMessage661>(out, 0)->Data.Field1.value, 8u);
  const auto* announced = As<net::BattleMessage651>(out, 1);
  ASSERT_NE(announced, nullptr);
  EXPECT_EQ(announced->Data.Field1.value, 3);
  EXPECT_EQ(announced->Data.Field2.value, 8u);
  EXPECT_FALSE(announced->Data.Field3.value);
  EXPECT_TRUE(server.HoldsInActiveSite());
  // Put down outside every site, then taken up: no site holds it, said once.
  out = server.DevicePlaced({20, 0, 20}, 3);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(As<net::BattleMessage661>(out, 0)->Data.Field1.value, 0u);
  EXPECT_TRUE(server.DeviceTaken().empty());
  EXPECT_FALSE(server.HoldsInActiveSite());
  // The inactive third site holds a device, but not in an active site.
  server.DevicePlaced({11, 1, 1}, 3);
  EXPECT_FALSE(server.HoldsInActiveSite());
  // The next round starts with no site holding it.
  server.DevicePlaced({1, 1, 1}, 3);
  out = server.RoundPlay();
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(As<net::BattleMessage661>(out, 4)->Data.Field1.value, 0u);
  const PeerObjectiveSites::Counts& counts = server.GetCounts();
  EXPECT_EQ(counts.roundsNamed, 2);
  EXPECT_EQ(counts.states, 9);
  EXPECT_EQ(counts.announced, 3);
  EXPECT_EQ(counts.held, 5);
  EXPECT_EQ(counts.lastHolding, 0u);
}

}  // namespace
}  // namespace kestrel::peers
