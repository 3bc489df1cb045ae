// The resource manager and resource holders driven from the real script VM.

#include <string>

#include "ResourceFixture.h"
#include "app/boot/AppBinding.h"
#include "app/resources/ResourceHolder.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "script/LuaHost.h"

namespace kestrel::testing {
namespace {

using app::AssetType;
using engine::Object;
using engine::Ref;

// Empty on purpose: the tests need a registered component type that scripts can ask for by name.
class ScriptMarker final : public engine::Behaviour {};

// Serves both assets from built-in resources, so no bundle is involved, and runs Lua code against
// the same manager the C++ checks read.
class ResourceScriptTest : public ResourceFixture {
 protected:
  void SetUp() override {
    engine::ComponentRegistry::Register<ScriptMarker>("ScriptMarker");
    WriteManifest({});
    WriteIndex({});
    text_ = std::make_unique<engine::TextAsset>("title", "Welcome");
    prefab_ = engine::GameObject::Create("Hero");
    prefab_->AddComponent<ScriptMarker>();
    app::BuiltinResources::SetSource([this](const std::string& path, const AssetType& type) -> Ref<Object> {
      if (path == "ui/title" && type.name() == "TextAsset") return Ref<Object>(text_.get());
      if (path == "prefab/hero" && type.name() == "GameObject") return Ref<Object>(prefab_);
      return nullptr;
    });
    StartModules();
    // Init returns a routine that does its work when stepped, so it is advanced once before the
    // application's classes are registered with the VM.
    script::LuaHost::GetInstance().Init()->MoveNext();
    app::AppBinding::Register();
  }
  // The VM goes first, so that no script value is left when the manager drops its entries.
  void TearDown() override {
    script::LuaHost::GetInstance().Release();
    app::BuiltinResources::SetSource(nullptr);
    rm().ReleaseAll();  // the manager is process-wide; its entries hold this test's objects
  }
  // The leading "=" makes Lua use "test" as the chunk name in its messages instead of quoting the
  // source text.
  script::LuaArgs Run(const std::string& code) { return script::LuaHost::GetInstance().DoString(code, "=test"); }
  // Gives -1 for a missing entry, so that 0 means an entry that awaits release.
  int Refs(const std::string& path, const AssetType& type) {
    const auto* e = rm().FindEntry(path, type);
    return e ? e->RefCount : -1;
  }

  std::unique_ptr<engine::TextAsset> text_;
  Ref<engine::GameObject> prefab_;
};

TEST_F(ResourceScriptTest, ScriptsLoadAndUnloadThroughTheManagerByPathAndTypeName) {
  // Taken first because the manager is shared by the whole process; the end of the test compares
  // with this number.
  const int before = rm().GetCount();
  // The load of "ui/none" gives nil but still creates an entry. Its Unload brings the count to 0,
  // and with no pass in between the entry is still there when the names are collected. Hence the
  // list below holds three names, with the component load listed as a GameObject.
  script::LuaArgs r = Run(R"(
    local rm = ResourceManager.GetInstance()
    local title = rm:Load(" UI/Title.txt ", "TextAsset")
    local missing = rm:Load("ui/none", "TextAsset")
    rm:Unload("ui/none", "TextAsset")
    local marker = rm:Load("prefab/hero", "ScriptMarker")
    rm:SetTraceLoads(true)
    local names = {}
    for _, pair in ipairs(rm:CollectLoaded()) do names[#names + 1] = pair[1] .. "|" .. pair[2] end
    table.sort(names)
    return title.text, missing == nil, marker.name, table.concat(names, ","), rm:GetTraceLoads()
  )");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].AsString(), "Welcome");
  EXPECT_TRUE(r[1].AsBoolean());
  EXPECT_EQ(r[2].AsString(), "Hero") << "a component type name loads the prefab and gives its component";
  EXPECT_EQ(r[3].AsString(), "prefab/hero|GameObject,ui/none|TextAsset,ui/title|TextAsset");
  EXPECT_TRUE(r[4].AsBoolean());
  EXPECT_EQ(Refs("ui/title", AssetType::Named("TextAsset")), 1);
  EXPECT_EQ(Refs("prefab/hero", AssetType::GameObjectType()), 1) << "component loads share the game object's entry";

  // Unloading by the component's type name lowers the count on the GameObject entry that the load
  // had raised.
  Run(R"(
    local rm = ResourceManager.GetInstance()
    rm:Unload("ui/title", "TextAsset")
    rm:Unload("prefab/hero", "ScriptMarker")
  )");
  EXPECT_EQ(Refs("prefab/hero", AssetType::GameObjectType()), 0);
  Frame();
  EXPECT_EQ(rm().GetCount(), before) << "released by the next pass";
}

TEST_F(ResourceScriptTest, AsynchronousLoadsCallBackFromLaterPassesAndAFailingCallbackIsLogged) {
  // Inside the chunk, early copies hero right after both calls. It would hold the object if a
  // callback had run within LoadAsync. The variables are globals because later chunks read them,
  // and a chunk's locals end with it.
  Run(R"(
    local rm = ResourceManager.GetInstance()
    progress = {}
    rm:LoadAsync("prefab/hero", "GameObject", function(o) hero = o end,
                 function(p) progress[#progress + 1] = p end)
    rm:LoadAsync("ui/title", "TextAsset", function() error("callback broke") end)
    early = hero
  )");
  EXPECT_TRUE(Run("return early == nil")[0].AsBoolean()) << "never from inside LoadAsync";
  for (int i = 0; i < 5; ++i) Frame();
  script::LuaArgs r = Run("return hero and hero.name, #progress > 0, progress[#progress]");
  EXPECT_EQ(r[0].AsString(), "Hero");
  EXPECT_TRUE(r[1].AsBoolean());
  EXPECT_DOUBLE_EQ(r[2].AsNumber(), 1.0);
  EXPECT_EQ(log_.Count(engine::LogType::Error, "callback broke"), 1u) << log_.Dump();
  // Both loads are given back, including the one whose callback raised an error, since the error
  // does not undo its count.
  Run(R"(
    ResourceManager.GetInstance():Unload("prefab/hero", "GameObject")
    ResourceManager.GetInstance():Unload("ui/title", "TextAsset")
  )");
}

// A holder takes one manager reference for each path and type it records and answers repeats from
// that record. ReleaseAll gives those references back in one go.
TEST_F(ResourceScriptTest, AScriptHolderAnswersRepeatsFromItsRecordQueuesLoadsAndGivesEverythingBack) {
  // The first count is 1: the two Get calls share a record, and neither the unfinished async load
  // nor the queued ones have added one. plain is built directly and not through a holder, to show
  // that its path and type can be read back.
  script::LuaArgs r = Run(R"(
    holder = ResourceHolder()
    holder:Get("ui/title", "TextAsset")
    holder:Get("ui/title", "TextAsset")
    handle = holder:LoadAsync("prefab/hero", "GameObject")
    queued = holder:Enqueue("ui/title", "TextAsset", function(o) fromQueue = o end)
    local skipped = holder:Enqueue("prefab/hero", "GameObject", function() skippedRan = true end)
    holder:Cancel(skipped)
    local plain = QueuedLoad("ui/other", "TextAsset", nil)
    return holder:Count(), holder:Has("ui/title", "TextAsset"), holder:Has("ui/none", "TextAsset"),
           handle:IsDone(), queued.QueuedActive, skipped.QueuedActive, plain.QueuedPath, plain.QueuedType
  )");
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[0].AsInteger(), 1);
  EXPECT_TRUE(r[1].AsBoolean());
  EXPECT_FALSE(r[2].AsBoolean());
  EXPECT_FALSE(r[3].AsBoolean());
  EXPECT_TRUE(r[4].AsBoolean());
  EXPECT_FALSE(r[5].AsBoolean());
  EXPECT_EQ(r[6].AsString(), "ui/other");
  EXPECT_EQ(r[7].AsString(), "TextAsset");
  EXPECT_EQ(Refs("ui/title", AssetType::Named("TextAsset")), 1) << "one reference for the recorded pair";

  for (int i = 0; i < 5; ++i) Frame();
  // The count is now 2, for "ui/title" and "prefab/hero". The queued load of the title found its
  // pair already recorded and added nothing, and the cancelled one did not run its callback.
  r = Run("return handle:IsDone(), handle:GetAsset().name, fromQueue and fromQueue.text, skippedRan == nil, holder:Count()");
  EXPECT_TRUE(r[0].AsBoolean());
  EXPECT_EQ(r[1].AsString(), "Hero");
  EXPECT_EQ(r[2].AsString(), "Welcome");
  EXPECT_TRUE(r[3].AsBoolean()) << "a cancelled load is skipped";
  EXPECT_EQ(r[4].AsInteger(), 2);

  Run("holder:ReleaseAll()");
  EXPECT_EQ(Refs("ui/title", AssetType::Named("TextAsset")), 0);
  EXPECT_EQ(Refs("prefab/hero", AssetType::GameObjectType()), 0);
  EXPECT_EQ(Run("return holder:Count()")[0].AsInteger(), 0);
}

TEST_F(ResourceScriptTest, BadArgumentsRaiseScriptErrorsNamingTheMember) {
  // pcall turns the raised error into false plus its message, which the chunk returns for
  // checking. The number 3 is refused as a path instead of being converted to a string.
  script::LuaArgs r = Run(R"(
    local ok, err = pcall(function() return ResourceManager.GetInstance():Load(3, "TextAsset") end)
    return ok, err
  )");
  EXPECT_FALSE(r[0].AsBoolean());
  EXPECT_NE(r[1].AsString().find("ResourceManager.Load"), std::string::npos) << r[1].AsString();
}

}  // namespace
}  // namespace kestrel::testing
