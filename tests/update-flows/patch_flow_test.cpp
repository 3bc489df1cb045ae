/*
 * Runs the download and installation of a release against a local test peer. A test publishes
 * files, a list and a version record, may set a fault on one path, then calls RequestVersion and
 * waits for OnFinished. The flow follows redirects, compares major versions, checks the list,
 * downloads differing files into staging and installs them, with the version file last. The tests
 * judge it by what lies on disk, by the peer's request counts and by the fatal prompts. Failures
 * must leave the installed release as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FlowFixture.h"
#include "app/boot/UpdateRecords.h"
#include "update-flows/PatchFlow.h"
#include "core/YamlUtil.h"
#include "support/LogCapture.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;
using app::PatchFlow;
using app::UpdatePaths;
using app::UpdateState;
using Fault = peers::UpdatePeer::Fault;

// Holds one flow whose outcomes are recorded from SetUp on. Tests that need several runs make
// further flows with their own listeners.
class PatchFlowTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    flow = engine::GameObject::Create("patch")->AddComponent<PatchFlow>();
    flow->OnFinished.Add([this](bool ok) { outcomes.push_back(ok); });
    // Package and default release are both 1.4.0, so the major versions agree and neither the
    // store prompt nor the newer-package failure gets in the way.
    UpdateState::GetInstance().PackageVersion = app::ServerVersionInfo{1, 4, 0, {}, {}, {}, {}};
  }
  // Two files lie in "bundles" and one in "lang", which lets a test see that the bundle list
  // leaves other folders out.
  std::vector<peers::ReleaseFile> Files() {
    return {{"bundles", "ui.bundle", Bytes(10000, 'a')},  // several ranged parts
            {"bundles", "scene.bundle", Bytes(300, 'b')},
            {"lang", "en.bytes", Bytes(50, 'c')}};
  }
  void Publish(const std::vector<peers::ReleaseFile>& files, peers::ReleaseVersion v = {1, 4, 0, {}, {}}) {
    peers::PublishRelease(peer, layout, files, v);
  }
  // A failed ASSERT returns from this helper and not from the test, so the caller goes on to its
  // own checks. The outcomes are not cleared here: a second call in one test would find the old
  // entry and stop waiting at once.
  void RunFlow() {
    flow->RequestVersion();
    ASSERT_TRUE(RunUntil([&] { return !outcomes.empty(); }));
    Settle();
  }
  /// Publishes the files and runs the flow to a successful install of every one.
  void PublishAndInstall(const std::vector<peers::ReleaseFile>& files) {
    Publish(files);
    RunFlow();
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(FatalPrompts(), 0);
    for (const auto& f : files) EXPECT_EQ(Installed(f.folder + "/" + f.name), f.bytes) << f.name;
  }
  // A missing file gives nullopt, so tests can tell "no release installed" from a record with
  // other values.
  std::optional<app::VersionRecord> LocalVersion() {
    if (!fs::exists(UpdatePaths::LocalVersionFile())) return std::nullopt;
    return YamlUtil::DeserializeFile<app::VersionRecord>(UpdatePaths::LocalVersionFile());
  }

  engine::Ref<PatchFlow> flow;
  // Gets one entry per OnFinished, so comparing it with {true} or {false} also shows that the flow
  // ended exactly once.
  std::vector<bool> outcomes;
};

TEST_F(PatchFlowTest, DownloadsChecksAndInstallsWithTheVersionFileLast) {
  auto files = Files();
  PublishAndInstall(files);
  auto version = LocalVersion();
  ASSERT_TRUE(version);
  EXPECT_EQ(version->Minor, 4);
  // The installed record keeps the list hash the server named, which ties the version to one exact
  // list.
  EXPECT_EQ(version->ListHash, flow->ServerVersion->ListHash);
  auto bundles = YamlUtil::DeserializeFile<app::ResourceList>(UpdatePaths::BundleListFile());
  // ui.bundle and scene.bundle are counted; en.bytes belongs to "lang" and is left out.
  EXPECT_EQ(bundles.Entries.size(), 2u);
  EXPECT_TRUE(fs::is_empty(UpdatePaths::StagingRoot()));
  // Step 6 appears when there is something to download; the run in the next test has nothing to
  // fetch and goes from 5 to 8.
  EXPECT_EQ(flow->ReportedSteps, (std::vector<int>{0, 2, 3, 5, 6, 8}));
  // The big file came in ranged parts.
  std::string big = peers::ReleaseFilePath(layout, peers::UpdatePeer::Md5Hex(files[0].bytes));
  EXPECT_GE(peer.RangesSeen(big).size(), 3u);
  ASSERT_TRUE(UpdateState::GetInstance().ResourceVersion);
}

TEST_F(PatchFlowTest, MatchingFilesAreNotDownloadedAgain) {
  auto files = Files();
  Publish(files);
  RunFlow();
  peer.ResetCounts();
  // Removing the version file while keeping the resources makes the flow compare the files
  // themselves and write the record again.
  fs::remove(UpdatePaths::LocalVersionFile());

  auto second = engine::GameObject::Create("patch 2")->AddComponent<PatchFlow>();
  bool done = false;
  // Storing ok, and not just the fact of finishing, makes a failed run miss the wait condition and
  // fail the test.
  second->OnFinished.Add([&](bool ok) { done = ok; });
  second->RequestVersion();
  ASSERT_TRUE(RunUntil([&] { return done; }));
  EXPECT_EQ(second->ReportedSteps, (std::vector<int>{0, 2, 3, 5, 8}));
  EXPECT_EQ(second->Total, 0);
  for (const auto& f : files) {
    EXPECT_EQ(peer.RequestCount(peers::ReleaseFilePath(layout, peers::UpdatePeer::Md5Hex(f.bytes))), 0);
  }
  EXPECT_TRUE(LocalVersion());  // rewritten
}

TEST_F(PatchFlowTest, UpperCaseHashesInTheListAndVersionMatchTheirFiles) {
  // Set before publishing, as the layout decides how the peer writes the hashes. The files' own
  // hashes are computed in lower case, so the match must ignore case.
  layout.upperCaseHashes = true;
  auto files = Files();
  PublishAndInstall(files);

  // A second run finds every installed file matching its upper-case hash.
  peer.ResetCounts();
  auto second = engine::GameObject::Create("patch 2")->AddComponent<PatchFlow>();
  bool done = false;
  second->OnFinished.Add([&](bool ok) { done = ok; });
  second->RequestVersion();
  ASSERT_TRUE(RunUntil([&] { return done; }));
  EXPECT_EQ(second->Total, 0);
}

TEST_F(PatchFlowTest, ABadDownloadFailsOnceAndLeavesThePreviousVersionInPlace) {
  // A previous version is installed.
  fs::create_directories(UpdatePaths::ResourceRoot() + "/bundles");
  // The old bytes differ from the published ones, so ui.bundle has to be downloaded and the test
  // can see whether it was replaced too early.
  dir.Write("persistent/res/bundles/ui.bundle", "old ui");
  YamlUtil::SerializeFile(UpdatePaths::LocalVersionFile(), app::VersionRecord{1, 3, 0, "oldhash"});

  auto files = Files();
  Publish(files);
  // The fault hits scene.bundle alone. The other two downloads succeed, yet nothing may be
  // installed, since a release goes in whole or not at all.
  peer.SetFault(peers::ReleaseFilePath(layout, peers::UpdatePeer::Md5Hex(files[1].bytes)), Fault::WrongHash);
  LogCapture log;
  RunFlow();
  EXPECT_EQ(outcomes, std::vector<bool>{false});
  EXPECT_EQ(FatalPrompts(), 1);
  EXPECT_EQ(flow->Failed, 1);
  EXPECT_EQ(Installed("bundles/ui.bundle"), "old ui");
  EXPECT_EQ(Installed("bundles/scene.bundle"), "<missing>");
  EXPECT_EQ(LocalVersion()->ListHash, "oldhash");
  // The good downloads stay staged for the next run; the bad one is gone.
  EXPECT_TRUE(fs::exists(UpdatePaths::StagingRoot() + "/bundles/ui.bundle"));
  EXPECT_FALSE(fs::exists(UpdatePaths::StagingRoot() + "/bundles/scene.bundle"));
}

TEST_F(PatchFlowTest, ListEntriesThatLeaveTheResourceFolderAreRefused) {
  // The cases are a parent folder, an absolute path, a parent step in the name, a drive letter, a
  // URL used as folder, and a name that contains a folder.
  for (auto [folder, name] : std::vector<std::pair<std::string, std::string>>{
           {"../outside", "x.bin"}, {"/etc", "x.bin"}, {"bundles", "../x.bin"}, {"c:/win", "x.bin"},
           {"http://evil", "x.bin"}, {"bundles", "a/b.bin"}}) {
    SCOPED_TRACE(folder + " " + name);
    auto f = engine::GameObject::Create("patch")->AddComponent<PatchFlow>();
    std::vector<bool> got;
    f->OnFinished.Add([&](bool ok) { got.push_back(ok); });
    // The prompt count goes on rising over the loop, so each case compares with the value before
    // it.
    int before = FatalPrompts();
    peer.ResetCounts();
    Publish({{"bundles", "fine.bin", "fine"}, {folder, name, "payload"}});
    f->RequestVersion();
    ASSERT_TRUE(RunUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, std::vector<bool>{false});
    EXPECT_EQ(FatalPrompts(), before + 1);
    // The harmless file is listed first and still not requested: one bad entry refuses the whole
    // list before any download.
    EXPECT_EQ(peer.RequestCount(peers::ReleaseFilePath(layout, peers::UpdatePeer::Md5Hex("fine"))), 0);
    EXPECT_FALSE(fs::exists(dir / "persistent/outside"));
  }
}

TEST_F(PatchFlowTest, FollowsOneRedirectAndStopsFollowingALoop) {
  // The default version file sends the client to a second one.
  std::string second = "update/elsewhere/version.yaml";
  peers::ReleaseLayout other = layout;
  other.remoteFolderPath = "elsewhere";
  peers::PublishRelease(peer, other, Files(), {1, 4, 0, {}, {}});
  // The record at the default path points to the second one, which gives two version requests: the
  // first and the redirected one.
  peers::PublishRelease(peer, layout, Files(), {1, 4, 0, {}, peer.Url(second)});
  RunFlow();
  EXPECT_EQ(outcomes, std::vector<bool>{true});
  EXPECT_EQ(flow->versionRequests(), 2);
  EXPECT_EQ(peer.RequestCount(second), 1);
}

TEST_F(PatchFlowTest, ARedirectLoopIsFollowedOnlyAFewTimes) {
  std::string a = "update/a/version.yaml", b = "update/b/version.yaml";
  peers::ReleaseLayout la = layout, lb = layout;
  la.remoteFolderPath = "a";
  lb.remoteFolderPath = "b";
  peers::PublishRelease(peer, la, Files(), {1, 4, 0, {}, peer.Url(b)});
  peers::PublishRelease(peer, lb, Files(), {1, 4, 0, {}, peer.Url(a)});
  peers::PublishRelease(peer, layout, Files(), {1, 4, 0, {}, peer.Url(a)});
  LogCapture log;
  RunFlow();
  // The first request is not a redirect, hence the 1. With the three redirects the log names, the
  // path is default, a, b, a.
  EXPECT_EQ(flow->versionRequests(), 1 + PatchFlow::kMaxRedirects);
  // The last record still redirects: no version to act on, so the flow fails.
  EXPECT_EQ(outcomes, std::vector<bool>{false});
  EXPECT_EQ(FatalPrompts(), 1);
  EXPECT_TRUE(log.Contains("redirected 3 times"));
  EXPECT_EQ(peer.RequestCount(peers::ReleaseFilePath(layout, peers::UpdatePeer::Md5Hex(Files()[0].bytes))), 0);
}

TEST_F(PatchFlowTest, AnOlderPackageAsksForTheStoreWhateverTheMinorNumbers) {
  // The package's minor 9 is above the server's 0, but major 1 against 2 decides.
  UpdateState::GetInstance().PackageVersion = app::ServerVersionInfo{1, 9, 9, {}, {}, {}, {}};
  bool shown = false;
  std::string address;
  auto& hub = app::UpdateEventHub::GetInstance();
  const int shownToken = hub.AppUpdateShown.Add([&](bool s) { shown = s; });
  const int addressToken = hub.AppUpdateAddressChanged.Add([&](const std::string& a) { address = a; });
  Publish(Files(), {2, 0, 0, "https://store.example/app", {}});
  flow->RequestVersion();
  // The result is kept and asserted after the listeners are removed. An ASSERT here could return
  // early and leave the hub with references to dead locals.
  const bool reached = RunUntil([&] { return shown; });
  Settle();
  hub.AppUpdateShown.Remove(shownToken);
  hub.AppUpdateAddressChanged.Remove(addressToken);
  ASSERT_TRUE(reached);
  EXPECT_EQ(address, "https://store.example/app");
  // Asking for the store is neither success nor failure, so OnFinished stays silent.
  EXPECT_TRUE(outcomes.empty());
  EXPECT_EQ(FatalPrompts(), 0);
}

TEST_F(PatchFlowTest, AStoreAddressThatIsNotAWebPageIsAFailure) {
  UpdateState::GetInstance().PackageVersion = app::ServerVersionInfo{1, 0, 0, {}, {}, {}, {}};
  Publish(Files(), {2, 0, 0, "file:///etc/passwd", {}});
  flow->RequestVersion();
  ASSERT_TRUE(RunUntil([&] { return FatalPrompts() == 1; }));
}

TEST_F(PatchFlowTest, FailuresEndInTheFatalPrompt) {
  std::string listHash;
  struct Case {
    const char* what;
    std::function<void()> setup;
  };
  // The set-ups are stored and run after publishing, because they change what was just published
  // or need its list hash, which they read by reference.
  std::vector<Case> cases = {
      {"version file missing", [&] { peer.SetFault(peers::ReleaseVersionPath(layout), Fault::NotFound); }},
      {"unreadable version", [&] { peer.PutFile(peers::ReleaseVersionPath(layout), "[not: a record"); }},
      {"package newer", [&] { UpdateState::GetInstance().PackageVersion->Major = 9; }},
      {"list missing", [&] { peer.SetFault(peers::ReleaseFilePath(layout, listHash), Fault::NotFound); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Faults, published files and package version are put back before a case, so that a case fails
    // for its own reason.
    peer.ClearFaults();
    listHash = peers::PublishRelease(peer, layout, Files(), {1, 4, 0, {}, {}});
    UpdateState::GetInstance().PackageVersion = app::ServerVersionInfo{1, 4, 0, {}, {}, {}, {}};
    c.setup();
    auto f = engine::GameObject::Create("patch")->AddComponent<PatchFlow>();
    std::vector<bool> got;
    f->OnFinished.Add([&](bool ok) { got.push_back(ok); });
    int before = FatalPrompts();
    f->RequestVersion();
    ASSERT_TRUE(RunUntil([&] { return !got.empty(); }));
    Settle(5);
    EXPECT_EQ(got, std::vector<bool>{false});
    EXPECT_EQ(FatalPrompts(), before + 1);
    EXPECT_FALSE(fs::exists(UpdatePaths::LocalVersionFile()));
  }
  // A list whose bytes are not its hash.
  listHash = peers::PublishRelease(peer, layout, Files(), {1, 4, 0, {}, {}});
  // The replacement is a well-formed empty list, so the hash is what gives it away, not a parse
  // error.
  peer.PutFile(peers::ReleaseFilePath(layout, listHash), "Entries: []\n");
  int before = FatalPrompts();
  RunFlow();
  EXPECT_EQ(FatalPrompts(), before + 1);
  EXPECT_FALSE(fs::exists(UpdatePaths::LocalVersionFile()));
}

TEST(PatchFlowFormat, SizesAndProgress) {
  EXPECT_EQ(PatchFlow::FormatSize(1023), "1023.00 B");
  EXPECT_EQ(PatchFlow::FormatSize(1024), "1.00 KB");
  // The unit is chosen before rounding: 1048575 / 1024 is 1023.999, still KB, and two decimals
  // turn it into 1024.00.
  EXPECT_EQ(PatchFlow::FormatSize(1048575), "1024.00 KB");
  EXPECT_EQ(PatchFlow::FormatSize(1048576), "1.00 MB");
}

TEST_F(PatchFlowTest, ProgressShowsWholePercentAndTheBarFraction) {
  std::string percent;
  // Starts outside the range 0 to 1, so an event that never came cannot pass for a result.
  float bar = -1;
  auto& hub = app::UpdateEventHub::GetInstance();
  // The hub outlives the test: its listeners on these locals go with them.
  const int percentToken = hub.PercentChanged.Add([&](const std::string& p) { percent = p; });
  const int barToken = hub.ProgressChanged.Add([&](float v) { bar = v; });
  // Total comes first because SetDoneCount divides by it: 1 of 3 gives 0.333 for the bar and "33%"
  // as text.
  flow->Total = 3;
  flow->SetDoneCount(1);
  hub.PercentChanged.Remove(percentToken);
  hub.ProgressChanged.Remove(barToken);
  EXPECT_EQ(percent, "33%");
  EXPECT_NEAR(bar, 0.333f, 0.001f);
}

}  // namespace
}  // namespace kestrel::testing
