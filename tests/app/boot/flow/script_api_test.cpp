// ScriptApi's forwarders, math functions and listener bridges, and the state
// queries of EventIds, called from the real VM against the game's managers.

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/boot/GameScriptApi.h"
#include "app/boot/RewardNoticeRelay.h"
#include "app/boot/ScriptGameService.h"
#include "app/boot/ServerClockTexts.h"
#include "app/boot/SlotListManager.h"
#include "battle/DelayedCall.h"
#include "core/BattleSessionInfo.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/EngineFixture.h"
#include "engine/Handheld.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaError.h"
#include "script/LuaHost.h"
#include "script/ScriptApi.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "script/exports/Exports.h"
#include "session/DataRegistry.h"
#include "session/PlayerData.h"
#include "session/ServerTime.h"
#include "support/LogCapture.h"
#include "support/ViewStage.h"
#include "engine/PlayerPrefs.h"
#include "ui/PermissionPrompt.h"
#include "ui/RuntimePermissions.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "ui/HudLayoutEditor.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "util/HudLayoutElement.h"
#include "util/HudLayoutStore.h"
#include "ui/widgets/ScriptWidgets.h"

namespace kestrel::app {
namespace {

using script::ScriptApi;

// Records what the manager sends it.
class RecordingView : public ui::BaseView {
 public:
  // Drops the sender and keeps each argument list in order of arrival, so the size of messages
  // counts the sends and the index tells which came first.
  void OnMessage(ui::BaseView*, const ui::ViewArgs& args) override { messages.push_back(args); }
  std::vector<ui::ViewArgs> messages;
};
// The views add nothing to the recorder, but each needs its own C++ type: ids are bound to types,
// and the manager finds an open view by its type.
class WaitingView final : public RecordingView {};
class ListView final : public RecordingView {};
class DetailView final : public RecordingView {
 public:
  // Keeps the data each show brings, still in its std::any, so a test can check the exact type
  // that was passed as well as the value.
  void OnShow(const std::any& data) override {
    shown.push_back(data);
    RecordingView::OnShow(data);
  }
  std::vector<std::any> shown;
};
class DetailPreView final : public RecordingView {};

// Gives each test a running script VM, a view manager with recording views and a lobby session,
// and takes them down again. Nearly everything it touches is a process-wide instance or static
// table, so what SetUp installs TearDown has to remove, or the next test would see it. The layout,
// clock and permission fixtures further down build on it.
class ScriptApiTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    script::exports::Install();  // the lobby messages the listeners receive
    GameScriptApi::Register();
    ScriptGameService::Install();
    // Init hands back a stepwise routine, and nothing happens to it here beyond this one MoveNext.
    // The tests rely on that single step leaving the VM ready for DoString.
    script::LuaHost::GetInstance().Init()->MoveNext();
    // A view needs two entries: the map ties a numeric id, as scripts use it, to a type, and
    // RegisterView ties the type to a prefab name. The map is static, so old bindings go first.
    ui::ViewTypeMap::Clear();
    ui::ViewTypeMap::Bind<WaitingView>(ScriptGameService::kWaitingViewId);
    ui::ViewTypeMap::Bind<ListView>(ScriptApi::kListView);
    views.RegisterView<WaitingView>("Waiting");
    views.RegisterView<ListView>("List");
    ui::ViewTypeMap::Bind<DetailView>(ScriptApi::kDetailView);
    ui::ViewTypeMap::Bind<DetailPreView>(ScriptApi::kDetailPreView);
    views.RegisterView<DetailView>("Detail");
    views.RegisterView<DetailPreView>("DetailPre");
    ui::ViewCommands::SetTarget(std::make_shared<ui::ViewCommandTarget>(&views));
    battle::DelayedCall::Clear();
    net::ConnectionHolder::GetInstance().Init();
    // This number comes back in the tests: the waiting indicator uses it as its key, and
    // PostEvent2 sends a request only when it is given the same number.
    net::ConnectionHolder::GetInstance().GetSessionInfo()->SetPlayerId(77);
  }
  // The order matters. Views close while the command target and the VM still exist, and the
  // messenger is emptied before the VM goes, because its listeners can hold script functions. The
  // cleanup hook is removed only after Cleanup has run with it in place.
  void TearDown() override {
    views.CloseAll(nullptr);
    ui::ViewCommands::SetTarget(nullptr);
    ui::ViewTypeMap::Clear();
    battle::DelayedCall::Clear();
    net::NetSend::ClearPending();
    net::ConnectionHolder::GetInstance().Release();
    EventMessenger::Cleanup();
    script::LuaHost::GetInstance().Release();
    ScriptApi::SetGameService(nullptr);
    EventIds::SetStateSource(nullptr);
    EventMessenger::SetCleanupHook(nullptr);
  }
  // Runs a chunk and returns its results; a script error comes out as script::LuaError. The
  // leading '=' makes Lua show the chunk name as plain "test" in error messages. Each call is a
  // chunk of its own, so locals are lost between calls and only globals carry over.
  script::LuaArgs Run(const std::string& code) { return script::LuaHost::GetInstance().DoString(code, "=test"); }
  // The template type selects the binding that pushes the value. lua_setglobal pops what Push left
  // on the stack, so the stack is level again afterwards.
  template <class T>
  void SetGlobal(const char* name, const T& value) {
    lua_State* L = script::LuaHost::GetInstance().State();
    script::binding::Stack<T>::Push(L, value);
    lua_setglobal(L, name);
  }
  // Opens by type and with no data. The result is null when the manager could not open the view,
  // so callers assert it before use.
  template <class V>
  V* Open() {
    views.Open(typeid(V), 0, {});
    return views.GetView<V>();
  }
  // Runs one frame and one DelayedCall tick per quarter second, since delayed calls do not advance
  // with the frame alone. A part of a quarter counts as a full one, and the small margin keeps
  // rounding from adding a round: 0.5 gives two rounds, 0.75 three.
  void Seconds(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.25) {
      Frame();
      battle::DelayedCall::Tick();
    }
  }

  ui::ViewManager& views = ui::ViewManager::GetInstance();
  ::kestrel::testing::ViewStage stage{{-5, 0}};
};

TEST_F(ScriptApiTest, TextAndMathHelpers) {
  // Worked values: 0.456 becomes 45.6 percent and is cut to 45, and -0.019 becomes -1.9 and is cut
  // to -1. The vector (0, 3, 4) has length 5, so it normalizes to 0.6 and 0.8, while the zero
  // vector stays zero instead of turning into NaN. The dot product is 4 + 10 + 18 = 32.
  script::LuaArgs r = Run(R"(
    local n = ScriptApi.Normalize(0, 0, 0)
    local u = ScriptApi.Normalize(0, 3, 4)
    return ScriptApi.PercentText(0.456), ScriptApi.PercentText(-0.019), ScriptApi.ToInt(nil), ScriptApi.ToInt(" -42 "),
           n.x, n.y, n.z, u.y, u.z, ScriptApi.Magnitude(0, 3, 4), ScriptApi.Dot(1, 2, 3, 4, 5, 6), ScriptApi.ConstantTwo(),
           ScriptApi.DistanceToBattleRoot(10, 0, 0)
  )");
  // An assert, because the checks below index up to r[12] and would read past the end of a shorter
  // result.
  ASSERT_EQ(r.size(), 13u);
  EXPECT_EQ(r[0].AsString(), "45");
  EXPECT_EQ(r[1].AsString(), "-1") << "truncation toward zero";
  EXPECT_EQ(r[2].AsInteger(), 0);
  EXPECT_EQ(r[3].AsInteger(), -42);
  EXPECT_EQ(r[4].AsNumber(), 0);
  EXPECT_EQ(r[5].AsNumber(), 0);
  EXPECT_EQ(r[6].AsNumber(), 0);
  EXPECT_NEAR(r[7].AsNumber(), 0.6, 1e-6);
  EXPECT_NEAR(r[8].AsNumber(), 0.8, 1e-6);
  EXPECT_NEAR(r[9].AsNumber(), 5, 1e-6);
  EXPECT_NEAR(r[10].AsNumber(), 32, 1e-6);
  EXPECT_EQ(r[11].AsInteger(), 2);
  EXPECT_EQ(r[12].AsInteger(), 0) << "no battle in the lobby";
  // Nil counts as 0 and surrounding blanks are accepted, but text that is not a whole number
  // raises an error. The last case is all digits yet lies beyond the 64-bit range.
  for (const char* bad : {"ScriptApi.ToInt('12x')", "ScriptApi.ToInt('')", "ScriptApi.ToInt('99999999999999999999')"})
    EXPECT_THROW(Run(bad), script::LuaError) << bad;
  EXPECT_EQ(ScriptApi::PercentText(std::numeric_limits<float>::quiet_NaN()), "");

  engine::Ref<engine::GameObject> object = engine::GameObject::Create("Scaled");
  SetGlobal("t", object->transform());
  // The quaternion (0, 0.7071068, 0, 0.7071068) is a turn of 90 degrees about the y axis: sine and
  // cosine of half the angle. Euler angles are compared with a tolerance because the input is
  // rounded.
  r = Run("ScriptApi.SetLocalScale(t, 2, 3, 4); ScriptApi.SetRotation(t, 0, 0.7071068, 0, 0.7071068); "
          "local a, b = ScriptApi.PassThrough(5); return a, b");
  EXPECT_EQ(object->transform()->localScale(), engine::Vector3(2, 3, 4));
  EXPECT_NEAR(object->transform()->eulerAngles().y, 90, 1e-3);
  ASSERT_GE(r.size(), 1u);
  EXPECT_EQ(r[0].AsInteger(), 5);
  EXPECT_TRUE(r.size() < 2 || r[1].IsNil());

  // The counter is shared by the whole process, so it starts from zero here before a single call
  // is expected to raise it to 1.
  engine::Handheld::ResetVibrationCount();
  Run("ScriptApi.Vibrate()");
  EXPECT_EQ(engine::Handheld::VibrationCount(), 1);
}

TEST_F(ScriptApiTest, WaitingIndicatorEndsOnceASecondAfterTheLastShow) {
  WaitingView* waiting = Open<WaitingView>();
  ASSERT_NE(waiting, nullptr);
  // Timeline: the first show at 0 s would end at 1 s, the second at 0.5 s moves the end to 1.5 s.
  // Nothing has arrived at 1.25 s, and the end message is there at 1.75 s. The 5 passed to each
  // show is not the delay.
  Run("ScriptApi.ShowWaiting('', 5)");
  Seconds(0.5);
  Run("ScriptApi.ShowWaiting(nil, 5)");
  ASSERT_EQ(waiting->messages.size(), 2u);
  EXPECT_EQ(std::any_cast<std::string>(waiting->messages[0][1]), "77") << "the empty key is the session's number";

  Seconds(0.75);
  EXPECT_EQ(waiting->messages.size(), 2u) << "the first end was cancelled";
  Seconds(0.5);
  ASSERT_EQ(waiting->messages.size(), 3u);
  // The end message is a 0, the same key as the show, and a float 0. any_cast needs the exact
  // stored type and throws otherwise, so these lines also fix int, std::string and float as the
  // types the view may expect.
  EXPECT_EQ(std::any_cast<int>(waiting->messages[2][0]), 0);
  EXPECT_EQ(std::any_cast<std::string>(waiting->messages[2][1]), "77");
  EXPECT_EQ(std::any_cast<float>(waiting->messages[2][2]), 0.0f);
  // Two further seconds leave room for the end of the first show to appear late, which would make
  // a fourth message.
  Seconds(2);
  EXPECT_EQ(waiting->messages.size(), 3u);
}

TEST_F(ScriptApiTest, ListViewGetsTheTextsAsNumbersAndNothingForAnEmptyList) {
  ListView* list = Open<ListView>();
  ASSERT_NE(list, nullptr);
  Run("ScriptApi.RefreshListView({}); ScriptApi.RefreshListView(nil)");
  EXPECT_TRUE(list->messages.empty());
  // The ids arrive as texts and leave as a vector of int64_t in the same order, behind a leading
  // int 0. The view must unpack them with exactly these types.
  Run("ScriptApi.RefreshListView({'5', '900710010'})");
  ASSERT_EQ(list->messages.size(), 1u);
  EXPECT_EQ(std::any_cast<int>(list->messages[0][0]), 0);
  EXPECT_EQ(std::any_cast<std::vector<int64_t>>(list->messages[0][1]), (std::vector<int64_t>{5, 900710010}));
}

TEST_F(ScriptApiTest, DetailViewOpensWithItsPreViewUnlessTheBlockingViewShows) {
  // Record slots count from zero on the script side too: Set(0, 11) lands in values[0] and Set(4,
  // 55) in values[4], unlike ordinary Lua tables, which start at 1.
  Run("local r = ScriptApi.DetailRecord.New(); r:Set(0, 11); r:Set(4, 55); ScriptApi.OpenDetailView(r)");
  DetailView* detail = views.GetView<DetailView>();
  ASSERT_NE(detail, nullptr);
  ASSERT_NE(views.GetView<DetailPreView>(), nullptr);
  EXPECT_EQ(views.GetView<DetailPreView>()->GetLayer(), -5);
  EXPECT_EQ(detail->GetLayer(), 0);
  ASSERT_EQ(detail->shown.size(), 1u);
  // A reference into the std::any held by the view, so no copy is made. It stays valid only as
  // long as that entry of shown does.
  const auto& record = std::any_cast<const ScriptApi::DetailRecord&>(detail->shown[0]);
  EXPECT_EQ(record.values[0], 11);
  EXPECT_EQ(record.values[4], 55);
  // The detail view is the blocking one: while it shows, another open does nothing.
  Run("ScriptApi.OpenDetailView(ScriptApi.DetailRecord.New())");
  EXPECT_EQ(detail->shown.size(), 1u);
}

TEST_F(ScriptApiTest, AViewOpenedByTheScriptsGetsTheirValuesAsItsData) {
  // The id and the 0 are used up by Open; the six values after them become the view's arguments.
  // Each Lua kind has a fixed C++ type: string to std::string, whole number to int, fraction to
  // float, boolean to bool, function to std::function<void()>. A table keeps its place but arrives
  // as an empty std::any.
  Run("clicked = false; Views.Open(" + std::to_string(ScriptApi::kDetailView) +
      ", 0, 'Title', 3, 2.5, true, function() clicked = true end, {})");
  DetailView* detail = views.GetView<DetailView>();
  ASSERT_NE(detail, nullptr);
  ASSERT_EQ(detail->shown.size(), 1u);
  // The pointer form of any_cast gives null on a wrong type instead of throwing, so the assert
  // after it can report the mismatch.
  const auto* args = std::any_cast<ui::ViewArgs>(&detail->shown[0]);
  ASSERT_NE(args, nullptr);
  ASSERT_EQ(args->size(), 6u);
  EXPECT_EQ(std::any_cast<std::string>((*args)[0]), "Title");
  EXPECT_EQ(std::any_cast<int>((*args)[1]), 3);
  EXPECT_FLOAT_EQ(std::any_cast<float>((*args)[2]), 2.5f);
  EXPECT_TRUE(std::any_cast<bool>((*args)[3]));
  // Calling the C++ function object runs the Lua closure in the VM; the global it sets is read
  // back on the next line as proof.
  std::any_cast<std::function<void()>>((*args)[4])();
  EXPECT_TRUE(Run("return clicked")[0].AsBoolean());
  EXPECT_FALSE((*args)[5].has_value());  // a table is no view value
  // An id without a view is logged by the scripts' side and raises nothing in the script.
  EXPECT_NO_THROW(Run("Views.Open(4711, 0, 'x')"));
}

// The scripts' hand on the layout editor goes through the real view and its
// pointer handlers: nothing while it is not up or where it shows no such part.
TEST_F(ScriptApiTest, LayoutEditorTakesTheScriptsPressesDragsAndSlidesOnlyWhereItShowsThePart) {
  // Builds one named part and hangs it under the parent, or leaves it at the root for a null
  // parent. The fixed size gives each part an area for the pointer handlers to work with.
  auto child = [](const char* name, const engine::Ref<engine::GameObject>& parent) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    engine::RectTransform::Of(go)->SetSizeDelta({100, 50});
    return go;
  };
  // Stands in for the prefab: the editor finds its parts by path, so names and nesting must match
  // its constants. A request whose path lacks the prefab name gets null. The lambda holds child by
  // reference, so it may run only while this test body does.
  stage.SetMaker([&](const std::string& path) -> engine::Ref<engine::GameObject> {
    engine::Ref<engine::GameObject> root = child(ui::HudLayoutEditorView::kPrefabName, nullptr);
    engine::RectTransform::Of(root)->SetSizeDelta({1000, 500});
    child(ui::HudLayoutEditorView::kDragLayerPath, root);
    engine::Ref<engine::GameObject> mock = child("Mock", root);
    child("ReloadButton", mock)->AddComponent<util::HudLayoutElement>()->key = 1;  // selected first
    child("HealthBar", mock)->AddComponent<util::HudLayoutElement>()->key = 5;
    engine::Ref<engine::GameObject> panel = child(ui::HudLayoutEditorView::kPanelPath, root);
    child(ui::HudLayoutEditPanel::kAlphaSlider, panel)->AddComponent<engine::Slider>();
    child(ui::HudLayoutEditPanel::kRight, panel)->AddComponent<engine::Button>();
    panel->AddComponent<ui::HudLayoutEditPanel>();
    child(ui::HudLayoutEditorView::kSaveButtonPath, root)->AddComponent<engine::Button>();
    return path.find(ui::HudLayoutEditorView::kPrefabName) != std::string::npos ? root : nullptr;
  });
  views.RegisterView<ui::HudLayoutEditorView>(ui::HudLayoutEditorView::kPrefabName);
  // The store is shared, and the expected offsets, alpha and scale are counted from its defaults.
  // A layout left over from elsewhere would shift them all.
  util::HudLayoutStore::GetInstance().Reset();
  ::kestrel::testing::LogCapture log;

  script::LuaArgs r = Run("return Views.PressInLayoutEditor('SaveButton'), Views.SlideInLayoutEditor("
                          "'EditPanel/AlphaSlider', 0.5), Views.LayoutEditorSelection(), Views.DragWithFinger(nil, 0, 9)");
  EXPECT_FALSE(r[0].AsBoolean()) << "no editor up";
  EXPECT_FALSE(r[1].AsBoolean());
  EXPECT_EQ(r[2].AsString(), "");
  EXPECT_FALSE(r[3].AsBoolean()) << "no object to drag";

  ui::HudLayoutEditorView* editor = Open<ui::HudLayoutEditorView>();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->GetItems().size(), 2u);
  Frame();
  // The part is pressed under Mock but dragged under DragLayer, where the selected item is found
  // after the press. The arrow adds 10 to x. The drag of 40 yields only 30 in y, as the first 10
  // go into starting it. Both halves of "wrong" must be false: a true from the slide would skip
  // the press, and its log line would be missing.
  r = Run(R"(
    local pressed = Views.PressInLayoutEditor('Mock/HealthBar')
    local nudged = Views.PressInLayoutEditor('EditPanel/Right')
    local dragged = Views.DragInLayoutEditor('DragLayer/HealthBar', 0, 40)
    local slid = Views.SlideInLayoutEditor('EditPanel/AlphaSlider', 0.5)
    local held = Views.LayoutEditorSelection()
    local wrong = Views.SlideInLayoutEditor('SaveButton', 0.5) or Views.PressInLayoutEditor('Nowhere')
    local saved = Views.PressInLayoutEditor('SaveButton')
    return pressed, nudged, dragged, slid, held, wrong, saved, Views.LayoutEditorSelection())");
  for (int i : {0, 1, 2, 3}) EXPECT_TRUE(r[i].AsBoolean()) << "act " << i;
  // The arrow moves by the panel's step; of the drag the first pixels only start it.
  EXPECT_EQ(r[4].AsString(), "HealthBar offset (10, 30) alpha 50% scale 100%, unsaved");
  EXPECT_FALSE(r[5].AsBoolean()) << "a button is no slider, and a missing part takes no press";
  EXPECT_TRUE(log.Contains("the layout editor shows nothing at 'Nowhere'"));
  EXPECT_TRUE(r[6].AsBoolean());
  EXPECT_EQ(r[7].AsString(), "HealthBar offset (10, 30) alpha 50% scale 100%, saved");
  EXPECT_FALSE(editor->IsDirty());
  // Key 5 is the one given to HealthBar above, so this reads what the save button wrote for the
  // edited part and not for the one selected first.
  const util::HudLayoutValue stored = util::HudLayoutStore::GetInstance().Get(5);
  EXPECT_FLOAT_EQ(stored.alpha, 0.5f);
  EXPECT_FLOAT_EQ(stored.offset.y, 30.0f);
  // Left by its own leave, the editor saves nothing more when it goes.
  EXPECT_TRUE(Run("return Views.LeaveLayoutEditor()")[0].AsBoolean());
  views.CloseAll(nullptr);
  util::HudLayoutStore::GetInstance().Reset();
}

TEST_F(ScriptApiTest, LobbyRequestsAreQueuedAndTheCurrentNumberSends1101First) {
  // The pending queue is static, so it is emptied before requests are counted: two from this
  // script, then a third from PostEvent2.
  net::NetSend::ClearPending();
  Run("ScriptApi.Send1101(3); ScriptApi.SendVoiceToggles()");
  EXPECT_EQ(net::NetSend::PendingCount(), 2u) << "queued until the lobby is ready";
  // The application's event queue is not made in this test: the 1101 went out before the post failed.
  EXPECT_THROW(Run("ScriptApi.PostEvent2('77')"), script::LuaError);
  EXPECT_EQ(net::NetSend::PendingCount(), 3u);
  // This call raises an error as well, since the post fails here too. Only the unchanged count
  // shows that 78, unlike the session's 77, sent no request.
  EXPECT_THROW(Run("ScriptApi.PostEvent2('78')"), script::LuaError);
  EXPECT_EQ(net::NetSend::PendingCount(), 3u) << "another number sends nothing";
}

TEST_F(ScriptApiTest, ProtectedValuesAndTimedItemsOfTheOwnPlayer) {
  session::PlayerData& player = session::PlayerData::GetInstance();
  // The own player is looked up in the registry by this id, so it has to match the 501 under which
  // the entry is added below.
  player.SetPlayerId(501);
  player.SetProtectedValueA(12);
  player.SetProtectedValueB(-3);
  auto entry = std::make_shared<session::PlayerRegistryEntry>();
  entry->timedItems[1] = {0, 0};       // no end
  entry->timedItems[2] = {0, -1};      // no end either
  entry->timedItems[3] = {100, 0};     // not started at time 0
  entry->timedItems[4] = {-1, 0};      // a negative start never counts
  session::DataRegistry::GetInstance().Add(501, entry);
  // The pairs set above are start and end. An end of 0 or -1 leaves an item open-ended, a start
  // still ahead makes it inactive, and id 9, which has no entry at all, is simply inactive and
  // raises nothing.
  script::LuaArgs r = Run(R"(
    return ScriptApi.GetPlayerValueA(), ScriptApi.GetPlayerValueB(), ScriptApi.IsOwnItemActive(1),
           ScriptApi.IsOwnItemActive(2), ScriptApi.IsOwnItemActive(3), ScriptApi.IsOwnItemActive(4),
           ScriptApi.IsOwnItemActive(9)
  )");
  EXPECT_EQ(r[0].AsInteger(), 12);
  EXPECT_EQ(r[1].AsInteger(), -3);
  EXPECT_TRUE(r[2].AsBoolean());
  EXPECT_TRUE(r[3].AsBoolean());
  EXPECT_FALSE(r[4].AsBoolean());
  EXPECT_FALSE(r[5].AsBoolean());
  EXPECT_FALSE(r[6].AsBoolean());
  // The registry and the player id survive the test and are not reset by the fixture's TearDown,
  // so they are put back here.
  session::DataRegistry::GetInstance().Clear();
  player.SetPlayerId(0);
}

TEST_F(ScriptApiTest, RemovableBridgesKeepOneEntryPerFunctionAndItsEventId) {
  // The bridge identifies an entry by the function itself. onInt is a global so that later chunks
  // can pass the very same function; writing it out again would create a different one.
  Run(R"(
    heard = {}
    function onInt(v) heard[#heard + 1] = v end
    ScriptApi.AddListenerInt(40001, onInt)
  )");
  EXPECT_THROW(Run("ScriptApi.AddListenerInt(40001, onInt)"), script::LuaError) << "a duplicate key";
  EXPECT_THROW(Run("ScriptApi.AddListenerInt(40002, onInt)"), script::LuaError) << "one entry per function, any id";
  EventMessenger::Broadcast<int>(40001, 7);
  // One event, one value: the refused second registration did not add a second listener, which
  // would have made the count 2.
  EXPECT_EQ(Run("return #heard, heard[1]")[0].AsInteger(), 1) << "one registration kept";

  // The new empty function was never registered, and onInt is registered under 40001, not 10. Both
  // removes answer false, and the broadcast after them shows that the real entry is still served.
  script::LuaArgs r = Run(R"(
    local never = ScriptApi.RemoveListenerInt(40001, function() end)
    local otherId = ScriptApi.RemoveListenerInt(10, onInt)
    return never, otherId
  )");
  EXPECT_FALSE(r[0].AsBoolean());
  EXPECT_FALSE(r[1].AsBoolean()) << "a remove under another id removes nothing";
  EventMessenger::Broadcast<int>(40001, 8);
  EXPECT_EQ(Run("return #heard")[0].AsInteger(), 2);
  EXPECT_TRUE(Run("return ScriptApi.RemoveListenerInt(40001, onInt)")[0].AsBoolean());
  EXPECT_EQ(EventMessenger::ListenerCount(40001), 0u);

  // A refused messenger step leaves no entry behind.
  Callback<bool> other([](const bool&) {});
  // The id now carries listeners taking a bool, so the messenger refuses one taking an int.
  EventMessenger::AddListener<bool>(40003, other);
  EXPECT_THROW(Run("ScriptApi.AddListenerInt(40003, onInt)"), script::LuaError);
  EXPECT_FALSE(Run("return ScriptApi.RemoveListenerInt(40003, onInt)")[0].AsBoolean());
  EXPECT_NO_THROW(Run("ScriptApi.AddListenerInt(40001, onInt)"));

  // Broadcasts from the scripts need no listener; the cleanup empties the tables.
  EXPECT_NO_THROW(Run("ScriptApi.Broadcast(40010)"));
  // This drops the registration made just before. The remove that follows answers false because
  // the bridge's own table was emptied along with the messenger's.
  EventMessenger::Cleanup();
  EXPECT_FALSE(Run("return ScriptApi.RemoveListenerInt(40001, onInt)")[0].AsBoolean());
}

TEST_F(ScriptApiTest, EveryKindPassesItsArgumentsInOrderAndErrorsReachTheBroadcaster) {
  // table.pack stores the argument count in n, which tells a listener called with no arguments (n
  // is 0) from one never called, whose entry would be missing. Each listener type gets its own
  // event id, because an id accepts only one signature.
  Run(R"(
    got = {}
    local function keep(name) return function(...) got[name] = table.pack(...) end end
    ScriptApi.AddListener0(40020, keep("none"))
    ScriptApi.AddListenerBool(40021, keep("bool"))
    ScriptApi.AddListenerFloat(40022, keep("float"))
    ScriptApi.AddListenerVector3(40023, keep("vector"))
    ScriptApi.AddListenerObject(40024, keep("message"))
    ScriptApi.AddListenerObject2(40025, keep("text"))
    ScriptApi.AddListenerObjectLong(40026, keep("textLong"))
    ScriptApi.AddListenerBoolIntObject(40027, keep("boolIntText"))
    ScriptApi.AddListenerIntInt(40028, keep("intInt"))
    ScriptApi.AddListenerEnumBool(40029, keep("enumBool"))
    ScriptApi.AddListenerIntObject(40030, function() error("listener failed") end)
  )");
  // The message lives on this stack frame and is broadcast as a bare pointer. The script keeps its
  // handle in got and calls ToString on it in a later chunk, so the message must outlast that
  // chunk.
  net::Lobby1101Request message;
  message.SetField0(9);
  EventMessenger::Broadcast(40020);
  EventMessenger::Broadcast<bool>(40021, true);
  EventMessenger::Broadcast<float>(40022, 1.5f);
  EventMessenger::Broadcast<engine::Vector3>(40023, engine::Vector3(1, 2, 3));
  // The type is spelled out because the listener was added for the base pointer; deduction would
  // pick the derived type and miss its signature.
  EventMessenger::Broadcast<net::TaggedMessage*>(40024, &message);
  EventMessenger::Broadcast<std::string>(40025, "t");
  // 1 << 40 does not fit in 32 bits, so it comes back intact only if the long is passed through at
  // full width.
  EventMessenger::Broadcast<std::string, int64_t>(40026, "x", int64_t{1} << 40);
  EventMessenger::Broadcast<bool, int, std::string>(40027, false, 4, "y");
  EventMessenger::Broadcast<int, int>(40028, 5, 6);
  EventMessenger::Broadcast<uint32_t, bool>(40029, 3u, true);
  script::LuaArgs r = Run(R"(
    return got.none.n, got.bool[1], got.float[1], got.vector[1].z, got.message[1]:ToString() ~= nil, got.text[1],
           got.textLong[1], got.textLong[2], got.boolIntText[1], got.boolIntText[2], got.boolIntText[3],
           got.intInt[1], got.intInt[2], got.enumBool[1], got.enumBool[2]
  )");
  ASSERT_EQ(r.size(), 15u);
  EXPECT_EQ(r[0].AsInteger(), 0);
  EXPECT_TRUE(r[1].AsBoolean());
  EXPECT_EQ(r[2].AsNumber(), 1.5);
  EXPECT_EQ(r[3].AsNumber(), 3);
  EXPECT_TRUE(r[4].AsBoolean());
  EXPECT_EQ(r[5].AsString(), "t");
  EXPECT_EQ(r[6].AsString(), "x");
  EXPECT_EQ(r[7].AsInteger(), int64_t{1} << 40);
  EXPECT_FALSE(r[8].AsBoolean());
  EXPECT_EQ(r[9].AsInteger(), 4);
  EXPECT_EQ(r[10].AsString(), "y");
  EXPECT_EQ(r[11].AsInteger(), 5);
  EXPECT_EQ(r[12].AsInteger(), 6);
  EXPECT_EQ(r[13].AsInteger(), 3);
  EXPECT_TRUE(r[14].AsBoolean());
  // Broadcast runs listeners inside the call, so the Lua error passes straight through to the
  // broadcaster as an exception. The extra parentheses keep the comma between the template
  // arguments from splitting the macro's.
  EXPECT_THROW((EventMessenger::Broadcast<int, std::string>(40030, 1, "z")), script::LuaError);
}

TEST_F(ScriptApiTest, StateQueriesAreNeutralOutsideABattle) {
  ::kestrel::testing::LogCapture log;
  script::LuaArgs r = Run(R"(
    return EventIds.IsBattleOptionOne(), EventIds.IsBattleOptionTwo(), EventIds.IsHoldingCurrentEquipment(),
           EventIds.GetSessionFlag(), EventIds.HasPositiveWeight(), EventIds.GetContextCountA(),
           EventIds.IsLocalCharacterFree(), EventIds.GetContextCountB(), EventIds.IsLocalAgentInState2(),
           EventIds.GetRecordTotal(), EventIds.GetRecordPairTotal(), EventIds.HasClientStateEntries()
  )");
  ASSERT_EQ(r.size(), 12u);
  // The queries return either a boolean or a number, and the neutral answer is false or 0
  // accordingly. The index is printed to tell which of the twelve failed.
  for (size_t i = 0; i < r.size(); ++i) {
    if (r[i].IsBoolean())
      EXPECT_FALSE(r[i].AsBoolean()) << i;
    else
      EXPECT_EQ(r[i].AsInteger(), 0) << i;
  }
  // Being outside a battle is an ordinary case for these queries, so they must answer without
  // writing anything to the log.
  EXPECT_EQ(log.Count(), 0u) << log.Dump();
  EXPECT_EQ(Run("return EventIds.kValues")[0].IsNil(), true) << "the id table stays out of the scripts' reach";
}

TEST_F(ScriptApiTest, RecordTotalsSlotStateAndThePanelPosition) {
  session::PlayerData::GetInstance().SetPlayerId(502);
  auto entry = std::make_shared<session::PlayerRegistryEntry>();
  // The total adds field "1" of the names at 0, 2 and 4; the pair total takes only those at 2 and
  // 4. The value 3 << 33 is 25769803776, too large for 32 bits, so a narrower sum anywhere on the
  // way would show. The 1000 sits under field "2" and must not appear.
  entry->records[EventIds::kRecordNames[0]]["1"] = 5;
  entry->records[EventIds::kRecordNames[2]]["1"] = int64_t{3} << 33;
  entry->records[EventIds::kRecordNames[4]]["1"] = 7;
  entry->records[EventIds::kRecordNames[1]]["2"] = 1000;  // another field counts nothing
  session::DataRegistry::GetInstance().Add(502, entry);
  SlotListManager::GetInstance().SetFlag(true);
  // The selection counts as current here because the first index and the current slot are equal,
  // both 2.
  SlotListManager::GetInstance().SetFirstIndex(2);
  SlotListManager::GetInstance().SetCurrentSlot(2);

  // Builds the panel's path below the stage root one name at a time. After the loop, at is the
  // innermost transform, the one whose position the query looks at.
  engine::Ref<engine::Transform> at = stage.root->transform();
  for (const char* name : EventIds::kPanelPath) {
    engine::Ref<engine::GameObject> child = engine::GameObject::Create(name);
    child->transform()->SetParent(at, false);
    at = child->transform();
  }
  // The origin is taken with a tolerance: x = -9.5 still counts as there, while x = 10 further
  // down does not.
  at->SetLocalPosition({-9.5f, 0, 0});
  script::LuaArgs r = Run(R"(
    return EventIds.GetRecordTotal(), EventIds.GetRecordPairTotal(), EventIds.GetSlotManagerFlag(),
           EventIds.IsSlotSelectionCurrent(), EventIds.IsPanelAtOrigin()
  )");
  EXPECT_EQ(r[0].AsInteger(), 5 + (int64_t{3} << 33) + 7);
  EXPECT_EQ(r[1].AsInteger(), (int64_t{3} << 33) + 7);
  EXPECT_TRUE(r[2].AsBoolean());
  EXPECT_TRUE(r[3].AsBoolean());
  EXPECT_TRUE(r[4].AsBoolean());
  at->SetLocalPosition({10, 0, 0});
  EXPECT_FALSE(Run("return EventIds.IsPanelAtOrigin()")[0].AsBoolean());
  session::DataRegistry::GetInstance().Clear();
  session::PlayerData::GetInstance().SetPlayerId(0);
  SlotListManager::GetInstance().SetFlag(false);
}

}  // namespace
}  // namespace kestrel::app

namespace kestrel::app {
namespace {

class ScriptLayoutTest : public ScriptApiTest {
 protected:
  // Makes a named object with a rect and places it under the parent without keeping its world
  // position. A null parent leaves it at the top, as with Holder.
  engine::Ref<engine::RectTransform> Rect(const std::string& name, engine::Ref<engine::Transform> parent) {
    engine::Ref<engine::GameObject> object = engine::GameObject::Create(name);
    engine::Ref<engine::RectTransform> rect = engine::RectTransform::Of(object);
    object->transform()->SetParent(parent, false);
    return rect;
  }
};

TEST_F(ScriptLayoutTest, LerpRectClampsItsParameter) {
  engine::Ref<engine::GameObject> object = engine::GameObject::Create("Graphic");
  engine::Ref<engine::Image> image = object->AddComponent<engine::Image>();
  // The parameter is held to 0..1, so 1.7 acts as 1 and -1 as 0. At 0.5 the position is halfway to
  // (10, 20), that is (5, 10), and the pivot's y is 0.25. The image is reused, so each pass also
  // shows that the result comes from the ends passed in and not from where the image stood.
  for (auto [t, expected] : {std::pair{1.7f, 1.0f}, std::pair{-1.0f, 0.0f}, std::pair{0.5f, 0.5f}}) {
    SetGlobal("image", image);
    Run("ScriptApi.LerpRect(image, " + std::to_string(t) + ", 0, 0, 10, 20, 0, 0, 1, 1, 0, 0, 1, 0.5)");
    engine::Ref<engine::RectTransform> rect = engine::RectTransform::Of(object);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 10 * expected) << t;
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 20 * expected) << t;
    EXPECT_FLOAT_EQ(rect->anchorMin().x, expected) << t;
    EXPECT_FLOAT_EQ(rect->anchorMax().y, expected) << t;
    EXPECT_FLOAT_EQ(rect->pivot().y, 0.5f * expected) << t;
  }
}

TEST_F(ScriptLayoutTest, MountInUiPathWrapsTheElementIntoContainersOfThePath) {
  engine::Ref<engine::RectTransform> holder = Rect("Holder", nullptr);
  engine::Ref<engine::RectTransform> element = Rect("Element", holder->gameObject()->transform());
  SetGlobal("element", element);
  // An empty path: one container off to the side.
  script::LuaArgs r = Run("local c = ScriptApi.MountInUiPath('', element); return c ~= nil");
  ASSERT_TRUE(r[0].AsBoolean());
  // The element is moved one level down: its parent is now the new container, which took the place
  // under Holder.
  engine::Ref<engine::Transform> container = element->gameObject()->transform()->parent();
  ASSERT_TRUE(container);
  EXPECT_EQ(container->parent(), holder->gameObject()->transform());
  EXPECT_EQ(engine::RectTransform::Of(container->gameObject())->anchoredPosition(), engine::Vector2(1111, 0));
  EXPECT_EQ(element->anchorMax(), engine::Vector2(1, 1)) << "the element fills its container";

  // a/b where b is missing under a: logged with the whole path, null, two containers left.
  engine::Ref<engine::RectTransform> a = Rect("a", stage.root->transform());
  engine::Ref<engine::RectTransform> fresh = Rect("Fresh", holder->gameObject()->transform());
  SetGlobal("fresh", fresh);
  ::kestrel::testing::LogCapture log;
  // Counted before the failing call so that the growth can be checked: only the container for "a"
  // is added directly under Holder, as the one for "b" hangs below it.
  const int before = holder->gameObject()->transform()->childCount();
  EXPECT_TRUE(Run("return ScriptApi.MountInUiPath('a/b', fresh)")[0].IsNil());
  EXPECT_EQ(log.Count(engine::LogType::Error, "a/b"), 1u) << log.Dump();
  // This "a" is the container made under Holder and named after the path step, not the rect of the
  // same name under the stage root.
  engine::Ref<engine::Transform> first = holder->gameObject()->transform()->Find("a");
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->Find("b")) << "the second container was made before the lookup failed";
  EXPECT_EQ(holder->gameObject()->transform()->childCount(), before + 1);
  EXPECT_EQ(fresh->gameObject()->transform()->parent(), holder->gameObject()->transform()) << "the element stays";

  // A found path copies the layout and points the element's follower at the last object.
  engine::Ref<engine::RectTransform> b = Rect("b", a->gameObject()->transform());
  // An unusual position, so that finding (7, 8) on the container later proves the layout was
  // copied from this object and is not a default.
  b->SetAnchoredPosition({7, 8});
  engine::Ref<ui::RectFollower> follower = fresh->gameObject()->AddComponent<ui::RectFollower>();
  log.Clear();
  r = Run("local c = ScriptApi.MountInUiPath('a/b', fresh); return c.name");
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  EXPECT_EQ(follower->target, b);
  EXPECT_EQ(engine::RectTransform::Of(fresh->gameObject()->transform()->parent()->gameObject())->anchoredPosition(),
            engine::Vector2(7, 8));
}

TEST_F(ScriptLayoutTest, FindChildOfADestroyedObjectIsNull) {
  engine::Ref<engine::GameObject> object = engine::GameObject::Create("Gone");
  engine::Ref<engine::GameObject> child = engine::GameObject::Create("Child");
  child->transform()->SetParent(object->transform(), false);
  SetGlobal("object", object);
  // The child is found while the object lives, so the nil after the destruction comes from the
  // dead object and not from a wrong name.
  EXPECT_FALSE(Run("return ScriptApi.FindChild(object, 'Child') == nil")[0].AsBoolean());
  engine::Object::DestroyImmediate(object);
  // The script global still holds a handle to the destroyed object. Using it must give nil and
  // true here, not a script error.
  script::LuaArgs r = Run("return ScriptApi.FindChild(object, 'Child') == nil, ScriptApi.IsNull(object)");
  EXPECT_TRUE(r[0].AsBoolean());
  EXPECT_TRUE(r[1].AsBoolean());
}

TEST_F(ScriptLayoutTest, RewardNoticesReachTheScriptSinkWithTheirRecords) {
  Run(R"(
    notices = {}
    sink = function(name, kind, records) notices[#notices + 1] = {name = name, kind = kind, records = records} end
  )");
  // Init below subscribes the relay; this makes the Lua sink the function it forwards to, called
  // with the event name, the kind and the list of records.
  GameApp::GetInstance().SetScriptFunction(script::LuaHost::GetInstance().GetFunction("sink"));
  RewardNoticeRelay::GetInstance().Init();
  net::Lobby141Request empty;
  EventMessenger::Broadcast<net::TaggedMessage*>(141, &empty);
  // A message of another type sent on event 141. The relay has to check the type itself, since
  // both messages travel as the same base pointer.
  net::Lobby1101Request other;
  EventMessenger::Broadcast<net::TaggedMessage*>(141, &other);
  net::Lobby141Request one;
  // Field 1 is forwarded as the kind and field 0 as the records, so the sink sees kind 3 with one
  // record.
  one.SetField1(3);
  one.SetField0({std::make_shared<net::LobbyRecord004>()});
  EventMessenger::Broadcast<net::TaggedMessage*>(141, &one);
  Run("RewardNoticeRelay.SimulateReward()");
  // Lua lists start at 1: notices[1] is the message with one record, and notices[2] is the
  // simulated reward, with kind 1 and four records, of which the third and second are sampled.
  script::LuaArgs r = Run(R"(
    local s = notices[2]
    return #notices, notices[1].kind, #notices[1].records, s.kind, #s.records, s.records[3]:GetField0(),
           s.records[2]:GetField1(), s.name
  )");
  EXPECT_EQ(r[0].AsInteger(), 2) << "an empty list and another type are not forwarded";
  EXPECT_EQ(r[1].AsInteger(), 3);
  EXPECT_EQ(r[2].AsInteger(), 1);
  EXPECT_EQ(r[3].AsInteger(), 1);
  EXPECT_EQ(r[4].AsInteger(), 4);
  EXPECT_EQ(r[5].AsInteger(), 900710010);
  EXPECT_EQ(r[6].AsInteger(), 100);
  EXPECT_EQ(r[7].AsString(), RewardNoticeRelay::kEventName);
  // The relay and the application hold a listener and a script function. Both are let go here,
  // before TearDown releases the messenger's listeners and the VM.
  RewardNoticeRelay::GetInstance().Release();
  GameApp::GetInstance().SetScriptFunction(nullptr);
}

}  // namespace
}  // namespace kestrel::app

namespace kestrel::app {
namespace {

class ServerClockTextsTest : public ScriptApiTest {
 protected:
  // Server time is shared and other tests expect it at 0, among them the timed items, where a
  // start of 100 must still lie ahead.
  void TearDown() override {
    session::ServerTime::GetInstance().SetTimestamp(0);
    ScriptApiTest::TearDown();
  }
  // Each call points the member text at the newest countdown's label. At reads that member, so an
  // older countdown can no longer be read once a new one is made. Mode 1 shows whole days, mode 0
  // a clock.
  engine::Ref<CountdownText> MakeCountdown(int mode) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("Countdown");
    text = go->AddComponent<engine::Text>();
    engine::Ref<CountdownText> countdown = go->AddComponent<CountdownText>();
    countdown->TextId = 0;
    countdown->Mode = mode;
    return countdown;
  }
  // The time is set before the refresh, because Refresh computes the text from the server time at
  // that moment.
  std::string At(engine::Ref<CountdownText>& countdown, int64_t now) {
    session::ServerTime::GetInstance().SetTimestamp(now);
    countdown->Refresh();
    return text->text();
  }
  engine::Ref<engine::Text> text;
};

TEST_F(ServerClockTextsTest, WholeDaysUntilTheDeadlineAndTimeUntilFourInTheMorning) {
  const int64_t base = 1797768000;  // 2026-12-20 12:00:00
  engine::Ref<CountdownText> days = MakeCountdown(1);
  SetGlobal("countdown", days);
  // Whole days are cut, not rounded: 86399 s left shows 0 days. Below, the end at base + 86401
  // seen from base + 1 leaves exactly 86400 s and shows 1.
  Run("countdown:SetEndTime(" + std::to_string(base + 86399) + ")");
  EXPECT_EQ(At(days, base), "0d");
  days->EndTime = base + 86400 + 1;
  EXPECT_EQ(At(days, base + 1), "1d");
  // The end is now only 4 s away, yet the text stays "1d": the server second is still base + 1, so
  // the refresh does nothing. It takes a new second to show the change.
  days->EndTime = base + 5;
  EXPECT_EQ(At(days, base + 1), "1d") << "once per server second";
  EXPECT_EQ(At(days, base + 6), "") << "a past end clears the text";

  engine::Ref<CountdownText> clock = MakeCountdown(0);
  // Set ten days ahead so that the end does not interfere. The clock counts to the next 04:00, not
  // to EndTime; EndTime matters only once it has passed, when it clears the text.
  clock->EndTime = base + 10 * 86400;
  // 1797739200 is 04:00:00 and shows 23:59:59, so the display runs one second under the time left,
  // and the second before shows 0:00:00. At 1797744620, 5420 s later, 86400 - 5420 - 1 = 80979 s
  // give 22:29:39.
  for (auto [now, shown] : {std::pair<int64_t, const char*>{1797739199, "0:00:00"}, {1797739200, "23:59:59"},
                            {1797744620, "22:29:39"}})
    EXPECT_EQ(At(clock, now), shown) << now;
  clock->EndTime = 1797744620 - 1;
  EXPECT_EQ(At(clock, 1797744621), "");

  // Set through any component of the object; an object without one is left alone.
  engine::Ref<engine::GameObject> bare = engine::GameObject::Create("Bare");
  SetGlobal("label", text);
  SetGlobal("bare", bare->transform());
  // The label is the clock's own text component, so the countdown beside it on the same object
  // takes the 42. The bare object has none, and none is added to it.
  Run("CountdownText.SetEndTimeOn(label, 42); CountdownText.SetEndTimeOn(bare, 43)");
  EXPECT_EQ(clock->EndTime, 42);
  EXPECT_FALSE(bare->GetComponent<CountdownText>());
}

TEST_F(ServerClockTextsTest, TheWeekRunsFromMondayToSunday) {
  session::ServerTime::GetInstance().SetTimestamp(1797768000);  // Sunday 2026-12-20
  EXPECT_EQ(WeekRangeText::WeekText(), "2026.12.14 - 2026.12.20");
  // This is 00:30 on Monday. The week has already changed, so it turns over at midnight and not at
  // the 04:00 used by the clock, and Sunday counts as the last day, not the first.
  session::ServerTime::GetInstance().SetTimestamp(1797813000);  // Monday 2026-12-21
  EXPECT_EQ(WeekRangeText::WeekText(), "2026.12.21 - 2026.12.27");
}

}  // namespace
}  // namespace kestrel::app

namespace kestrel::app {
namespace {

class PermissionsTest : public ScriptApiTest {
 protected:
  // Stored preferences outlast a test, so they are wiped on both sides: before, so that names
  // count as never seen, and after, so that no answer leaks into other tests.
  void SetUp() override {
    ScriptApiTest::SetUp();
    engine::PlayerPrefs::DeleteAll();
  }
  void TearDown() override {
    engine::PlayerPrefs::DeleteAll();
    ScriptApiTest::TearDown();
  }
};

TEST_F(PermissionsTest, ValidationAndGrantedAnswers) {
  // try and catch instead of EXPECT_THROW, because the message matters too. It is searched rather
  // than compared, as Lua may put the chunk position in front; ADD_FAILURE catches the case where
  // nothing is thrown.
  try {
    Run("RuntimePermissions.CheckPermissions({})");
    ADD_FAILURE();
  } catch (const script::LuaError& e) {
    EXPECT_NE(std::string(e.what()).find(ui::RuntimePermissions::kEmptyListError), std::string::npos) << e.what();
  }
  try {
    // One empty name is enough to refuse the whole list, even next to a valid one.
    Run("RuntimePermissions.RequestPermissions({'camera', ''})");
    ADD_FAILURE();
  } catch (const script::LuaError& e) {
    EXPECT_NE(std::string(e.what()).find(ui::RuntimePermissions::kEmptyNameError), std::string::npos) << e.what();
  }
  // The callback has to run before the call returns, or #got would fail on nil in the return line.
  // A nil callback is accepted. In the answers 1 means granted and 2 means should ask; the cached
  // form is one digit per name, in the order asked.
  script::LuaArgs r = Run(R"(
    local got
    RuntimePermissions.RequestPermissionsAsync({'camera', 'mic'}, function(names, states) got = states end)
    RuntimePermissions.RequestPermissionAsync('camera', nil)
    return RuntimePermissions.CheckPermission('camera'), #got, got[2], RuntimePermissions.GetCachedPermissions({'a', 'b'})
  )");
  EXPECT_EQ(r[0].AsInteger(), 1);
  EXPECT_EQ(r[1].AsInteger(), 2);
  EXPECT_EQ(r[2].AsInteger(), 1);
  EXPECT_EQ(r[3].AsString(), "22") << "never seen: should ask";
}

TEST_F(PermissionsTest, ResultDigitsAreCachedAndSavedOnlyOnAChange) {
  // The count runs on through the process, so saves are measured against this starting value.
  const int saves = ui::RuntimePermissions::SaveCount();
  script::LuaArgs r = Run(R"(
    local s = RuntimePermissions.ProcessResult({'camera', 'mic'}, '12')
    return s[1], s[2], RuntimePermissions.GetCachedPermissions({'camera', 'mic'})
  )");
  EXPECT_EQ(r[0].AsInteger(), 1);
  EXPECT_EQ(r[1].AsInteger(), 2);
  EXPECT_EQ(r[2].AsString(), "12");
  EXPECT_EQ(ui::RuntimePermissions::SaveCount(), saves + 1);
  Run("RuntimePermissions.ProcessResult({'camera', 'mic'}, '12')");
  EXPECT_EQ(ui::RuntimePermissions::SaveCount(), saves + 1) << "nothing changed, nothing saved";

  ::kestrel::testing::LogCapture log;
  // A result needs exactly one digit per name. The cases are too short, a letter, and ':', the
  // character right after '9' in ASCII, which a loose upper bound would let through.
  for (const char* bad : {"'1'", "'1a'", "'1:'"}) {
    log.Clear();
    EXPECT_TRUE(Run(std::string("return RuntimePermissions.ProcessResult({'camera', 'mic'}, ") + bad + ")")[0].IsNil())
        << bad;
    EXPECT_EQ(log.Errors(), 1u) << bad;
  }
  // The cache still holds the "12" of the first valid result after all three refusals.
  EXPECT_EQ(ui::RuntimePermissions::GetCachedPermissions({"camera", "mic"}), "12") << "an invalid result caches nothing";
}

TEST_F(PermissionsTest, PromptShowsByStateAndFinishesOnReturnFromTheSettings) {
  // Ids 0 and 9 have no text and give an empty string instead of failing, in either language.
  EXPECT_EQ(ui::PermissionPrompt::GetText(0, "English"), "");
  EXPECT_EQ(ui::PermissionPrompt::GetText(9, "ChineseSimplified"), "");
  EXPECT_NE(ui::PermissionPrompt::GetText(1, "ChineseSimplified"), ui::PermissionPrompt::GetText(1, "English"));

  engine::Ref<engine::GameObject> go = engine::GameObject::Create("Prompt");
  engine::Ref<ui::PermissionPromptView> view = go->AddComponent<ui::PermissionPromptView>();
  view->groupA = engine::GameObject::Create("A");
  view->groupB = engine::GameObject::Create("B");
  view->message1 = go->AddComponent<engine::Text>();
  engine::Ref<engine::GameObject> confirm = engine::GameObject::Create("Confirm");
  view->confirm1 = confirm->AddComponent<engine::Button>();
  SetGlobal("view", view);
  // The prompt is kept in a global because the later chunks show it again and query it. Showing
  // state 1, granted, finishes it at once without ever making the object visible.
  Run("prompt = PermissionPrompt.New(); prompt:Bind(view); prompt:Show(1)");
  EXPECT_FALSE(go->activeSelf()) << "granted shows nothing";
  EXPECT_TRUE(Run("return prompt:IsDone()")[0].AsBoolean());

  Run("prompt:Show(0)");
  EXPECT_TRUE(go->activeSelf());
  EXPECT_FALSE(view->groupA->activeSelf());
  EXPECT_TRUE(view->groupB->activeSelf());
  EXPECT_EQ(view->message1->text(), ui::PermissionPrompt::GetText(8, view->languageName));
  // State 2 turns on group A with text 7, where state 0 turned on group B with text 8. The prompt
  // is simply shown again, so each show has to set up the groups and the text afresh.
  Run("prompt:Show(2)");
  EXPECT_TRUE(view->groupA->activeSelf());
  EXPECT_EQ(view->message1->text(), ui::PermissionPrompt::GetText(7, view->languageName));
  // Invoking the button's event from C++ runs the handler the prompt attached in Bind, which hides
  // the view.
  view->confirm1->onClick.Invoke();
  EXPECT_FALSE(go->activeSelf());

  Run("prompt:Show(0); prompt:GoToSettings()");
  // Losing focus is the way out to the settings and must leave the prompt up. Only regaining focus
  // after GoToSettings closes it and marks it done.
  view->OnApplicationFocus(false);
  EXPECT_TRUE(go->activeSelf());
  view->OnApplicationFocus(true);
  EXPECT_FALSE(go->activeSelf()) << "the return from the settings finishes";
  EXPECT_TRUE(Run("return prompt:IsDone()")[0].AsBoolean());
}

}  // namespace
}  // namespace kestrel::app
