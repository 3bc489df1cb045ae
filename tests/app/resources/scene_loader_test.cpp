/*
 * Exercises loading scenes by name, both from the build list and from a bundle. A load finds or
 * creates the request for its name, ignoring case, and adds one to its count; for a bundle scene
 * the request first loads the bundle and what it depends on, then starts the scene operation. Each
 * scene-loaded event that matches a request takes one off. At zero the request is dropped, its
 * bundle reference is given back and the waits on it end. A refused load ends its request the same
 * way, so a waiting coroutine goes on.
 */
#include "ResourceFixture.h"

#include "engine/SceneManager.h"

namespace kestrel::testing {
namespace {

using app::BundleSceneRequest;
using app::SceneLoader;
using engine::LoadSceneMode;
using engine::SceneManager;

// For "Arena" this gives a scene with one root object named "ArenaRoot", which is why the bundle
// test expects a root count of 1.
std::string SceneJson(const std::string& name) {
  return R"({"kind": "scene", "name": ")" + name + R"(", "objects": [{"name": ")" + name + R"(Root"}]})";
}

class SceneLoaderTest : public ResourceFixture {
 protected:
  void SetUp() override {
    // Build-list scenes.
    std::vector<std::filesystem::path> build;
    // "battle" is contained in "battle_map01", and the name matching test depends on that overlap.
    for (const char* name : {"Start", "battle", "battle_map01"}) {
      build.push_back(dir_.Write(std::string("scenes/") + name + ".scene", SceneJson(name)));
    }
    SceneManager::SetBuildScenes(build);
    // "Arena" lives in a bundle that depends on another.
    WriteManifest({{"scenes", {"shared"}}, {"shared", {}}});
    // The scene is stored as "Arena" and looked up as "arena"; the request must pass the stored
    // name on to the engine.
    WriteIndex({{"scenes", "Arena", "arena", "Scene"}});
    WriteBundle(PackageRoot(), "scenes", {{"Arena", "Scene", SceneJson("Arena")}});
    WriteBundle(PackageRoot(), "shared", {{"s.txt", "TextAsset", "s"}});
    StartModules(true);
  }
  // The loader is a singleton, so requests left by one test would be counted in the next.
  void TearDown() override { loader().Release(); }

  SceneLoader& loader() { return SceneLoader::GetInstance(); }
  // Gives 0 when there is no request, so callers that must tell the two apart look at
  // GetRequestCount.
  int CountOf(const std::string& name) {
    auto r = loader().FindRequest(name);
    return r ? r->RequestCount : 0;
  }
  /// Frames until the wait ends (at most `limit`).
  int FramesUntilDone(const std::shared_ptr<app::SceneRequestWait>& wait, int limit = 20) {
    // Returns 0 for a wait that has already ended, and the limit for one that did not end, so a
    // caller checks for a result below the limit.
    int n = 0;
    while (!wait->IsDone() && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }
};

TEST_F(SceneLoaderTest, TwoLoadsOfOneNameShareOneRequestUntilBothScenesLoaded) {
  auto first = loader().LoadSceneAsync("Start", LoadSceneMode::Additive);
  auto second = loader().LoadSceneAsync("START", LoadSceneMode::Additive);  // any case, same request
  EXPECT_EQ(loader().GetRequestCount(), 1);
  EXPECT_EQ(CountOf("start"), 2);
  EXPECT_FALSE(first->IsDone());
  EXPECT_TRUE(first->keepWaiting());

  // The shared count goes from 2 to 1 to 0 within this one frame, and both waits end together at
  // 0.
  Frame();  // both engine loads activate: two scene-loaded events
  EXPECT_TRUE(first->IsDone());
  EXPECT_TRUE(second->IsDone());
  EXPECT_FLOAT_EQ(first->Progress(), 1.0f);
  EXPECT_EQ(loader().GetRequestCount(), 0) << "disposed after the second event";
  // The pending list is cleared by a pass of its own, one frame after the request has gone.
  Frame();
  EXPECT_EQ(loader().GetPendingCount(), 0);
  EXPECT_EQ(SceneManager::sceneCount(), 3) << "the untitled scene and two Start scenes";
}

// The scene-loaded event arrives inside the LoadScene call, so the count has gone up to 1 and back
// to 0 before the call returns.
TEST_F(SceneLoaderTest, SynchronousLoadIsCountedDownByItsOwnEvent) {
  engine::Scene scene = loader().LoadScene("Start");
  ASSERT_TRUE(scene.IsValid()) << log_.Dump();
  EXPECT_EQ(scene.name(), "Start");
  EXPECT_EQ(loader().GetRequestCount(), 0);
  EXPECT_EQ(loader().GetPendingCount(), 0) << "synchronous loads are never pending";
}

TEST_F(SceneLoaderTest, LoadedSceneMatchesTheFirstKeyItsNameContains) {
  // No frame runs in this test, so these two loads stay unfinished and the counts change through
  // the synchronous loads alone.
  loader().LoadSceneAsync("battle", LoadSceneMode::Additive);
  loader().LoadSceneAsync("battle", LoadSceneMode::Additive);
  ASSERT_EQ(CountOf("battle"), 2);
  // "battle_map01" contains the earlier key "battle", so its event counts that one down.
  loader().LoadScene("battle_map01", LoadSceneMode::Additive);
  EXPECT_EQ(CountOf("battle"), 1);
  EXPECT_EQ(CountOf("battle_map01"), 1);

  // A scene whose name matches no key changes nothing.
  SceneManager::CreateScene("Unrelated");
  // Loaded through the engine directly, so no request exists for "Start" and its event finds
  // nothing to count down. The requests for "battle" and "battle_map01" both remain.
  SceneManager::LoadScene("Start", LoadSceneMode::Additive);
  EXPECT_EQ(loader().GetRequestCount(), 2);
}

// Progress is split in two halves. While the bundle loads it is half the bundle's own, so a bundle
// at 0.5 shows as 0.25; once the scene operation exists it is 0.5 plus half of that, so an
// operation at 0.5 shows as 0.75.
TEST_F(SceneLoaderTest, BundleSceneLoadsAfterItsBundleAndDependencies) {
  auto wait = loader().LoadSceneAsync("Arena", LoadSceneMode::Additive);
  auto request = loader().FindRequest("arena");
  ASSERT_NE(dynamic_cast<BundleSceneRequest*>(request.get()), nullptr);
  EXPECT_EQ(request->RequestSceneName, "Arena") << "the asset name from the index";
  auto bundle = cache().FindRecord("scenes");
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->RefCount, 1);
  EXPECT_FLOAT_EQ(wait->Progress(), 0.0f);

  // Until the scene operation starts: half the bundle's progress.
  bool sawBundleHalf = false, sawScene = false;
  for (int i = 0; i < 20 && !wait->IsDone(); ++i) {
    Frame();
    // Checked again after the frame, because the scene may have finished in it, and the request's
    // parts no longer describe the progress then.
    if (wait->IsDone()) break;
    // The operation is created after the bundle and its dependency are in, so its presence tells
    // which half the load is in.
    if (request->SceneOperation) {
      EXPECT_FLOAT_EQ(wait->Progress(), 0.5f + 0.5f * request->SceneOperation->progress());
      EXPECT_TRUE(bundle->IsLoaded());
      EXPECT_TRUE(cache().FindRecord("shared")->IsLoaded());
      sawScene = true;
    } else {
      EXPECT_FLOAT_EQ(wait->Progress(), 0.5f * bundle->Progress());
      EXPECT_LE(wait->Progress(), 0.5f);
      sawBundleHalf = true;
    }
  }
  ASSERT_TRUE(wait->IsDone()) << log_.Dump();
  // Without these two flags the loop could pass although one of the halves was skipped.
  EXPECT_TRUE(sawBundleHalf);
  EXPECT_TRUE(sawScene);
  engine::Scene arena = SceneManager::GetSceneByName("Arena");
  ASSERT_TRUE(arena.IsValid());
  // A scene from a bundle has no place in the build list, so its index is -1.
  EXPECT_EQ(arena.buildIndex(), -1);
  EXPECT_EQ(arena.rootCount(), 1);
  EXPECT_EQ(loader().GetRequestCount(), 0);
  EXPECT_EQ(bundle->RefCount, 0) << "the request gave its bundle back";
  EXPECT_EQ(log_.Errors(), 0u) << log_.Dump();
}

// The bundle and its dependency are loaded within the call, with no frame run. The reference is
// back at 0 afterwards, but the record can still be found because no pass has removed it yet.
TEST_F(SceneLoaderTest, SynchronousBundleSceneLoadsItsBundleFirst) {
  engine::Scene arena = loader().LoadScene("ARENA", LoadSceneMode::Additive);
  ASSERT_TRUE(arena.IsValid()) << log_.Dump();
  EXPECT_EQ(arena.name(), "Arena");
  EXPECT_TRUE(cache().FindRecord("shared")->IsLoaded());
  EXPECT_EQ(cache().FindRecord("scenes")->RefCount, 0);
  EXPECT_EQ(loader().GetRequestCount(), 0);
}

TEST_F(SceneLoaderTest, RefusedLoadsEndTheirRequestAndWait) {
  engine::Scene none = loader().LoadScene("Nowhere");
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ(loader().GetRequestCount(), 0);

  auto wait = loader().LoadSceneAsync("Nowhere");
  // The refusal is known during the call, so the wait is already over when the caller gets it.
  EXPECT_TRUE(wait->IsDone()) << "a refused load must not keep a coroutine waiting";
  EXPECT_EQ(loader().GetRequestCount(), 0);
  Frame();
  EXPECT_EQ(loader().GetPendingCount(), 0);
  EXPECT_TRUE(log_.Contains("nowhere"));

  // A bundle scene whose stored data is no scene: refused once the bundle is in.
  WriteIndex({{"scenes", "Broken", "broken", "Scene"}});
  // Requests and bundle records from the first setup are dropped before the files are replaced,
  // and StartModules then runs again on the new index and bundle. Otherwise the earlier "scenes"
  // bundle could answer the load.
  loader().Release();
  cache().Clear();
  WriteBundle(PackageRoot(), "scenes", {{"Broken", "Scene", "{not json"}});
  StartModules(true);
  auto broken = loader().LoadSceneAsync("broken");
  // The refusal comes some frames later here, since the bundle must be loaded before its data can
  // be found unusable. The bundle reference has to come back on this path too.
  EXPECT_LT(FramesUntilDone(broken), 20);
  EXPECT_EQ(loader().GetRequestCount(), 0);
  EXPECT_EQ(cache().FindRecord("scenes")->RefCount, 0);
}

// No frame runs between the load and Release, so the request is dropped while its bundle is still
// loading, and the reference must be given back without waiting for it.
TEST_F(SceneLoaderTest, ReleaseStopsCountingAndGivesBundlesBack) {
  loader().LoadSceneAsync("Arena", LoadSceneMode::Additive);
  auto bundle = cache().FindRecord("scenes");
  loader().Release();
  EXPECT_EQ(bundle->RefCount, 0);
  EXPECT_EQ(loader().GetRequestCount(), 0);
  EXPECT_EQ(loader().GetPendingCount(), 0);
}

}  // namespace
}  // namespace kestrel::testing
