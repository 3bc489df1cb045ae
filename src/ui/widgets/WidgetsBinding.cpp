/*
 * Registers the widget classes with the Lua binding layer, each under a script name with its base
 * class, methods and properties. Lambdas adapt what cannot be bound as it stands, such as plain
 * callback fields or a script table that must become a command handler. Script functions for the
 * relay are wrapped together with their argument before the relay stores them, so the widgets
 * themselves see ordinary std::function values.
 */
#include "ui/widgets/WidgetsBinding.h"

#include <functional>

#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "script/exports/Exports.h"
#include "ui/AutoSizeText.h"
#include "ui/ItemIdView.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/panels/widgets/DisplayWidgets.h"
#include "ui/widgets/CountdownButton.h"
#include "ui/widgets/ScriptWidgets.h"

namespace kestrel::ui {

void OpenWidgetsBinding(lua_State* L) {
  using script::binding::Class;
  script::exports::OpenEngineExports(L);
  // onFinished and onClick are fields, so their setters are lambdas; each call replaces the
  // earlier function.
  Class<CountdownButton, engine::Behaviour>(L, "CountdownButton")
      .Static("StartOn", &CountdownButton::StartOn)
      .Static("FinishOn", &CountdownButton::FinishOn)
      .Method("SetCount", &CountdownButton::SetCount)
      .Method("Reset", &CountdownButton::Reset)
      .Method("IsCounting", &CountdownButton::IsCounting)
      .Method("CheckFinished", &CountdownButton::CheckFinished)
      .Method("CheckFinishedIfCounting", &CountdownButton::CheckFinishedIfCounting)
      .Method("SetReverse", &CountdownButton::SetReverse)
      .Method("SetOnFinished", [](CountdownButton& b, std::function<void()> fn) { b.onFinished = std::move(fn); })
      .Method("SetOnClick", [](CountdownButton& b, std::function<void()> fn) { b.onClick = std::move(fn); })
      .Property("State", &CountdownButton::state)
      .Property("Progress", &CountdownButton::progress)
      .Property("Remaining", &CountdownButton::remaining)
      .Property("TriggerKind", &CountdownButton::triggerKind);
  Class<AtlasImage, engine::Behaviour>(L, "AtlasImage")
      .Method("SetSpriteName", &AtlasImage::SetSpriteName)
      .Method("SetColor", [](AtlasImage& a, engine::Color c) { a.SetColor(c); })
      .Method("GetColor", &AtlasImage::GetColor)
      .Method("SetImageEnabled", &AtlasImage::SetImageEnabled);
  Class<AutoSizeText, engine::Behaviour>(L, "AutoSizeText")
      .Method("CaptureHeight", &AutoSizeText::CaptureHeight)
      .Method("SetText", &AutoSizeText::SetText)
      .Method("GetLineHeight", &AutoSizeText::GetLineHeight);
  Class<ConfigIcon, engine::Behaviour>(L, "ConfigIcon").Method("SetIconId", &ConfigIcon::SetIconId);
  Class<ItemIdView, engine::Behaviour>(L, "ItemIdView").Method("SetId", [](ItemIdView& v, int64_t id) { v.SetId(id); });

  using script::LuaFunctionRef;
  // Neither class exposes methods of its own; Button names Selectable as its base, and
  // ClickBinder's SetButton takes a Button.
  Class<engine::Selectable, engine::Behaviour>(L, "Selectable");
  Class<engine::Button, engine::Selectable>(L, "Button");
  // Scripts call SetButton before Bind, which does nothing without a button. A later SetButton
  // does not move the listener already added to the earlier button.
  Class<ClickBinder, engine::Behaviour>(L, "ClickBinder")
      .Method("SetButton", [](ClickBinder& c, engine::Ref<engine::Button> b) { c.button = b; })
      .Method("SetCallback", [](ClickBinder& c, std::function<void()> fn) { c.callback = std::move(fn); })
      .Method("Bind", &ClickBinder::Bind)
      .Method("OnClick", &ClickBinder::OnClick)
      .Method("Unbind", &ClickBinder::Unbind);
  Class<ScriptEventRelay, engine::Behaviour>(L, "ScriptEventRelay")
      .Method("SetHandlers",
              [](ScriptEventRelay& r, script::LuaValue argument, LuaFunctionRef f1, LuaFunctionRef f2, LuaFunctionRef f3,
                 LuaFunctionRef f4, LuaFunctionRef f5) {
                // The outer capture by reference lasts only for this call. The returned closure
                // copies both the function and the argument, because it runs long afterwards.
                auto bind = [&argument](LuaFunctionRef& f) -> std::function<void()> {
                  // A nil function becomes an empty one, which SetHandlers skips: passing nil for
                  // f1 keeps the current slot 1 and does not clear it.
                  if (f.IsNull()) return nullptr;
                  return [f, argument]() mutable { f.Call({argument}); };
                };
                r.SetHandlers(bind(f1), bind(f2), bind(f3), bind(f4), bind(f5));
              })
      .Method("ExportToTable", [](ScriptEventRelay& r, script::LuaTableRef table,
                                  LuaFunctionRef childTable) { r.ExportToTable(table, childTable); });
  // Only the blend is a script property; from and to are not reachable through this class entry.
  Class<PositionBlend, engine::Behaviour>(L, "PositionBlend").Property("blend", &PositionBlend::blend);
  // Kept in a variable because the loop below adds more methods. This is the only class here with
  // a constructor, so scripts create runners themselves.
  auto runner = Class<ScriptCommandRunner>(L, "ScriptCommandRunner");
  runner.Constructor<>()
      .Method("Push",
              [](ScriptCommandRunner& r, script::LuaTableRef handler) {
                // The table's functions are not checked at this point; a missing Step throws only
                // when Execute calls it.
                r.Push(std::make_shared<ScriptCommandHandler>(std::move(handler)));
              })
      .Method("Pop", &ScriptCommandRunner::Pop)
      .Method("SendText", &ScriptCommandRunner::SendText)
      .Method("SendInt", &ScriptCommandRunner::SendInt)
      .Method("Execute", &ScriptCommandRunner::Execute)
      .Method("Depth", [](const ScriptCommandRunner& r) { return static_cast<int>(r.Depth()); });
  // Each closure owns its copy of the name, so calling Undo throws "ScriptCommandRunner.Undo is
  // not implemented".
  for (const std::string& name : ScriptCommandRunner::NotImplementedNames())
    runner.Method(name.c_str(), [name](ScriptCommandRunner&) { ScriptCommandRunner::NotImplemented(name); });
}

}  // namespace kestrel::ui
