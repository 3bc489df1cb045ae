/*
 * Loads small scene files from a temporary folder in single, additive and asynchronous mode, and
 * checks which scenes and objects survive each step. The fixture writes the files, puts them in
 * the build list and records every loaded event in loads as a name and a mode. Tests then address
 * scenes by name or by position in that list, and read the outcome back through scene handles,
 * object handles and GameObject::Find. Handles are kept across loads on purpose: one that turns
 * false or invalid shows what a load destroyed.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "SceneTestTypes.h"
#include "engine/SceneManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::engine::testing {
namespace {

using kestrel::testing::LogCapture;
using kestrel::testing::TempDir;

class ScenesTest : public EngineTest {
 protected:
  void SetUp() override {
    RegisterSceneTestTypes();
    // a1 carries hp 7 for the wake-up test at the end; a1 and a2 are both roots, so Names gives
    // them in this order.
    dir.Write("A.scene", R"({"kind":"scene","name":"A","objects":[
        {"name":"a1","components":[{"type":"FieldProbe","fields":{"hp":7}}]},{"name":"a2"}]})");
    // Has no "name" of its own, yet its loaded event reports "b", so the name falls back to that
    // of the file.
    dir.Write("b.scene", R"({"kind":"scene","objects":[{"name":"b1"}]})");
    // Cut off in the middle of an object, so the file exists but cannot be parsed.
    dir.Write("broken.scene", R"({"kind":"scene","objects":[{"name":)");
    // Positions count from 0: A is 0, b is 1, broken is 2 and absent is 3. No file is ever written
    // for absent, so it is listed but cannot be read.
    SceneManager::SetBuildScenes({dir / "A.scene", dir / "b.scene", dir / "broken.scene", dir / "absent.scene"});
    // The callback captures the fixture, so it has to be removed by its token in TearDown before
    // the fixture is destroyed.
    token = SceneManager::AddSceneLoaded([this](Scene s, LoadSceneMode m) { loads.emplace_back(s.name(), m); });
  }
  void TearDown() override { SceneManager::RemoveSceneLoaded(token); }

  // Lists root objects only; a child never appears here, whatever its scene.
  static std::vector<std::string> Names(const Scene& s) {
    std::vector<std::string> out;
    for (const auto& go : s.GetRootGameObjects()) out.push_back(go->name());
    return out;
  }

  TempDir dir;
  int token = 0;
  std::vector<std::pair<std::string, LoadSceneMode>> loads;
};

TEST_F(ScenesTest, RefusedLoadsLogAnErrorGiveANeutralResultAndUnloadNothing) {
  Scene a = SceneManager::LoadScene("A");
  ASSERT_TRUE(a.isLoaded());
  // Drops the event of the load of A, so that loads stays empty only if no refused load raises
  // one.
  loads.clear();
  LogCapture log;
  EXPECT_FALSE(SceneManager::LoadScene("Nowhere").IsValid());
  // Both 17 and -1 lie outside the four-entry list, while index 3 below is inside it and fails for
  // want of a file.
  EXPECT_FALSE(SceneManager::LoadScene(17).IsValid());
  EXPECT_FALSE(SceneManager::LoadScene(-1).IsValid());
  EXPECT_FALSE(SceneManager::LoadScene("broken").IsValid());
  EXPECT_FALSE(SceneManager::LoadScene("absent").IsValid());
  EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
  EXPECT_EQ(SceneManager::LoadSceneAsync(3), nullptr);
  // Five refused LoadScene calls and two refused LoadSceneAsync calls make seven. The bound is a
  // lower one, so a refusal may log more than one error.
  EXPECT_GE(log.Count(LogType::Error), 7u);
  EXPECT_TRUE(log.Contains("Nowhere"));
  EXPECT_TRUE(loads.empty());
  EXPECT_TRUE(a.isLoaded());
  EXPECT_EQ(Names(a), (std::vector<std::string>{"a1", "a2"}));
}

TEST_F(ScenesTest, APartialPathWithoutItsExtensionNamesTheSceneAtAFolderBoundary) {
  dir.Write("Maps/depot/depot.scene", R"({"kind":"scene","name":"depot","objects":[{"name":"d1"}]})");
  // Replaces the whole list rather than adding to it: index 1 was b and is now the depot scene.
  SceneManager::SetBuildScenes({dir / "A.scene", dir / "Maps/depot/depot.scene"});
  EXPECT_EQ(SceneManager::GetBuildIndex("Maps/depot/depot"), 1);
  EXPECT_EQ(SceneManager::GetBuildIndex("maps/DEPOT/depot"), 1) << "as names, paths match in any case";
  EXPECT_EQ(SceneManager::GetBuildIndex("depot/depot"), 1);
  // As plain text this is a suffix of the path, but it starts inside the folder name "Maps".
  EXPECT_EQ(SceneManager::GetBuildIndex("aps/depot/depot"), -1) << "only at a folder boundary";
  EXPECT_EQ(SceneManager::GetBuildIndex("Maps/depot/depot.scene"), -1) << "the extension is not part of the name";
  // Names a folder, not a file: a match has to run to the end of the path, less the extension.
  EXPECT_EQ(SceneManager::GetBuildIndex("Maps/depot"), -1);
  Scene d = SceneManager::LoadScene("maps/depot/depot");
  ASSERT_TRUE(d.isLoaded());
  EXPECT_EQ(Names(d), (std::vector<std::string>{"d1"}));
}

TEST_F(ScenesTest, SingleLoadReplacesScenesButKeepsPersistentObjects) {
  // Both objects are made before any scene file is loaded; only the one marked persistent outlives
  // the single load.
  Ref<GameObject> early = GameObject::Create("early");
  Ref<GameObject> keeper = GameObject::Create("keeper");
  Object::DontDestroyOnLoad(keeper);
  Scene a = SceneManager::LoadScene(0);
  ASSERT_TRUE(a.IsValid());
  EXPECT_FALSE(early) << "objects of the replaced scene are destroyed";
  ASSERT_TRUE(keeper);
  EXPECT_EQ(keeper->scene(), SceneManager::GetPersistentScene());
  EXPECT_EQ(SceneManager::GetActiveScene(), a);
  EXPECT_EQ(a.buildIndex(), 0);
  // The persistent scene holds keeper at this point but is not counted.
  EXPECT_EQ(SceneManager::sceneCount(), 1);

  Ref<GameObject> a1 = GameObject::Find("a1");
  ASSERT_TRUE(a1);
  Scene b = SceneManager::LoadScene("b");
  // The object handle and the scene handle both go dead with the replaced scene, though the
  // variables still exist.
  EXPECT_FALSE(a1);
  EXPECT_FALSE(a.IsValid());
  EXPECT_TRUE(keeper);
  EXPECT_EQ(Names(b), (std::vector<std::string>{"b1"}));
  EXPECT_EQ(loads, (std::vector<std::pair<std::string, LoadSceneMode>>{{"A", LoadSceneMode::Single},
                                                                       {"b", LoadSceneMode::Single}}));
}

TEST_F(ScenesTest, AdditiveLoadKeepsBothScenesAndTheActiveOne) {
  Scene a = SceneManager::LoadScene("A");
  Scene b = SceneManager::LoadScene("b", LoadSceneMode::Additive);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  EXPECT_EQ(SceneManager::GetActiveScene(), a);
  EXPECT_EQ(Names(a), (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(Names(b), (std::vector<std::string>{"b1"}));
  // New objects go to the active scene; a second additive copy is a scene of its own.
  EXPECT_EQ(GameObject::Create("made")->scene(), a);
  // Index 1 is b.scene again. Loading it twice gives two scenes with separate handles and separate
  // objects.
  Scene b2 = SceneManager::LoadScene(1, LoadSceneMode::Additive);
  EXPECT_NE(b2, b);
  EXPECT_EQ(Names(b2).size(), 1u);
  ASSERT_EQ(loads.size(), 3u);
  EXPECT_EQ(loads[1].second, LoadSceneMode::Additive);

  // Unloading the active scene hands the active role to b, the earlier loaded of the two that
  // remain.
  ASSERT_NE(SceneManager::UnloadSceneAsync(a), nullptr);
  EXPECT_FALSE(GameObject::Find("a1"));
  EXPECT_TRUE(GameObject::Find("b1"));
  EXPECT_EQ(SceneManager::GetActiveScene(), b);
  // Leaves b as the only scene, which makes the next unload the refused one. The log is opened
  // after this, so it counts that refusal alone.
  SceneManager::UnloadSceneAsync(b2);
  LogCapture log;
  EXPECT_EQ(SceneManager::UnloadSceneAsync(b), nullptr) << "the last scene stays";
  EXPECT_EQ(log.Count(LogType::Error), 1u);
}

TEST_F(ScenesTest, ObjectsMovedBetweenScenesGoWithTheirNewScene) {
  Scene a = SceneManager::LoadScene("A");
  Scene b = SceneManager::LoadScene("b", LoadSceneMode::Additive);
  Ref<GameObject> a2 = GameObject::Find("a2");
  // Created in the active scene a, so only its parent a2 can carry it into b.
  Ref<GameObject> child = GameObject::Create("child");
  child->transform()->SetParent(a2->transform());
  SceneManager::MoveGameObjectToScene(a2, b);
  EXPECT_EQ(child->scene(), b) << "children follow their root";
  child->transform()->SetParent(nullptr);
  EXPECT_EQ(child->scene(), b) << "an unparented child stays in its root's scene";

  LogCapture log;
  // Finds nothing, so the move gets an empty handle and logs the first error. Moving inner, which
  // has a parent, logs the second: only roots can be moved.
  SceneManager::MoveGameObjectToScene(GameObject::Find("a1/none"), b);
  Ref<GameObject> parent = GameObject::Create("p");
  Ref<GameObject> inner = GameObject::Create("inner");
  inner->transform()->SetParent(parent->transform());
  SceneManager::MoveGameObjectToScene(inner, b);
  EXPECT_EQ(log.Count(LogType::Error), 2u);

  // Out of the persistent scene: no longer kept across a single load.
  Object::DontDestroyOnLoad(parent);
  SceneManager::MoveGameObjectToScene(parent, a);
  EXPECT_FALSE(parent->persistent());
  // Allowed because a is still loaded. a2 and child die here, which shows that they really belong
  // to b.
  SceneManager::UnloadSceneAsync(b);
  EXPECT_FALSE(a2);
  EXPECT_FALSE(child);
  // Replaces a, where parent now lives. Had the move left it persistent, it would have survived
  // like keeper in the single-load test.
  SceneManager::LoadScene("b");
  EXPECT_FALSE(parent);
}

TEST_F(ScenesTest, AsyncLoadActivatesOnALaterFrameAndWaitsForActivation) {
  SceneManager::LoadScene("A");
  auto op = SceneManager::LoadSceneAsync("b", LoadSceneMode::Additive);
  ASSERT_NE(op, nullptr);
  EXPECT_FALSE(op->isDone());
  EXPECT_FALSE(GameObject::Find("b1"));
  // Holds the load at 0.9 progress until activation is allowed, however many frames pass.
  op->SetAllowSceneActivation(false);
  // Has no hold of its own, yet it waits behind op, because activation keeps the order of the
  // requests.
  auto later = SceneManager::LoadSceneAsync("A", LoadSceneMode::Additive);
  Frame();
  EXPECT_FALSE(op->isDone());
  EXPECT_FALSE(later->isDone()) << "loads activate in request order";
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  op->SetAllowSceneActivation(true);
  // One frame after the release is enough for both loads, and the scenes are then A, b and a
  // second A.
  Frame();
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(later->isDone());
  EXPECT_TRUE(GameObject::Find("b1"));
  EXPECT_EQ(SceneManager::sceneCount(), 3);
  EXPECT_EQ(loads.size(), 3u) << "one loaded event per load";
}

TEST_F(ScenesTest, SceneObjectsWakeWithTheirFieldsSet) {
  // A static counter that other tests also raise, so it is cleared before the load.
  FieldProbe::awakes = 0;
  SceneManager::LoadScene("A");
  Ref<FieldProbe> p = GameObject::Find("a1")->GetComponent<FieldProbe>();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->hpAtAwake, 7);
  EXPECT_EQ(FieldProbe::awakes, 1);
}

}  // namespace
}  // namespace kestrel::engine::testing
