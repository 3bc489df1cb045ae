/*
 * Exercises the resource manager from path normalising to release, with a bundle "ui" that depends
 * on "shared" and a stubbed source for built-in resources. A load finds or creates the entry for
 * its normalised path and type and adds one to its count; the loader behind the entry takes the
 * asset from a bundle if the index lists it, and from the built-in source if not. Unload takes one
 * off, and a later pass (Frame or Update) delivers callbacks and releases entries left at zero. So
 * tests run a pass before they expect a callback or a release.
 */
#include "ResourceFixture.h"

#include "engine/GameObject.h"
#include "session/OptionalAsset.h"

namespace kestrel::testing {
namespace {

using app::AssetType;
using app::ResourceManager;
using engine::Object;
using engine::Ref;

const AssetType& Text() { return AssetType::Named("TextAsset"); }

// Gives "<null>" both for a null reference and for an object that is not a RawAsset, so a
// comparison with the expected text fails in either case.
std::string TextOf(Ref<Object> o) {
  auto* raw = dynamic_cast<engine::RawAsset*>(o.get());
  return raw ? std::string(raw->text()) : std::string("<null>");
}

class ResourceManagerTest : public ResourceFixture {
 protected:
  // Writes the files but leaves StartModules to each test, since some first set the async frame
  // count, the release delay or a decoder.
  void SetUp() override {
    WriteManifest({{"ui", {"shared"}}, {"shared", {}}});
    // Each row gives the bundle, the asset's name inside it, the path it is looked up by and its
    // type. The lookup path has the form NormalizePath returns: lower case and without extension.
    WriteIndex({{"ui", "Prefab/UI/Panel.txt", "ui/panel", "TextAsset"},
                {"ui", "Hero.prefab", "prefab/hero", "GameObject"}});
    WriteBundle(PackageRoot(), "ui", {{"Prefab/UI/Panel.txt", "TextAsset", "panel"}, {"Hero.prefab", "GameObject", "hero"}});
    WriteBundle(PackageRoot(), "shared", {{"s.txt", "TextAsset", "s"}});
    // Built-in resources: one text asset, kept alive by the test.
    builtin_ = std::make_shared<engine::RawAsset>("config/a", "TextAsset", std::vector<uint8_t>{'b', 'i'});
    // Counts each read, including those for paths it does not know, so builtinReads_ tells how
    // many attempts were made, not how many succeeded. The lambda captures the fixture, which is
    // why TearDown must take the source away again.
    app::BuiltinResources::SetSource([this](const std::string& path, const AssetType& type) -> Ref<Object> {
      ++builtinReads_;
      return path == "config/a" && type.name() == "TextAsset" ? Ref<Object>(builtin_.get()) : Ref<Object>();
    });
  }
  void TearDown() override { app::BuiltinResources::SetSource(nullptr); }

  // Returns -1 when there is no entry, to tell that apart from an entry that sits at 0 and waits
  // for its release.
  int CountOf(const std::string& path, const AssetType& type) {
    const auto* e = rm().FindEntry(path, type);
    return e ? e->RefCount : -1;
  }

  std::shared_ptr<engine::RawAsset> builtin_;
  int builtinReads_ = 0;
};

// The cut is made at the last dot, wherever it stands: "a.b.c" keeps "a.b", and "Dir.v2/File"
// loses everything from ".v2" on and becomes "dir". A dot in first place is not cut, so ".cfg"
// stays whole. Backslashes are kept as they are, so "ui\panel" and "ui/panel" are different paths.
TEST(ResourcePathTest, NormalisesAsAssetPathsCompare) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {" Prefab/UI/MainPanel.prefab ", "prefab/ui/mainpanel"},
      {"a.b.c", "a.b"},
      {" A.b.c\t", "a.b"},
      {".cfg", ".cfg"},
      {"  ", ""},
      {"", ""},
      {"Dir.v2/File", "dir"},
      {"UI\\Panel.PNG", "ui\\panel"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResourceManager::NormalizePath(c.in), c.out) << "'" << c.in << "'";
  // Compares addresses, not text: both calls must return a reference to the same stored string.
  EXPECT_EQ(&ResourceManager::NormalizePath("a.b.c"), &ResourceManager::NormalizePath("a.b.c")) << "memoised";
}

// Unlike NormalizePath, Combine keeps the case. It drops one extension, so "UI" and "a.b.c" give
// "UI/a.b", and no stray slash appears where a part is empty.
TEST(AssetPathTest, CombineLeavesOutEmptyPartsAndTheExtension) {
  EXPECT_EQ(app::AssetPath::Combine("Prefab", "", "Hero.prefab"), "Prefab/Hero");
  EXPECT_EQ(app::AssetPath::Combine("", "UI", "a.b.c"), "UI/a.b");
  EXPECT_EQ(app::AssetPath::Combine("", "", ""), "");
}

// "UI/Panel.prefab" loses its extension and capitals, " ui/panel" its leading space, and both
// become "ui/panel". The entry counts two callers, while its single loader holds "ui", and through
// it "shared", once.
TEST_F(ResourceManagerTest, TwoLoadsOfOneAssetShareOneEntry) {
  StartModules();
  Ref<Object> first = rm().Load("UI/Panel.prefab", Text());
  Ref<Object> second = rm().Load(" ui/panel", Text());
  EXPECT_EQ(TextOf(first), "panel");
  EXPECT_EQ(first, second);
  EXPECT_EQ(rm().GetCount(), 1);
  EXPECT_EQ(CountOf("ui/panel", Text()), 2);
  EXPECT_EQ(cache().FindRecord("ui")->RefCount, 1) << "one loader holds the bundle once";
  EXPECT_EQ(cache().FindRecord("shared")->RefCount, 1);
  EXPECT_TRUE(cache().FindRecord("shared")->IsLoaded());
}

// The path is the same both times and the type decides. The index lists "prefab/hero" as a
// GameObject, so that pair gets the bundle loader, and the TextAsset pair falls through to the
// built-in one. The loaders come straight from the factory with no manager entry behind them, so
// the test disposes them itself.
TEST_F(ResourceManagerTest, TheFactoryPicksTheLoaderByPathAndTypeName) {
  StartModules();
  auto factory = app::AssetLoaderFactory::Create();
  auto bundled = factory->CreateLoader("prefab/hero", AssetType::GameObjectType());
  auto builtin = factory->CreateLoader("prefab/hero", Text());
  EXPECT_NE(dynamic_cast<app::BundleAssetLoader*>(bundled.get()), nullptr);
  EXPECT_NE(dynamic_cast<app::ResourcesLoader*>(builtin.get()), nullptr);
  bundled->Dispose();
  builtin->Dispose();
}

TEST_F(ResourceManagerTest, BundleAssetProgressRunsThroughBundleThenAsset) {
  // Spreading each bundle operation over two frames makes the values between 0 and 1 visible.
  engine::AssetBundle::SetAsyncFrames(2);
  StartModules();
  std::vector<float> progress;
  std::vector<std::string> done;
  rm().LoadAsync(
      "ui/panel", Text(), [&](Ref<Object> o) { done.push_back(TextOf(o)); }, [&](float p) { progress.push_back(p); });
  for (int i = 0; i < 12 && done.empty(); ++i) Frame();
  ASSERT_EQ(done, std::vector<std::string>{"panel"});
  // A value that was not reported gets the index progress.size(). The two checks together thus
  // prove that both 0.25 and 0.75 were reported, and in that order. Exact comparison works because
  // both are exact binary fractions.
  auto at = [&](float v) { return std::find(progress.begin(), progress.end(), v) - progress.begin(); };
  EXPECT_LT(at(0.25f), at(0.75f)) << ::testing::PrintToString(progress);
  EXPECT_LT(at(0.75f), static_cast<long>(progress.size()));
  EXPECT_EQ(progress.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(ResourceManagerTest, AsyncCompletionComesFromTheNextPassNeverFromTheCall) {
  StartModules();
  int calls = 0;
  Ref<Object> got;
  // "config/a.bytes" normalises to "config/a", so the second LoadAsync below meets the same entry,
  // which is loaded by then.
  rm().LoadAsync("config/a.bytes", Text(), [&](Ref<Object> o) {
    ++calls;
    got = o;
  });
  EXPECT_EQ(calls, 0);
  Frame();
  EXPECT_EQ(calls, 1) << "a built-in load completes on the next pass";
  EXPECT_EQ(TextOf(got), "bi");
  rm().LoadAsync("config/a", Text(), [&](Ref<Object>) { ++calls; });
  EXPECT_EQ(calls, 1) << "already loaded: still reported from the pass";
  Frame();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(CountOf("config/a", Text()), 2);
}

// The synchronous load completes the shared entry on the spot and returns its asset. The callback
// of the earlier async load stays queued and still comes from the pass, once.
TEST_F(ResourceManagerTest, SyncLoadFinishesARunningAsyncLoad) {
  StartModules();
  std::vector<std::string> done;
  rm().LoadAsync("ui/panel", Text(), [&](Ref<Object> o) { done.push_back(TextOf(o)); });
  EXPECT_EQ(TextOf(rm().Load("ui/panel", Text())), "panel");
  EXPECT_TRUE(done.empty());
  Frame();
  EXPECT_EQ(done, std::vector<std::string>{"panel"});
}

// The first Update gives the manager a time to measure from. With a delay of 0.5, the entry
// unloaded at 10.0 is still there at 10.25 and goes at 10.5, so a wait exactly as long as the
// delay is enough. These times are exact in a float, so no rounding blurs the limit.
TEST_F(ResourceManagerTest, ReleaseWaitsForTheDelayAndGivesTheBundleBack) {
  app::ResourceSettings::GetInstance().ReleaseDelay = 0.5f;
  StartModules();
  rm().Update(10.0f);
  rm().Load("ui/panel", Text());
  rm().Unload("ui/panel", Text());
  EXPECT_EQ(CountOf("ui/panel", Text()), 0);
  rm().Update(10.25f);
  EXPECT_EQ(rm().GetCount(), 1);
  rm().Update(10.5f);
  EXPECT_EQ(rm().GetCount(), 0);
  EXPECT_EQ(cache().FindRecord("ui")->RefCount, 0) << "the loader gave its bundle reference back";
}

// Unload does not release by itself. The count goes 1, 0, 1 before the pass looks at it, so the
// pass finds the entry in use, and the single read shows that the loader did not run again.
TEST_F(ResourceManagerTest, UnloadThenLoadBeforeThePassKeepsTheEntry) {
  StartModules();
  rm().Load("config/a", Text());
  rm().Unload("config/a", Text());
  rm().Load("config/a", Text());
  Frame();
  EXPECT_EQ(CountOf("config/a", Text()), 1);
  EXPECT_EQ(builtinReads_, 1) << "loaded once";
}

// A failed load still leaves an entry, and each caller is counted on it although it got null. That
// entry answers the second Load without a new read or a second error.
TEST_F(ResourceManagerTest, AMissingAssetGivesAnErrorAndNullUntilTheEntryGoes) {
  StartModules();
  EXPECT_EQ(rm().Load("config/missing", Text()), nullptr);
  EXPECT_EQ(log_.Count(engine::LogType::Error, "config/missing"), 1u) << log_.Dump();
  EXPECT_EQ(rm().Load("config/missing", Text()), nullptr);
  EXPECT_EQ(builtinReads_, 1) << "no second attempt while the entry lives";
  EXPECT_EQ(CountOf("config/missing", Text()), 2);
  // Starts as a real object, so that the null at the end can have come from the callback alone.
  Ref<Object> asyncResult = rm().Load("config/a", Text());
  int calls = 0;
  rm().LoadAsync("ui/absent", Text(), [&](Ref<Object> o) {
    ++calls;
    asyncResult = o;
  });
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(asyncResult, nullptr);
}

TEST_F(ResourceManagerTest, AMissingAssetItsCallerMayMissGivesNullQuietlyAndOthersStillError) {
  StartModules();
  {
    // The path is written with a leading space, capitals and an extension, yet matches the plain
    // path loaded below: the scope compares paths in normalised form. It silences the error for
    // this one path and ends with the block.
    session::OptionalAssetScope optional(" Models/Items/Rifle_Controller.controller");
    EXPECT_EQ(rm().Load("models/items/rifle_controller", Text()), nullptr);
    EXPECT_EQ(rm().Load("config/absent", Text()), nullptr) << "another path inside the scope";
    EXPECT_NE(rm().Load("config/a", Text()), nullptr);
  }
  EXPECT_EQ(log_.Count(engine::LogType::Error, "rifle_controller"), 0u) << log_.Dump();
  EXPECT_EQ(log_.Count(engine::LogType::Error, "config/absent"), 1u) << log_.Dump();
  EXPECT_TRUE(session::OptionalAssetScope::Open().empty());
  EXPECT_EQ(rm().Load("models/items/knife_controller", Text()), nullptr);
  EXPECT_EQ(log_.Count(engine::LogType::Error, "knife_controller"), 1u) << "the scope is closed\n" << log_.Dump();
}

// Unloading a path without an entry passes silently. For "config/a" the first Unload leaves the
// entry in place at 0, so the second one finds it, logs the error and keeps the count at 0 instead
// of taking it to -1.
TEST_F(ResourceManagerTest, UnloadErrorsOnlyForAnEntryAlreadyAtZero) {
  StartModules();
  rm().Unload("never/loaded", Text());
  EXPECT_EQ(log_.Errors(), 0u);
  app::ResourceSettings::GetInstance().ReleaseDelay = 5.0f;
  rm().Load("config/a", Text());
  rm().Unload("config/a", Text());
  rm().Unload("config/a", Text());
  EXPECT_EQ(log_.Count(engine::LogType::Error, "count is already 0"), 1u) << log_.Dump();
  EXPECT_EQ(CountOf("config/a", Text()), 0);
}

// Dropping the last count does not stop a load that is under way. It runs on and reports progress,
// and the entry goes after it has finished, without calling the completion callback.
TEST_F(ResourceManagerTest, CountReachingZeroDuringAnAsyncLoadDropsCompletionButKeepsProgress) {
  engine::AssetBundle::SetAsyncFrames(2);
  StartModules();
  int completions = 0, progressCalls = 0;
  rm().LoadAsync("ui/panel", Text(), [&](Ref<Object>) { ++completions; }, [&](float) { ++progressCalls; });
  rm().Unload("ui/panel", Text());
  int frames = 0;
  // The limit of 20 frames lets the test fail instead of hanging if the entry is not released.
  while (rm().GetCount() > 0 && frames < 20) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(rm().GetCount(), 0);
  EXPECT_EQ(completions, 0);
  EXPECT_GE(progressCalls, 3) << "progress kept coming until the load finished";
}

TEST_F(ResourceManagerTest, AThrowingCallbackIsLoggedTwiceAndTheEntryStays) {
  StartModules();
  int later = 0;
  rm().LoadAsync("config/a", Text(), [](Ref<Object>) { throw std::runtime_error("boom"); });
  rm().LoadAsync("config/a", Text(), [&](Ref<Object>) { ++later; });
  Frame();
  EXPECT_EQ(log_.Count(engine::LogType::Error, "boom"), 1u) << log_.Dump();
  // Two errors in all, of which one carries the exception's text. The count stays at 2 below,
  // because a throwing callback does not give its caller's reference back.
  EXPECT_EQ(log_.Errors(), 2u);
  EXPECT_EQ(later, 1) << "the other callbacks still run";
  EXPECT_EQ(CountOf("config/a", Text()), 2);
}

TEST_F(ResourceManagerTest, ComponentTypesShareTheirGameObjectEntry) {
  struct Marker final : engine::Component {};
  engine::ComponentRegistry::Register<Marker>("Marker");
  // Holds the objects by Ref, which keeps nothing alive, so made.at(0) turns false once the prefab
  // is destroyed.
  std::vector<Ref<engine::GameObject>> made;
  engine::AssetBundle::RegisterDecoder("GameObject", [&](const std::string& name, std::span<const uint8_t>) {
    Ref<engine::GameObject> go = engine::GameObject::Create(name);
    go->AddComponent<Marker>();
    made.push_back(go);
    // The player owns the object; the bundle's reference destroys it on unload.
    return std::shared_ptr<Object>(go.get(), [](Object* o) { Object::DestroyImmediate(o); });
  });
  StartModules();
  Ref<Marker> marker = rm().Load<Marker>("Prefab/Hero.prefab");
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->gameObject(), made.at(0));
  EXPECT_EQ(CountOf("prefab/hero", AssetType::GameObjectType()), 1);
  EXPECT_EQ(rm().Load<engine::GameObject>("prefab/hero"), made.at(0));
  EXPECT_EQ(CountOf("prefab/hero", AssetType::GameObjectType()), 2);
  // Unload<Marker> is mapped to the GameObject entry just as Load<Marker> was, so the two calls
  // take the count from 2 to 0. Had the component type its own entry, one reference would be left
  // here.
  rm().Unload<Marker>("prefab/hero");
  rm().Unload<engine::GameObject>("prefab/hero");
  EXPECT_EQ(CountOf("prefab/hero", AssetType::GameObjectType()), 0);
  // Two passes leave time for the entry to go first and then for its bundle to be unloaded.
  Frame();
  Frame();
  EXPECT_FALSE(made.at(0)) << "unloading the bundle destroyed its prefab";
  // The decoder captures the local vector by reference, so it must not stay registered after the
  // test.
  engine::AssetBundle::RegisterDecoder("GameObject", nullptr);
}

TEST_F(ResourceManagerTest, ReleaseAllResetsEveryEntryAndReturnsBundleReferences) {
  StartModules();
  rm().Load("ui/panel", Text());
  rm().Load("config/a", Text());
  std::vector<std::pair<std::string, std::string>> loaded;
  rm().CollectLoaded(loaded);
  // Sorted because the test does not rely on the order in which entries are collected.
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, (std::vector<std::pair<std::string, std::string>>{{"config/a", "TextAsset"}, {"ui/panel", "TextAsset"}}));
  rm().SetTraceLoads(true);
  // Works at once and regardless of counts: both entries are still at 1. The trace flag was
  // switched on above so that its reset can be seen.
  rm().ReleaseAll();
  EXPECT_FALSE(rm().GetTraceLoads());
  EXPECT_EQ(rm().GetCount(), 0);
  EXPECT_EQ(cache().FindRecord("ui")->RefCount, 0);
  // The bundle's record outlives its last reference until this pass removes it.
  Frame();
  EXPECT_EQ(cache().FindRecord("ui"), nullptr);
}

TEST_F(ResourceManagerTest, AnEntryIdleForFramesIsStillReleasedAndCallbacksMayReleaseEntriesOfThePass) {
  StartModules();
  // Loaded and held for a few frames, then let go: the release still comes.
  rm().Load("config/a", Text());
  for (int i = 0; i < 3; ++i) Frame();
  rm().Unload("config/a", Text());
  Frame();
  EXPECT_EQ(rm().FindEntry("config/a", Text()), nullptr);

  // A callback lets go of an entry later in the same pass: it goes in that pass, once.
  rm().Load("ui/panel", Text());
  rm().Load("ui/panel", Text());
  Frame();
  // Takes off three counts, two from the Load calls above and one from the LoadAsync below. The
  // pass reaches "config/a" first, so "ui/panel" drops to zero while it is still waiting its turn
  // in the same pass.
  rm().LoadAsync("config/a", Text(), [&](Ref<Object>) {
    for (int i = 0; i < 3; ++i) rm().Unload("ui/panel", Text());
  });
  // A null callback is allowed; the call still counts and puts the entry into the coming pass.
  rm().LoadAsync("ui/panel", Text(), nullptr);
  Frame();
  EXPECT_EQ(rm().FindEntry("ui/panel", Text()), nullptr);
  EXPECT_EQ(CountOf("config/a", Text()), 1);

  // A callback releases everything mid-pass and loads anew: the new load completes in a later pass.
  rm().Load("ui/panel", Text());
  Frame();
  std::string got;
  // ReleaseAll here removes the very entry whose callback is running, along with "ui/panel", which
  // the pass has yet to reach. The LoadAsync after it makes a fresh entry under the same path, and
  // the pass must not mistake that for the old one.
  rm().LoadAsync("config/a", Text(), [&](Ref<Object>) {
    rm().ReleaseAll();
    rm().LoadAsync("ui/panel", Text(), [&](Ref<Object> o) { got = TextOf(o); });
  });
  rm().LoadAsync("ui/panel", Text(), nullptr);
  Frame();
  // One entry with one count: the new load alone is left, and nothing of the five earlier
  // references carried over.
  EXPECT_EQ(rm().GetCount(), 1);
  EXPECT_EQ(CountOf("ui/panel", Text()), 1);
  for (int i = 0; i < 3 && got.empty(); ++i) Frame();
  EXPECT_EQ(got, "panel");
  rm().Unload("ui/panel", Text());
  Frame();
  EXPECT_EQ(rm().GetCount(), 0);
}

}  // namespace
}  // namespace kestrel::testing
