/*
 * Turns JSON text and files into live objects and checks what is built, what is skipped and what
 * is refused. SerializedAsset::Parse checks the text and gives an asset, from which Instantiate
 * builds an object tree and CreateSettings a settings object. Resources finds files by a path
 * without extension under a root folder, and caches what it makes. Component and settings types,
 * with their fields, have to be registered by name before anything that uses them is built. The
 * awake and disable counters are static and outlive a test, so tests clear them or compare with an
 * earlier reading.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "EngineFixture.h"
#include "SceneTestTypes.h"
#include "engine/Resources.h"
#include "engine/SerializationCallbacks.h"
#include "engine/SerializedAsset.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::engine::testing {
namespace {

using kestrel::testing::LogCapture;
using kestrel::testing::TempDir;

class SerializedAssetTest : public EngineTest {
 protected:
  void SetUp() override { RegisterSceneTestTypes(); }
};

TEST_F(SerializedAssetTest, MalformedFilesAreRefusedWithAnError) {
  // Each label is also passed to Parse as the source name, so the count below finds an error only
  // if it says which source failed.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not json", "{\"kind\": \"scene\", "},
      {"empty", ""},
      {"not an object", "[1, 2]"},
      {"unknown kind", R"({"kind": "level"})"},
      {"objects not a list", R"({"kind": "scene", "objects": {}})"},
      {"object not an object", R"({"kind": "scene", "objects": [3]})"},
      {"name not text", R"({"kind": "scene", "objects": [{"name": 3}]})"},
      {"layer out of range", R"({"kind": "scene", "objects": [{"layer": 40}]})"},
      {"short position", R"({"kind": "scene", "objects": [{"position": [1, 2]}]})"},
      {"component without type", R"({"kind": "scene", "objects": [{"components": [{}]}]})"},
      {"fields not an object", R"({"kind": "prefab", "root": {"components": [{"type": "X", "fields": 1}]}})"},
      {"prefab without root", R"({"kind": "prefab"})"},
      {"settings without type", R"({"kind": "settings"})"},
      {"objects too deep", std::string(R"({"kind":"prefab","root":)") + [] {
         std::string s;
         // Each turn opens one object and one children list, so the innermost {} sits 70 objects
         // below the root. The second loop closes them in equal number: the JSON is well formed
         // and only its depth is at fault.
         for (int i = 0; i < 70; ++i) s += R"({"children":[)";
         s += "{}";
         for (int i = 0; i < 70; ++i) s += "]}";
         return s;
       }() + "}"},
      {"values too deep", R"({"kind":"settings","type":"T","fields":{"a":)" + std::string(5000, '[') +
                              std::string(5000, ']') + "}}"},
  };
  for (const auto& [what, text] : cases) {
    LogCapture log;
    // A refusal is a null result and one error, neither an exception nor a second message for the
    // same text.
    EXPECT_EQ(SerializedAsset::Parse(text, what), nullptr) << what;
    EXPECT_EQ(log.Count(LogType::Error, what), 1u) << what << "\n" << log.Dump();
  }
}

TEST_F(SerializedAssetTest, PrefabBuildsTheTreeWithFieldsAndSkipsWhatItCannotUse) {
  auto asset = SerializedAsset::Parse(R"({"kind": "prefab", "name": "Unit", "root": {
      "name": "unit", "tag": "Player", "layer": 8, "position": [1, 2, 3], "scale": [2, 2, 2],
      "components": [
        {"type": "FieldProbe", "fields": {"hp": 40, "speed": 2.5, "label": "scout", "offset": [0, 1, 0],
                                          "ids": [3, 4], "missing": 1}},
        {"type": "NoSuchComponent"},
        {"type": "FieldProbe", "enabled": false, "fields": {"hp": "many", "speed": 1e300}}],
      "children": [{"name": "gun", "active": false}, {"name": "hat"}]}})",
                                       "unit.prefab");
  ASSERT_NE(asset, nullptr);
  // Counts the whole tree: unit, gun and hat.
  EXPECT_EQ(asset->objectCount(), 3u);
  // Opened after Parse, so what it counts comes from building the tree. Unknown types and unusable
  // values are let through by Parse and met only here.
  LogCapture log;
  FieldProbe::awakes = 0;
  auto roots = asset->Instantiate();
  ASSERT_EQ(roots.size(), 1u);
  Ref<GameObject> unit = roots[0];
  EXPECT_EQ(unit->tag(), "Player");
  EXPECT_EQ(unit->layer(), 8);
  EXPECT_EQ(unit->transform()->position(), Vector3(1, 2, 3));
  auto probes = unit->GetComponents<FieldProbe>();
  // Three components are listed, but the unknown type is left out and does not stop the ones after
  // it.
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_EQ(probes[0]->hp, 40);
  EXPECT_FLOAT_EQ(probes[0]->speed, 2.5f);
  EXPECT_EQ(probes[0]->label, "scout");
  EXPECT_EQ(probes[0]->offset, Vector3(0, 1, 0));
  EXPECT_EQ(probes[0]->ids, (std::vector<int>{3, 4}));
  EXPECT_EQ(probes[0]->hpAtAwake, 40) << "fields are set before Awake";
  EXPECT_EQ(probes[0]->childrenAtAwake, 2) << "the whole tree exists at Awake";
  EXPECT_EQ(probes[1]->hp, 0) << "a value of the wrong shape leaves the field";
  // The largest float is about 3.4e38, so 1e300 would turn into infinity if it were simply
  // converted.
  EXPECT_EQ(probes[1]->speed, 0.0f) << "a number beyond float range is refused";
  EXPECT_FALSE(probes[1]->enabled());
  EXPECT_EQ(log.Count(LogType::Warning, "missing"), 1u);
  EXPECT_EQ(log.Count(LogType::Error, "NoSuchComponent"), 2u);  // unknown type, then skipped
  EXPECT_EQ(log.Count(LogType::Error, "hp"), 1u);
  // Find reaches gun although it is inactive.
  EXPECT_FALSE(unit->transform()->Find("gun")->gameObject()->activeSelf());
  // A second instantiation is a fresh copy.
  EXPECT_NE(asset->Instantiate()[0], unit);
}

TEST_F(SerializedAssetTest, ResourcesLoadTextPrefabsAndSettingsFromTheFolder) {
  TempDir dir;
  // The length is given because the data ends in a zero byte. Built from the literal alone, the
  // string would stop there and hold four bytes instead of five.
  dir.Write("Resources/config/table.bytes", std::string("TBL\x01\x00", 5));
  dir.Write("Resources/units/Scout.prefab", R"({"kind":"prefab","root":{"name":"scout"}})");
  dir.Write("Resources/settings/Tuning.asset",
            R"({"kind":"settings","type":"TuningAsset","fields":{"level":3,"names":["a","b"]}})");
  dir.Write("Resources/settings/Bad.asset", R"({"kind":"settings","type":"Nope"})");
  // Sits beside the Resources folder, so that "../outside" below points at a file that exists.
  dir.Write("outside.txt", "secret");
  Resources::SetRoot(dir / "Resources");

  Ref<TextAsset> table = Resources::Load<TextAsset>("config/table");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->bytes(), std::string("TBL\x01\x00", 5));
  // Spaces around the path are trimmed before the cache is searched, so this gives the same object
  // and not an equal copy.
  EXPECT_EQ(Resources::Load<TextAsset>(" config/table "), table) << "loads are cached";

  Ref<TuningAsset> tuning = Resources::Load<TuningAsset>("settings/Tuning");
  ASSERT_TRUE(tuning);
  EXPECT_EQ(tuning->level, 3);
  EXPECT_EQ(tuning->names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(tuning->assetType(), "TuningAsset");
  // The asset exists and is already loaded, but asking for the wrong type gives an empty handle.
  EXPECT_FALSE(Resources::Load<TextAsset>("settings/Tuning")) << "a settings asset is not text";

  Ref<GameObject> prefab = Resources::Load<GameObject>("units/Scout");
  ASSERT_TRUE(prefab);
  // The copy gets the suffix; the cached prefab is left as it was.
  EXPECT_EQ(Object::Instantiate(prefab)->name(), "scout(Clone)");

  LogCapture log;
  EXPECT_FALSE(Resources::Load("missing/thing"));
  EXPECT_EQ(log.Errors(), 0u) << "a missing asset is not an error";
  // With the missing asset logging nothing, the three errors belong to the path that climbs out of
  // the root, the absolute path and the settings type that is not registered.
  EXPECT_FALSE(Resources::Load("../outside"));
  EXPECT_FALSE(Resources::Load("/etc/passwd"));
  EXPECT_FALSE(Resources::Load("settings/Bad"));
  EXPECT_EQ(log.Count(LogType::Error), 3u) << log.Dump();

  // Unloading destroys the asset itself, so handles taken earlier turn false.
  Resources::UnloadAsset(table);
  EXPECT_FALSE(table);

  // The asset is in the cache already, but the request still completes only on the next frame.
  auto request = Resources::LoadAsync<TuningAsset>("settings/Tuning");
  auto missing = Resources::LoadAsync<TuningAsset>("settings/None");
  auto cancelled = Resources::LoadAsync<TuningAsset>("settings/Tuning");
  int called = 0;
  // Registered before the cancel, and still never called: cancelling drops the completion
  // callbacks along with the result.
  cancelled->AddCompleted([&](AsyncOperation&) { ++called; });
  cancelled->Cancel();
  EXPECT_FALSE(request->isDone());
  Frame();
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(request->asset(), tuning);
  EXPECT_EQ(request->error(), "");
  EXPECT_TRUE(missing->isDone());
  EXPECT_EQ(missing->error(), "no asset at 'settings/None'");
  EXPECT_TRUE(cancelled->cancelled());
  EXPECT_FALSE(cancelled->asset()) << "the completion after the cancel is ignored";
  EXPECT_EQ(called, 0);
}

/// A settings asset that names a prefab by resource path, as the level's definitions do.
class PrefabHolder final : public ScriptableObject {
 public:
  // Set by the custom field reader during the load; stays empty when the path finds no prefab.
  Ref<GameObject> prefab;
};

// A settings asset may sit beside the prefab it names under the same resource name, and one may
// even name itself: the lookup inside its own read passes it by instead of reading it without end.
TEST_F(SerializedAssetTest, ASettingsAssetThatNamesItsOwnResourcePathIsReadOnce) {
  ScriptableObjectRegistry::Register<PrefabHolder>("PrefabHolder");
  // The reader loads a second asset while the first is still being read, so Resources is entered
  // again from inside its own call. It returns false only for a value that is not text. A path
  // that finds nothing still counts as read, so the holder is made with an empty prefab.
  SerializedFields::Of<PrefabHolder>("PrefabHolder").Custom("Prefab", [](PrefabHolder& h, const FieldValue& v) {
    std::string path;
    if (!v.Get(path)) return false;
    h.prefab = Resources::Load<GameObject>(path);
    return true;
  });
  TempDir dir;
  dir.Write("Resources/kit/Plate.asset", R"({"kind":"settings","type":"PrefabHolder","fields":{"Prefab":"kit/Plate"}})");
  dir.Write("Resources/kit/Plate.prefab", R"({"kind":"prefab","root":{"name":"plate"}})");
  dir.Write("Resources/kit/Loop.asset", R"({"kind":"settings","type":"PrefabHolder","fields":{"Prefab":"kit/Loop"}})");
  Resources::SetRoot(dir / "Resources");

  // Reading Plate.asset asks for a GameObject at "kit/Plate". The asset under way is passed by and
  // Plate.prefab answers, so two objects come from one resource name and the requested type tells
  // them apart.
  Ref<PrefabHolder> holder = Resources::Load<PrefabHolder>("kit/Plate");
  ASSERT_TRUE(holder);
  ASSERT_TRUE(holder->prefab) << "the prefab of the same name";
  EXPECT_EQ(holder->prefab->name(), "plate");
  EXPECT_EQ(Resources::Load<GameObject>("kit/Plate"), holder->prefab) << "read once, then cached";

  // No prefab shares this name, so the inner lookup comes back empty.
  Ref<PrefabHolder> loop = Resources::Load<PrefabHolder>("kit/Loop");
  ASSERT_TRUE(loop) << "the asset itself is still made";
  EXPECT_FALSE(loop->prefab);
  // The inner lookup that found nothing must not be remembered as the answer for this path, or the
  // finished asset would be hidden.
  EXPECT_EQ(Resources::Load<PrefabHolder>("kit/Loop"), loop);
}

class RefusingAsset final : public ScriptableObject {
 public:
  // Throws while the asset is being made. The load has to catch this, log the message and give an
  // empty handle.
  void OnEnable() override { throw std::runtime_error("no tables for this one"); }
};

TEST_F(SerializedAssetTest, UnloadingDisablesSettingsAndAnAssetThatCannotEnableIsNotMade) {
  ScriptableObjectRegistry::Register<RefusingAsset>("RefusingAsset");
  TempDir dir;
  dir.Write("Resources/a.asset", R"({"kind":"settings","type":"TuningAsset"})");
  dir.Write("Resources/b.asset", R"({"kind":"settings","type":"TuningAsset"})");
  dir.Write("Resources/c.asset", R"({"kind":"settings","type":"RefusingAsset"})");
  Resources::SetRoot(dir / "Resources");
  // The counter is static, so the test looks only at how far it moves.
  const int before = TuningAsset::disabled;
  Ref<TuningAsset> a = Resources::Load<TuningAsset>("a");
  // No handle to b is kept, yet UnloadAll must still reach it through the cache.
  ASSERT_TRUE(a && Resources::Load<TuningAsset>("b"));
  Resources::UnloadAsset(a);
  EXPECT_EQ(TuningAsset::disabled - before, 1);
  // Disables b only: a total of 3 would mean that a was disabled twice.
  Resources::UnloadAll();
  EXPECT_EQ(TuningAsset::disabled - before, 2);

  LogCapture log;
  EXPECT_FALSE(Resources::Load("c"));
  EXPECT_EQ(log.Count(LogType::Error, "no tables for this one"), 1u) << log.Dump();
}

/// Hears the reader once its fields are set; what it saw then.
class LoadProbe : public FieldProbe, public ISerializationCallbackReceiver {
 public:
  // Records both values before it may throw, so a failing callback still leaves what it saw. A
  // negative hp is the way to make it fail.
  void OnAfterDeserialize() override {
    hpAfterLoad = hp;
    awakesAfterLoad = awakes;
    if (hp < 0) throw std::runtime_error("negative hp");
  }
  int hpAfterLoad = -1;
  // Starts at -1 so that the expected 0 can only come from a callback that ran.
  int awakesAfterLoad = -1;
};

class LoadedTuning : public TuningAsset, public ISerializationCallbackReceiver {
 public:
  // Copies the level as it stands when the callback runs: 3 if the fields were set first.
  void OnAfterDeserialize() override { levelAfterLoad = level; }
  int levelAfterLoad = -1;
};

TEST_F(SerializedAssetTest, LoadedObjectsHearOfTheirFieldsBeforeAnythingWakes) {
  ComponentRegistry::Register<LoadProbe>("LoadProbe");
  SerializedFields::Of<LoadProbe>("LoadProbe").Field<int>("hp", &LoadProbe::hp);
  ScriptableObjectRegistry::Register<LoadedTuning>("LoadedTuning");
  SerializedFields::Of<LoadedTuning>("LoadedTuning").Field<int>("level", &LoadedTuning::level);
  auto asset = SerializedAsset::Parse(R"({"kind": "prefab", "name": "P", "root": {"name": "p",
      "components": [{"type": "LoadProbe", "fields": {"hp": 7}}],
      "children": [{"name": "c", "components": [{"type": "LoadProbe", "fields": {"hp": -1}}]}]}})",
                                      "probe.prefab");
  ASSERT_NE(asset, nullptr);
  // Cleared so that the 0 seen by the callback means that nothing in this tree has woken.
  FieldProbe::awakes = 0;
  LogCapture log;
  auto roots = asset->Instantiate();
  ASSERT_EQ(roots.size(), 1u);
  Ref<LoadProbe> top = roots[0]->GetComponent<LoadProbe>();
  Ref<LoadProbe> child = roots[0]->transform()->GetChild(0)->gameObject()->GetComponent<LoadProbe>();
  EXPECT_EQ(top->hpAfterLoad, 7);
  EXPECT_EQ(top->awakesAfterLoad, 0) << "nothing in the tree woke yet";
  // Both probes wake, including the child whose callback threw.
  EXPECT_EQ(FieldProbe::awakes, 2);
  EXPECT_EQ(child->hpAfterLoad, -1);
  EXPECT_EQ(log.Count(LogType::Error, "failed after loading"), 1u) << "a throwing callback is logged" << log.Dump();
  EXPECT_EQ(child->hp, -1) << "and keeps its fields";

  auto settings = SerializedAsset::Parse(R"({"kind": "settings", "type": "LoadedTuning", "fields": {"level": 3}})");
  ASSERT_NE(settings, nullptr);
  std::unique_ptr<ScriptableObject> made = settings->CreateSettings();
  // A borrowed pointer: made owns the object and has to outlive it.
  auto* tuning = dynamic_cast<LoadedTuning*>(made.get());
  ASSERT_NE(tuning, nullptr);
  EXPECT_EQ(tuning->levelAfterLoad, 3);
}

}  // namespace
}  // namespace kestrel::engine::testing
