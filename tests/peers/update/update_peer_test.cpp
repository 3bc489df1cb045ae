/*
 * Tests UpdatePeer by fetching from it as a client would, with blocking web requests. Resources go
 * in first, PublishVersion follows, and the list and version files are then read back as YAML and
 * compared with what was put in. The last test covers byte ranges, faults set per file and the
 * request counts.
 */
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <string>

#include "engine/WebRequest.h"
#include "peers/UpdatePeer.h"

namespace kestrel::testing {
namespace {

using peers::UpdatePeer;

// Waits for the request to finish, so code and body can be read at once. An empty range sends no
// Range header at all.
std::shared_ptr<engine::WebRequest> Fetch(const std::string& url, const std::string& range = {}) {
  auto r = engine::WebRequest::Get(url);
  if (!range.empty()) r->SetRequestHeader("Range", range);
  r->SendBlocking();
  return r;
}

TEST(UpdatePeerTest, Md5MatchesTheReferenceVectors) {
  EXPECT_EQ(UpdatePeer::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(UpdatePeer::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // These 80 bytes do not fit one 64-byte MD5 block, so this vector also covers carrying the state
  // from block to block.
  EXPECT_EQ(UpdatePeer::Md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
            "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(UpdatePeerTest, PublishesAVersionFileAndAListOfHashedResources) {
  UpdatePeer peer;
  ASSERT_TRUE(peer.Start());
  // The returned hash is the resource's key: the list entry shows it and ResourceUrl builds the
  // download address from it.
  std::string hash = peer.AddResource("bundles", "ui.bundle", "bundle bytes");
  peer.AddResource("", "config.bin", "cfg");
  peer.PublishVersion(1, 2, 3, "beta");

  auto list = Fetch(peer.ListFileUrl());
  ASSERT_EQ(list->responseCode(), 200);
  YAML::Node entries = YAML::Load(list->downloadHandler()->text())["Entries"];
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["Name"].as<std::string>(), "ui.bundle");
  EXPECT_EQ(entries[0]["Folder"].as<std::string>(), "bundles");
  EXPECT_EQ(entries[0]["Hash"].as<std::string>(), hash);
  EXPECT_EQ(entries[0]["Size"].as<int64_t>(), 12);

  YAML::Node version = YAML::Load(Fetch(peer.VersionFileUrl())->downloadHandler()->text());
  EXPECT_EQ(version["Major"].as<int>(), 1);
  EXPECT_EQ(version["Minor"].as<int>(), 2);
  EXPECT_EQ(version["Patch"].as<int>(), 3);
  EXPECT_EQ(version["Channel"].as<std::string>(), "beta");
  // The hash is taken over the list text exactly as served, so any change to its formatting must
  // change ListHash as well.
  EXPECT_EQ(version["ListHash"].as<std::string>(), UpdatePeer::Md5Hex(list->downloadHandler()->text()));

  EXPECT_EQ(Fetch(peer.ResourceUrl(hash))->downloadHandler()->text(), "bundle bytes");
  EXPECT_EQ(Fetch(peer.Url("res/nothing"))->responseCode(), 404);
}

TEST(UpdatePeerTest, RangesAndFaultsOnDemand) {
  UpdatePeer peer;
  ASSERT_TRUE(peer.Start());
  peer.PutFile("f", "0123456789");
  struct Case {
    std::string range;
    int64_t code;
    std::string body;
  };
  // On the ten-byte file both ends of a range count: 2-4 gives three bytes, 7- runs to the end and
  // -2 means the last two. A range that starts past the end gives 416.
  for (const Case& c : {Case{"bytes=2-4", 206, "234"}, Case{"bytes=7-", 206, "789"}, Case{"bytes=-2", 206, "89"},
                        Case{"bytes=20-30", 416, ""}, Case{"", 200, "0123456789"}}) {
    SCOPED_TRACE(c.range);
    auto r = Fetch(peer.Url("f"), c.range);
    EXPECT_EQ(r->responseCode(), c.code);
    if (c.code != 416) {
      EXPECT_EQ(r->downloadHandler()->text(), c.body);
    }
  }

  peer.SetFault("f", UpdatePeer::Fault::IgnoreRange);
  auto whole = Fetch(peer.Url("f"), "bytes=2-4");
  EXPECT_EQ(whole->responseCode(), 200);
  EXPECT_EQ(whole->downloadHandler()->text(), "0123456789");

  peer.SetFault("f", UpdatePeer::Fault::WrongHash);
  EXPECT_NE(UpdatePeer::Md5Hex(Fetch(peer.Url("f"))->downloadHandler()->text()), UpdatePeer::Md5Hex("0123456789"));

  peer.SetFault("f", UpdatePeer::Fault::RedirectLoop);
  // A loop that never reaches a final answer shows up as a network error and not as a response
  // code.
  EXPECT_TRUE(Fetch(peer.Url("f"))->isNetworkError());

  peer.ClearFaults();
  // The fetches above also asked for this file, so the counts are cleared to leave just the next
  // request in them.
  peer.ResetCounts();
  Fetch(peer.Url("f"), "bytes=0-0");
  EXPECT_EQ(peer.RequestCount("f"), 1);
  EXPECT_EQ(peer.RangesSeen("f"), std::vector<std::string>{"bytes=0-0"});
}

}  // namespace
}  // namespace kestrel::testing
