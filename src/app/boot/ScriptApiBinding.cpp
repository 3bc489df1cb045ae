// ScriptApi's forwarders, math functions and listener bridges as the scripts see them.

#include "app/boot/RewardNoticeRelay.h"
#include "app/boot/ScriptGameService.h"

#include <sstream>

#include "ui/DragInputPanel.h"
#include "ui/HudLayoutEditor.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TouchInput.h"
#include "util/HudLayoutElement.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "ui/battle/SmallWidgets.h"
#include "ui/misc/SmallViews.h"
#include "ui/panels/settings/SensitivitySettingsPage.h"
#include "app/boot/ServerClockTexts.h"
#include "app/resources/ResourceHolder.h"
#include "core/EventIds.h"
#include "core/Log.h"
#include "net/lobby/TaggedMessage.h"
#include "battle/features/SceneComponents.h"
#include "ui/PermissionPrompt.h"
#include "ui/TeamModelDisplay.h"
#include "ui/preview/ModelPreviewModule.h"
#include "ui/RuntimePermissions.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "script/exports/Exports.h"

namespace kestrel::app {

namespace {

using script::LuaFunctionRef;
using script::ScriptApi;

// The call of a script function with the event's arguments; its errors reach the broadcaster.
template <class... A>
ScriptApi::ScriptCall<A...> CallOf(const LuaFunctionRef& fn) {
  if (fn.IsNull()) return {};
  // The closure below keeps its own copy of the raw reference, because fn is only the forwarder's
  // parameter and is gone once the registration call returns, while the event may fire much later.
  script::LuaRef ref = fn.Raw();
  // The argument types come from the CallOf instantiation at the registration, so they must match
  // what the event sends: CallOf<int, string> makes a call that takes an int and then a string.
  // The result type is void, so whatever the script function returns is not used.
  return [ref](const A&... args) { script::binding::detail::CallScript<void, A...>(ref, args...); };
}

// Wraps the holder as the loader type that ScriptApi takes. The type asked of the holder is fixed
// here as GameObject, and the result is handed on as a plain Object reference. The loader keeps
// only a reference to the holder, so it must not be called after the holder is gone.
ScriptApi::AssetLoader Prefabs(ResourceHolder& holder) {
  return [&holder](const std::string& path) -> engine::Ref<engine::Object> {
    return holder.Load<engine::GameObject>(path);
  };
}
// The same wrapping as Prefabs, but the holder is asked for a Sprite. The two are not
// interchangeable: the image functions need this one so that the path is loaded as a sprite and
// not as a prefab.
ScriptApi::AssetLoader Sprites(ResourceHolder& holder) {
  return [&holder](const std::string& path) -> engine::Ref<engine::Object> { return holder.Load<engine::Sprite>(path); };
}

// Turns an optional script function into a parameterless action for the dialogs. A null function
// becomes an empty std::function, so the receiver can test whether a handler was given; wrapping
// it regardless would produce an action that looks set but has nothing to call.
std::function<void()> Action(const LuaFunctionRef& fn) {
  if (fn.IsNull()) return {};
  script::LuaRef ref = fn.Raw();
  return [ref] { script::binding::detail::CallScript<void>(ref); };
}

// A script's view data: booleans, whole numbers (as int), other numbers (as
// float), texts, and functions as parameterless actions; anything else is an
// empty element, which the views treat as absent.
ui::ViewArgs ScriptViewArgs(const script::LuaArgs& values) {
  ui::ViewArgs args;
  args.reserve(values.size());
  for (const script::LuaValue& v : values) {
    // The tests run from narrow to wide: the whole-number test has to precede the general number
    // test, or 3 could arrive as the float 3.0. As written, 3 becomes an int and 2.5 a float.
    // Views read an element by its type, so the distinction matters. Whole numbers are narrowed to
    // int, so they have to fit its range.
    if (v.IsBoolean()) args.emplace_back(v.AsBoolean());
    else if (v.IsInteger()) args.emplace_back(static_cast<int>(v.AsInteger()));
    else if (v.IsNumber()) args.emplace_back(static_cast<float>(v.AsNumber()));
    else if (v.IsString()) args.emplace_back(v.AsString());
    else if (v.IsFunction()) {
      // The action owns a copy of the reference, because v belongs to the caller's argument list
      // and the view may run the action long after that list is gone.
      script::LuaRef ref = v.AsRef();
      args.emplace_back(std::function<void()>([ref] { script::binding::detail::CallScript<void>(ref); }));
    } else {
      // The placeholder keeps later arguments at their positions: for (5, nil, "a") the text is
      // still element 2.
      args.emplace_back();
    }
  }
  return args;
}

// Serves both as the C++ type behind the scripts' Views table and as the home of its shared guard.
// It has no state and no constructor is registered for it. Run calls f at once and turns a
// std::exception into a log line made of the verb and the view id, for example "scripts: cannot
// open view 12: ...", so the calling script carries on.
struct ScriptViews {
  template <class F>
  static void Run(const char* what, int id, F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      Log::Error(std::string("scripts: cannot ") + what + " view " + std::to_string(id) + ": " + e.what());
    }
  }
};

// A part of the shown layout editor by its path under the editor (as a finger
// finds it); null while the editor is not up or nothing active is there.
engine::Ref<engine::GameObject> LayoutEditorPart(const std::string& path) {
  ui::HudLayoutEditorView* editor = ui::ViewManager::GetInstance().GetView<ui::HudLayoutEditorView>();
  // Being hidden counts the same as not existing here: the editor must be found, visible and still
  // have its object before its children are searched. This exit is silent, while a wrong path
  // under a shown editor is logged below, which helps to tell the two cases apart.
  if (!editor || !editor->IsVisible() || !editor->gameObject()) return nullptr;
  engine::Ref<engine::Transform> t = editor->gameObject()->transform()->Find(path);
  // Find may return a child that is switched off itself or sits under a switched-off parent. A
  // finger could not reach such a part, so it is treated like a missing one.
  if (!t || !t->gameObject()->activeInHierarchy()) {
    Log::Warning("scripts: the layout editor shows nothing at '" + path + "'");
    return nullptr;
  }
  return t->gameObject();
}

}  // namespace

// Registers the script tables on the given Lua state, one chained statement per class. Nothing of
// the game is run here: each lambda does its work, including fetching a singleton or a view, when
// a script calls it. The lambdas adapt what scripts can pass (absent texts, flat numbers, Lua
// functions) to the C++ signatures, and functions that need no adapting are bound by address. The
// registered names are what scripts call, so renaming one breaks the scripts that use it.
void ScriptGameService::Open(lua_State* L) {
  using engine::Ref;
  using engine::Transform;
  using std::optional;
  using std::string;
  // The interface graphics the layout functions take.
  script::binding::Class<engine::Graphic, engine::Behaviour>(L, "Graphic")
      .Method("SetColor", [](engine::Graphic& g, engine::Color c) { g.SetColor(c); })
      .Method("GetColor", [](const engine::Graphic& g) { return g.color(); });
  // Image and RawImage add no members of their own, but they are registered with Graphic as base
  // so that SetColor and GetColor apply to them. SetSpriteByName and SetSpriteByPath take an Image
  // in particular.
  script::binding::Class<engine::Image, engine::Graphic>(L, "Image");
  script::binding::Class<engine::RawImage, engine::Graphic>(L, "RawImage");
  script::binding::Class<engine::Text, engine::Graphic>(L, "Text")
      .Property("text", [](const engine::Text& t) { return t.text(); },
                [](engine::Text& t, std::string text) { t.SetText(std::move(text)); });
  // The element the layout functions make: its points, whether masks clip it,
  // and whether one clips it at a point (world units).
  script::binding::Class<ui::ScriptGraphic, engine::Graphic>(L, "ScriptGraphic")
      .Method("AddPoint", [](ui::ScriptGraphic& g, float x, float y) { g.points.push_back({x, y}); })
      .Method("ClearPoints", [](ui::ScriptGraphic& g) { g.points.clear(); })
      .Property("PointCount", [](const ui::ScriptGraphic& g) { return static_cast<int>(g.points.size()); })
      .Property("Setting", [](const ui::ScriptGraphic& g) { return g.setting; })
      .Property("maskable", [](const ui::ScriptGraphic& g) { return g.maskable; },
                [](ui::ScriptGraphic& g, bool on) { g.maskable = on; })
      .Method("IsClippedAt", [](const ui::ScriptGraphic& g, float x, float y) { return g.IsClippedAt({x, y}); });
  // Five whole-number fields with indices 0 to 4, not starting at 1 as Lua tables usually do.
  // Reading outside the range gives 0, while writing outside it throws, so a misplaced write is
  // noticed instead of being lost. A script creates the record, fills it with Set and hands it to
  // OpenDetailView.
  script::binding::Class<ScriptApi::DetailRecord>(L, "ScriptApi.DetailRecord")
      .Constructor<>()
      .Method("Get", [](const ScriptApi::DetailRecord& r, int i) { return i >= 0 && i < 5 ? r.values[i] : 0; })
      .Method("Set", [](ScriptApi::DetailRecord& r, int i, int64_t v) {
        if (i < 0 || i >= 5) throw std::out_of_range("ScriptApi.DetailRecord: the field index is outside 0 to 4");
        r.values[i] = v;
      });
  // The interface's views by id, for the scripts that drive the lobby and match
  // screens; an id without a view is logged and does nothing.
  script::binding::Class<ScriptViews>(L, "Views")
      .Static("Open",
              [](int id, int layer, script::binding::Rest extra) {
                // The conversion happens before the guard is entered, so Run covers only the
                // opening itself. The lambda may capture args by reference and move from it,
                // because Run calls it exactly once and before this function returns.
                ui::ViewArgs args = ScriptViewArgs(extra.values);
                ScriptViews::Run("open", id, [&] { ui::ViewCommands::Open(id, layer, std::move(args)); });
              })
      .Static("Close", [](int id) { ScriptViews::Run("close", id, [&] { ui::ViewCommands::Close(id); }); })
      .Static("Hide", [](int id) { ScriptViews::Run("hide", id, [&] { ui::ViewCommands::Hide(id); }); })
      .Static("IsVisible", [](int id) {
        // The result is preset to false because a failed lookup leaves the lambda before the
        // assignment; the script then gets false in addition to the logged error.
        bool visible = false;
        ScriptViews::Run("look up", id, [&] { visible = ui::ViewCommands::IsVisible(id); });
        return visible;
      })
      // The settings screen's page as its tab bar selects it; false while the screen is not up.
      .Static("SelectSettingsPage", [](int page) {
        ui::SettingsView* settings = ui::ViewManager::GetInstance().GetView<ui::SettingsView>();
        if (!settings || !settings->IsVisible()) return false;
        settings->SelectTab(page);
        // The answer depends on whether a page is current after the selection, not on whether it
        // is the page asked for.
        return settings->Current() != nullptr;
      })
      // A sensitivity group's mode as its mode buttons choose it: the group's first slider after it, or -1
      // while the sensitivity page is not the one shown or the group is out of range.
      .Static("ChooseSensitivityMode", [](int group, int mode) {
        // Three conditions end in a null page: no settings view, a hidden one, or a current page
        // of another type, for which the dynamic_cast yields null. The cast is also what makes the
        // group calls below possible, since Current() is used here as a general page.
        ui::SettingsView* settings = ui::ViewManager::GetInstance().GetView<ui::SettingsView>();
        auto* page = settings && settings->IsVisible()
                         ? dynamic_cast<ui::SensitivitySettingsPage*>(settings->Current())
                         : nullptr;
        // Groups run from 0 to 3. The range is checked before page->group(group) and
        // GroupIds(group) are reached, so both only see a valid index.
        if (!page || group < 0 || group > 3) return -1.0f;
        page->group(group).OnModeChosen(mode);
        const std::vector<int>& ids = ui::SensitivitySettingsPage::GroupIds(group);
        // The slider is read after OnModeChosen, so the value returned is the one that the new
        // mode has left in the group. A group without ids or without that slider gives -1 as well,
        // so -1 does not tell the script which condition failed.
        const ui::SliderItem* first = ids.empty() ? nullptr : page->group(group).slider(ids.front());
        return first ? first->value() : -1.0f;
      })
      // The layout editor's own leave (a confirmation first when it has unsaved edits); false while it is not up.
      .Static("LeaveLayoutEditor", [] {
        ui::HudLayoutEditorView* editor = ui::ViewManager::GetInstance().GetView<ui::HudLayoutEditorView>();
        if (!editor || !editor->IsVisible()) return false;
        // The dirty flag is read before the close request, because closing may change the editor's
        // state or remove it. The result is true only when the editor was up and had nothing
        // unsaved; with unsaved edits it is false, although the request has still been made.
        const bool unchanged = !editor->IsDirty();
        editor->RequestClose();
        return unchanged;
      })
      // The player's hand on the layout editor: a press (a widget selects, a button acts), a drag of a
      // widget by a screen delta, a slider moved to a value; false where the editor shows no such part.
      .Static("PressInLayoutEditor", [](string path) {
        engine::Ref<engine::GameObject> part = LayoutEditorPart(path);
        if (part) engine::TouchInput::TapCentreOf(part);
        // The reference is converted explicitly so that the script receives true or false and not
        // the object. True means that a part was found and tapped, not that the tap had an effect.
        return static_cast<bool>(part);
      })
      .Static("DragInLayoutEditor", [](string path, float dx, float dy) {
        engine::Ref<engine::GameObject> part = LayoutEditorPart(path);
        if (!part) return false;
        // The drag starts at the part's centre in screen coordinates, and the delta is added to
        // it: a centre of (400, 300) with (50, -20) ends at (450, 280). The centre is taken before
        // the drag, as the part may move along with it.
        const engine::Vector2 from = engine::TouchInput::ScreenCentreOf(part);
        engine::EventSystem::Drag(part, from, from + engine::Vector2(dx, dy), 4);
        return true;
      })
      .Static("SlideInLayoutEditor", [](string path, float value) {
        engine::Ref<engine::GameObject> part = LayoutEditorPart(path);
        // A part that exists but carries no Slider component gives false too, so the path must
        // name the slider's own object and not a parent or its handle.
        engine::Slider* slider = part ? part->GetComponent<engine::Slider>().get() : nullptr;
        if (slider) slider->SetValue(value);
        return slider != nullptr;
      })
      // A finger's drag across an interface object from its centre by a screen delta, in a few even
      // moves (the first pixels of it only start the drag, as a finger's); false without an active object.
      .Static("DragWithFinger", [](Ref<engine::GameObject> target, float dx, float dy) {
        // The target comes straight from a script, so it may be null or already destroyed, and it
        // may be inactive. These cases are turned away before the centre is computed. Unlike the
        // layout editor's functions, this one takes the object itself and works on any screen.
        if (!target || !target->activeInHierarchy()) return false;
        const engine::Vector2 from = engine::TouchInput::ScreenCentreOf(target);
        engine::EventSystem::Drag(target, from, from + engine::Vector2(dx, dy), 6);
        return true;
      })
      // The lobby scene's touch panel and its back button, where a finger turns and picks the lobby's view;
      // nil while no lobby scene is up.
      .Static("LobbyTouchPanel", []() -> Ref<engine::GameObject> {
        // Exists is asked before GetInstance, so the singleton is only fetched while a panel is
        // there. The object returned can be passed on to DragWithFinger.
        if (!ui::DragInputPanel::Exists()) return nullptr;
        return ui::DragInputPanel::GetInstance()->gameObject();
      })
      .Static("LobbyTouchBack", []() -> Ref<engine::GameObject> {
        if (!ui::DragInputPanel::Exists()) return nullptr;
        engine::Ref<ui::DragInputPanel> panel = ui::DragInputPanel::GetInstance();
        // The panel may be up without a button assigned; the script then gets nil, just as it does
        // without a panel. The result suits TapWithFinger, which accepts nil and answers false.
        return panel->button ? panel->button->gameObject() : nullptr;
      })
      // A finger's tap on an interface object (press, release, click at its centre); false without an active object.
      .Static("TapWithFinger", [](Ref<engine::GameObject> target) {
        if (!target || !target->activeInHierarchy()) return false;
        engine::TouchInput::TapCentreOf(target);
        return true;
      })
      // The selected widget's name and value as the editor holds it ("" with nothing selected).
      .Static("LayoutEditorSelection", [] {
        ui::HudLayoutEditorView* editor = ui::ViewManager::GetInstance().GetView<ui::HudLayoutEditorView>();
        // GetSelected is only called on a visible editor. A hidden or missing editor and an empty
        // selection therefore take the same path and give the empty text below, as does an item
        // that has no element.
        ui::HudLayoutItem* item = editor && editor->IsVisible() ? editor->GetSelected() : nullptr;
        if (!item || !item->GetElement()) return string();
        const util::HudLayoutValue& v = item->GetValue();
        std::ostringstream out;
        // Builds one line of the form "name offset (x, y) alpha A scale S, unsaved". The offset is
        // written with the stream's default precision of six significant digits, so 12.345678
        // reads 12.3457; compare it with a tolerance. The saved or unsaved part describes the
        // whole editor, not just the selected widget.
        out << item->gameObject()->name() << " offset (" << v.offset.x << ", " << v.offset.y << ") alpha "
            << ui::HudLayoutEditPanel::Percent(v.alpha) << " scale " << ui::HudLayoutEditPanel::Percent(v.scale)
            << (editor->IsDirty() ? ", unsaved" : ", saved");
        return out.str();
      });
  // Entries bound with & expose the C++ signature as it is. The others use a lambda, mostly to
  // accept an optional text or to build a callback or loader. Adding an overload to a function
  // bound by address makes that address ambiguous, so the entry would then need a lambda of its
  // own.
  script::binding::Class<ScriptApi>(L, "ScriptApi")
      .Static("SwitchSceneState3", &ScriptApi::SwitchSceneState3)
      .Static("MarkSceneFlow", &ScriptApi::MarkSceneFlow)
      .Static("ApplyResolutionCap", &ScriptApi::ApplyResolutionCap)
      .Static("SetBroadcastToggle", &ScriptApi::SetBroadcastToggle)
      .Static("RunChunk", [](string chunk) { ScriptApi::RunChunk(chunk); })
      .Static("SetSceneName", [](optional<string> name) { ScriptApi::SetSceneName(name); })
      .Static("SetFlowState", [](optional<string> name) { ScriptApi::SetFlowState(name); })
      .Static("SetAppObject", [](std::shared_ptr<script::LuaTableRef> t) { ScriptApi::SetAppObject(t); })
      .Static("GetPlayerValueA", &ScriptApi::GetPlayerValueA)
      .Static("GetPlayerValueB", &ScriptApi::GetPlayerValueB)
      .Static("IsOwnItemActive", &ScriptApi::IsOwnItemActive)
      .Static("GetText", &ScriptApi::GetText)
      .Static("ShowHint",
              [](int id, optional<string> arg, Ref<engine::GameObject> target) {
                // The lambda replaces an absent text with an empty one. The id and the target are
                // passed on as they came, including a null target.
                ScriptApi::ShowHint(id, arg.value_or(""), target);
              })
      .Static("ShowConfirm",
              [](optional<string> title, optional<string> message, optional<string> first, optional<string> second,
                 LuaFunctionRef onFirst, LuaFunctionRef onSecond, LuaFunctionRef onClose) {
                // The order is fixed: title, message, two labels, then three functions for the
                // first choice, the second choice and closing. Each text may be absent and becomes
                // empty, and each function may be null and becomes an empty action, so a script
                // can leave out a handler without shifting the others.
                ScriptApi::ShowConfirm(title.value_or(""), message.value_or(""), first.value_or(""),
                                       second.value_or(""), Action(onFirst), Action(onSecond), Action(onClose));
              })
      .Static("ShowAlert",
              [](optional<string> title, optional<string> message, optional<string> label, LuaFunctionRef onClick) {
                ScriptApi::ShowAlert(title.value_or(""), message.value_or(""), label.value_or(""), Action(onClick));
              })
      .Static("ShowTimed",
              [](optional<string> title, optional<string> message, float seconds) {
                ScriptApi::ShowTimed(title.value_or(""), message.value_or(""), seconds);
              })
      .Static("RefreshPinnedView", &ScriptApi::RefreshPinnedView)
      .Static("ClearPinnedView", &ScriptApi::ClearPinnedView)
      .Static("RefreshListView", [](optional<std::vector<string>> texts) { ScriptApi::RefreshListView(texts); })
      .Static("OpenDetailView", [](const ScriptApi::DetailRecord& r) { ScriptApi::OpenDetailView(r); })
      .Static("CloseAllButKept", &ScriptApi::CloseAllButKept)
      .Static("IsQueriedViewVisible", &ScriptApi::IsQueriedViewVisible)
      .Static("ShowWaiting", [](optional<string> key, float seconds) { ScriptApi::ShowWaiting(key, seconds); })
      .Static("PostEvent1", &ScriptApi::PostEvent1)
      .Static("PostEvent2", [](optional<string> number) { ScriptApi::PostEvent2(number); })
      .Static("PostEvent3", [](optional<string> number) { ScriptApi::PostEvent3(number); })
      .Static("ResetEvent3", &ScriptApi::ResetEvent3)
      .Static("Send1101", &ScriptApi::Send1101)
      .Static("SendVoiceToggles", &ScriptApi::SendVoiceToggles)
      .Static("ResetTeamRegistry", &ScriptApi::ResetTeamRegistry)
      .Static("ToInt", [](optional<string> text) { return ScriptApi::ToInt(text); })
      // The out argument has no place in a script call: the value comes back once.
      .Static("PassThrough", [](script::LuaValue v) { return v; })
      .Static("ConsoleLog",
              [](optional<string> text, script::LuaValue context, int a, int b, script::LuaValue extra) {
                // Only the text gets a default. The context and the extra value stay raw Lua
                // values, so any type can be logged without a conversion that might reject it.
                ScriptApi::ConsoleLog(text.value_or(""), context, a, b, extra);
              })
      .Static("Vibrate", &ScriptApi::Vibrate)
      .Static("LoadSoundBank", [](string bank) { ScriptApi::LoadSoundBank(bank); })
      .Static("PostSoundEvent", [](string name, int value, float argument) { ScriptApi::PostSoundEvent(name, value, argument); })
      .Static("PercentText", &ScriptApi::PercentText)
      .Static("ConstantTwo", &ScriptApi::ConstantTwo)
      .Static("Atan2", &ScriptApi::Atan2)
      .Static("Euler", &ScriptApi::Euler)
      .Static("LookRotation", &ScriptApi::LookRotation)
      .Static("InverseRotate", &ScriptApi::InverseRotate)
      .Static("Magnitude", &ScriptApi::Magnitude)
      .Static("Normalize", &ScriptApi::Normalize)
      .Static("Dot", &ScriptApi::Dot)
      .Static("SetRotation", [](Ref<Transform> t, float x, float y, float z, float w) { ScriptApi::SetRotation(t, x, y, z, w); })
      .Static("SetLocalScale", [](Ref<Transform> t, float x, float y, float z) { ScriptApi::SetLocalScale(t, x, y, z); })
      .Static("DistanceToBattleRoot", &ScriptApi::DistanceToBattleRoot)
      // Interface layout.
      .Static("IsNull", [](Ref<engine::Object> o) { return ScriptApi::IsNull(o); })
      .Static("FindChild", [](Ref<engine::GameObject> o, string path) { return ScriptApi::FindChild(o, path); })
      .Static("SetActive", [](Ref<engine::Component> c, bool active) { ScriptApi::SetActive(c, active); })
      .Static("DestroyObject", [](Ref<engine::Object> o) { ScriptApi::DestroyObject(o); })
      .Static("DestroyOwner", [](Ref<engine::Component> c) { ScriptApi::DestroyOwner(c); })
      .Static("SetShownByScale", [](Ref<Transform> t, bool shown) { ScriptApi::SetShownByScale(t, shown); })
      .Static("InstantiateFromPath",
              [](ResourceHolder& holder, Ref<Transform> parent, string a, string b, optional<string> c) {
                // The holder is the script's own argument, so the script decides which one loads
                // the prefab. The last path part is handed on as an optional, which lets ScriptApi
                // tell an absent part from an empty one.
                return ScriptApi::InstantiateFromPath(Prefabs(holder), parent, a, b, c);
              })
      .Static("InstantiateRect",
              [](ResourceHolder& holder, Ref<Transform> parent, optional<string> path) {
                // Here the whole path is optional and is passed on unchanged, so the decision
                // about a missing path rests with ScriptApi::InstantiateRect.
                return ScriptApi::InstantiateRect(Prefabs(holder), parent, path);
              })
      .Static("CloneActive", [](Ref<Transform> t) { return ScriptApi::CloneActive(t); })
      .Static("SetSpriteByName",
              [](ResourceHolder& holder, Ref<engine::Image> image, string name) {
                ScriptApi::SetSpriteByName(Sprites(holder), image, name);
              })
      .Static("SetSpriteByPath",
              [](ResourceHolder& holder, Ref<engine::Image> image, string a, string b, string c) {
                // Takes the path in three required parts, unlike SetSpriteByName with its single
                // name. Both go through the Sprites loader.
                ScriptApi::SetSpriteByPath(Sprites(holder), image, a, b, c);
              })
      .Static("SetRectLayout",
              [](Ref<engine::RectTransform> r, float minX, float minY, float maxX, float maxY, float x, float y,
                 float angle) { ScriptApi::SetRectLayout(r, minX, minY, maxX, maxY, x, y, angle); })
      .Static("ApplyRectPreset",
              [](Ref<engine::Graphic> g, float px, float py, float ax, float ay, float vx, float vy, float ex, float ey,
                 float ez, float sx, float sy, float sz, float width, float height, float r, float gr, float b,
                 float a) {
                // Scripts pass eighteen plain numbers after the graphic, and this call groups them
                // by position: three pairs, two triples, width, height and four colour channels. A
                // swapped pair still compiles and runs, so the order must match the scripts
                // exactly. The green channel is called gr because g already names the graphic.
                ScriptApi::ApplyRectPreset(g, {{px, py}, {ax, ay}, {vx, vy}, {ex, ey, ez}, {sx, sy, sz}, width, height,
                                               engine::Color(r, gr, b, a)});
              })
      .Static("LerpRect",
              [](Ref<engine::Graphic> g, float t, float p0x, float p0y, float p1x, float p1y, float a0x, float a0y,
                 float a1x, float a1y, float v0x, float v0y, float v1x, float v1y) {
                // After t come twelve numbers as six pairs, ordered by quantity first: both p
                // pairs, then both a pairs, then both v pairs. Passing all the 0 pairs and then
                // all the 1 pairs would mix up the quantities.
                ScriptApi::LerpRect(g, t, {p0x, p0y}, {p1x, p1y}, {a0x, a0y}, {a1x, a1y}, {v0x, v0y}, {v1x, v1y});
              })
      .Static("CreateRectChild",
              [](Ref<Transform> parent, float px, float py, float ax, float ay, float w, float h, float vx, float vy,
                 float ex, float ey, float ez) {
                // The size (w, h) stands before the v pair here, whereas ApplyRectPreset takes its
                // v pair first and the size much later. The argument lists of the two cannot be
                // copied from one to the other.
                return ScriptApi::CreateRectChild(parent, {px, py}, {ax, ay}, {w, h}, {vx, vy}, {ex, ey, ez});
              })
      .Static("CopyRect", [](Ref<engine::RectTransform> to, Ref<engine::RectTransform> from) { ScriptApi::CopyRect(to, from); })
      .Static("PlaceAtWorldPoint",
              [](Ref<Transform> t, float x, float y, float z) { ScriptApi::PlaceAtWorldPoint(t, x, y, z); })
      .Static("MountInUiPath",
              [](optional<string> path, Ref<engine::RectTransform> element) {
                return ScriptApi::MountInUiPath(path, element);
              })
      // Listener bridges.
      .Static("AddListener0", [](int id, LuaFunctionRef fn) { ScriptApi::AddListener0(id, fn, CallOf<>(fn)); })
      .Static("RemoveListener0", [](int id, LuaFunctionRef fn) { return ScriptApi::RemoveListener0(id, fn); })
      .Static("AddListenerInt", [](int id, LuaFunctionRef fn) { ScriptApi::AddListenerInt(id, fn, CallOf<int>(fn)); })
      .Static("RemoveListenerInt", [](int id, LuaFunctionRef fn) { return ScriptApi::RemoveListenerInt(id, fn); })
      .Static("AddListenerBool", [](int id, LuaFunctionRef fn) { ScriptApi::AddListenerBool(id, fn, CallOf<bool>(fn)); })
      .Static("RemoveListenerBool", [](int id, LuaFunctionRef fn) { return ScriptApi::RemoveListenerBool(id, fn); })
      .Static("AddListenerFloat",
              [](int id, LuaFunctionRef fn) { ScriptApi::AddListenerFloat(id, fn, CallOf<float>(fn)); })
      .Static("RemoveListenerFloat", [](int id, LuaFunctionRef fn) { return ScriptApi::RemoveListenerFloat(id, fn); })
      .Static("AddListenerVector3",
              [](int id, LuaFunctionRef fn) { ScriptApi::AddListenerVector3(id, fn, CallOf<engine::Vector3>(fn)); })
      .Static("RemoveListenerVector3",
              [](int id, LuaFunctionRef fn) { return ScriptApi::RemoveListenerVector3(id, fn); })
      .Static("AddListenerObject",
              [](int id, LuaFunctionRef fn) { ScriptApi::AddListenerObject(id, fn, CallOf<net::TaggedMessage*>(fn)); })
      .Static("RemoveListenerObject",
              [](int id, LuaFunctionRef fn) { return ScriptApi::RemoveListenerObject(id, fn); })
      .Static("AddListenerObject2",
              [](int id, LuaFunctionRef fn) { ScriptApi::AddListenerObject2(id, fn, CallOf<string>(fn)); })
      .Static("RemoveListenerObject2",
              [](int id, LuaFunctionRef fn) { return ScriptApi::RemoveListenerObject2(id, fn); })
      .Static("AddCallback",
              [](int id, LuaFunctionRef fn) { ScriptApi::AddCallback(id, fn, CallOf<net::TaggedMessage*>(fn)); })
      .Static("RemoveCallback", [](int id, LuaFunctionRef fn) { return ScriptApi::RemoveCallback(id, fn); })
      .Static("AddListenerIntObject",
              [](int id, LuaFunctionRef fn) { ScriptApi::AddListenerIntObject(id, CallOf<int, string>(fn)); })
      .Static("AddListenerObjectLong",
              [](int id, LuaFunctionRef fn) { ScriptApi::AddListenerObjectLong(id, CallOf<string, int64_t>(fn)); })
      .Static("AddListenerObjectBool",
              [](int id, LuaFunctionRef fn) { ScriptApi::AddListenerObjectBool(id, CallOf<string, bool>(fn)); })
      .Static("AddListenerEnumBool",
              [](int id, LuaFunctionRef fn) { ScriptApi::AddListenerEnumBool(id, CallOf<uint32_t, bool>(fn)); })
      .Static("AddListenerIntInt",
              [](int id, LuaFunctionRef fn) { ScriptApi::AddListenerIntInt(id, CallOf<int, int>(fn)); })
      .Static("AddListenerHandleInt",
              [](int id, LuaFunctionRef fn) { ScriptApi::AddListenerHandleInt(id, CallOf<intptr_t, int>(fn)); })
      .Static("AddListenerBoolIntObject",
              [](int id, LuaFunctionRef fn) {
                // The bridges with two or three arguments hand over only the wrapped call. The
                // bridges with no argument or one also pass fn itself, which is what their Remove
                // functions are given later; no Remove function is registered for the longer ones.
                // The template arguments must follow the order in the bridge's name, here bool,
                // int, object as text.
                ScriptApi::AddListenerBoolIntObject(id, CallOf<bool, int, string>(fn));
              })
      .Static("Broadcast", &ScriptApi::Broadcast)
      .Static("BroadcastObject", [](int id, net::TaggedMessage* message) { ScriptApi::BroadcastObject(id, message); });
  // SetEndTime works on a countdown the script already holds, while SetEndTimeOn takes any
  // component and leaves the rest to CountdownText. The three properties are registered with a
  // getter only, so scripts can read them but change the end time only through these two
  // functions.
  script::binding::Class<CountdownText, engine::Behaviour>(L, "CountdownText")
      .Method("SetEndTime", &CountdownText::SetEndTime)
      .Static("SetEndTimeOn", [](Ref<engine::Component> c, int64_t seconds) { CountdownText::SetEndTimeOn(c, seconds); })
      .Property("TextId", &CountdownText::TextId)
      .Property("Mode", &CountdownText::Mode)
      .Property("EndTime", &CountdownText::EndTime);
  // The relay is a singleton, so its instance methods are offered as static functions and scripts
  // never hold the object. The instance is fetched anew on every call.
  script::binding::Class<RewardNoticeRelay>(L, "RewardNoticeRelay")
      .Static("Init", [] { RewardNoticeRelay::GetInstance().Init(); })
      .Static("Release", [] { RewardNoticeRelay::GetInstance().Release(); })
      .Static("SimulateReward", [] { RewardNoticeRelay::GetInstance().SimulateReward(); });
  using ui::RuntimePermissions;
  using Names = std::vector<string>;
  script::binding::Class<RuntimePermissions>(L, "RuntimePermissions")
      .Static("CheckPermission", [](string p) { return RuntimePermissions::CheckPermission(p); })
      .Static("RequestPermission", [](string p) { return RuntimePermissions::RequestPermission(p); })
      .Static("CheckPermissions", [](Names p) { return RuntimePermissions::CheckPermissions(p); })
      .Static("RequestPermissions", [](Names p) { return RuntimePermissions::RequestPermissions(p); })
      .Static("RequestPermissionAsync",
              [](string p, std::function<void(string, int)> done) {
                // Testing done first matters: wrapping an empty function would make a callback
                // that looks set and throws std::bad_function_call when the result arrives. An
                // absent function therefore becomes an empty ResultCallback. The wrapper captures
                // done by value, since the answer can come after this call has returned.
                RuntimePermissions::RequestPermissionAsync(
                    p, done ? RuntimePermissions::ResultCallback([done](const string& n, int s) { done(n, s); })
                            : RuntimePermissions::ResultCallback());
              })
      .Static("RequestPermissionsAsync",
              [](Names p, std::function<void(Names, std::vector<int>)> done) {
                // The list version follows the same rule. The callback receives names and codes by
                // const reference, and done takes them by value, so the script side works on its
                // own copies.
                RuntimePermissions::RequestPermissionsAsync(
                    p, done ? RuntimePermissions::ResultsCallback(
                                  [done](const Names& n, const std::vector<int>& s) { done(n, s); })
                            : RuntimePermissions::ResultsCallback());
              })
      .Static("OpenSettings", &RuntimePermissions::OpenSettings)
      .Static("ProcessResult",
              [](Names p, string digits) -> optional<std::vector<int>> {
                // The optional result lets ProcessResult report that it has no list at all, which
                // is different from returning an empty one.
                return RuntimePermissions::ProcessResult(p, digits);
              })
      .Static("GetCachedPermission", [](string p, int d) { return RuntimePermissions::GetCachedPermission(p, d); })
      .Static("GetCachedPermissions", [](Names p) { return RuntimePermissions::GetCachedPermissions(p); })
      .Static("SetCachedPermission", [](string p, int s) { return RuntimePermissions::SetCachedPermission(p, s); });
  script::binding::Class<ui::PermissionPromptView, engine::Behaviour>(L, "PermissionPromptView")
      .Method("Hide", &ui::PermissionPromptView::Hide);
  // Unlike the singletons around it, a prompt is an object that the script constructs and calls
  // methods on. Bind takes a raw pointer, so the Ref is unwrapped here; an empty reference or a
  // destroyed view arrives as null.
  script::binding::Class<ui::PermissionPrompt>(L, "PermissionPrompt")
      .Constructor<>()
      .Method("Bind", [](ui::PermissionPrompt& p, Ref<ui::PermissionPromptView> v) { p.Bind(v.get()); })
      .Method("Show", &ui::PermissionPrompt::Show)
      .Method("GoToSettings", &ui::PermissionPrompt::GoToSettings)
      .Method("Close", &ui::PermissionPrompt::Close)
      .Method("IsDone", &ui::PermissionPrompt::IsDone)
      .Static("GetText", [](int index, string language) { return ui::PermissionPrompt::GetText(index, language); });
  using ui::TeamModelDisplay;
  // All entries reach the one display through GetInstance at call time, so scripts address a model
  // by its slot number only. ClearSlot has no method of its own behind it: it is ShowSlot with a
  // null member.
  script::binding::Class<TeamModelDisplay>(L, "TeamModelDisplay")
      .Static("Enable", [] { TeamModelDisplay::GetInstance().Enable(); })
      .Static("Bind", [] { return TeamModelDisplay::GetInstance().Bind(); })
      .Static("Reset", [] { TeamModelDisplay::GetInstance().Reset(); })
      .Static("SetVisible", [](bool v) { TeamModelDisplay::GetInstance().SetVisible(v); })
      .Static("RefreshSlot", [](int slot) { TeamModelDisplay::GetInstance().RefreshSlot(slot); })
      .Static("RefreshAll", [] { TeamModelDisplay::GetInstance().RefreshAll(); })
      .Static("ClearModels", [] { TeamModelDisplay::GetInstance().ClearModels(); })
      // A slot shown with no member: its model goes, the others stay.
      .Static("ClearSlot", [](int slot) { TeamModelDisplay::GetInstance().ShowSlot(slot, nullptr); })
      .Static("SetAltObjectActive", [](bool a) { TeamModelDisplay::GetInstance().SetAltObjectActive(a); })
      .Static("IsBound", [] { return TeamModelDisplay::GetInstance().IsBound(); })
      .Static("HasModel", [](int slot) {
        // GetSlot can yield null, which is checked before the model is read. A slot that does not
        // exist and a slot without a model both answer false.
        const ui::TeamModelSlot* s = TeamModelDisplay::GetInstance().GetSlot(slot);
        return s && s->model;
      });
  using ui::ModelPreviewModule;
  // A small accessor in place of a stored pointer: the module is looked up on each script call, so
  // registering the table does not fetch it yet. The lambdas below capture previews by value
  // because this local is gone once Open returns.
  auto previews = [] { return &ModelPreviewModule::GetInstance(); };
  script::binding::Class<ModelPreviewModule>(L, "ModelPreviewModule")
      .Static("OpenCharacter",
              [previews](int id, Ref<engine::GameObject> area, int set, int skinB, int skin, int view, int scene) {
                // Mind the order of the three middle numbers: set, then skinB, then skin. All are
                // plain ints, so a swap would go unnoticed by the compiler.
                previews()->OpenCharacter(id, area, set, skinB, skin, view, scene);
              })
      .Static("OpenItem",
              [previews](int id, Ref<engine::GameObject> area, optional<std::vector<int>> parts, int view, int scene) {
                // An absent list becomes a null pointer, while an empty table still gives a
                // pointer to an empty vector, so OpenItem can tell them apart. The pointer refers
                // to this call's own parameter and is valid only until the call returns.
                previews()->OpenItem(id, area, parts ? &*parts : nullptr, view, scene);
              })
      .Static("OpenConfigModel", [previews](int id, Ref<engine::GameObject> area, int view, int scene) {
        previews()->OpenConfigModel(id, area, view, scene);
      })
      .Static("OpenByKind",
              [previews](int id, Ref<engine::GameObject> area, int kind) { previews()->OpenByKind(id, area, kind); })
      .Static("CloseAll", [previews](bool release) { previews()->CloseAll(release); })
      .Static("CreateSceneRoot", [previews](int set) { previews()->CreateSceneRoot(set); })
      .Static("DestroySceneRoot", [previews] { previews()->DestroySceneRoot(); })
      .Static("ReleaseTextures", [previews] { previews()->ReleaseTextures(); })
      .Static("SetAnchoredPosition", [previews](float x, float y) { previews()->SetAnchoredPosition(x, y); })
      .Static("ResetView", [previews] { previews()->ResetView(); })
      .Static("SetViewType", [previews](int view) { previews()->SetViewType(view); })
      .Static("ReplayShowcase", [previews] { previews()->ReplayShowcase(); })
      .Static("SetInteractive", [previews](bool value) { previews()->SetInteractive(value); })
      .Static("IsIdle", [previews] { return previews()->IsIdle(); })
      .Static("GetCharacterId", [previews] { return previews()->GetCharacterId(); })
      .Static("GetSkinId", [previews] { return previews()->GetSkinId(); })
      .Static("GetSkinBId", [previews] { return previews()->GetSkinBId(); })
      .Static("GetSkinSetId", [previews] { return previews()->GetSkinSetId(); })
      .Static("Update", [previews] { previews()->Update(); })
      .Static("LateUpdate", [previews] { previews()->LateUpdate(); })
      .Static("GetCurrentKind", [] { return ModelPreviewModule::CurrentKind; })
      .Static("SetCurrentKind", [](int kind) { ModelPreviewModule::CurrentKind = kind; })
      .Static("GetCurrentViewType", [] { return ModelPreviewModule::CurrentViewType; })
      .Static("SetCurrentViewType", [](int view) { ModelPreviewModule::CurrentViewType = view; });
  script::binding::Class<settings::RequestCooldownBridge>(L, "RequestCooldownBridge")
      .Static("Send", &settings::RequestCooldownBridge::Send);
  // The state queries; the id table itself stays out of the scripts' reach.
  script::binding::Class<EventIds>(L, "EventIds")
      .Static("IsBattleOptionOne", &EventIds::IsBattleOptionOne)
      .Static("IsBattleOptionTwo", &EventIds::IsBattleOptionTwo)
      .Static("IsHoldingCurrentEquipment", &EventIds::IsHoldingCurrentEquipment)
      .Static("GetSessionFlag", &EventIds::GetSessionFlag)
      .Static("IsQueriedViewVisible", &EventIds::IsQueriedViewVisible)
      .Static("HasPositiveWeight", &EventIds::HasPositiveWeight)
      .Static("GetContextCountA", &EventIds::GetContextCountA)
      .Static("IsLocalCharacterFree", &EventIds::IsLocalCharacterFree)
      .Static("GetRecordTotal", &EventIds::GetRecordTotal)
      .Static("GetRecordPairTotal", &EventIds::GetRecordPairTotal)
      .Static("HasClientStateEntries", &EventIds::HasClientStateEntries)
      .Static("GetContextCountB", &EventIds::GetContextCountB)
      .Static("IsPanelAtOrigin", &EventIds::IsPanelAtOrigin)
      .Static("GetSlotManagerFlag", &EventIds::GetSlotManagerFlag)
      .Static("IsLocalAgentInState2", &EventIds::IsLocalAgentInState2)
      .Static("IsSlotSelectionCurrent", &EventIds::IsSlotSelectionCurrent);
}

}  // namespace kestrel::app
