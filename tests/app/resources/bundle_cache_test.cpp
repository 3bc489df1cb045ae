/*
 * Checks the bundle cache's reference counts, load order, unload timing, path choice and refusals
 * on tiny bundles in a temp folder. Each cache test writes its manifest and index before
 * StartModules, because the modules' Init coroutines pick them up there. Releasing only lowers a
 * count; the unloading happens in the cache's Update, so tests step frames to see records leave
 * the table.
 */
#include "ResourceFixture.h"

namespace kestrel::testing {
namespace {

using app::BundleCache;

class BundleCacheTest : public ResourceFixture {
 protected:
  // A depends on B and C, B on C.
  void WriteChain() {
    // Here a names c directly although b already brings it in, which is what makes c end up with
    // two dependents.
    WriteManifest({{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}});
    WriteIndex({{"a", "hero.txt", "text/hero", "TextAsset"}});
    WriteBundle(PackageRoot(), "a", {{"hero.txt", "TextAsset", "A"}});
    WriteBundle(PackageRoot(), "b", {{"b.txt", "TextAsset", "B"}});
    WriteBundle(PackageRoot(), "c", {{"c.txt", "TextAsset", "C"}});
  }
  int Count(const std::string& name) {
    auto r = cache().FindRecord(name);
    // Minus one tells a record that has left the table from one that is still there with no
    // references.
    return r ? r->RefCount : -1;
  }
};

TEST_F(BundleCacheTest, DependencyClosureIsCountedPerDependent) {
  WriteChain();
  StartModules();
  ASSERT_NE(cache().GetIndex(), nullptr);
  EXPECT_EQ(cache().GetDependencyCount(), 3);
  auto a = cache().AcquireBundle("a");
  ASSERT_NE(a, nullptr);
  // One count comes from a and one from b, so c has 2. Only a uses b, and only the caller uses a,
  // so both have 1.
  EXPECT_EQ(Count("c"), 2);
  EXPECT_EQ(Count("b"), 1);
  EXPECT_EQ(Count("a"), 1);
  ASSERT_EQ(a->DependencyRecords.size(), 2u);
  EXPECT_EQ(a->DependencyRecords[0]->RecordName, "b");
  EXPECT_EQ(a->DependencyRecords[1]->RecordName, "c");
}

TEST_F(BundleCacheTest, ReleaseUnloadsOneLevelPerPass) {
  WriteChain();
  StartModules();
  auto a = cache().AcquireBundle("a");
  a->Load();
  ASSERT_TRUE(a->IsLoaded());
  ASSERT_NE(a->LoadedBundle, nullptr);
  EXPECT_TRUE(cache().FindRecord("c")->IsLoaded()) << "dependencies load first";
  // A weak pointer watches the bundle without keeping it alive, so its expiry shows that the last
  // owner let go.
  std::weak_ptr<engine::AssetBundle> bundleA = a->LoadedBundle;

  // The caller's pointer is passed by reference and set to null, so it can't hold the record past
  // the release.
  cache().ReleaseBundle(a);
  EXPECT_EQ(a, nullptr);
  Frame();
  EXPECT_EQ(cache().FindRecord("a"), nullptr);
  EXPECT_TRUE(bundleA.expired());
  // Unloading a takes one from each of its dependencies: b goes from 1 to 0 and c from 2 to 1. The
  // next pass drops b and brings c to 0, and the third drops c.
  EXPECT_EQ(Count("b"), 0);
  EXPECT_EQ(Count("c"), 1);
  Frame();
  EXPECT_EQ(cache().FindRecord("b"), nullptr);
  EXPECT_EQ(Count("c"), 0);
  Frame();
  EXPECT_EQ(cache().GetRecordCount(), 0);
  EXPECT_EQ(log_.Errors(), 0u) << log_.Dump();
}

TEST_F(BundleCacheTest, ReleasingTwiceKeepsTheCountAtZeroAndStaleRecordsAreReported) {
  WriteChain();
  StartModules();
  auto c = cache().AcquireBundle("c");
  // Since a release nulls its argument, this copy is what lets the test release the same record
  // again.
  auto keep = c;
  cache().ReleaseBundle(c);
  c = keep;
  cache().ReleaseBundle(c);
  EXPECT_EQ(Count("c"), 0);
  c = keep;
  c->Load();
  Frame();  // released and reset: the record has left the table
  ASSERT_EQ(cache().FindRecord("c"), nullptr);
  log_.Clear();
  cache().ReleaseBundle(c);
  EXPECT_EQ(log_.Count(engine::LogType::Error, "no longer in use"), 1u);
  // A refused release leaves the caller's pointer as it was, unlike an accepted one.
  EXPECT_NE(c, nullptr);
}

TEST_F(BundleCacheTest, PatchedBundlesComeFromThePersistentFolder) {
  WriteChain();
  BundleCache::Settings s;
  // Only b is listed as patched, so a keeps its package path. No patched file is needed, since the
  // test looks at FilePath and loads nothing.
  s.patchedBundles = [] { return std::vector<std::string>{"b"}; };
  cache().Configure(s);
  StartModules();
  auto a = cache().AcquireBundle("a");
  EXPECT_EQ(a->FilePath, PackageRoot() + "/a");
  EXPECT_EQ(cache().FindRecord("b")->FilePath, PersistentRoot() + "/b");
}

TEST_F(BundleCacheTest, AsyncLoadWaitsForItsDependencies) {
  WriteChain();
  engine::AssetBundle::SetAsyncFrames(2);
  StartModules();
  auto a = cache().AcquireBundle("a");
  a->LoadAsync();
  auto c = cache().FindRecord("c");
  EXPECT_EQ(a->CurrentState, &a->LoadingState);
  EXPECT_EQ(c->CurrentState, &c->LoadingState);
  int frames = 0;
  // The limit of 20 frames turns a load that gets stuck into a failed check instead of an endless
  // loop.
  while (!a->IsLoaded() && frames < 20) {
    Frame();
    ++frames;
    if (!c->IsLoaded()) {
      EXPECT_EQ(a->CreateRequest, nullptr) << "a's own request waits for c";
    }
  }
  EXPECT_TRUE(a->IsLoaded());
  EXPECT_NE(a->LoadedBundle, nullptr);
  EXPECT_GE(frames, 6) << "c, then b, then a, two frames each";
}

TEST_F(BundleCacheTest, CyclicDependenciesAreRefused) {
  // The cycle is x, y, z and back to x, while w only leads into it. Acquiring w must fail as well
  // and leave no half-built records behind.
  WriteManifest({{"x", {"y"}}, {"y", {"z"}}, {"z", {"x"}}, {"w", {"z"}}});
  WriteIndex({{"x", "x.txt", "text/x", "TextAsset"}});
  StartModules();
  EXPECT_EQ(cache().AcquireBundle("w"), nullptr);
  EXPECT_EQ(log_.Count(engine::LogType::Error, "cyclic"), 1u) << log_.Dump();
  EXPECT_EQ(cache().GetRecordCount(), 0);
}

TEST_F(BundleCacheTest, BundlesOutsideTheManifestOrRootGetNoRecord) {
  // One bad name refuses the whole manifest, so the well-formed "ok" gets no record either.
  WriteManifest({{"../evil", {}}, {"ok", {}}});
  WriteIndex({{"ok", "ok.txt", "text/ok", "TextAsset"}});
  StartModules();
  EXPECT_EQ(cache().GetDependencyCount(), 0) << "a manifest naming a path outside the root is refused";
  EXPECT_EQ(cache().AcquireBundle("ok"), nullptr);
  EXPECT_GE(log_.Errors(), 1u);

  app::RootBundlePathProvider provider("/root");
  // The third name shows why a leading ".." is not the only case: /root/a/../../b resolves to /b,
  // above the root.
  for (const char* bad : {"../x", "/etc/passwd", "a/../../b", "a\\b", "", "a//b", "./a"}) {
    EXPECT_EQ(provider.GetPath(bad), "") << bad;
  }
  EXPECT_EQ(provider.GetPath("ui/common"), "/root/ui/common");
}

TEST_F(BundleCacheTest, AnUnreadableIndexLeavesTheCacheWithoutIndexOrManifest) {
  WriteManifest({{"a", {}}});
  dir_.Write(std::filesystem::relative(PackageRoot() + "/" + BundleCache::kIndexFileName, dir_.path()).string(),
             "\x00\x01 not an index");
  StartModules();
  EXPECT_EQ(cache().GetIndex(), nullptr);
  // The manifest itself is well formed here, yet nothing of it is kept once the index fails.
  EXPECT_EQ(cache().GetDependencyCount(), 0);
  EXPECT_EQ(log_.Count(engine::LogType::Error, "file://"), 1u) << log_.Dump();
}

TEST_F(BundleCacheTest, AMissingBundleFileLoadsWithoutABundle) {
  WriteManifest({{"gone", {}}});
  WriteIndex({{"gone", "g.txt", "text/g", "TextAsset"}});
  StartModules();
  auto r = cache().AcquireBundle("gone");
  r->Load();
  // A failed load still reaches the loaded state, so IsLoaded alone does not promise a bundle and
  // LoadedBundle has to be checked for null.
  EXPECT_TRUE(r->IsLoaded());
  EXPECT_EQ(r->LoadedBundle, nullptr);
  EXPECT_EQ(log_.Count(engine::LogType::Error, "Unable to open"), 1u);
  cache().ReleaseBundle(r);
  Frame();
  EXPECT_EQ(cache().GetRecordCount(), 0);
}

}  // namespace
}  // namespace kestrel::testing
