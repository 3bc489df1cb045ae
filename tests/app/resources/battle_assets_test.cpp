/*
 * Drives two process-wide asset holders, one from C++ and one through Lua, against a stub source
 * that serves a single text asset. The manifest and index are empty, so "fx/a" can only come from
 * that stub. The holders outlive each test, so teardown empties them before the stub and its
 * assets go.
 */
#include "app/resources/BattleAssets.h"

#include "ResourceFixture.h"
#include "app/boot/AppBinding.h"
#include "engine/GameObject.h"
#include "script/LuaHost.h"
#include "support/LogCapture.h"

namespace kestrel::testing {
namespace {

using app::AssetType;
using app::BattleAssetHolder;
using app::SceneAssetHolder;
using engine::Object;
using engine::Ref;

class BattleAssetsTest : public ResourceFixture {
 protected:
  void SetUp() override {
    WriteManifest({});
    WriteIndex({});
    first_ = std::make_shared<engine::RawAsset>("fx/a", "TextAsset", std::vector<uint8_t>{'a'});
    // The stub serves only first_. This one has the same name and type and exists to be tracked by
    // hand under an already tracked pair.
    second_ = std::make_shared<engine::RawAsset>("fx/a", "TextAsset", std::vector<uint8_t>{'b'});
    app::BuiltinResources::SetSource([this](const std::string& path, const AssetType& type) -> Ref<Object> {
      if (path == "fx/a" && type.name() == "TextAsset") return Ref<Object>(first_.get());
      return nullptr;
    });
    StartModules();
  }
  void TearDown() override {
    BattleAssetHolder::GetInstance().ReleaseAll();
    SceneAssetHolder::GetInstance().ReleaseAll();
    // The source's lambda captures this, so it has to be cleared before the fixture's members are
    // destroyed.
    app::BuiltinResources::SetSource(nullptr);
    rm().ReleaseAll();
  }
  static const AssetType& Text() { return AssetType::Named("TextAsset"); }

  std::shared_ptr<engine::RawAsset> first_, second_;
};

TEST_F(BattleAssetsTest, APairTrackedTwiceLogsOnceAndKeepsTheSecond) {
  BattleAssetHolder& battle = BattleAssetHolder::GetInstance();
  battle.ReleaseAll();  // an empty release does nothing
  EXPECT_EQ(battle.GetCount(), 0);
  kestrel::testing::LogCapture log;
  battle.Track("fx/a", Text(), Ref<Object>(first_.get()));
  battle.Track("fx/a", Text(), Ref<Object>(second_.get()));
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
  EXPECT_EQ(battle.GetCount(), 1);
  battle.ReleaseAll();
  EXPECT_EQ(battle.GetCount(), 0);
}

TEST_F(BattleAssetsTest, ScriptsTrackLoadAndReleaseTheSceneAssets) {
  script::LuaHost::GetInstance().Init()->MoveNext();
  app::AppBinding::Register();
  const script::LuaArgs out = script::LuaHost::GetInstance().DoString(R"(
    local a = SceneAssetHolder.Load("fx/a", "TextAsset")
    local again = SceneAssetHolder.Load("fx/a", "TextAsset")
    local n = SceneAssetHolder.GetCount()
    SceneAssetHolder.ReleaseAll()
    return a ~= nil, n, SceneAssetHolder.GetCount()
  )", "=test");
  // The host is released before the assertions because a failing ASSERT returns at once and would
  // leave it running for later tests.
  script::LuaHost::GetInstance().Release();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(out[0].AsBoolean());
  EXPECT_EQ(out[1].AsInteger(), 1) << "loaded once, recorded once";
  EXPECT_EQ(out[2].AsInteger(), 0);
  // The stub answers null for an unknown path, and the typed load passes that on as an empty Ref.
  EXPECT_EQ(SceneAssetHolder::GetInstance().Load<engine::Object>("fx/missing"), Ref<Object>());
}

}  // namespace
}  // namespace kestrel::testing
