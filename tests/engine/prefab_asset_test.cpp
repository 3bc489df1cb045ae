// Prefabs load as game object templates in no scene: they never wake, scene
// queries and loads pass them by, Instantiate copies them, and they go with
// their asset (resources folder or bundle).

#include <gtest/gtest.h>

#include <fstream>

#include "EngineFixture.h"
#include "SceneTestTypes.h"
#include "engine/AssetBundle.h"
#include "engine/AssetBundleWriter.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/SerializedRefs.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::engine::testing {
namespace {

using kestrel::testing::LogCapture;

// The tests count on this shape: a root with two direct children, and two FieldProbes, hp 7 on the
// active root and hp 3 on the inactive gun.
constexpr const char* kUnit = R"({"kind": "prefab", "name": "Unit", "root": {"name": "unit",
    "position": [1, 2, 3],
    "components": [{"type": "FieldProbe", "fields": {"hp": 7}}],
    "children": [{"name": "gun", "active": false, "components": [{"type": "FieldProbe", "fields": {"hp": 3}}]},
                 {"name": "head", "children": [{"name": "eye"}]}]}})";

class PrefabAssetTest : public EngineTest {
 protected:
  void SetUp() override {
    RegisterSceneTestTypes();
    // The counter is static and would otherwise carry over from the test before.
    FieldProbe::awakes = 0;
    dir.Write("Resources/units/Unit.prefab", kUnit);
    // Well-formed JSON of the wrong kind behind a .prefab name, so a load has to look at the
    // content and not at the extension.
    dir.Write("Resources/units/Scene.prefab", R"({"kind": "scene", "objects": []})");
    Resources::SetRoot(dir / "Resources");
  }
  // Loaded assets are cached in static state, so they are dropped before the next test writes its
  // own files.
  void TearDown() override { Resources::UnloadAll(); }

  kestrel::testing::TempDir dir;
};

TEST_F(PrefabAssetTest, APrefabIsATemplateThatNeverWakesAndScenesDoNotSee) {
  Ref<GameObject> prefab = Resources::Load<GameObject>("units/Unit");
  ASSERT_TRUE(prefab);
  EXPECT_TRUE(prefab->isPrefabAsset());
  EXPECT_TRUE(prefab->activeSelf());
  // Being active itself is not enough: outside a scene the template is never active in the
  // hierarchy, which is why nothing on it wakes.
  EXPECT_FALSE(prefab->activeInHierarchy());
  EXPECT_FALSE(prefab->scene().IsValid());
  EXPECT_EQ(Resources::Load<GameObject>("units/Unit"), prefab) << "loads are cached";
  Ref<FieldProbe> probe = prefab->GetComponent<FieldProbe>();
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->hp, 7) << "the template has its fields";
  ASSERT_TRUE(prefab->transform()->Find("head/eye"));
  // Nested objects are marked as template parts too, not just the root.
  EXPECT_TRUE(prefab->transform()->Find("head/eye")->gameObject()->isPrefabAsset());
  EXPECT_EQ(FieldProbe::awakes, 0);

  // A full frame gives the components their chance to wake, so the zero count is not merely a
  // matter of timing.
  Frame();
  EXPECT_EQ(FieldProbe::awakes, 0) << "a template never wakes";
  EXPECT_TRUE(Player::Current().GetRootGameObjects().empty());
  // Passing true includes inactive objects, so the empty result shows that the template is left
  // out altogether rather than filtered as inactive.
  EXPECT_TRUE(Player::Current().FindObjectsOfType<FieldProbe>(true).empty());
  EXPECT_FALSE(GameObject::Find("unit"));
  EXPECT_EQ(Player::Current().objectCount(), 0u);

  LogCapture log;
  EXPECT_FALSE(Resources::Load<GameObject>("units/Scene")) << "a scene file is no prefab";
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
}

// A component whose fields name other parts of its prefab by path.
class PartsProbe : public Behaviour {
 public:
  Ref<Transform> part;
  Ref<FieldProbe> probe;
  std::vector<Ref<GameObject>> parts;
  // Deliberately not registered as a file field; the test sets it by code to an object outside the
  // prefab.
  Ref<Transform> outside;
};

// Every copy of a prefab holds its own parts: the reference fields its file
// gave point into the copy, not into the template; a target the template does
// not hold is kept as it is.
TEST_F(PrefabAssetTest, TheCopiesReferenceFieldsNameTheirOwnParts) {
  ComponentRegistry::Register<PartsProbe>("PartsProbe");
  // Registered before the load, so the path strings in the file can become references. Paths start
  // below the prefab root: "body/icon" gives a Transform, "gun" the FieldProbe on that object, and
  // the list gives game objects in file order.
  RefMember<PartsProbe, Transform>("PartsProbe", "part", &PartsProbe::part);
  RefMember<PartsProbe, FieldProbe>("PartsProbe", "probe", &PartsProbe::probe);
  RefList<PartsProbe, GameObject>("PartsProbe", "parts", &PartsProbe::parts);
  dir.Write("Resources/units/Panel.prefab", R"({"kind": "prefab", "name": "Panel", "root": {"name": "panel",
      "components": [{"type": "PartsProbe", "fields": {"part": "body/icon", "probe": "gun", "parts": ["body", "gun"]}}],
      "children": [{"name": "gun", "components": [{"type": "FieldProbe"}]},
                   {"name": "body", "children": [{"name": "icon"}]}]}})");
  Ref<GameObject> prefab = Resources::Load<GameObject>("units/Panel");
  ASSERT_TRUE(prefab);
  Ref<GameObject> elsewhere = GameObject::Create("elsewhere");
  prefab->GetComponent<PartsProbe>()->outside = elsewhere->transform();

  // Two copies are made so that the second is also checked against its own children, not those of
  // the first copy or the template.
  for (int copyNumber = 0; copyNumber < 2; ++copyNumber) {
    Ref<GameObject> copy = Object::Instantiate(prefab);
    Ref<PartsProbe> parts = copy->GetComponent<PartsProbe>();
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->part.get(), copy->transform()->Find("body/icon").get());
    EXPECT_EQ(parts->probe.get(), copy->transform()->Find("gun")->gameObject()->GetComponent<FieldProbe>().get());
    ASSERT_EQ(parts->parts.size(), 2u);
    EXPECT_EQ(parts->parts[0].get(), copy->transform()->Find("body")->gameObject().get());
    EXPECT_EQ(parts->parts[1].get(), copy->transform()->Find("gun")->gameObject().get());
    EXPECT_FALSE(parts->part->gameObject()->isPrefabAsset());
    // Not a field of the file, and outside the template: left alone.
    EXPECT_EQ(parts->outside.get(), elsewhere->transform().get());
  }
}

TEST_F(PrefabAssetTest, InstantiateCopiesTheTemplateIntoTheScene) {
  Ref<GameObject> prefab = Resources::Load<GameObject>("units/Unit");
  ASSERT_TRUE(prefab);
  Ref<GameObject> a = Object::Instantiate(prefab);
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->isPrefabAsset());
  EXPECT_EQ(a->name(), "unit(Clone)");
  EXPECT_TRUE(a->activeInHierarchy());
  EXPECT_EQ(a->scene(), SceneManager::GetActiveScene());
  EXPECT_EQ(a->transform()->position(), Vector3(1, 2, 3));
  EXPECT_EQ(a->GetComponent<FieldProbe>()->hp, 7);
  // Both direct children, the inactive gun included, were already attached when Awake ran on the
  // root.
  EXPECT_EQ(a->GetComponent<FieldProbe>()->childrenAtAwake, 2) << "the copy woke whole";
  EXPECT_EQ(FieldProbe::awakes, 1) << "the inactive child's probe stays asleep";
  ASSERT_TRUE(a->transform()->Find("gun"));
  EXPECT_EQ(a->transform()->Find("gun")->GetComponent<FieldProbe>()->hp, 3);

  Ref<GameObject> parent = GameObject::Create("parent");
  parent->transform()->SetPosition(Vector3(10, 0, 0));
  // With false the template's position is kept as a local one under the new parent: (10, 0, 0) +
  // (1, 2, 3) = (11, 2, 3).
  Ref<GameObject> b = Object::Instantiate(prefab, parent->transform(), false);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->transform()->parent(), parent->transform());
  EXPECT_EQ(b->transform()->position(), Vector3(11, 2, 3));
  // This overload replaces the template's own position, so (1, 2, 3) plays no part in the result.
  Ref<GameObject> c = Object::Instantiate(prefab, Vector3(0, 5, 0), Quaternion());
  EXPECT_EQ(c->transform()->position(), Vector3(0, 5, 0));

  // Changing the template changes later copies only.
  prefab->GetComponent<FieldProbe>()->hp = 9;
  // On a template this changes only its own flag. Copies made later start inactive, while those
  // already made keep their state.
  prefab->SetActive(false);
  EXPECT_FALSE(prefab->activeInHierarchy());
  Ref<GameObject> d = Object::Instantiate(prefab);
  EXPECT_EQ(d->GetComponent<FieldProbe>()->hp, 9);
  EXPECT_FALSE(d->activeSelf());
  EXPECT_EQ(a->GetComponent<FieldProbe>()->hp, 7);
  // The count takes in the inactive guns and the inactive copy d, but not the two probes of the
  // template itself.
  EXPECT_EQ(Player::Current().FindObjectsOfType<FieldProbe>(true).size(), 8u) << "four copies, two probes each";
}

TEST_F(PrefabAssetTest, TemplatesRefuseDestroyAndReparenting) {
  Ref<GameObject> prefab = Resources::Load<GameObject>("units/Unit");
  ASSERT_TRUE(prefab);
  Ref<Transform> head = prefab->transform()->Find("head");
  Ref<GameObject> live = GameObject::Create("live");
  LogCapture log;
  // Six calls that would destroy, move or keep a template or its parts, or put a live object under
  // it. Together they leave five errors and one warning and change nothing.
  Object::Destroy(Ref<Object>(prefab.get()));
  Object::DestroyImmediate(Ref<Object>(head->gameObject().get()));
  Object::DestroyImmediate(Ref<Object>(prefab->GetComponent<FieldProbe>().get()));
  head->SetParent(live->transform());
  live->transform()->SetParent(head);
  Object::DontDestroyOnLoad(Ref<Object>(prefab.get()));
  // A frame runs before the checks, so that a destruction put off until later would show up.
  Frame();
  EXPECT_EQ(log.Errors(), 5u) << log.Dump();
  EXPECT_EQ(log.Count(LogType::Warning), 1u) << log.Dump();
  // The references would read false if their objects had been destroyed.
  EXPECT_TRUE(prefab && head && prefab->GetComponent<FieldProbe>());
  EXPECT_EQ(head->parent(), prefab->transform());
  EXPECT_FALSE(live->transform()->parent());
  EXPECT_EQ(live->transform()->childCount(), 0);
  EXPECT_FALSE(prefab->scene().IsValid());
}

TEST_F(PrefabAssetTest, SceneLoadsLeaveTemplatesAndUnloadFreesThem) {
  dir.Write("scenes/a.scene", R"({"kind": "scene", "name": "a", "objects": [{"name": "floor"}]})");
  SceneManager::SetBuildScenes({dir / "scenes/a.scene"});
  Ref<GameObject> prefab = Resources::Load<GameObject>("units/Unit");
  ASSERT_TRUE(prefab);
  Ref<GameObject> copy = Object::Instantiate(prefab);
  // Loading the only build scene by its index replaces the current scene, and the objects in it go
  // with it.
  ASSERT_TRUE(SceneManager::LoadScene(0).IsValid());
  Frame();
  EXPECT_FALSE(copy) << "the copy was in the old scene";
  ASSERT_TRUE(prefab) << "the template is in no scene";
  // The template must still be usable after the scene change, not just still referenced. This copy
  // belongs to the new scene and outlives the unload below.
  copy = Object::Instantiate(prefab);
  ASSERT_TRUE(copy);

  Ref<Transform> eye = prefab->transform()->Find("head/eye");
  Ref<FieldProbe> probe = prefab->GetComponent<FieldProbe>();
  // References held to nested parts turn false together with the one to the root; holding them
  // does not keep the asset loaded.
  Resources::UnloadAsset(prefab);
  EXPECT_FALSE(prefab || eye || probe) << "the whole tree goes with its asset";
  EXPECT_TRUE(copy && copy->transform()->Find("head/eye")) << "copies are the scene's";
  EXPECT_TRUE(GameObject::CollectInPrefabAssets(nullptr).empty());

  Ref<GameObject> again = Resources::Load<GameObject>("units/Unit");
  ASSERT_TRUE(again) << "an unloaded prefab loads again from its file";
  // The two are the template's probes on unit and gun. The live copy has two more, which are not
  // counted because they are scene objects.
  EXPECT_EQ(GameObject::CollectInPrefabAssets(&GameObject::IsA<FieldProbe>).size(), 2u);
  // Neither the local reference nor the copy in the scene counts as a use, so the template is
  // unloaded and the reference reads false afterwards.
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1) << "nothing holds the template";
  EXPECT_FALSE(again);
}

TEST_F(PrefabAssetTest, BundlesDecodePrefabsAsTemplatesOwnedByTheBundle) {
  AssetBundleWriter writer("units");
  ASSERT_TRUE(writer.Add("Unit.prefab", "GameObject", std::string_view(kUnit)));
  // The writer takes the bytes as they are. Bad JSON and, below, valid JSON of another kind are
  // both added without complaint and fail only when they are loaded.
  ASSERT_TRUE(writer.Add("Broken.prefab", "GameObject", std::string_view("{not json")));
  ASSERT_TRUE(writer.Add("Settings.prefab", "GameObject", std::string_view(R"({"kind": "settings", "type": "TuningAsset"})")));
  std::shared_ptr<AssetBundle> bundle = AssetBundle::LoadFromMemory(writer.Build());
  ASSERT_TRUE(bundle);

  Ref<GameObject> prefab = bundle->LoadAsset("Unit.prefab", "GameObject").As<GameObject>();
  ASSERT_TRUE(prefab);
  EXPECT_TRUE(prefab->isPrefabAsset());
  // The bundle hands out the same template for a repeated load instead of decoding a second one.
  EXPECT_EQ(bundle->LoadAsset("Unit.prefab", "GameObject"), prefab);
  LogCapture log;
  EXPECT_FALSE(bundle->LoadAsset("Broken.prefab", "GameObject"));
  EXPECT_FALSE(bundle->LoadAsset("Settings.prefab", "GameObject"));
  // One error for each of the two bad entries; both loads return null.
  EXPECT_EQ(log.Errors(), 2u) << log.Dump();

  Ref<GameObject> copy = Object::Instantiate(prefab);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetComponent<FieldProbe>()->hp, 7);
  Frame();
  // Only the copy's root probe woke: the template never does, and the copy's gun is inactive.
  EXPECT_EQ(FieldProbe::awakes, 1);

  // A test decoder replaces the engine's; taking it away puts the engine's back.
  AssetBundle::RegisterDecoder("GameObject", [](const std::string&, std::span<const uint8_t>) { return nullptr; });
  AssetBundle::RegisterDecoder("GameObject", nullptr);
  Ref<Transform> head = prefab->transform()->Find("head");
  // Passing true also destroys what the bundle has loaded, nested parts included. The copy belongs
  // to the scene and stays.
  bundle->Unload(true);
  EXPECT_FALSE(prefab || head) << "the bundle's prefab goes with it";
  EXPECT_TRUE(copy);

  // The first bundle has been unloaded, so the decoder is tried through a new one. Had the test
  // decoder stayed registered, this load would give null.
  AssetBundleWriter again("units");
  ASSERT_TRUE(again.Add("Unit.prefab", "GameObject", std::string_view(kUnit)));
  bundle = AssetBundle::LoadFromMemory(again.Build());
  ASSERT_TRUE(bundle);
  EXPECT_TRUE(bundle->LoadAsset("Unit.prefab", "GameObject").As<GameObject>()) << "the engine's decoder is back";
  bundle->Unload(true);
}

}  // namespace
}  // namespace kestrel::engine::testing
