/*
 * Checks the data side of the update: where files live, how versions and resource lists are stored
 * and compared, and how folders and host names are handled. Most of these helpers keep static
 * state such as computed paths, the platform and the host cache. The fixture therefore configures
 * fresh temporary folders and then resets the paths and the update state before each test. Tests
 * that replace a static hook put it back themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/boot/AppPaths.h"
#include "app/boot/ClientBoot.h"
#include "app/boot/EndpointPair.h"
#include "app/boot/UpdatePaths.h"
#include "app/boot/UpdateState.h"
#include "core/YamlUtil.h"
#include "engine/Application.h"
#include "engine/Resources.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::app {
namespace {

namespace fs = std::filesystem;
using kestrel::testing::LogCapture;
using kestrel::testing::TempDir;

class UpdateDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ApplicationSettings s;
    s.persistentDataPath = dir / "persistent";
    s.streamingAssetsPath = dir / "package";
    engine::Application::Configure(s);
    engine::Resources::SetRoot(dir / "Resources");
    // Comes before any asset is read, because a settings asset names its type as text and that
    // name has to be known when it is loaded.
    ClientBoot::RegisterTypes();
    UpdatePaths::Reset();
    UpdateState::GetInstance().Reset();
  }
  // Runs while the temporary folder still exists, and keeps an asset loaded by one test from being
  // found by the next.
  void TearDown() override { engine::Resources::UnloadAll(); }
  TempDir dir;
};

TEST_F(UpdateDataTest, PathsResolveUnderThePersistentAndPackageRoots) {
  const std::string root = (dir / "persistent").string() + "/";
  EXPECT_EQ(AppPaths::GetPersistentRoot(), root);
  // The baseline is taken after the first query. Asking again and deriving paths from the root
  // must leave the counter where it is.
  const int queries = AppPaths::PersistentQueries();
  EXPECT_EQ(AppPaths::GetPersistentRoot(), root);
  EXPECT_EQ(UpdatePaths::ResourceRoot(), root + "res");
  EXPECT_EQ(AppPaths::PersistentQueries(), queries) << "asked once per configuration of the folders";
  EXPECT_EQ(UpdatePaths::ResourceRoot(), root + "res");
  EXPECT_EQ(UpdatePaths::LocalVersionFile(), root + "res/version.yaml");
  EXPECT_EQ(UpdatePaths::LocalListFile(), root + "res/list.yaml");
  EXPECT_EQ(UpdatePaths::InstalledPackageFile(), root + "res/package_version.yaml");
  EXPECT_EQ(UpdatePaths::StagingRoot(), root + "staging/res");
  EXPECT_EQ(UpdatePaths::PackageVersionFile(), (dir / "package").string() + "/res/version.yaml");
  EXPECT_EQ(UpdatePaths::BundleListFile(), root + "res/bundle_list.yaml");

  EXPECT_FALSE(UpdatePaths::RootOverrideExists());
  // The override file is written before the address is first asked for, and so decides it.
  // Deleting the file afterwards changes nothing, because the computed address is kept.
  ASSERT_TRUE(UpdatePaths::WriteRootOverride());
  EXPECT_EQ(UpdatePaths::GetRootAddress(), UpdatePaths::kRootOverrideText);
  UpdatePaths::DeleteRootOverride();
  EXPECT_EQ(UpdatePaths::GetRootAddress(), UpdatePaths::kRootOverrideText) << "computed once";
  // The scheme is cut off, but the port and the path remain.
  EXPECT_EQ(UpdateState::GetRootAddressHost(), "127.0.0.1:8080/update-test");

  // Without a settings asset: default top folder and platform.
  EXPECT_EQ(UpdatePaths::GetRemoteFolderPath(), "client/release/linux/res_1");
  EXPECT_EQ(UpdatePaths::GetVersionFileAddress(), "http://127.0.0.1:8080/update-test/client/release/linux/res_1/version.yaml");
  // A version address set by hand replaces the one built from the root address, remote folder and
  // file name.
  UpdatePaths::SetVersionFileAddress("http://elsewhere/v.yaml");
  EXPECT_EQ(UpdatePaths::GetVersionFileAddress(), "http://elsewhere/v.yaml");
  UpdatePaths::SetPlatform("tablet");
  EXPECT_EQ(UpdatePaths::GetPlatform(), "tablet");

  // The engine's folders configured anew: every derived path follows, once.
  TempDir other;
  engine::ApplicationSettings moved;
  moved.persistentDataPath = other / "persistent";
  engine::Application::Configure(moved);
  const std::string movedRoot = (other / "persistent").string() + "/";
  EXPECT_EQ(UpdatePaths::LocalVersionFile(), movedRoot + "res/version.yaml");
  EXPECT_EQ(UpdatePaths::StagingRoot(), movedRoot + "staging/res");
  // Two different paths were read after the move, yet the root was queried only once more. New
  // settings drop the kept root, and the first path that needs it fetches it again.
  EXPECT_EQ(AppPaths::PersistentQueries(), queries + 1);
}

// The asset is written before the first path query, so the top folder and platform come from it
// and not from the defaults.
TEST_F(UpdateDataTest, SettingsAssetChoosesTopFolderAndPlatform) {
  dir.Write("Resources/settings/ClientSettings.asset",
            R"({"kind":"settings","type":"ClientSettings","fields":{"FolderSwitch":true,"NewerClientAllowed":true,
                "PlatformName":"ios"}})");
  EXPECT_EQ(UpdatePaths::GetTopFolder(), UpdatePaths::kNewerTopFolder);
  EXPECT_EQ(UpdatePaths::GetPlatform(), "ios");
  UpdateState& state = UpdateState::GetInstance();
  state.SetClientNewer(true);
  EXPECT_TRUE(state.IsClientNewer());
  EXPECT_GT(state.StartTime(), 1600000000);
}

TEST_F(UpdateDataTest, VersionAndListFilesRoundTrip) {
  fs::create_directories(UpdatePaths::ResourceRoot());
  ServerVersionInfo server{1, 10, 0, "abc123", "beta", "https://store/app", ""};
  // The record keeps the version numbers and the list hash but not the channel. That is why "beta"
  // is missing when the file is read back in the server's form, while a direct round trip of the
  // server's form loses nothing.
  VersionRecord record = server.ToRecord();
  YamlUtil::SerializeFile(UpdatePaths::LocalVersionFile(), record);
  EXPECT_EQ(YamlUtil::DeserializeFile<VersionRecord>(UpdatePaths::LocalVersionFile()), record);
  // A locally written record read as the server's form leaves the further fields empty.
  ServerVersionInfo asServer = YamlUtil::DeserializeFile<ServerVersionInfo>(UpdatePaths::LocalVersionFile());
  EXPECT_EQ(asServer.ListHash, "abc123");
  EXPECT_EQ(asServer.Minor, 10);
  EXPECT_TRUE(asServer.Channel.empty());
  EXPECT_EQ(YamlUtil::Deserialize<ServerVersionInfo>(YamlUtil::Serialize(server)), server);

  ResourceList list;
  // The second entry is the hard one: its name contains ": ", which YAML would read as a key and a
  // value if it were not quoted, its size of 2^40 does not fit in 32 bits, and its folder is
  // empty.
  list.Entries = {{"a.bundle", "0cc175b9c0f1b6a831c399e269772661", 1, "bundles"}, {"b: c", "x", 1ll << 40, ""}};
  YamlUtil::SerializeFile(UpdatePaths::LocalListFile(), list);
  EXPECT_EQ(YamlUtil::DeserializeFile<ResourceList>(UpdatePaths::LocalListFile()), list);
  LogCapture log;
  // A word where a number belongs, and a number where a list belongs. Each gives an empty result
  // and at least one logged error instead of an exception.
  EXPECT_FALSE(YamlUtil::Deserialize<VersionRecord>("Major: seven\n"));
  EXPECT_FALSE(YamlUtil::Deserialize<ResourceList>("Entries: 3\n"));
  EXPECT_GE(log.Count(engine::LogType::Error), 2u);
}

TEST_F(UpdateDataTest, VersionComparisonDecisionAndNewEntries) {
  auto v = [](int a, int b, int c) { return ServerVersionInfo{a, b, c, "", "", "", ""}; };
  // Parts are compared as numbers from left to right: 2 is below 10, although as text "10" would
  // sort before "2". In the next line the higher major version wins over the larger minor and
  // patch.
  EXPECT_EQ(UpdateUtil::CompareVersions(v(1, 2, 3), v(1, 10, 0)), -1);
  EXPECT_EQ(UpdateUtil::CompareVersions(v(2, 0, 0), v(1, 9, 9)), 1);
  EXPECT_EQ(UpdateUtil::CompareVersions(v(1, 2, 3), v(1, 2, 3)), 0);
  ServerVersionInfo a = v(1, 2, 3), b = v(1, 3, 0);
  // The result is 1 if either side is missing or the second version is higher, 2 if both are
  // equal, and 0 if the first is higher.
  EXPECT_EQ(UpdateUtil::UpdateDecision(nullptr, &b), 1);
  EXPECT_EQ(UpdateUtil::UpdateDecision(&a, nullptr), 1);
  EXPECT_EQ(UpdateUtil::UpdateDecision(&a, &a), 2);
  EXPECT_EQ(UpdateUtil::UpdateDecision(&a, &b), 1);
  EXPECT_EQ(UpdateUtil::UpdateDecision(&b, &a), 0);

  ResourceList old{{{"a", "h1", 1, "x"}, {"b", "h2", 1, "x"}}};
  // Entry a is unchanged, b has the same hash but another folder, and c is new. So b and c are
  // returned, in the order of the new list. Without an old list, all three count as new.
  ResourceList next{{{"a", "h1", 1, "x"}, {"b", "h2", 1, "moved"}, {"c", "h3", 1, "x"}}};
  auto fresh = UpdateUtil::NewEntries(&old, next);
  ASSERT_EQ(fresh.size(), 2u);
  EXPECT_EQ(fresh[0].RelativePath(), "moved/b");
  EXPECT_EQ(UpdateUtil::NewEntries(nullptr, next).size(), 3u);

  EXPECT_EQ(UpdateUtil::Md5OfBytes("abc"), "900150983cd24fb0d6963f7d28e17f72");  // RFC 1321
  // A file of zero bytes still has a hash, the well-known MD5 of empty input.
  EXPECT_EQ(UpdateUtil::Md5OfFile(dir.Write("empty", "").string()), "d41d8cd98f00b204e9800998ecf8427e");

  // The folder may have several parts, but the name must be a single one, so "sub/a" is refused
  // although it would stay inside. A folder such as "a/../../b" is refused because it goes down
  // one level and then up two, ending above the root.
  for (const auto& [folder, name, safe] : std::vector<std::tuple<std::string, std::string, bool>>{
           {"bundles/ui", "a.bundle", true}, {"", "a", true}, {"../up", "a", false}, {"/abs", "a", false},
           {"x", "sub/a", false}, {"x", "..", false}, {"a/../../b", "c", false}, {"x", "", false}}) {
    EXPECT_EQ((ResourceEntry{name, "", 0, folder}.IsSafePath()), safe) << folder << " | " << name;
  }
}

TEST_F(UpdateDataTest, FolderCopyAndClear) {
  dir.Write("src/a.txt", "a");
  dir.Write("src/sub/b.txt", "b");
  std::vector<std::string> copied;
  // The target's missing parents are created, and two copied files are reported for a source that
  // also holds a subfolder.
  FileUtil::CopyDirectory((dir / "src").string(), (dir / "out/deep").string(), &copied);
  EXPECT_EQ(TempDir::Read(dir / "out/deep/sub/b.txt"), "b");
  EXPECT_EQ(copied.size(), 2u);
  // The trailing slash does not hide that source and target are the same folder. A target inside
  // the source is refused too, as the copy would keep meeting its own output.
  EXPECT_THROW(FileUtil::CopyDirectory((dir / "src").string(), (dir / "src/").string()), std::logic_error);
  EXPECT_THROW(FileUtil::CopyDirectory((dir / "src").string(), (dir / "src/sub/inner").string()), std::logic_error);
  // A missing source is not an error. The call does nothing and does not create the target either.
  FileUtil::CopyDirectory((dir / "nothing").string(), (dir / "out2").string());
  EXPECT_FALSE(fs::exists(dir / "out2"));
  // Removes the contents, nested folders included, but keeps the folder itself.
  FileUtil::ClearDirectory((dir / "out").string());
  EXPECT_TRUE(fs::is_directory(dir / "out"));
  EXPECT_TRUE(fs::is_empty(dir / "out"));
}

TEST_F(UpdateDataTest, HostCacheFillsOnlyWhenOnline) {
  bool online = false;
  UpdateState::SetReachability([&] { return online; });
  // The cache is static, so it is emptied first to make the sizes below absolute.
  UpdateState::ClearHostCache();
  // An offline lookup gives an empty text and is not stored. If it were, the host would stay
  // unresolved after the connection returns.
  EXPECT_EQ(UpdateState::ResolveHost("http://localhost:8080/x"), "");
  EXPECT_EQ(UpdateState::HostCacheSize(), 0u);
  EXPECT_EQ(UpdateState::ResolveHost(nullptr), "");
  online = true;
  std::string resolved = UpdateState::ResolveHost("https://localhost/x");
  // The address names no port, so 0 is given. Whether localhost resolves to IPv4 or IPv6 depends
  // on the machine, and both are accepted.
  EXPECT_TRUE(resolved == "127.0.0.1:0" || resolved == "[::1]:0") << resolved;
  EXPECT_EQ(UpdateState::HostCacheSize(), 1u);
  online = false;
  // The bare name finds the entry made from the full address, so the scheme and path are not part
  // of what is looked up.
  EXPECT_EQ(UpdateState::ResolveHost("localhost"), resolved) << "served from the cache";
  // The hook refers to the local variable online and must not outlive this test.
  UpdateState::SetReachability(nullptr);
}

TEST(EndpointPairTest, DottedAddressesAreKeptOthersAwaitResolution) {
  // Accepted are exactly four groups of digits with values up to 255; a leading zero as in "01" is
  // allowed. Too few or too many groups, an empty group, a trailing dot, letters and an empty text
  // are refused.
  for (const auto& [text, ok] : std::vector<std::pair<const char*, bool>>{
           {"10.0.0.1", true}, {"255.255.255.255", true}, {"256.1.1.1", false}, {"1.2.3", false},
           {"1.2.3.4.5.6", false}, {"1.2.3.4.", false}, {"01.2.3.4", true}, {"1..3.4", false},
           {"a.b.c.d", false}, {"1.2.3.4444", false}, {"", false}}) {
    EXPECT_EQ(EndpointPair::IsIpv4(text), ok) << text;
  }
  EndpointPair pair;
  EXPECT_TRUE(pair.SetFirst("10.0.0.1"));
  // A name is not an address: the call returns false and marks the entry for resolution, but the
  // old ip stays usable in the meantime. Taking the ip below clears that mark.
  EXPECT_FALSE(pair.SetFirst("lobby.example"));
  EXPECT_EQ(pair.first().ip, "10.0.0.1") << "the previous ip stays";
  EXPECT_TRUE(pair.first().needsResolve);
  EXPECT_EQ(pair.TakeFirstIp(), "10.0.0.1");
  EXPECT_FALSE(pair.first().needsResolve);
}

}  // namespace
}  // namespace kestrel::app
