#include "app/boot/InterfaceBinding.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "core/Log.h"
#include "script/LuaRefs.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "script/exports/Exports.h"
#include "ui/AlertQueue.h"
#include "ui/UIRoot.h"
#include "ui/ViewManager.h"

namespace kestrel::app {

namespace {

using script::binding::Class;
using script::binding::Rest;

/// A script callback as an alert action; nil gives no action, a script error is logged.
ui::AlertRequest::Action ActionOf(const script::LuaValue& v) {
  if (v.IsNil()) return nullptr;
  if (!v.IsFunction()) throw std::invalid_argument("AlertQueue.Show: a callback must be a function or nil");
  auto fn = std::make_shared<script::LuaFunctionRef>(v.AsRef());
  return [fn] {
    try {
      fn->Call({});
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  };
}

bool AllStrings(const script::LuaArgs& a, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (!a[i].IsString()) return false;
  }
  return true;
}

// Two texts: timed without a duration; two texts and a number: timed;
// three texts and a callback: one button; four texts and three callbacks: two buttons.
void Show(ui::AlertQueue& q, const Rest& rest) {
  const script::LuaArgs& a = rest.values;
  if (a.size() == 2 && AllStrings(a, 2)) return q.ShowTimed(a[0].AsString(), a[1].AsString());
  if (a.size() == 3 && AllStrings(a, 2) && a[2].IsNumber()) {
    return q.ShowTimed(a[0].AsString(), a[1].AsString(), static_cast<float>(a[2].AsNumber()));
  }
  if (a.size() == 4 && AllStrings(a, 3)) {
    return q.ShowAlert(a[0].AsString(), a[1].AsString(), a[2].AsString(), ActionOf(a[3]));
  }
  if (a.size() == 7 && AllStrings(a, 4)) {
    return q.ShowConfirm(a[0].AsString(), a[1].AsString(), a[2].AsString(), a[3].AsString(), ActionOf(a[4]),
                         ActionOf(a[5]), ActionOf(a[6]));
  }
  throw std::invalid_argument("AlertQueue.Show: wrong arguments (" + std::to_string(a.size()) +
                              "); expected 2 texts, 2 texts and a duration, 3 texts and a callback, "
                              "or 4 texts and 3 callbacks");
}

void Open(lua_State* L) {
  script::exports::OpenEngineExports(L);
  Class<ui::AlertQueue>(L, "AlertQueue")
      .Static("GetInstance", [] { return &ui::AlertQueue::GetInstance(); })
      .Method("Show", [](ui::AlertQueue& q, Rest rest) { Show(q, rest); })
      .Method("CloseCurrent", [](ui::AlertQueue& q) { q.CloseCurrent(); })
      .Method("Count", [](const ui::AlertQueue& q) { return q.Count(); });
  Class<ui::ViewManager>(L, "ViewManager")
      .Static("GetInstance", [] { return &ui::ViewManager::GetInstance(); })
      .Method("RefreshView", [](ui::ViewManager& m, std::string name) { m.RefreshView(name); })
      .Method("PreloadViews", [](ui::ViewManager& m, int kind) { m.PreloadViews(kind); });
  Class<ui::UIRoot, engine::Behaviour>(L, "UIRoot")
      .Static("GetInstance", [] { return ui::UIRoot::GetInstance(); })
      .Method("CreateLayer",
              [](ui::UIRoot& r, int id, std::string name, bool ownCanvas, bool raycaster) {
                r.CreateLayer(id, name, ownCanvas, raycaster);
              })
      .Method("ShowBlocker", [](ui::UIRoot& r, bool show) { r.ShowBlocker(show); })
      .Method("ShowMask", [](ui::UIRoot& r, bool show) { r.ShowMask(show); })
      .Method("GetTopViewName", [](ui::UIRoot& r) { return r.GetTopViewName(); })
      .Method("SetTopViewName", [](ui::UIRoot& r, std::string name) { r.SetTopViewName(name); })
      .Method("RefreshTopView", [](ui::UIRoot& r, std::string name) { r.RefreshTopView(name); })
      .Method("GetRootSize", [](const ui::UIRoot& r) { return r.GetRootSize(); });
}

}  // namespace

void InterfaceBinding::Register() {
  static bool added = false;
  if (added) return;
  added = true;
  script::binding::OnEveryEnv(Open);
}

}  // namespace kestrel::app
