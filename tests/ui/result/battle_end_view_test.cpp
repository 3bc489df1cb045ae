// The battle end view through the real view manager: the winning side's
// mark, the killer group and its music, the featured players' tags (their
// placement, scale and hiding), and the scripts' action over the scene rig.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ResultViewTest.h"
#include "battle/BattleSceneRig.h"
#include "battle/DelayedCall.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/Camera.h"
#include "engine/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "net/lobby/lobby.gen.h"
#include "support/ViewById.h"
#include "engine/Animator.h"
#include "engine/ComponentRegistry.h"
#include "engine/ui/UiComponents.h"
#include "ui/HudHooks.h"
#include "ui/LocalizedText.h"
#include "ui/UIHelper.h"
#include "ui/battle/BuffOverlay.h"
#include "ui/result/BattleEndView.h"
#include "world/GameMain.h"
#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"

namespace kestrel::ui {
namespace {

using V = BattleEndView;

// Opens the view against a small scene rig and hooks that record what the view asks for. Tests set
// the hook answers and session values first, then call Open().
class BattleEndViewTest : public testing::ResultViewTest {
 protected:
  BattleEndViewTest() : ResultViewTest(R"("52100": "Victory", "52101": "Defeat")") {
    battle::DelayedCall::Init();
    kestrel::testing::UseShippedViews(stage);
    engine::Screen::SetResolution(1920, 1080);
    rigObject = engine::GameObject::Create("Rig");
    rig = rigObject->AddComponent<battle::BattleSceneRig>();
    cameraObject = engine::GameObject::Create("RigCamera");
    rig->SceneCamera = cameraObject->AddComponent<engine::Camera>();
    // Three objects let a test tell the first one, which the script action keeps, from the others
    // it hides.
    for (int i = 0; i < 3; ++i) rig->SceneObjects.push_back(engine::GameObject::Create("Scene" + std::to_string(i)));
    // The hooks capture the fixture, so the destructor has to clear them before these members are
    // gone. runAction stores the completion instead of calling it, which lets a test choose when
    // the action ends, even after the view has closed.
    HudHooks::Install({.setMusicState = [this](int s) { music.push_back(s); },
                       .actionFlag = [this] { return actionFlag; },
                       .actionAllowed = [this] { return allowed; },
                       .runAction = [this](std::function<void()> done) { pending = std::move(done); },
                       .setTraceLoads = [this](bool on) { traced.push_back(on); }});
  }
  ~BattleEndViewTest() override {
    // Views close first, while the hooks, the rig and the delayed calls still exist. The base
    // destructor closes views too, but by then this class's members are destroyed.
    views.CloseAll(nullptr);
    HudHooks::Clear();
    // The entries belong to a singleton and would otherwise show up as tags in a later test.
    world::GameMain::GetInstance().GetShowcaseEntries().clear();
    battle::DelayedCall::Clear();
    engine::Object::DestroyImmediate(rigObject.get());
    engine::Object::DestroyImmediate(cameraObject.get());
  }
  // The two scores travel in the record's first two fields, the local side's first. The returned
  // reference is good until the view is closed, so tests that call CloseAll() do not use it
  // afterwards.
  V& Open(int64_t own, int64_t other) {
    auto record = std::make_shared<net::LobbyRecord111>();
    record->SetField0(own);
    record->SetField1(other);
    V* view = kestrel::testing::OpenViewById<V>(27, 5, std::any(ViewArgs{record}));
    EXPECT_NE(view, nullptr);
    return *view;
  }

  engine::Ref<engine::GameObject> rigObject, cameraObject;
  engine::Ref<battle::BattleSceneRig> rig;
  std::vector<int> music;
  bool actionFlag = false;
  bool allowed = true;
  // The completion handed over by the latest runAction; empty until the view has run the action.
  std::function<void()> pending;
  std::vector<bool> traced;
};

// A tie has no higher score to go by, so the local side gets the victory mark.
TEST_F(BattleEndViewTest, EqualScoresShowTheLocalSideAsTheWinner) {
  info().SetSide(2);
  V& view = Open(4, 4);
  EXPECT_EQ(traced, std::vector<bool>{false}) << "load tracing off at bind";
  ASSERT_NE(view.sideSwitch(), nullptr);
  EXPECT_FALSE(view.sideGroup()->activeSelf()) << "the result panel shows first";
  EXPECT_TRUE(view.panel().root->gameObject()->activeSelf());
  EXPECT_TRUE(UIHelper::IsShownByScale(view.panel().victoryMark));
  // The side is kept in the session info of the connection singleton, so it is put back to 0.
  info().SetSide(0);
}

TEST_F(BattleEndViewTest, TheKillerGroupHasItsOwnMusic) {
  V& view = Open(1, 2);
  view.ShowKillerPanel("Cid", 2);
  EXPECT_TRUE(view.killerGroup()->activeSelf());
  EXPECT_FALSE(view.panel().root->gameObject()->activeSelf());
  // Comparing the whole list also shows that opening the view set no music state of its own.
  EXPECT_EQ(music, std::vector<int>{11});
}

TEST_F(BattleEndViewTest, FeaturedMarkersJumpFarGlideNearScaleByDistanceAndHideBehind) {
  world::ShowcaseEntry near;
  near.displayName = "Ann";
  near.configId = 1;
  near.anchorPosition = {0, 0, 5};
  world::GameMain::GetInstance().GetShowcaseEntries() = {near};
  V& view = Open(1, 0);
  view.ShowFeaturedMarkers();
  ASSERT_EQ(view.markers().size(), 1u);
  FeaturedPlayerMarker& m = *view.markers()[0];
  views.EarlyUpdate();
  engine::Ref<engine::Transform> t = m.object()->transform();
  // The entry lies straight ahead of the camera, so it lands in the middle of the 1920 x 1080
  // screen; z keeps its distance of 5.
  const engine::Vector3 target{960, 540, 5};
  EXPECT_EQ(t->position(), target) << "far: a jump";
  EXPECT_FLOAT_EQ(m.lastScale(), 1.0f) << "1 at 5 units";

  // Puts the tag 4 to the side of its target. One update covers a tenth of that, from 964 to
  // 963.6, instead of jumping as it did from far away.
  t->SetPosition(target + engine::Vector3(4, 0, 0));
  views.EarlyUpdate();
  EXPECT_FLOAT_EQ(t->position().x, 960 + 4 * 0.9f) << "near: a tenth of the way";

  struct Case {
    float z;
    float scale;
  };
  // The cases build on each other, since a tag keeps its last scale. Scale drops by 0.01 per unit
  // past 5, so 15 gives 0.9; 15.5 would give 0.895, a change of 0.005, too small to be applied.
  for (const Case& c : {Case{25, 0.8f}, Case{25.5f, 0.8f}, Case{15, 0.9f}, Case{15.5f, 0.9f}}) {
    m.entry().anchorPosition = {0, 0, c.z};
    m.Place(rig->SceneCamera);
    EXPECT_NEAR(m.lastScale(), c.scale, 1e-5) << c.z << ": changes of 0.01 or less are kept";
  }

  // A point behind the camera could still project onto the screen, so the tag is hidden. It stays
  // in the list of markers.
  m.entry().anchorPosition = {0, 0, -3};
  views.EarlyUpdate();
  EXPECT_FALSE(m.object()->activeSelf()) << "behind the camera";
  EXPECT_EQ(view.markers().size(), 1u);
}

// The result showcase's two events, broadcast as the showcase does: its
// opening of the result (no values) floats the featured players' tags; its
// announcement of the first player (name and character id) shows the side group.
TEST_F(BattleEndViewTest, TheShowcaseEventsShowTheFeaturedTagsAndThenTheSideGroup) {
  world::ShowcaseEntry first;
  first.displayName = "Ann";
  first.configId = 1;
  first.anchorPosition = {0, 0, 5};
  world::GameMain::GetInstance().GetShowcaseEntries() = {first};
  V& view = Open(1, 0);
  EventMessenger::Broadcast(EventIds::At(V::kFeaturedEvent), true);
  ASSERT_EQ(view.markers().size(), 1u);
  EXPECT_EQ(view.markers()[0]->object()->name(), "Ann");
  // Shows the killer group first, so that the event has to hide it as well as show the side group.
  view.ShowKillerPanel("Cid", 2);
  // The payload types are spelled out as string and int, so the broadcast has the signature the
  // view listens for.
  EventMessenger::Broadcast<std::string, int>(EventIds::At(V::kSideGroupEvent), first.displayName, first.configId, true);
  EXPECT_TRUE(view.sideGroup()->activeSelf());
  EXPECT_FALSE(view.killerGroup()->activeSelf());
  views.CloseAll(nullptr);
  EventMessenger::Broadcast<std::string, int>(EventIds::At(V::kSideGroupEvent), "late", 0, true);  // no listener left
}

// The action is the room owner's: its button shows only while the registry's
// current entry is the local player and the scripts allow it.
TEST_F(BattleEndViewTest, TheScriptActionButtonShowsOnlyToTheCurrentEntrysPlayerWhileAllowed) {
  const struct {
    int64_t current;
    uint32_t player;
    bool allowed;
    bool shown;
  } cases[] = {{1001, 1001, true, true}, {1002, 1001, true, false}, {1001, 1001, false, false}, {0, 0, true, false}};
  for (const auto& c : cases) {
    // The ids and the permission are set before the view opens, and each case gets a fresh view,
    // so no button state carries over.
    teams.SetCurrentId(c.current);
    info().SetPlayerId(c.player);
    allowed = c.allowed;
    V& view = Open(1, 0);
    ASSERT_TRUE(view.scriptActionObject());
    EXPECT_EQ(view.scriptActionObject()->activeSelf(), c.shown) << c.current << " " << c.player << " " << c.allowed;
    views.CloseAll(nullptr);
  }
}

TEST_F(BattleEndViewTest, TheScriptActionKeepsTheFirstSceneObjectAndItsCompletionBringsThemBack) {
  V& view = Open(1, 0);
  ASSERT_TRUE(view.scriptActionObject());
  view.RunScriptAction();
  EXPECT_TRUE(rig->SceneObjects[0]->activeSelf());
  EXPECT_FALSE(rig->SceneObjects[1]->activeSelf());
  EXPECT_FALSE(view.killerGroup()->activeSelf());
  // Set before the completion runs, because the view reads the flag again at that point to update
  // the badge.
  actionFlag = true;
  ASSERT_TRUE(pending);
  pending();
  EXPECT_TRUE(rig->SceneObjects[2]->activeSelf());
  EXPECT_TRUE(view.killerGroup()->activeSelf());
  EXPECT_FALSE(view.badge()->activeSelf()) << "the badge follows the flag";

  view.RunScriptAction();
  // Takes the completion out of the fixture and calls it after the view is closed. It must still
  // bring the scene objects back, but without touching the view's own objects.
  auto late = std::move(pending);
  views.CloseAll(nullptr);
  late();
  EXPECT_TRUE(rig->SceneObjects[1]->activeSelf()) << "a completion after the close only restores the scene";
}

TEST_F(BattleEndViewTest, TheScriptsAnswerTheBadgeAndCompleteTheirAction) {
  auto init = script::LuaHost::GetInstance().Init();
  init->MoveNext();
  // The script keeps the completion in a global. Finish() sets the flag before calling it, so the
  // view finds the new value when it updates the badge.
  script::LuaHost::GetInstance().DoString(R"(
    flag = false
    function GetEndActionFlag() return flag end
    function RunEndAction(done) pending = done end
    function Finish() flag = true; pending() end
  )", "=end");
  script::LuaCallbacks::Init();
  HudHooks::Install({.actionFlag = [] { return script::LuaCallbacks::GetEndActionFlag(); },
                     .runAction = [](std::function<void()> done) {
                       // The script side passes its arguments along, and the wrapper drops them.
                       // It holds a copy of `done`, because the script calls it long after this
                       // hook has returned.
                       script::LuaCallbacks::RunEndAction([done](const script::LuaArgs&) { done(); });
                     }});
  V& view = Open(1, 0);
  EXPECT_TRUE(view.badge()->activeSelf()) << "shown while the scripts' flag is false";
  view.RunScriptAction();
  EXPECT_FALSE(rig->SceneObjects[1]->activeSelf());
  script::LuaHost::GetInstance().DoString("Finish()", "=finish");
  EXPECT_TRUE(rig->SceneObjects[1]->activeSelf());
  EXPECT_FALSE(view.badge()->activeSelf());
  // The view closes before the script host is released, since its hooks call into the scripts.
  views.CloseAll(nullptr);
  script::LuaHost::GetInstance().Release();
}

// No script functions are defined here, so there is nothing to call the completion later. It has
// to run within RunScriptAction(), or the hidden scene objects would stay hidden.
TEST_F(BattleEndViewTest, WithoutTheScriptsActionTheSceneComesBackAtOnce) {
  auto init = script::LuaHost::GetInstance().Init();
  init->MoveNext();
  script::LuaCallbacks::Init();
  HudHooks::Install({.runAction = [](std::function<void()> done) {
    script::LuaCallbacks::RunEndAction([done](const script::LuaArgs&) { done(); });
  }});
  V& view = Open(1, 0);
  view.RunScriptAction();
  for (const auto& o : rig->SceneObjects) EXPECT_TRUE(o->activeSelf()) << o->name();
  views.CloseAll(nullptr);
  script::LuaHost::GetInstance().Release();
}

}  // namespace
}  // namespace kestrel::ui
