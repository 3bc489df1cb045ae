// The click binder, event relay and command runner from the real VM; the
// text replacer, position blend and clipboard text from C++.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Application.h"
#include "engine/SerializedAsset.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/Graphic.h"
#include "platform/Clipboard.h"
#include "script/LuaEnv.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "support/LogCapture.h"
#include "ui/widgets/ScriptWidgets.h"
#include "ui/widgets/WidgetsBinding.h"
#include "../UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

// The fixture gives each test its own Lua state beside the canvas of UiTestBase. C++ objects go in
// as globals through SetGlobal, code runs through Run, and results come back as LuaArgs. The calls
// of one test share the state, so a global such as a counter set in one chunk can be read in a
// later one, while a local ends with its chunk.
class ScriptWidgetsTest : public UiTestBase {
 protected:
  // env is declared further down, yet members are built before this body runs, so the state is
  // ready for the binding.
  ScriptWidgetsTest() { OpenWidgetsBinding(env.State()); }
  template <class T>
  void SetGlobal(const char* name, const T& value) {
    // lua_setglobal pops the value that Push left on top of the stack, so no value piles up
    // between calls.
    script::binding::Stack<T>::Push(env.State(), value);
    lua_setglobal(env.State(), name);
  }
  script::LuaArgs Run(const std::string& code) { return env.DoString(code, "=widgets"); }
  script::LuaEnv env;
};

TEST_F(ScriptWidgetsTest, UnbindSilencesEveryClickListener) {
  auto go = Child("Button");
  auto button = go->AddComponent<engine::Button>();
  auto binder = go->AddComponent<ClickBinder>();
  int other = 0;
  // This listener does not come from the binder. It is here to show that Unbind empties the
  // button's whole event and not just the binder's own entry.
  button->onClick.AddListener([&other] { ++other; });
  SetGlobal("binder", binder);
  SetGlobal("button", button);
  Run("clicks = 0; binder:SetButton(button); binder:SetCallback(function() clicks = clicks + 1 end); binder:Bind()");
  button->onClick.Invoke();
  EXPECT_EQ(Run("return clicks")[0].AsInteger(), 1);
  EXPECT_EQ(other, 1);
  Run("binder:Unbind()");
  button->onClick.Invoke();
  EXPECT_EQ(Run("return clicks")[0].AsInteger(), 1);
  EXPECT_EQ(other, 1) << "listeners added by others go too";
  // The first Unbind also let go of the button, so a second Unbind and a Bind have nothing to work
  // on and must pass quietly.
  EXPECT_NO_THROW(Run("binder:Unbind(); binder:Bind()")) << "no button any more";
}

// Binder and button sit on separate objects, so the binder can be destroyed while the button and
// its event live on. A listener left behind must not reach the callback of the destroyed binder:
// the count stays at 1.
TEST_F(ScriptWidgetsTest, AClickAfterTheBinderWentRunsNothing) {
  auto button = Child("Button")->AddComponent<engine::Button>();
  auto binderObject = Child("Binder");
  auto binder = binderObject->AddComponent<ClickBinder>();
  int clicks = 0;
  binder->button = button;
  binder->callback = [&clicks] { ++clicks; };
  binder->Bind();
  button->onClick.Invoke();
  ASSERT_EQ(clicks, 1);
  // The button outlives the panel part that bound it.
  engine::Object::DestroyImmediate(binderObject);
  button->onClick.Invoke();
  EXPECT_EQ(clicks, 1);
}

// The relay keeps one shared argument and five slots. Messages and slots do not pair up in call
// order: OnDestroy runs slot 5, but Start runs slot 4 and OnApplicationFocus slot 3. Reordering
// the slots to match the messages would break scripts that fill them by position.
TEST_F(ScriptWidgetsTest, RelayRunsItsSlotsByMessageAndEmptiesThemAtTheFifth) {
  auto go = Child("Relay");
  auto relay = go->AddComponent<ScriptEventRelay>();
  SetGlobal("relay", relay);
  // The first value is the argument handed to a handler and the next five fill slots 1 to 5. Only
  // the fifth is set here, so the four messages sent before OnDestroy must pass over empty slots
  // without an error.
  Run("calls = {}; relay:SetHandlers('arg', nil, nil, nil, nil, function(a) calls[#calls + 1] = a end)");
  relay->OnEnable();
  relay->OnDisable();
  relay->Start();
  relay->OnApplicationFocus(true);
  EXPECT_EQ(Run("return #calls")[0].AsInteger(), 0);
  relay->OnDestroy();
  // The first OnDestroy ran slot 5 and emptied it, so this second one adds no call and the count
  // stays at 1.
  relay->OnDestroy();
  script::LuaArgs r = Run("return #calls, calls[1]");
  EXPECT_EQ(r[0].AsInteger(), 1);
  EXPECT_EQ(r[1].AsString(), "arg");
  EXPECT_FALSE(relay->HasHandler(5));

  // Handlers can be set again after OnDestroy. Each one records its own slot number, so the order
  // table shows which slot a message reached.
  Run("order = {}; relay:SetHandlers(1, function() order[#order+1] = 1 end, function() order[#order+1] = 2 end, "
      "function() order[#order+1] = 3 end, function() order[#order+1] = 4 end, nil)");
  relay->Start();             // the third message: slot 4
  relay->OnApplicationFocus(false);  // the fourth: slot 3
  r = Run("return order[1], order[2]");
  EXPECT_EQ(r[0].AsInteger(), 4);
  EXPECT_EQ(r[1].AsInteger(), 3);
}

TEST_F(ScriptWidgetsTest, ExportGivesNestedRelaysAFlaggedChildTableAndStopsAtACycle) {
  auto outerGo = Child("Outer");
  auto outer = outerGo->AddComponent<ScriptEventRelay>();
  auto innerGo = Child("Inner", outerGo);
  auto inner = innerGo->AddComponent<ScriptEventRelay>();
  auto icon = Child("Icon", innerGo);
  // "inner" refers to the relay component, which makes the export go down into it. "self" refers
  // to the outer game object, which is exported as a plain object, so it does not count as a loop.
  outer->references = {{"inner", engine::Ref<engine::Object>(inner.get())}, {"self", engine::Ref<engine::Object>(outerGo.get())}};
  inner->references = {{"icon", engine::Ref<engine::Object>(icon.get())}};
  SetGlobal("outer", outer);
  // The export gets its tables from the child callback, which returns the table under the key or
  // makes it first. The references land under refs, and a nested relay's table has isRelay set and
  // a refs table of its own.
  script::LuaArgs r = Run(R"(
    local t = {}
    local function child(parent, key) local c = parent[key] or {}; parent[key] = c; return c end
    outer:ExportToTable(t, child)
    local n = t.refs.inner
    return t.name, t.relay == outer, n.isRelay, n.name, n.refs.icon.name, t.refs.self.name
  )");
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0].AsString(), "Outer");
  EXPECT_TRUE(r[1].AsBoolean());
  EXPECT_TRUE(r[2].AsBoolean());
  EXPECT_EQ(r[3].AsString(), "Inner");
  EXPECT_EQ(r[4].AsString(), "Icon");
  EXPECT_EQ(r[5].AsString(), "Outer");

  // This closes the loop outer, inner, outer. The export has to end by itself, with one error
  // logged and no exception.
  inner->references.push_back({"back", engine::Ref<engine::Object>(outer.get())});
  kestrel::testing::LogCapture log;
  EXPECT_NO_THROW(Run("outer:ExportToTable({}, function(p, k) local c = p[k] or {}; p[k] = c; return c end)"));
  EXPECT_EQ(log.Errors(), 1u) << "a relay met again is skipped: " << log.Dump();
  // An entry without an object is treated more strictly than a loop: the export raises, and the
  // error reaches C++ as a LuaError.
  inner->references.push_back({"missing", engine::Ref<engine::Object>()});
  EXPECT_THROW(Run("outer:ExportToTable({}, function(p, k) local c = {}; p[k] = c; return c end)"), script::LuaError);
}

// A prefab names the relay's references by path from its object, each the
// object there or a component of it; one that leads nowhere is logged at the
// build and fails the export with its name; a copy's references are its own.
TEST_F(ScriptWidgetsTest, APrefabsReferencesAreTheObjectsOrComponentsAtTheirPaths) {
  // The asset names its components by type strings such as "Text" and "ScriptEventRelay", so the
  // types are registered before it is parsed and instantiated.
  engine::RegisterUiComponents();
  ScriptEventRelay::Register();
  kestrel::testing::LogCapture log;
  // The three references cover the three outcomes: a component at a path, the object itself where
  // no component is named, and a path with no object.
  auto asset = engine::SerializedAsset::Parse(R"({"kind": "prefab", "root": {"name": "Card",
      "components": [{"type": "RectTransform"}, {"type": "ScriptEventRelay", "fields": {"references": [
        {"name": "Title", "path": "Title", "component": "Text"},
        {"name": "List", "path": "Body/List"},
        {"name": "Gone", "path": "Body/Missing", "component": "Text"}]}}],
      "children": [{"name": "Title", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                   {"name": "Body", "children": [{"name": "List"}]}]}})",
                                              "card.prefab");
  ASSERT_NE(asset, nullptr);
  auto roots = asset->Instantiate(canvas->transform());
  ASSERT_EQ(roots.size(), 1u);
  auto relay = roots[0]->GetComponent<ScriptEventRelay>();
  ASSERT_TRUE(relay);
  // The reference that leads nowhere keeps its entry with a null object, so the list still has
  // three.
  ASSERT_EQ(relay->references.size(), 3u);
  ASSERT_TRUE(relay->references[0].object);
  EXPECT_EQ(relay->references[0].object.get(), roots[0]->transform()->Find("Title")->gameObject()->GetComponent<engine::Text>().get());
  EXPECT_EQ(relay->references[1].object.get(), roots[0]->transform()->Find("Body/List")->gameObject().get());
  EXPECT_FALSE(relay->references[2].object);
  EXPECT_EQ(log.Count("'Body/Missing' for 'Gone' from 'Card'"), 1u) << log.Dump();
  SetGlobal("relay", relay);
  // The text of the error matters as well as its type, so the exception is caught by hand. Getting
  // past Run is recorded as a failure.
  try {
    Run("relay:ExportToTable({}, function(p, k) local c = p[k] or {}; p[k] = c; return c end)");
    ADD_FAILURE() << "the export went through a reference without an object";
  } catch (const script::LuaError& e) {
    EXPECT_NE(std::string(e.what()).find("'Gone'"), std::string::npos) << e.what();
  }
  // Without the broken entry the later export can succeed, and the copy made next starts with two
  // references.
  relay->references.pop_back();
  // A copy of the card (as a prefab asset is instantiated) holds its own parts.
  engine::Ref<engine::GameObject> copy = engine::Object::Instantiate(roots[0], canvas->transform());
  auto copied = copy->GetComponent<ScriptEventRelay>();
  ASSERT_EQ(copied->references.size(), 2u);
  // Both lookups start from the copy's transform. A reference carried over unchanged would still
  // point into the first card and fail here.
  EXPECT_EQ(copied->references[1].object.get(), copy->transform()->Find("Body/List")->gameObject().get());
  EXPECT_EQ(copied->references[0].object.get(),
            copy->transform()->Find("Title")->gameObject()->GetComponent<engine::Text>().get());
  // The global still holds the first card's relay, so this exports the original and not the copy.
  script::LuaArgs r = Run(R"(
    local t = {}
    relay:ExportToTable(t, function(p, k) local c = p[k] or {}; p[k] = c; return c end)
    return t.refs.List.name, t.name, t.refs.Title ~= nil
  )");
  EXPECT_EQ(r[0].AsString(), "List");
  EXPECT_EQ(r[1].AsString(), "Card");
  EXPECT_TRUE(r[2].AsBoolean());
}

TEST_F(ScriptWidgetsTest, CommandRunnerStepsItsStackAndStopsWhenTheLastHandlerGoes) {
  // Push, Pop, SendInt and SendText only note what to do; the next Execute carries it out.
  // results[1] is therefore the push of a, results[5] the pop of b and results[6] the pop of a.
  Run(R"(
    log = {}
    local function handler(name, finish)
      local h = {
        Step = function() log[#log + 1] = name .. ".step" end,
        TakeInt = function(_, v) log[#log + 1] = name .. "." .. v end,
        TakeText = function(_, t) log[#log + 1] = name .. "." .. t end,
      }
      if finish then h.Finish = function() log[#log + 1] = name .. ".finish" end end
      return h
    end
    runner = ScriptCommandRunner.New()
    runner:Push(handler("a", false))
    results = {runner:Execute(), runner:Execute()}       -- push, then step
    runner:SendInt(); results[#results + 1] = runner:Execute()
    runner:SendText(); results[#results + 1] = runner:Execute()
    runner:Push(handler("b", true)); runner:Execute()
    runner:Pop(); results[#results + 1] = runner:Execute()   -- b goes, a steps
    runner:Pop(); results[#results + 1] = runner:Execute()   -- a goes: no finish, stop
  )");
  script::LuaArgs r = Run("return table.concat(log, ' '), results[1], results[5], results[6], runner:Depth()");
  // Nothing of b appears: it was pushed and popped without a step, and its Finish is not run
  // because a is still below it.
  EXPECT_EQ(r[0].AsString(), "a.step a.12 a.next a.step");
  EXPECT_TRUE(r[1].AsBoolean());
  EXPECT_TRUE(r[2].AsBoolean());
  EXPECT_FALSE(r[3].AsBoolean()) << "kind 4 on one handler without finish";
  EXPECT_EQ(r[4].AsInteger(), 0);
  EXPECT_THROW(Run("runner:Execute()"), script::LuaError) << "the pop stays pending; the stack is empty";
  for (const std::string& name : ScriptCommandRunner::NotImplementedNames())
    EXPECT_THROW(Run("runner:" + name + "()"), script::LuaError) << name;

  // A finishing last handler runs its finish.
  Run("runner:Push(handler and nil or {Step = function() end, TakeInt = function() end, TakeText = function() end,"
      " Finish = function() log[#log + 1] = 'last.finish' end}); runner:Execute(); runner:Pop()");
  // This Execute carries out the pop from the chunk above. The stack becomes empty, so it returns
  // false, and as this handler was the last one its Finish does run.
  EXPECT_FALSE(Run("return runner:Execute()")[0].AsBoolean());
  EXPECT_EQ(Run("return log[#log]")[0].AsString(), "last.finish");
}

TEST_F(ScriptWidgetsTest, ReplacerRewritesChangedTextsWhileEnabled) {
  auto go = Child("Label");
  auto text = go->AddComponent<engine::Text>();
  auto replacer = go->AddComponent<TextReplacer>();
  text->SetText("a{br}b{br}");
  // No frame passes between setting and reading, so the replacement happens on the text change
  // itself.
  EXPECT_EQ(text->text(), "a\nb\n");
  replacer->SetEnabled(false);
  text->SetText("c{br}");
  EXPECT_EQ(text->text(), "c{br}");
}

TEST_F(ScriptWidgetsTest, BlendAndClipboard) {
  auto from = Child("From");
  auto to = Child("To");
  from->transform()->SetPosition({0, 0, 0});
  to->transform()->SetPosition({10, 0, 4});
  auto go = Child("Blended");
  auto blend = go->AddComponent<PositionBlend>();
  blend->from = from->transform();
  blend->to = to->transform();
  blend->blend = 0.25f;
  Frame();
  // A quarter of the way from (0, 0, 0) to (10, 0, 4) gives 10 × 0.25 = 2.5 and 4 × 0.25 = 1.
  EXPECT_EQ(go->transform()->position(), engine::Vector3(2.5f, 0, 1));

  auto clipboard = std::make_shared<platform::ClipboardStandIn>();
  platform::Clipboard::Install(clipboard);
  ClipboardText::SetText("héllo");
  EXPECT_EQ(ClipboardText::GetText(), "héllo");
  // The settings are copied, not referenced, because Configure replaces them for the whole process
  // and they have to be put back.
  const engine::ApplicationSettings saved = engine::Application::settings();
  engine::ApplicationSettings editor = saved;
  // Platform code 0 counts as the editor, where SetTextOnDevice leaves the clipboard as it was.
  editor.platformCode = 0;
  engine::Application::Configure(editor);
  ClipboardText::SetTextOnDevice("editor");
  EXPECT_EQ(ClipboardText::GetText(), "héllo") << "nothing in the editor";
  engine::Application::Configure(saved);
  ClipboardText::SetTextOnDevice("device");
  EXPECT_EQ(ClipboardText::GetText(), "device");
  // The installed clipboard is static and would otherwise stay in place for the tests that follow.
  platform::Clipboard::Install(nullptr);
}

}  // namespace
}  // namespace kestrel::ui::testing
