// The room's members as models on the lobby stage, driven from the scripts.
#include <gtest/gtest.h>

#include "app/boot/GameScriptApi.h"
#include "app/boot/RoomData.h"
#include "app/boot/ScriptGameService.h"
#include "engine/EngineFixture.h"
#include "net/lobby/lobby.gen.h"
#include "render/ModelLoader.h"
#include "script/LuaHost.h"
#include "script/exports/Exports.h"
#include "ui/TeamModelDisplay.h"
#include "ui/preview/ModelPreviewModule.h"

namespace kestrel::app {
namespace {

// The item's parts go inside its record, not on the member, and each member built here carries
// exactly one item. CollectLoadout reads field 0 back as the character id.
std::shared_ptr<net::LobbyRecord003> Member(int64_t character, std::vector<int64_t> skins, int64_t item,
                                            std::vector<int64_t> parts) {
  auto m = std::make_shared<net::LobbyRecord003>();
  m->SetField0(character);
  m->SetField1(std::move(skins));
  auto record = std::make_shared<net::LobbyRecord018>();
  record->SetField0(item);
  record->SetField2(std::move(parts));
  m->SetField2({record});
  return m;
}

class TeamModelDisplayTest : public engine::testing::EngineTest {
 protected:
  // The room, the display, the model loader and the script host are shared by the whole process,
  // so whatever is filled in here has to be undone in TearDown.
  void SetUp() override {
    script::exports::Install();
    GameScriptApi::Register();
    script::LuaHost::GetInstance().Init()->MoveNext();
    // The display asks these callbacks for the members, so a test changes what it sees with
    // SetMembers alone and then has to request a refresh.
    ui::TeamModelDisplay::SetRoomSource({[] { return RoomData::GetInstance().GetMemberCount(); },
                                         [](int slot) { return RoomData::GetInstance().GetMember(slot); }});
    // Replaces real model building with an empty named object. Each call raises builds, which lets
    // the tests tell a kept model from a rebuilt one.
    render::ModelLoader::SetCharacterBuilder([this](const render::ModelRequest& r) {
      ++builds;
      render::BuiltModel built;
      built.model = engine::GameObject::Create("Model" + std::to_string(r.bodyId));
      return built;
    });
    // The display is never handed the stage; it is created under the name the display looks for.
    // The anchors are numbered from 1 like the slots, so slot 1's model hangs under Anchor1.
    stage = engine::GameObject::Create(ui::TeamModelDisplay::kStageName);
    for (int slot = 1; slot <= 5; ++slot) {
      engine::Ref<engine::GameObject> anchor = engine::GameObject::Create("Anchor" + std::to_string(slot));
      anchor->transform()->SetParent(stage->transform(), false);
    }
    backdrop = engine::GameObject::Create(ui::TeamModelDisplay::kAltObjectName);
  }
  // The display lets go of its models first, while the room source is still set. The builder
  // captured this fixture, so it must be cleared before the fixture is destroyed.
  void TearDown() override {
    ui::TeamModelDisplay::GetInstance().Reset();
    RoomData::GetInstance().Clear();
    render::ModelLoader::SetCharacterBuilder(nullptr);
    ui::TeamModelDisplay::SetRoomSource({});
    script::LuaHost::GetInstance().Release();
  }
  script::LuaArgs Run(const std::string& code) { return script::LuaHost::GetInstance().DoString(code, "=test"); }
  // Null when the slot has no entry as well as when the entry holds no model, so a false result
  // does not tell the two apart.
  engine::Ref<engine::GameObject> Model(int slot) const {
    const ui::TeamModelSlot* s = ui::TeamModelDisplay::GetInstance().GetSlot(slot);
    return s ? s->model : nullptr;
  }

  int builds = 0;
  engine::Ref<engine::GameObject> stage, backdrop;
};

TEST_F(TeamModelDisplayTest, ModelsAreRebuiltOnlyWhenTheMemberChanges) {
  RoomData::GetInstance().SetMembers({Member(3, {10}, 500, {1}), Member(4, {}, 600, {})});
  EXPECT_TRUE(Run("return TeamModelDisplay.Bind()")[0].AsBoolean());
  EXPECT_EQ(builds, 0) << "not enabled: the slots stay empty";
  // Two members give two builds for the three calls together, so binding again on top of
  // RefreshAll builds nothing twice.
  script::LuaArgs r = Run(
      "TeamModelDisplay.Enable(); TeamModelDisplay.RefreshAll(); return TeamModelDisplay.Bind(), "
      "TeamModelDisplay.HasModel(2)");
  EXPECT_TRUE(r[0].AsBoolean());
  EXPECT_TRUE(r[1].AsBoolean());
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(backdrop->activeSelf()) << "hidden while bound";
  engine::Ref<engine::GameObject> first = Model(1);
  EXPECT_EQ(first->transform()->parent(), stage->transform()->Find("Anchor1"));

  // Equal data (skin order aside) keeps the model; another weapon part rebuilds it.
  RoomData::GetInstance().SetMembers({Member(3, {10}, 500, {1}), Member(4, {}, 600, {})});
  // These are new record objects with the same contents. With builds still at 2, the comparison
  // must go by value and not by pointer.
  Run("TeamModelDisplay.RefreshSlot(1)");
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(Model(1), first);
  RoomData::GetInstance().SetMembers({Member(3, {10}, 500, {2}), Member(4, {}, 600, {})});
  Run("TeamModelDisplay.RefreshSlot(1)");
  EXPECT_EQ(builds, 3);
  // The test still holds this reference, yet it reads as false: holding one does not keep a
  // destroyed object alive.
  EXPECT_FALSE(first) << "the old model is destroyed at once";

  // RefreshAll walks the members only; slots 0 and 6 are ignored.
  RoomData::GetInstance().SetMembers({Member(3, {10}, 500, {2})});
  // Slot 1's member still has part 2, so it is not rebuilt and builds stays at 3. Slot 2 keeps its
  // model although the room now has one member.
  Run("TeamModelDisplay.RefreshAll(); TeamModelDisplay.RefreshSlot(0); TeamModelDisplay.RefreshSlot(6)");
  EXPECT_TRUE(Model(2)) << "a slot above the member count is left alone";
  EXPECT_EQ(builds, 3);

  // Reset undoes all of Bind: the models go, the backdrop is shown again and the display counts as
  // unbound.
  Run("TeamModelDisplay.Reset()");
  EXPECT_FALSE(Model(1));
  EXPECT_TRUE(backdrop->activeSelf());
  EXPECT_FALSE(Run("return TeamModelDisplay.IsBound()")[0].AsBoolean());
}

TEST_F(TeamModelDisplayTest, SameMemberComparesSkinsAsSetsAndItemsWithTheirParts) {
  using ui::TeamModelDisplay;
  auto a = Member(3, {10, 11}, 500, {1, 2});
  EXPECT_TRUE(TeamModelDisplay::SameMember(a, a));
  // Order is ignored in both lists: skins {10, 11} match {11, 10}, and parts {1, 2} match {2, 1}.
  EXPECT_TRUE(TeamModelDisplay::SameMember(a, Member(3, {11, 10}, 500, {2, 1})));
  EXPECT_FALSE(TeamModelDisplay::SameMember(a, nullptr));
  EXPECT_FALSE(TeamModelDisplay::SameMember(a, Member(4, {10, 11}, 500, {1, 2})));
  // A subset is not enough: {10} against {10, 11} counts as a change. The cases around it each
  // alter one other value, the character or the item.
  EXPECT_FALSE(TeamModelDisplay::SameMember(a, Member(3, {10}, 500, {1, 2})));
  EXPECT_FALSE(TeamModelDisplay::SameMember(a, Member(3, {10, 11}, 501, {1, 2})));
  EXPECT_EQ(TeamModelDisplay::CollectLoadout(*a).characterId, 3);
}

TEST_F(TeamModelDisplayTest, NoStageLeavesItUnbound) {
  // The display is enabled below, so zero builds comes from the missing stage and not from a
  // display that was left switched off.
  engine::Object::DestroyImmediate(stage);
  ui::TeamModelDisplay::GetInstance().Enable();
  EXPECT_FALSE(ui::TeamModelDisplay::GetInstance().Bind());
  EXPECT_EQ(builds, 0);
}

}  // namespace
}  // namespace kestrel::app

namespace kestrel::app {
namespace {

TEST_F(TeamModelDisplayTest, ScriptsOpenAndCloseModelPreviews) {
  engine::GameObject::Create(ui::ModelPreviewModule::kPreviewParentName);
  // The script runs as one chunk and its six results are checked by position. Kind is set to 3
  // before OpenItem, so reading 3 back shows that the call left it alone. The skin id is
  // OpenCharacter's fifth argument, here 5.
  script::LuaArgs r = Run(R"(
    -- Without the preview scene the item preview shows no model, so it writes no kind either.
    ModelPreviewModule.SetCurrentKind(3)
    ModelPreviewModule.OpenItem(7, nil, {5000}, 2, 1)
    local kind = ModelPreviewModule.GetCurrentKind()
    ModelPreviewModule.OpenCharacter(12, nil, 3, 4, 5, 1, 0)
    local id, skin = ModelPreviewModule.GetCharacterId(), ModelPreviewModule.GetSkinId()
    -- The preview scene is not loaded here, so the character preview writes no kind of its own.
    ModelPreviewModule.SetCurrentKind(1)
    ModelPreviewModule.SetInteractive(false)
    local idle = ModelPreviewModule.IsIdle()
    ModelPreviewModule.CloseAll(true)
    return kind, id, skin, idle, ModelPreviewModule.GetCharacterId(), ModelPreviewModule.IsIdle()
  )");
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0].AsInteger(), 3);
  EXPECT_EQ(r[1].AsInteger(), 12);
  EXPECT_EQ(r[2].AsInteger(), 5);
  // Idle and the character id are read on both sides of CloseAll: false and 12 before it, true and
  // 0 after.
  EXPECT_FALSE(r[3].AsBoolean());
  EXPECT_EQ(r[4].AsInteger(), 0);
  EXPECT_TRUE(r[5].AsBoolean());
}

}  // namespace
}  // namespace kestrel::app
