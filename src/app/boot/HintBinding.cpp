#include "app/boot/HintBinding.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/Log.h"
#include "engine/Color.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "ui/panels/hints/HintCenter.h"
#include "ui/panels/hints/HintEntities.h"
#include "ui/panels/hints/HintHandlers.h"
#include "ui/panels/hints/HintPool.h"
#include "ui/ViewManager.h"
#include "ui/battle/FloatingTextList.h"
#include "ui/misc/SmallViews.h"
#include "engine/Text.h"

namespace kestrel::app {

namespace {

using script::binding::Class;
using script::binding::Rest;
using ui::HintCenter;
using Colour = std::optional<engine::Color>;
constexpr float kRow = HintCenter::kNoDuration;

ui::OptionalColour ToHint(const Colour& c) {
  if (!c) return std::nullopt;
  return ui::HintColour{c->r, c->g, c->b, c->a};
}

std::vector<ui::HintColour> ToHints(const std::vector<engine::Color>& colours) {
  std::vector<ui::HintColour> out;
  out.reserve(colours.size());
  for (const engine::Color& c : colours) out.push_back({c.r, c.g, c.b, c.a});
  return out;
}

// Format arguments as text: texts as they are, whole numbers without a fraction.
std::vector<std::string> ToArgs(const Rest& rest) {
  std::vector<std::string> args;
  for (const script::LuaValue& v : rest.values) {
    if (v.IsString()) {
      args.push_back(v.AsString());
    } else if (v.IsInteger()) {
      args.push_back(std::to_string(v.AsInteger()));
    } else if (v.IsNumber()) {
      const double n = v.AsNumber();
      std::string text = std::to_string(n);
      if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 1e15) text = std::to_string(static_cast<long long>(n));
      args.push_back(text);
    } else if (v.IsBoolean()) {
      args.push_back(v.AsBoolean() ? "True" : "False");
    } else {
      throw std::invalid_argument("HintCenter.Show: format arguments are texts, numbers or booleans");
    }
  }
  return args;
}

// The callback runs while the hint's entity is being set up: a script error
// there would leave the entity half made (its view shown, never timed or
// given back), so it is logged and the hint goes on.
std::function<void(ui::HintEntity&)> ToShown(std::function<void(ui::HintEntity*)> f) {
  if (!f) return nullptr;
  return [f = std::move(f)](ui::HintEntity& e) {
    try {
      f(&e);
    } catch (const std::exception& error) {
      Log::Error("HintCenter.ShowTT: the shown callback of hint " + std::to_string(e.Request().Id) +
                 " failed: " + error.what());
    }
  };
}

void OpenRequests(lua_State* L) {
  Class<ui::HintRequest>(L, "HintRequest")
      .Property("Id", &ui::HintRequest::Id)
      .Property("Delay", &ui::HintRequest::Delay)
      .Property("Duration", &ui::HintRequest::Duration)
      .Property("Group", &ui::HintRequest::Group)
      .Property("Priority", &ui::HintRequest::Priority)
      .Property("Extra", &ui::HintRequest::Extra);
  Class<ui::NormalTextEntityData, ui::HintRequest>(L, "NormalTextEntityData").Constructor().Property("Text", &ui::NormalTextEntityData::Text);
  Class<ui::DynamicTextEntityData, ui::HintRequest>(L, "DynamicTextEntityData").Constructor()
      .Property("Value", &ui::DynamicTextEntityData::Value)
      .Property("Text", &ui::DynamicTextEntityData::Text);
  Class<ui::TTTextEntityData, ui::HintRequest>(L, "TTTextEntityData").Constructor()
      .Property("Text1", &ui::TTTextEntityData::Text1)
      .Property("Text2", &ui::TTTextEntityData::Text2);
  Class<ui::TITTextEntityData, ui::HintRequest>(L, "TITTextEntityData").Constructor()
      .Property("Text1", &ui::TITTextEntityData::Text1)
      .Property("Text2", &ui::TITTextEntityData::Text2)
      .Property("IconName", &ui::TITTextEntityData::IconName);
  // Scroll items take their two text colours with SetTextColors.
  Class<ui::ScrollTTTextItemEntityData, ui::HintRequest>(L, "ScrollTTTextItemEntityData").Constructor()
      .Property("Text1", &ui::ScrollTTTextItemEntityData::Text1)
      .Property("Text2", &ui::ScrollTTTextItemEntityData::Text2)
      .Method("SetTextColors", [](ui::ScrollTTTextItemEntityData& r, engine::Color a, engine::Color b) {
        r.Text1Color = ui::HintColour{a.r, a.g, a.b, a.a};
        r.Text2Color = ui::HintColour{b.r, b.g, b.b, b.a};
      });
  Class<ui::ScrollTITTextItemEntityData, ui::HintRequest>(L, "ScrollTITTextItemEntityData").Constructor()
      .Property("Text1", &ui::ScrollTITTextItemEntityData::Text1)
      .Property("Text2", &ui::ScrollTITTextItemEntityData::Text2)
      .Property("IconName", &ui::ScrollTITTextItemEntityData::IconName)
      .Property("MirrorIcon", &ui::ScrollTITTextItemEntityData::MirrorIcon)
      .Method("SetTextColors", [](ui::ScrollTITTextItemEntityData& r, engine::Color a, engine::Color b) {
        r.Text1Color = ui::HintColour{a.r, a.g, a.b, a.a};
        r.Text2Color = ui::HintColour{b.r, b.g, b.b, b.a};
      });
}

void OpenHandlers(lua_State* L) {
  Class<ui::HintEntity>(L, "HintEntity")
      .Method("GetView", [](const ui::HintEntity& e) { return e.View(); })
      .Method("IsActive", [](const ui::HintEntity& e) { return e.IsActive(); })
      .Method("GetId", [](const ui::HintEntity& e) { return e.Request().Id; });
  Class<ui::HintHandler>(L, "HintHandler")
      .Method("SetEnabled", [](ui::HintHandler& h, bool on) { h.SetEnabled(on); })
      .Method("Hide", [](ui::HintHandler& h, int id) { h.Hide(id); })
      .Method("HideGroup", [](ui::HintHandler& h, int group) { h.HideGroup(group); })
      .Method("Clear", [](ui::HintHandler& h) { h.Clear(); })
      .Method("Release", [](ui::HintHandler& h) { h.Release(); });
  Class<ui::GroupHintHandler, ui::HintHandler>(L, "GroupHintHandler")
      .Constructor<engine::Ref<engine::Transform>>()
      .Method("Update", [](ui::GroupHintHandler& h) { h.Update(); });
  Class<ui::DefaultHintHandler>(L, "DefaultHintHandler")
      .Method("SetEnabled", [](ui::DefaultHintHandler& h, bool on) { h.SetEnabled(on); })
      .Method("Clear", [](ui::DefaultHintHandler& h) { h.Clear(); })
      .Method("Release", [](ui::DefaultHintHandler& h) { h.Release(); });
  Class<ui::ScrollHintHandler, ui::DefaultHintHandler>(L, "ScrollHintHandler")
      .Constructor<engine::Ref<engine::Transform>>()
      .Method("Update", [](ui::ScrollHintHandler& h) { h.Update(); });
}

void OpenCenter(lua_State* L) {
  using V = std::vector<engine::Color>;
  using D = std::optional<float>;
  using F = std::optional<bool>;
  Class<HintCenter>(L, "HintCenter")
      .Constant("NoDuration", kRow)
      // Trailing parameters a script leaves out take the centre's defaults.
      .Static("RegisterHandler",
              [](std::shared_ptr<ui::HintHandler> h, int type, std::optional<bool> preload) {
                HintCenter::RegisterHandler(std::move(h), type, preload.value_or(true));
              })
      .Static("SetDefaultHandler",
              [](std::shared_ptr<ui::DefaultHintHandler> h, std::optional<bool> preload) {
                HintCenter::SetDefaultHandler(std::move(h), preload.value_or(false));
              })
      .Static("ReleaseHandler", [](int type) { HintCenter::ReleaseHandler(type); })
      .Static("RemoveDefaultHandler", [] { HintCenter::RemoveDefaultHandler(); })
      .Static("Show",
              [](int id, Colour c, D d, F f) { return HintCenter::Show(id, ToHint(c), d.value_or(kRow), f.value_or(false)); })
      .Static("Show",
              [](int id, Colour c, float d, bool f, Rest args) { return HintCenter::Show(id, ToHint(c), d, f, ToArgs(args)); })
      .Static("ShowDynamic",
              [](int id, Colour c, float v, D d, F f) {
                return HintCenter::ShowDynamic(id, ToHint(c), v, d.value_or(kRow), f.value_or(false));
              })
      .Static("ShowDynamicText",
              [](int id, std::string t, Colour c, float v, D d, F f) {
                return HintCenter::ShowDynamicText(id, t, ToHint(c), v, d.value_or(kRow), f.value_or(false));
              })
      .Static("ShowTT",
              [](int id, std::string a, std::string b, Colour c, D d, F f) {
                return HintCenter::ShowTT(id, a, b, ToHint(c), d.value_or(kRow), f.value_or(false));
              })
      .Static("ShowTT",
              [](int id, std::string a, std::string b, Colour c, float d, bool f,
                 std::function<void(ui::HintEntity*)> shown) {
                return HintCenter::ShowTT(id, a, b, ToHint(c), d, f, ToShown(std::move(shown)));
              })
      // Two texts of the caller's, or (one text fewer) the row's text first.
      .Static("ShowScrollTT",
              [](int id, std::string a, std::string b, V c, D d) {
                return HintCenter::ShowScrollTT(id, a, b, ToHints(c), d.value_or(kRow));
              })
      .Static("ShowScrollTT",
              [](int id, std::string b, V c, D d) { return HintCenter::ShowScrollTT(id, b, ToHints(c), d.value_or(kRow)); })
      .Static("ShowScrollTTRowSecond",
              [](int id, std::string a, V c, D d) {
                return HintCenter::ShowScrollTTRowSecond(id, a, ToHints(c), d.value_or(kRow));
              })
      .Static("ShowScrollTIT",
              [](int id, std::string icon, std::string a, std::string b, V c, D d) {
                return HintCenter::ShowScrollTIT(id, icon, a, b, ToHints(c), d.value_or(kRow));
              })
      .Static("ShowScrollTIT",
              [](int id, std::string icon, std::string b, V c, D d) {
                return HintCenter::ShowScrollTIT(id, icon, b, ToHints(c), d.value_or(kRow));
              })
      .Static("ShowScrollTITRowSecond",
              [](int id, std::string icon, std::string a, V c, D d) {
                return HintCenter::ShowScrollTITRowSecond(id, icon, a, ToHints(c), d.value_or(kRow));
              })
      .Static("ShowRequest",
              [](const ui::HintRequest& r, F f) { return HintCenter::ShowRequest(r, f.value_or(false)); })
      .Static("Hide", [](int id) { HintCenter::Hide(id); })
      .Static("HideGroup", [](int type, int group) { HintCenter::HideGroup(type, group); })
      .Static("ClearHints", [](int type) { HintCenter::ClearHints(type); })
      .Static("SetHandlerEnabled", [](int type, bool on) { HintCenter::SetHandlerEnabled(type, on); })
      .Static("ClearDefaultHints", [] { HintCenter::ClearDefaultHints(); })
      .Static("SetDefaultEnabled", [](bool on) { HintCenter::SetDefaultEnabled(on); });
}

// The texts a shown item carries on screen, in its children's order.
std::string ShownText(const ui::HintEntity& entity) {
  engine::Ref<engine::GameObject> view = entity.View();
  if (!view) return {};
  std::string line;
  for (const char* name : {"Text1", "Text2", "Text"}) {
    engine::Ref<engine::Transform> t = view->transform()->Find(name);
    engine::Ref<engine::Text> text = t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
    if (!text || text->text().empty()) continue;
    if (!line.empty()) line += ' ';
    line += text->text();
  }
  return line;
}

// The view that shows the scroll items: the scripts open it where the
// interface's list lines belong, and read back what it lists.
struct HintViewScript {};

void OpenHintView(lua_State* L) {
  Class<HintViewScript>(L, "HintView")
      .Static("Open",
              [](int layer) {
                ui::ViewManager& views = ui::ViewManager::GetInstance();
                try {
                  views.Open<ui::HintView>(layer, std::any(ui::ViewArgs{}));
                } catch (const std::exception& e) {
                  Log::Error(std::string("scripts: cannot open the hint view: ") + e.what());
                }
                return views.IsViewVisible<ui::HintView>();
              })
      .Static("Close", [] { return ui::ViewManager::GetInstance().Close<ui::HintView>(); })
      .Static("IsVisible", [] { return ui::ViewManager::GetInstance().IsViewVisible<ui::HintView>(); })
      // The lines of a slot from the top down; none while the view is not up.
      .Static("Lines", [](int group) {
        std::vector<std::string> lines;
        const ui::HintView* view = ui::ViewManager::GetInstance().GetView<ui::HintView>();
        if (!view || !view->Presenter()) return lines;
        for (const auto& stack : view->Presenter()->stacks()) {
          if (stack->key() != group) continue;
          for (const auto& entity : stack->items()) {
            if (entity && entity->IsActive()) lines.push_back(ShownText(*entity));
          }
        }
        return lines;
      });
}

// The lobby's list of hints of type 1: the scripts read back what a slot shows.
struct HintListScript {};

void OpenHintList(lua_State* L) {
  Class<HintListScript>(L, "HintList").Static("Lines", [](int group) {
    std::vector<std::string> lines;
    ui::HintListView* view = ui::ViewManager::GetInstance().GetView<ui::HintListView>();
    if (!view || !view->presenter()) return lines;
    for (const auto& entity : view->presenter()->entities()) {
      if (entity && entity->IsActive() && entity->Request().Group == group) lines.push_back(ShownText(*entity));
    }
    return lines;
  });
}

}  // namespace

void OpenHintBinding(lua_State* L) {
  OpenRequests(L);
  OpenHandlers(L);
  OpenCenter(L);
  OpenHintView(L);
  OpenHintList(L);
}

}  // namespace kestrel::app
