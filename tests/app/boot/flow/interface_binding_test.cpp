// The interface framework as the scripts see it, through the real VM.

#include <gtest/gtest.h>

#include "engine/ui/Selectable.h"
#include "ui/CopyTextOnClick.h"
#include "ui/ToggleIndexSelector.h"

#include <algorithm>
#include <string>

#include "app/boot/InterfaceBinding.h"
#include "app/resources/WebImageView.h"
#include "core/NamedSwitchRegistry.h"
#include "config/tables/InterfaceRules.h"
#include "engine/EngineFixture.h"
#include "script/LuaHost.h"
#include "session/LinkStates.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "support/AlertDialogFixture.h"
#include "support/LogCapture.h"
#include "session/AssetProvider.h"
#include "support/AssetTableSource.h"
#include "support/ViewStage.h"
#include "ui/AlertDialogView.h"
#include "ui/AlertQueue.h"
#include "ui/PointerEventListener.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutGroup.h"
#include "ui/framework/IconDisplayLoader.h"
#include "ui/framework/RecyclingScrollList.h"
#include "ui/framework/UIColors.h"
#include "ui/SceneWidgets.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"

namespace kestrel::app {
namespace {

// Runs Lua chunks against the interface framework and checks both what they return and what they
// did to the C++ objects. SetUp builds a stage that answers each prefab request with an alert
// dialog, registers the bindings and only then starts the VM. Tests hand engine objects to scripts
// by pushing them as Lua globals. TearDown releases the alert queue, then the stage, then the VM.
// Several singletons and static values outlive a test, so the tests that change them also put them
// back.
class InterfaceBindingTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    stage = std::make_unique<kestrel::testing::ViewStage>(
        std::initializer_list<int>{10}, [](const std::string&) { return kestrel::testing::MakeAlertDialogPrefab(); });
    InterfaceBinding::Register();  // before the environment is made
    script::LuaHost::GetInstance().Init()->MoveNext();
  }
  void TearDown() override {
    // Goes first, while the VM still exists, because alert requests can carry callbacks that
    // belong to a script.
    ui::AlertQueue::GetInstance().Release();
    stage.reset();
    script::LuaHost::GetInstance().Release();
  }
  script::LuaArgs Run(const std::string& code) { return script::LuaHost::GetInstance().DoString(code, "=test"); }
  ui::AlertRequestPtr Current() { return ui::AlertQueue::GetInstance().Current(); }

  std::unique_ptr<kestrel::testing::ViewStage> stage;
};

// The number and types of the arguments pick the kind. Two strings, with or without a number, give
// 2; a label and its callback give 1; two labels with three callback places give 0. Each Show
// takes the place of the request before it, so Current() can be checked straight after each call.
TEST_F(InterfaceBindingTest, TheAlertQueuesShowPicksTheKindByTheArgumentShape) {
  Run(R"(q = AlertQueue.GetInstance(); q:Show("title", "timed"))");
  ASSERT_TRUE(Current());
  EXPECT_EQ(Current()->kind, 2);
  // With no time given the request carries -1, which keeps "not specified" apart from a real
  // duration such as the 2 below.
  EXPECT_EQ(Current()->duration, -1);
  Run(R"(q:Show("title", "two seconds", 2))");
  EXPECT_EQ(Current()->kind, 2);
  EXPECT_EQ(Current()->duration, 2);
  Run(R"(pressed = {}; q:Show("title", "alert", "ok", function() pressed[#pressed + 1] = "ok" end))");
  EXPECT_EQ(Current()->kind, 1);
  EXPECT_EQ(Current()->firstLabel, "ok");
  Run(R"(q:Show("title", "confirm", "yes", "no", nil, function() pressed[#pressed + 1] = "no" end, nil))");
  EXPECT_EQ(Current()->kind, 0);
  EXPECT_EQ(Current()->secondLabel, "no");
  // A nil in a callback place becomes an empty function, so it can be tested like this before
  // being called.
  EXPECT_FALSE(Current()->closeAction);

  ui::AlertDialogView* dialog = ui::ViewManager::GetInstance().GetView<ui::AlertDialogView>();
  ASSERT_NE(dialog, nullptr);
  engine::PointerEventData e;
  // The second button belongs to the second callback place, the only one the script filled. Four
  // requests have been shown by now, yet this one click leaves the queue's count at 0.
  dialog->secondButton()->OnPointerClick(e);
  script::LuaArgs r = Run("return #pressed, pressed[1], q:Count()");
  EXPECT_EQ(r[0].AsInteger(), 1);
  EXPECT_EQ(r[1].AsString(), "no") << "the replaced alert's callback never ran";
  EXPECT_EQ(r[2].AsInteger(), 0);

  // The last form fails by one argument: it has four strings and two nils, where the confirm above
  // passes four strings and three callback places. A nil that is written out counts, so a script
  // may not drop the trailing one.
  for (const char* wrong : {R"(q:Show("only one"))", R"(q:Show("a", "b", "c"))", R"(q:Show(1, 2))",
                            R"(q:Show("a", "b", "c", "d", nil, nil))"}) {
    EXPECT_THROW(Run(wrong), std::exception) << wrong;
  }
  // The loop above already proves that this call throws; here only the wording is checked, to show
  // that the error comes from the argument matching.
  try {
    Run(R"(q:Show("a", "b", "c"))");
  } catch (const std::exception& ex) {
    EXPECT_NE(std::string(ex.what()).find("wrong arguments"), std::string::npos) << ex.what();
  }
}

TEST_F(InterfaceBindingTest, ScriptsCreateLayersAndReadTheTopView) {
  script::LuaArgs r = Run(R"(
    local root = UIRoot.GetInstance()
    root:CreateLayer(3, "Panels", true, true)
    root:ShowMask(true)
    local top = root:GetTopViewName()
    root:ShowMask(false)
    return top, root:GetTopViewName()
  )");
  // While the mask is up it counts as the top view. Once it is hidden, with no view open, the name
  // is an empty string and not nil.
  EXPECT_EQ(r[0].AsString(), ui::UIRoot::kMaskName);
  EXPECT_EQ(r[1].AsString(), "");
  EXPECT_TRUE(stage->root->HasLayer(3));
}

// Screens the scripts make: the root puts a prefab into a layer and hands it to
// the script's callback, and takes a preloaded instance before loading again;
// a layer that was never made is logged and the callback does not run.
TEST_F(InterfaceBindingTest, ScriptsMakeScreensFromPrefabsInALayer) {
  // The preload layer has to exist before PreloadView can put an instance there. Layer 7, used
  // later in the script, is left unmade on purpose.
  stage->root->CreateLayer(ui::UIRoot::kPreloadLayer, "Preloaded", false, false);
  stage->root->CreateLayer(1, "Cards", false, false);
  kestrel::testing::LogCapture log;
  script::LuaArgs r = Run(R"(
    local root = UIRoot.GetInstance()
    local made = {}
    local function keep(o) made[#made + 1] = o end
    root:LoadViewPrefab("prefabs", "ui", "Card", 1, keep)
    root:PreloadView("prefabs", "ui", "Panel")
    local taken = root:TakeOrLoadPrefab("prefabs", "ui", "Panel")
    root:AddToLayer(taken, 1)
    root:LoadViewPrefab("prefabs", "ui", "Card", 7, keep)
    local noObject = pcall(function() root:AddToLayer(nil, 1) end)
    local noCallback = pcall(function() root:LoadViewPrefab("prefabs", "ui", "Card", 1, nil) end)
    return #made, made[1].name, made[1].transform.parent.name, taken.name, taken.transform.parent.name, noObject,
           noCallback
  )");
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[0].AsInteger(), 1) << "the load into a missing layer hands nothing over";
  // The stage builds the same dialog for each path, so the names "Card" and "Panel" come from what
  // the script asked for and not from the prefab.
  EXPECT_EQ(r[1].AsString(), "Card");
  EXPECT_EQ(r[2].AsString(), "Cards");
  EXPECT_EQ(r[3].AsString(), "Panel");
  EXPECT_EQ(r[4].AsString(), "Cards");
  // A nil object and a nil callback are both refused with a script error, which pcall turns into
  // false.
  EXPECT_FALSE(r[5].AsBoolean());
  EXPECT_FALSE(r[6].AsBoolean());
  EXPECT_EQ(std::count(stage->asked.begin(), stage->asked.end(), "prefabs/ui/Panel"), 1)
      << "the take used the preloaded instance";
  // The one logged error is the load into layer 7. The two refused calls raise in the script and
  // add nothing to the log.
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
}

TEST_F(InterfaceBindingTest, AScriptsSwitchRegistryFollowsTheTopView) {
  // Notify with a name nobody registered is harmless. "Shop" is then set twice and cleared once,
  // but only changes are told: one true, one false.
  script::LuaArgs r = Run(R"(
    told = {}
    local registry = NamedSwitchRegistry.New()
    registry:Register("Shop", function(on) told[#told + 1] = tostring(on) end)
    registry:Notify("nobody", true)
    local root = UIRoot.GetInstance()
    root:SetTopViewName("Shop")
    root:SetTopViewName("Shop")
    root:SetTopViewName("")
    return NamedSwitchRegistry.GetInstance() == registry, table.concat(told, ","), registry:GetCurrent()
  )");
  EXPECT_TRUE(r[0].AsBoolean()) << "the constructed registry is the instance";
  EXPECT_EQ(r[1].AsString(), "true,false");
  EXPECT_EQ(r[2].AsString(), "");
  // A number in place of the callback is refused when registering, not later when the name becomes
  // the top view.
  EXPECT_THROW(Run("NamedSwitchRegistry.GetInstance():Register(1, 2)"), std::exception);
  NamedSwitchRegistry::Create();  // the script's callback must not outlive its VM
}

// The root switches from wherever a view opens or closes: a script callback
// that fails is logged there, and the switching goes on.
TEST_F(InterfaceBindingTest, AFailingSwitchCallbackIsLoggedAndTheRootSwitchesOn) {
  Run(R"(
    told = {}
    local registry = NamedSwitchRegistry.New()
    registry:Register("Shop", function(on) error("the shop is gone") end)
    registry:Register("Bag", function(on) told[#told + 1] = tostring(on) end)
  )");
  kestrel::testing::LogCapture log;
  // The switches below are made from C++, with no script call around them that could catch a Lua
  // error. Anything that escaped a callback would reach whatever code opened or closed the view.
  ui::UIRoot& root = *stage->root;
  EXPECT_NO_THROW(root.SetTopViewName("Shop"));
  EXPECT_NO_THROW(root.SetTopViewName("Bag"));
  // Shop's callback runs twice, once when Shop comes to the top and once when Bag replaces it. It
  // fails both times, hence two errors.
  EXPECT_EQ(log.Count(engine::LogType::Error, "NamedSwitchRegistry: the callback of 'Shop' failed: "), 2u) << log.Dump();
  EXPECT_EQ(NamedSwitchRegistry::GetInstance().GetCurrent(), "Bag");
  script::LuaArgs r = Run("return table.concat(told, ',')");
  // Bag is told in the same switch in which Shop's callback fails, so one failure does not keep
  // the next name from hearing of the change.
  EXPECT_EQ(r[0].AsString(), "true");
  NamedSwitchRegistry::Create();  // the script's callbacks must not outlive their VM
}

TEST_F(InterfaceBindingTest, ScriptsReadAndReplaceTheRootsCanvasScaler) {
  auto scaler = stage->root->gameObject()->AddComponent<engine::CanvasScaler>();
  stage->root->canvasScaler = scaler;  // as the root caches it when it wakes with one
  script::LuaArgs r = Run(R"(
    local root = UIRoot.GetInstance()
    local s = root.canvasScaler
    s.uiScaleMode = 1
    s.referenceResolution = Vector2(1920, 1080)
    s.matchWidthOrHeight = 0.5
    root.canvasScaler = nil
    local cleared = root.canvasScaler == nil
    root.canvasScaler = s
    local bad = pcall(function() s.uiScaleMode = 3 end)
    return cleared, root.canvasScaler == s, s.scaleFactor, bad
  )");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_TRUE(r[0].AsBoolean());
  EXPECT_TRUE(r[1].AsBoolean());
  EXPECT_EQ(r[2].AsNumber(), 1);
  // Mode 3 is refused when it is assigned. The scaler keeps the 1 set earlier, which the check
  // further down reads as ScaleWithScreenSize.
  EXPECT_FALSE(r[3].AsBoolean());
  // Setting the field to nil only dropped the root's reference. The script's handle s still
  // pointed at the component, so assigning it back restores the very same scaler.
  EXPECT_EQ(stage->root->canvasScaler, scaler);
  EXPECT_EQ(scaler->uiScaleMode, engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  EXPECT_EQ(scaler->referenceResolution, engine::Vector2(1920, 1080));
  EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 0.5f);
}

TEST_F(InterfaceBindingTest, ScriptsRelayPointerEventsAndMakeClientSettings) {
  auto go = engine::GameObject::Create("Button");
  // Objects made in C++ reach the script this way throughout: Stack pushes a handle and
  // lua_setglobal pops it under a name, which leaves the stack balanced. The global must be set
  // before the chunk that reads it runs.
  script::LuaHost::GetInstance().GetEnv()->Protected([&](lua_State* L) {
    script::binding::Stack<engine::Ref<engine::GameObject>>::Push(L, go);
    lua_setglobal(L, "button");
  });
  script::LuaArgs r = Run(R"(
    local relay = PointerEventRelay.Get(button)
    local same = PointerEventRelay.Get(button) == relay
    got = {}
    local token = relay:onClick():AddListener(function(o) got[#got + 1] = o == button and "click" or "?" end)
    relay:onDrag():AddListener(function(d) got[#got + 1] = "drag " .. d.position.x end)
    local data = PointerEventData()
    data.position = Vector2(3, 4)
    relay:OnPointerClick(data)
    relay:OnDrag(data)
    relay:onClick():RemoveListener(token)
    relay:OnPointerClick(data)
    local fresh = ClientSettings.New()
    local defaults = { fresh.CipherMode, fresh.DetailLevel, fresh.SoundByte, fresh.FirstRequestEnabled, fresh.Flag18 }
    fresh.CipherMode = 0
    return same, #got, got[1], got[2], defaults[1], defaults[2], defaults[3], defaults[4], defaults[5], fresh.CipherMode
  )");
  ASSERT_EQ(r.size(), 10u);
  EXPECT_TRUE(r[0].AsBoolean());
  // Three events were sent, click, drag and click, but the click listener was removed before the
  // last one. It is the token returned by AddListener that identifies it.
  EXPECT_EQ(r[1].AsInteger(), 2) << "the removed listener heard nothing more";
  // Click listeners receive the clicked object, while drag listeners receive the event data; the
  // script compares the first with its own button.
  EXPECT_EQ(r[2].AsString(), "click");
  // Position is made of floats, and Lua writes a whole float with its fraction, so 3 is joined to
  // the text as "3.0".
  EXPECT_EQ(r[3].AsString(), "drag 3.0");
  // The defaults were copied into a table before the script set CipherMode to 0, so this element
  // still shows the fresh value and the last one shows the write.
  EXPECT_EQ(r[4].AsInteger(), 10);
  EXPECT_EQ(r[5].AsInteger(), 3);
  EXPECT_EQ(r[6].AsInteger(), 60);
  EXPECT_TRUE(r[7].AsBoolean());
  EXPECT_TRUE(r[8].AsBoolean());
  EXPECT_EQ(r[9].AsInteger(), 0);
}

TEST_F(InterfaceBindingTest, ScriptsMakeElementsTouchableThroughTheListener) {
  // Row starts without a listener; GetByPath has to find the child and add one. A path that leads
  // nowhere gives nil, which the script checks with "None".
  auto root = engine::GameObject::Create("Panel");
  auto row = engine::GameObject::Create("Row");
  row->transform()->SetParent(root->transform(), false);
  auto scroll = engine::GameObject::Create("Scroll");
  script::LuaHost::GetInstance().GetEnv()->Protected([&](lua_State* L) {
    script::binding::Stack<engine::Ref<engine::GameObject>>::Push(L, root);
    lua_setglobal(L, "panel");
    script::binding::Stack<engine::Ref<engine::GameObject>>::Push(L, scroll);
    lua_setglobal(L, "scroll");
  });
  script::LuaArgs r = Run(R"(
    local l = PointerEventListener.GetByPath(panel.transform, "Row", scroll)
    local missing = PointerEventListener.GetByPath(panel.transform, "None") == nil
    local same = PointerEventListener.Get(l.gameObject) == l
    got = {}
    local token = l:AddClickHandler(function(d) got[#got + 1] = "click " .. d.pointerId end)
    l:AddDownHandler(function(d) got[#got + 1] = "down" end)
    local data = PointerEventData()
    data.pointerId = 2
    l:OnPointerDown(data)
    local pressed = l.IsPressed
    l:OnPointerClick(data)
    l:RemoveClickHandler(token)
    l:OnPointerClick(data)
    l:OnPointerUp(data)
    l.passEvents = false
    l.passTarget = nil
    return missing, same, #got, got[1], got[2], pressed, l.IsPressed, l.passEvents, l.passTarget == nil
  )");
  ASSERT_EQ(r.size(), 9u);
  EXPECT_TRUE(r[0].AsBoolean());
  EXPECT_TRUE(r[1].AsBoolean());
  // The two entries are the press and the first click. The second click came after its handler was
  // removed, and no handler was added for the release.
  EXPECT_EQ(r[2].AsInteger(), 2);
  EXPECT_EQ(r[3].AsString(), "down");
  // The pointer id is an integer, so it is joined as "2", without the fraction a float would show.
  EXPECT_EQ(r[4].AsString(), "click 2");
  // IsPressed was read between the press and the release, then again after the release, which is
  // why the two values differ.
  EXPECT_TRUE(r[5].AsBoolean());
  EXPECT_FALSE(r[6].AsBoolean());
  EXPECT_FALSE(r[7].AsBoolean());
  EXPECT_TRUE(r[8].AsBoolean());
  auto listener = row->GetComponent<ui::PointerEventListener>();
  ASSERT_TRUE(listener);
  // The script's nil must clear the field in the C++ component, not only make the script's own
  // read return nil.
  EXPECT_FALSE(listener->passTarget);
}

TEST_F(InterfaceBindingTest, ScriptsSelectThroughAToggleSelectorAndReplaceItsEvent) {
  auto go = engine::GameObject::Create("Selector");
  auto selector = go->AddComponent<ui::ToggleIndexSelector>();
  // Two toggles are the fewest that make index 1 valid for the script's Select(1).
  for (int i = 0; i < 2; ++i) {
    selector->toggles.push_back(engine::GameObject::Create("T")->AddComponent<engine::Toggle>());
  }
  script::LuaHost::GetInstance().GetEnv()->Protected([&](lua_State* L) {
    script::binding::Stack<engine::Ref<engine::GameObject>>::Push(L, go);
    lua_setglobal(L, "selectorObject");
  });
  script::LuaArgs r = Run(R"(
    local s = ToggleIndexSelector.Get(selectorObject)
    local picked = {}
    local mine = ToggleIndexSelector.SelectedEvent()
    mine:AddListener(function(i) picked[#picked + 1] = i end)
    s.Selected = mine
    s:Select(1)
    return s.SelectedIndex, #picked, s.Selected:Count()
  )");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].AsInteger(), 1);
  EXPECT_EQ(r[1].AsInteger(), 0) << "the index was stored before its toggle went on";
  EXPECT_EQ(r[2].AsInteger(), 1) << "the script's own event";
  // Since picked stayed empty, the callback cannot prove that the event was replaced. The listener
  // count read from the C++ field does: the selector now holds the event the script made, with its
  // one listener.
  EXPECT_EQ(selector->Selected->listenerCount(), 1) << "the selector raises the script's event now";
}

TEST_F(InterfaceBindingTest, ScriptsReadUrlParametersAndCopyLabels) {
  auto go = engine::GameObject::Create("Code");
  auto label = go->AddComponent<engine::Text>();
  label->SetText("old");
  // The component copies whatever label it is given, so the label is set here before the script
  // calls SetText on it.
  go->AddComponent<ui::CopyTextOnClick>()->label = label;
  script::LuaHost::GetInstance().GetEnv()->Protected([&](lua_State* L) {
    script::binding::Stack<engine::Ref<engine::GameObject>>::Push(L, go);
    lua_setglobal(L, "codeObject");
  });
  script::LuaArgs r = Run(R"(
    local copy = CopyTextOnClick.Get(codeObject)
    local seen = {}
    copy.Copied:AddListener(function(t) seen[#seen + 1] = t end)
    copy:SetText("new")
    CaptureUtil.SetSharedText("shared")
    return CaptureUtil.GetUrlParameter("https://h/p?a=1&b=2", "b"), CaptureUtil.GetUrlParameter("no url", "b"),
           CaptureUtil.GetSharedText(), copy.Copied:Count()
  )");
  ASSERT_EQ(r.size(), 4u);
  // From "a=1&b=2" the name "b" gives "2". The value comes back as text even when it looks like a
  // number.
  EXPECT_EQ(r[0].AsString(), "2");
  EXPECT_TRUE(r[1].IsNil()) << "a malformed URL is nil, not an error";
  EXPECT_EQ(r[2].AsString(), "shared");
  EXPECT_EQ(r[3].AsInteger(), 1);
  // The script's SetText goes through to the label on screen, replacing "old".
  EXPECT_EQ(label->text(), "new");
  engine::Object::DestroyImmediate(go.get());
}

TEST_F(InterfaceBindingTest, ScriptsReadTheInterfaceColours) {
  script::LuaArgs r = Run(R"(
    return UIColors.Gold.g, UIColors.AlertRed2.r == UIColors.AlertRed.r, UIColors.HiddenPosition.y, UIColors.White.a
  )");
  ASSERT_EQ(r.size(), 4u);
  // Gold's green is 226 of 255, about 0.886. The tolerance allows for a colour channel's rounding
  // when it is read as a Lua double.
  EXPECT_NEAR(r[0].AsNumber(), 226 / 255.0, 1e-6);
  EXPECT_TRUE(r[1].AsBoolean());
  EXPECT_EQ(r[2].AsNumber(), 1000000);
  EXPECT_EQ(r[3].AsNumber(), 1);
  EXPECT_EQ(ui::IdNameTable::Names().size(), 11u);
  // An id the table does not hold is an exception, not an empty name, so callers must be sure of
  // the id or catch it.
  EXPECT_THROW(ui::IdNameTable::Get(103), std::out_of_range);
}

TEST_F(InterfaceBindingTest, ScriptsDriveTheNetworkQualityWidgets) {
  auto holder = engine::GameObject::Create("Status");
  script::LuaHost::GetInstance().GetEnv()->Protected([&](lua_State* L) {
    script::binding::Stack<engine::Ref<engine::GameObject>>::Push(L, holder);
    lua_setglobal(L, "holder");
  });
  script::LuaArgs r = Run(R"(
    LobbyLinkState.SetPing(120)
    local icon = NetworkQualityIcon.Get(holder)
    icon:SetNetworkType(2)
    icon:SetPing(50)
    local src = PingSource.Get(holder)
    local seen = {}
    local token = src.changed:AddListener(function(ms) seen[#seen + 1] = ms end)
    src:Refresh()
    src:SetValue(7)
    src.changed:RemoveListener(token)
    src:SetValue(8)
    src.host = "nowhere"
    src:StopPing()
    return icon.onWifi, icon.level, #seen, seen[1], seen[2], src.value, src.host, PingSource.Get(holder) == src
  )");
  ASSERT_EQ(r.size(), 8u);
  EXPECT_TRUE(r[0].AsBoolean());
  EXPECT_EQ(r[1].AsInteger(), 2);
  // Refresh reports the stored 120 and SetValue reports 7. The 8 is set after the listener was
  // removed, so it is not heard.
  EXPECT_EQ(r[2].AsInteger(), 2);
  EXPECT_EQ(r[3].AsInteger(), 120) << "kind 1: the lobby link the scripts stored";
  EXPECT_EQ(r[4].AsInteger(), 7);
  // The value runs 120, 7, 8 and then back to 120: assigning the host reads the lobby link again
  // and overwrites the 8. StopPing leaves it as it is.
  EXPECT_EQ(r[5].AsInteger(), 120) << "setting a host refreshed from the lobby link";
  EXPECT_EQ(r[6].AsString(), "nowhere");
  EXPECT_TRUE(r[7].AsBoolean());
  // The ping is static state that the script changed. It would stay at 120 for later tests, as
  // neither teardown nor the end of the VM resets it.
  session::LobbyLinkState::SetPing(0);
}

TEST_F(InterfaceBindingTest, ScriptsRequestAndClearIconDisplays) {
  auto frame = engine::GameObject::Create("portrait");
  frame->AddComponent<app::WebImageView>();
  auto icon = engine::GameObject::Create(ui::IconDisplayLoader::kIconName);
  icon->transform()->SetParent(frame->transform(), false);
  icon->AddComponent<engine::Image>();
  auto source = std::make_shared<kestrel::testing::AssetTableSource>();
  source->assets[config::kPortraitBasePrefab] = frame;
  session::AssetProvider::GetInstance().SetSource(source);
  auto target = engine::GameObject::Create("Target");
  script::LuaHost::GetInstance().GetEnv()->Protected([&](lua_State* L) {
    script::binding::Stack<engine::Ref<engine::Transform>>::Push(L, target->transform());
    lua_setglobal(L, "target");
  });
  // The icon list may be a table, nil or left out, and so may the address and the flag. The loader
  // is a global because a later chunk resets it.
  script::LuaArgs r = Run(R"(
    loader = IconDisplayLoader.Instance()
    loader:Request(0, 0, target, {}, "", false)
    loader:Request(0, 0, target, nil, "https://cdn.example/me.png", true)
    local pending = loader.pendingCount
    loader:Clear()
    loader:Request(0, 0, target)
    return pending, loader.pendingCount, IconDisplayLoader.IsRemoteUrl("https://cdn.example/me.png"),
           IconDisplayLoader.IsRemoteUrl("icon_rook")
  )");
  ASSERT_EQ(r.size(), 4u);
  // Both requests wait, the one with an address and the one without. Clear drops them, so the next
  // count is only the third request.
  EXPECT_EQ(r[0].AsInteger(), 2);
  EXPECT_EQ(r[1].AsInteger(), 1);
  EXPECT_TRUE(r[2].AsBoolean());
  EXPECT_FALSE(r[3].AsBoolean());
  // Without the restart the third request would have id 3. An id is therefore unique only until
  // the next Clear.
  EXPECT_EQ(ui::IconDisplayLoader::Instance().LastId(), 1) << "ids restart after a clear";
  // A request is only queued when it is made; the display under the target is built once a frame
  // has run.
  Frame();
  EXPECT_TRUE(target->transform()->Find(ui::IconDisplayLoader::kDisplayName)) << "assembled on a later frame";
  // The loader and the provider are both shared. The loader is reset while the VM is alive and
  // before its asset source is taken away.
  Run("loader:Reset()");
  session::AssetProvider::GetInstance().SetSource(nullptr);
}

// Records what the scripts send it.
class ScriptInbox : public ui::BaseView {
 public:
  void OnMessage(ui::BaseView* sender, const ui::ViewArgs& args) override {
    from = sender;
    got = args;
  }
  // Starts as an address that is no real view, so the later check for nullptr proves that
  // OnMessage ran and stored the sender. It may be compared but not dereferenced.
  ui::BaseView* from = reinterpret_cast<ui::BaseView*>(1);
  ui::ViewArgs got;
};

TEST_F(InterfaceBindingTest, ScriptsSendMessagesToOpenViewsById) {
  // The map from ids to view classes is shared by all tests. It is emptied here so that id 5 means
  // this inbox, and again at the end so that the binding does not leak.
  ui::ViewTypeMap::Clear();
  ui::ViewTypeMap::Bind<ScriptInbox>(5);
  ui::ViewManager& vm = ui::ViewManager::GetInstance();
  vm.RegisterView<ScriptInbox>("ScriptInbox");
  Run("vm = ViewManager.GetInstance(); vm:SendToView(5, 1)");  // not open: nothing
  // The view is still closed here. SendToView passes over that quietly, but this form with false
  // as its second argument treats it as an error.
  EXPECT_THROW(Run("vm:SendToViewIgnoringMissing(5, false, 1)"), std::exception);
  // Opened and then hidden, the view exists but is not on screen, which is the state in which the
  // next message must still arrive.
  vm.Open<ScriptInbox>(10, std::any());
  vm.Hide<ScriptInbox>();
  Run(R"(vm:SendToView(5, 7, "text", 2.5, true, 1 << 40, {}))");
  ScriptInbox* inbox = vm.GetView<ScriptInbox>();
  // The view id is used up by the lookup, so the six are the message code and the five values
  // after it.
  ASSERT_EQ(inbox->got.size(), 6u) << "a hidden view takes messages";
  EXPECT_EQ(inbox->from, nullptr) << "the manager sends";
  // any_cast needs the exact stored type, so these lines fix the conversion as well as the values.
  // A receiver that asks for an int where a double was stored gets an exception.
  EXPECT_EQ(std::any_cast<int>(inbox->got[0]), 7) << "the message code is an int";
  EXPECT_EQ(std::any_cast<std::string>(inbox->got[1]), "text");
  EXPECT_EQ(std::any_cast<double>(inbox->got[2]), 2.5);
  EXPECT_TRUE(std::any_cast<bool>(inbox->got[3]));
  // 1 << 40 does not fit a 32-bit int, so a whole number after the code is carried as int64_t and
  // loses nothing.
  EXPECT_EQ(std::any_cast<int64_t>(inbox->got[4]), int64_t{1} << 40);
  EXPECT_TRUE(std::any_cast<script::LuaValue>(inbox->got[5]).IsTable());
  Run("vm:SendToViewIgnoringMissing(5, false, 9)");
  // The flag is taken off together with the id: the first element is the code 9, not false.
  EXPECT_EQ(std::any_cast<int>(inbox->got.at(0)), 9);
  // A class that is bound but not open is ignored, yet an id with no class at all is an error even
  // for SendToView.
  EXPECT_THROW(Run("vm:SendToView(40, 1)"), std::exception) << "an id without a view class";
  vm.Close<ScriptInbox>();
  ui::ViewTypeMap::Clear();
}

TEST_F(InterfaceBindingTest, ScriptsFillAndMoveARecyclingScrollList) {
  auto listObject = engine::GameObject::Create("List");
  // The view's size decides the counts below. With cells of 100 by 100, a width of 300 holds three
  // columns and a height of 500 holds five rows, so 15 of the 30 items are filled at first.
  engine::RectTransform::Of(listObject)->SetSizeDelta({300, 500});
  auto contentObject = engine::GameObject::Create("Content");
  contentObject->transform()->SetParent(listObject->transform(), false);
  auto content = engine::RectTransform::Of(contentObject);
  // Anchors and pivot sit at the top left corner, so the content grows right and down from the
  // view's own corner.
  content->SetAnchors({0, 1}, {0, 1});
  content->SetPivot({0, 1});
  content->SetAnchoredPosition({});
  auto grid = contentObject->AddComponent<engine::GridLayoutGroup>();
  grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 3;
  // The fitter sizes the content to the cells it currently holds, which gives the list its extent
  // without a size set by hand.
  auto fitter = contentObject->AddComponent<engine::ContentSizeFitter>();
  fitter->horizontalFit = fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  auto list = listObject->AddComponent<ui::VerticalRecyclingScrollList>();
  script::LuaHost::GetInstance().GetEnv()->Protected([&](lua_State* L) {
    script::binding::Stack<engine::Ref<engine::GameObject>>::Push(L, listObject);
    lua_setglobal(L, "listObject");
    script::binding::Stack<engine::Ref<engine::RectTransform>>::Push(L, content);
    lua_setglobal(L, "content");
  });
  script::LuaArgs r = Run(R"(
    local list = RecyclingScrollList.Get(listObject)
    list.content = content
    local filled = {}
    list.onFillCell = function(index, cell)
      filled[#filled + 1] = index
      cell.sizeDelta = Vector2(100, 100)
    end
    list.totalCount = 30
    list.movementType = 2
    list:Refill()
    local first = #filled
    local moves = 0
    list.onValueChanged:AddListener(function(p) moves = moves + 1 end)
    list.verticalNormalizedPosition = 1
    local atEnd = list:IsAtEnd()
    list:JumpToIndex(0)
    local bad = pcall(function() list.movementType = 7 end)
    return first, atEnd, list.endIndex, list.firstIndex, list.movementType, bad, list.totalCount, list.onFillCell ~= nil
  )");
  ASSERT_EQ(r.size(), 8u);
  // The script takes this count before it moves the list, so cells filled again later are not in
  // it.
  EXPECT_EQ(r[0].AsInteger(), 15) << "five rows fill the view";
  EXPECT_TRUE(r[1].AsBoolean()) << "position 1 is the end";
  // The end index is one past the last live cell: first index 0 and end index 15 stand for items 0
  // to 14.
  EXPECT_EQ(r[2].AsInteger(), 15) << "the jump to 0 refilled from the start";
  EXPECT_EQ(r[3].AsInteger(), 0);
  // Read after the failed attempt to assign 7, so the refusal also left the earlier 2, Clamped, in
  // place.
  EXPECT_EQ(r[4].AsInteger(), 2);
  EXPECT_FALSE(r[5].AsBoolean()) << "an unknown movement type is refused";
  EXPECT_EQ(r[6].AsInteger(), 30);
  EXPECT_TRUE(r[7].AsBoolean());
  EXPECT_EQ(list->movementType, ui::RecyclingScrollList::MovementMode::Clamped);

  // A failing fill is logged and leaves the cell blank; the list stays whole.
  Run(R"(RecyclingScrollList.Get(listObject).onFillCell = function(i, c) error("no data") end)");
  // Called from C++, so the fill's error has no script around it to catch it, and the list has to
  // deal with it cell by cell.
  list->JumpToIndex(20);
  // Each index in the live range still has exactly one cell; a failed fill neither drops its cell
  // nor shifts the ones after it.
  EXPECT_EQ(static_cast<int>(list->liveCells().size()), list->endIndex() - list->firstIndex());
}

TEST_F(InterfaceBindingTest, ScriptsSetARadarChartsValues) {
  auto go = engine::GameObject::Create("Radar");
  auto chart = go->AddComponent<ui::RadarChart>();
  chart->graphic = go->AddComponent<ui::RadarGraphic>();
  // The chart has a label for each of its values, and each needs a Text before Refresh can write
  // to it.
  for (auto& label : chart->labels) label = engine::GameObject::Create("L")->AddComponent<engine::Text>();
  script::LuaHost::GetInstance().GetEnv()->Protected([&](lua_State* L) {
    script::binding::Stack<engine::Ref<engine::GameObject>>::Push(L, go);
    lua_setglobal(L, "radar");
  });
  // SetValue is passed to pcall as a plain function, so the chart has to be given again as its
  // first argument. Valid indices run from 0 to 4, which makes 5 the first one outside.
  script::LuaArgs r = Run(R"(
    local chart = RadarChart.Get(radar)
    chart:SetValue(1, 0.5)
    chart:Refresh()
    return pcall(chart.SetValue, chart, 5, 1)
  )");
  ASSERT_GE(r.size(), 1u);
  EXPECT_FALSE(r[0].AsBoolean()) << "an index outside the five values";
  // A value of 0.5 is drawn at 0.55 but labelled "50": the label shows the value that was set,
  // while the shape uses an adjusted one.
  EXPECT_FLOAT_EQ(chart->display()[1], 0.55f);
  EXPECT_EQ(chart->labels[1]->text(), "50");
}

}  // namespace
}  // namespace kestrel::app
